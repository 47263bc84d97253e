// Image to JPEG against `vips copy in out.jpg[Q=90]`, and the Office preview (cold and cached) against a
// bare `soffice --headless --convert-to pdf`, on data generated here. Compare the pairs of one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/documents/office_files.hpp"
#include "bench_fixtures.hpp"
#include "documents/imaging/image_to_jpeg.hpp"
#include "documents/office/preview_cache.hpp"

namespace {

using namespace od::documents;
namespace fs = std::filesystem;

const std::string& work() {
  static const std::string kDir = od::bench::temp_folder("od-doc-bench");
  return kDir;
}

using od::bench::run_tool;

const std::string& photo_24mp() {
  static const std::string kPath = [] {
    std::string p = work() + "/foto-24mp.jpg";
    od::bench::write_photo(p, 6000, 4000);
    return p;
  }();
  return kPath;
}

const std::string& heic_12mp() {
  static const std::string kPath = od::bench::heic_photo(work());
  return kPath;
}

void image_to_jpeg_of(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    auto jpeg = image_as_jpg(path);
    if (!jpeg) state.SkipWithError(jpeg.error().c_str());
    benchmark::DoNotOptimize(jpeg);
  }
}

void vips_copy_of(benchmark::State& state, const std::string& path) {
  std::string out = work() + "/vips-out.jpg[Q=90]";
  for (auto _ : state) {
    if (!run_tool("vips", {"copy", path, out})) state.SkipWithError("vips copy failed");
  }
}

void BM_ImageToJpeg_24mp_Jpeg(benchmark::State& state) { image_to_jpeg_of(state, photo_24mp()); }
void BM_VipsCopy_24mp_Jpeg(benchmark::State& state) { vips_copy_of(state, photo_24mp()); }
void BM_ImageToJpeg_12mp_Heic(benchmark::State& state) { image_to_jpeg_of(state, heic_12mp()); }
void BM_VipsCopy_12mp_Heic(benchmark::State& state) { vips_copy_of(state, heic_12mp()); }

const std::string& ten_pages() {
  static const std::string kPath = [] {
    std::vector<std::string> pages;
    for (int i = 1; i <= 10; ++i) {
      std::string text = "Pagina " + std::to_string(i) + ".";
      for (int k = 0; k < 40; ++k) text += " Omzet, kosten en btw van het kwartaal volgens de administratie.";
      pages.push_back(text);
    }
    std::string p = work() + "/Tien paginas.docx";
    std::ofstream(p, std::ios::binary) << od::documents::testing::docx_with_pages(pages);
    return p;
  }();
  return kPath;
}

void BM_OfficePreview_Cold(benchmark::State& state) {
  std::string cache = work() + "/voorbeeld";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(cache);
    state.ResumeTiming();
    auto pdf = office_to_pdf_cached(ten_pages(), cache, {});
    if (!pdf) state.SkipWithError(pdf.error().c_str());
  }
}

void BM_OfficePreview_Cached(benchmark::State& state) {
  std::string cache = work() + "/voorbeeld-warm";
  auto first = office_to_pdf_cached(ten_pages(), cache, {});
  if (!first) state.SkipWithError(first.error().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(office_to_pdf_cached(ten_pages(), cache, {}));
}

void BM_SofficeBare(benchmark::State& state) {
  std::string out = work() + "/bare";
  for (auto _ : state) {
    if (!run_tool("soffice", {"--headless", "--convert-to", "pdf", "--outdir", out, ten_pages()}))
      state.SkipWithError("soffice failed");
  }
}

BENCHMARK(BM_ImageToJpeg_24mp_Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_VipsCopy_24mp_Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImageToJpeg_12mp_Heic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_VipsCopy_12mp_Heic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SofficeBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OfficePreview_Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OfficePreview_Cached)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
