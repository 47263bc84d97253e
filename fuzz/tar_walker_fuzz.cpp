// TAR walker: any bytes, plain and as the body of a gzip stream; every entry's data is read to the end.
#include <cstddef>
#include <cstdint>

#include "archives/tar_walker.hpp"

using namespace od::archives;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (bool gz : {false, true}) {
    MemoryReader source(data, size);
    (void)walk_tar_file(source, gz, [](const TarEntry&, ByteReader& body) -> od::Result<void> {
      std::uint8_t buf[4096];
      for (;;) {
        auto r = body.read(buf, sizeof buf);
        if (!r) return od::fail(r.error());
        if (*r == 0) return od::ok();
      }
    });
  }
  return 0;
}
