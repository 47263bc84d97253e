// ods reader: the input is the content.xml of an otherwise well-formed OpenDocument package.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/documents/spreadsheet/workbook_fixtures.hpp"

using namespace od::documents;
using namespace od::documents::fixtures;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempDir kDir;
  static const std::string kPath = kDir.file("fuzz.ods");
  write_zip(kPath, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                    {"content.xml", std::string(reinterpret_cast<const char*>(data), size)}});
  auto result = read_workbook(kPath);
  if (result) (void)od::Json(result.value()).dump();
  return 0;
}
