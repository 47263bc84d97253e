/*
 * Checks how a CAMT.053 bank statement is told apart from other XML, first on bare text and then
 * on files in a folder. The text test hands the start of a document straight to
 * looks_like_camt053. The folder test goes through is_camt053_xml, where the file name and file
 * type count as well, and ends with list_dir, whose entries must reach the same verdict. Both
 * tests take their genuine statement from one fixture file.
 */
#include "explorer/bank_xml.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "common/temp_dir.hpp"
#include "explorer/dir_listing.hpp"

namespace od::explorer {
namespace {

using test::TempDir;

// A fixture that cannot be opened gives an empty string, so the folder test asserts on that first.
std::string real_statement() {
  std::ifstream in(std::string(OD_SOURCE_DIR) + "/tests/explorer/fixtures/camt053/camt053.v2.minimal.xml");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BankXml, TheFirstBytesDecide) {
  struct Case {
    const char* what;
    std::string head;
    bool statement;
  };
  // The 052 and 054 cases share the Document root with a statement, so only the namespace or the
  // first child element can tell them apart.
  const Case cases[] = {
      {"a bank's export", real_statement().substr(0, 200), true},
      {"prefixed namespace, newer version",
       R"(<?xml version="1.0"?><ns2:Document xmlns:ns2="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08">)",
       true},
      {"no namespace", "<Document><BkToCstmrStmt><GrpHdr>", true},
      {"an auditfile", R"(<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header>)", false},
      {"an invoice", "<Invoice><cbc:ID>F1</cbc:ID>", false},
      {"a CAMT.052 report", R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.052.001.02">)", false},
      {"a CAMT.054 notification", "<Document><BkToCstmrDbtCdtNtfctn>", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_camt053(c.head), c.statement) << c.what;
}

TEST(BankXml, OnlyXmlNamesAreReadAndOnlyTheirHead) {
  TempDir dir;
  const std::string statement = real_statement();
  ASSERT_FALSE(statement.empty());
  dir.write("afschrift.xml", statement);
  dir.write("AFSCHRIFT.XML", statement);
  dir.write("afschrift.txt", statement);
  dir.write("factuur.xml", "<Invoice/>");
  // The padding fills the whole head that is read, so the statement starts one byte too late to be
  // seen.
  dir.write("laat.xml", std::string(kBankXmlHeadBytes, ' ') + statement);
  dir.write(".xml", statement);
  // A plain open of a FIFO for reading waits for a writer, so this test would hang if the check
  // did that.
  ASSERT_EQ(::mkfifo((dir / "pijp.xml").c_str(), 0600), 0);
  ::mkdir((dir / "map.xml").c_str(), 0755);

  EXPECT_TRUE(is_camt053_xml(dir.path(), "afschrift.xml"));
  EXPECT_TRUE(is_camt053_xml(dir.path(), "AFSCHRIFT.XML"));
  EXPECT_FALSE(is_camt053_xml(dir.path(), "afschrift.txt"));
  EXPECT_FALSE(is_camt053_xml(dir.path(), "factuur.xml"));
  EXPECT_FALSE(is_camt053_xml(dir.path(), "laat.xml"));
  EXPECT_FALSE(is_camt053_xml(dir.path(), ".xml"));
  EXPECT_FALSE(is_camt053_xml(dir.path(), "pijp.xml"));  // returns at once, reads nothing
  EXPECT_FALSE(is_camt053_xml(dir.path(), "map.xml"));
  EXPECT_FALSE(is_camt053_xml(dir.path(), "weg.xml"));

  // The listing marks the statements, and only those carry the key.
  auto listing = list_dir(dir.path(), nullptr);
  ASSERT_TRUE(listing) << listing.error();
  for (const auto& e : listing->entries) {
    const bool bank = e.name == "afschrift.xml" || e.name == "AFSCHRIFT.XML";
    EXPECT_EQ(e.kind, bank ? std::optional<std::string>("bank") : std::nullopt) << e.name;
    // Without a kind the key is left out of the JSON, not written as null.
    EXPECT_EQ(Json(e).contains("kind"), bank) << e.name;
  }
}

}  // namespace
}  // namespace od::explorer
