/*
 * Reads RAR and 7z archives through libarchive, once to list the entries and once more to write
 * them out. Both passes open the archive with the same helper and walk its headers in stored
 * order. Extraction hands the entries to the shared plan, which picks the paths and pulls file
 * data through a small reader on the same libarchive handle. A failure of the library is turned
 * into the text of the archive's kind, and one of those texts is what the caller compares to
 * decide whether the 7-Zip program takes over.
 */
#include "archives/libarchive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "archives/archive_errors.hpp"
#include "common/fd.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "common/user_file.hpp"

namespace od::archives {

namespace {

inline constexpr std::string_view kSevenZipEncrypted = "versleutelde gegevens";

// archive_read_free also closes the archive, so an early return needs no cleanup of its own.
struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

// The first letter of two of the words is left out so that "Encrypted" and "encrypted" both match.
// A null text, when the library set no message, counts as no mention.
bool mentions_encryption(const char* text) {
  return text &&
         (std::strstr(text, "ncrypt") || std::strstr(text, "assphrase") || std::strstr(text, "Crypto"));
}

// libarchive's errors in the kinds' own texts. RAR answers by UnRAR-style codes: 14 for encryption it cannot
// decode, 18 for a read failure of the system, 12 or 13 for damage.
constexpr std::size_t kMaxVolumes = 1000;

// The files of a RAR volume set, starting with `path`: "name.partN.rar" counts on in the same width,
// "name.rar" continues with "name.r00", "name.r01" and so on. Only regular files are taken.
std::vector<std::string> rar_volume_names(const std::string& path) {
  // The given path comes first without a check, so the result is never empty and a size of 1 means
  // that no further volume was found.
  std::vector<std::string> names = {path};
  auto regular = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string lower = to_lower(file);
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".rar") != 0) return names;
  std::string stem = file.substr(0, file.size() - 4);
  std::string lower_stem = lower.substr(0, lower.size() - 4);
  // Counts the digits at the end of the stem. For "film.part01.rar" the stem is "film.part01",
  // digits is 2 and part_at is 9, and the five characters before it are ".part".
  std::size_t digits = 0;
  while (digits < lower_stem.size() &&
         std::isdigit(static_cast<unsigned char>(lower_stem[lower_stem.size() - 1 - digits])))
    ++digits;
  std::size_t part_at = lower_stem.size() - digits;
  if (digits > 0 && part_at >= 5 && lower_stem.compare(part_at - 5, 5, ".part") == 0) {
    unsigned long number = std::stoul(lower_stem.substr(part_at));
    for (unsigned long n = number + 1; names.size() < kMaxVolumes; ++n) {
      std::string num = std::to_string(n);
      // Pads to the width of the first number: after "part09" comes "part10", and after "part001"
      // comes "part002". A number that outgrows the width is left as it is, so "part9" is followed
      // by "part10".
      if (num.size() < digits) num.insert(0, digits - num.size(), '0');
      std::string next = dir + stem.substr(0, part_at) + num + file.substr(file.size() - 4);
      // The first gap ends the set; later volumes beyond it are not looked for.
      if (!regular(next)) break;
      names.push_back(next);
    }
    return names;
  }
  // After ".r99" the names go on with ".s00", and so on up to ".z99".
  for (char letter = 'r'; letter <= 'z' && names.size() < kMaxVolumes; ++letter) {
    for (int n = 0; n < 100; ++n) {
      char ext[8];
      // The extension follows the case of the first letter after the dot: "A.RAR" looks for
      // "A.R00". Subtracting 32 makes an ASCII letter upper case.
      std::snprintf(ext, sizeof ext, ".%c%02d", file[file.size() - 3] == 'R' ? letter - 32 : letter, n);
      std::string next = dir + stem + ext;
      if (!regular(next)) return names;
      names.push_back(next);
    }
  }
  return names;
}

