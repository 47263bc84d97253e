// Reading a conversion's source whole and writing its result beside it under a free name: the blocks every
// conversion shares (images to JPEG, bank statements both ways).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "common/staged_file.hpp"
#include "common/user_file.hpp"

namespace od {

// Larger sources are refused: a multi-gigabyte file picked by mistake must not exhaust memory.
inline constexpr std::size_t kMaxInputBytes = 512u * 1024u * 1024u;

// "Bestand niet gevonden: P", "Geen toegang tot P", "Kan P niet lezen: ..." with the path as received.
Result<std::string> read_input_file(const std::string& path);

// The source opened for reading, with the same texts as read_input_file.
Result<UserFile> open_input_file(const std::string& path);

// The source path with its extension replaced by `extension` (a leading dot does not start one).
std::string replace_extension(std::string_view source, std::string_view extension);

// A result being written beside its source, created exclusively under the first free name ("x.xml",
// "x (2).xml", ...). Unless commit() succeeds the file is removed again, so a failed conversion leaves no
// partial file. The errors read "Kan P niet opslaan: ...".
class FileBesideSource {
 public:
  static Result<FileBesideSource> create(const std::string& source, std::string_view extension);

  Result<void> write(std::string_view bytes);
  // Closes the file; returns its path.
  Result<std::string> commit();

 private:
  explicit FileBesideSource(UniqueFile file) : file_(std::move(file)) {}
  UniqueFile file_;
};

// Creates the file exclusively under the first free name ("x.xml", "x (2).xml", ...) and writes the bytes;
// a failed write removes the partial file. Returns the created path.
Result<std::string> write_beside_source(const std::string& source, std::string_view extension,
                                        std::string_view bytes);

}  // namespace od
