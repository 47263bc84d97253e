#include "documents/ocr/grey_stretch.hpp"

#include <gtest/gtest.h>

namespace od::documents::ocr {
namespace {

// A one-row bitmap of grey pixels (B = G = R), alpha 255 unless given.
Bitmap grey_row(const std::vector<std::pair<std::uint8_t, int>>& runs, std::uint8_t alpha = 255) {
  Bitmap b;
  for (auto [level, count] : runs)
    for (int i = 0; i < count; ++i) b.bgra.insert(b.bgra.end(), {level, level, level, alpha});
  b.width = std::uint32_t(b.bgra.size() / 4);
  b.height = 1;
  return b;
}

std::uint8_t blue_at(const Bitmap& b, std::size_t pixel) { return b.bgra[pixel * 4]; }

TEST(ToGrayscale, WeightsOfBlueGreenAndRed) {
  const std::vector<std::uint8_t> bgra = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(to_grayscale(bgra), (std::vector<std::uint8_t>{29, 149, 76, 255}));
}

TEST(StretchContrast, LevelsCountOnlyPastTheirTarget) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint8_t, int>> runs;
    std::vector<std::pair<std::size_t, std::uint8_t>> expect;  // pixel index, output level
  };
  const Case cases[] = {
      // n = 100, low target 2: the two pixels at 10 do not exceed it, so low = 200 and everything is 0.
      {"strictly greater", {{10, 2}, {200, 98}}, {{0, 0}, {1, 0}, {2, 0}, {99, 0}}},
      {"two levels", {{40, 50}, {200, 50}}, {{0, 0}, {49, 0}, {50, 255}, {99, 255}}},
      {"uniform", {{128, 10}}, {{0, 0}, {9, 0}}},
      // n = 200: low target 4 and high target 196; levels 0..199 once each: low = 4, high = 196.
      {"ramp", {}, {{4, 0}, {100, 127}, {195, 253}, {196, 255}, {199, 255}, {0, 0}}},
  };
  for (const auto& c : cases) {
    Bitmap in = grey_row(c.runs);
    if (c.runs.empty())
      for (int v = 0; v < 200; ++v)
        in.bgra.insert(in.bgra.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
    in.width = std::uint32_t(in.bgra.size() / 4);
    Bitmap out = stretch_contrast(in);
    ASSERT_EQ(out.bgra.size(), in.bgra.size());
    for (auto [pixel, level] : c.expect)
      EXPECT_EQ(blue_at(out, pixel), level) << c.name << " pixel " << pixel;
  }
}

TEST(StretchContrast, WritesGreyToColourAndKeepsAlpha) {
  Bitmap in = grey_row({{40, 3}, {200, 3}}, 77);
  in.bgra[0] = 90;  // a coloured pixel: grey (114*90 + 587*40 + 299*40) / 1000 = 45
  Bitmap out = stretch_contrast(in);
  EXPECT_EQ(out.width, in.width);
  EXPECT_EQ(out.height, in.height);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(out.bgra[i * 4 + 3], 77) << i;
    EXPECT_EQ(out.bgra[i * 4], out.bgra[i * 4 + 1]) << i;
    EXPECT_EQ(out.bgra[i * 4], out.bgra[i * 4 + 2]) << i;
  }
  EXPECT_EQ(out.bgra[4 * 4], 255);
}

}  // namespace
}  // namespace od::documents::ocr
