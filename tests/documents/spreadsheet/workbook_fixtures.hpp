#pragma once
// Workbooks built byte by byte for the reader tests: ZIP packages, compound files, BIFF records.

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/json.hpp"
#include "documents/spreadsheet/read_workbook.hpp"

namespace od::documents::fixtures {

// The command's answer as JSON, or its error text as a JSON string.
inline od::Json read_json(const std::string& path) {
  auto result = read_workbook(path);
  if (!result) return od::Json(result.error());
  return od::Json(result.value());
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "od-sheet-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using Parts = std::vector<std::pair<std::string, std::string>>;

inline void write_zip(const std::string& path, const Parts& parts) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open");
  for (const auto& [name, content] : parts) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
      throw std::runtime_error("zip_file_add");
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
}

// A minimal xlsx: the given sheets (name, state, sheet XML), optional shared strings and styles.
struct XlsxSheet {
  std::string name;
  std::string state;  // "", "hidden", "veryHidden"
  std::string xml;    // the whole worksheet part
};

inline std::string sheet_xml(const std::string& sheet_data) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
         sheet_data + "</sheetData></worksheet>";
}

inline Parts xlsx_parts(const std::vector<XlsxSheet>& sheets, const std::string& shared_strings = {},
                        const std::string& styles = {}, bool date1904 = false) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string book =
      R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")" +
      rel + R"(">)";
  if (date1904) book += R"(<workbookPr date1904="1"/>)";
  book += "<sheets>";
  std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  Parts parts;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "rId" + std::to_string(i + 1);
    book += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + std::to_string(i + 1) + "\"";
    if (!sheets[i].state.empty()) book += " state=\"" + sheets[i].state + "\"";
    book += " r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" +
            std::to_string(i + 1) + ".xml\"/>";
    parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheets[i].xml);
  }
  book += "</sheets></workbook>";
  if (!shared_strings.empty()) {
    rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts.emplace_back("xl/sharedStrings.xml", shared_strings);
  }
  if (!styles.empty()) {
    rels += "<Relationship Id=\"rIdY\" Type=\"" + rel + "/styles\" Target=\"/xl/styles.xml\"/>";
    parts.emplace_back("xl/styles.xml", styles);
  }
  rels += "</Relationships>";
  parts.emplace_back("xl/workbook.xml", book);
  parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
  parts.emplace_back(
      "_rels/.rels",
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")" +
          rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
  parts.emplace_back(
      "[Content_Types].xml",
      R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
  return parts;
}

// Styles whose cellXfs are the given number format ids, with custom codes (id, code).
inline std::string styles_xml(const std::vector<std::uint32_t>& xf_formats,
                              const std::vector<std::pair<std::uint32_t, std::string>>& codes = {}) {
  std::string out =
      R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  if (!codes.empty()) {
    out += "<numFmts>";
    for (const auto& [id, code] : codes)
      out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + code + "\"/>";
    out += "</numFmts>";
  }
  // A cell style XF with a date format must not count: only cellXfs do.
  out += R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs><cellXfs>)";
  for (const auto id : xf_formats) out += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
  out += "</cellXfs></styleSheet>";
  return out;
}

// ---- Little-endian byte building ----

