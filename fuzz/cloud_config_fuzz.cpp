// The cloud clients' files (Dropbox info.json, Nextcloud/ownCloud configuration) and the folder pipeline.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "explorer/cloud_folders.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto candidates = od::explorer::sync_client_candidates(text, "Nextcloud");
  auto dropbox = od::explorer::dropbox_candidates(text);
  candidates.insert(candidates.end(), dropbox.begin(), dropbox.end());
  auto all = [](const std::string&) { return true; };
  od::explorer::select_cloud_folders(candidates, od::PathStyle::Posix, all);
  od::explorer::select_cloud_folders(candidates, od::PathStyle::Windows, all);
  return 0;
}
