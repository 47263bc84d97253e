// One workbook, written here as .ods, saved by LibreOffice as xlsx, xls and ods, read back cell
// by cell: every format must give the same values, and other readers (openpyxl and xlrd under
// /usr/bin/python3) must read every cell as we do.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/json.hpp"
#include "libreoffice.hpp"
#include "workbook_fixtures.hpp"

namespace od::documents {
namespace {

using namespace fixtures;

constexpr int kRows = 300;

std::string cell(const std::string& attributes, const std::string& text = {}) {
  return "<table:table-cell " + attributes +
         (text.empty() ? "/>" : "><text:p>" + text + "</text:p></table:table-cell>");
}

std::string number_text(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Text, decimals, integers, dates, date-times, booleans, an error now and then, numbers kept as text,
// very large (15 digits: what the Excel formats keep) and very small numbers and gaps; a hidden sheet whose
// data starts at C5; an empty sheet.
std::string generated_rows() {
  std::string rows;
  for (int i = 1; i <= kRows; ++i) {
    const std::string day = "2024-" + std::string(i % 12 + 1 < 10 ? "0" : "") + std::to_string(i % 12 + 1) +
                            "-" + std::string(i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1);
    const std::string time = (i % 24 < 10 ? "0" : "") + std::to_string(i % 24) + ":" +
                             (i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + ":00";
    rows += "<table:table-row>";
    rows += cell(R"(office:value-type="string")", "Regel " + std::to_string(i) + " – café &amp; ‘thee’");
    rows += cell(R"(office:value-type="float" office:value=")" + number_text(i * 1.37 - 100) + "\"");
    rows += cell(R"(office:value-type="float" office:value=")" + std::to_string(i * 1000) + "\"");
    rows += cell(R"(table:style-name="ce1" office:value-type="date" office:date-value=")" + day + "\"");
    rows += cell(R"(table:style-name="ce2" office:value-type="date" office:date-value=")" + day + "T" + time +
                 "\"");
    rows += cell(R"(table:style-name="ce3" office:value-type="boolean" office:boolean-value=")" +
                 std::string(i % 2 ? "true" : "false") + "\"");
    rows += i % 50 == 0 ? cell(R"(table:formula="of:=1/0" office:value-type="float" office:value="0")")
                        : cell("");
    rows += cell(R"(office:value-type="string")", "00" + std::to_string(i));
    rows += cell(R"(office:value-type="float" office:value=")" + number_text(i % 2 ? 1e14 + i : 1e-10 * i) +
                 "\"");
    rows += "</table:table-row>";
  }
  return rows;
}

// The round trip's sheets (every kind of value once, a hidden sheet whose data starts at C5, an empty
// sheet), then "Veel": a few hundred generated rows for the other readers to agree on.
std::string source_content() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">
<office:automatic-styles>
<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
<number:boolean-style style:name="N3"><number:boolean/></number:boolean-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
<style:style style:name="ta1" style:family="table"><style:table-properties table:display="true"/></style:style>
<style:style style:name="ta2" style:family="table"><style:table-properties table:display="false"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Boekingen" table:style-name="ta1">
<table:table-row><table:table-cell office:value-type="string"><text:p>Omschrijving</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Bedrag</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Datum</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Betaald</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Koffie &amp; thee – café</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="12.5"/><table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2024-03-05"/><table:table-cell table:style-name="ce3" office:value-type="boolean" office:boolean-value="true"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Huur</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="-1250"/><table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2024-03-05T14:30:00"/><table:table-cell table:style-name="ce3" office:value-type="boolean" office:boolean-value="false"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Deling</text:p></table:table-cell><table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0"/><table:table-cell office:value-type="float" office:value="0.1"/><table:table-cell office:value-type="float" office:value="3"/></table:table-row>
</table:table>
<table:table table:name="Verborgen" table:style-name="ta2">
<table:table-row table:number-rows-repeated="4"><table:table-cell/></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="float" office:value="42"/></table:table-row>
</table:table>
<table:table table:name="Leeg"><table:table-row><table:table-cell/></table:table-row></table:table>
)" + std::string(R"(<table:table table:name="Veel">)") +
         generated_rows() + R"(</table:table>
</office:spreadsheet></office:body></office:document-content>)";
}

od::Json peer_cells(const std::string& reader, const std::string& path) {
  std::string out;
  const bool ran =
      run({"/usr/bin/python3", std::string(OD_SOURCE_DIR) + "/tests/documents/spreadsheet/peer_cells.py",
           reader, path},
          &out);
  if (!ran) return nullptr;
  return od::Json::parse(out, nullptr, false);
}

bool same_value(const od::Json& ours, const od::Json& theirs, bool ods_date_times) {
  if (ours.is_number() && theirs.is_number()) return ours.get<double>() == theirs.get<double>();
  // ODS keeps a date-time as the ISO text it stores, seconds included; the Excel formats give minutes.
  if (ods_date_times && ours.is_string() && theirs.is_string()) {
    const std::string a = ours, b = theirs;
    if (a.size() == 19 && a[10] == 'T' && b.size() == 16 && a.compare(0, 16, b) == 0) return true;
  }
  return ours == theirs;
}

