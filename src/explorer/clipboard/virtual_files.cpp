/*
 * Turns files offered with their contents into real files in a destination folder. The descriptor
 * block is parsed into names, sizes and folder flags, then the contents are fetched by the same
 * index, and only after that does writing start. One byte budget is shared by all entries of a
 * paste while reading. Writing takes free names at the top level and remembers the folder claimed
 * for each first name piece, so entries that belong together end up together.
 */
#include "explorer/clipboard/virtual_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>

#include "common/fd.hpp"
#include "common/file_io.hpp"
#include "common/file_names.hpp"
#include "common/paths.hpp"
#include "common/staged_file.hpp"
#include "common/unicode.hpp"
#include "explorer/file_ops/names.hpp"

namespace od::explorer {
namespace {

constexpr auto kStyle = kNativePathStyle;
// Offsets count from the start of a record. The name takes 260 units of two bytes, and 72 + 520 =
// 592 is kFileDescriptorSize, so a name without a NUL still ends within its record.
constexpr std::size_t kNameOffset = 72;
constexpr std::size_t kNameUnits = 260;
constexpr std::uint32_t kFdAttributes = 0x4;
constexpr std::uint32_t kFdFileSize = 0x40;
constexpr std::uint32_t kAttributeDirectory = 0x10;

// Little-endian, with no bounds check: the caller guarantees that four bytes exist from `at`.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// UTF-16LE up to the first NUL or `units`.
std::string utf16_name(const Bytes& b, std::size_t at, std::size_t units) {
  // `n` counts two-byte units. Both bytes must be zero to end the name, since a plain letter such
  // as "A" (41 00) already has one zero byte.
  std::size_t n = 0;
  while (n < units && (b[at + 2 * n] | b[at + 2 * n + 1]) != 0) ++n;
  return utf16le_to_utf8(std::string_view(reinterpret_cast<const char*>(b.data() + at), 2 * n));
}

constexpr const char* kTooLargeText =
    "De bestanden op het klembord zijn te groot om te plakken (samen meer dan 1 GB)";

std::string hresult_text(std::uint32_t code) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "HRESULT(0x%08X)", code);
  return buf;
}

// Splits an offered name into path pieces that cannot climb out of the destination:
// "..\docs//a.txt" gives "docs" and "a.txt". The result is empty when nothing usable is left, and
// the caller then skips the entry.
std::vector<std::string> name_pieces(const std::string& name) {
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i <= name.size()) {
    std::size_t j = name.find_first_of("\\/", i);
    if (j == std::string::npos) j = name.size();
    std::string piece = name.substr(i, j - i);
    if (!piece.empty() && piece != "." && piece != "..") pieces.push_back(sanitize_file_name(piece));
    i = j + 1;
  }
  return pieces;
}

// The first free folder name at `wanted` or a numbered one, taken with mkdir so nothing that appeared
// meanwhile is ever used or replaced.
Result<std::string> claim_folder(const std::string& wanted) {
  ClaimedName claimed = claim_free_name(wanted, [&](const std::string& candidate) {
    return ::mkdir(candidate.c_str(), 0777) == 0 ? 0 : errno;
  });
  if (claimed.error != 0) return fail(describe_os_error(claimed.error, claimed.path));
  return std::move(claimed.path);
}

// Writes a new file that appears under the first free name at `wanted` only when whole; answers its path.
Result<std::string> write_new(const std::string& wanted, const Bytes& contents) {
  StagedFile file(wanted);
  if (int err = file.open()) return fail(describe_os_error(err, wanted));
  if (int err = write_all(file.fd(), contents.data(), contents.size()))
    return fail(describe_os_error(err, wanted));
  if (int err = file.commit(true)) return fail(describe_os_error(err, file.path()));
  // Asked of the staged file after the commit, because the name it got may differ from `wanted`
  // when that was taken.
  return file.path();
}

