// xls reader: the first byte chooses whether the rest is a whole file (the compound-file layer)
// or the Workbook stream inside a well-formed compound file (the BIFF8 records).

#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/documents/spreadsheet/workbook_fixtures.hpp"

using namespace od::documents;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fixtures::TempDir kDir;
  static const std::string kPath = kDir.file("fuzz.xls");
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  fixtures::write_file(kPath, (data[0] & 1) != 0 ? fixtures::compound_file({{"Workbook", rest}}) : rest);
  auto result = read_workbook(kPath);
  if (result) (void)od::Json(result.value()).dump();
  return 0;
}
