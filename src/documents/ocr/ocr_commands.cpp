#include "documents/ocr/ocr_commands.hpp"

#include <algorithm>

#include "common/file_io.hpp"
#include "common/io_error.hpp"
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
  auto bytes = read_image_file(path);
  if (!bytes) return fail(bytes.error());
  return recognize_image(platform, std::move(bytes).value(), language, auto_rotate, limits);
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
