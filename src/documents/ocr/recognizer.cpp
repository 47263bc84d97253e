#include "documents/ocr/recognizer.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/unicode.hpp"
#include "documents/imaging/image_to_jpeg.hpp"
#include "documents/ocr/text_axis.hpp"
#include "documents/ocr/word_score.hpp"

namespace od::documents::ocr {
namespace {

// Each reading keeps one core busy; a few at a time keep the machine usable.
class Slots {
 public:
  Slots() : free_(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u)) {}
  bool acquire(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!wake_.wait_until(lock, deadline, [&] { return free_ > 0; })) return false;
    --free_;
    return true;
  }
  bool try_acquire() {
    std::lock_guard lock(mutex_);
    if (free_ == 0) return false;
    --free_;
    return true;
  }
  unsigned free_now() {
    std::lock_guard lock(mutex_);
    return free_;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    wake_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  unsigned free_;
};

Slots& slots() {
  static Slots instance;
  return instance;
}

int quarter_turns(std::uint32_t rotation) {
  switch (rotation) {
    case 90:
      return 1;
    case 180:
      return 2;
    case 270:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

RecognitionSlot::RecognitionSlot(Clock::time_point deadline) : acquired_(slots().acquire(deadline)) {}
RecognitionSlot::RecognitionSlot() : acquired_(slots().try_acquire()) {}
RecognitionSlot::~RecognitionSlot() {
  if (acquired_) slots().release();
}

OcrFailure time_out_failure() { return {ImageErrorKind::Other, "time-out"}; }

Pick pick_orientation(const Scores& scores) {
  Pick best{0, scores[0]};
  for (int i = 1; i < 4; ++i)
    if (scores[i] >= best.score) best = {i, scores[i]};
  return best;
}

std::uint32_t rotation_from_scores(const Scores& scores) {
  Pick best = pick_orientation(scores);
  double score = best.score;
  if (best.index == 0 || score < kMinimumWin || score < kBeatFactor * scores[0] + kBeatMargin) return 0;
  // Upside down is the unturned reading's opposite, which the beat above already weighs.
  const int opposite = scores[(best.index + 2) % 4];
  if (best.index != 2 && opposite != kUnread && score < kSideTurnFactor * opposite) return 0;
  return static_cast<std::uint32_t>(best.index * 90);
}

TextAmount text_amount(const Recognition& result) {
  TextAmount amount;
  for (const auto& line : result)
    for (const auto& word : line.words) {
      const int score = word_score(word.text);
      amount.words += score > 0;
      amount.junk += score < 0;
    }
  return amount;
}

std::uint32_t rotation_from_scores(const Scores& scores, const TextAmounts& amounts) {
  const std::uint32_t rotation = rotation_from_scores(scores);
  if (rotation == 0) return 0;
  // A nearly blank form read the right way up is mostly placeholders and rules ("#faxconst#", "<Fax>")
  // that score as no words, while upside down or on the wrong side Tesseract reads the same shapes as
  // letters with vowels ("HISUOIXeH"), which score as words: a fax template scored 6 upright and 59 upside
  // down. Where the winner's words do not outnumber what the others read as no words, the scores say
  // nothing and the page stays as stored.
  const int index = static_cast<int>(rotation / 90);
  int rival = amounts[0].junk;
  if (index != 2) rival = std::max(rival, amounts[(index + 2) % 4].junk);
  return amounts[index].words > rival ? rotation : 0;
}

ScaledSize scaled_size(std::uint32_t width, std::uint32_t height, double target) {
  double longest = std::max(width, height);
  if (!(std::fabs(target - longest) >= kScalingTolerance)) return {width, height};
  double factor = target / longest;
  auto scale = [&](std::uint32_t side) {
    return static_cast<std::uint32_t>(std::clamp(side * factor, 0.0, 4294967295.0));
  };
  return {scale(width), scale(height)};
}

OcrResult<Bitmap> scale_and_rotate_bitmap(BitmapDecoder& decoder, double target, std::uint32_t rotation) {
  ScaledSize size = scaled_size(decoder.pixel_width(), decoder.pixel_height(), target);
  if (size.width == 0 || size.height == 0)
    return OcrFailure{ImageErrorKind::Other, "de afbeelding is te klein"};
  return decoder.render(size.width, size.height, quarter_turns(rotation));
}

namespace {

// Rows or columns [from, from + count) of the bitmap enlarged bilinearly to size.
Bitmap enlarged_part(const Bitmap& bitmap, ScaledSize size, bool rows, std::uint32_t from,
                     std::uint32_t count) {
  // Where each output pixel's centre falls between two source pixels, with the weight of the second in
  // 1/256ths.
  struct Tap {
    std::uint32_t first, second, weight;
  };
  auto taps = [](std::uint32_t source, std::uint32_t to, std::uint32_t begin, std::uint32_t end) {
    std::vector<Tap> out;
    out.reserve(end - begin);
    const double step = double(source) / to;
    for (std::uint32_t i = begin; i < end; ++i) {
      const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, double(source - 1));
      const auto first = std::uint32_t(at);
      out.push_back({first, std::min(first + 1, source - 1), std::uint32_t((at - first) * 256 + 0.5)});
    }
    return out;
  };
  const auto across = rows ? taps(bitmap.width, size.width, 0, size.width)
                           : taps(bitmap.width, size.width, from, from + count);
  const auto down = rows ? taps(bitmap.height, size.height, from, from + count)
                         : taps(bitmap.height, size.height, 0, size.height);
  const auto width = std::uint32_t(across.size()), height = std::uint32_t(down.size());
  Bitmap out{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  std::vector<std::uint32_t> upper(std::size_t(width) * 4), lower(upper.size());
  auto widen = [&](std::uint32_t row, std::vector<std::uint32_t>& line) {
    const std::uint8_t* in = bitmap.bgra.data() + std::size_t(row) * bitmap.width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      const Tap& t = across[x];
      for (int c = 0; c < 4; ++c)
        line[x * 4 + c] = in[t.first * 4 + c] * (256 - t.weight) + in[t.second * 4 + c] * t.weight;
    }
  };
  std::uint32_t upper_row = UINT32_MAX, lower_row = UINT32_MAX;
  for (std::uint32_t y = 0; y < height; ++y) {
    const Tap& t = down[y];
    // Each source row is widened once: the lower row of one output row is the upper row of a later one.
    if (upper_row != t.first && lower_row == t.first) {
      std::swap(upper, lower);
      std::swap(upper_row, lower_row);
    }
    if (upper_row != t.first) {
      widen(t.first, upper);
      upper_row = t.first;
    }
    if (lower_row != t.second) {
      widen(t.second, lower);
      lower_row = t.second;
    }
    std::uint8_t* row = out.bgra.data() + std::size_t(y) * width * 4;
    for (std::size_t i = 0; i < upper.size(); ++i)
      row[i] = std::uint8_t((upper[i] * (256 - t.weight) + lower[i] * t.weight + 32768) >> 16);
  }
  return out;
}

bool enlargeable(const Bitmap& bitmap, ScaledSize size) {
  return size.width > bitmap.width && size.height > bitmap.height && bitmap.width > 0 && bitmap.height > 0 &&
         bitmap.bgra.size() >= std::size_t(bitmap.width) * bitmap.height * 4;
}

// The run of half the rows (or columns) with the most dark pixels: its first and its length.
std::pair<std::size_t, std::size_t> inkiest_run(const Bitmap& page, bool lines_along_rows) {
  const std::size_t w = page.width, h = page.height;
  const std::size_t count = lines_along_rows ? h : w, length = count / 2;
  std::vector<std::uint64_t> ink(count, 0);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* p = page.bgra.data() + y * w * 4;
    for (std::size_t x = 0; x < w; ++x, p += 4)
      if (unsigned(p[0]) + p[1] + p[2] < 3 * 128) ++ink[lines_along_rows ? y : x];
  }
  std::uint64_t sum = 0, best = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    sum += ink[i];
    if (i >= length) sum -= ink[i - length];
    if (i + 1 >= length && (i + 1 == length || sum > best)) {
      best = sum;
      start = i + 1 - length;
    }
  }
  return {start, length};
}

}  // namespace

