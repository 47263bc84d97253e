/*
 * Drives the batch conversion with real images, a scripted office program and a recording bank
 * conversion. The target name picks the route: jpg to the image code, pdf to the office renderers,
 * camt053 and mt940 to the bank callback. An unknown target fails the whole call, while a file
 * that cannot be converted only gets an error in its own entry. Most answers are compared as JSON
 * or by field, so order, null values and texts are fixed too.
 */
#include "documents/convert/convert_files.hpp"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <filesystem>

#include "documents/imaging/image_to_jpeg.hpp"
#include "documents/temp_folder.hpp"

namespace od::documents {
namespace {

using testing::exists;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;
using testing::write_script;

// Makes a black 4 x 4 RGB picture as PNG. Vips copies the pixels from the stack and allocates the
// output itself, so that buffer is copied into the string and then released with g_free.
std::string png_bytes() {
  vips_init("documents_tests");
  unsigned char px[4 * 4 * 3] = {};
  VipsImage* image = vips_image_new_from_memory_copy(px, sizeof px, 4, 4, 3, VIPS_FORMAT_UCHAR);
  void* buffer = nullptr;
  size_t length = 0;
  EXPECT_EQ(vips_pngsave_buffer(image, &buffer, &length, nullptr), 0);
  g_object_unref(image);
  std::string out(static_cast<char*>(buffer), length);
  g_free(buffer);
  return out;
}

// Bank files are the shell's wiring; here a stand-in records what it was handed.
struct BankSpy {
  std::vector<std::pair<std::string, bool>> calls;
  // The returned callback points back at this spy, which must therefore outlive the conversion
  // call. A temporary spy inside the call's arguments lives just long enough.
  BankConversion conversion() {
    return [this](const std::string& path, bool to_camt) -> Result<ConvertOutcome> {
      calls.emplace_back(path, to_camt);
      // Succeeds when the extension and direction fit: .sta to CAMT, or another name to MT940. For
      // .xml with to_camt true the two sides are false and true, so it fails as already converted.
      if (path.ends_with(".sta") == to_camt) return ConvertOutcome{path + ".omgezet", {"let op"}};
      return fail("Dit is al een " + std::string(to_camt ? "CAMT.053" : "MT940") + "-bestand");
    };
  }
};

// Folds success and failure into one string, so a table can hold either.
std::string answer_text(const Result<std::vector<ConvertResult>>& r) {
  return r ? Json(r.value()).dump() : "ERROR: " + r.error();
}

TEST(ConvertFiles, TargetsAreComparedExactly) {
  TempFolder dir;
  write_file(dir / "a.png", png_bytes());
  struct Case {
    std::string target;
    std::vector<std::string> paths;
    std::string answer;
  } cases[] = {
      {"JPG", {dir / "a.png"}, "ERROR: Onbekend doelformaat: JPG"},
      {"gif", {}, "ERROR: Onbekend doelformaat: gif"},
      {"jpg ", {}, "ERROR: Onbekend doelformaat: jpg "},
      {"jpg", {}, "[]"},
      {"pdf", {}, "[]"},
  };
  BankSpy bank;
  // The target is judged before the list: gif with no paths is still an error, whereas jpg and pdf
  // with no paths give an empty array.
  for (const auto& c : cases)
    EXPECT_EQ(answer_text(convert_files(c.paths, c.target, {}, bank.conversion())), c.answer) << c.target;
  EXPECT_TRUE(bank.calls.empty());
  EXPECT_FALSE(exists(dir / "a.jpg"));
}

TEST(ConvertFiles, JpgBatchAnswersEveryFileInOrder) {
  TempFolder dir;
  write_file(dir / "ok.png", png_bytes());
  write_file(dir / "tekst.png", "geen afbeelding\n");
  // The folder sub has to exist for this path to resolve. It names the same picture as the first
  // entry, whose ok.jpg is there by then, so this one becomes ok (2).jpg, with the folder part
  // still spelled as sent.
  const std::string odd = dir / "sub/../ok.png";  // echoed exactly as sent
  std::filesystem::create_directories(dir / "sub");
  auto r = convert_files({dir / "ok.png", dir / "weg.png", dir / "tekst.png", odd}, "jpg", {},
                         BankSpy().conversion());
  ASSERT_TRUE(r.ok());
  // Dumping the text as JSON adds its quotes and escapes, so it goes into the expected string
  // without quotes around it.
  const std::string unreadable = Json(std::string(kImageUnreadableText)).dump();
  EXPECT_EQ(
      Json(r.value()).dump(),
      "[{\"source\":\"" + (dir / "ok.png") + "\",\"created\":\"" + (dir / "ok.jpg") +
          "\",\"error\":null,\"warnings\":[]},"
          "{\"source\":\"" +
          (dir / "weg.png") + "\",\"created\":null,\"error\":\"Bestand niet gevonden: " + (dir / "weg.png") +
          "\",\"warnings\":[]},"
          "{\"source\":\"" +
          (dir / "tekst.png") + "\",\"created\":null,\"error\":" + unreadable +
          ",\"warnings\":[]},"
          "{\"source\":\"" +
          odd + "\",\"created\":\"" + (dir / "sub/../ok (2).jpg") + "\",\"error\":null,\"warnings\":[]}]");
  // FF D8 is the marker that starts a JPEG.
  EXPECT_EQ(read_file(dir / "ok.jpg").substr(0, 2), "\xFF\xD8");
  EXPECT_FALSE(exists(dir / "tekst.jpg"));
}

TEST(ConvertFiles, SourcesMeetingAtOneNameGetNumberedNames) {
  TempFolder dir;
  write_file(dir / "bon.png", png_bytes());
  write_file(dir / "bon.PNG", png_bytes());
  write_file(dir / "bon (2).jpg", "al bezet");
  // The first source takes bon.jpg. The second finds that name and bon (2).jpg taken, so it gets
  // number 3, and the file that was already there keeps its content.
  auto r = convert_files({dir / "bon.png", dir / "bon.PNG"}, "jpg", {}, BankSpy().conversion());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value()[0].created, dir / "bon.jpg");
  EXPECT_EQ(r.value()[1].created, dir / "bon (3).jpg");
  EXPECT_EQ(read_file(dir / "bon (2).jpg"), "al bezet");
}

TEST(ConvertFiles, PdfBatchGoesThroughTheOfficeRenderers) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "tmp");
  OfficeSetup setup;
  setup.temp_folder = dir / "tmp";
  // The script takes the argument after --outdir as the target folder and the last argument as the
  // source. For brief.docx it writes brief.pdf there, holding only a PDF header line.
  setup.soffice = write_script(dir / "soffice", R"SH(
prev=""; for a in "$@"; do if [ "$prev" = "--outdir" ]; then outdir="$a"; fi; prev="$a"; src="$a"; done
name=$(basename "$src"); printf '%%PDF-1.4\n' > "$outdir/${name%.*}.pdf"
)SH");
  write_file(dir / "brief.docx", "x");
  write_file(dir / "notes.txt", "x");
  // The unsupported notes.txt gets its own error and does not stop the letter before it.
  auto r = convert_files({dir / "brief.docx", dir / "notes.txt"}, "pdf", setup, BankSpy().conversion());
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value().size(), 2u);
  EXPECT_EQ(r.value()[0].created, dir / "brief.pdf");
  EXPECT_EQ(r.value()[0].error, std::nullopt);
  EXPECT_EQ(r.value()[1].created, std::nullopt);
  EXPECT_EQ(r.value()[1].error,
            "Alleen Word- (.doc, .docx) en Excel-bestanden (.xls, .xlsx) kunnen naar PDF");
  for (const auto& result : r.value()) EXPECT_TRUE(result.warnings.empty());
}

TEST(ConvertFiles, BankTargetsGoToTheBankConversionInOrder) {
  BankSpy bank;
  // These paths need not exist: the callback is handed the path and opens nothing.
  auto r = convert_files({"/a/afschrift.sta", "/a/afschrift.xml"}, "camt053", {}, bank.conversion());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(Json(r.value()).dump(),
            R"([{"source":"/a/afschrift.sta","created":"/a/afschrift.sta.omgezet","error":null,)"
            R"("warnings":["let op"]},{"source":"/a/afschrift.xml","created":null,)"
            R"("error":"Dit is al een CAMT.053-bestand","warnings":[]}])");
  auto back = convert_files({"/a/afschrift.xml"}, "mt940", {}, bank.conversion());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value()[0].created, "/a/afschrift.xml.omgezet");
  // The refused file is recorded as well, and the flag is true for camt053 and false for mt940.
  EXPECT_EQ(bank.calls,
            (std::vector<std::pair<std::string, bool>>{
                {"/a/afschrift.sta", true}, {"/a/afschrift.xml", true}, {"/a/afschrift.xml", false}}));
}

}  // namespace
}  // namespace od::documents
