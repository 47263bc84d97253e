// WinZip AES entries: checking an entry's authentication code ourselves. The ZIP library also checks a CRC
// that AE-2 entries do not store (it is 0), which fails every stored AE-2 entry; with the code verified
// here, that one failure can be set aside.
#pragma once
#include <string>

#include "archives/zip_directory.hpp"
#include "common/result.hpp"

namespace od::archives {

// True when the entry's data, read raw from `fd`, carries the authentication code that `password` gives.
Result<bool> winzip_aes_authentic(int fd, const ZipDirEntry& entry, const std::string& password);

}  // namespace od::archives
