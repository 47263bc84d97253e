// A statement file read for the bank view: any bytes, as the head of a file of any size. The answer must be
// null, a statement record that serialises, or a refusal; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bookkeeping/bank/statement_reading.hpp"

using namespace od::bookkeeping::bank;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte says whether the bytes are the whole file or its head.
  const bool head = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto read = read_statement_bytes(bytes, head ? bytes.size() + 100 : bytes.size());
  if (read && !read->is_null()) {
    if (!read->contains("statements") || !(*read)["statements"].is_array()) std::abort();
    (void)read->dump(-1, ' ', false, od::Json::error_handler_t::replace);
  }
  return 0;
}