// Whether the archive's main header marks it as one volume of a set (RAR 4 and RAR 5).
bool rar_is_volume(const std::string& path) {
  UserFile file;
  std::uint8_t b[64] = {};
  std::size_t n = 0;
  if (file.open(path) || file.read_start(b, sizeof b, n)) return false;
  if (n < 13 || std::memcmp(b, "Rar!\x1A\x07", 6) != 0) return false;
  // The signature of RAR 4 takes 7 bytes and the header CRC 2, which puts the type at offset 9 and
  // the low byte of the flags at 10.
  if (b[6] == 0x00) return b[9] == 0x73 && (b[10] & 0x01) != 0;  // RAR 4: main header flags
  if (b[6] != 0x01 || b[7] != 0x00) return false;
  // RAR 5: CRC, then variable-length numbers: header size, type (1: main), flags, [extra size], archive
  // flags.
  std::size_t at = 12;
  // Each byte holds 7 bits, lowest group first, and a set high bit means another byte follows:
  // 0x85 0x01 gives 5 + (1 << 7) = 133. Fails when the bytes read run out or when ten bytes bring
  // no end.
  auto vint = [&](std::uint64_t& v) {
    v = 0;
    for (int shift = 0; at < static_cast<std::size_t>(n) && shift < 64; shift += 7) {
      std::uint8_t c = b[at++];
      v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) return true;
    }
    return false;
  };
  std::uint64_t size = 0, type = 0, flags = 0, extra = 0, archive_flags = 0;
  if (!vint(size) || !vint(type) || type != 1 || !vint(flags)) return false;
  // The extra size is present only when its flag is set. It has to be consumed here, or it would
  // be taken for the archive flags.
  if ((flags & 0x0001) && !vint(extra)) return false;
  return vint(archive_flags) && (archive_flags & 0x0001) != 0;
}

// A volume set whose next volume is missing reads as cut short: code 15 names it.
std::string error_text(archive* a, ArchiveKind kind, bool in_data, bool volume = false) {
  const char* text = archive_error_string(a);
  int err = archive_errno(a);
  if (kind == ArchiveKind::SevenZip) {
    // Only a failure outside the entry data gives this exact text. extract_entries compares the
    // listing's error with it to move on to the password check and the 7-Zip program, so it must
    // be returned unchanged.
    if (mentions_encryption(text) && !in_data) return std::string(kSevenZipUnreadableEncryption);
    if (mentions_encryption(text)) return seven_zip_error_text(SevenZipError::Other, kSevenZipEncrypted);
    return seven_zip_error_text(SevenZipError::Other, text ? text : "onbekende fout");
  }
  if (mentions_encryption(text)) return rar_error_text(14, RarStep::Open, false);
  // Tested before the general cases below, which would report a set that ends too early as damage.
  if (volume && text && (std::strstr(text, "Truncated") || std::strstr(text, "volume")))
    return rar_error_text(15, RarStep::Open, false);
  if (err == EIO) return rar_error_text(18, in_data ? RarStep::ProcessFile : RarStep::ReadHeader, false);
  if (text && std::strstr(text, "Unrecognized archive format"))
    return rar_error_text(14, RarStep::Open, false);
  return rar_error_text(in_data ? 12 : 13, in_data ? RarStep::ProcessFile : RarStep::ReadHeader, false);
}

// On success fd_out owns the descriptor that libarchive may still be reading from, so the caller
// must keep it until the archive is freed. volume is written only for RAR; callers set it to false
// beforehand.
Result<ArchiveHandle> open_archive(const std::string& path, ArchiveKind kind,
                                   const std::optional<std::string>& password, Fd& fd_out, bool& volume) {
  UserFile file;
  if (auto error = file.open(path)) {
    if (kind == ArchiveKind::Rar) return fail(rar_error_text(15, RarStep::Open, false));
    return fail(describe_io_error(display_path(path), error));
  }
  const int fd = file.fd();
  fd_out = Fd(file.release());
  ArchiveHandle a(archive_read_new());
  if (kind == ArchiveKind::SevenZip) {
    // Only the formats of the detected kind are enabled, so other content ends in an error instead
    // of being read as something else.
    archive_read_support_format_7zip(a.get());
  } else {
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
  }
  if (password) archive_read_add_passphrase(a.get(), password->c_str());
  std::vector<std::string> volumes;
  if (kind == ArchiveKind::Rar) {
    volumes = rar_volume_names(path);
    // A lone file whose header marks it as a volume counts too, so that a cut-short read can be
    // reported as a missing volume.
    volume = volumes.size() > 1 || rar_is_volume(path);
  }
  if (volumes.size() > 1) {
    // The library reads the set as one archive; a file split over volumes continues in the next.
    std::vector<const char*> names;
    for (const auto& v : volumes) names.push_back(v.c_str());
    // archive_read_open_filenames finds the end of the list by this null pointer.
    names.push_back(nullptr);
    if (archive_read_open_filenames(a.get(), names.data(), 8192) != ARCHIVE_OK)
      return fail(error_text(a.get(), kind, false, volume));
    return a;
  }
  if (archive_read_open_fd(a.get(), fd, 8192) != ARCHIVE_OK)
    return fail(error_text(a.get(), kind, false, volume));
  return a;
}

