// The Range header parser of the file route on any header and file size. A partial answer must lie inside
// the file, and a range the parser cannot read must give the whole file, never a slice it guessed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "webview/file_route.hpp"

using namespace od::webview;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t file_size;
  std::memcpy(&file_size, data, 8);
  // Small sizes matter most (empty files, one byte); huge ones test the arithmetic at the edge.
  if (data[0] & 1) file_size &= 0xffff;
  std::string_view header(reinterpret_cast<const char*>(data) + 8, size - 8);
  RangeAnswer a = parse_range(header, file_size);
  switch (a.kind) {
    case RangeAnswer::Partial:
      check(file_size > 0);
      check(a.range.first <= a.range.last && a.range.last < file_size);
      check(header.starts_with("bytes="));
      break;
    case RangeAnswer::Whole:
      check(a.range.first == 0 && a.range.last == (file_size ? file_size - 1 : 0));
      break;
    case RangeAnswer::Unsatisfiable:
      check(header.starts_with("bytes="));
      break;
  }
  return 0;
}
