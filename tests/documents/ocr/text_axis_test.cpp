#include "documents/ocr/text_axis.hpp"

#include <gtest/gtest.h>

#include <random>

#include "documents/ocr/fake_ocr.hpp"
#include "documents/ocr/rendered_page.hpp"
#include "documents/ocr/tesseract_platform.hpp"

namespace od::documents::ocr {
namespace {

using testing::printed_page;

void paint(Bitmap& b, std::uint32_t x, std::uint32_t y, std::uint8_t level) {
  std::fill_n(&b.bgra[(std::size_t(y) * b.width + x) * 4], 3, level);
}

Bitmap blank(std::uint32_t w, std::uint32_t h) {
  return {w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255)};
}

// A photo of nothing in particular: grey levels at random.
Bitmap noise(std::uint32_t w, std::uint32_t h) {
  Bitmap b = blank(w, h);
  std::mt19937 random(7);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) paint(b, x, y, std::uint8_t(random() % 256));
  return b;
}

// Ruled lines every 50 pixels both ways, as an empty form.
Bitmap grid(std::uint32_t w, std::uint32_t h) {
  Bitmap b = blank(w, h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (x % 50 == 0 || y % 50 == 0) paint(b, x, y, 0);
  return b;
}

// Lines of text in a table whose columns are ruled from top to bottom.
Bitmap ruled_table(std::uint32_t w, std::uint32_t h) {
  Bitmap b = printed_page(w, h, false, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 100; x < w; x += 150) paint(b, x, y, 0);
  return b;
}

TEST(TextAxis, TellsTheWayTheLinesRunOnlyWhenClear) {
  struct Case {
    const char* what;
    Bitmap bitmap;
    TextAxis axis;
  };
  const Case cases[] = {
      {"lines along the rows", printed_page(700, 1000, false, 0), TextAxis::Rows},
      {"lines along the columns", printed_page(1000, 700, true, 0), TextAxis::Columns},
      {"a ruled table of lines", ruled_table(700, 1000), TextAxis::Rows},
      {"an empty page", blank(700, 1000), TextAxis::Unclear},
      {"noise", noise(700, 1000), TextAxis::Unclear},
      {"an empty form's ruling", grid(700, 1000), TextAxis::Unclear},
      {"too small to tell", blank(1, 1), TextAxis::Unclear},
  };
  for (const auto& c : cases) EXPECT_EQ(text_axis(line_profile(c.bitmap)), c.axis) << c.what;
}

// Printed text as the search sees it: drawn with a Debian font, then rendered at the axis side and
// turned clockwise by quarter_turns.
std::vector<Bitmap> print(const char* text, std::vector<int> quarter_turns, double skew = 0,
                          bool a4 = false) {
  testing::PageLook look;
  look.text = text;
  look.skew = skew;
  if (a4) {
    look.dpi = 150;
    look.canvas_width = 1240;
    look.canvas_height = 1754;
  }
  TesseractPlatform platform(default_tessdata_folder(), {"nl"});
  auto decoder = platform.bitmap_from_bytes(testing::render_page(look));
  auto& d = *std::get<std::unique_ptr<BitmapDecoder>>(decoder);
  const double scale = kAxisSide / std::max(d.pixel_width(), d.pixel_height());
  std::vector<Bitmap> out;
  for (int turns : quarter_turns)
    out.push_back(std::get<Bitmap>(
        d.render(std::uint32_t(d.pixel_width() * scale), std::uint32_t(d.pixel_height() * scale), turns)));
  return out;
}

constexpr const char* kCapitals =
    "FACTUUR 2024-117\nBAKKERIJ DE VRIES\nKERKSTRAAT 12, 3511 AB UTRECHT\nTOTAAL EUR 105,73\n"
    "BTW 9% EUR 8,73\nNL91 ABNA 0417 1643 00";

TEST(TextAxis, TellsUprightPrintOnlyWhenClear) {
  struct Case {
    const char* what;
    Bitmap bitmap;
    bool upright;
  };
  auto invoice = print(testing::kInvoiceText, {0, 1, 2, 3});
  const Case cases[] = {
      {"upright", invoice[0], true},
      {"on its side", invoice[1], false},
      {"upside down", invoice[2], false},
      {"on its other side", invoice[3], false},
      {"upright, fed in 2.5 degrees crooked",
       print((std::string(testing::kInvoiceText) + "\n\n" + testing::kInvoiceText).c_str(), {0}, 2.5,
             true)[0],
       true},
      {"capitals and digits only", print(kCapitals, {0})[0], false},
      {"lines without ascenders", printed_page(700, 1000, false, 0), false},
      {"an empty page", blank(700, 1000), false},
  };
  for (const auto& c : cases) EXPECT_EQ(upright_print(line_profile(c.bitmap)), c.upright) << c.what;
}

// A turn is taken from the pixels only where the print shows it by a wide margin; every other page is left
// to the orientation guess (nothing here), since a wrong turn stands the thumbnail and the reading on
// their heads.
TEST(TextAxis, TurnsPrintOnlyWhenItsLinesShowTheirTops) {
  struct Case {
    const char* what;
    Bitmap bitmap;
    std::optional<std::uint32_t> turn;  // clockwise, to stand it upright
  };
  // A sheet of A4 at 150 dpi with two invoices' worth of lines, as a scanned one holds.
  const std::string sheet = std::string(testing::kInvoiceText) + "\n\n" + testing::kInvoiceText;
  auto a4 = [&](const std::string& text, std::vector<int> turns, double skew = 0) {
    return print(text.c_str(), std::move(turns), skew, true);
  };
  auto invoice = a4(sheet, {0, 1, 2, 3});
  auto crooked = a4(sheet, {2, 1}, 1.5);
  // Unlevelled, lines this crooked smear into each other's rows and the axis is unclear.
  auto askew = a4(sheet, {0, 1, 2, 3}, 2.5);
  auto capitals = a4(std::string(kCapitals) + "\n\n" + kCapitals, {1, 2});
  const Case cases[] = {
      {"upright", invoice[0], std::nullopt},
      {"stored a quarter turn clockwise", invoice[1], 270},
      {"upside down", invoice[2], 180},
      {"stored a quarter turn anticlockwise", invoice[3], 90},
      {"upside down, fed in 1.5 degrees crooked", crooked[0], 180},
      {"on its side, fed in 1.5 degrees crooked", crooked[1], 270},
      {"upright, fed in 2.5 degrees crooked", askew[0], std::nullopt},
      {"a quarter turn clockwise, fed in 2.5 degrees crooked", askew[1], 270},
      {"upside down, fed in 2.5 degrees crooked", askew[2], 180},
      {"a quarter turn anticlockwise, fed in 2.5 degrees crooked", askew[3], 90},
      {"capitals and digits only, on its side", capitals[0], std::nullopt},
      {"capitals and digits only, upside down", capitals[1], std::nullopt},
      {"lines without ascenders, upside down", printed_page(700, 1000, false, 0, -1), 180},
      {"lines without ascenders or descenders", printed_page(700, 1000, false, 0), std::nullopt},
      {"an empty page", blank(700, 1000), std::nullopt},
      {"noise", noise(700, 1000), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(turn_from_print(line_profile(c.bitmap)), c.turn) << c.what;
}

}  // namespace
}  // namespace od::documents::ocr
