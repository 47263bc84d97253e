// Files offered by another program with their contents and no path on disk (a mail attachment, a file
// out of a compressed folder): the "FileGroupDescriptorW" list with one "FileContents" item per entry.
// All contents are read into memory before anything is written, so a read failure leaves the destination
// as it was. No program on this system offers them; the parser and the writer stay for the formats' sake.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "explorer/transfer/transfer_engine.hpp"

namespace od::explorer {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kFileDescriptorSize = 592;
inline constexpr std::size_t kStreamPiece = 262144;
// What one paste may hold in memory at once.
inline constexpr std::uint64_t kVirtualPasteCap = std::uint64_t{1} << 30;

struct VirtualFileDescriptor {
  std::string name;
  bool is_folder = false;
  std::optional<std::uint64_t> size;
};

struct VirtualFile {
  std::string name;
  Bytes contents;
  bool is_folder = false;
};

// One entry's bytes as the offering program hands them over: a memory block, a stream, or a medium we do
// not read.
struct ContentsMedium {
  enum class Kind { Memory, Stream, Other };
  struct Read {
    std::size_t count = 0;                 // 0 ends the stream
    std::optional<std::uint32_t> failure;  // the system's code of a failed read
  };
  Kind kind = Kind::Memory;
  Bytes block;                                                  // Memory; empty when it could not be locked
  std::function<Read(std::uint8_t* into, std::size_t n)> read;  // Stream; none when the stream is missing
};

// The offered list; both reads answer the system's error text on failure.
class VirtualFileSource {
 public:
  virtual ~VirtualFileSource() = default;
  virtual Result<Bytes> descriptor_block() = 0;
  virtual Result<ContentsMedium> contents(std::size_t index) = 0;
};

// The records of a FILEGROUPDESCRIPTORW block: the smaller of the header count and what fits.
Result<std::vector<VirtualFileDescriptor>> read_file_group_descriptor(const Bytes& block);
Result<std::vector<VirtualFileDescriptor>> read_file_group_descriptor(VirtualFileSource& source);

// `index` counts every entry, folders included. A folder asks nothing of the source.
Result<VirtualFile> read_file_contents(VirtualFileSource& source, std::size_t index,
                                       const VirtualFileDescriptor& descriptor,
                                       std::uint64_t room = kVirtualPasteCap);

// Every entry with its contents, or the first error; more than `cap` bytes in all is refused.
Result<std::vector<VirtualFile>> read_virtual_files(VirtualFileSource& source,
                                                    std::uint64_t cap = kVirtualPasteCap);

// Writes the entries into `destination` (an existing folder); answers the top-level items made (display
// paths, in the order made). Names are split at "\" and "/", "", "." and ".." are dropped and every piece
// is made safe; top-level items take a free name, entries sharing a first folder (in any case) share it.
Result<std::vector<std::string>> write_virtual_files(const std::string& destination,
                                                     const std::vector<VirtualFile>& files,
                                                     const ProgressFn& progress);

Result<std::vector<std::string>> paste_virtual_files(const std::string& destination,
                                                     VirtualFileSource& source, const ProgressFn& progress);

}  // namespace od::explorer
