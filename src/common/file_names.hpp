// File names: making a name safe for Windows (these files travel to Windows colleagues and shares), and
// finding a free name "stem (n).ext" beside an existing item. Prefer create_unique_file, which takes the
// name with an exclusive create, over unique_target_path followed by a create: two writers can get the
// same answer from the latter.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/paths.hpp"
#include "common/result.hpp"

namespace od {

// Forbidden characters (" * / : < > ? \ | and controls below 32) become "_", trailing dots and spaces go,
// a reserved device stem (CON, PRN, AUX, NUL, COM1-9, LPT1-9) gets "_" in front. Never empty.
std::string sanitize_file_name(std::string_view name);

// "archief.tar.gz" -> ("archief.tar", "gz"); ".profile" and ".." -> whole stem, no extension;
// "nota." -> ("nota", "") — an empty extension that still counts.
struct StemAndExtension {
  std::string stem;
  std::optional<std::string> extension;
};
StemAndExtension split_stem_extension(std::string_view name);

// The n-th free-name candidate for path: parent + "{stem} ({n}){.ext}".
std::string numbered_candidate(std::string_view path, int n, PathStyle style = native_path_style);

// path itself when nothing is there (any metadata failure counts as free), else the first numbered
// candidate (n = 2, 3, ...) that does not exist. It only looks; nothing is created.
std::string unique_target_path(std::string_view path);

// An open, newly created, empty file at path or at the first numbered candidate that could be created
// exclusively (O_CREAT|O_EXCL, so an existing file or link is never opened or truncated).
class UniqueFile {
 public:
  UniqueFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  UniqueFile(UniqueFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.release()) {}
  UniqueFile& operator=(UniqueFile&& other) noexcept;
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;
  ~UniqueFile();

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // Hands the descriptor to the caller, who closes it.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Fails (with the Dutch file-error text for the candidate) on any error other than "exists".
Result<UniqueFile> create_unique_file(std::string_view path, unsigned mode = 0666);

}  // namespace od