// Listing and extraction both name entries through here, so a selection made from the listing
// matches again during extraction. The raw name is the fallback when libarchive cannot give it as
// UTF-8. RAR backslashes become the separator that match_selection splits on.
std::string entry_name(archive_entry* e, ArchiveKind kind) {
  const char* n = archive_entry_pathname_utf8(e);
  if (!n) n = archive_entry_pathname(e);
  std::string name = n ? lossy_utf8(n) : std::string();
  if (kind == ArchiveKind::Rar) {
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
  }
  return name;
}

// Reads the data of the entry whose header was read last, so it must not be used after the next
// header. It borrows the archive handle. At the end of the entry read returns 0, which is where
// the entry writer stops.
class DataReader final : public ByteReader {
 public:
  DataReader(archive* a, ArchiveKind kind, bool volume) : a_(a), kind_(kind), volume_(volume) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override {
    la_ssize_t n = archive_read_data(a_, out, max);
    if (n < 0) return fail(error_text(a_, kind_, true, volume_));
    return static_cast<std::size_t>(n);
  }

 private:
  archive* a_;
  ArchiveKind kind_;
  bool volume_;
};

}  // namespace

Result<Listing> list_with_libarchive(const std::string& path, ArchiveKind kind,
                                     const std::optional<std::string>& password, std::size_t keep) {
  // Declared before the archive handle and so destroyed after it: the descriptor stays open until
  // libarchive is done.
  Fd fd;
  bool volume = false;
  auto a = open_archive(path, kind, password, fd, volume);
  if (!a) return fail(a.error());
  Listing listing;
  listing.keep = keep;
  archive_entry* e = nullptr;
  for (;;) {
    int rc = archive_read_next_header(a->get(), &e);
    if (rc == ARCHIVE_EOF) break;
    // Warnings are tolerated and the entry is still used; only codes below ARCHIVE_WARN end the
    // walk.
    if (rc < ARCHIVE_WARN) return fail(error_text(a->get(), kind, false, volume));
    if (kind == ArchiveKind::Rar && archive_entry_is_encrypted(e)) listing.encrypted = true;
    // extract_entries reads this flag to choose between this library and the 7-Zip program.
    if (kind == ArchiveKind::SevenZip && archive_entry_is_encrypted(e)) listing.seven_zip_encrypted = true;
    bool dir = archive_entry_filetype(e) == AE_IFDIR;
    // Folders and entries without a recorded size count as 0 bytes.
    listing.add(
        {entry_name(e, kind), dir,
         archive_entry_size_is_set(e) && !dir ? static_cast<std::uint64_t>(archive_entry_size(e)) : 0});
  }
  return listing;
}

// Success means that the archive was read to its end. Small files may still be with the parallel
// writers then, and their failures appear only in finish_writes, which extract_archive_to calls
// afterwards.
Result<void> extract_with_libarchive(const std::string& path, ArchiveKind kind,
                                     const std::optional<std::string>& password, ExtractPlan& plan) {
  Fd fd;
  bool volume = false;
  auto a = open_archive(path, kind, password, fd, volume);
  if (!a) return fail(a.error());
  archive_entry* e = nullptr;
  for (;;) {
    int rc = archive_read_next_header(a->get(), &e);
    if (rc == ARCHIVE_EOF) return ok();
    if (rc < ARCHIVE_WARN) return fail(error_text(a->get(), kind, false, volume));
    std::string name = entry_name(e, kind);
    auto type = archive_entry_filetype(e);
    if (type == AE_IFDIR) {
      if (auto r = make_entry_dir(plan, name); !r) return r;
      continue;
    }
    // Links of every sort are skipped: a link written first could lead a later entry out of the location.
    if (type != AE_IFREG || archive_entry_hardlink(e) != nullptr) {
      plan.skipped.push_back(name);
      continue;
    }
    // Comes before the encryption test, so an encrypted entry outside the selection does not stop
    // the extraction. The next header call skips its unread data.
    if (!plan.wanted.empty() && !match_selection(plan.wanted, name)) continue;
    if (archive_entry_is_data_encrypted(e)) {
      if (kind == ArchiveKind::Rar) return fail(rar_error_text(14, RarStep::ProcessFile, false));
      return fail(seven_zip_error_text(SevenZipError::Other, kSevenZipEncrypted));
    }
    std::optional<std::uint64_t> ft;
    // Without a recorded time, or with one outside the file-time range, ft stays empty and no
    // modification time is set.
    if (archive_entry_mtime_is_set(e))
      ft = unix_to_filetime(archive_entry_mtime(e), archive_entry_mtime_nsec(e));
    DataReader reader(a->get(), kind, volume);
    if (auto r = write_entry_file(plan, name, reader, ft); !r) return r;
  }
}

}  // namespace od::archives
