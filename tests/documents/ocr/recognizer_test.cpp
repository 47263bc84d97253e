#include "documents/ocr/recognizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "documents/ocr/fake_ocr.hpp"
#include "documents/ocr/text_axis.hpp"
#include "documents/ocr/word_score.hpp"

namespace od::documents::ocr {
namespace {

using testing::FakePlatform;
using testing::Render;
using testing::words_of_height;
using testing::words_scoring;

TEST(OrientationDecision, FinalScoresGiveTheRotation) {
  struct Case {
    Scores scores;
    std::uint32_t rotation;
  };
  const Case cases[] = {
      {{0, 40, 0, 40}, 0},   // the tie goes to 270, but 90 reads as well: unsure, no turn
      {{0, 40, 0, 33}, 90},  // 40 >= 1.2 x 33
      {{0, 39, 0, 33}, 0},   // the other side scores too close
      {{100, 500, 0, 600}, 270},
      {{10, 300, kUnread, 240}, 90},  // on its side: 180 was not read
      {{10, 287, kUnread, 240}, 0},
      {{-5, 30, 0, -8}, 90},    // the other side reads nothing
      {{1000, 0, 1480, 0}, 0},  // a real upside-down scan: 180 reads nearly as well as 0
      {{100, kUnread, 300, kUnread}, 180},
      {{100, 153, 0, 0}, 0},   // 153 < 1.5 x 100 + 4
      {{100, 154, 0, 0}, 90},  // exactly enough
      {{10, 11, 0, 0}, 0},     // below the minimum win
      {{5, 5, 5, 5}, 0},       // a four-way tie picks 270, but it does not beat 0 degrees
      {{0, 0, 12, 0}, 180},    // the minimum win itself
      {{-3, -1, -2, -5}, 0},   // nothing readable anywhere
  };
  for (const auto& c : cases)
    EXPECT_EQ(rotation_from_scores(c.scores), c.rotation)
        << c.scores[0] << "," << c.scores[1] << "," << c.scores[2] << "," << c.scores[3];
  EXPECT_EQ(pick_orientation({5, 5, 5, 5}).index, 3);
}

TEST(OrientationDecision, TooLittleRealTextGivesNoTurn) {
  // Scores and what each turn read, as Tesseract gave them on real pages.
  struct Case {
    const char* what;
    Scores scores;
    TextAmounts amounts;
    std::uint32_t rotation;
  };
  const Case cases[] = {
      {"fax form upright: upside down its placeholders read as words",
       {6, 0, 59, 0},
       {{{4, 17}, {}, {9, 14}, {}}},
       0},
      {"the same form on its side, turned to the wrong side", {0, 6, 0, 56}, {{{}, {4, 17}, {}, {9, 14}}}, 0},
      {"an empty agenda: nothing but junk upright",
       {-38, 22, -12, 16},
       {{{0, 38}, {7, 1}, {2, 41}, {4, 3}}},
       0},
      {"a real invoice upside down", {204, 183, 705, 203}, {{{71, 22}, {40, 30}, {100, 24}, {45, 30}}}, 180},
      {"a real invoice on its side", {0, 1565, 69, 1128}, {{{0, 0}, {300, 20}, {15, 10}, {250, 40}}}, 90},
      {"a nearly empty letter upside down: two words against one",
       {7, 0, 17, 0},
       {{{1, 1}, {}, {2, 0}, {}}},
       180},
      {"a nearly empty letter on its side", {0, 17, 0, 7}, {{{}, {2, 0}, {}, {1, 1}}}, 90},
      {"words only as many as the junk beaten", {0, 40, 0, 20}, {{{0, 5}, {5, 0}, {}, {2, 0}}}, 0},
      {"the scores alone give no turn", {100, 153, 0, 0}, {{{10, 0}, {40, 0}, {}, {}}}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(rotation_from_scores(c.scores, c.amounts), c.rotation) << c.what;
}

TEST(WordScore, RealWordsAndNumbersCountTheirCharacters) {
  struct Case {
    const char* word;
    int score;
  };
  const Case cases[] = {
      {"(Totaal:", 6}, {"€12,50", 6},      {"12,50", 5},  {"x", 0},        {"qwrtz", -1},    {"AB12", -1},
      {"ÉÉN", 3},      {"..", 0},          {"Straße", 6}, {"l'avion", -1}, {"", 0},          {"\"€\"", 0},
      {"5%", -1},      {"31-12-2024", 10}, {"ÖL", 2},     {"Ärg", -1},     {"\xff\xfe", -1},
  };
  // "5%" has one digit only; "Ä" is no vowel of the set, so "Ärg" has none; bytes that are not UTF-8 are
  // two characters that are neither letters nor digits.
  for (const auto& c : cases) EXPECT_EQ(word_score(c.word), c.score) << c.word;
}

TEST(ScaledSize, TruncatesAndLeavesNearSizesAlone) {
  struct Case {
    std::uint32_t w, h;
    double target;
    ScaledSize size;
  };
  const Case cases[] = {
      {1001, 333, 1000, {1000, 332}},    // 332.67 truncated
      {1000, 800, 1000.5, {1000, 800}},  // less than a pixel away: no scaling
      {1000, 800, 999, {999, 799}},      // exactly a pixel away: scaled (799.2 truncated)
      {300, 3000, 1200, {120, 1200}},    // the longest side may be the height
  };
  for (const auto& c : cases) {
    ScaledSize s = scaled_size(c.w, c.h, c.target);
    EXPECT_EQ(s.width, c.size.width) << c.w << "x" << c.h << " -> " << c.target;
    EXPECT_EQ(s.height, c.size.height) << c.w << "x" << c.h << " -> " << c.target;
  }
}

TEST(EnlargeBitmap, InterpolatesBetweenPixelCentresAndKeepsLargeBitmaps) {
  // One channel's values given, written to B, G and R with the given alpha.
  auto bitmap = [](std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> values, std::uint8_t alpha) {
    Bitmap b{w, h, {}};
    for (auto v : values) b.bgra.insert(b.bgra.end(), {v, v, v, alpha});
    return b;
  };
  struct Case {
    const char* what;
    Bitmap in;
    double target;
    Bitmap out;
  };
  const Case cases[] = {
      {"across, edges kept", bitmap(2, 1, {0, 255}, 255), 4,
       bitmap(4, 2, {0, 64, 191, 255, 0, 64, 191, 255}, 255)},
      {"down", bitmap(1, 2, {255, 0}, 255), 4, bitmap(2, 4, {255, 255, 191, 191, 64, 64, 0, 0}, 255)},
      {"already as large", bitmap(2, 1, {7, 9}, 255), 2, bitmap(2, 1, {7, 9}, 255)},
      {"larger than the target", bitmap(2, 1, {7, 9}, 255), 1, bitmap(2, 1, {7, 9}, 255)},
  };
  for (const auto& c : cases) {
    const Bitmap out = enlarge_bitmap(c.in, c.target);
    EXPECT_EQ(out.width, c.out.width) << c.what;
    EXPECT_EQ(out.height, c.out.height) << c.what;
    EXPECT_EQ(out.bgra, c.out.bgra) << c.what;
  }
  // A 150 dpi A4 scan to the guess's side: the other side scaled alike.
  const Bitmap page =
      enlarge_bitmap(Bitmap{1240, 1754, std::vector<std::uint8_t>(1240 * 1754 * 4, 200)}, 2400);
  EXPECT_EQ(page.width, 1696u);
  EXPECT_EQ(page.height, 2400u);
  EXPECT_TRUE(std::all_of(page.bgra.begin(), page.bgra.end(), [](std::uint8_t v) { return v == 200; }));
}

TEST(OrientationSearch, RepeatsAtTheLargerSideOnlyBelowTheConfidentScore) {
  struct Case {
    std::uint32_t longest;
    int best_first_score;
    std::vector<std::uint32_t> search_sides;  // of the trial readings, in order
  };
  const Case cases[] = {
      {3000, 150, {1200, 1200, 1200, 1200}},
      {3000, 149, {1200, 1200, 1200, 1200, 2400, 2400, 2400, 2400}},
      {800, 10, {800, 800, 800, 800, 800, 800, 800, 800}},  // never enlarged, also not when repeated
  };
  for (const auto& c : cases) {
    FakePlatform platform(c.longest, c.longest / 2);
    platform.state->script = [&](const Render& r) {
      return Recognition{words_scoring(r.longest == 1200 || c.longest < 1200 ? c.best_first_score : 0)};
    };
    auto reading = recognize_image(platform, {1}, std::nullopt, true);
    ASSERT_TRUE(reading) << reading.error();
    const auto& renders = platform.state->renders;
    ASSERT_EQ(renders.size(), c.search_sides.size() + 1) << c.best_first_score;
    for (std::size_t i = 0; i < c.search_sides.size(); ++i) {
      EXPECT_EQ(renders[i].longest, c.search_sides[i]) << i;
      EXPECT_EQ(renders[i].quarter_turns, int(i % 4)) << i;  // 0, 90, 180, 270 in that order
    }
    EXPECT_EQ(renders.back(), (Render{c.longest, 0}));  // equal scores: no turn; main reading at full size
    EXPECT_EQ(platform.state->reads.load(), int(renders.size()));
  }
}

TEST(OrientationSearch, TheRepeatedScoresReplaceTheFirstOnes) {
  // The first search favours 90 degrees; the repeated one, which alone decides, favours 180.
  FakePlatform platform(3000, 2000);
  platform.state->script = [](const Render& r) {
    if (r.longest == 1200) return Recognition{words_scoring(r.quarter_turns == 1 ? 100 : 0)};
    return Recognition{words_scoring(r.quarter_turns == 2 ? 40 : 0)};
  };
  auto reading = recognize_image(platform, {1}, std::nullopt, true);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->rotation, 180u);
  EXPECT_EQ(platform.state->renders.back(), (Render{3000, 2}));
}

TEST(FindRotation, SearchesWithoutTheMainReading) {
  struct Case {
    const char* what;
    int score_90_first;   // of the 90 degree turn at 1200 px; the others read nothing there
    int score_90_second;  // the same at the larger side
    bool camera_oriented;
    std::uint32_t rotation;
    int reads;
  };
  const Case cases[] = {
      {"confident turn", 200, 0, false, 90, 4},
      {"unsure, decided at the larger side", 100, 0, false, 0, 8},
      {"unsure, confirmed at the larger side", 100, 60, false, 90, 8},
      {"the camera's orientation", 200, 200, true, 0, 0},
  };
  for (const auto& c : cases) {
    FakePlatform platform(3000, 2000);
    platform.state->camera_oriented = c.camera_oriented;
    platform.state->script = [&](const Render& r) {
      if (r.quarter_turns != 1) return Recognition{};
      return Recognition{words_scoring(r.longest == 1200 ? c.score_90_first : c.score_90_second)};
    };
    auto rotation = find_rotation(platform, {1}, std::nullopt);
    ASSERT_TRUE(rotation) << c.what << ": " << rotation.error();
    EXPECT_EQ(*rotation, c.rotation) << c.what;
    EXPECT_EQ(platform.state->reads.load(), c.reads) << c.what;
  }
}

TEST(FindRotation, ReadsOnlyTheTurnsTheTextLinesAllow) {
  using Lines = testing::FakeState::Lines;
  struct Case {
    const char* what;
    Lines lines;  // as stored
    SearchScope scope;
    int winner;  // the quarter turns whose reading scores
    int score;
    std::vector<int> read_turns;  // of the readings, in order
    std::uint32_t rotation;
  };
  using enum SearchScope;
  const Case cases[] = {
      {"upright print: nothing to read", Lines::UprightPrint, LineAxis, 2, 300, {}, 0},
      {"upside-down print: the pixels settle it", Lines::UpsideDownPrint, LineAxis, 2, 300, {}, 180},
      {"upright print, every turn asked for", Lines::UprightPrint, AllTurns, 2, 300, {0, 1, 2, 3}, 180},
      {"upside down", Lines::AlongRows, LineAxis, 2, 300, {0, 2}, 180},
      {"upright", Lines::AlongRows, LineAxis, 0, 300, {0, 2}, 0},
      {"on its side", Lines::AlongColumns, LineAxis, 3, 300, {0, 1, 3}, 270},
      {"on its other side", Lines::AlongColumns, LineAxis, 1, 300, {0, 1, 3}, 90},
      {"unsure: repeated at 2400 px on the same turns",
       Lines::AlongRows,
       LineAxis,
       2,
       100,
       {0, 0, 2, 2},
       180},
      {"no lines to see", Lines::None, LineAxis, 1, 300, {0, 1, 2, 3}, 90},
      {"every turn asked for", Lines::AlongRows, AllTurns, 1, 300, {0, 1, 2, 3}, 90},
  };
  for (const auto& c : cases) {
    FakePlatform platform(3000, 2000);
    platform.state->lines = c.lines;
    platform.state->script = [&](const Render& r) {
      return Recognition{words_scoring(r.quarter_turns == c.winner ? c.score : 0)};
    };
    auto rotation = find_rotation(platform, {1}, std::nullopt, {}, c.scope);
    ASSERT_TRUE(rotation) << c.what << ": " << rotation.error();
    EXPECT_EQ(*rotation, c.rotation) << c.what;
    std::vector<int> read;
    for (const auto& r : platform.state->renders)
      if (r.longest != kAxisSide) read.push_back(r.quarter_turns);
    // The order follows the cores free at the time.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, c.read_turns) << c.what;
    EXPECT_EQ(platform.state->reads.load(), int(c.read_turns.size())) << c.what;
  }
}

TEST(FindRotation, TakesTheEnginesGuessOnlyWhereItIsSureAndFitsTheLines) {
  using Lines = testing::FakeState::Lines;
  struct Case {
    const char* what;
    Lines lines;  // as stored
    SearchScope scope;
    OrientationGuess guess;
    int winner;  // the quarter turns whose reading scores
    std::uint32_t rotation;
    int reads;
    int guesses;
  };
  using enum SearchScope;
  const Case cases[] = {
      {"on its side", Lines::AlongColumns, LineAxis, {270, 9}, 3, 270, 0, 1},
      {"on its side, readings disagree", Lines::AlongColumns, LineAxis, {90, 9}, 3, 90, 0, 1},
      {"upside down", Lines::AlongRows, LineAxis, {180, 9}, 2, 180, 0, 1},
      {"upright, readings say upside down", Lines::AlongRows, LineAxis, {0, 9}, 2, 0, 0, 1},
      {"unturned across lines along the columns", Lines::AlongColumns, LineAxis, {0, 9}, 1, 90, 3, 2},
      {"a side turn across lines along the rows", Lines::AlongRows, LineAxis, {90, 9}, 2, 180, 2, 2},
      {"unsure", Lines::AlongColumns, LineAxis, {90, kGuessConfidence - 0.1f}, 3, 270, 3, 2},
      {"just sure enough", Lines::AlongColumns, LineAxis, {90, kGuessConfidence}, 3, 90, 0, 1},
      {"no lines to see", Lines::None, LineAxis, {90, 9}, 3, 270, 4, 0},
      {"upright print", Lines::UprightPrint, LineAxis, {180, 9}, 2, 0, 0, 0},
      {"the full search", Lines::AlongColumns, AllTurns, {90, 9}, 3, 270, 4, 0},
  };
  for (const auto& c : cases) {
    FakePlatform platform(1200, 800);
    platform.state->lines = c.lines;
    platform.state->guess = c.guess;
    platform.state->script = [&](const Render& r) {
      return Recognition{words_scoring(r.quarter_turns == c.winner ? 300 : 0)};
    };
    auto rotation = find_rotation(platform, {1}, std::nullopt, {}, c.scope);
    ASSERT_TRUE(rotation) << c.what << ": " << rotation.error();
    EXPECT_EQ(*rotation, c.rotation) << c.what;
    EXPECT_EQ(platform.state->reads.load(), c.reads) << c.what;
    EXPECT_EQ(platform.state->guesses, c.guesses) << c.what;
    // The guess looks at the unturned page, enlarged: it needs characters of some size. The decoder
    // draws the page at its own size; the enlargement is the recognizer's. The first look is at the half
    // of the page across its lines, the whole page only after it.
    const bool sideways = c.lines == Lines::AlongColumns;
    for (std::size_t i = 0; i < platform.state->guessed.size(); ++i) {
      const auto& g = platform.state->guessed[i];
      EXPECT_EQ(g.sample, i == 0 ? GuessSample::Glance : GuessSample::Page) << c.what;
      EXPECT_EQ(g.width, i == 0 && sideways ? 1200u : 2400u) << c.what;
      EXPECT_EQ(g.height, i == 0 && !sideways ? 800u : 1600u) << c.what;
    }
    if (c.guesses)
      EXPECT_TRUE(std::find(platform.state->renders.begin(), platform.state->renders.end(),
                            Render{1200, 0}) != platform.state->renders.end())
          << c.what;
  }
  // A page larger than the guess needs is drawn smaller by the decoder.
  {
    FakePlatform platform(4000, 3000);
    platform.state->lines = Lines::AlongColumns;
    platform.state->guess = OrientationGuess{90, 9};
    auto rotation = find_rotation(platform, {1}, std::nullopt, {}, SearchScope::LineAxis);
    ASSERT_TRUE(rotation) << rotation.error();
    EXPECT_EQ(*rotation, 90u);
    ASSERT_EQ(platform.state->guessed.size(), 1u);
    EXPECT_EQ(platform.state->guessed[0].width, 1200u);
    EXPECT_EQ(platform.state->guessed[0].height, 1800u);
    EXPECT_TRUE(std::find(platform.state->renders.begin(), platform.state->renders.end(),
                          Render{std::uint32_t(kGuessSide), 0}) != platform.state->renders.end());
  }
  // The preview's reading searches in full.
  FakePlatform platform(1200, 800);
  platform.state->lines = Lines::AlongColumns;
  platform.state->guess = OrientationGuess{90, 9};
  platform.state->script = [](const Render& r) {
    return Recognition{words_scoring(r.quarter_turns == 3 ? 300 : 0)};
  };
  auto reading = recognize_image(platform, {1}, std::nullopt, true);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->rotation, 270u);
  EXPECT_EQ(platform.state->guesses, 0);
}

TEST(FindRotation, TheGlanceIsTakenOnlyWhereItIsSureAndFitsTheLines) {
  struct Case {
    const char* what;
    OrientationGuess glance, page;
    std::uint32_t rotation;
    int guesses;
    int reads;
  };
  const Case cases[] = {
      {"sure and fitting", {270, 9}, {90, 9}, 270, 1, 0},
      {"unsure", {270, kGuessConfidence - 0.1f}, {90, 9}, 90, 2, 0},
      {"across the lines", {180, 9}, {90, 9}, 90, 2, 0},
      {"neither sure: the readings decide", {90, 1}, {90, 1}, 270, 2, 3},
  };
  for (const auto& c : cases) {
    FakePlatform platform(1200, 800);
    platform.state->lines = testing::FakeState::Lines::AlongColumns;
    platform.state->glance = c.glance;
    platform.state->guess = c.page;
    platform.state->script = [](const Render& r) {
      return Recognition{words_scoring(r.quarter_turns == 3 ? 300 : 0)};
    };
    auto rotation = find_rotation(platform, {1}, std::nullopt, {}, SearchScope::LineAxis);
    ASSERT_TRUE(rotation) << c.what << ": " << rotation.error();
    EXPECT_EQ(*rotation, c.rotation) << c.what;
    EXPECT_EQ(platform.state->guesses, c.guesses) << c.what;
    EXPECT_EQ(platform.state->reads.load(), c.reads) << c.what;
  }
}

// An 8 x 8 page, white but for the dark rows or columns listed.
Bitmap page_with_dark_lines(const std::vector<int>& dark, bool rows) {
  Bitmap b{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
  for (int d : dark)
    for (int i = 0; i < 8; ++i)
      std::fill_n(&b.bgra[((rows ? d * 8 + i : i * 8 + d)) * 4], 3, std::uint8_t(0));
  return b;
}

TEST(InkiestHalf, TheHalfAcrossTheLinesWithTheMostInk) {
  const auto page = page_with_dark_lines;
  struct Case {
    const char* what;
    std::vector<int> dark;
    bool rows;
    int first;  // the first row or column kept
  };
  const Case cases[] = {
      {"ink at the bottom", {5, 6}, true, 3},        {"ink at the top", {0, 2}, true, 0},
      {"ink at the right", {7}, false, 4},           {"most ink wins over the first", {1, 5, 6, 7}, false, 4},
      {"a blank page: the first half", {}, true, 0},
  };
  for (const auto& c : cases) {
    const Bitmap in = page(c.dark, c.rows);
    const Bitmap half = inkiest_half(in, c.rows);
    ASSERT_EQ(half.width, c.rows ? 8u : 4u) << c.what;
    ASSERT_EQ(half.height, c.rows ? 4u : 8u) << c.what;
    for (std::uint32_t y = 0; y < half.height; ++y)
      for (std::uint32_t x = 0; x < half.width; ++x) {
        const std::uint32_t from = c.rows ? (y + c.first) * 8 + x : y * 8 + x + c.first;
        ASSERT_EQ(half.bgra[(y * half.width + x) * 4], in.bgra[from * 4])
            << c.what << " at " << x << "," << y;
      }
  }
}

TEST(InkiestHalf, EnlargedAfterTheCutAsTheWholePageWouldBe) {
  // Grey at one pixel, so the interpolation shows.
  auto page = [](std::vector<int> dark, bool rows) {
    Bitmap b = page_with_dark_lines(dark, rows);
    std::fill_n(&b.bgra[(2 * 8 + 3) * 4], 3, std::uint8_t(100));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<int> dark;
    bool rows;
    double target;
    int first;  // the first row or column of the enlarged page kept
  };
  const Case cases[] = {
      {"ink at the bottom, doubled", {5, 6}, true, 16, 6},
      {"ink at the right, doubled", {7}, false, 16, 8},
      {"ink at the top, enlarged by a fraction", {0, 1}, true, 13, 0},
      {"ink in the middle, enlarged by a fraction", {3, 4, 5}, true, 13, 3},
  };
  for (const auto& c : cases) {
    const Bitmap in = page(c.dark, c.rows);
    const Bitmap whole = enlarge_bitmap(in, c.target);
    const Bitmap half = enlarged_inkiest_half(in, c.target, c.rows);
    ASSERT_EQ(half.width, c.rows ? whole.width : whole.width / 2) << c.what;
    ASSERT_EQ(half.height, c.rows ? whole.height / 2 : whole.height) << c.what;
    for (std::uint32_t y = 0; y < half.height; ++y)
      for (std::uint32_t x = 0; x < half.width; ++x) {
        const std::uint32_t from = c.rows ? (y + c.first) * whole.width + x : y * whole.width + x + c.first;
        ASSERT_EQ(half.bgra[(y * half.width + x) * 4], whole.bgra[from * 4])
            << c.what << " at " << x << "," << y;
      }
  }
  // Not enlarged: the half of the page as it is.
  const Bitmap in = page({6}, true);
  EXPECT_EQ(enlarged_inkiest_half(in, 8, true).bgra, inkiest_half(in, true).bgra);
}

TEST(FindRotation, ReadsTheUnturnedPageOnlyWhenItCanMatter) {
  // With no core to spare, the thumbnails' search reads a page on its side first at both sides; the
  // unturned reading follows only when its score could still decide, and the rotation is always the full
  // search's.
  struct Case {
    const char* what;
    Scores scores;  // at both sides; 180 is never read for lines along the columns
    std::vector<int> read_turns;
    std::uint32_t rotation;
  };
  const Case cases[] = {
      {"sides alike: no turn can win", {10, 700, 0, 600}, {1, 3}, 0},
      {"sides alike, both unsure: the unturned reading settles the repeat", {200, 100, 0, 90}, {1, 3, 0}, 0},
      {"all unsure: repeated at the larger side", {10, 100, 0, 90}, {1, 3, 0, 1, 3, 0}, 0},
      {"one side ahead", {10, 720, 0, 100}, {1, 3, 0}, 90},
      {"one side ahead, the unturned page reads better", {600, 720, 0, 100}, {1, 3, 0}, 0},
  };
  // Every free recognition slot but the one the search takes is held.
  std::vector<std::unique_ptr<RecognitionSlot>> held;
  while (held.emplace_back(std::make_unique<RecognitionSlot>())->acquired()) {}
  held.pop_back();
  held.pop_back();
  for (const auto& c : cases) {
    std::uint32_t rotations[2];
    for (SearchScope scope : {SearchScope::LineAxis, SearchScope::AllTurns}) {
      FakePlatform platform(3000, 2000);
      platform.state->lines = testing::FakeState::Lines::AlongColumns;
      platform.state->script = [&](const Render& r) {
        return Recognition{words_scoring(c.scores[r.quarter_turns])};
      };
      auto rotation = find_rotation(platform, {1}, std::nullopt, {}, scope);
      ASSERT_TRUE(rotation) << c.what << ": " << rotation.error();
      rotations[scope == SearchScope::AllTurns] = *rotation;
      if (scope == SearchScope::AllTurns) continue;
      std::vector<int> read;
      for (const auto& r : platform.state->renders)
        if (r.longest != kAxisSide) read.push_back(r.quarter_turns);
      EXPECT_EQ(read, c.read_turns) << c.what;
    }
    EXPECT_EQ(rotations[0], c.rotation) << c.what;
    EXPECT_EQ(rotations[1], c.rotation) << c.what << ": the full search";
  }
}

TEST(FindRotation, NoSideTurnWhenBothSidesReadAlike) {
  // Both searches and the preview's reading leave a page on its side unturned when its two side turns
  // score close together, instead of guessing one of them.
  using Lines = testing::FakeState::Lines;
  struct Case {
    const char* what;
    int score_90, score_270;
    std::uint32_t rotation;
  };
  const Case cases[] = {
      {"close, 90 ahead", 700, 600, 0},
      {"close, 270 ahead", 600, 700, 0},
      {"270 clearly ahead", 600, 720, 270},
      {"90 clearly ahead", 720, 600, 90},
  };
  for (const auto& c : cases) {
    for (SearchScope scope : {SearchScope::LineAxis, SearchScope::AllTurns}) {
      FakePlatform platform(1200, 800);
      // Pixels only where they are looked at.
      if (scope == SearchScope::LineAxis) platform.state->lines = Lines::AlongColumns;
      platform.state->script = [&](const Render& r) {
        return Recognition{words_scoring(r.quarter_turns == 1   ? c.score_90
                                         : r.quarter_turns == 3 ? c.score_270
                                                                : 10)};
      };
      auto rotation = find_rotation(platform, {1}, std::nullopt, {}, scope);
      ASSERT_TRUE(rotation) << c.what << ": " << rotation.error();
      EXPECT_EQ(*rotation, c.rotation) << c.what;
    }
    FakePlatform platform(3000, 2000);
    platform.state->script = [&](const Render& r) {
      return Recognition{words_scoring(r.quarter_turns == 1   ? c.score_90
                                       : r.quarter_turns == 3 ? c.score_270
                                                              : 10)};
    };
    auto reading = recognize_image(platform, {1}, std::nullopt, true);
    ASSERT_TRUE(reading) << c.what << ": " << reading.error();
    EXPECT_EQ(reading->rotation, c.rotation) << c.what;
    EXPECT_EQ(platform.state->renders.back().quarter_turns, int(c.rotation / 90)) << c.what;
  }
}

// A reading of `words` real words and `junk` words that count against it.
OcrLine words_and_junk(int words, int junk) {
  OcrLine line;
  for (int i = 0; i < words; ++i) line.words.push_back({"Factuur", 0, 0, 10, 30});
  for (int i = 0; i < junk; ++i) line.words.push_back({"#naam#", 0, 0, 10, 30});
  return line;
}

TEST(FindRotation, ANearlyBlankFormStaysAsStored) {
  // Upright the form reads as placeholders that score against it; upside down the same shapes read as
  // long "words". Both searches and the preview's reading leave it as stored.
  auto form = [](const Render& r) {
    return Recognition{r.quarter_turns == 0   ? words_and_junk(4, 17)
                       : r.quarter_turns == 2 ? words_and_junk(9, 14)
                                              : words_and_junk(0, 0)};
  };
  for (SearchScope scope : {SearchScope::LineAxis, SearchScope::AllTurns}) {
    FakePlatform platform(1200, 1600);
    platform.state->script = form;
    auto rotation = find_rotation(platform, {1}, std::nullopt, {}, scope);
    ASSERT_TRUE(rotation) << rotation.error();
    EXPECT_EQ(*rotation, 0u);
  }
  FakePlatform platform(1200, 1600);
  platform.state->script = form;
  auto reading = recognize_image(platform, {1}, std::nullopt, true);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->rotation, 0u);
}

TEST(RecognizeImage, AKnownRotationSkipsTheSearch) {
  FakePlatform platform(3000, 2000);
  platform.state->script = [](const Render& r) {
    return Recognition{words_scoring(r.quarter_turns == 3 ? 300 : 0)};
  };
  auto reading = recognize_image(platform, {1}, std::nullopt, RotationPlan{true, 90u});
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->rotation, 90u);
  EXPECT_EQ(platform.state->renders, (std::vector<Render>{{3000, 1}}));
}

TEST(EnlargedPass, RunsOnlyForSmallWordsThatCanGrowEnough) {
  struct Case {
    std::uint32_t longest;
    double max_dimension;
    std::vector<float> heights;
    std::optional<std::uint32_t> second_side;
  };
  const Case cases[] = {
      {1000, 10000, {16}, 1875},              // 1000 x 30 / 16
      {1000, 10000, {25}, std::nullopt},      // words large enough
      {1000, 1100, {15}, std::nullopt},       // capped at 1100, not above 1.2 x 1000
      {1000, 10000, {10, 20}, std::nullopt},  // the upper middle (20) is the median
      {1000, 10000, {20, 10, 12}, 2500},      // sorted: median 12
      {1000, 10000, {17.99f}, 1667},
      {1000, 10000, {18}, std::nullopt},  // not below 18
      {1000, 1250, {5}, 1250},            // capped at the maximum, still above 1200
  };
  for (const auto& c : cases) {
    FakePlatform platform(c.longest, c.longest / 2, c.max_dimension);
    platform.state->script = [&](const Render&) { return Recognition{words_of_height(c.heights)}; };
    auto reading = recognize_image(platform, {1}, std::nullopt, false);
    ASSERT_TRUE(reading) << reading.error();
    const auto& renders = platform.state->renders;
    if (c.second_side) {
      ASSERT_EQ(renders.size(), 2u) << c.heights[0];
      EXPECT_EQ(renders[1].longest, *c.second_side);
      // The reading describes the enlarged bitmap.
      EXPECT_EQ(std::uint32_t(reading->width), *c.second_side);
      EXPECT_EQ(std::uint32_t(reading->height), *c.second_side / 2);
    } else {
      EXPECT_EQ(renders.size(), 1u) << c.heights[0];
      EXPECT_EQ(std::uint32_t(reading->width), c.longest);
    }
  }
}

TEST(RecognizeImage, NothingRecognisedGivesAnEmptyReadingAfterOneRead) {
  FakePlatform platform(640, 480);
  auto reading = recognize_image(platform, {1}, std::nullopt, false);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(serialize_ocr_reading(*reading).dump(),
            R"({"text":"","width":640,"height":480,"language":"nl","lines":[],"rotation":0})");
  EXPECT_EQ(platform.state->reads.load(), 1);
}

TEST(RecognizeImage, LinesAndBoxesComeThroughUnchanged) {
  FakePlatform platform(2000, 1000);
  platform.state->script = [](const Render&) {
    return Recognition{{"Factuur 12", {{"Factuur", 10, 20, 70.5f, 30}, {"12", 90, 20, 20, 30}}},
                       {"Totaal € 5,00", {{"Totaal", 10, 60, 60, 30}}}};
  };
  auto reading = recognize_image(platform, {1}, std::nullopt, false);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->text, "Factuur 12\nTotaal € 5,00");
  ASSERT_EQ(reading->lines.size(), 2u);
  EXPECT_EQ(reading->lines[0].words[0].width, 70.5f);
  EXPECT_EQ(reading->lines[1].text, "Totaal € 5,00");
}

