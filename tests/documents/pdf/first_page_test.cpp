#include "documents/pdf/first_page.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "documents/temp_folder.hpp"

namespace od::documents {
namespace {

using testing::TempFolder;
using testing::write_file;

// A one-page PDF with correct offsets; `page` goes into the page dictionary, `content` is its stream.
std::string one_page_pdf(const std::string& page, const std::string& content, const std::string& catalog = "",
                         const std::string& extra = "") {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R " + catalog + ">>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + page + ">>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  if (!extra.empty()) bodies.push_back(extra);
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char row[21];
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", offset);
    out += row;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

struct Bitmap {
  std::uint32_t width = 0, height = 0;
  double page_width = 0, page_height = 0;
  const std::uint8_t* rgba = nullptr;
  // 'k' black, 'w' white, 'r' red, '?' anything else.
  char at(double fx, double fy) const {
    const auto x = std::uint32_t(fx * width), y = std::uint32_t(fy * height);
    const std::uint8_t* p = rgba + (std::size_t(y) * width + x) * 4;
    if (p[3] != 255) return '?';
    if (p[0] < 40 && p[1] < 40 && p[2] < 40) return 'k';
    if (p[0] > 215 && p[1] > 215 && p[2] > 215) return 'w';
    if (p[0] > 215 && p[1] < 40 && p[2] < 40) return 'r';
    return '?';
  }
};

Bitmap read(const std::vector<std::uint8_t>& answer) {
  Bitmap b;
  std::memcpy(&b.width, answer.data(), 4);
  std::memcpy(&b.height, answer.data() + 4, 4);
  std::memcpy(&b.page_width, answer.data() + 8, 8);
  std::memcpy(&b.page_height, answer.data() + 16, 8);
  b.rgba = answer.data() + kFirstPageHeaderBytes;
  EXPECT_EQ(answer.size(), kFirstPageHeaderBytes + std::size_t(b.width) * b.height * 4);
  return b;
}

// The media box is 200 x 100 points with a red band in its left quarter, which the crop box leaves out; a
// black square sits in the top left corner of the 150 x 100 crop box. /Rotate turns the page clockwise.
TEST(PdfFirstPage, DrawsTheCropBoxTurnedByItsRotation) {
  TempFolder dir;
  const std::string content = "1 0 0 rg 0 0 50 100 re f 0 g 50 50 50 50 re f";
  struct Case {
    int rotate;
    double page_width, page_height;
    std::uint32_t height;             // at 300 pixels wide
    std::pair<double, double> black;  // where the square lands, as fractions of the bitmap
    std::pair<double, double> white;  // the corner across from it
  } cases[] = {
      {0, 150, 100, 200, {0.15, 0.25}, {0.85, 0.75}},
      {90, 100, 150, 450, {0.75, 0.15}, {0.25, 0.85}},
      {180, 150, 100, 200, {0.85, 0.75}, {0.15, 0.25}},
      {270, 100, 150, 450, {0.25, 0.85}, {0.75, 0.15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotate);
    const std::string path = dir / ("draai" + std::to_string(c.rotate) + ".pdf");
    write_file(path, one_page_pdf("/MediaBox [0 0 200 100] /CropBox [50 0 200 100] /Rotate " +
                                      std::to_string(c.rotate) + " ",
                                  content));
    auto answer = pdf_first_page(path, 300);
    ASSERT_TRUE(answer) << answer.error();
    Bitmap b = read(*answer);
    EXPECT_EQ(b.width, 300u);
    EXPECT_EQ(b.height, c.height);
    EXPECT_DOUBLE_EQ(b.page_width, c.page_width);
    EXPECT_DOUBLE_EQ(b.page_height, c.page_height);
    EXPECT_EQ(b.at(c.black.first, c.black.second), 'k');
    EXPECT_EQ(b.at(c.white.first, c.white.second), 'w');
    for (double f : {0.02, 0.5, 0.98}) {
      EXPECT_NE(b.at(f, 0.5), 'r') << f;
      EXPECT_NE(b.at(0.5, f), 'r') << f;
    }
  }
}

// What the preview must leave to its own renderer, which then shows its own error or draws without them.
TEST(PdfFirstPage, RefusesWhatThePreviewDrawsOtherwise) {
  TempFolder dir;
  const std::string plain = one_page_pdf("/MediaBox [0 0 100 100] ", "0 g 10 10 20 20 re f");
  write_file(dir / "gewoon.pdf", plain);
  write_file(dir / "breed.pdf", one_page_pdf("/MediaBox [0 0 1000 10] ", ""));
  write_file(dir / "kapot.pdf", "%PDF-1.4\nditisgeenpdf\n");
  write_file(dir / "lang.pdf", one_page_pdf("/MediaBox [0 0 10 20000] ", ""));
  write_file(
      dir / "formulier.pdf",
      one_page_pdf("/MediaBox [0 0 200 100] /Annots [5 0 R] ", "", "/AcroForm << /Fields [5 0 R] >> ",
                   "<< /Type /Annot /Subtype /Widget /FT /Tx /T (naam) /V (Jansen) /Rect [10 10 190 40] "
                   "/P 3 0 R >>"));
  struct Case {
    std::string file;
    std::uint32_t width;
    std::string error;  // a part of the error
  } cases[] = {
      {"gewoon.pdf", 0, "Ongeldige breedte"},
      {"gewoon.pdf", kFirstPageMaxWidth + 1, "Ongeldige breedte"},
      {"weg.pdf", 100, "weg.pdf"},
      {"kapot.pdf", 100, "Deze PDF kan niet worden gelezen"},
      {"lang.pdf", 2000, "De pagina is te groot"},
      {"formulier.pdf", 100, kFirstPageFormText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.width));
    auto answer = pdf_first_page(dir / c.file, c.width);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find(c.error), std::string::npos) << answer.error();
  }
  EXPECT_TRUE(pdf_first_page(dir / "breed.pdf", kFirstPageMaxWidth));

  if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf is not installed";
  const std::string encrypted = dir / "geheim.pdf";
  ASSERT_EQ(
      std::system(("qpdf --encrypt geheim eigenaar 256 -- '" + (dir / "gewoon.pdf") + "' '" + encrypted + "'")
                      .c_str()),
      0);
  auto answer = pdf_first_page(encrypted, 100);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), kFirstPageEncryptedText);
}

}  // namespace
}  // namespace od::documents
