// The orientation search's scores, turn by turn, for the images of a folder (OD_ROTATION_IMAGES; PDFs in it
// are scanned at every quarter turn first, like the invoices, which are always included): the four
// scores of the first search and, where it is repeated, of the second, how many words that score and how
// many that count against (junk) each turn read, the rotation the search settles on, and with OD_WORDS=1
// the words that scored unturned and at the winning turn. It measures what the search's limits are set
// from. The image's name ends in the clockwise quarter turn it is stored at (as the scans made here).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_fixtures.hpp"
#include "documents/ocr/ocr_commands.hpp"
#include "documents/ocr/recognizer.hpp"
#include "documents/ocr/tesseract_platform.hpp"
#include "documents/ocr/word_score.hpp"

namespace {

using namespace od::documents::ocr;

struct Turn {
  int score = 0;
  TextAmount amount;
  std::string words;
};

// One search side, all four turns.
std::array<Turn, 4> read_turns(ReadingSetup& setup, double side) {
  std::array<Turn, 4> turns;
  const double target = std::min(setup.longest, std::min(side, setup.max_dimension));
  for (int i = 0; i < 4; ++i) {
    auto bitmap = scale_and_rotate_bitmap(*setup.decoder, target, static_cast<std::uint32_t>(i * 90));
    if (!std::holds_alternative<Bitmap>(bitmap)) continue;
    auto result = setup.engine->recognize(std::get<Bitmap>(bitmap), Clock::now() + std::chrono::hours(1));
    if (!std::holds_alternative<Recognition>(result)) continue;
    for (const auto& line : std::get<Recognition>(result))
      for (const auto& word : line.words) {
        const int s = word_score(word.text);
        turns[i].score += s;
        if (s > 0) turns[i].words += word.text + " ";
      }
    turns[i].amount = text_amount(std::get<Recognition>(result));
  }
  return turns;
}

std::string describe(const std::string& name, ReadingSetup& setup, std::uint32_t& rotation) {
  char buffer[512];
  std::string out = name;
  auto turns = read_turns(setup, kFirstSearchSide);
  auto scores_of = [](const std::array<Turn, 4>& t) {
    return Scores{t[0].score, t[1].score, t[2].score, t[3].score};
  };
  auto add = [&](const char* label, const std::array<Turn, 4>& t) {
    std::snprintf(buffer, sizeof buffer, " %s=%d,%d,%d,%d words=%d,%d,%d,%d junk=%d,%d,%d,%d", label,
                  t[0].score, t[1].score, t[2].score, t[3].score, t[0].amount.words, t[1].amount.words,
                  t[2].amount.words, t[3].amount.words, t[0].amount.junk, t[1].amount.junk, t[2].amount.junk,
                  t[3].amount.junk);
    out += buffer;
  };
  add("s1200", turns);
  if (pick_orientation(scores_of(turns)).score < kConfidentScore) {
    turns = read_turns(setup, kSecondSearchSide);
    add("s2400", turns);
  }
  Scores scores = scores_of(turns);
  TextAmounts amounts{turns[0].amount, turns[1].amount, turns[2].amount, turns[3].amount};
  rotation = rotation_from_scores(scores, amounts);
  std::snprintf(buffer, sizeof buffer, " -> %u", rotation);
  out += buffer;
  if (std::getenv("OD_WORDS"))
    out += "\n    0: " + turns[0].words + "\n    won: " + turns[pick_orientation(scores).index].words;
  return out;
}

}  // namespace

int main() {
  const std::string work = od::bench::temp_folder("od-orientation-scores");
  std::vector<std::filesystem::path> pdfs, images;
  const auto invoices = std::filesystem::path(__FILE__).parent_path().parent_path() / "ui/src/vat/__scored__";
  // OD_ONLY=1: the folder's files alone.
  if (!std::getenv("OD_ONLY"))
    for (const auto& entry : std::filesystem::directory_iterator(invoices))
      if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  if (const char* more = std::getenv("OD_ROTATION_IMAGES"))
    for (const auto& entry : std::filesystem::directory_iterator(more))
      (entry.path().extension() == ".pdf" ? pdfs : images).push_back(entry.path());
  for (const auto& pdf : pdfs)
    for (int turns = 0; turns < 4; ++turns) {
      const std::string path = work + "/" + pdf.stem().string() + "-" + std::to_string(turns * 90) + ".jpg";
      od::bench::write_bytes(path, od::documents::ocr::testing::scanned_pdf_page(pdf, turns, ".jpg[Q=85]"));
      images.push_back(path);
    }
  std::sort(images.begin(), images.end());

  std::vector<std::string> lines(images.size());
  std::vector<std::uint32_t> found(images.size(), 0);
  std::atomic<std::size_t> next{0};
  const unsigned threads = std::getenv("OD_THREADS") ? unsigned(std::atoi(std::getenv("OD_THREADS"))) : 4u;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < images.size();) {
        const std::string name = images[i].filename().string();
        auto bytes = read_image_file(images[i].string());
        auto setup =
            bytes ? prepare_reading(tesseract_platform(), std::move(bytes).value(), std::nullopt)
                  : OcrResult<ReadingSetup>(OcrFailure{od::documents::ImageErrorKind::Other, "unreadable"});
        lines[i] = std::holds_alternative<ReadingSetup>(setup)
                       ? describe(name, std::get<ReadingSetup>(setup), found[i])
                       : name + " unreadable";
      }
    });
  for (auto& t : pool) t.join();
  for (const auto& line : lines) std::printf("%s\n", line.c_str());
  // Stored at quarter turn q (the name's last number, "-90" or "-r90"), the page needs (360 - q) % 360.
  int right = 0, upright = 0, wrong = 0, left_turned = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::string stem = images[i].stem().string();
    const auto dash = stem.find_last_of('-');
    const std::string tail = dash == std::string::npos ? "" : stem.substr(dash + 1);
    const int stored = std::atoi(tail.c_str() + (tail.starts_with("r") ? 1 : 0));
    const std::uint32_t needed = static_cast<std::uint32_t>((360 - stored % 360) % 360);
    if (found[i] == needed) (needed ? right : upright)++;
    else (found[i] ? wrong : left_turned)++;
  }
  std::printf(
      "%d turned rightly, %d rightly left upright, %d turned wrongly, %d left as stored though turned\n",
      right, upright, wrong, left_turned);
  return 0;
}