Bitmap enlarge_bitmap(Bitmap bitmap, double target) {
  const ScaledSize size = scaled_size(bitmap.width, bitmap.height, target);
  if (!enlargeable(bitmap, size)) return bitmap;
  return enlarged_part(bitmap, size, true, 0, size.height);
}

Bitmap inkiest_half(const Bitmap& page, bool lines_along_rows) {
  const std::size_t w = page.width, h = page.height;
  if (w < 2 || h < 2 || page.bgra.size() < w * h * 4) return page;
  const auto [start, length] = inkiest_run(page, lines_along_rows);
  Bitmap half{std::uint32_t(lines_along_rows ? w : length), std::uint32_t(lines_along_rows ? length : h), {}};
  half.bgra.resize(std::size_t(half.width) * half.height * 4);
  for (std::size_t y = 0; y < half.height; ++y) {
    const std::uint8_t* from =
        page.bgra.data() + ((lines_along_rows ? start + y : y) * w + (lines_along_rows ? 0 : start)) * 4;
    std::copy_n(from, std::size_t(half.width) * 4, half.bgra.data() + y * half.width * 4);
  }
  return half;
}

Bitmap enlarged_inkiest_half(const Bitmap& page, double target, bool lines_along_rows) {
  const ScaledSize size = scaled_size(page.width, page.height, target);
  if (page.width < 2 || page.height < 2 || !enlargeable(page, size))
    return inkiest_half(page, lines_along_rows);
  // The half is found on the page as drawn and only it is enlarged: its place scales with the page.
  const auto [start, length] = inkiest_run(page, lines_along_rows);
  const std::size_t from = lines_along_rows ? page.height : page.width;
  const std::size_t to = lines_along_rows ? size.height : size.width;
  const std::size_t half = to / 2;
  const std::size_t first = std::min(std::size_t(double(start) * to / from + 0.5), to - half);
  return enlarged_part(page, size, lines_along_rows, std::uint32_t(first), std::uint32_t(half));
}

