// Generated data the benchmarks share, each made in a folder the benchmark owns (see bench_temp.hpp).
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/documents/ocr/rendered_page.hpp"
#include "bench_temp.hpp"
#include "documents/office/child_process.hpp"

namespace od::bench {

inline void empty_file(const std::string& path, std::string_view content = {}) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create " + path);
  if (!content.empty() && ::write(fd, content.data(), content.size()) != ssize_t(content.size()))
    fail("cannot write " + path);
  ::close(fd);
}

// `count` files named factuur-N.pdf in one folder, every seventh with a few bytes.
inline void flat_folder(const std::string& dir, int count) {
  for (int i = 0; i < count; ++i)
    empty_file(dir + "/factuur-" + std::to_string(i) + ".pdf", i % 7 == 0 ? "inhoud" : "");
}

// `folders` folders of ten files, 100 wide per level: root/jaar-N/Klant-M/, files named like an
// administration's. 10,000 folders give 110,100 entries; 50,000 give 550,500.
inline void search_tree(const std::string& root, int folders) {
  for (int f = 0; f < folders; ++f) {
    std::string dir = root + "/jaar-" + std::to_string(f / 100);
    ::mkdir(dir.c_str(), 0755);
    dir += "/Klant-" + std::to_string(f % 100);
    if (::mkdir(dir.c_str(), 0755) != 0) fail("cannot create " + dir);
    for (int i = 0; i < 10; ++i) {
      const char* kind = i % 3 == 0 ? "Factuur" : i % 3 == 1 ? "bon" : "Rapport";
      empty_file(dir + "/" + kind + "-" + std::to_string(i) + (i % 2 ? ".pdf" : ".xlsx"));
    }
  }
}

// A ZIP of `entries` one-byte files in 100 folders.
inline void many_entries_zip(const std::string& path, int entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) fail("cannot create " + path);
  static const char kData[] = "x";
  for (int i = 0; i < entries; ++i) {
    std::string name = "map" + std::to_string(i % 100) + "/bestand-" + std::to_string(i) + ".txt";
    if (zip_file_add(z, name.c_str(), zip_source_buffer(z, kData, 1, 0), 0) < 0) fail("zip_file_add");
  }
  if (zip_close(z) != 0) fail("cannot write " + path);
}

// A photo-like JPEG: smooth gradients with some noise, so the encoder has real work.
inline void write_photo(const std::string& path, int width, int height) {
  if (vips_init("orvalde-bench") != 0) fail("vips_init");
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
  const bool written = vips_image_write_to_file(out, (path + "[Q=92]").c_str(), nullptr) == 0;
  for (VipsImage* i :
       {xyz, noise, sum, bands, out, parts[0], parts[1], parts[2], scaled[0], scaled[1], scaled[2]})
    g_object_unref(i);
  if (!written) fail("cannot write " + path);
}

// Runs a tool to completion; false when it is missing or fails.
inline bool run_tool(const std::string& program, std::vector<std::string> args) {
  auto path = documents::find_program(program);
  if (!path) return false;
  auto child = documents::spawn_child({*path, std::move(args), {}});
  return child && documents::run_with_timeout(*child, std::chrono::minutes(10)).exit_code == 0;
}

// A 12-megapixel HEIC photo (through heif-enc); empty when heif-enc is missing.
inline std::string heic_photo(const std::string& dir) {
  const std::string jpg = dir + "/foto-12mp.jpg", heic = dir + "/foto-12mp.heic";
  write_photo(jpg, 4000, 3000);
  return run_tool("heif-enc", {"-q", "80", "-o", heic, jpg}) ? heic : std::string();
}

// An invoice with forty item lines, filling an A4 page at 300 dpi (2480 x 3508 pixels).
inline documents::ocr::testing::PageLook a4_invoice_look() {
  static const std::string kText = [] {
    std::string t = documents::ocr::testing::kInvoiceText;
    t += "\n\nSpecificatie\n";
    for (int i = 1; i <= 40; ++i)
      t += "Artikel " + std::to_string(1000 + i) + "  volkorenbrood, gesneden      " + std::to_string(i) +
           " x € " + std::to_string(2 + i % 7) + "," + std::to_string(10 + i * 2 % 89) + "\n";
    return t;
  }();
  documents::ocr::testing::PageLook look;
  look.text = kText.c_str();
  look.font = "DejaVu Sans 10";
  look.canvas_width = 2480;
  look.canvas_height = 3508;
  return look;
}

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (bytes.empty() || !out) fail("cannot write " + path);
}

inline std::string a4_invoice_page(const std::string& dir) {
  std::string path = dir + "/factuur-a4.png";
  write_bytes(path, documents::ocr::testing::render_page(a4_invoice_look()));
  return path;
}

}  // namespace od::bench