TEST(RecognizeImage, AnyFailingStepFailsTheWholeCall) {
  struct Case {
    int fail_read;
    bool auto_rotate;
    std::vector<float> heights;
  };
  // A failure in the search, in the main reading and in the enlarged pass: no fallback to earlier readings.
  const Case cases[] = {{2, true, {30}}, {4, true, {30}}, {1, false, {10}}};
  for (const auto& c : cases) {
    FakePlatform platform(3000, 2000);
    platform.state->fail_read = c.fail_read;
    platform.state->script = [&](const Render&) {
      auto line = words_of_height(c.heights);
      for (int i = 0; i < 80; ++i) line.words.push_back({"Totaal", 0, 0, 10, c.heights[0]});
      return Recognition{line};
    };
    auto reading = recognize_image(platform, {1}, std::nullopt, c.auto_rotate);
    ASSERT_FALSE(reading) << c.fail_read;
    EXPECT_EQ(reading.error(), "Tekstherkenning mislukt: leesfout");  // trailing white space removed
  }
}

TEST(RecognizeImage, FailureTexts) {
  struct Case {
    ImageErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {ImageErrorKind::Unrecognised, "Dit afbeeldingsformaat kan niet worden gelezen"},
      {ImageErrorKind::CodecMissing,
       "Voor deze HEIC-foto ontbreekt de HEVC-decoder van libheif op dit systeem"},
      {ImageErrorKind::TooLarge, "Tekstherkenning mislukt: de afbeelding is te groot"},
  };
  for (const auto& c : cases) {
    FakePlatform platform(100, 100);
    platform.state->fail_decode = OcrFailure{c.kind, "de afbeelding is te groot\n"};
    auto reading = recognize_image(platform, {1}, std::nullopt, false);
    ASSERT_FALSE(reading);
    EXPECT_EQ(reading.error(), c.text);
  }
}

