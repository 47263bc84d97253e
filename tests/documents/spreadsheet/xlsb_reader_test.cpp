#include <gtest/gtest.h>

#include "common/json.hpp"
#include "documents/spreadsheet/read_workbook.hpp"
#include "workbook_fixtures.hpp"

namespace od::documents {
namespace {

using namespace fixtures;

std::string wide(const std::string& s) {
  return Bytes().u32(static_cast<std::uint32_t>(s.size())).utf16(s).data;
}
std::string cell(std::uint32_t type, std::uint32_t col, std::uint32_t style, const std::string& value) {
  return biff12(type, Bytes().u32(col).u32(style).raw(value).data);
}
std::string row(std::uint32_t r) { return biff12(0, Bytes().u32(r).u32(0).u16(0).u8(0).u8(0).u32(0).data); }

struct BookSheet {
  std::string name;
  std::uint32_t state;
  std::string records;
};

Parts xlsb_parts(const std::vector<BookSheet>& sheets, bool date1904, const std::string& styles,
                 const std::string& strings) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string book =
      biff12(131, "") + biff12(153, Bytes().u32(date1904 ? 1 : 0).u32(0).u32(0).data) + biff12(143, "");
  std::string rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  Parts parts;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "rId" + std::to_string(i + 1);
    book += biff12(156, Bytes()
                            .u32(sheets[i].state)
                            .u32(static_cast<std::uint32_t>(i + 1))
                            .raw(wide(id))
                            .raw(wide(sheets[i].name))
                            .data);
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" +
            std::to_string(i + 1) + ".bin\"/>";
    parts.emplace_back(
        "xl/worksheets/sheet" + std::to_string(i + 1) + ".bin",
        biff12(129, "") + biff12(145, "") + sheets[i].records + biff12(146, "") + biff12(130, ""));
  }
  book += biff12(144, "") + biff12(132, "");
  rels += "<Relationship Id=\"rIdY\" Type=\"" + rel + "/styles\" Target=\"styles.bin\"/>";
  rels += "<Relationship Id=\"rIdS\" Type=\"" + rel +
          "/sharedStrings\" Target=\"sharedStrings.bin\"/></Relationships>";
  parts.emplace_back("xl/workbook.bin", book);
  parts.emplace_back("xl/styles.bin", styles);
  parts.emplace_back("xl/sharedStrings.bin", strings);
  parts.emplace_back("xl/_rels/workbook.bin.rels", rels);
  parts.emplace_back(
      "_rels/.rels",
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")" +
          rel + R"(/officeDocument" Target="xl/workbook.bin"/></Relationships>)");
  return parts;
}

std::string styles_bin() {
  auto xf = [](std::uint16_t format) {
    Bytes b;
    b.u16(0xFFFF).u16(format);
    b.data.resize(16, '\0');
    return biff12(47, b.data);
  };
  return biff12(278, "") + biff12(44, Bytes().u16(164).raw(wide("[h]:mm")).data) +
         biff12(626, Bytes().u32(1).data) + xf(14) + biff12(627, "") +  // cell style XFs do not count
         biff12(617, Bytes().u32(3).data) + xf(0) + xf(14) + xf(164) + biff12(618, "") + biff12(279, "");
}

std::string strings_bin() {
  return biff12(159, Bytes().u32(2).u32(2).data) + biff12(19, Bytes().u8(0).raw(wide("gedeeld")).data) +
         biff12(19, Bytes().u8(1).raw(wide("rijk")).u32(0).data) + biff12(160, "");
}

TEST(XlsbReader, RecordsReadBackCellByCell) {
  const std::string records =
      row(0) + cell(2, 0, 0, Bytes().u32((7u << 2) | 2).data) + cell(5, 1, 0, Bytes().f64(3.0).data) +
      cell(5, 2, 1, Bytes().f64(45356.6043403).data) + cell(4, 3, 0, Bytes().u8(1).data) +
      cell(3, 4, 0, Bytes().u8(0x2B).data) + cell(6, 5, 0, wide("tekst")) +
      cell(7, 6, 0, Bytes().u32(1).data) + cell(8, 7, 0, wide("formule") + Bytes().u16(0).data) +
      cell(9, 8, 0, Bytes().f64(2.5).data + Bytes().u16(0).data) + cell(10, 9, 0, Bytes().u8(0).u16(0).data) +
      cell(11, 10, 0, Bytes().u8(0x07).u16(0).data) + cell(5, 11, 2, Bytes().f64(1.25).data) +
      cell(1, 12, 0, "") + row(2) + cell(7, 1, 0, Bytes().u32(0).data) +
      biff12(15, Bytes().u32(0).u8(1).data) +  // a short cell: the next column, no column field
      row(1048575) + cell(5, 16383, 0, Bytes().f64(1).data);
  TempDir dir;
  const std::string path = dir.file("binair.xlsb");
  write_zip(path, xlsb_parts({{"Blad1", 0, records}, {"Verborgen", 1, ""}, {"Heel verborgen", 2, ""}}, false,
                             styles_bin(), strings_bin()));
  const od::Json sheets = read_json(path);
  ASSERT_TRUE(sheets.is_array()) << sheets;
  ASSERT_EQ(sheets.size(), 3u);
  const od::Json& rows = sheets[0]["rows"];
  ASSERT_EQ(rows.size(), 3u);
  const od::Json first(rows[0].begin(), rows[0].begin() + 13);
  EXPECT_EQ(
      first.dump(),
      R"([7,3.0,"2024-03-05T14:30","WAAR","#DATA!","tekst","rijk","formule",2.5,"ONWAAR","#DIV/0!",1.25,null])");
  EXPECT_EQ(rows[0][0], 7);
  EXPECT_EQ(rows[0].size(), 100u);
  EXPECT_EQ(rows[2][1], "gedeeld");
  EXPECT_EQ(rows[2][2], "WAAR");
  EXPECT_EQ(sheets[0]["totalRows"], 1048576);
  EXPECT_EQ(sheets[0]["totalColumns"], 16384);
  EXPECT_EQ(sheets[1]["hidden"], true);
  EXPECT_EQ(sheets[2]["hidden"], true);
  EXPECT_EQ(sheets[2]["rows"].size(), 0u);
}

// A table far longer than the preview can show: the strings past the kept ones come from a second pass.
TEST(XlsbReader, SharedStringsPastWhatIsKept) {
  std::string strings = biff12(159, Bytes().u32(250'000).u32(250'000).data);
  for (std::uint32_t i = 0; i < 250'000; ++i)
    strings += biff12(19, Bytes().u8(0).raw(wide("s" + std::to_string(i))).data);
  strings += biff12(160, "");
  const std::string records =
      row(0) + cell(7, 0, 0, Bytes().u32(3).data) + cell(7, 1, 0, Bytes().u32(249'999).data) +
      cell(7, 2, 0, Bytes().u32(250'000).data) + cell(7, 3, 0, Bytes().u32(210'000).data);
  TempDir dir;
  const std::string path = dir.file("veel.xlsb");
  write_zip(path, xlsb_parts({{"Blad1", 0, records}}, false, styles_bin(), strings));
  const od::Json sheets = read_json(path);
  ASSERT_TRUE(sheets.is_array()) << sheets;
  EXPECT_EQ(sheets[0]["rows"][0].dump(), R"(["s3","s249999",null,"s210000"])");
}

}  // namespace
}  // namespace od::documents
