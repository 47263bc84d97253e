// xlsb reader: the first byte chooses which BIFF12 part of an otherwise well-formed package the
// rest of the input replaces (workbook, styles, shared strings or the sheet).
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/documents/spreadsheet/workbook_fixtures.hpp"

using namespace od::documents;
using namespace od::documents::fixtures;

namespace {

std::string wide(const std::string& s) {
  return Bytes().u32(static_cast<std::uint32_t>(s.size())).utf16(s).data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempDir kDir;
  static const std::string kPath = kDir.file("fuzz.xlsb");
  if (size == 0) return 0;
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string parts[4] = {
      biff12(153, Bytes().u32(0).data) +
          biff12(156, Bytes().u32(0).u32(1).raw(wide("rId1")).raw(wide("Blad1")).data),
      biff12(617, "") + biff12(47, Bytes().u16(0).u16(14).data) + biff12(618, ""),
      biff12(19, Bytes().u8(0).raw(wide("tekst")).data),
      biff12(0, Bytes().u32(0).data) + biff12(7, Bytes().u32(0).u32(0).u32(0).data),
  };
  parts[data[0] % 4] = std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  write_zip(kPath, {{"_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"" + rel +
                                        "/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"},
                    {"xl/_rels/workbook.bin.rels",
                     "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                         "/worksheet\" Target=\"sheet1.bin\"/>"
                         "<Relationship Id=\"rId2\" Type=\"" +
                         rel +
                         "/styles\" Target=\"styles.bin\"/>"
                         "<Relationship Id=\"rId3\" Type=\"" +
                         rel + "/sharedStrings\" Target=\"strings.bin\"/></Relationships>"},
                    {"xl/workbook.bin", parts[0]},
                    {"xl/styles.bin", parts[1]},
                    {"xl/strings.bin", parts[2]},
                    {"xl/sheet1.bin", parts[3]}});
  auto result = read_workbook(kPath);
  if (result) (void)od::Json(result.value()).dump();
  return 0;
}
