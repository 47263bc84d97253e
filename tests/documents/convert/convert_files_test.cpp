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

struct Spy {
  int clears = 0;
  std::function<void()> hook() {
    return [this] { ++clears; };
  }
};

std::string answer_text(const Result<std::vector<ConvertResult>>& r) {
  return r ? Json(r.value()).dump() : "ERROR: " + r.error();
}

TEST(ConvertFiles, TargetsAreComparedExactlyAndTheSearchCacheIsClearedFirst) {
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
  for (const auto& c : cases) {
    Spy spy;
    EXPECT_EQ(answer_text(convert_files(c.paths, c.target, {}, spy.hook())), c.answer) << c.target;
    EXPECT_EQ(spy.clears, 1) << c.target;
  }
  EXPECT_FALSE(exists(dir / "a.jpg"));
}

TEST(ConvertFiles, JpgBatchAnswersEveryFileInOrder) {
  TempFolder dir;
  write_file(dir / "ok.png", png_bytes());
  write_file(dir / "tekst.png", "geen afbeelding\n");
  const std::string odd = dir / "sub/../ok.png";  // echoed exactly as sent
  std::filesystem::create_directories(dir / "sub");
  auto r = convert_files({dir / "ok.png", dir / "weg.png", dir / "tekst.png", odd}, "jpg", {}, [] {});
  ASSERT_TRUE(r.ok());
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
  EXPECT_EQ(read_file(dir / "ok.jpg").substr(0, 2), "\xFF\xD8");
  EXPECT_FALSE(exists(dir / "tekst.jpg"));
}

TEST(ConvertFiles, SourcesMeetingAtOneNameGetNumberedNames) {
  TempFolder dir;
  write_file(dir / "bon.png", png_bytes());
  write_file(dir / "bon.PNG", png_bytes());
  write_file(dir / "bon (2).jpg", "al bezet");
  auto r = convert_files({dir / "bon.png", dir / "bon.PNG"}, "jpg", {}, [] {});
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
  setup.soffice = write_script(dir / "soffice", R"SH(
prev=""; for a in "$@"; do if [ "$prev" = "--outdir" ]; then outdir="$a"; fi; prev="$a"; src="$a"; done
name=$(basename "$src"); printf '%%PDF-1.4\n' > "$outdir/${name%.*}.pdf"
)SH");
  write_file(dir / "brief.docx", "x");
  write_file(dir / "notes.txt", "x");
  auto r = convert_files({dir / "brief.docx", dir / "notes.txt"}, "pdf", setup, [] {});
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value().size(), 2u);
  EXPECT_EQ(r.value()[0].created, dir / "brief.pdf");
  EXPECT_EQ(r.value()[0].error, std::nullopt);
  EXPECT_EQ(r.value()[1].created, std::nullopt);
  EXPECT_EQ(r.value()[1].error,
            "Alleen Word- (.doc, .docx) en Excel-bestanden (.xls, .xlsx) kunnen naar PDF");
  for (const auto& result : r.value()) EXPECT_TRUE(result.warnings.empty());
}

TEST(ConvertFiles, BankStatementsBothWays) {
  TempFolder dir;
  write_file(dir / "afschrift.sta",
             ":20:STMT001\r\n:25:NL91ABNA0417164300\r\n:28C:1/1\r\n:60F:C240301EUR1000,00\r\n"
             ":61:2403010301D25,50NTRFNONREF\r\n:86:Factuur 123 Leverancier BV\r\n"
             ":61:2403020302C100,NTRFNONREF\r\n:86:Betaling klant\r\n:62F:C240302EUR1074,50\r\n-\r\n");
  auto camt = convert_files({dir / "afschrift.sta"}, "camt053", {}, [] {});
  ASSERT_TRUE(camt.ok());
  ASSERT_TRUE(camt.value()[0].created) << camt.value()[0].error.value_or("");
  EXPECT_EQ(*camt.value()[0].created, dir / "afschrift.xml");
  std::string xml = read_file(dir / "afschrift.xml");
  EXPECT_NE(xml.find("camt.053"), std::string::npos);
  EXPECT_NE(xml.find("25.50"), std::string::npos);
  EXPECT_NE(xml.find("NL91ABNA0417164300"), std::string::npos);

  auto back = convert_files({dir / "afschrift.xml", dir / "afschrift.sta"}, "mt940", {}, [] {});
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value()[0].created, dir / "afschrift (2).sta");
  std::string mt940 = read_file(dir / "afschrift (2).sta");
  EXPECT_NE(mt940.find("D25,5"), std::string::npos) << mt940;
  EXPECT_NE(mt940.find("C100,"), std::string::npos) << mt940;
  // An MT940 file offered for MT940 is refused with the bank conversion's own text; nothing is written.
  EXPECT_EQ(back.value()[1].created, std::nullopt);
  EXPECT_TRUE(back.value()[1].error.has_value());
  EXPECT_TRUE(back.value()[1].warnings.empty());
}

}  // namespace
}  // namespace od::documents
