#include <gtest/gtest.h>

#include "common/json.hpp"
#include "documents/spreadsheet/read_workbook.hpp"
#include "documents/spreadsheet/workbook_error.hpp"
#include "documents/spreadsheet/zip_package.hpp"
#include "workbook_fixtures.hpp"

namespace od::documents {
namespace {

using namespace fixtures;

TEST(XlsxReader, CellTypesReadBackOneByOne) {
  TempDir dir;
  const std::string strings =
      R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<si><t>gewoon</t></si>)"
      R"(<si><r><t>rijk </t></r><r><rPr><b/></rPr><t>opgemaakt</t></r><rPh><t>fonetisch</t></rPh></si>)"
      R"(<si><t>regel_x000D_einde &amp; meer</t></si></sst>)";
  // Styles: 0 general, 1 date (14), 2 custom date-time, 3 elapsed time, 4 time of day.
  const std::string styles = styles_xml({0, 14, 164, 46, 20}, {{164, "yyyy-mm-dd hh:mm"}});
  const std::string cells =
      R"(<row r="1">)"
      R"(<c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c>)"
      R"(<c r="C1" s="1"><v>45356</v></c><c r="D1" s="2"><v>45356.6043403</v></c>)"
      R"(<c r="E1" s="1"><v>45356.000347222</v></c><c r="F1" s="1"><v>60</v></c>)"
      R"(<c r="G1" s="1"><v>61</v></c><c r="H1" s="3"><v>1.5</v></c><c r="I1" s="4"><v>0.6</v></c>)"
      R"(</row><row r="2">)"
      R"(<c r="A2" t="e"><v>#GETTING_DATA</v></c><c r="B2" t="e"><v>#DIV/0!</v></c>)"
      R"(<c r="C2"><v>3</v></c><c r="D2"><v>0.1</v></c><c r="E2"><v>-2.5E-3</v></c>)"
      R"(<c r="F2" t="s"><v>0</v></c><c r="G2" t="s"><v>1</v></c><c r="H2" t="s"><v>2</v></c>)"
      R"(<c r="I2" t="s"><v>99</v></c>)"  // no such string: left empty
      R"(</row><row r="3">)"
      R"(<c r="A3" t="inlineStr"><is><t>inline</t></is></c><c r="B3" t="str"><v>formule</v></c>)"
      R"(<c r="C3" t="d"><v>2024-03-05T14:30:15</v></c><c r="D3" s="1"/><c r="E3"><f>A1</f></c>)"
      R"(<c r="F3"><v>NaN</v></c>)"  // not finite: null
      R"(</row>)";
  const std::string path = dir.file("typen.xlsx");
  write_zip(path, xlsx_parts({{"Typen", "", sheet_xml(cells)}}, strings, styles));
  const od::Json sheets = read_json(path);
  ASSERT_TRUE(sheets.is_array()) << sheets;
  EXPECT_EQ(
      sheets[0]["rows"][0].dump(),
      R"(["WAAR","ONWAAR","2024-03-05","2024-03-05T14:30","2024-03-05","1900-02-29","1900-03-01",1.5,0.6])");
  EXPECT_EQ(
      sheets[0]["rows"][1].dump(),
      "[\"#DATA!\",\"#DIV/0!\",3.0,0.1,-0.0025,\"gewoon\",\"rijk opgemaakt\",\"regel\\reinde & meer\",null]");
  EXPECT_EQ(sheets[0]["rows"][2].dump(),
            R"(["inline","formule","2024-03-05T14:30:15",null,null,null,null,null,null])");
  EXPECT_EQ(sheets[0]["totalRows"], 3);
  EXPECT_EQ(sheets[0]["totalColumns"], 9);
}

TEST(XlsxReader, InlineTextBelongsToItsOwnCell) {
  // An <is> under a cell whose type is not inlineStr shows nothing (as in LibreOffice); its text must not
  // run on into the next inline cell.
  TempDir dir;
  const std::string cells =
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>inline</t></is></c><c r="B1"><is><t>zonder type</t></is></c>)"
      R"(<c r="C1" t="n"><is><t>getal</t></is></c><c r="D1" t="inlineStr"><v>in v</v></c>)"
      R"(<c r="E1" t="inlineStr"><is><r><t>ri</t></r><r><t>ch</t></r></is></c><c r="F1"><v>12</v></c></row>)";
  const std::string path = dir.file("inline.xlsx");
  write_zip(path, xlsx_parts({{"Blad1", "", sheet_xml(cells)}}, "", styles_xml({0})));
  EXPECT_EQ(read_json(path)[0]["rows"].dump(), R"([["inline",null,null,null,"rich",12.0]])");
}

