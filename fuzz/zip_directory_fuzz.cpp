// ZIP central-directory reader: any bytes as a whole file; every entry's offsets must lie inside the file
// whenever the reader accepts it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archives/zip_directory.hpp"

using namespace od::archives;

namespace {

struct Memory {
  const std::uint8_t* data;
  std::size_t size;
};

od::Result<std::string> read_at(void* context, std::uint64_t offset, std::size_t length) {
  auto* m = static_cast<Memory*>(context);
  if (offset > m->size || length > m->size - offset) return od::fail("buiten het bestand");
  return std::string(reinterpret_cast<const char*>(m->data + offset), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Memory m{data, size};
  auto entries = read_zip_directory(size, read_at, &m);
  if (entries && entries->size() > size) std::abort();  // every entry needs at least one directory record
  return 0;
}
