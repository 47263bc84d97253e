// The mount table parser and its escape decoders on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/mount_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& m : od::platform::parse_mountinfo(text)) {
    if (m.mount_point.size() > size) __builtin_trap();  // decoding never grows a field
  }
  od::platform::decode_hex_escapes(text);
  return 0;
}
