// Small Word and Excel documents written part by part (a ZIP with stored entries), for real renderings.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace od::documents::testing {

// The CRC-32 that ZIP uses, computed a byte at a time from a table that is built once, on the
// first call. Empty data gives 0, because the start value and the final XOR cancel out.
inline std::uint32_t crc32_of(const std::string& data) {
  static const auto kTable = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // Works from the lowest bit up: each of the eight steps shifts one bit out and mixes in the
      // polynomial, in its reversed form, when that bit was 1.
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  // The bytes must be unsigned: a signed char of 0x80 or more would be extended to a negative
  // number and spoil the table index.
  for (unsigned char b : data) crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Writes each entry as a local header followed by its data, and collects a matching directory
// record on the side; the directory and the end record follow after the last entry. Sizes and
// offsets are cut to 32 bits, name lengths and the entry count to 16, so this suits small archives
// only.
inline std::string zip_stored(const std::vector<std::pair<std::string, std::string>>& entries) {
  // ZIP numbers are little-endian: 0x04034b50 is written as 50 4b 03 04, which starts with "PK".
  // The comma operator guarantees left to right, so the calls below put the fields down in the
  // order they are written.
  auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  std::string out, central;
  for (const auto& [name, data] : entries) {
    // Taken before the header is added, because the directory must point to the start of that
    // header, not to the data.
    std::uint32_t offset = std::uint32_t(out.size());
    std::uint32_t crc = crc32_of(data);
    // Signature, version 2.0, no flags, method 0 (stored), time 0 and date 0x21. The date packs
    // year, month and day: 1 << 5 | 1 is 1 January 1980, the earliest that ZIP can express.
    u32(out, 0x04034b50), u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
    // The compressed and the plain size are the same, since the data is stored as it is.
    u32(out, crc), u32(out, std::uint32_t(data.size())), u32(out, std::uint32_t(data.size()));
    u16(out, unsigned(name.size())), u16(out, 0);
    out += name + data;
    // The directory record repeats the values of the local header; the two must agree. It adds the
    // version that made the file, empty extra, comment and attribute fields, and the offset of the
    // header.
    u32(central, 0x02014b50), u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0);
    u16(central, 0), u16(central, 0x21), u32(central, crc), u32(central, std::uint32_t(data.size()));
    u32(central, std::uint32_t(data.size())), u16(central, unsigned(name.size())), u16(central, 0);
    u16(central, 0), u16(central, 0), u16(central, 0), u32(central, 0), u32(central, offset);
    central += name;
  }
  // The start of the directory, needed in the end record, so it is read before the directory is
  // appended. One entry "a" holding "b" gives 30 + 1 + 1 = 32.
  std::uint32_t at = std::uint32_t(out.size());
  out += central;
  // The entry count appears twice, for this disk and in total, which are equal in an archive of
  // one part. The last field is the length of an empty comment.
  u32(out, 0x06054b50), u16(out, 0), u16(out, 0), u16(out, unsigned(entries.size()));
  u16(out, unsigned(entries.size())), u32(out, std::uint32_t(central.size())), u32(out, at), u16(out, 0);
  return out;
}

// Wrapped in std::string where it is used, because two character pointers cannot be added. The
// declaration must be the very first thing in each part.
inline const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// One paragraph per page, with a page break between pages.
inline std::string docx_with_pages(const std::vector<std::string>& pages) {
  std::string body;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i) body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    // The text goes into the XML unescaped, so callers must not pass "&" or "<".
    body += "<w:p><w:r><w:t>" + pages[i] + "</w:t></w:r></w:p>";
  }
  // A reader starts at _rels/.rels, which leads to word/document.xml, and [Content_Types].xml says
  // what that part is. The part name must therefore stay the same in all three places.
  return zip_stored({
      {"[Content_Types].xml",
       std::string(kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
      {"_rels/.rels",
       std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml",
       std::string(kXmlHead) +
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:body>" +
           body + "</w:body></w:document>"},
  });
}

// One sheet "Blad1" with a text cell and a number cell per row.
inline std::string xlsx_with_rows(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string data;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows and cells count from 1, so the first pair lands in A1 and B1. The text is kept inside
    // the cell, which saves a separate part for shared strings. The second value has no type and
    // is read as a number, so it must be written with a decimal point, as in "1234.5".
    std::string r = std::to_string(i + 1);
    data += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + rows[i].first +
            "</t></is></c><c r=\"B" + r + "\"><v>" + rows[i].second + "</v></c></row>";
  }
  // The sheet is found in steps: .rels leads to the workbook, and the sheet's r:id is looked up in
  // the workbook's own relations file. Both files use rId1 without a clash, as ids count per file,
  // and targets there are relative to xl/. The first column is widened because text does not run
  // over into a filled neighbouring cell and would be cut off in the PDF.
  return zip_stored({
      {"[Content_Types].xml",
       std::string(kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
      {"_rels/.rels",
       std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       std::string(kXmlHead) +
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"Blad1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       std::string(kXmlHead) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
           "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       std::string(kXmlHead) +
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<cols><col min=\"1\" max=\"1\" width=\"30\" customWidth=\"1\"/></cols>"
           "<sheetData>" +
           data + "</sheetData></worksheet>"},
  });
}

}  // namespace od::documents::testing
