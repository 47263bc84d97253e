// Real readings: invoice-like pages drawn with a Debian font, read by Tesseract through the program's
// platform.
#include <gtest/gtest.h>

#include "documents/ocr/ocr_commands.hpp"
#include "documents/ocr/rendered_page.hpp"
#include "documents/ocr/tesseract_platform.hpp"
#include "documents/temp_folder.hpp"

namespace od::documents::ocr {
namespace {

using documents::testing::TempFolder;
using documents::testing::write_bytes;

// A page of the invoice turned clockwise by `degrees`.
std::vector<std::uint8_t> render_page(int degrees, double ink = 0, double paper = 255,
                                      const char* format = ".png", int exif_orientation = 0) {
  testing::PageLook look;
  look.rotation = degrees / 90;
  look.ink = ink;
  look.paper = paper;
  look.format = format;
  look.exif_orientation = exif_orientation;
  auto bytes = testing::render_page(look);
  EXPECT_FALSE(bytes.empty()) << vips_error_buffer();
  return bytes;
}

// These tests are about what is read; under a sanitizer on a busy machine the product's deadline could
// end a reading first.
const OcrLimits kUnhurried{std::chrono::hours(1)};

class TesseractReading : public ::testing::Test {
 protected:
  TesseractPlatform platform{default_tessdata_folder(), {"nl"}};

