// Storing a VAT check in a small and a large PDF: the append should not cost
// more for a larger file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_temp.hpp"
#include "vat/vat_check.hpp"

namespace {

// A PDF of about `size` bytes: the page content is one large stream.
std::string make_pdf_file(std::size_t size) {
  std::string dir = od::bench::temp_folder("od-vat-bench");
  std::string path = dir + "/groot.pdf";
  std::ofstream out(path, std::ios::binary);
  std::string head = "%PDF-1.4\n";
  std::size_t offsets[6];
  std::size_t pos = 0;
  auto put = [&](const std::string& s) {
    out << s;
    pos += s.size();
  };
  put(head);
  offsets[1] = pos;
  put("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  offsets[2] = pos;
  put("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
  offsets[3] = pos;
  put("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>\nendobj\n");
  offsets[4] = pos;
  std::string line = "0 0 m 10 10 l S % opvulling van de pagina-inhoud\n";
  std::size_t count = size / line.size();
  put("4 0 obj\n<< /Length " + std::to_string(count * line.size()) + " >>\nstream\n");
  for (std::size_t i = 0; i < count; ++i) put(line);
  put("\nendstream\nendobj\n");
  offsets[5] = pos;
  put("5 0 obj\n<< /Producer (Bench) >>\nendobj\n");
  std::size_t xref = pos;
  put("xref\n0 6\n0000000000 65535 f\r\n");
  for (int n = 1; n <= 5; ++n) {
    char row[24];
    std::snprintf(row, sizeof row, "%010zu 00000 n\r\n", offsets[n]);
    put(row);
  }
  put("trailer\n<< /Size 6 /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return path;
}

void store_check(benchmark::State& state) {
  std::string path = make_pdf_file(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    auto kind = od::vat::write_vat_check(path, "{\"app\":\"Orvalde\",\"totaal\":121,\"versie\":1}");
    if (!kind) state.SkipWithError(kind.error().c_str());
  }
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace

BENCHMARK(store_check)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
