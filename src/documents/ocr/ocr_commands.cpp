#include "documents/ocr/ocr_commands.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "common/file_io.hpp"
#include "common/io_error.hpp"
#include "common/memory_budget.hpp"
#include "common/paths.hpp"
#include "documents/ocr/grey_stretch.hpp"

namespace od::documents::ocr {
namespace {

// The same input cap as the other image commands: 4 GiB less one byte.
constexpr std::uint64_t kMaxFileBytes = 0xFFFFFFFFull;

struct ReadingVariant {
  bool grey;
  double side;  // rescale target; unused for the grey reading
};
constexpr ReadingVariant kReadingVariants[] = {{false, 2000}, {false, 1600}, {true, 0}};

OcrResult<std::vector<OcrReading>> readings_steps(OcrPlatform& platform, std::vector<std::uint8_t> bytes,
                                                  const std::optional<std::string>& language,
                                                  std::uint32_t rotation, Clock::time_point deadline) {
  auto prepared = prepare_reading(platform, std::move(bytes), language);
  if (auto* failure = std::get_if<OcrFailure>(&prepared)) return *failure;
  auto& [decoder, max_dimension, longest, engine] = std::get<ReadingSetup>(prepared);

  std::vector<OcrReading> readings;
  for (const auto& variant : kReadingVariants) {
    if (!variant.grey && !(0.9 * longest > variant.side)) continue;
    auto bitmap = scale_and_rotate_bitmap(
        *decoder, variant.grey ? std::min(max_dimension, longest) : variant.side, rotation);
    if (auto* failure = std::get_if<OcrFailure>(&bitmap)) return *failure;
    if (variant.grey) bitmap = stretch_contrast(std::get<Bitmap>(bitmap));
    auto result = recognize_before(*engine, std::get<Bitmap>(bitmap), deadline);
    if (auto* failure = std::get_if<OcrFailure>(&result)) return *failure;
    readings.push_back(
        collect_ocr_lines(std::get<Recognition>(result), std::get<Bitmap>(bitmap), *engine, rotation));
  }
  return readings;
}

// Rotations found per file version, so that the thumbnail and the preview of one file search once.
class RotationMemo {
 public:
  std::optional<std::uint32_t> find(const std::string& key) {
    std::lock_guard lock(mutex_);
    return find_locked(key);
  }
  // As find, once no search of the version is under way: a new folder's first file is previewed while
  // its thumbnail is searched, and a second search beside it took the recognition slots the next
  // thumbnails' searches wait for.
  std::optional<std::uint32_t> find_after_search(const std::string& key) {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return !searching_.contains(key); });
    return find_locked(key);
  }
  void search_started(const std::string& key) {
    std::lock_guard lock(mutex_);
    ++searching_[key];
  }
  void search_ended(const std::string& key) {
    {
      std::lock_guard lock(mutex_);
      if (--searching_[key] == 0) searching_.erase(key);
    }
    ended_.notify_all();
  }
  void store(const std::string& key, std::uint32_t rotation) {
    std::lock_guard lock(mutex_);
    if (!found_.emplace(key, rotation).second) return;
    order_.push_back(key);
    if (order_.size() > kKept) {
      found_.erase(order_.front());
      order_.pop_front();
    }
  }

 private:
  std::optional<std::uint32_t> find_locked(const std::string& key) const {
    auto it = found_.find(key);
    if (it == found_.end()) return std::nullopt;
    return it->second;
  }

  static constexpr std::size_t kKept = 1000;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::map<std::string, std::uint32_t> found_;
  std::deque<std::string> order_;
  std::map<std::string, int> searching_;  // versions by the searches under way
};

RotationMemo& rotation_memo() {
  static RotationMemo memo;
  return memo;
}

// The file's version: path, device, inode, size and modification time; nothing when it cannot be seen.
std::optional<std::string> version_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return path + '\0' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
         std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
         std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

std::optional<std::string> language_from_header(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  bool visible = std::all_of(header->begin(), header->end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 32 && u <= 126);
  });
  if (!visible) return std::nullopt;
  return header;
}

Result<std::vector<std::uint8_t>> read_image_file(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  const ReadOutcome read = read_whole_file(path, kMaxFileBytes, bytes);
  if (read.problem == ReadOutcome::Problem::TooLarge)
    return fail(unreadable_image_message({ImageErrorKind::TooLarge, "het bestand is groter dan 4 GB"}));
  if (!read) return fail("Kan " + display_path(path) + " niet lezen: " + error_code_text(read.code()));
  return bytes;
}

Result<OcrReading> ocr_file(OcrPlatform& platform, const std::string& path,
                            const std::optional<std::string>& language, bool auto_rotate,
                            const OcrLimits& limits) {
  // Taken before the bytes: a file changed in between is stored under its older version, never wrongly.
  auto version = auto_rotate ? version_of(path) : std::nullopt;
  auto bytes = read_image_file(path);
  if (!bytes) return fail(bytes.error());
  RotationPlan plan{auto_rotate, version ? rotation_memo().find_after_search(*version) : std::nullopt};
  auto reading = recognize_image(platform, std::move(bytes).value(), language, plan, limits);
  if (reading && version && !plan.known) rotation_memo().store(*version, reading->rotation);
  return reading;
}

Result<std::uint32_t> ocr_rotation(OcrPlatform& platform, const std::string& path, const OcrLimits& limits) {
  auto version = version_of(path);
  if (version)
    if (auto known = rotation_memo().find(*version)) return *known;
  // The thumbnails ask for more searches than run at once, so the next one starts here as soon as one ends,
  // not after the answer has gone through a page that may be busy drawing. The budget counts searches
  // here, not bytes: two at once, first come first served.
  static MemoryBudget searches(kSearchesAtOnce);
  const MemoryBudget::Lease turn = searches.reserve(1);
  if (version) {
    if (auto known = rotation_memo().find(*version)) return *known;
    rotation_memo().search_started(*version);
  }
  struct Ended {
    const std::optional<std::string>& version;
    ~Ended() {
      if (version) rotation_memo().search_ended(*version);
    }
  } ended{version};
  auto bytes = read_image_file(path);
  if (!bytes) return fail(bytes.error());
  auto rotation = find_rotation(platform, std::move(bytes).value(), std::nullopt, limits);
  if (rotation && version) rotation_memo().store(*version, *rotation);
  return rotation;
}

Result<std::vector<OcrReading>> ocr_file_readings(OcrPlatform& platform, const std::string& path,
                                                  const std::optional<std::string>& language,
                                                  std::uint32_t rotation, const OcrLimits& limits) {
  auto bytes = read_image_file(path);
  if (!bytes) return fail(bytes.error());
  const auto deadline = Clock::now() + limits.time_limit;
  RecognitionSlot slot(deadline);
  if (!slot.acquired()) return fail(unreadable_image_message(time_out_failure()));
  auto readings = readings_steps(platform, std::move(bytes).value(), language, rotation, deadline);
  if (auto* failure = std::get_if<OcrFailure>(&readings)) return fail(unreadable_image_message(*failure));
  return std::move(std::get<std::vector<OcrReading>>(readings));
}

}  // namespace od::documents::ocr
