#pragma once
// Random access to a PDF through its cross-reference sections, so that a
// check can be stored in a large file without reading all of it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace od::vat {

class PdfFileReader {
 public:
  PdfFileReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t size() const { return size_; }
  // The bytes [offset, offset + length) cut at the end of the file; nothing on a read error.
  std::optional<std::string> read(std::uint64_t offset, std::uint64_t length) const;

 private:
  int fd_;
  std::uint64_t size_;
};

struct XrefEntry {
  unsigned type;         // 0 free, 1 at an offset, 2 inside an object stream
  std::uint64_t second;  // offset, or the object stream's number
  std::uint64_t third;   // generation, or the index in the object stream
};

class PdfXref {
 public:
  PdfXref(const PdfFileReader& file, std::uint64_t last_section) : file_(file), last_section_(last_section) {}

  // The newest entry for an object, following /Prev (and /XRefStm of hybrid files).
  std::optional<XrefEntry> find(std::uint32_t number) const;
  // The "<<...>>" text of the object's current definition, when it is a dictionary.
  std::optional<std::string> object_dict(std::uint32_t number, std::uint16_t generation) const;

 private:
  struct SectionResult {
    std::optional<XrefEntry> entry;
    std::optional<std::uint64_t> prev;
    std::optional<std::uint64_t> xref_stream;  // hybrid files
    bool ok = false;
  };
  SectionResult classic_section(std::uint64_t offset, std::uint32_t number) const;
  SectionResult stream_section(std::uint64_t offset, std::uint32_t number) const;
  SectionResult section(std::uint64_t offset, std::uint32_t number) const;

  const PdfFileReader& file_;
  std::uint64_t last_section_;
};

// zlib data to bytes, at most 64 MiB of output; nothing on an inflate error.
std::optional<std::string> inflate_capped(std::string_view data);

}  // namespace od::vat
