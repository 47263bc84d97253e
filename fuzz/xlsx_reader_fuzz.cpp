// xlsx reader: the first byte chooses which XML part of an otherwise well-formed package the rest of the
// input replaces (workbook, styles, shared strings, or one of the two sheets).
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/documents/spreadsheet/workbook_fixtures.hpp"

using namespace od::documents;
using namespace od::documents::fixtures;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempDir kDir;
  static const std::string kPath = kDir.file("fuzz.xlsx");
  if (size == 0) return 0;
  const std::string strings =
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>a</t></si>)"
      R"(<si><r><t>b</t></r><rPh><t>c</t></rPh></si></sst>)";
  Parts parts = xlsx_parts({{"Blad1", "", sheet_xml(R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)")},
                            {"Blad2", "hidden", sheet_xml(R"(<row><c s="1"><v>45356</v></c></row>)")}},
                           strings, styles_xml({0, 14}));
  static const char* const kTargets[] = {"xl/workbook.xml", "xl/styles.xml", "xl/sharedStrings.xml",
                                         "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"};
  const std::string target = kTargets[data[0] % 5];
  for (auto& [name, content] : parts)
    if (name == target) content.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  write_zip(kPath, parts);
  auto result = read_workbook(kPath);
  if (result) (void)od::Json(result.value()).dump();
  return 0;
}
