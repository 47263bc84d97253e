// Image to JPEG against `vips copy in out.jpg[Q=90]`, and the Office preview (cold and cached) against a
// bare `soffice --headless --convert-to pdf`, on data generated here. Compare the pairs of one run.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/documents/office_files.hpp"
#include "documents/imaging/image_to_jpeg.hpp"
#include "documents/office/child_process.hpp"
#include "documents/office/preview_cache.hpp"

namespace {

using namespace od::documents;
namespace fs = std::filesystem;

const std::string& work() {
  static const std::string dir = [] {
    std::string pattern = (fs::temp_directory_path() / "od-doc-bench-XXXXXX").string();
    return std::string(::mkdtemp(pattern.data()));
  }();
  return dir;
}

bool run(const std::string& program, std::vector<std::string> args) {
  auto path = find_program(program);
  if (!path) return false;
  auto child = spawn_child({*path, std::move(args), {}});
  return child && run_with_timeout(*child, std::chrono::minutes(10)).exit_code == 0;
}

// A photo-like picture: smooth gradients with some noise, so the encoder has real work.
void write_photo(const std::string& path, int width, int height) {
  vips_init("documents_bench");
  VipsImage *xyz = nullptr, *noise = nullptr, *sum = nullptr, *bands = nullptr, *out = nullptr;
  vips_xyz(&xyz, width, height, nullptr);
  vips_gaussnoise(&noise, width, height, "sigma", 12.0, "mean", 0.0, nullptr);
  VipsImage* parts[3];
  vips_extract_band(xyz, &parts[0], 0, nullptr);
  vips_extract_band(xyz, &parts[1], 1, nullptr);
  vips_add(parts[0], parts[1], &parts[2], nullptr);
  VipsImage* scaled[3];
  vips_linear1(parts[0], &scaled[0], 255.0 / width, 0, nullptr);
  vips_linear1(parts[1], &scaled[1], 255.0 / height, 0, nullptr);
  vips_linear1(parts[2], &scaled[2], 255.0 / (width + height), 0, nullptr);
  vips_bandjoin(scaled, &bands, 3, nullptr);
  vips_add(bands, noise, &sum, nullptr);
  vips_cast_uchar(sum, &out, nullptr);
  vips_image_write_to_file(out, (path + "[Q=92]").c_str(), nullptr);
  for (VipsImage* i :
       {xyz, noise, sum, bands, out, parts[0], parts[1], parts[2], scaled[0], scaled[1], scaled[2]})
    g_object_unref(i);
}

const std::string& photo_24mp() {
  static const std::string path = [] {
    std::string p = work() + "/foto-24mp.jpg";
    write_photo(p, 6000, 4000);
    return p;
  }();
  return path;
}

const std::string& heic_12mp() {
  static const std::string path = [] {
    std::string jpg = work() + "/foto-12mp.jpg";
    write_photo(jpg, 4000, 3000);
    std::string p = work() + "/foto-12mp.heic";
    run("heif-enc", {"-q", "80", "-o", p, jpg});
    return p;
  }();
  return path;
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
    if (!run("vips", {"copy", path, out})) state.SkipWithError("vips copy failed");
  }
}

void BM_ImageToJpeg_24mp_Jpeg(benchmark::State& state) { image_to_jpeg_of(state, photo_24mp()); }
void BM_VipsCopy_24mp_Jpeg(benchmark::State& state) { vips_copy_of(state, photo_24mp()); }
void BM_ImageToJpeg_12mp_Heic(benchmark::State& state) { image_to_jpeg_of(state, heic_12mp()); }
void BM_VipsCopy_12mp_Heic(benchmark::State& state) { vips_copy_of(state, heic_12mp()); }

const std::string& ten_pages() {
  static const std::string path = [] {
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
  return path;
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
    if (!run("soffice", {"--headless", "--convert-to", "pdf", "--outdir", out, ten_pages()}))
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(work(), ec);
  return 0;
}
