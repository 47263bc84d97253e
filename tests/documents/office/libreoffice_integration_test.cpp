// Real renderings with the installed LibreOffice; slow (seconds per document).
#include <gtest/gtest.h>

#include "documents/office/child_process.hpp"
#include "documents/office/office_to_pdf.hpp"
#include "documents/office_files.hpp"
#include "documents/temp_folder.hpp"

namespace od::documents {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// The "-" argument makes pdftotext write to standard output, which run_with_timeout collects into
// output. If the tool is missing, the expectation is recorded as failed and the result is empty,
// so the caller goes on and its text searches fail too.
std::string pdf_text(const std::string& pdf) {
  auto tool = find_program("pdftotext");
  EXPECT_TRUE(tool) << "pdftotext (poppler-utils) is needed";
  if (!tool) return {};
  auto child = spawn_child({*tool, {"-layout", pdf, "-"}, {}});
  EXPECT_TRUE(child.ok());
  return run_with_timeout(*child, std::chrono::seconds(60)).output;
}

TEST(LibreOfficeIntegration, WordAndExcelDocumentsBecomeSearchablePdfs) {
  ASSERT_TRUE(find_program("soffice")) << "LibreOffice (libreoffice-writer-nogui) is needed";
  TempFolder dir;
  // The space in the file name is deliberate: it has to survive the command line and come back in
  // the target name, "Jaarrekening 2024.pdf".
  write_file(dir / "Jaarrekening 2024.docx",
             testing::docx_with_pages({"Balans per 31 december", "Winst- en verliesrekening"}));
  write_file(dir / "Omzet.xlsx", testing::xlsx_with_rows({{"Omzet kwartaal", "1234.5"}, {"Kosten", "99"}}));
  write_file(dir / "kapot.docx", "dit is geen document");

  // The damaged file sits between two good ones, so the workbook after it shows that the batch
  // went on, and the outcomes are checked at the index of their source.
  auto outcomes = office_to_pdf({dir / "Jaarrekening 2024.docx", dir / "kapot.docx", dir / "Omzet.xlsx"}, {});
  ASSERT_EQ(outcomes.size(), 3u);
  ASSERT_TRUE(outcomes[0].ok()) << outcomes[0].error();
  ASSERT_TRUE(outcomes[2].ok()) << outcomes[2].error();
  EXPECT_EQ(outcomes[0].value(), dir / "Jaarrekening 2024.pdf");
  EXPECT_EQ(outcomes[2].value(), dir / "Omzet.pdf");

  // rfind with position 0 can match only at the very start, so a result of 0 means the file begins
  // with the PDF signature.
  EXPECT_EQ(read_file(outcomes[0].value()).rfind("%PDF-", 0), 0u);
  std::string word = pdf_text(outcomes[0].value());
  EXPECT_NE(word.find("Balans per 31 december"), std::string::npos) << word;
  EXPECT_NE(word.find("Winst- en verliesrekening"), std::string::npos) << word;
  // pdftotext closes each page with a form feed, so the single page break between the two texts
  // gives two of them, not one.
  EXPECT_EQ(std::count(word.begin(), word.end(), '\f'), 2) << "two pages";
  std::string excel = pdf_text(outcomes[2].value());
  EXPECT_NE(excel.find("Omzet kwartaal"), std::string::npos) << excel;
  EXPECT_NE(excel.find("1234.5"), std::string::npos) << excel;

  // LibreOffice opens plain text as a document too; whatever it does, the batch goes on and nothing
  // is reported as created that is not a PDF.
  if (outcomes[1].ok()) {
    EXPECT_EQ(read_file(outcomes[1].value()).rfind("%PDF-", 0), 0u);
  } else {
    EXPECT_EQ(outcomes[1].error(), "LibreOffice kon dit bestand niet omzetten");
  }
}

}  // namespace
}  // namespace od::documents
