#include "archives/libarchive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "archives/archive_errors.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"

namespace od::archives {

namespace {

inline constexpr std::string_view seven_zip_encrypted = "versleutelde gegevens";

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

bool mentions_encryption(const char* text) {
  return text && (std::strstr(text, "ncrypt") || std::strstr(text, "assphrase") || std::strstr(text, "Crypto"));
}

// libarchive's errors in the kinds' own texts. RAR answers by UnRAR-style codes: 14 for encryption it cannot
// decode, 18 for a read failure of the system, 12 or 13 for damage.
std::string error_text(archive* a, ArchiveKind kind, bool in_data) {
  const char* text = archive_error_string(a);
  int err = archive_errno(a);
  if (kind == ArchiveKind::SevenZip) {
    if (mentions_encryption(text) && !in_data) return std::string(seven_zip_unreadable_encryption);
    if (mentions_encryption(text)) return seven_zip_error_text(SevenZipError::Other, seven_zip_encrypted);
    return seven_zip_error_text(SevenZipError::Other, text ? text : "onbekende fout");
  }
  if (mentions_encryption(text)) return rar_error_text(14, RarStep::Open, false);
  if (err == EIO) return rar_error_text(18, in_data ? RarStep::ProcessFile : RarStep::ReadHeader, false);
  if (text && std::strstr(text, "Unrecognized archive format")) return rar_error_text(14, RarStep::Open, false);
  return rar_error_text(in_data ? 12 : 13, in_data ? RarStep::ProcessFile : RarStep::ReadHeader, false);
}

Result<ArchiveHandle> open_archive(const std::string& path, ArchiveKind kind, const std::optional<std::string>& password,
                                   int& fd_out) {
  if (has_embedded_nul(path)) return fail(describe_io_error(lossy_utf8(path), EINVAL));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (kind == ArchiveKind::Rar) return fail(rar_error_text(15, RarStep::Open, false));
    return fail(describe_io_error(lossy_utf8(path), errno));
  }
  fd_out = fd;
  ArchiveHandle a(archive_read_new());
  if (kind == ArchiveKind::SevenZip) {
    archive_read_support_format_7zip(a.get());
  } else {
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
  }
  if (password) archive_read_add_passphrase(a.get(), password->c_str());
  if (archive_read_open_fd(a.get(), fd, 8192) != ARCHIVE_OK) return fail(error_text(a.get(), kind, false));
  return a;
}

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

class DataReader final : public ByteReader {
 public:
  DataReader(archive* a, ArchiveKind kind) : a_(a), kind_(kind) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override {
    la_ssize_t n = archive_read_data(a_, out, max);
    if (n < 0) return fail(error_text(a_, kind_, true));
    return static_cast<std::size_t>(n);
  }

 private:
  archive* a_;
  ArchiveKind kind_;
};

struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<Listing> list_with_libarchive(const std::string& path, ArchiveKind kind,
                                     const std::optional<std::string>& password) {
  FdCloser fd;
  auto a = open_archive(path, kind, password, fd.fd);
  if (!a) return fail(a.error());
  Listing listing;
  archive_entry* e = nullptr;
  for (;;) {
    int rc = archive_read_next_header(a->get(), &e);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) return fail(error_text(a->get(), kind, false));
    if (kind == ArchiveKind::Rar && archive_entry_is_encrypted(e)) listing.encrypted = true;
    if (kind == ArchiveKind::SevenZip && archive_entry_is_encrypted(e)) listing.seven_zip_encrypted = true;
    bool dir = archive_entry_filetype(e) == AE_IFDIR;
    listing.entries.push_back({entry_name(e, kind), dir, archive_entry_size_is_set(e) && !dir
                                                              ? static_cast<std::uint64_t>(archive_entry_size(e))
                                                              : 0});
  }
  return listing;
}

Result<void> extract_with_libarchive(const std::string& path, ArchiveKind kind,
                                     const std::optional<std::string>& password, ExtractPlan& plan) {
  FdCloser fd;
  auto a = open_archive(path, kind, password, fd.fd);
  if (!a) return fail(a.error());
  archive_entry* e = nullptr;
  for (;;) {
    int rc = archive_read_next_header(a->get(), &e);
    if (rc == ARCHIVE_EOF) return ok();
    if (rc < ARCHIVE_WARN) return fail(error_text(a->get(), kind, false));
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
    if (!plan.wanted.empty() && !match_selection(plan.wanted, name)) continue;
    if (archive_entry_is_data_encrypted(e)) {
      if (kind == ArchiveKind::Rar) return fail(rar_error_text(14, RarStep::ProcessFile, false));
      return fail(seven_zip_error_text(SevenZipError::Other, seven_zip_encrypted));
    }
    std::optional<std::uint64_t> ft;
    if (archive_entry_mtime_is_set(e)) ft = unix_to_filetime(archive_entry_mtime(e), archive_entry_mtime_nsec(e));
    DataReader reader(a->get(), kind);
    if (auto r = write_entry_file(plan, name, reader, ft); !r) return r;
  }
}

}  // namespace od::archives