TEST(XlsxReader, FormatsOfConditionalFormatsDoNotRedefineTheCellsFormats) {
  // The shape of Excel's styles part: a dxf for a conditional format or table style carries its own
  // numFmt, with an id that means something else in the cells' table.
  TempDir dir;
  const std::string styles =
      R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts>)"
      R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="19"/></cellXfs>)"
      R"(<dxfs count="3"><dxf><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></dxf>)"
      R"(<dxf><numFmt numFmtId="19" formatCode="dd/mm/yyyy"/></dxf>)"
      R"(<dxf><numFmt numFmtId="14" formatCode="0.00%"/></dxf></dxfs></styleSheet>)";
  const std::string cells = R"(<row r="1"><c r="A1" s="1"><v>31119</v></c><c r="B1" s="2"><v>41944.5</v></c>)"
                            R"(<c r="C1" s="3"><v>0.5</v></c></row>)";
  const std::string path = dir.file("voorwaardelijk.xlsx");
  write_zip(path, xlsx_parts({{"Blad1", "", sheet_xml(cells)}}, "", styles));
  EXPECT_EQ(read_json(path)[0]["rows"].dump(), R"([["1985-03-13",41944.5,0.5]])");
}

TEST(XlsxReader, DateIdsOfChineseJapaneseAndKoreanExcelShowDates) {
  // Excel in these locales points cells at its own built-in ids without writing their codes. 31 and 57 are
  // dates in every locale's table; 34 is a time in Chinese and a date in Japanese and Korean: kept a number.
  TempDir dir;
  const std::string styles = styles_xml({0, 31, 57, 58, 28, 34, 55});
  const std::string cells = R"(<row r="1"><c r="A1" s="1"><v>45356</v></c><c r="B1" s="2"><v>45356</v></c>)"
                            R"(<c r="C1" s="3"><v>45356</v></c><c r="D1" s="4"><v>45356.5</v></c>)"
                            R"(<c r="E1" s="5"><v>0.75</v></c><c r="F1" s="6"><v>45356</v></c></row>)";
  const std::string path = dir.file("begroting.xlsx");
  write_zip(path, xlsx_parts({{"预算", "", sheet_xml(cells)}}, "", styles));
  EXPECT_EQ(read_json(path)[0]["rows"].dump(),
            R"([["2024-03-05","2024-03-05","2024-03-05","2024-03-05T12:00",0.75,45356.0]])");
}

// A one-sheet workbook of `cells` whose workbook part ends with `calc`, its calculation properties.
std::string with_calc(const TempDir& dir, const std::string& cells, const std::string& calc) {
  Parts parts = xlsx_parts({{"Blad1", "", sheet_xml(cells)}});
  for (auto& [name, content] : parts)
    if (name == "xl/workbook.xml") content.replace(content.find("</workbook>"), 0, calc);
  const std::string path = dir.file("formules.xlsx");
  write_zip(path, parts);
  return path;
}

TEST(XlsxReader, FormulasTheWriterLeftForExcelToComputeAreNoFigures) {
  // XlsxWriter stores 0 for a formula it did not compute, openpyxl an empty value; both ask Excel to
  // recalculate on load. A result the writer was given, a constant 0 and a workbook without the
  // request read as stored.
  const std::string cells =
      R"(<row r="1"><c r="A1"><f>SUM(C2:C3)</f><v>0</v></c><c r="B1"><f>C4*0.21</f><v>372.855</v></c>)"
      R"(<c r="C1"><f t="shared" ref="C1:C2" si="0">A1*2</f><v>0</v></c><c r="D1"><f>A1</f><v></v></c>)"
      R"(<c r="E1" t="str"><f>B1&amp;""</f><v></v></c><c r="F1"><v>0</v></c></row>)";
  struct Case {
    const char* what;
    std::string calc;  // inserted into the workbook part
    const char* row;
  };
  const Case cases[] = {
      {"recalculation asked", R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)",
       R"(["formule niet berekend",372.855,"formule niet berekend","formule niet berekend","formule niet berekend",0.0])"},
      {"no recalculation asked", R"(<calcPr calcId="191029"/>)", R"([0.0,372.855,0.0,null,"",0.0])"},
  };
  TempDir dir;
  for (const auto& c : cases)
    EXPECT_EQ(read_json(with_calc(dir, cells, c.calc))[0]["rows"][0].dump(), c.row) << c.what;
}

