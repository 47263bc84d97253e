/*
 * Checks the conversion of bank statement files on disk: where the result is put, how a taken name
 * is avoided and what is left behind after a failure. The tests work in temporary directories,
 * write a source there, call convert_bank_file and look at the result or the directory. Two of
 * them use large_mt940 to get output of more than a megabyte, one to compare a written file with
 * text made in memory, the other to put a fault behind a long valid part.
 */
#include "bookkeeping/bank/conversion.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/temp_dir.hpp"

namespace od::bookkeeping::bank {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

TEST(ConvertBankFile, WritesBesideTheSource) {
  TempDir dir;
  dir.write("rekening.sta",
            ":20:R\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR1,\r\n:62F:C240101EUR1,\r\n-\r\n");
  const auto first = convert_bank_file(dir / "rekening.sta", true);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->created, dir / "rekening.xml");
  EXPECT_TRUE(first->warnings.empty());
  EXPECT_NE(test::read_file(first->created).find("<IBAN>NL00BANK0123456789</IBAN>"), std::string::npos);
  // The name rekening.xml is now taken, so the second run has to pick another name and leave the
  // first result in place.
  const auto second = convert_bank_file(dir / "rekening.sta", true);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->created, dir / "rekening (2).xml");

  // Going back meets the source itself: rekening.sta still exists, so the result gets the (2)
  // suffix instead of overwriting it.
  const auto back = convert_bank_file(first->created, false);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->created, dir / "rekening (2).sta");

  // A failed conversion writes nothing.
  dir.write("kapot.xml", "<Document><BkToCstmrStmt><Stmt>");
  EXPECT_FALSE(convert_bank_file(dir / "kapot.xml", false).ok());
  EXPECT_FALSE(fs::exists(dir / "kapot.sta"));
  EXPECT_EQ(convert_bank_file(dir / "geen.sta", true).error(),
            "Bestand niet gevonden: " + (dir / "geen.sta"));
}

// Statements of `entries` entries each, with the same reference on the first and the last statement.
std::string large_mt940(int statements, int entries) {
  std::string out;
  for (int n = 0; n < statements; ++n) {
    const std::string ref = n == 0 || n == statements - 1 ? "DUBBEL" : "S" + std::to_string(n);
    out += ":20:" + ref + "\r\n:25:NL91ABNA0417164300EUR\r\n:28C:" + std::to_string(n + 1) +
           "/1\r\n:60F:C240101EUR0,\r\n";
    // Each entry credits 1,00 to an opening balance of 0, so the closing balance equals the entry
    // count: 100 entries end at 100,00.
    for (int i = 0; i < entries; ++i)
      out += ":61:240101C1,00NTRFREF" + std::to_string(i) + "\r\n:86:/NAME/Leverancier " + std::to_string(i) +
             " BV/REMI/Factuur " + std::to_string(n * entries + i) + "\r\n";
    out += ":62F:C240101EUR" + std::to_string(entries) + ",00\r\n-\r\n";
  }
  return out;
}

TEST(ConvertBankFile, LargeFileIsWrittenInPartsWithTheSameResult) {
  TempDir dir;
  const std::string text = large_mt940(60, 100);
  dir.write("groot.sta", text);
  const auto file = convert_bank_file(dir / "groot.sta", true);
  ASSERT_TRUE(file.ok()) << file.error();
  // The whole text made in memory is the reference; the stamps differ, so they are cut out of both.
  const auto whole = convert_bank_statement(text, true, "2024-01-01T00:00:00Z", "20240101000000");
  ASSERT_TRUE(whole.ok());
  // Erases the opening tag and its value up to the next '<' and leaves the closing tag. That one
  // starts with a slash and does not match the search, so the loop goes on to the next occurrence.
  auto without_stamps = [](std::string xml) {
    for (const char* tag : {"<MsgId>", "<CreDtTm>"})
      for (auto at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1))
        xml.erase(at, xml.find('<', at + 1) - at);
    return xml;
  };
  const std::string written = test::read_file(file->created);
  // Guards the test itself: a result under 2 MiB (2097152 bytes) might be too small to be written
  // in parts.
  ASSERT_GT(written.size(), 2u << 20);
  EXPECT_EQ(without_stamps(written), without_stamps(whole->text));
  // A repeated reference is known before its first statement is written.
  EXPECT_NE(written.find("<Id>DUBBEL-1/1</Id>"), std::string::npos);
  EXPECT_NE(written.find("<Id>DUBBEL-60/1</Id>"), std::string::npos);
}

TEST(ConvertBankFile, FaultAfterTheFirstPartsLeavesNoFile) {
  struct Case {
    const char* what;
    std::string tail;  // appended after statements that already give more than a megabyte of output
    std::string error;
  };
  // In the second case ten entries of 9999999999999, at 100000 units to the euro, add up to about
  // 1.0e19, past the 9.2e18 of a signed 64-bit integer; nine would stay below it.
  const std::vector<Case> cases = {
      {"invalid entry line",
       ":20:X\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR0,\r\n:61:kapot\r\n:62F:C240101EUR0,\r\n",
       "Ongeldige boekingsregel: :61:kapot"},
      {"sum too large",
       ":20:GROOT\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR0,\r\n:61:240101C9999999999999,\r\n"
       ":61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n"
       ":61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n"
       ":61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n"
       ":62F:C240101EUR0,\r\n",
       "De bedragen in afschrift GROOT zijn samen te groot om te verwerken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("a.sta", large_mt940(40, 100) + c.tail);
    const auto r = convert_bank_file(dir / "a.sta", true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
    // Only the source a.sta may remain. Counting directory entries also catches a leftover under a
    // temporary name, which a check for a.xml would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace od::bookkeeping::bank
