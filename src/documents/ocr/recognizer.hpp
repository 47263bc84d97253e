// The recognizer: decode, optional orientation search, main reading, an enlarged second reading when the
// words come out small, and the reading in the pixel space of the bitmap that was read (no mapping back).
#pragma once
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "documents/ocr/ocr_platform.hpp"
#include "documents/ocr/ocr_reading.hpp"

namespace od::documents::ocr {

inline constexpr double kFirstSearchSide = 1200;
inline constexpr double kSecondSearchSide = 2400;
inline constexpr int kConfidentScore = 150;
inline constexpr int kMinimumWin = 12;
inline constexpr double kBeatFactor = 1.5;
inline constexpr double kBeatMargin = 4;
// A quarter turn wins only by this factor over the opposite quarter turn: both read the same lines, one of
// them upside down, which Tesseract reads nearly as well. On real invoice scans the right side scored 1.04
// to 1.55 times the wrong one, and the wrong side won by up to 1.08 times.
inline constexpr double kSideTurnFactor = 1.2;
inline constexpr float kSmallWords = 18;
inline constexpr double kTargetWordHeight = 30;
inline constexpr double kMinimumEnlargement = 1.2;
inline constexpr double kScalingTolerance = 1;

struct OcrLimits {
  // One call, from waiting for a free recognition slot to its last reading.
  std::chrono::milliseconds time_limit{60'000};
};

using Scores = std::array<int, 4>;

struct Pick {
  int index = 0;
  int score = 0;
};

// The highest score; a tie goes to the later index.
Pick pick_orientation(const Scores& scores);

// What one turn's reading holds: words that score (real words and numbers) and words of two or more
// characters that count against it.
struct TextAmount {
  int words = 0;
  int junk = 0;
};
using TextAmounts = std::array<TextAmount, 4>;
TextAmount text_amount(const Recognition& result);
// The clockwise rotation the search settles on: a turn only when it clearly beats the unturned reading, and
// a quarter turn also its opposite; where unsure, none.
std::uint32_t rotation_from_scores(const Scores& scores);
// The rotation from the scores, unless the page holds too little real text for them to mean anything:
// the winner's words must outnumber the junk read by the readings it beats (the unturned one and, for a
// quarter turn, the other side).
std::uint32_t rotation_from_scores(const Scores& scores, const TextAmounts& amounts);

// Whether any score of the unturned reading would let one of the other turns win.
bool turn_possible(const Scores& scores);

struct ScaledSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The size scaled so its longest side becomes target; unchanged when they differ by less than a pixel.
ScaledSize scaled_size(std::uint32_t width, std::uint32_t height, double target);

OcrResult<Bitmap> scale_and_rotate_bitmap(BitmapDecoder& decoder, double target, std::uint32_t rotation);
// The bitmap enlarged bilinearly so its longest side becomes target; as it is when that large already.
Bitmap enlarge_bitmap(Bitmap bitmap, double target);
// Half of the page across its text lines (rows when they run along the rows, else columns): the run of
// half of them with the most dark pixels. The page itself when too small to halve.
Bitmap inkiest_half(const Bitmap& page, bool lines_along_rows);
// The inkiest half of the page enlarged as enlarge_bitmap would enlarge the whole, with the half chosen
// before the enlargement.
Bitmap enlarged_inkiest_half(const Bitmap& page, double target, bool lines_along_rows);

// The upper middle of the sorted word heights; nothing without words.
std::optional<float> median_word_height(const Recognition& result);
// The side of the enlarged second reading, or nothing when it would not run.
std::optional<double> enlarged_side(double longest, double max_dimension, std::optional<float> median);

// Another engine for the same language, for readings side by side; null when none can be made.
using EngineSource = std::function<std::unique_ptr<OcrEngine>()>;

// Which of the four quarter turns a search reads.
using Turns = std::array<bool, 4>;
inline constexpr Turns kAllTurns{true, true, true, true};
// The score of a turn left unread: it never wins and never blocks a winner.
inline constexpr int kUnread = INT_MIN;

// The quarter turns read at search_side (the others score kUnread); with more_engines, on free
// recognition slots in parallel. With amounts, also what each turn read (nothing for a turn not read).
OcrResult<Scores> score_orientations(BitmapDecoder& decoder, double max_dimension, double longest,
                                     OcrEngine& engine, double search_side, Clock::time_point deadline,
                                     const EngineSource& more_engines = {}, const Turns& turns = kAllTurns,
                                     TextAmounts* amounts = nullptr);

// How much of the search is read: all four turns, or first a look at the pixels for the way the text
// lines run, then the engine's guess where it is confident and fits them, and else only the turns that
// can read them (the unturned one always among them; none for upright print).
enum class SearchScope { AllTurns, LineAxis };

// What the page's pixels tell the search: the turns worth reading (along the rows 0 and 180, along the
// columns 0, 90 and 270, all four when the pixels leave it open), or none where the print settles the turn
// by itself (upright print, or ink around the lines one-sided by a wide margin), which is then settled.
struct PixelCheck {
  Turns turns = kAllTurns;
  std::uint32_t settled = 0;
};
OcrResult<PixelCheck> turns_to_read(BitmapDecoder& decoder, double max_dimension, double longest);

// The engine's orientation guess is made on a rendering this large (enlarged when smaller): on 150 dpi
// scans of 20 invoices at every turn it guessed all 80 right from 1800 px on, and at 1200 px half of them
// wrong.
inline constexpr double kGuessSide = 2400;
// The confidence a guess needs to be taken; below it the turns are read. Wrong guesses on renderings too
// small for the guess scored up to 3.3; at 2400 px all right ones but one scored 5.5 or more.
inline constexpr float kGuessConfidence = 5;

// The engine's guess of the rotation, taken only when it is confident and turns the text lines the way
// the pixels show them (0 or 180 for lines along the rows, 90 or 270 along the columns); first at a glance
// at the inkiest half of the page, then at the whole page. Nothing for turns that leave the axis open, or
// when the engine cannot guess.
OcrResult<std::optional<std::uint32_t>> guessed_rotation(BitmapDecoder& decoder, double max_dimension,
                                                         OcrEngine& engine, const Turns& turns);

// The clockwise rotation that makes the image upright: 0 for an image whose camera stored its
// orientation, else the search at the first side, repeated at the second when no turn reads confidently.
OcrResult<std::uint32_t> search_rotation(BitmapDecoder& decoder, double max_dimension, double longest,
                                         OcrEngine& engine, Clock::time_point deadline,
                                         const EngineSource& more_engines = {},
                                         SearchScope scope = SearchScope::AllTurns);

OcrReading collect_ocr_lines(const Recognition& result, const Bitmap& bitmap, const OcrEngine& engine,
                             std::uint32_t rotation);

std::string unreadable_image_message(const OcrFailure& failure);

// What every reading of one image starts from, in this order: decoder, maximum dimension, longest side,
// engine.
struct ReadingSetup {
  std::unique_ptr<BitmapDecoder> decoder;
  double max_dimension = 0;
  double longest = 0;
  std::unique_ptr<OcrEngine> engine;
};
OcrResult<ReadingSetup> prepare_reading(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                        const std::optional<std::string>& language);

// Reads one recognition with the call's deadline; a deadline already passed fails with the time-out.
OcrResult<Recognition> recognize_before(OcrEngine& engine, const Bitmap& bitmap, Clock::time_point deadline);

// A slot of the process-wide bound on concurrent recognitions, held for a whole call.
class RecognitionSlot {
 public:
  explicit RecognitionSlot(Clock::time_point deadline);
  // Only a slot that is free now.
  RecognitionSlot();
  ~RecognitionSlot();
  RecognitionSlot(const RecognitionSlot&) = delete;
  RecognitionSlot& operator=(const RecognitionSlot&) = delete;
  bool acquired() const { return acquired_; }

 private:
  bool acquired_ = false;
};

OcrFailure time_out_failure();

// How a reading settles its rotation: a search, unless the rotation is already known.
struct RotationPlan {
  bool search = false;
  std::optional<std::uint32_t> known;
};

Result<OcrReading> recognize_image(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                   const std::optional<std::string>& language, RotationPlan plan,
                                   const OcrLimits& limits = {});
Result<OcrReading> recognize_image(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                   const std::optional<std::string>& language, bool auto_rotate,
                                   const OcrLimits& limits = {});

// The rotation alone, without the reading that would follow it.
Result<std::uint32_t> find_rotation(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                    const std::optional<std::string>& language, const OcrLimits& limits = {},
                                    SearchScope scope = SearchScope::LineAxis);

}  // namespace od::documents::ocr
