// Workbook preview: a generated 50,000-row workbook (ten columns: text, numbers, dates) through
// read_workbook, as xlsx and as ods. Rows per second are reported as items_per_second.
// BM_ReadXlsx50kRowsVsOpenpyxl reads the same xlsx with openpyxl in read-only mode (Debian's
// python3-openpyxl under /usr/bin/python3), every row's values, timed inside Python so that start-up
// and import do not count. Counters: "speedup" = openpyxl's wall time / ours (goal: at least 10),
// "cpu_speedup" the same for processor time, which a busy machine disturbs less.
#include <benchmark/benchmark.h>
#include <time.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_temp.hpp"
#include "documents/spreadsheet/read_workbook.hpp"

namespace {

constexpr int kRowCount = 50000;

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

void write_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) od::bench::fail("cannot create " + path);
  for (const auto& [name, content] : parts) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
      od::bench::fail("zip_file_add");
  }
  if (zip_close(archive) != 0) od::bench::fail("cannot write " + path);
}

std::string temp_folder() {
  static const std::string kFolder = od::bench::temp_folder("od-sheet-bench");
  return kFolder;
}

const std::string& xlsx_file() {
  static const std::string kPath = [] {
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string strings = "<sst xmlns=\"" + ns + "\">";
    for (int i = 0; i < 1000; ++i) strings += "<si><t>Relatie " + std::to_string(i) + " B.V.</t></si>";
    strings += "</sst>";
    std::string sheet = "<worksheet xmlns=\"" + ns + "\"><sheetData>";
    for (int r = 1; r <= kRowCount; ++r) {
      const std::string n = std::to_string(r);
      sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r % 1000) + "</v></c>";
      sheet += "<c r=\"B" + n + "\" s=\"1\"><v>" + std::to_string(45000 + r % 700) + "</v></c>";
      sheet += "<c r=\"C" + n + "\"><v>" + n + "</v></c>";
      const char cols[] = "DEFGHIJ";
      for (int c = 0; c < 7; ++c)
        sheet += std::string("<c r=\"") + cols[c] + n + "\"><v>" + number_text(r * 1.37 + c) + "</v></c>";
      sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    const std::string out = temp_folder() + "/groot.xlsx";
    write_zip(
        out,
        // Complete enough for other readers too (openpyxl finds the parts through it).
        {{"[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          "<Override PartName=\"/xl/sharedStrings.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
          "</Types>"},
         {"_rels/.rels",
          "<Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
          "Id=\"r1\" Type=\"" +
              rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml",
          "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
              "\"><sheets><sheet name=\"Boekingen\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
          "Id=\"rId1\" Type=\"" +
              rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
              "/styles\" Target=\"styles.xml\"/></Relationships>"},
         {"xl/styles.xml",
          "<styleSheet xmlns=\"" + ns +
              "\"><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
         {"xl/sharedStrings.xml", strings},
         {"xl/worksheets/sheet1.xml", sheet}});
    return out;
  }();
  return kPath;
}

const std::string& ods_file() {
  static const std::string kPath = [] {
    std::string content =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Boekingen\">";
    for (int r = 1; r <= kRowCount; ++r) {
      content += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Relatie " +
                 std::to_string(r % 1000) + " B.V.</text:p></table:table-cell>";
      content += "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-05\"/>";
      for (int c = 0; c < 8; ++c)
        content += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                   number_text(r * 1.37 + c) + "\"><text:p>" + number_text(r * 1.37 + c) +
                   "</text:p></table:table-cell>";
      content += "</table:table-row>";
    }
    content +=
        "<table:table-row table:number-rows-repeated=\"998576\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row>";
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    const std::string out = temp_folder() + "/groot.ods";
    write_zip(out,
              {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
    return out;
  }();
  return kPath;
}

void read_rows(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    auto result = od::documents::read_workbook(path);
    if (!result || result.value().front().total_rows != kRowCount) {
      state.SkipWithError("the workbook did not read back");
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * kRowCount);
}

void BM_ReadXlsx50kRows(benchmark::State& state) { read_rows(state, xlsx_file()); }
void BM_ReadOds50kRows(benchmark::State& state) { read_rows(state, ods_file()); }

// The answer as the interface receives it: JSON text of the 2,000-row block.
void BM_ReadXlsx50kRowsToJson(benchmark::State& state) {
  for (auto _ : state) {
    auto result = od::documents::read_workbook(xlsx_file());
    if (!result) {
      state.SkipWithError("the workbook did not read back");
      return;
    }
    benchmark::DoNotOptimize(od::Json(result.value()).dump());
  }
  state.SetItemsProcessed(state.iterations() * kRowCount);
}

double thread_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// openpyxl's wall and processor seconds for the whole workbook, the best of three runs; nothing when
// Python or openpyxl is missing.
std::optional<std::pair<double, double>> openpyxl_seconds(const std::string& path) {
  const std::string script =
      "import sys, time, warnings, openpyxl\n"
      "warnings.simplefilter(\"ignore\")\n"
      "best = None\n"
      "for _ in range(3):\n"
      "    t, c = time.perf_counter(), time.process_time()\n"
      "    wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
      "    rows = sum(1 for ws in wb.worksheets for _ in ws.iter_rows(values_only=True))\n"
      "    wb.close()\n"
      "    now = (time.perf_counter() - t, time.process_time() - c)\n"
      "    best = now if best is None or now[0] < best[0] else best\n"
      "print(rows, best[0], best[1])\n";
  const std::string command = "/usr/bin/python3 -c '" + script + "' '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  long rows = 0;
  double wall = 0, cpu = 0;
  const int read = std::fscanf(pipe, "%ld %lf %lf", &rows, &wall, &cpu);
  if (::pclose(pipe) != 0 || read != 3 || rows != kRowCount) return std::nullopt;
  return std::make_pair(wall, cpu);
}

void BM_ReadXlsx50kRowsVsOpenpyxl(benchmark::State& state) {
  const std::string& path = xlsx_file();
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_seconds();
    auto result = od::documents::read_workbook(path);
    cpu += thread_cpu_seconds() - cpu_start;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result) {
      state.SkipWithError("the workbook did not read back");
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  const auto peer = openpyxl_seconds(path);
  if (!peer) {
    state.SkipWithError("openpyxl did not read the workbook (python3-openpyxl missing?)");
    return;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["openpyxl_s"] = peer->first;
  state.counters["speedup"] = peer->first / (wall / n);
  state.counters["cpu_speedup"] = peer->second / (cpu / n);
  state.SetLabel("vs openpyxl read-only");
}

}  // namespace

BENCHMARK(BM_ReadXlsx50kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOds50kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx50kRowsToJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx50kRowsVsOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(temp_folder(), ec);
  return 0;
}