TEST(RecognizeImage, ACallPastItsDeadlineStopsWithATimeOut) {
  FakePlatform platform(100, 100);
  auto reading = recognize_image(platform, {1}, std::nullopt, true, OcrLimits{std::chrono::milliseconds(0)});
  ASSERT_FALSE(reading);
  EXPECT_EQ(reading.error(), "Tekstherkenning mislukt: time-out");
  EXPECT_EQ(platform.state->reads.load(), 0);
}

TEST(SerializeOcrReading, KeysInOrderAndFloatsAsShortAsTheyRead) {
  OcrReading reading{
      "a", 10, 20, "en-US", {{"a", {{"a", 0.1f, 1.0f / 3.0f, 12, std::numeric_limits<float>::quiet_NaN()}}}},
      90};
  reading.lines[0].words.push_back({"b", -0.0f, 1e-7f, std::numeric_limits<float>::infinity(), 16777216.0f});
  EXPECT_EQ(serialize_ocr_reading(reading).dump(),
            R"({"text":"a","width":10,"height":20,"language":"en-US","lines":[{"text":"a","words":[)"
            R"({"text":"a","x":0.1,"y":0.33333334,"width":12,"height":null},)"
            R"({"text":"b","x":0,"y":1e-07,"width":null,"height":16777216}]}],"rotation":90})");
}

}  // namespace
}  // namespace od::documents::ocr
