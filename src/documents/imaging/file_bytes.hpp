// The whole of an image file in memory, refused as soon as it proves larger than the cap.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace od::documents {

struct FileBytes {
  std::vector<std::uint8_t> bytes;
  int error = 0;           // errno of a failed open or read
  bool too_large = false;  // over the cap; nothing more was read
};

FileBytes read_file_bytes(const std::string& path, std::uint64_t max_bytes);

}  // namespace od::documents
