// ZIP extraction path: any bytes as a .zip file, listed whole and with a cap (our own directory walk against
// the library's), then extracted into an empty folder. Nothing may land outside it, and the capped listing
// must agree with the whole one wherever both read the archive.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"

using namespace od::archives;

namespace {

std::string make_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "od-fuzz-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  return tmpl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string kRoot = make_dir();
  static const std::string kZip = kRoot + "/fuzz.zip";
  static const std::string kTarget = kRoot + "/uit";
  std::ofstream(kZip, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

  auto whole = list_archive(kZip, ArchiveKind::Zip, std::nullopt);
  auto head = list_archive(kZip, ArchiveKind::Zip, std::nullopt, 2);
  if (whole && head) {
    if (head->count != whole->entries.size()) std::abort();
    for (std::size_t i = 0; i < head->entries.size(); ++i)
      if (head->entries[i].name != whole->entries[i].name) std::abort();
  }

  std::filesystem::remove_all(kTarget);
  std::filesystem::create_directory(kTarget);
  ExtractOptions options;
  options.target = kTarget;
  options.password = (size & 1) ? std::optional<std::string>("geheim") : std::nullopt;
  ExtractLimits limits;
  limits.min_bytes = 4 << 20;  // a bomb stops soon
  limits.ratio = 10;
  (void)extract_archive_to(kZip, options, nullptr, limits);
  // Everything written stays below the target.
  for (const auto& entry : std::filesystem::directory_iterator(kRoot)) {
    const std::string name = entry.path().filename();
    if (name != "fuzz.zip" && name != "uit") std::abort();
  }
  return 0;
}
