/*
 * Works out which kind of archive a path holds, then turns that kind into a Listing through the
 * reader that fits it. Detection trusts the leading bytes first and the name second; list_archive
 * takes the kind from its caller and does not detect again. TAR and GZ are listed here, while ZIP,
 * RAR and 7-Zip go to other readers. Entries gathered here pass through Listing::add, which also
 * feeds SingleRoot, so the shared top folder takes account of entries beyond the `keep` limit too.
 */
#include "archives/archive_kinds.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "archives/archive_errors.hpp"
#include "archives/byte_reader.hpp"
#include "archives/libarchive_reader.hpp"
#include "archives/seven_zip_tool.hpp"
#include "archives/tar_walker.hpp"
#include "archives/zip_reader.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "common/user_file.hpp"

namespace od::archives {

std::string_view format_name(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Zip:
      return "ZIP";
    case ArchiveKind::SevenZip:
      return "7-Zip";
    case ArchiveKind::Rar:
      return "RAR";
    case ArchiveKind::Tar:
      return "TAR";
    case ArchiveKind::TarGz:
      return "TAR.GZ";
    case ArchiveKind::Gz:
      return "GZIP";
  }
  return "";
}

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::size_t read_head(const std::string& path, unsigned char* buf, std::size_t max) {
  // Only regular files are read: a FIFO or device named like an archive must not block or be consumed.
  UserFile file;
  std::size_t n = 0;
  // A file that cannot be opened or read counts as zero bytes, so detection then rests on the name
  // alone.
  if (file.open(path) || file.read_start(buf, max, n)) return 0;
  return n;
}

Result<Listing> list_tar(const std::string& path, bool gz, std::size_t keep) {
  auto file = open_buffered(path);
  if (!file) return fail(file.error());
  Listing listing;
  listing.keep = keep;
  auto visit = [&](const TarEntry& e, ByteReader&) -> Result<void> {
    // Plain files ('0') and folders ('5') are listed; an entry of another type is passed over and
    // not counted.
    if (e.type != '0' && e.type != '5') return ok();
    // A name that is not valid UTF-8 becomes empty. The entry still counts, with its size, but an
    // empty name has no first component and so rules out a single root.
    std::string name = is_valid_utf8(e.name) ? e.name : std::string();
    for (char& ch : name) {
      if (ch == '\\') ch = '/';
    }
    listing.add({std::move(name), e.type == '5', e.type == '5' ? 0 : e.size.value_or(0)});
    return ok();
  };
  auto err = walk_tar_file(**file, gz, visit);
  // A failure halfway drops the entries gathered so far; the caller gets the error, not a partial
  // list.
  if (err) return fail(tar_error_text(err->text));
  return listing;
}

Result<Listing> list_gz(const std::string& path) {
  UserFile file;
  if (auto error = file.open(path)) return fail(describe_io_error(display_path(path), error));
  const int fd = file.fd();
  std::uint64_t size = 0;
  unsigned char b[4];
  off_t end = ::lseek(fd, 0, SEEK_END);
  // A gzip file ends with the unpacked length modulo 2^32, lowest byte first. A file under 4
  // bytes, a failed seek (-1) or a short read leaves the size at 0.
  if (end >= 4) {
    ssize_t n;
    do {
      n = ::pread(fd, b, 4, end - 4);
    } while (n < 0 && errno == EINTR);
    // The top byte is widened before the shift: as an int, 0x80 << 24 would reach the sign bit.
    // Bytes 00 00 00 80 give 2147483648.
    if (n == 4) size = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint64_t>(b[3]) << 24);
  }
  Listing listing;
  listing.add({gz_member_name(path), false, size});
  return listing;
}

}  // namespace

std::optional<ArchiveKind> detect_archive_kind(const std::string& path) {
  unsigned char head[512];
  std::size_t n = read_head(path, head, sizeof head);
  std::string_view last = file_name(path, kNativePathStyle);
  if (last.empty() || last == "..") return std::nullopt;
  std::string name = to_lower(last);
  // The gzip bytes do not tell whether a TAR is inside, so the name decides that, for the content
  // check and the extension check alike.
  ArchiveKind gzip_kind =
      ends_with(name, ".tar.gz") || ends_with(name, ".tgz") ? ArchiveKind::TarGz : ArchiveKind::Gz;
  // The second signature is the end-of-directory record, with which a ZIP without entries starts.
  if (n >= 4 && (std::memcmp(head, "PK\x03\x04", 4) == 0 || std::memcmp(head, "PK\x05\x06", 4) == 0))
    return ArchiveKind::Zip;
  if (n >= 6 && std::memcmp(head, "7z\xBC\xAF\x27\x1C", 6) == 0) return ArchiveKind::SevenZip;
  if (n >= 6 && std::memcmp(head, "Rar!\x1A\x07", 6) == 0) return ArchiveKind::Rar;
  if (n >= 2 && head[0] == 0x1F && head[1] == 0x8B) return gzip_kind;
  // TAR has no signature at the start: "ustar" sits at offset 257 of the first header block. Older
  // TAR files lack it and are found by extension below.
  if (n >= 263 && std::memcmp(head + 257, "ustar", 5) == 0) return ArchiveKind::Tar;
  auto dot = name.rfind('.');
  // A name without a dot is compared whole, so a file called just "zip" counts as a ZIP when its
  // bytes say nothing.
  std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
  if (ext == "zip") return ArchiveKind::Zip;
  if (ext == "7z") return ArchiveKind::SevenZip;
  if (ext == "rar") return ArchiveKind::Rar;
  if (ext == "tar") return ArchiveKind::Tar;
  if (ext == "tgz") return ArchiveKind::TarGz;
  if (ext == "gz") return gzip_kind;
  return std::nullopt;
}