TEST(XlsxReader, TheOtherCellsOfAnUncomputedArrayFormulaAreNoFigures) {
  // XlsxWriter writes an array formula's result into its first cell only and 0 into the rest of its range,
  // without a formula of their own. A 0 beside the range and a range of a workbook Excel computed read as
  // stored.
  const std::string cells =
      R"(<row r="1"><c r="B1"><f t="array" ref="B1:C3">ROW(1:3)*2</f><v>2</v></c><c r="C1"><v>0</v></c></row>)"
      R"(<row r="2"><c r="A2"><v>0</v></c><c r="B2"><v>0</v></c><c r="C2"><v>0</v></c><c r="D2"><v>0</v></c></row>)"
      R"(<row r="3"><c r="B3"><v>0</v></c><c r="C3"><v>6</v></c></row><row r="4"><c r="B4"><v>0</v></c></row>)";
  struct Case {
    const char* what;
    std::string calc;
    const char* rows;
  };
  const Case cases[] = {
      {"recalculation asked", R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)",
       R"([[null,2.0,"formule niet berekend",null],)"
       R"([0.0,"formule niet berekend","formule niet berekend",0.0],)"
       R"([null,"formule niet berekend",6.0,null],[null,0.0,null,null]])"},
      {"computed by Excel", R"(<calcPr calcId="191029"/>)",
       "[[null,2.0,0.0,null],[0.0,0.0,0.0,0.0],[null,0.0,6.0,null],[null,0.0,null,null]]"},
  };
  TempDir dir;
  for (const auto& c : cases)
    EXPECT_EQ(read_json(with_calc(dir, cells, c.calc))[0]["rows"].dump(), c.rows) << c.what;
}

TEST(XlsxReader, WorkbookShapes) {
  TempDir dir;
  const std::string c5 = sheet_xml(R"(<row r="5"><c r="C5"><v>1</v></c><c r="D5"><v>2</v></c></row>)");
  // Cells and rows without references run on from the previous ones.
  const std::string unnumbered = sheet_xml(R"(<row><c><v>1</v></c><c><v>2</v></c></row>)"
                                           R"(<row r="4"><c r="B4"><v>3</v></c><c><v>4</v></c></row>)");
  const std::string bomb = sheet_xml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                                     R"(<row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)");
  // A dimension that lies and styled cells without values do not widen the range.
  const std::string styled =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:Z900"/>)"
      R"(<sheetData><row r="2"><c r="B2"><v>5</v></c><c r="Z2" s="1"/></row><row r="900"><c r="A900" s="1"/></row></sheetData></worksheet>)";
  const std::string path = dir.file("vormen.xlsm");
  write_zip(path, xlsx_parts({{"C5", "", c5},
                              {"Zonder r", "hidden", unnumbered},
                              {"Bom", "veryHidden", bomb},
                              {"Leeg", "", sheet_xml("")},
                              {"Opgemaakt", "visible", styled}}));
  const od::Json sheets = read_json(path);
  ASSERT_EQ(sheets.size(), 5u) << sheets;
  EXPECT_EQ(sheets[0]["rows"].size(), 5u);
  EXPECT_EQ(sheets[0]["rows"][4].dump(), "[null,null,1.0,2.0]");
  EXPECT_EQ(sheets[0]["totalRows"], 5);
  EXPECT_EQ(sheets[0]["totalColumns"], 4);
  EXPECT_EQ(sheets[1]["hidden"], true);
  EXPECT_EQ(sheets[1]["rows"].dump(), "[[1.0,2.0,null],[null,null,null],[null,null,null],[null,3.0,4.0]]");
  EXPECT_EQ(sheets[2]["hidden"], true);
  EXPECT_EQ(sheets[2]["totalRows"], 1048576);
  EXPECT_EQ(sheets[2]["totalColumns"], 16384);
  EXPECT_EQ(sheets[2]["rows"].size(), 1u);
  EXPECT_EQ(sheets[3].dump(), R"({"name":"Leeg","hidden":false,"rows":[],"totalRows":0,"totalColumns":0})");
  EXPECT_EQ(sheets[4]["hidden"], false);
  EXPECT_EQ(sheets[4]["rows"].dump(), "[[null,null],[null,5.0]]");
  EXPECT_EQ(sheets[4]["totalRows"], 2);
}

TEST(XlsxReader, Date1904Workbook) {
  TempDir dir;
  const std::string path = dir.file("mac.xlsx");
  write_zip(path, xlsx_parts({{"Blad1", "", sheet_xml(R"(<row r="1"><c r="A1" s="1"><v>0</v></c></row>)")}},
                             "", styles_xml({0, 14}), true));
  EXPECT_EQ(read_json(path)[0]["rows"].dump(), R"([["1904-01-01"]])");
}

