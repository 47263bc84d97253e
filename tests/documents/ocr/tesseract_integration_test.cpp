// Real readings: invoice-like pages drawn with a Debian font, read by Tesseract through the program's platform.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <memory>

#include "documents/ocr/ocr_commands.hpp"
#include "documents/ocr/tesseract_platform.hpp"
#include "documents/temp_folder.hpp"

namespace od::documents::ocr {
namespace {

using documents::testing::TempFolder;
using documents::testing::write_bytes;

constexpr const char* kInvoice =
    "<b>Factuur 2024-117</b>\n"
    "Bakkerij De Vries\n"
    "Kerkstraat 12, 3511 AB Utrecht\n"
    "Factuurdatum 14-03-2024\n"
    "\n"
    "Omschrijving                 Bedrag\n"
    "Brood en banket            € 84,50\n"
    "Bezorgkosten                € 12,50\n"
    "Subtotaal                      € 97,00\n"
    "BTW 9%                          € 8,73\n"
    "Totaal                         € 105,73\n"
    "\n"
    "Betaling binnen veertien dagen op rekening\n"
    "NL91 ABNA 0417 1643 00 onder vermelding van\n"
    "het factuurnummer. Hartelijk dank voor uw bestelling.";

struct Unref {
  void operator()(VipsImage* i) const { g_object_unref(i); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// Dark text on a light page with a margin, turned clockwise by `rotation`; PNG or JPEG bytes.
std::vector<std::uint8_t> render_page(int rotation, double ink = 0, double paper = 255, const char* format = ".png",
                                      int exif_orientation = 0) {
  VipsImage* out = nullptr;
  EXPECT_EQ(vips_text(&out, kInvoice, "font", "DejaVu Sans 11", "dpi", 300, nullptr), 0) << vips_error_buffer();
  Image mask(out);
  // The mask is 0 (paper) to 255 (ink): mix the two levels linearly.
  EXPECT_EQ(vips_linear1(mask.get(), &out, (ink - paper) / 255.0, paper, "uchar", TRUE, nullptr), 0);
  Image page(out);
  EXPECT_EQ(vips_embed(page.get(), &out, 60, 60, page->Xsize + 120, page->Ysize + 120, "extend",
                       VIPS_EXTEND_BACKGROUND, "background", vips_array_double_newv(1, paper), nullptr),
            0);
  page.reset(out);
  static const VipsAngle angles[] = {VIPS_ANGLE_D0, VIPS_ANGLE_D90, VIPS_ANGLE_D180, VIPS_ANGLE_D270};
  EXPECT_EQ(vips_rot(page.get(), &out, angles[rotation / 90], nullptr), 0);
  page.reset(out);
  if (exif_orientation) {
    EXPECT_EQ(vips_copy(page.get(), &out, nullptr), 0);
    page.reset(out);
    vips_image_set_int(page.get(), VIPS_META_ORIENTATION, exif_orientation);
  }
  void* buffer = nullptr;
  size_t length = 0;
  EXPECT_EQ(vips_image_write_to_buffer(page.get(), format, &buffer, &length, nullptr), 0) << vips_error_buffer();
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  return bytes;
}

class TesseractReading : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(vips_init("tests"), 0);
  }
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
    auto reading = recognize_image(platform, render_page(turned), std::nullopt, true);
    ASSERT_TRUE(reading) << reading.error();
    const std::uint32_t expected = (360 - turned) % 360;
    EXPECT_EQ(reading->rotation, expected) << "page turned " << turned;
    expect_invoice(*reading, "page turned " + std::to_string(turned));
  }
}

TEST_F(TesseractReading, WithoutTheSearchATurnedPageStaysTurned) {
  auto upright = recognize_image(platform, render_page(0), "nl", false);
  ASSERT_TRUE(upright) << upright.error();
  expect_invoice(*upright, "upright");
  auto sideways = recognize_image(platform, render_page(90), "nl", false);
  ASSERT_TRUE(sideways) << sideways.error();
  EXPECT_EQ(sideways->rotation, 0u);
  EXPECT_EQ(sideways->text.find("105,73"), std::string::npos) << sideways->text;
  EXPECT_GT(sideways->height, sideways->width);  // the bitmap as it was read
}

TEST_F(TesseractReading, TheCameraOrientationIsAlwaysApplied) {
  // Stored turned 90 degrees with EXIF orientation 6 ("turn clockwise to show"): upright after decoding.
  auto reading = recognize_image(platform, render_page(270, 0, 255, ".jpg[Q=95]", 6), "nl", false);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->rotation, 0u);
  expect_invoice(*reading, "exif");
}

TEST_F(TesseractReading, TheGreyStretchReadsAFaintScan) {
  TempFolder dir;
  write_bytes(dir / "vaag.png", render_page(270, 185, 215));
  auto readings = ocr_file_readings(platform, dir / "vaag.png", "nl", 90);
  ASSERT_TRUE(readings) << readings.error();
  ASSERT_EQ(readings->size(), 1u);
  EXPECT_EQ(readings->front().rotation, 90u);
  expect_invoice(readings->front(), "grey");
}

TEST_F(TesseractReading, FailuresInDutch) {
  auto not_an_image = recognize_image(platform, {'h', 'e', 'l', 'l', 'o'}, std::nullopt, false);
  ASSERT_FALSE(not_an_image);
  EXPECT_EQ(not_an_image.error(),
            "Dit afbeeldingsformaat kan Windows niet lezen (voor HEIC: installeer de HEIF-extensie uit de Microsoft Store)");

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
    auto reading = recognize_image(platform, page, c.tag, false);
    ASSERT_FALSE(reading);
    EXPECT_EQ(reading.error(), c.text);
  }
  TesseractPlatform no_profile(default_tessdata_folder(), {"ja-JP"});
  auto none = recognize_image(no_profile, page, std::nullopt, false);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Tekstherkenning mislukt: geen herkenningstaal beschikbaar");
}

}  // namespace
}  // namespace od::documents::ocr