std::optional<float> median_word_height(const Recognition& result) {
  std::vector<float> heights;
  for (const auto& line : result)
    for (const auto& word : line.words) heights.push_back(word.height);
  if (heights.empty()) return std::nullopt;
  std::sort(heights.begin(), heights.end(), [](float a, float b) {
    // Total order, so a NaN from the engine cannot break the sort.
    return std::isnan(b) ? !std::isnan(a) : (!std::isnan(a) && a < b);
  });
  return heights[heights.size() / 2];
}

std::optional<double> enlarged_side(double longest, double max_dimension, std::optional<float> median) {
  if (!median || !(*median < kSmallWords)) return std::nullopt;
  double side = std::min(longest * kTargetWordHeight / *median, max_dimension);
  if (side > kMinimumEnlargement * longest) return side;
  return std::nullopt;
}

OcrResult<Recognition> recognize_before(OcrEngine& engine, const Bitmap& bitmap, Clock::time_point deadline) {
  if (Clock::now() >= deadline) return time_out_failure();
  return engine.recognize(bitmap, deadline);
}

OcrResult<Scores> score_orientations(BitmapDecoder& decoder, double max_dimension, double longest,
                                     OcrEngine& engine, double search_side, Clock::time_point deadline,
                                     const EngineSource& more_engines, const Turns& turns,
                                     TextAmounts* amounts) {
  if (amounts) *amounts = {};
  double side = std::min(longest, std::min(search_side, max_dimension));
  std::vector<Bitmap> bitmaps;
  std::vector<int> turn_of;
  Scores scores{kUnread, kUnread, kUnread, kUnread};
  for (int i = 0; i < 4; ++i) {
    if (!turns[i]) continue;
    auto bitmap = scale_and_rotate_bitmap(decoder, side, static_cast<std::uint32_t>(i * 90));
    if (auto* failure = std::get_if<OcrFailure>(&bitmap)) return *failure;
    bitmaps.push_back(std::move(std::get<Bitmap>(bitmap)));
    turn_of.push_back(i);
    scores[i] = 0;
  }
  const int count = static_cast<int>(bitmaps.size());

  // The readings are independent: free recognition slots read some of them side by side, each with an
  // engine of its own; without a free slot this thread reads them all.
  std::array<std::optional<OcrFailure>, 4> failures;
  std::atomic<int> next{0};
  auto read_turns = [&](OcrEngine& reader) {
    for (int k; (k = next.fetch_add(1)) < count;) {
      const int i = turn_of[k];
      auto result = recognize_before(reader, bitmaps[k], deadline);
      if (auto* failure = std::get_if<OcrFailure>(&result)) {
        failures[i] = *failure;
        continue;
      }
      for (const auto& line : std::get<Recognition>(result))
        for (const auto& word : line.words) scores[i] += word_score(word.text);
      if (amounts) (*amounts)[i] = text_amount(std::get<Recognition>(result));
    }
  };
  std::vector<std::thread> helpers;
  if (more_engines) {
    for (int i = 1; i < count; ++i) {
      auto slot = std::make_unique<RecognitionSlot>();
      if (!slot->acquired()) break;
      auto extra = more_engines();
      if (!extra) break;
      helpers.emplace_back(
          [&read_turns, slot = std::move(slot), extra = std::move(extra)] { read_turns(*extra); });
    }
  }
  read_turns(engine);
  for (auto& helper : helpers) helper.join();
  for (const auto& failure : failures)
    if (failure) return *failure;
  return scores;
}

