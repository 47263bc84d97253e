// The turn read from the print alone (the ink above and below the text lines, or beside them when they run
// down), for the images of OD_ROTATION_IMAGES, each named after the clockwise quarter turn it is stored at
// ("-90"): per image the line axis (levelled where unclear), the ink around the lines, the turn decided and
// the processor time of the rendering and the profile; then how many were decided right, decided wrong and
// left to the orientation guess. It fails when any is decided wrong.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "documents/ocr/ocr_commands.hpp"
#include "documents/ocr/recognizer.hpp"
#include "documents/ocr/tesseract_platform.hpp"
#include "documents/ocr/text_axis.hpp"
#include "turned_images.hpp"

namespace {

using namespace od::documents::ocr;
using od::bench::cpu_seconds;
using od::bench::upright_rotation;

const char* axis_name(TextAxis axis) {
  switch (axis) {
    case TextAxis::Rows:
      return "rows";
    case TextAxis::Columns:
      return "columns";
    case TextAxis::Unclear:
      break;
  }
  return "unclear";
}

}  // namespace

int main() {
  const char* folder = std::getenv("OD_ROTATION_IMAGES");
  if (!folder) {
    std::fprintf(stderr, "OD_ROTATION_IMAGES: a folder of images named after their stored turn\n");
    return 2;
  }
  std::vector<std::string> images;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) images.push_back(entry.path());
  std::sort(images.begin(), images.end());
  auto& platform = tesseract_platform();
  int right = 0, wrong = 0, open = 0, upright = 0, left_as_stored = 0, unknown = 0;
  double cpu = 0, profile_cpu = 0;
  std::printf("%-48s %7s %13s %13s %13s %13s %6s %6s %7s\n", "image", "axis", "above", "below", "left",
              "right", "turn", "needs", "cpu ms");
  for (const auto& path : images) {
    const auto needed = upright_rotation(path);
    auto bytes = read_image_file(path);
    if (!bytes) continue;
    const double start = cpu_seconds();
    auto decoded = platform.bitmap_from_bytes(std::move(bytes).value());
    if (!std::holds_alternative<std::unique_ptr<BitmapDecoder>>(decoded)) continue;
    auto& decoder = *std::get<std::unique_ptr<BitmapDecoder>>(decoded);
    const double longest = std::max(decoder.pixel_width(), decoder.pixel_height());
    auto bitmap = scale_and_rotate_bitmap(decoder, std::min(longest, kAxisSide), 0);
    if (!std::holds_alternative<Bitmap>(bitmap)) continue;
    const double drawn = cpu_seconds();
    const LineProfile p = line_profile(std::get<Bitmap>(bitmap));
    const double spent = cpu_seconds() - start;
    cpu += spent;
    profile_cpu += cpu_seconds() - drawn;
    const bool stands = upright_print(p);
    const auto turn = stands ? std::optional<std::uint32_t>(0) : turn_from_print(p);
    const char* verdict = "";
    if (!needed) {
      ++unknown;
    } else if (!turn) {
      ++open;
    } else if (*turn == *needed) {
      turn == 0u ? ++upright : ++right;
    } else if (*turn == 0) {
      // The upright rule only leaves a page as it is stored.
      ++left_as_stored;
      verdict = "  left as stored";
    } else {
      ++wrong;
      verdict = "  WRONG";
    }
    const auto& r = p.level_rows;
    const auto& c = p.level_columns;
    std::printf("%-48s %7s %8.0f/%-4d %8.0f/%-4d %8.0f/%-4d %8.0f/%-4d %6s %6s %7.1f%s\n",
                std::filesystem::path(path).filename().c_str(), axis_name(levelled_axis(p)), r.before,
                r.lines_before, r.after, r.lines_after, c.before, c.lines_before, c.after, c.lines_after,
                turn ? std::to_string(*turn).c_str() : "-", needed ? std::to_string(*needed).c_str() : "?",
                spent * 1000, verdict);
  }
  const int n = right + wrong + open + upright + left_as_stored;
  std::printf(
      "%d images: %d upright, %d turned right, %d turned wrong, %d turned pages taken for upright, %d "
      "left to the guess (%d of unknown turn); %.1f ms of processor time per image, %.1f ms of it the "
      "profile\n",
      n, upright, right, wrong, left_as_stored, open, unknown, n ? cpu * 1000 / n : 0,
      n ? profile_cpu * 1000 / n : 0);
  return wrong == 0 ? 0 : 1;
}