// Every sheet, name, visibility and cell of ours against the peer's; a missing cell counts as null.
void expect_same_cells(const od::Json& ours, const od::Json& theirs, const std::string& what,
                       bool ods_date_times = false) {
  ASSERT_TRUE(ours.is_array()) << what << ": " << ours;
  ASSERT_TRUE(theirs.is_array()) << what << ": the peer did not answer";
  ASSERT_EQ(ours.size(), theirs.size()) << what;
  for (std::size_t s = 0; s < ours.size(); ++s) {
    EXPECT_EQ(ours[s]["name"], theirs[s]["name"]) << what;
    EXPECT_EQ(ours[s]["hidden"], theirs[s]["hidden"]) << what << " " << ours[s]["name"];
    const od::Json& a = ours[s]["rows"];
    const od::Json& b = theirs[s]["rows"];
    EXPECT_EQ(a.size(), b.size()) << what << " " << ours[s]["name"];
    int mismatches = 0;
    for (std::size_t r = 0; r < std::max(a.size(), b.size()); ++r) {
      const std::size_t width = std::max(r < a.size() ? a[r].size() : 0, r < b.size() ? b[r].size() : 0);
      for (std::size_t c = 0; c < width; ++c) {
        const od::Json x = r < a.size() && c < a[r].size() ? a[r][c] : od::Json(nullptr);
        const od::Json y = r < b.size() && c < b[r].size() ? b[r][c] : od::Json(nullptr);
        if (same_value(x, y, ods_date_times)) continue;
        if (++mismatches <= 5)
          ADD_FAILURE() << what << " " << ours[s]["name"] << " cell " << r << "," << c << ": ours " << x
                        << ", theirs " << y;
      }
    }
    EXPECT_EQ(mismatches, 0) << what << " " << ours[s]["name"];
  }
}

TEST(LibreOfficeRoundTrip, EveryFormatReadsTheSameCellsAsOpenpyxlAndXlrdDo) {
  if (!have_libreoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  TempDir dir;
  const std::string source = dir.file("bron.ods");
  write_zip(
      source,
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"content.xml", source_content()},
       {"META-INF/manifest.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"}});

  struct Format {
    const char* extension;
    const char* date_time;  // ODS keeps its ISO text; the Excel formats give the serial as text
  };
  const Format formats[] = {
      {"xlsx", "2024-03-05T14:30"}, {"xls", "2024-03-05T14:30"}, {"ods", "2024-03-05T14:30:00"}};
  const auto converted = convert_with_libreoffice(source, {"xlsx", "xls", "ods"}, dir.path().string());
  for (std::size_t i = 0; i < std::size(formats); ++i) {
    const Format& f = formats[i];
    ASSERT_TRUE(converted[i]) << f.extension;
    const std::string& path = *converted[i];

    const od::Json expected = od::Json::parse(std::string(R"([
          {"name":"Boekingen","hidden":false,"rows":[
            ["Omschrijving","Bedrag","Datum","Betaald"],
            ["Koffie & thee – café",12.5,"2024-03-05","WAAR"],
            ["Huur",-1250,")") + f.date_time + R"(","ONWAAR"],
            ["Deling","#DIV/0!",0.1,3]],"totalRows":4,"totalColumns":4},
          {"name":"Verborgen","hidden":true,"rows":[
            [null,null,null],[null,null,null],[null,null,null],[null,null,null],[null,null,42]],
            "totalRows":5,"totalColumns":3},
          {"name":"Leeg","hidden":false,"rows":[],"totalRows":0,"totalColumns":0}])");
    const od::Json actual = read_json(path);
    ASSERT_TRUE(actual.is_array()) << f.extension << ": " << actual;
    ASSERT_EQ(actual.size(), expected.size() + 1) << f.extension;
    EXPECT_EQ(actual[3]["totalRows"], kRows) << f.extension;
    for (std::size_t s = 0; s < expected.size(); ++s) {
      for (const char* key : {"name", "hidden", "totalRows", "totalColumns"})
        EXPECT_EQ(actual[s][key], expected[s][key]) << f.extension << " sheet " << s << " " << key;
      const od::Json& rows = actual[s]["rows"];
      ASSERT_EQ(rows.size(), expected[s]["rows"].size()) << f.extension << " sheet " << s;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), expected[s]["rows"][r].size()) << f.extension << " row " << r;
        for (std::size_t c = 0; c < rows[r].size(); ++c)  // 3 and 3.0 compare equal
          EXPECT_EQ(rows[r][c], expected[s]["rows"][r][c])
              << f.extension << " sheet " << s << " cell " << r << "," << c;
      }
    }
  }

  // openpyxl and xlrd (Debian's python3-openpyxl and python3-xlrd) read the same files: every cell of
  // every sheet must agree. Neither reads ODS: LibreOffice's xlsx of the same workbook stands in.
  const std::string& xlsx = *converted[0];
  const od::Json by_openpyxl = peer_cells("openpyxl", xlsx);
  ASSERT_FALSE(by_openpyxl.is_null()) << "openpyxl did not run: is python3-openpyxl installed?";
  const od::Json xls_by_xlrd = peer_cells("xlrd", *converted[1]);
  ASSERT_FALSE(xls_by_xlrd.is_null()) << "xlrd did not run: is python3-xlrd installed?";
  expect_same_cells(read_json(xlsx), by_openpyxl, "xlsx / openpyxl");
  expect_same_cells(read_json(xlsx), peer_cells("xlrd", xlsx), "xlsx / xlrd");
  expect_same_cells(read_json(*converted[1]), xls_by_xlrd, "xls / xlrd");
  expect_same_cells(read_json(*converted[2]), by_openpyxl, "ods / openpyxl of the same workbook as xlsx",
                    true);
}

}  // namespace
}  // namespace od::documents