// The library reads 7-Zip; encryption that stops it (an encrypted header, a link whose target is encrypted)
// goes to the 7-Zip program. Without a password the empty one is tried: it opens an archive whose header is
// not encrypted, and is refused for one that is, which then needs the password.
Result<Listing> list_seven_zip(const std::string& path, const std::optional<std::string>& password,
                               std::size_t keep) {
  auto listing = list_with_libarchive(path, ArchiveKind::SevenZip, password, keep);
  // Just this one error leads to the 7-Zip program; success and other failures are final.
  if (listing || listing.error() != kSevenZipUnreadableEncryption) return listing;
  // An empty password counts as none given, so that a refusal below becomes a request for a
  // password instead of a report that it was wrong.
  bool given = password && !password->empty();
  auto items = list_with_tool(path, given ? *password : std::string());
  if (!items)
    return fail(!given && items.error() == kPasswordWrong ? std::string(kPasswordNeeded) : items.error());
  Listing out;
  out.keep = keep;
  out.seven_zip_encrypted = true;
  for (auto& e : *items) out.add({std::move(e.name), e.dir, e.dir ? 0 : e.size});
  return out;
}

Result<Listing> list_archive(const std::string& path, ArchiveKind kind,
                             const std::optional<std::string>& password, std::size_t keep) {
  switch (kind) {
    case ArchiveKind::Zip:
      return list_zip(path, keep);
    case ArchiveKind::SevenZip:
      return list_seven_zip(path, password, keep);
    case ArchiveKind::Rar:
      return list_with_libarchive(path, kind, password, keep);
    case ArchiveKind::Tar:
      return list_tar(path, false, keep);
    case ArchiveKind::TarGz:
      return list_tar(path, true, keep);
    case ArchiveKind::Gz:
      return list_gz(path);
  }
  // Reached when `kind` holds a value outside the enum.
  return fail(std::string(kNotReadableText));
}

// Once possible_ is false it stays false, so later entries cost nothing. For "docs/" (a folder)
// and then "docs/a.txt", the first sets root_ to "docs" and returns, the second sets below_, and
// result() answers "docs".
void SingleRoot::add(const ArchiveEntry& e) {
  if (!possible_) return;
  std::string_view n = e.name;
  // The first non-empty component, or the second when the first is "." and more follows.
  std::string_view first, second;
  std::size_t start = 0, parts = 0;
  // The loop runs one step past the last character so that a name without a closing slash still
  // ends its component. Doubled or leading slashes give empty components, which are skipped.
  for (std::size_t i = 0; i <= n.size() && parts < 2; ++i) {
    if (i == n.size() || n[i] == '/' || n[i] == '\\') {
      if (i > start) (parts++ == 0 ? first : second) = n.substr(start, i - start);
      start = i + 1;
    }
  }
  std::string_view comp = first == "." && parts > 1 ? second : first;
  if (comp.empty() || comp == ".") {
    possible_ = false;
    return;
  }
  // The first usable entry sets the root; each later one must match it exactly, case included.
  if (!root_) root_ = std::string(comp);
  if (comp != *root_) {
    possible_ = false;
    return;
  }
  std::string_view trimmed = n;
  while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.remove_suffix(1);
  // The entry is the root itself. As a file it cannot be the shared folder; as a folder it proves
  // nothing about content, so below_ stays as it was.
  if (trimmed == comp) {
    if (!e.dir) possible_ = false;
    return;
  }
  below_ = true;
}

std::optional<std::string> single_root(const std::vector<ArchiveEntry>& entries) {
  SingleRoot root;
  for (const auto& e : entries) root.add(e);
  return root.result();
}

std::string gz_member_name(const std::string& path) {
  std::string name = lossy_utf8(file_name(path, kNativePathStyle));
  // "photo.gz" gives "photo". Names without this ending, such as "a.tgz" or the mixed-case "a.Gz",
  // get a suffix instead, so the result differs from the archive's own name.
  if (name.size() >= 3 && (ends_with(name, ".gz") || ends_with(name, ".GZ")))
    return name.substr(0, name.size() - 3);
  return name + ".uitgepakt";
}

}  // namespace od::archives