OcrReading collect_ocr_lines(const Recognition& result, const Bitmap& bitmap, const OcrEngine& engine,
                             std::uint32_t rotation) {
  OcrReading reading;
  for (const auto& line : result) {
    OcrLine out{lossy_utf8(line.text), {}};
    for (const auto& w : line.words) out.words.push_back({lossy_utf8(w.text), w.x, w.y, w.width, w.height});
    if (!reading.lines.empty()) reading.text += '\n';
    reading.text += out.text;
    reading.lines.push_back(std::move(out));
  }
  reading.width = static_cast<std::int32_t>(std::min<std::uint32_t>(bitmap.width, INT32_MAX));
  reading.height = static_cast<std::int32_t>(std::min<std::uint32_t>(bitmap.height, INT32_MAX));
  reading.language = engine.language_tag();
  reading.rotation = rotation;
  return reading;
}

std::string unreadable_image_message(const OcrFailure& failure) {
  if (auto text = store_extension_text(failure.kind)) return *text;
  std::string description = failure.description;
  while (!description.empty() && std::isspace(static_cast<unsigned char>(description.back())))
    description.pop_back();
  return "Tekstherkenning mislukt: " + description;
}

OcrResult<ReadingSetup> prepare_reading(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                        const std::optional<std::string>& language) {
  ReadingSetup setup;
  auto decoded = platform.bitmap_from_bytes(std::move(bytes));
  if (auto* failure = std::get_if<OcrFailure>(&decoded)) return *failure;
  setup.decoder = std::move(std::get<std::unique_ptr<BitmapDecoder>>(decoded));
  setup.max_dimension = platform.max_image_dimension();
  setup.longest = std::max(setup.decoder->pixel_width(), setup.decoder->pixel_height());
  auto created = platform.create_ocr_engine(language);
  if (auto* failure = std::get_if<OcrFailure>(&created)) return *failure;
  setup.engine = std::move(std::get<std::unique_ptr<OcrEngine>>(created));
  return setup;
}