TEST(XlsxReader, ABrokenSheetIsLeftOut) {
  TempDir dir;
  const std::string path = dir.file("half.xlsx");
  auto parts = xlsx_parts({{"Kapot", "", "<worksheet><sheetData><row><c><v>1</v></row>"},
                           {"Goed", "", sheet_xml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")}});
  write_zip(path, parts);
  const od::Json sheets = read_json(path);
  ASSERT_EQ(sheets.size(), 1u) << sheets;
  EXPECT_EQ(sheets[0]["name"], "Goed");
}

TEST(XlsxReader, FailuresGiveTheUserTexts) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;  // written as is; empty means "build the package in parts"
    Parts parts;
    std::string text;  // the whole text, or its start when it ends in "…"
  };
  const std::string doctype =
      R"(<?xml version="1.0"?><!DOCTYPE lol [<!ENTITY a "aaaa">]><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row><c t="inlineStr"><is><t>&a;</t></is></c></row></sheetData></worksheet>)";
  const Case cases[] = {
      {"encrypted package",
       "geheim.xlsx",
       compound_file({{"EncryptionInfo", std::string(64, 'x')}, {"EncryptedPackage", std::string(64, 'y')}}),
       {},
       "Dit bestand is beveiligd met een wachtwoord"},
      {"random bytes",
       "ruis.xlsx",
       std::string("\x13\x37 geen zip hoor", 15),
       {},
       "Het werkboek is niet te lezen: …"},
      {"an xls named xlsx",
       "oud.xlsx",
       compound_file({{"Workbook", biff(0x0809, "")}}),
       {},
       "Het werkboek is niet te lezen: …"},
      {"unknown extension, unknown content",
       "notities.dat",
       "gewoon tekst",
       {},
       "Het werkboek is niet te lezen: Cannot detect file format"},
      {"no sheets", "leeg.xlsx", "", xlsx_parts({}), "Het werkboek heeft geen werkbladen met cellen"},
      {"only sheet fails", "kapot.xlsx", "", xlsx_parts({{"Kapot", "", "<worksheet><sheetData>"}}),
       "Het werkboek heeft geen werkbladen met cellen"},
      {"DTD in a sheet", "dtd.xlsx", "", xlsx_parts({{"DTD", "", doctype}}),
       "Het werkboek heeft geen werkbladen met cellen"},
      {"no workbook part", "leeg-zip.xlsx", "", Parts{{"iets.txt", "x"}}, "Het werkboek is niet te lezen: …"},
      {"missing file", "bestaat-niet.xlsx", "", {}, "Het werkboek is niet te lezen: …"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(c.name);
    if (!c.bytes.empty()) write_file(path, c.bytes);
    else if (!c.parts.empty() || c.what == std::string("no sheets")) write_zip(path, c.parts);
    auto result = read_workbook(path);
    ASSERT_FALSE(result) << c.what;
    const std::string ellipsis = "…";
    if (c.text.size() > ellipsis.size() && c.text.ends_with(ellipsis)) {
      const std::string start = c.text.substr(0, c.text.size() - ellipsis.size());
      EXPECT_TRUE(result.error().starts_with(start)) << c.what << ": " << result.error();
      EXPECT_GT(result.error().size(), start.size()) << c.what;
    } else {
      EXPECT_EQ(result.error(), c.text) << c.what;
    }
  }
}

TEST(XlsxReader, ZipEncryptedPartsAskForThePassword) {
  TempDir dir;
  const std::string path = dir.file("zipwachtwoord.xlsx");
  write_zip(path, xlsx_parts({{"Blad1", "", sheet_xml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")}}));
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), 0, &error);
  ASSERT_NE(archive, nullptr);
  const zip_int64_t index = zip_name_locate(archive, "xl/workbook.xml", 0);
  ASSERT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "geheim"), 0);
  ASSERT_EQ(zip_close(archive), 0);
  auto result = read_workbook(path);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Dit bestand is beveiligd met een wachtwoord");
}

TEST(ZipPackage, PartsAreCappedByWhatComesOut) {
  // A part that inflates beyond its cap is refused, whatever size the archive claims.
  TempDir dir;
  const std::string path = dir.file("bom.zip");
  write_zip(path, {{"groot.xml", std::string(100000, 'a')}});
  const ZipPackage package(path);
  EXPECT_EQ(package.read("GROOT.xml", 100000).size(), 100000u);  // part names ignore case
  EXPECT_THROW(package.read("groot.xml", 99999), WorkbookError);
}

}  // namespace
}  // namespace od::documents
