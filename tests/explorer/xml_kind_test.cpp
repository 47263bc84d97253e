#include "explorer/xml_kind.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/temp_dir.hpp"
#include "explorer/dir_listing.hpp"

namespace od::explorer {
namespace {

using test::TempDir;

std::string real_statement() {
  std::ifstream in(std::string(OD_SOURCE_DIR) + "/tests/explorer/fixtures/camt053/camt053.v2.minimal.xml");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::filesystem::path kUblFixtures =
    std::filesystem::path(OD_SOURCE_DIR) / "ui/src/documents/ubl/__fixtures__";

std::string gunzip(const std::filesystem::path& file) {
  gzFile in = gzopen(file.c_str(), "rb");
  std::string out;
  if (!in) return out;
  char buffer[65536];
  for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  gzclose(in);
  return out;
}

TEST(XmlKind, TheFirstBytesTellAStatement) {
  struct Case {
    const char* what;
    std::string head;
    bool statement;
  };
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
  for (const auto& c : cases) {
    EXPECT_EQ(looks_like_camt053(c.head), c.statement) << c.what;
    EXPECT_EQ(xml_kind_of_head(c.head) == XmlKind::camt053, c.statement) << c.what;
  }
}

TEST(XmlKind, EveryRealEInvoiceIsKnownByTheHeadOfItsFile) {
  int invoices = 0;
  int credit_notes = 0;
  for (const auto& f : std::filesystem::directory_iterator(kUblFixtures)) {
    if (!f.path().string().ends_with(".xml.gz")) continue;
    const std::string text = gunzip(f.path());
    ASSERT_FALSE(text.empty()) << f.path();
    // A credit note is told by its root, whatever the file is called.
    const bool credit = text.find("<CreditNote") != std::string::npos;
    const XmlKind kind = xml_kind_of_head(std::string_view(text).substr(0, kXmlHeadBytes));
    EXPECT_EQ(kind, credit ? XmlKind::ubl_credit_note : XmlKind::ubl_invoice) << f.path().filename();
    (credit ? credit_notes : invoices)++;
  }
  EXPECT_EQ(invoices, 23);
  EXPECT_EQ(credit_notes, 4);
}

TEST(XmlKind, OnlyAUblRootInItsOwnNamespaceIsAnEInvoice) {
  const std::string inv(kUblInvoiceNs);
  const std::string cn(kUblCreditNoteNs);
  struct Case {
    const char* what;
    std::string head;
    XmlKind kind;
  };
  const Case cases[] = {
      {"default namespace", "<Invoice xmlns=\"" + inv + "\"><cbc:ID>1</cbc:ID>", XmlKind::ubl_invoice},
      {"prefixed, single quotes, self-closed", "<ubl:Invoice xmlns:ubl='" + inv + "'/>",
       XmlKind::ubl_invoice},
      {"byte order mark, declaration, comments, line breaks in the tag",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a <b>note</b> -->\r\n<!-- 2 "
       "-->\n<CreditNote\n\txmlns:cbc=\"x\"\n"
       "\txmlns = \"" +
           cn + "\"\n>",
       XmlKind::ubl_credit_note},
      {"an unrelated XML", "<?xml version=\"1.0\"?><catalog><book id=\"1\"/></catalog>", XmlKind::other},
      {"an Invoice without a namespace", "<Invoice><cbc:ID>F1</cbc:ID>", XmlKind::other},
      {"an Invoice of another standard",
       "<rsm:Invoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\">",
       XmlKind::other},
      {"the namespace only in a comment", "<!-- " + inv + " --><Invoice>", XmlKind::other},
      {"the namespace on another prefix", "<x:Invoice xmlns=\"" + inv + "\" xmlns:x=\"urn:other\">",
       XmlKind::other},
      {"the namespace on a child", "<Order><Invoice xmlns=\"" + inv + "\">", XmlKind::other},
      {"a credit note root in the invoice namespace", "<CreditNote xmlns=\"" + inv + "\">", XmlKind::other},
      {"an invoice root in the credit note namespace", "<Invoice xmlns=\"" + cn + "\">", XmlKind::other},
      {"the namespace with more after it", "<Invoice xmlns=\"" + inv + "-draft\">", XmlKind::other},
      {"the start tag cut off by the head", "<Invoice xmlns=\"" + inv, XmlKind::other},
      {"the start tag not closed", "<Invoice xmlns=\"" + inv + "\"", XmlKind::other},
      {"the namespace declared twice", "<Invoice xmlns=\"urn:other\" xmlns=\"" + inv + "\">", XmlKind::other},
      {"attributes run together", "<Invoice a=\"1\"xmlns=\"" + inv + "\">", XmlKind::other},
      {"a document type first", "<!DOCTYPE Invoice><Invoice xmlns=\"" + inv + "\">", XmlKind::other},
      {"text before the root", "factuur <Invoice xmlns=\"" + inv + "\">", XmlKind::other},
      {"a comment never closed", "<!-- <Invoice xmlns=\"" + inv + "\">", XmlKind::other},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_kind_of_head(c.head), c.kind) << c.what;
}

// Peppol access points keep an e-invoice after a business document header; the invoice declares its own
// namespace in its start tag.
TEST(XmlKind, AnEInvoiceAfterABusinessDocumentHeaderIsOne) {
  const std::string inv(kUblInvoiceNs);
  const std::string cn(kUblCreditNoteNs);
  const std::string sbdh = "http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader";
  const std::string header =
      "<sh:StandardBusinessDocumentHeader><sh:HeaderVersion>1.0</sh:HeaderVersion>"
      "<sh:DocumentIdentification><sh:Standard>" +
      inv + "</sh:Standard><sh:Type>Invoice</sh:Type></sh:DocumentIdentification>" +
      "</sh:StandardBusinessDocumentHeader>";
  const std::string open = "<?xml version=\"1.0\"?>\n<sh:StandardBusinessDocument xmlns:sh=\"" + sbdh + "\">";
  struct Case {
    const char* what;
    std::string head;
    XmlKind kind;
  };
  const Case cases[] = {
      {"an invoice", open + header + "\n  <Invoice xmlns=\"" + inv + "\" xmlns:cbc=\"x\">",
       XmlKind::ubl_invoice},
      {"a credit note after a comment", open + header + "<!-- c --><ubl:CreditNote xmlns:ubl='" + cn + "'>",
       XmlKind::ubl_credit_note},
      {"no prefix",
       "<StandardBusinessDocument xmlns=\"" + sbdh +
           "\"><StandardBusinessDocumentHeader><HeaderVersion>1.0</HeaderVersion></"
           "StandardBusinessDocumentHeader>"
           "<Invoice xmlns=\"" +
           inv + "\">",
       XmlKind::ubl_invoice},
      {"the header cut off by the head", open + header.substr(0, 120), XmlKind::other},
      {"an order after the header", open + header + "<Order xmlns=\"urn:other\">", XmlKind::other},
      {"the invoice's namespace bound on the envelope",
       "<sh:StandardBusinessDocument xmlns:sh=\"" + sbdh + "\" xmlns:u=\"" + inv + "\">" + header +
           "<u:Invoice>",
       XmlKind::other},
      {"another envelope", "<Envelope xmlns=\"urn:other\">" + header + "<Invoice xmlns=\"" + inv + "\">",
       XmlKind::other},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_kind_of_head(c.head), c.kind) << c.what;
}

// Serbia's SEF hands out an e-invoice in an envelope whose header holds the invoice as a PDF first; the
// listing looks for the body from the file's end, in a bounded window.
TEST(XmlKind, ASefEnvelopeIsKnownByTheDocumentInItsBody) {
  const std::string inv(kUblInvoiceNs);
  const std::string cn(kUblCreditNoteNs);
  const auto envelope = [](std::size_t pdf, const std::string& body, const std::string& env_attrs = "") {
    std::string pdf_text;
    for (std::size_t i = 0; i < pdf; ++i) pdf_text += "JVBERi0xLjQK"[i % 12];
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<env:DocumentEnvelope "
           "xmlns:env=\"urn:eFaktura:MinFinrs:envelop:schema\"" +
           env_attrs +
           ">\n<env:DocumentHeader><env:SalesInvoiceId>3276604</env:SalesInvoiceId>"
           "<env:DocumentPdf mimeCode=\"application/pdf\">" +
           pdf_text + "</env:DocumentPdf></env:DocumentHeader>\n<env:DocumentBody>" + body +
           "</env:DocumentBody></env:DocumentEnvelope>\n";
  };
  const std::string invoice = "<Invoice xmlns=\"" + inv + "\"><cbc:ID>1</cbc:ID></Invoice>";
  // An invoice of many lines puts the body's start further from the end than the short window.
  const std::string long_invoice =
      "<Invoice xmlns=\"" + inv + "\"><cbc:Note>" + std::string(200'000, 'x') + "</cbc:Note></Invoice>";
  const struct Case {
    const char* what;
    std::string text;
    XmlKind kind;
  } cases[] = {
      {"an invoice after its PDF", envelope(300'000, invoice), XmlKind::ubl_invoice},
      {"a credit note, prefixed, after a comment",
       envelope(300'000, "<!-- SEF --><u:CreditNote xmlns:u='" + cn + "'></u:CreditNote>"),
       XmlKind::ubl_credit_note},
      {"a PDF short enough to leave the body in the head", envelope(100, invoice), XmlKind::ubl_invoice},
      {"a body as long as the PDF", envelope(20'000, invoice + std::string(30'000, ' ')),
       XmlKind::ubl_invoice},
      {"a body further from the end than the short window", envelope(2'000'000, long_invoice),
       XmlKind::ubl_invoice},
      {"a body past the longer window",
       envelope(2'000'000, "<Invoice xmlns=\"" + inv + "\"><cbc:Note>" + std::string(1'100'000, 'x') +
                               "</cbc:Note></Invoice>"),
       XmlKind::other},
      {"another document in the body", envelope(300'000, "<Order xmlns=\"urn:other\"/>"), XmlKind::other},
      {"the invoice's namespace bound on the envelope",
       envelope(300'000, "<u:Invoice><cbc:ID>1</cbc:ID></u:Invoice>", " xmlns:u=\"" + inv + "\""),
       XmlKind::other},
      {"no body", envelope(300'000, "").replace(envelope(300'000, "").find("<env:DocumentBody>"), 18, ""),
       XmlKind::other},
  };
  TempDir dir;
  for (const auto& c : cases) {
    dir.write("sef.xml", c.text);
    EXPECT_EQ(xml_file_kind(dir.path(), "sef.xml"), c.kind) << c.what;
  }
  // Another envelope with a body of the same name is not SEF's.
  std::string other = envelope(300'000, invoice);
  other.replace(other.find("urn:eFaktura"), 12, "urn:elsewhere");
  dir.write("sef.xml", other);
  EXPECT_EQ(xml_file_kind(dir.path(), "sef.xml"), XmlKind::other);
}

TEST(XmlKind, OnlyXmlNamesAreReadAndOnlyTheirHead) {
  TempDir dir;
  const std::string statement = real_statement();
  const std::string invoice = gunzip(kUblFixtures / "nl_SI-UBL-2.0_ok_base.xml.gz");
  const std::string credit_note = gunzip(kUblFixtures / "en16931_ubl-tc434-creditnote1.xml.gz");
  ASSERT_FALSE(statement.empty());
  ASSERT_FALSE(invoice.empty());
  dir.write("afschrift.xml", statement);
  dir.write("AFSCHRIFT.XML", statement);
  dir.write("afschrift.txt", statement);
  dir.write("factuur.xml", invoice);
  dir.write("creditnota.XML", credit_note);
  dir.write("factuur.ubl", invoice);  // typed by its extension in the interface
  dir.write("leeg.xml", "<Invoice/>");
  dir.write("laat.xml", std::string(kXmlHeadBytes, ' ') + statement);
  dir.write(".xml", statement);
  ASSERT_EQ(::mkfifo((dir / "pijp.xml").c_str(), 0600), 0);
  ::mkdir((dir / "map.xml").c_str(), 0755);

  const struct {
    const char* name;
    XmlKind kind;
  } files[] = {
      {"afschrift.xml", XmlKind::camt053},
      {"AFSCHRIFT.XML", XmlKind::camt053},
      {"afschrift.txt", XmlKind::other},
      {"factuur.xml", XmlKind::ubl_invoice},
      {"creditnota.XML", XmlKind::ubl_credit_note},
      {"factuur.ubl", XmlKind::other},
      {"leeg.xml", XmlKind::other},
      {"laat.xml", XmlKind::other},
      {".xml", XmlKind::other},
      {"pijp.xml", XmlKind::other},  // returns at once, reads nothing
      {"map.xml", XmlKind::other},
      {"weg.xml", XmlKind::other},
  };
  for (const auto& f : files) EXPECT_EQ(xml_file_kind(dir.path(), f.name), f.kind) << f.name;

  // The listing names what the content told, and only those entries carry the key.
  auto listing = list_dir(dir.path(), nullptr);
  ASSERT_TRUE(listing) << listing.error();
  for (const auto& e : listing->entries) {
    const char* expected = nullptr;
    for (const auto& f : files)
      if (e.name == f.name) expected = listing_kind(f.kind);
    EXPECT_EQ(e.kind, expected ? std::optional<std::string>(expected) : std::nullopt) << e.name;
    EXPECT_EQ(Json(e).contains("kind"), expected != nullptr) << e.name;
  }
}

}  // namespace
}  // namespace od::explorer