OcrResult<PixelCheck> turns_to_read(BitmapDecoder& decoder, double max_dimension, double longest) {
  auto bitmap = scale_and_rotate_bitmap(decoder, std::min(longest, std::min(kAxisSide, max_dimension)), 0);
  if (auto* failure = std::get_if<OcrFailure>(&bitmap)) return *failure;
  const LineProfile profile = line_profile(std::get<Bitmap>(bitmap));
  // Upright print needs no reading: the search could only end unturned, and a misjudged page is only left
  // as it is. A turn is settled by the pixels only where their ink is one-sided by a far wider margin.
  if (upright_print(profile)) return PixelCheck{Turns{}, 0};
  if (auto turn = turn_from_print(profile)) return PixelCheck{Turns{}, *turn};
  switch (levelled_axis(profile)) {
    // A quarter turn would leave the lines running across, which reads too little to win; the unturned
    // reading is always read, since a winner must beat it.
    case TextAxis::Rows:
      return PixelCheck{Turns{true, false, true, false}};
    // Upside down leaves the lines across as the unturned page has them: only 90 and 270 can win.
    case TextAxis::Columns:
      return PixelCheck{Turns{true, true, false, true}};
    case TextAxis::Unclear:
      break;
  }
  return PixelCheck{};
}

OcrResult<std::optional<std::uint32_t>> guessed_rotation(BitmapDecoder& decoder, double max_dimension,
                                                         OcrEngine& engine, const Turns& turns) {
  const bool rows = turns == Turns{true, false, true, false};
  const bool columns = turns == Turns{true, true, false, true};
  if ((!rows && !columns) || !engine.guesses_orientation()) return std::optional<std::uint32_t>{};
  // Enlarged when smaller: the guess needs characters of some size, the readings do not. The enlargement
  // is bilinear and done here: libvips' took as long as the guess itself on a 150 dpi scan, and the guess
  // only looks at the thresholded shapes.
  const double side = std::min(kGuessSide, max_dimension);
  const double longest = std::max(decoder.pixel_width(), decoder.pixel_height());
  auto bitmap = scale_and_rotate_bitmap(decoder, std::min(side, longest), 0);
  if (auto* failure = std::get_if<OcrFailure>(&bitmap)) return *failure;
  Bitmap& page = std::get<Bitmap>(bitmap);
  // The guess can put a page on its wrong side or upside down; a guess across the lines the pixels show
  // is wrong for sure, and one that is unsure is left to the readings.
  auto taken = [&](const std::optional<OrientationGuess>& guess) {
    return guess && guess->confidence >= kGuessConfidence && guess->rotation % 90 == 0 &&
           guess->rotation < 360 && (guess->rotation % 180 == 0) == rows;
  };
  // A glance at the inkiest half of the page costs about half a whole guess and settles most pages; the
  // whole page is enlarged and weighed only where it does not.
  auto guess = engine.guess_orientation(enlarged_inkiest_half(page, side, rows), GuessSample::Glance);
  if (!taken(guess))
    guess = engine.guess_orientation(enlarge_bitmap(std::move(page), side), GuessSample::Page);
  if (!taken(guess)) return std::optional<std::uint32_t>{};
  return std::optional<std::uint32_t>{guess->rotation};
}

bool turn_possible(const Scores& scores) {
  // The unturned reading only ever holds a turn back (by its score, and by its junk against a winner with
  // few words), so the lowest score is the turn's best chance.
  Scores best_chance = scores;
  best_chance[0] = kUnread;
  return rotation_from_scores(best_chance) != 0;
}

