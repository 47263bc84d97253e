// Text recognition of an A4 page at 300 dpi through ocr_file against the tesseract command line on the same
// image (as installed, and limited to one thread like the program's engine), and the cost of the full
// orientation search on a sideways phone photo. Compare the pairs of one run.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <string>

#include "bench_fixtures.hpp"
#include "documents/ocr/ocr_commands.hpp"
#include "documents/ocr/tesseract_platform.hpp"
#include "documents/office/child_process.hpp"

namespace {

using namespace od::documents;

const std::string& work() {
  static const std::string kDir = od::bench::temp_folder("od-ocr-bench");
  return kDir;
}

const std::string& a4_page() {
  static const std::string kPath = od::bench::a4_invoice_page(work());
  return kPath;
}

// A 12-megapixel phone photo of the invoice, held sideways: the page on a noisy table, turned 90 degrees.
const std::string& sideways_photo() {
  static const std::string kPath = [] {
    VipsImage *page = vips_image_new_from_file(a4_page().c_str(), nullptr), *small = nullptr,
              *noise = nullptr, *table = nullptr, *placed = nullptr, *turned = nullptr, *grey = nullptr;
    if (!page) return std::string();
    vips_resize(page, &small, 2800.0 / 3508, nullptr);
    vips_gaussnoise(&noise, 4032, 3024, "sigma", 10.0, "mean", 90.0, nullptr);
    vips_cast_uchar(noise, &table, nullptr);
    vips_insert(table, small, &placed, (4032 - small->Xsize) / 2 - 400, 112, nullptr);
    vips_cast_uchar(placed, &grey, nullptr);
    vips_rot(grey, &turned, VIPS_ANGLE_D90, nullptr);
    std::string p = work() + "/foto-zijwaarts.jpg";
    vips_image_write_to_file(turned, (p + "[Q=88]").c_str(), nullptr);
    for (VipsImage* i : {page, small, noise, table, placed, turned, grey}) g_object_unref(i);
    return p;
  }();
  return kPath;
}

void ocr_file_of(benchmark::State& state, const std::string& path, bool auto_rotate) {
  std::uint32_t rotation = 0;
  for (auto _ : state) {
    auto reading = ocr::ocr_file(ocr::tesseract_platform(), path, "nl", auto_rotate);
    if (!reading) {
      state.SkipWithError(reading.error().c_str());
      break;
    }
    rotation = reading->rotation;
    benchmark::DoNotOptimize(reading);
  }
  state.counters["rotation"] = rotation;
}

void tesseract_cli(benchmark::State& state, std::vector<std::pair<std::string, std::string>> env) {
  auto program = find_program("tesseract");
  if (!program) {
    state.SkipWithError("tesseract is not installed");
    return;
  }
  // The same page mode and language as the program's engine; text to standard output, thrown away.
  std::vector<std::string> args = {a4_page(), work() + "/cli", "-l", "nld", "--psm", "4"};
  for (auto _ : state) {
    auto child = spawn_child({*program, args, env});
    if (!child || run_with_timeout(*child, std::chrono::minutes(5)).exit_code != 0) {
      state.SkipWithError("tesseract failed");
      break;
    }
  }
}

void BM_OcrFile_A4_300dpi(benchmark::State& state) {
  // The engine is started once, as in the running program, before the clock runs.
  (void)ocr::ocr_file(ocr::tesseract_platform(), a4_page(), "nl", false);
  ocr_file_of(state, a4_page(), false);
}
void BM_TesseractCli_A4_300dpi(benchmark::State& state) { tesseract_cli(state, {}); }
void BM_TesseractCli_A4_300dpi_OneThread(benchmark::State& state) {
  tesseract_cli(state, {{"OMP_THREAD_LIMIT", "1"}});
}

void BM_OcrFile_Photo_NoSearch(benchmark::State& state) { ocr_file_of(state, sideways_photo(), false); }
void BM_OcrFile_Photo_OrientationSearch(benchmark::State& state) {
  ocr_file_of(state, sideways_photo(), true);
}

BENCHMARK(BM_OcrFile_A4_300dpi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TesseractCli_A4_300dpi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TesseractCli_A4_300dpi_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OcrFile_Photo_NoSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OcrFile_Photo_OrientationSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