// Makes a folder and whatever parents it lacks. For "/d/a/b" with only "/d" present, the recursion
// stops at "/d", then makes "a" and then "b". An existing folder is fine, also through a symbolic
// link since stat follows it; anything else in its place is ENOTDIR.
Result<void> make_folders(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return ok();
    return fail(describe_os_error(ENOTDIR, path));
  }
  if (auto parent = parent_path(path, kStyle); parent && !parent->empty())
    if (auto made = make_folders(std::string(*parent)); !made) return made;
  // EEXIST is accepted because another process may have made the folder since the stat above.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return fail(describe_os_error(errno, path));
  return ok();
}

}  // namespace

Result<std::vector<VirtualFileDescriptor>> read_file_group_descriptor(const Bytes& block) {
  if (block.size() < 4) return fail("De bestandenlijst op het klembord is leeg");
  // The header count is only a claim, so it is limited by the whole records present. A block of
  // 596 bytes that announces 5 gives (596 - 4) / 592 = 1. This keeps every read below inside the
  // block and the reserve in proportion to it.
  const std::size_t count = std::min<std::size_t>(u32_at(block, 0), (block.size() - 4) / kFileDescriptorSize);
  std::vector<VirtualFileDescriptor> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 4 + i * kFileDescriptorSize;
    const std::uint32_t flags = u32_at(block, at);
    VirtualFileDescriptor d;
    d.name = utf16_name(block, at + kNameOffset, kNameUnits);
    // The attributes mean something only when their flag is set; without it the entry counts as a
    // file.
    d.is_folder = (flags & kFdAttributes) && (u32_at(block, at + 36) & kAttributeDirectory);
    // The size is stored high half first: high 1 and low 0 make 4294967296. Without the flag
    // `size` stays empty, which is not the same as a size of zero.
    if (flags & kFdFileSize)
      d.size = static_cast<std::uint64_t>(u32_at(block, at + 64)) << 32 | u32_at(block, at + 68);
    out.push_back(std::move(d));
  }
  return out;
}

Result<std::vector<VirtualFileDescriptor>> read_file_group_descriptor(VirtualFileSource& source) {
  auto block = source.descriptor_block();
  if (!block) return fail("De bestandenlijst op het klembord is niet te lezen: " + block.error());
  return read_file_group_descriptor(*block);
}

Result<VirtualFile> read_file_contents(VirtualFileSource& source, std::size_t index,
                                       const VirtualFileDescriptor& descriptor, std::uint64_t room) {
  VirtualFile file{descriptor.name, {}, descriptor.is_folder};
  if (descriptor.is_folder) return file;
  auto medium = source.contents(index);
  if (!medium) return fail("Een bestand op het klembord is niet te lezen: " + medium.error());
  switch (medium->kind) {
    case ContentsMedium::Kind::Memory: {
      Bytes& block = medium->block;
      // A memory block can be larger than the file in it, so the announced size cuts off the
      // surplus. An announced size beyond the block is ignored and the whole block is kept.
      if (descriptor.size && *descriptor.size <= block.size())
        block.resize(static_cast<std::size_t>(*descriptor.size));
      if (block.size() > room) return fail(kTooLargeText);
      file.contents = std::move(block);
      return file;
    }
    case ContentsMedium::Kind::Stream: {
      if (!medium->read) return fail("Een bestand op het klembord is leeg");
      // The announced size only reserves room; the stream is read to its end.
      if (descriptor.size && *descriptor.size <= room)
        file.contents.reserve(static_cast<std::size_t>(*descriptor.size));
      std::vector<std::uint8_t> piece(kStreamPiece, 0);
      for (;;) {
        // The source must not report more than piece.size() bytes, as `count` is used below to
        // copy out of `piece`.
        ContentsMedium::Read r = medium->read(piece.data(), piece.size());
        if (r.failure)
          return fail("Een bestand op het klembord is niet te lezen: " + hresult_text(*r.failure));
        if (r.count == 0) break;
        // An endless or huge stream would exhaust memory: stop at the cap.
        if (file.contents.size() + r.count > room) return fail(kTooLargeText);
        file.contents.insert(file.contents.end(), piece.begin(),
                             piece.begin() + static_cast<std::ptrdiff_t>(r.count));
      }
      return file;
    }
    case ContentsMedium::Kind::Other:
      break;
  }
  return fail("Dit soort bestand op het klembord wordt niet ondersteund");
}