namespace {

// With two or more turns to read one after the other (no recognition slot free for a reading beside
// them), the unturned reading is left for last and skipped when its score cannot change the outcome: no
// turn could win whatever it scores (two sides reading alike), and the others read confidently enough that
// no repeat at the larger side would follow. With a slot free the turns are read side by side as before:
// waiting for the others first would make the thumbnail later.
OcrResult<Scores> score_turns_first(BitmapDecoder& decoder, double max_dimension, double longest,
                                    OcrEngine& engine, double search_side, Clock::time_point deadline,
                                    const EngineSource& more_engines, const Turns& turns,
                                    TextAmounts* amounts) {
  Turns others = turns;
  others[0] = false;
  const auto side_turns = std::count(others.begin(), others.end(), true);
  if (!turns[0] || side_turns < 2 || (more_engines && slots().free_now() > 0))
    return score_orientations(decoder, max_dimension, longest, engine, search_side, deadline, more_engines,
                              turns, amounts);
  auto scores = score_orientations(decoder, max_dimension, longest, engine, search_side, deadline,
                                   more_engines, others, amounts);
  if (auto* failure = std::get_if<OcrFailure>(&scores)) return *failure;
  Scores& read = std::get<Scores>(scores);
  if (!turn_possible(read) && pick_orientation(read).score >= kConfidentScore) return read;
  TextAmounts unturned_amounts;
  auto unturned = score_orientations(decoder, max_dimension, longest, engine, search_side, deadline, {},
                                     Turns{true, false, false, false}, &unturned_amounts);
  if (auto* failure = std::get_if<OcrFailure>(&unturned)) return *failure;
  read[0] = std::get<Scores>(unturned)[0];
  if (amounts) (*amounts)[0] = unturned_amounts[0];
  return read;
}

}  // namespace

OcrResult<std::uint32_t> search_rotation(BitmapDecoder& decoder, double max_dimension, double longest,
                                         OcrEngine& engine, Clock::time_point deadline,
                                         const EngineSource& more_engines, SearchScope scope) {
  // The camera said which side is up; the search would only second-guess it.
  if (decoder.camera_oriented()) return 0u;
  auto checked = scope == SearchScope::LineAxis ? turns_to_read(decoder, max_dimension, longest)
                                                : OcrResult<PixelCheck>(PixelCheck{});
  if (auto* failure = std::get_if<OcrFailure>(&checked)) return *failure;
  const PixelCheck& check = std::get<PixelCheck>(checked);
  if (check.turns == Turns{}) return check.settled;
  if (scope == SearchScope::LineAxis) {
    if (Clock::now() >= deadline) return time_out_failure();
    auto guessed = guessed_rotation(decoder, max_dimension, engine, check.turns);
    if (auto* failure = std::get_if<OcrFailure>(&guessed)) return *failure;
    if (auto rotation = std::get<std::optional<std::uint32_t>>(guessed)) return *rotation;
  }
  // The full search reads all four turns side by side; the thumbnails' search spares what it can.
  auto read = scope == SearchScope::LineAxis ? score_turns_first : score_orientations;
  TextAmounts amounts;
  auto scores = read(decoder, max_dimension, longest, engine, kFirstSearchSide, deadline, more_engines,
                     check.turns, &amounts);
  if (auto* failure = std::get_if<OcrFailure>(&scores)) return *failure;
  if (pick_orientation(std::get<Scores>(scores)).score < kConfidentScore) {
    scores = read(decoder, max_dimension, longest, engine, kSecondSearchSide, deadline, more_engines,
                  check.turns, &amounts);
    if (auto* failure = std::get_if<OcrFailure>(&scores)) return *failure;
  }
  return rotation_from_scores(std::get<Scores>(scores), amounts);
}

