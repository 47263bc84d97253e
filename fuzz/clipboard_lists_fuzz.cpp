// File lists from other programs: any bytes as a FILEGROUPDESCRIPTORW block (the count never exceeds what
// fits, names are valid UTF-8) and as a gnome-copied-files or uri-list body (every path is absolute).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/unicode.hpp"
#include "explorer/clipboard/virtual_files.hpp"
#include "platform/clipboard.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const od::explorer::Bytes block(data, data + size);
  auto descriptors = od::explorer::read_file_group_descriptor(block);
  if (descriptors) {
    if (size < 4 || descriptors->size() > (size - 4) / od::explorer::kFileDescriptorSize) std::abort();
    for (const auto& d : *descriptors)
      if (!od::is_valid_utf8(d.name)) std::abort();
  } else if (size >= 4) {
    std::abort();
  }
  const std::string body(reinterpret_cast<const char*>(data), size);
  for (bool gnome : {true, false})
    for (const auto& p : od::platform::parse_copied_files(body, gnome).paths)
      if (p.empty() || p[0] != '/') std::abort();
  return 0;
}
