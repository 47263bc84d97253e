// Documents in the shapes the ECB publishes, built by the tests themselves, and small test helpers.
#pragma once
#include <stdlib.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/events.hpp"

namespace od::rates::testing {

// The 90-day feed: single-quoted attributes, one Cube per day holding one Cube per currency.
inline std::string feed_xml(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& days) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
      "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
      "\t<gesmes:subject>Reference rates</gesmes:subject>\n\t<Cube>\n";
  for (const auto& [date, rates] : days) {
    xml += "\t\t<Cube time='" + date + "'>\n";
    for (const auto& [code, rate] : rates)
      xml += "\t\t\t<Cube currency='" + code + "' rate='" + rate + "'/>\n";
    xml += "\t\t</Cube>\n";
  }
  return xml + "\t</Cube>\n</gesmes:Envelope>\n";
}

struct ZipEntry {
  std::string name;
  std::string data;
  bool encrypted = false;
};

// A ZIP built with libzip; entries in the given order.
inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  char folder[] = "/tmp/od-zip-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp");
  std::string path = std::string(folder) + "/a.zip";
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open");
  for (const auto& e : entries) {
    zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    zip_int64_t index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add");
    if (e.encrypted &&
        zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "geheim") != 0)
      throw std::runtime_error("zip_file_set_encryption");
  }
  // An archive without entries is not written by libzip; an empty ZIP is its end record alone.
  if (entries.empty()) {
    zip_discard(z);
    std::filesystem::remove_all(folder);
    return std::string("PK\x05\x06", 4) + std::string(18, '\0');
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip_close");
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  return bytes;
}

// The history CSV as the ECB writes it: a trailing comma on every line, "N/A" cells, CRLF line ends.
inline std::string history_csv() {
  return "Date,USD,JPY,BGN,\r\n"
         "2025-03-04,1.0598,158.11,1.9558,\r\n"
         "2010-01-04,1.4389,133.05,N/A,\r\n"
         "2009-12-31,1.4406,133.16,1.9558,\r\n";
}

inline std::vector<std::uint8_t> to_bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Milliseconds since 1970 of a UTC date and time.
inline std::uint64_t utc_ms(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0, int ms = 0) {
  using namespace std::chrono;
  auto date = sys_days{year{y} / month{m} / day{d}};
  auto t = date + hours{h} + minutes{min} + seconds{s} + milliseconds{ms};
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(t.time_since_epoch()).count());
}

class CountingEvents final : public EventSink {
 public:
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), payload);
  }
  std::vector<std::pair<std::string, Json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::size_t count() const { return events().size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/od-rates-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace od::rates::testing