struct Bytes {
  std::string data;
  Bytes& u8(std::uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  Bytes& raw(const std::string& s) {
    data += s;
    return *this;
  }
  // UTF-16LE of an ASCII/Latin-1 text.
  Bytes& utf16(const std::string& s) {
    for (unsigned char c : s) u16(c);
    return *this;
  }
};

// A compound file with the given top-level streams, each stored in regular sectors (streams
// shorter than 4,096 bytes are padded up to it with zeros at their end).
inline std::string compound_file(std::vector<std::pair<std::string, std::string>> streams) {
  constexpr std::uint32_t sector = 512;
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> fat;
  std::string body;
  for (auto& [name, data] : streams) {
    if (data.size() < 4096) data.resize(4096, '\0');
    const std::uint32_t first = static_cast<std::uint32_t>(body.size() / sector);
    starts.push_back(first);
    std::string padded = data;
    padded.resize((data.size() + sector - 1) / sector * sector, '\0');
    const std::uint32_t count = static_cast<std::uint32_t>(padded.size() / sector);
    for (std::uint32_t i = 0; i < count; ++i) fat.push_back(i + 1 < count ? first + i + 1 : 0xFFFFFFFE);
    body += padded;
  }
  // Directory: root + streams, 4 entries per sector.
  const std::uint32_t dir_first = static_cast<std::uint32_t>(body.size() / sector);
  const std::size_t entries = streams.size() + 1;
  const std::uint32_t dir_sectors = static_cast<std::uint32_t>((entries + 3) / 4);
  std::string dir;
  auto entry = [&](const std::string& name, std::uint8_t type, std::uint32_t left, std::uint32_t right,
                   std::uint32_t child, std::uint32_t start, std::uint32_t size) {
    Bytes e;
    for (char c : name) e.u16(static_cast<unsigned char>(c));
    e.data.resize(64, '\0');
    e.u16(static_cast<std::uint16_t>((name.size() + 1) * 2)).u8(type).u8(1);
    e.u32(left).u32(right).u32(child);
    e.data.resize(0x74, '\0');
    e.u32(start).u32(size).u32(0);
    dir += e.data;
  };
  // Streams chained as a right-leaning list below the root.
  entry("Root Entry", 5, 0xFFFFFFFF, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1, 0xFFFFFFFE, 0);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::uint32_t next = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF;
    entry(streams[i].first, 2, 0xFFFFFFFF, next, 0xFFFFFFFF, starts[i],
          static_cast<std::uint32_t>(streams[i].second.size()));
  }
  dir.resize(dir_sectors * sector, '\0');
  for (std::uint32_t i = 0; i < dir_sectors; ++i)
    fat.push_back(i + 1 < dir_sectors ? dir_first + i + 1 : 0xFFFFFFFE);
  body += dir;
  // FAT sectors at the end, marked as such.
  const std::uint32_t fat_first = static_cast<std::uint32_t>(body.size() / sector);
  std::uint32_t fat_sectors = 1;
  while ((fat.size() + fat_sectors) > fat_sectors * (sector / 4)) ++fat_sectors;
  for (std::uint32_t i = 0; i < fat_sectors; ++i) fat.push_back(0xFFFFFFFD);
  Bytes fat_bytes;
  for (auto v : fat) fat_bytes.u32(v);
  fat_bytes.data.resize(fat_sectors * sector, '\xFF');
  body += fat_bytes.data;

  Bytes header;
  header.raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  header.data.resize(0x18, '\0');
  header.u16(0x3E).u16(3).u16(0xFFFE).u16(9).u16(6);
  header.data.resize(0x2C, '\0');
  header.u32(fat_sectors).u32(dir_first).u32(0).u32(4096).u32(0xFFFFFFFE).u32(0).u32(0xFFFFFFFE).u32(0);
  for (std::uint32_t i = 0; i < 109; ++i) header.u32(i < fat_sectors ? fat_first + i : 0xFFFFFFFF);
  header.data.resize(sector, '\0');
  return header.data + body;
}

// A BIFF8 record.
inline std::string biff(std::uint16_t type, const std::string& body) {
  Bytes b;
  b.u16(type).u16(static_cast<std::uint16_t>(body.size()));
  return b.data + body;
}

// A BIFF12 record with its variable-length type and size.
inline std::string biff12(std::uint32_t type, const std::string& body) {
  Bytes b;
  if (type < 0x80) {
    b.u8(static_cast<std::uint8_t>(type));
  } else {
    b.u8(static_cast<std::uint8_t>((type & 0x7F) | 0x80)).u8(static_cast<std::uint8_t>(type >> 7));
  }
  std::size_t size = body.size();
  do {
    std::uint8_t byte = size & 0x7F;
    size >>= 7;
    if (size != 0) byte |= 0x80;
    b.u8(byte);
  } while (size != 0);
  return b.data + body;
}

}  // namespace od::documents::fixtures
