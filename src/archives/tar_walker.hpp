// A TAR walker: reads 512-byte headers, applies GNU 'L' and 'K' long names and the PAX records that change
// an entry's layout ("path", "linkpath", "size", and "mtime") to the entry they precede, and hands every
// other entry (with its type byte) to a visitor together with a reader of its data.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archives/byte_reader.hpp"
#include "common/result.hpp"

namespace od::archives {

struct TarEntry {
  std::string name;                   // as stored (before "\" becomes "/")
  char type = '0';                    // '\0' is reported as '0'
  std::optional<std::uint64_t> size;  // none when the size field cannot be parsed
  std::optional<std::int64_t> mtime;  // seconds since 1970, none when unparseable
  std::string link_name;              // the target of a link entry
};

// A failure of the visitor ends the walk with its text unchanged; walk failures are the walker's own
// description (the caller wraps them as "Het TAR-archief is niet te lezen: {}").
struct TarWalkError {
  bool from_visitor = false;
  std::string text;
};

using TarVisitor = std::function<Result<void>(const TarEntry&, ByteReader& data)>;
std::optional<TarWalkError> walk_tar(ByteReader& source, const TarVisitor& visit);

// The same over a file, through a gzip decoder (first member) when `gz`.
std::optional<TarWalkError> walk_tar_file(ByteReader& file, bool gz, const TarVisitor& visit);

// Octal text or the base-256 form of numeric header fields.
std::optional<std::uint64_t> parse_tar_number(const char* field, std::size_t length);

}  // namespace od::archives
