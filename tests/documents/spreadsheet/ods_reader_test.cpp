#include <gtest/gtest.h>

#include "common/json.hpp"
#include "documents/spreadsheet/read_workbook.hpp"
#include "workbook_fixtures.hpp"

namespace od::documents {
namespace {

using namespace fixtures;

std::string content_xml(const std::string& styles, const std::string& tables) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
         R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
         R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
         R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
         R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
         R"( xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0">)"
         R"(<office:automatic-styles>)" +
         styles + R"(</office:automatic-styles><office:body><office:spreadsheet>)" + tables +
         R"(</office:spreadsheet></office:body></office:document-content>)";
}

Parts ods_parts(const std::string& content, const std::string& manifest = {}) {
  Parts parts{{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}};
  if (!manifest.empty()) parts.emplace_back("META-INF/manifest.xml", manifest);
  return parts;
}

// The first cell of a one-row sheet, as the preview shows it; a number follows so that an empty cell keeps
// its place.
std::string first_cell_shown(const std::string& path, const std::string& cell) {
  const std::string table = R"(<table:table table:name="Blad1"><table:table-row>)" + cell +
                            R"(<table:table-cell office:value-type="float" office:value="1"/>)"
                            "</table:table-row></table:table>";
  write_zip(path, ods_parts(content_xml("", table)));
  return read_json(path)[0]["rows"][0][0].dump();
}