namespace {

EngineSource engines_of(OcrPlatform& platform, const std::optional<std::string>& language) {
  return [&platform, language]() -> std::unique_ptr<OcrEngine> {
    auto created = platform.create_ocr_engine(language);
    if (auto* engine = std::get_if<std::unique_ptr<OcrEngine>>(&created)) return std::move(*engine);
    return nullptr;
  };
}

OcrResult<OcrReading> recognize_steps(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                      const std::optional<std::string>& language, RotationPlan plan,
                                      Clock::time_point deadline) {
  auto prepared = prepare_reading(platform, std::move(bytes), language);
  if (auto* failure = std::get_if<OcrFailure>(&prepared)) return *failure;
  auto& [decoder_ptr, max_dimension, longest, engine_ptr] = std::get<ReadingSetup>(prepared);
  BitmapDecoder& decoder = *decoder_ptr;
  OcrEngine& engine = *engine_ptr;

  std::uint32_t rotation = plan.known.value_or(0);
  if (plan.search && !plan.known) {
    auto found =
        search_rotation(decoder, max_dimension, longest, engine, deadline, engines_of(platform, language));
    if (auto* failure = std::get_if<OcrFailure>(&found)) return *failure;
    rotation = std::get<std::uint32_t>(found);
  }

  auto bitmap = scale_and_rotate_bitmap(decoder, std::min(longest, max_dimension), rotation);
  if (auto* failure = std::get_if<OcrFailure>(&bitmap)) return *failure;
  auto result = recognize_before(engine, std::get<Bitmap>(bitmap), deadline);
  if (auto* failure = std::get_if<OcrFailure>(&result)) return *failure;

  if (auto side = enlarged_side(longest, max_dimension, median_word_height(std::get<Recognition>(result)))) {
    auto bitmap2 = scale_and_rotate_bitmap(decoder, *side, rotation);
    if (auto* failure = std::get_if<OcrFailure>(&bitmap2)) return *failure;
    auto result2 = recognize_before(engine, std::get<Bitmap>(bitmap2), deadline);
    if (auto* failure = std::get_if<OcrFailure>(&result2)) return *failure;
    bitmap = std::move(bitmap2);
    result = std::move(result2);
  }
  return collect_ocr_lines(std::get<Recognition>(result), std::get<Bitmap>(bitmap), engine, rotation);
}

}  // namespace

Result<OcrReading> recognize_image(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                   const std::optional<std::string>& language, RotationPlan plan,
                                   const OcrLimits& limits) {
  const auto deadline = Clock::now() + limits.time_limit;
  RecognitionSlot slot(deadline);
  if (!slot.acquired()) return fail(unreadable_image_message(time_out_failure()));
  auto reading = recognize_steps(platform, std::move(bytes), language, plan, deadline);
  if (auto* failure = std::get_if<OcrFailure>(&reading)) return fail(unreadable_image_message(*failure));
  return std::move(std::get<OcrReading>(reading));
}

Result<OcrReading> recognize_image(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                   const std::optional<std::string>& language, bool auto_rotate,
                                   const OcrLimits& limits) {
  return recognize_image(platform, std::move(bytes), language, RotationPlan{auto_rotate, std::nullopt},
                         limits);
}

Result<std::uint32_t> find_rotation(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                    const std::optional<std::string>& language, const OcrLimits& limits,
                                    SearchScope scope) {
  const auto deadline = Clock::now() + limits.time_limit;
  RecognitionSlot slot(deadline);
  if (!slot.acquired()) return fail(unreadable_image_message(time_out_failure()));
  auto prepared = prepare_reading(platform, std::move(bytes), language);
  if (auto* failure = std::get_if<OcrFailure>(&prepared)) return fail(unreadable_image_message(*failure));
  auto& setup = std::get<ReadingSetup>(prepared);
  auto found = search_rotation(*setup.decoder, setup.max_dimension, setup.longest, *setup.engine, deadline,
                               engines_of(platform, language), scope);
  if (auto* failure = std::get_if<OcrFailure>(&found)) return fail(unreadable_image_message(*failure));
  return std::get<std::uint32_t>(found);
}

}  // namespace od::documents::ocr
