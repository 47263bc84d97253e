// A scripted recognizer platform: the decoder logs every bitmap asked for, and the engine answers from a
// script by the bitmap's longest side and quarter turns, so the tests can count readings.
#pragma once
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/ocr/ocr_platform.hpp"

namespace od::documents::ocr::testing {

struct Render {
  std::uint32_t longest;  // of the bitmap handed to the engine
  int quarter_turns;
  bool operator==(const Render&) const = default;
};

// Words that add up to exactly `score` in the orientation search ("ab" gives 2, "abc" gives 3).
inline OcrLine words_scoring(int score) {
  OcrLine line;
  if (score % 2 == 1) {
    line.words.push_back({"abc", 0, 0, 10, 30});
    score -= 3;
  }
  for (; score > 0; score -= 2) line.words.push_back({"ab", 0, 0, 10, 30});
  return line;
}

// A line whose words have the given heights.
inline OcrLine words_of_height(std::vector<float> heights) {
  OcrLine line{"regel", {}};
  for (float h : heights) line.words.push_back({"woord", 1, 2, 3, h});
  return line;
}

struct FakeState {
  std::vector<Render> renders;
  std::atomic<int> reads = 0;                                 // the search reads its turns on several threads
  std::optional<std::optional<std::string>> engine_language;  // the tag the engine was asked for
  std::function<Recognition(const Render&)> script = [](const Render&) { return Recognition{}; };
  std::optional<OcrFailure> fail_decode;
  int fail_read = -1;  // the 0-based reading that fails
  bool camera_oriented = false;
  std::optional<OrientationGuess> guess;   // the engine guesses only when set
  std::optional<OrientationGuess> glance;  // the guess at part of a page, when it differs from the page's
  int guesses = 0;
  struct Guessed {
    GuessSample sample;
    std::uint32_t width, height;
  };
  std::vector<Guessed> guessed;
  // Text lines drawn into every bitmap, as the stored image has them.
  // Print along the rows has every third glyph reaching above the others, or below them when upside down.
  enum class Lines { None, AlongRows, AlongColumns, UprightPrint, UpsideDownPrint } lines = Lines::None;
};

// A page of text lines, along the columns when sideways, else along the rows: 8-pixel lines of 5-pixel
// glyphs, a line every 16 pixels, each line's glyphs shifted from the last one's; with `reach` 1 every third
// glyph reaches 3 pixels above its line (ascenders), with -1 below it. The quarter turns travel in the last
// byte, where the engine looks for them.
inline Bitmap printed_page(std::uint32_t width, std::uint32_t height, bool sideways, int quarter_turns,
                           int reach = 0) {
  Bitmap page{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255)};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t across = sideways ? x : y, along = sideways ? y : x;
      const std::uint32_t shifted =
          along + across / 16 * 3;  // glyphs of one line not above those of the next
      const std::uint32_t top = reach > 0 && shifted / 8 % 3 == 0 ? 1 : 4;
      const std::uint32_t bottom = reach < 0 && shifted / 8 % 3 == 0 ? 15 : 12;
      if (across % 16 >= top && across % 16 < bottom && shifted % 8 < 5 && along > 40 &&
          along + 40 < (sideways ? height : width))
        std::fill_n(&page.bgra[(std::size_t(y) * width + x) * 4], 3, std::uint8_t(0));
    }
  page.bgra.back() = std::uint8_t(quarter_turns);
  return page;
}

class FakeDecoder final : public BitmapDecoder {
 public:
  FakeDecoder(std::shared_ptr<FakeState> state, std::uint32_t w, std::uint32_t h)
      : state_(std::move(state)), w_(w), h_(h) {}
  std::uint32_t pixel_width() const override { return w_; }
  std::uint32_t pixel_height() const override { return h_; }
  bool camera_oriented() const override { return state_->camera_oriented; }
  OcrResult<Bitmap> render(std::uint32_t width, std::uint32_t height, int quarter_turns) override {
    state_->renders.push_back({std::max(width, height), quarter_turns});
    bool sideways = quarter_turns % 2 != 0;
    const std::uint32_t w = sideways ? height : width, h = sideways ? width : height;
    using enum FakeState::Lines;
    const FakeState::Lines lines = state_->lines;
    if (lines == UprightPrint || lines == UpsideDownPrint) {
      const bool upright = (lines == UprightPrint) == (quarter_turns % 4 == 0);
      return printed_page(w, h, sideways, quarter_turns, upright ? 1 : -1);
    }
    if (lines != None) return printed_page(w, h, sideways != (lines == AlongColumns), quarter_turns);
    // No pixels: the quarter turns travel in the buffer so the engine's script can see them.
    return Bitmap{w, h, {std::uint8_t(quarter_turns)}};
  }

 private:
  std::shared_ptr<FakeState> state_;
  std::uint32_t w_, h_;
};

class FakeEngine final : public OcrEngine {
 public:
  explicit FakeEngine(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}
  OcrResult<Recognition> recognize(const Bitmap& bitmap, Clock::time_point) override {
    if (state_->reads++ == state_->fail_read) return OcrFailure{ImageErrorKind::Other, "leesfout "};
    int turns = bitmap.bgra.empty() ? 0 : bitmap.bgra.back();
    return state_->script({std::max(bitmap.width, bitmap.height), turns});
  }
  std::string language_tag() const override { return "nl"; }
  bool guesses_orientation() const override { return state_->guess.has_value(); }
  std::optional<OrientationGuess> guess_orientation(const Bitmap& bitmap, GuessSample sample) override {
    ++state_->guesses;
    state_->guessed.push_back({sample, bitmap.width, bitmap.height});
    if (sample == GuessSample::Glance && state_->glance) return state_->glance;
    return state_->guess;
  }

 private:
  std::shared_ptr<FakeState> state_;
};

class FakePlatform final : public OcrPlatform {
 public:
  FakePlatform(std::uint32_t width, std::uint32_t height, double max_dimension = 10000)
      : state(std::make_shared<FakeState>()), width_(width), height_(height), max_(max_dimension) {}

  OcrResult<std::unique_ptr<BitmapDecoder>> bitmap_from_bytes(std::vector<std::uint8_t>) override {
    if (state->fail_decode) return *state->fail_decode;
    return std::unique_ptr<BitmapDecoder>(std::make_unique<FakeDecoder>(state, width_, height_));
  }
  double max_image_dimension() const override { return max_; }
  OcrResult<std::unique_ptr<OcrEngine>> create_ocr_engine(
      const std::optional<std::string>& language) override {
    state->engine_language = language;
    if (language && *language == "")
      return OcrFailure{ImageErrorKind::Other, "geen herkenningstaal opgegeven"};
    return std::unique_ptr<OcrEngine>(std::make_unique<FakeEngine>(state));
  }
  std::vector<std::string> available_languages() override { return {"nl"}; }

  std::shared_ptr<FakeState> state;

 private:
  std::uint32_t width_, height_;
  double max_;
};

}  // namespace od::documents::ocr::testing