TEST(OdsReader, CellTypesAndText) {
  TempDir dir;
  const std::string table =
      R"(<table:table table:name="Typen"><table:table-column table:number-columns-repeated="16384"/>)"
      R"(<table:table-row>)"
      R"(<table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="percentage" office:value="0.25"/>)"
      R"(<table:table-cell office:value-type="date" office:date-value="2024-03-05T14:30:15"/>)"
      R"(<table:table-cell office:value-type="time" office:time-value="PT14H30M15S"/>)"
      R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"/>)"
      R"(<table:table-cell office:value-type="boolean" office:boolean-value="false"/>)"
      R"(<table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell>)"
      R"(</table:table-row><table:table-row>)"
      R"(<table:table-cell office:value-type="string"><text:p>een<text:s text:c="3"/>twee<text:tab/>drie</text:p><text:p><text:span>tweede</text:span> <text:a>regel</text:a><text:line-break/>eind</text:p>)"
      R"(<office:annotation><text:p>opmerking</text:p></office:annotation></table:table-cell>)"
      R"(<table:table-cell office:value-type="string" office:string-value="uit attribuut"><text:p>genegeerd</text:p></table:table-cell>)"
      R"(<table:table-cell><text:p>zonder type</text:p></table:table-cell>)"
      R"(</table:table-row></table:table>)";
  const std::string path = dir.file("typen.ods");
  write_zip(path, ods_parts(content_xml("", table)));
  const od::Json sheets = read_json(path);
  ASSERT_TRUE(sheets.is_array()) << sheets;
  EXPECT_EQ(sheets[0]["rows"][0].dump(),
            R"([3.0,0.25,"2024-03-05T14:30:15","PT14H30M15S","WAAR","ONWAAR","#DIV/0!"])");
  EXPECT_EQ(
      sheets[0]["rows"][1].dump(),
      "[\"een   twee\\tdrie\\ntweede regel\\neind\",\"uit attribuut\",\"zonder type\",null,null,null,null]");
  EXPECT_EQ(sheets[0]["totalColumns"], 7);
}

TEST(OdsReader, AFormulaWithoutAResultIsNoFigure) {
  // odfpy writes a formula without computing it: no value at all, or no value type either.
  TempDir dir;
  const std::string table =
      R"(<table:table table:name="Kas"><table:table-row>)"
      R"x(<table:table-cell table:formula="of:=SUM([.B2:.B4])" office:value-type="float"/>)x"
      R"(<table:table-cell table:formula="of:=[.B2]*2"/>)"
      R"(<table:table-cell table:formula="of:=[.B2]*0" office:value-type="float" office:value="0"/>)"
      R"(<table:table-cell table:formula="of:=&quot;&quot;" office:value-type="string" office:string-value=""/>)"
      R"(<table:table-cell/><table:table-cell office:value-type="float"/>)"
      R"(</table:table-row></table:table>)";
  const std::string path = dir.file("formules.ods");
  write_zip(path, ods_parts(content_xml("", table)));
  EXPECT_EQ(read_json(path)[0]["rows"][0].dump(),
            R"(["formule niet berekend","formule niet berekend",0.0,""])");
}

TEST(OdsReader, ACellWithoutValueTypeShowsItsTextAsText) {
  // odfpy's TableCell() and files made by hand or by XSLT (an auditfile turned into a workbook) write
  // cells with only a paragraph. LibreOffice reads them as text, digits and all: "0132" keeps its zero
  // and "1234.56" stays text. A formula, a note or an empty paragraph adds nothing.
  struct Case {
    const char* cell;
    const char* shown;
  };
  const Case cases[] = {
      {R"(<table:table-cell table:style-name="ce1"><text:p>Omschrijving</text:p></table:table-cell>)",
       R"("Omschrijving")"},
      {R"(<table:table-cell><text:p>1234.56</text:p></table:table-cell>)", R"("1234.56")"},
      {R"(<table:table-cell><text:p>0132</text:p></table:table-cell>)", R"("0132")"},
      {R"(<table:table-cell><text:p>a</text:p><text:p>b<text:s/> </text:p></table:table-cell>)",
       R"("a\nb  ")"},
      {R"(<table:covered-table-cell><text:p>onder</text:p></table:covered-table-cell>)", R"("onder")"},
      {R"(<table:table-cell table:formula="of:=1+1"><text:p>2</text:p></table:table-cell>)",
       R"("formule niet berekend")"},
      {R"(<table:table-cell><office:annotation><text:p>notitie</text:p></office:annotation></table:table-cell>)",
       "null"},
      {R"(<table:table-cell><text:p/></table:table-cell>)", "null"},
  };
  TempDir dir;
  for (const auto& c : cases)
    EXPECT_EQ(first_cell_shown(dir.file("zonder-type.ods"), c.cell), c.shown) << c.cell;
}

TEST(OdsReader, OnlyTheCellsOwnParagraphsAreItsText) {
  // LibreOffice anchors shapes and text boxes to a cell by writing them inside it; their paragraphs, a list's
  // and a footnote's are not the cell's text, typed or not.
  struct Case {
    const char* cell;
    const char* shown;
  };
  const Case cases[] = {
      {R"(<table:table-cell><draw:custom-shape draw:name="Pijl"><text:p>zie hier</text:p></draw:custom-shape></table:table-cell>)",
       "null"},
      {R"(<table:table-cell office:value-type="string"><text:p>cel</text:p><draw:frame><draw:text-box><text:p>kader</text:p></draw:text-box></draw:frame></table:table-cell>)",
       R"("cel")"},
      {R"(<table:table-cell><draw:frame><draw:image><text:p/></draw:image></draw:frame></table:table-cell>)",
       "null"},
      {R"(<table:table-cell office:value-type="string"><text:p>a</text:p><text:list><text:list-item><text:p>b</text:p></text:list-item></text:list><text:p>c</text:p></table:table-cell>)",
       R"("a\nc")"},
      {R"(<table:table-cell office:value-type="string"><text:p>in<text:note><text:note-body><text:p>voet</text:p></text:note-body></text:note>p</text:p></table:table-cell>)",
       R"("inp")"},
  };
  TempDir dir;
  for (const auto& c : cases) EXPECT_EQ(first_cell_shown(dir.file("vormen.ods"), c.cell), c.shown) << c.cell;
}

TEST(OdsReader, ATypedCellWithoutItsValueShowsItsText) {
  // The shape of a retail report exporter's ods: numbers, dates and percentages typed but written only as
  // localised text, under merged cells. LibreOffice reads each as 0; the text is what the writer shows.
  TempDir dir;
  const std::string table =
      R"(<table:table table:name="Planilha1"><table:table-row>)"
      R"(<table:table-cell table:number-columns-spanned="1" table:number-rows-spanned="3" office:value-type="float"><text:p>7152</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="date"><text:p>01/09/2026</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="float"><text:p>4.131,79</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="percentage"><text:p>0,90%</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="currency" office:currency="BRL"><text:p>R$ 12,50</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="boolean"><text:p>VERDADEIRO</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="float" office:value="111"><text:p>111</text:p></table:table-cell>)"
      R"(</table:table-row></table:table>)";
  const std::string path = dir.file("vendas.ods");
  write_zip(path, ods_parts(content_xml("", table)));
  EXPECT_EQ(read_json(path)[0]["rows"][0].dump(),
            R"(["7152","01/09/2026","4.131,79","0,90%","R$ 12,50","VERDADEIRO",111.0])");
}

TEST(OdsReader, AValueThatIsNoPlainNumberShowsTheText) {
  // A number written localised into the value itself reads as its first digits in LibreOffice (1.234 for
  // "1.234,56", 21 for "21%"); the text the writer shows is what is certain. Spaces around a number and a
  // plus sign still read as the number.
  struct Case {
    const char* cell;
    const char* shown;
  };
  const Case cases[] = {
      {R"(office:value-type="currency" office:currency="EUR" office:value="1.234,56"><text:p>€ 1.234,56</text:p>)",
       R"("€ 1.234,56")"},
      {R"(office:value-type="float" office:value="1,5"><text:p>1,5</text:p>)", R"("1,5")"},
      {R"(office:value-type="percentage" office:value="21%"><text:p>21%</text:p>)", R"("21%")"},
      {R"(office:value-type="float" office:value="12abc">)", R"("12abc")"},
      {R"(office:value-type="float" office:value=" 12.5 "><text:p>12,5</text:p>)", "12.5"},
      {R"(office:value-type="float" office:value="+3"><text:p>3</text:p>)", "3.0"},
      {R"(office:value-type="float" office:value="-1250.5"><text:p>-1.250,50</text:p>)", "-1250.5"},
  };
  TempDir dir;
  const std::string path = dir.file("export.ods");
  for (const auto& c : cases) {
    const std::string table =
        std::string(R"(<table:table table:name="Export"><table:table-row><table:table-cell )") + c.cell +
        "</table:table-cell></table:table-row></table:table>";
    write_zip(path, ods_parts(content_xml("", table)));
    EXPECT_EQ(read_json(path)[0]["rows"][0][0].dump(), c.shown) << c.cell;
  }
  // An empty value without text is no cell.
  write_zip(
      path,
      ods_parts(content_xml(
          "",
          R"(<table:table table:name="Export"><table:table-row>)"
          R"(<table:table-cell office:value-type="float" office:value=""/>)"
          R"(<table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>)")));
  EXPECT_EQ(read_json(path)[0]["rows"][0].dump(), "[null,1.0]");
}

TEST(OdsReader, RepeatsAreNeverExpanded) {
  TempDir dir;
  const std::string styles =
      R"(<style:style style:name="ta1" style:family="table"><style:table-properties table:display="true"/></style:style>)"
      R"(<style:style style:name="ta2" style:family="table"><style:table-properties table:display="false"/></style:style>)"
      R"(<style:style style:name="ce1" style:family="table-cell"><style:table-properties table:display="false"/></style:style>)";
  const std::string tables =
      // Trailing empty rows and columns repeated to the sheet's end, as LibreOffice writes them.
      R"(<table:table table:name="Zichtbaar" table:style-name="ta1"><table:table-row>)"
      R"(<table:table-cell table:number-columns-repeated="2"/>)"
      R"(<table:table-cell office:value-type="float" office:value="1"/>)"
      R"(<table:covered-table-cell table:number-columns-repeated="2"/>)"
      R"(<table:table-cell office:value-type="string" table:number-columns-repeated="2"><text:p>x</text:p></table:table-cell>)"
      R"(<table:table-cell table:number-columns-repeated="16377"/></table:table-row>)"
      R"(<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
      R"(<table:table-row><table:table-cell table:number-columns-repeated="16384"/></table:table-row></table:table>)"
      // A filled row repeated a million times: totals count it, the block stops at 2,000 rows.
      R"(<table:table table:name="Verborgen" table:style-name="ta2"><table:table-row table:number-rows-repeated="1000000">)"
      R"(<table:table-cell table:number-columns-repeated="300" office:value-type="float" office:value="7"/></table:table-row></table:table>)"
      R"(<table:table table:name="Leeg" table:style-name="ce1"><table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="1024"/></table:table-row></table:table>)";
  const std::string path = dir.file("herhaald.ods");
  write_zip(path, ods_parts(content_xml(styles, tables)));
  const od::Json sheets = read_json(path);
  ASSERT_EQ(sheets.size(), 3u) << sheets;
  EXPECT_EQ(sheets[0]["hidden"], false);
  EXPECT_EQ(sheets[0]["rows"].dump(), R"([[null,null,1.0,null,null,"x","x"]])");
  EXPECT_EQ(sheets[0]["totalRows"], 1);
  EXPECT_EQ(sheets[0]["totalColumns"], 7);
  EXPECT_EQ(sheets[1]["hidden"], true);
  EXPECT_EQ(sheets[1]["rows"].size(), 2000u);
  EXPECT_EQ(sheets[1]["rows"][1999].size(), 100u);
  EXPECT_EQ(sheets[1]["totalRows"], 1000000);
  EXPECT_EQ(sheets[1]["totalColumns"], 300);
  EXPECT_EQ(sheets[2].dump(), R"({"name":"Leeg","hidden":false,"rows":[],"totalRows":0,"totalColumns":0})");
}

TEST(OdsReader, Failures) {
  TempDir dir;
  const std::string encrypted_manifest =
      R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
      R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml">)"
      R"(<manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="x"/></manifest:file-entry></manifest:manifest>)";
  struct Case {
    const char* what;
    Parts parts;
    std::string start;
  };
  const Case cases[] = {
      {"password", ods_parts("versleuteld", encrypted_manifest),
       "Dit bestand is beveiligd met een wachtwoord"},
      {"no tables", ods_parts(content_xml("", "")), "Het werkboek heeft geen werkbladen met cellen"},
      {"broken XML", ods_parts(content_xml("", "<table:table>")),
       "Het werkboek is niet te lezen: ongeldige XML"},
      {"no content", Parts{{"mimetype", "x"}}, "Het werkboek is niet te lezen: "},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("fout.ods");
    write_zip(path, c.parts);
    auto result = read_workbook(path);
    ASSERT_FALSE(result) << c.what;
    EXPECT_TRUE(result.error().starts_with(c.start)) << c.what << ": " << result.error();
  }
}

}  // namespace
}  // namespace od::documents