Result<std::vector<VirtualFile>> read_virtual_files(VirtualFileSource& source, std::uint64_t cap) {
  auto descriptors = read_file_group_descriptor(source);
  if (!descriptors) return fail(descriptors.error());
  std::vector<VirtualFile> files;
  std::uint64_t held = 0;
  for (std::size_t i = 0; i < descriptors->size(); ++i) {
    // Each file is limited to what the earlier ones left over: with a cap of 100 and 60 held, the
    // next may bring 40. Since none can exceed its room, `held` stays at or below `cap` and the
    // subtraction cannot wrap.
    auto file = read_file_contents(source, i, (*descriptors)[i], cap - held);
    if (!file) return fail(file.error());
    held += file->contents.size();
    files.push_back(std::move(*file));
  }
  return files;
}

// Entries are written in list order and the first error ends the work. Items finished before it
// stay on disk, though their paths are not answered.
Result<std::vector<std::string>> write_virtual_files(const std::string& destination,
                                                     const std::vector<VirtualFile>& files,
                                                     const ProgressFn& progress) {
  std::uint64_t total = 0;
  for (const auto& f : files) total += f.contents.size();
  if (progress) progress(0, total);
  std::uint64_t done = 0;
  std::vector<std::string> created;
  std::map<std::string, std::string> top_folders;  // lower-cased first piece -> folder made for it
  for (const auto& file : files) {
    std::vector<std::string> pieces = name_pieces(file.name);
    if (pieces.empty()) continue;
    // A lone file goes straight into the destination. A folder, or a file with a path, goes
    // through the folder claimed for its first piece.
    if (pieces.size() == 1 && !file.is_folder) {
      auto made = write_new(join_path(destination, pieces[0], kStyle), file.contents);
      if (!made) return fail(made.error());
      created.push_back(display_path(*made));
    } else {
      // "Docs\a.txt" and "docs\b.txt" share the key "docs" and so one folder, spelled as in the
      // first entry. It is claimed once per call; if the destination already had a "Docs", both
      // files go into the newly numbered folder and the old one is left alone.
      const std::string key = to_lower(pieces[0]);
      auto it = top_folders.find(key);
      if (it == top_folders.end()) {
        auto made = claim_folder(join_path(destination, pieces[0], kStyle));
        if (!made) return fail(made.error());
        created.push_back(display_path(*made));
        it = top_folders.emplace(key, *made).first;
      }
      std::string target = it->second;
      // Starts at 1 because the claimed folder stands in for the first piece. For a top-level
      // folder entry nothing is added, and make_folders finds it already there.
      for (std::size_t i = 1; i < pieces.size(); ++i) target = join_path(target, pieces[i], kStyle);
      if (file.is_folder) {
        if (auto m = make_folders(target); !m) return fail(m.error());
        continue;
      }
      // The folders between need not have entries of their own, or may be listed later, so they
      // are made here when missing.
      auto parent = parent_path(target, kStyle);
      if (auto m = make_folders(std::string(parent.value_or(destination))); !m) return fail(m.error());
      // Two entries with the same inner path keep both, like everything else here.
      if (auto made = write_new(target, file.contents); !made) return fail(made.error());
    }
    done += file.contents.size();
    if (progress) progress(done, total);
  }
  return created;
}

Result<std::vector<std::string>> paste_virtual_files(const std::string& destination,
                                                     VirtualFileSource& source, const ProgressFn& progress) {
  auto files = read_virtual_files(source);
  if (!files) return fail(files.error());
  return write_virtual_files(destination, *files, progress);
}

}  // namespace od::explorer