  void expect_invoice(const OcrReading& r, const std::string& context) {
    EXPECT_NE(r.text.find("Totaal"), std::string::npos) << context << "\n" << r.text;
    EXPECT_NE(r.text.find("105,73"), std::string::npos) << context << "\n" << r.text;
    EXPECT_NE(r.text.find("Bezorgkosten"), std::string::npos) << context << "\n" << r.text;
    EXPECT_EQ(r.language, "nl");
    for (const auto& line : r.lines)
      for (const auto& w : line.words) {
        EXPECT_GE(w.x, 0) << w.text;
        EXPECT_GE(w.y, 0) << w.text;
        EXPECT_LE(w.x + w.width, float(r.width)) << w.text;
        EXPECT_LE(w.y + w.height, float(r.height)) << w.text;
      }
  }
};

TEST_F(TesseractReading, TheOrientationSearchFindsTheUprightSide) {
  for (int turned : {0, 90, 180, 270}) {
    auto reading = recognize_image(platform, render_page(turned), std::nullopt, true, kUnhurried);
    ASSERT_TRUE(reading) << reading.error();
    const std::uint32_t expected = (360 - turned) % 360;
    EXPECT_EQ(reading->rotation, expected) << "page turned " << turned;
    expect_invoice(*reading, "page turned " + std::to_string(turned));
  }
}

TEST_F(TesseractReading, TheRotationAloneMatchesTheReadingsRotation) {
  // The search for a thumbnail gives what the whole reading gives, and the reading then uses it.
  TempFolder dir;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t rotation;
  };
  const Case cases[] = {
      {"rechtop.png", render_page(0), 0},
      {"kwart.png", render_page(90), 270},
      {"ondersteboven.jpg", render_page(180, 0, 255, ".jpg[Q=90]"), 180},
      {"driekwart.png", render_page(270), 90},
      // Stored on its side with EXIF orientation 6: upright as the camera shows it, not searched.
      {"camera.jpg", render_page(270, 0, 255, ".jpg[Q=95]", 6), 0},
  };
  for (const auto& c : cases) {
    write_bytes(dir / c.name, c.bytes);
    auto rotation = ocr_rotation(platform, dir / c.name, kUnhurried);
    ASSERT_TRUE(rotation) << c.name << ": " << rotation.error();
    EXPECT_EQ(*rotation, c.rotation) << c.name;
    auto reading = ocr_file(platform, dir / c.name, std::nullopt, true, kUnhurried);
    ASSERT_TRUE(reading) << c.name << ": " << reading.error();
    EXPECT_EQ(reading->rotation, c.rotation) << c.name;
    expect_invoice(*reading, c.name);
  }
}

TEST_F(TesseractReading, TheThumbnailsSearchTurnsRealPagesUpright) {
  // Scans of real invoices at every quarter turn: the thumbnails' search (the pixels, then Tesseract's
  // guess of the orientation where it is sure) turns each one upright, also upside down, where the full
  // search that reads all four turns leaves the page as stored (upside down reads nearly as well as
  // upright). The benchmark of the rotation search compares the two on every invoice at every turn.
  const std::string folder = std::string(OD_SOURCE_DIR) + "/ui/src/vat/__scored__/";
  struct Case {
    const char* invoice;
    int stored_turns;
    const char* format;
  };
  const Case cases[] = {
      {"de_awv1_haftpflicht.pdf", 0, ".jpg[Q=85]"},   {"de_awv1_haftpflicht.pdf", 1, ".png"},
      {"de_awv1_haftpflicht.pdf", 2, ".png"},         {"de_awv1_haftpflicht.pdf", 3, ".jpg[Q=85]"},
      {"de_awv1_warenrechnung.pdf", 1, ".jpg[Q=85]"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    const std::string what = std::string(c.invoice) + " turned " + std::to_string(c.stored_turns * 90);
    auto scan = testing::scanned_pdf_page(folder + c.invoice, c.stored_turns, c.format);
    ASSERT_FALSE(scan.empty()) << what << ": " << vips_error_buffer();
    const std::string name =
        std::string(c.invoice) + std::to_string(c.stored_turns) + (c.format[1] == 'p' ? ".png" : ".jpg");
    write_bytes(dir / name, scan);
    auto rotation = ocr_rotation(platform, dir / name, kUnhurried);
    ASSERT_TRUE(rotation) << what << ": " << rotation.error();
    EXPECT_EQ(*rotation, std::uint32_t((4 - c.stored_turns) % 4 * 90)) << what;
  }
}

TEST_F(TesseractReading, ANearlyBlankFormStaysUpright) {
  // The head of a fax template: upright its placeholders ("#faxconst#") score against it, and upside down
  // Tesseract reads them as long words, so the search used to turn it upside down (66 against 32). A
  // table of scores in the recognizer's tests covers its side copies.
  const std::string stored = documents::testing::read_file(std::string(OD_SOURCE_DIR) +
                                                           "/tests/documents/ocr/nearly-blank-form.png");
  ASSERT_FALSE(stored.empty());
  auto rotation = find_rotation(platform, std::vector<std::uint8_t>(stored.begin(), stored.end()),
                                std::nullopt, kUnhurried, SearchScope::AllTurns);
  ASSERT_TRUE(rotation) << rotation.error();
  EXPECT_EQ(*rotation, 0u);
}

TEST_F(TesseractReading, WithoutTheSearchATurnedPageStaysTurned) {
  auto upright = recognize_image(platform, render_page(0), "nl", false, kUnhurried);
  ASSERT_TRUE(upright) << upright.error();
  expect_invoice(*upright, "upright");
  auto sideways = recognize_image(platform, render_page(90), "nl", false, kUnhurried);
  ASSERT_TRUE(sideways) << sideways.error();
  EXPECT_EQ(sideways->rotation, 0u);
  EXPECT_EQ(sideways->text.find("105,73"), std::string::npos) << sideways->text;
  EXPECT_GT(sideways->height, sideways->width);  // the bitmap as it was read
}

TEST_F(TesseractReading, TheCameraOrientationIsAlwaysApplied) {
  // Stored turned 90 degrees with EXIF orientation 6 ("turn clockwise to show"): upright after decoding.
  auto reading =
      recognize_image(platform, render_page(270, 0, 255, ".jpg[Q=95]", 6), "nl", false, kUnhurried);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->rotation, 0u);
  expect_invoice(*reading, "exif");
}

TEST_F(TesseractReading, TheGreyStretchReadsAFaintScan) {
  TempFolder dir;
  write_bytes(dir / "vaag.png", render_page(270, 185, 215));
  auto readings = ocr_file_readings(platform, dir / "vaag.png", "nl", 90, kUnhurried);
  ASSERT_TRUE(readings) << readings.error();
  ASSERT_EQ(readings->size(), 1u);
  EXPECT_EQ(readings->front().rotation, 90u);
  expect_invoice(readings->front(), "grey");
}

TEST_F(TesseractReading, FailuresInDutch) {
  auto not_an_image = recognize_image(platform, {'h', 'e', 'l', 'l', 'o'}, std::nullopt, false);
  ASSERT_FALSE(not_an_image);
  EXPECT_EQ(not_an_image.error(), "Dit afbeeldingsformaat kan niet worden gelezen");

  struct Case {
    std::optional<std::string> tag;
    const char* text;
  };
  const Case cases[] = {
      {"xx", "Tekstherkenning mislukt: herkenningstaal \"xx\" is niet geïnstalleerd"},
      {"../../x/evil", "Tekstherkenning mislukt: herkenningstaal \"../../x/evil\" is niet geïnstalleerd"},
      {"", "Tekstherkenning mislukt: geen herkenningstaal opgegeven"},
  };
  auto page = render_page(0);
  for (const auto& c : cases) {
    auto reading = recognize_image(platform, page, c.tag, false, kUnhurried);
    ASSERT_FALSE(reading);
    EXPECT_EQ(reading.error(), c.text);
  }
  TesseractPlatform no_profile(default_tessdata_folder(), {"ja-JP"});
  auto none = recognize_image(no_profile, page, std::nullopt, false);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Tekstherkenning mislukt: geen herkenningstaal beschikbaar");

  // A damaged language model shows at the first reading, also when a rotation search needs one.
  TempFolder damaged;
  documents::testing::write_file(damaged / "nld.traineddata", "geen taalmodel");
  TesseractPlatform broken(damaged.path(), {"nl"});
  const std::string unloadable = "Tekstherkenning mislukt: het taalmodel nld kon niet worden geladen";
  auto reading = recognize_image(broken, page, std::nullopt, false, kUnhurried);
  ASSERT_FALSE(reading);
  EXPECT_EQ(reading.error(), unloadable);
  auto rotation = find_rotation(broken, render_page(90), std::nullopt, kUnhurried);
  ASSERT_FALSE(rotation);
  EXPECT_EQ(rotation.error(), unloadable);
}

}  // namespace
}  // namespace od::documents::ocr
