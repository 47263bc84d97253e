// The orientation search of the thumbnails (first the way the text lines run and whether the print stands
// upright, from the pixels, then only the turns that can read them) against the search that reads all four
// turns, on scans of the real invoices stored at every quarter turn, and on the files of OD_ROTATION_IMAGES
// when set (a folder of PDFs, scanned at every quarter turn like the invoices, and of scans or photos
// turned by hand). Prints each image's two rotations and the processor time of each
// search, then how often they agree, and where the name ends in the clockwise turn the image is stored at
// ("-90"), how often each turns it upright. It fails when the thumbnails' search differs from a full
// search that turns the image upright. One search at a time, so the processor time is the image's own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_fixtures.hpp"
#include "documents/ocr/ocr_commands.hpp"
#include "documents/ocr/tesseract_platform.hpp"
#include "turned_images.hpp"

namespace {

using namespace od::documents::ocr;
using od::bench::cpu_seconds;
using od::bench::upright_rotation;

struct Search {
  std::uint32_t rotation = 0;
  double cpu = 0;
  bool failed = false;
};

Search search(const std::string& path, SearchScope scope) {
  auto bytes = read_image_file(path);
  if (!bytes) return {0, 0, true};
  const double start = cpu_seconds();
  auto found = find_rotation(tesseract_platform(), std::move(bytes).value(), std::nullopt,
                             {std::chrono::hours(1)}, scope);
  return {found ? *found : 0, cpu_seconds() - start, !found};
}

}  // namespace

int main() {
  const std::string work = od::bench::temp_folder("od-rotation-bench");
  std::vector<std::string> images;
  const std::string invoices =
      (std::filesystem::path(__FILE__).parent_path().parent_path() / "ui/src/vat/__scored__").string();
  std::vector<std::filesystem::path> pdfs;
  for (const auto& entry : std::filesystem::directory_iterator(invoices))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  // More PDFs are scanned at every quarter turn like the invoices; images are searched as they are.
  if (const char* more = std::getenv("OD_ROTATION_IMAGES"))
    for (const auto& entry : std::filesystem::directory_iterator(more))
      if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
      else images.push_back(entry.path());
  for (const auto& pdf : pdfs) {
    for (int turns = 0; turns < 4; ++turns) {
      const bool png = images.size() % 3 == 2;
      auto scan = od::documents::ocr::testing::scanned_pdf_page(pdf, turns, png ? ".png" : ".jpg[Q=85]");
      const std::string path =
          work + "/" + pdf.stem().string() + "-" + std::to_string(turns * 90) + (png ? ".png" : ".jpg");
      od::bench::write_bytes(path, scan);
      images.push_back(path);
    }
  }
  std::sort(images.begin(), images.end());

  int agree = 0, failed = 0, known = 0, quick_upright = 0, full_upright = 0, worse = 0;
  double quick_cpu = 0, full_cpu = 0;
  std::printf("%-52s %6s %6s %7s %9s %9s\n", "image", "thumb", "full", "upright", "thumb cpu", "full cpu");
  for (const auto& path : images) {
    const Search quick = search(path, SearchScope::LineAxis);
    const Search full = search(path, SearchScope::AllTurns);
    if (quick.failed || full.failed) {
      ++failed;
      std::printf("%-52s failed\n", std::filesystem::path(path).filename().c_str());
      continue;
    }
    agree += quick.rotation == full.rotation;
    quick_cpu += quick.cpu;
    full_cpu += full.cpu;
    const auto upright = upright_rotation(path);
    // A full search that leaves the image as stored is unsure; one that turns it must be followed.
    const bool differs = quick.rotation != full.rotation &&
                         (!upright || full.rotation == *upright || quick.rotation != *upright);
    worse += differs;
    if (upright) {
      ++known;
      quick_upright += quick.rotation == *upright;
      full_upright += full.rotation == *upright;
    }
    std::printf("%-52s %6u %6u %7s %8.2fs %8.2fs%s\n", std::filesystem::path(path).filename().c_str(),
                quick.rotation, full.rotation, upright ? std::to_string(*upright).c_str() : "?", quick.cpu,
                full.cpu,
                differs                           ? "  DIFFERENT"
                : quick.rotation != full.rotation ? "  upright where the full search is not"
                                                  : "");
  }
  const int n = int(images.size()) - failed;
  std::printf(
      "%d of %d images the same rotation (%d unreadable); processor time per image %.2f s against %.2f s\n"
      "upright: %d of %d by the thumbnails' search, %d by the full search\n",
      agree, n, failed, n ? quick_cpu / n : 0, n ? full_cpu / n : 0, quick_upright, known, full_upright);
  return worse == 0 ? 0 : 1;
}
