#pragma once
// Read-only access to the parts of a ZIP package (OOXML, ODS), with a size cap on every part.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct zip;
struct zip_file;

namespace od::documents {

class ZipPackage {
 public:
  explicit ZipPackage(const std::string& path);  // throws WorkbookError
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // The stored name of a part, matched without regard to case (OOXML part names ignore case).
  std::optional<std::string> find(std::string_view name) const;
  std::string read(std::string_view name, std::size_t cap) const;
  // Hands the part to `sink` in chunks; throws once more than `cap` bytes came out.
  void stream(std::string_view name, std::size_t cap,
              const std::function<void(const char*, std::size_t)>& sink) const;

 private:
  friend class ZipPartReader;
  zip* archive_ = nullptr;
};

// Pulls a part's bytes on demand, for the binary record readers.
class ZipPartReader {
 public:
  ZipPartReader(const ZipPackage& package, std::string_view name, std::size_t cap);
  ~ZipPartReader();
  ZipPartReader(const ZipPartReader&) = delete;
  ZipPartReader& operator=(const ZipPartReader&) = delete;
  // Reads up to n bytes; fewer only at the end of the part.
  std::size_t read(void* out, std::size_t n);

 private:
  zip_file* file_ = nullptr;
  std::size_t cap_;
  std::size_t done_ = 0;
};

inline constexpr std::size_t kSmallPartCap = std::size_t{64} << 20;
inline constexpr std::size_t kStringsPartCap = std::size_t{512} << 20;
inline constexpr std::size_t kSheetPartCap = std::size_t{2} << 30;

}  // namespace od::documents
