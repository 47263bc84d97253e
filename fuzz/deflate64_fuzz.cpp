// Deflate64 decoder: any bytes, read to the end or the first failure through a small buffer.
#include <cstddef>
#include <cstdint>

#include "archives/deflate64.hpp"

using namespace od::archives;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryReader source(data, size);
  Deflate64Reader decoder(source);
  std::uint8_t buf[777];
  std::uint64_t total = 0;
  for (;;) {
    auto r = decoder.read(buf, sizeof buf);
    if (!r || *r == 0) break;
    total += *r;
    if (total > (64u << 20)) break;  // a length code can repeat a lot; stop well before memory matters
  }
  return 0;
}
