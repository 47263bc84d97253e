#include "archives/zip_reader.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <utility>

#include "archives/archive_errors.hpp"
#include "archives/bzip2_reader.hpp"
#include "archives/deflate64.hpp"
#include "archives/zip_aes.hpp"
#include "archives/zip_directory.hpp"
#include "archives/zip_lzma.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "common/user_file.hpp"

namespace od::archives {

namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

std::string archive_error(zip_t* z) {
  zip_error_t* e = zip_get_error(z);
  return zip_error_text_for_code(zip_error_code_zip(e), zip_error_strerror(e));
}

struct OpenedZip {
  ZipHandle zip;
  std::vector<ZipDirEntry> directory;  // empty when our own reader could not follow the file
  int fd = -1;                         // ours, beside the library's, for reading local headers
  std::uint64_t size = 0;
  OpenedZip() = default;
  OpenedZip(OpenedZip&& o) noexcept
      : zip(std::move(o.zip)), directory(std::move(o.directory)), fd(std::exchange(o.fd, -1)), size(o.size) {}
  OpenedZip& operator=(OpenedZip&&) = delete;
  ~OpenedZip() {
    if (fd >= 0) ::close(fd);
  }
};

Result<OpenedZip> open_zip(const std::string& path) {
  UserFile file;
  if (auto error = file.open(path)) return fail(describe_io_error(display_path(path), error));
  int fd = file.release();
  OpenedZip out;
  if (auto dir = read_zip_directory_fd(fd)) out.directory = std::move(*dir);
  struct stat st {};
  if (::fstat(fd, &st) == 0) out.size = static_cast<std::uint64_t>(st.st_size);
  out.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  int err = 0;
  zip_t* z = zip_fdopen(fd, ZIP_RDONLY, &err);
  if (!z) {
    ::close(fd);
    zip_error_t e;
    zip_error_init_with_code(&e, err);
    std::string text = zip_error_text_for_code(err, zip_error_strerror(&e));
    zip_error_fini(&e);
    return fail(text);
  }
  out.zip.reset(z);
  return out;
}

// Opens the entry without decrypting or decompressing: this reads its local header.
Result<void> probe_entry(zip_t* z, zip_uint64_t i) {
  zip_file_t* f = zip_fopen_index(z, i, ZIP_FL_ENCRYPTED);
  if (!f) return fail(archive_error(z));
  zip_fclose(f);
  return ok();
}

class ZipEntryReader final : public ByteReader {
 public:
  // `authenticated_size`: a stored AE-2 entry whose authentication code we checked; the library's CRC
  // failure at its end (AE-2 stores no CRC) is then no failure.
  ZipEntryReader(zip_file_t* f, bool encrypted,
                 std::optional<std::uint64_t> authenticated_size = std::nullopt)
      : f_(f), encrypted_(encrypted), authenticated_size_(authenticated_size) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override {
    zip_int64_t n = zip_fread(f_, out, max);
    if (n >= 0) {
      got_ += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
    zip_error_t* e = zip_file_get_error(f_);
    int code = zip_error_code_zip(e);
    if (code == ZIP_ER_CRC && authenticated_size_ == got_) return std::size_t{0};
    if (code == ZIP_ER_CRC) return fail(std::string(kZipCrcText));
    // Data decrypted with a wrong password that passed the one-byte check usually breaks the decoder before
    // the CRC is reached: for an encrypted entry that is a failed data check as well.
    if (encrypted_ && (code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA))
      return fail(std::string(kZipCrcText));
    return fail(zip_error_strerror(e));
  }

 private:
  zip_file_t* f_;
  bool encrypted_;
  std::optional<std::uint64_t> authenticated_size_;
  std::uint64_t got_ = 0;
};

// Entries whose data we decode ourselves, the library only decrypting them: the methods it cannot decompress,
// and WinZip AE-2 entries (AES with no CRC stored), on which the library's own CRC check always fails.
enum class OwnDecoding { None, Deflate, Bzip2, Deflate64, Lzma };

OwnDecoding own_decoding(const zip_stat_t& st) {
  if (!(st.valid & ZIP_STAT_COMP_METHOD)) return OwnDecoding::None;
  if (st.comp_method == 9) return OwnDecoding::Deflate64;
  if (st.comp_method == 14) return OwnDecoding::Lzma;
  bool ae2 = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && (st.valid & ZIP_STAT_CRC) &&
             st.encryption_method >= ZIP_EM_AES_128 && st.encryption_method <= ZIP_EM_AES_256 && st.crc == 0;
  if (!ae2) return OwnDecoding::None;
  switch (st.comp_method) {
    case ZIP_CM_DEFLATE:
      return OwnDecoding::Deflate;
    case ZIP_CM_BZIP2:
      return OwnDecoding::Bzip2;
    default:
      return OwnDecoding::None;
  }
}

// Our decoder's output with the checks the library does for its own methods: the size and the CRC-32
// (AE-2 AES entries store no CRC; their authentication code is checked by the library).
template <class Decoder>
class CheckedReader final : public ByteReader {
 public:
  CheckedReader(Decoder& decoder, const zip_stat_t& st, bool encrypted)
      : decoder_(decoder),
        size_(st.size),
        crc_(static_cast<std::uint32_t>(st.crc)),
        encrypted_(encrypted),
        check_crc_(!(st.encryption_method >= ZIP_EM_AES_128 && st.encryption_method <= ZIP_EM_AES_256 &&
                     st.crc == 0)) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override {
    auto r = decoder_.read(out, max);
    if (!r) {
      // Broken data after a password that passed the one-byte check: a failed data check, as with deflate.
      if (encrypted_ && !decoder_.source_failed()) return fail(std::string(kZipCrcText));
      return r;
    }
    if (*r > 0) {
      got_ += *r;
      sum_ = static_cast<std::uint32_t>(::crc32(sum_, out, static_cast<uInt>(*r)));
      if (got_ > size_) return fail(std::string(kZipCrcText));
    } else if (got_ != size_ || (check_crc_ && sum_ != crc_)) {
      return fail(std::string(kZipCrcText));
    }
    return r;
  }

 private:
  Decoder& decoder_;
  std::uint64_t size_, got_ = 0;
  std::uint32_t crc_, sum_ = 0;
  bool encrypted_, check_crc_;
};

template <class Decoder, class... Args>
Result<void> write_decoded(ExtractPlan& plan, const std::string& name, ByteReader& raw, const zip_stat_t& st,
                           bool encrypted, std::optional<std::uint64_t> ft, Args... args) {
  Decoder decoder(raw, args...);
  CheckedReader<Decoder> checked(decoder, st, encrypted);
  return write_entry_file(plan, name, checked, ft);
}

// The archive read forward through one window: entries lie one after another, so a run of small entries
// costs one read instead of a seek and a read for every header and every entry's data.
class ArchiveWindow {
 public:
  ArchiveWindow(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  // Up to max bytes at offset into out (fewer only at the end of the file); large reads bypass the window.
  Result<std::size_t> read(std::uint64_t offset, std::uint8_t* out, std::size_t max) {
    if (offset >= size_ || max == 0) return std::size_t{0};
    max = static_cast<std::size_t>(std::min<std::uint64_t>(max, size_ - offset));
    if (!holds(offset)) {
      if (max >= kWindow) return pread_some(offset, out, max);
      if (auto r = load(offset); !r) return fail(r.error());
    }
    std::size_t n = std::min<std::size_t>(max, static_cast<std::size_t>(start_ + length_ - offset));
    std::memcpy(out, data_.data() + (offset - start_), n);
    return n;
  }
  std::uint64_t size() const { return size_; }

 private:
  static constexpr std::size_t kWindow = 1u << 20, kFirstWindow = 16u << 10;
  bool holds(std::uint64_t offset) const { return offset >= start_ && offset < start_ + length_; }
  Result<std::size_t> pread_some(std::uint64_t offset, std::uint8_t* out, std::size_t max) {
    for (;;) {
      ssize_t n = ::pread(fd_, out, max, static_cast<off_t>(offset));
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return fail(zip_error_text(ZipError::Io, system_error_text(errno)));
    }
  }
  // Reading forward, the window grows to its full size; a jump back (entries out of file order) starts
  // small again, so that a scattered reading does not cost a megabyte per entry.
  Result<void> load(std::uint64_t offset) {
    next_ = offset >= start_ + length_ ? std::min(kWindow, next_ * 2) : kFirstWindow;
    data_.resize(next_);
    auto r = pread_some(offset, data_.data(), next_);
    if (!r) return fail(r.error());
    if (*r == 0) return fail(zip_error_text(ZipError::Damaged, ""));
    start_ = offset;
    length_ = *r;
    return ok();
  }

  int fd_;
  std::uint64_t size_;
  std::vector<std::uint8_t> data_;
  std::uint64_t start_ = 0;
  std::size_t length_ = 0;
  std::size_t next_ = kFirstWindow / 2;
};

// One entry's stored bytes through the window.
class WindowReader final : public ByteReader {
 public:
  WindowReader(ArchiveWindow& window, std::uint64_t offset, std::uint64_t length)
      : window_(window), offset_(offset), left_(length) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override {
    if (left_ == 0) return std::size_t{0};
    auto r = window_.read(offset_, out, static_cast<std::size_t>(std::min<std::uint64_t>(max, left_)));
    if (r && *r == 0) return fail(zip_error_text(ZipError::Damaged, ""));
    if (!r) return r;
    offset_ += *r;
    left_ -= *r;
    return r;
  }
  // The checks of CheckedReader ask this of every decoder; failures here are the file's.
  bool source_failed() const { return true; }

 private:
  ArchiveWindow& window_;
  std::uint64_t offset_, left_;
};

// Where an entry's data starts: after its local header, which must be there, whole, with its signature.
Result<std::uint64_t> local_data_start(ArchiveWindow& window, const ZipDirEntry& e) {
  std::uint8_t head[30];
  std::size_t got = 0;
  while (got < sizeof head) {
    auto r = window.read(e.local_offset + got, head + got, sizeof head - got);
    if (!r) return fail(r.error());
    if (*r == 0) return fail(zip_error_text(ZipError::Damaged, ""));
    got += *r;
  }
  if (std::memcmp(head, "PK\x03\x04", 4) != 0) return fail(zip_error_text(ZipError::Damaged, ""));
  std::uint64_t start =
      e.local_offset + sizeof head + (head[26] | (head[27] << 8)) + (head[28] | (head[29] << 8));
  if (start > window.size()) return fail(zip_error_text(ZipError::Damaged, ""));
  return start;
}

// The same, with all of the entry's compressed bytes inside the file.
Result<std::uint64_t> data_offset(ArchiveWindow& window, const ZipDirEntry& e) {
  auto start = local_data_start(window, e);
  if (start && window.size() - *start < e.compressed_size) return fail(zip_error_text(ZipError::Damaged, ""));
  return start;
}

// An entry we read past the library: not encrypted, stored or deflated, and described alike by both
// directory readers.
bool is_plain(const ZipDirEntry& e, const zip_stat_t& st) {
  bool encrypted =
      (e.flags & 0x0001) || ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE);
  return !encrypted && (e.method == ZIP_CM_STORE || e.method == ZIP_CM_DEFLATE) &&
         (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == e.method && (st.valid & ZIP_STAT_SIZE) &&
         st.size == e.size && (st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size == e.compressed_size &&
         (st.valid & ZIP_STAT_CRC);
}

Result<void> write_plain(ExtractPlan& plan, const std::string& name, ArchiveWindow& window,
                         std::uint64_t start, const ZipDirEntry& e, const zip_stat_t& st,
                         std::optional<std::uint64_t> ft) {
  WindowReader raw(window, start, e.compressed_size);
  if (e.method == ZIP_CM_STORE) {
    CheckedReader<WindowReader> checked(raw, st, false);
    return write_entry_file(plan, name, checked, ft);
  }
  return write_decoded<GzipReader>(plan, name, raw, st, false, ft, GzipReader::Framing::RawDeflate);
}

bool is_dir_name(std::string_view name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// The first `keep` entries from our own walk of the directory, the rest only counted; none when the walk
// cannot follow the file (the library then answers, with its own text for what is wrong).
std::optional<Listing> list_zip_head(const std::string& path, std::size_t keep) {
  UserFile file;
  if (file.open(path)) return std::nullopt;
  int fd = file.fd();
  const std::uint64_t size = file.size();
  Listing listing;
  listing.keep = keep;
  bool usable = true;
  auto read_at = [](void* ctx, std::uint64_t offset, std::size_t length) -> Result<std::string> {
    return pread_exact(*static_cast<int*>(ctx), offset, length);
  };
  ArchiveWindow window(fd, size);
  auto walked = walk_zip_directory(size, read_at, &fd, [&](ZipDirEntry& e) {
    auto name = zip_entry_name(e);
    if (!name) return usable = false;
    if (e.flags & 0x0001) listing.encrypted = true;
    if (listing.entries.size() < keep && !local_data_start(window, e)) return usable = false;
    bool dir = is_dir_name(*name);
    listing.add({std::move(*name), dir, e.size});
    return true;
  });
  if (!walked || !usable || listing.count != *walked) return std::nullopt;
  return listing;
}

}  // namespace

Result<Listing> list_zip(const std::string& path, std::size_t keep) {
  if (keep != SIZE_MAX) {
    if (auto head = list_zip_head(path, keep)) return std::move(*head);
  }
  auto opened = open_zip(path);
  if (!opened) return fail(opened.error());
  zip_t* z = opened->zip.get();
  Listing listing;
  listing.keep = keep;
  zip_int64_t count = zip_get_num_entries(z, 0);
  listing.entries.reserve(std::min(static_cast<std::size_t>(count), keep));
  bool own = opened->fd >= 0 && opened->directory.size() == static_cast<std::size_t>(count);
  ArchiveWindow window(opened->fd, opened->size);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto idx = static_cast<zip_uint64_t>(i);
    if (own) {
      if (auto p = local_data_start(window, opened->directory[static_cast<std::size_t>(i)]); !p)
        return fail(p.error());
    } else if (auto p = probe_entry(z, idx); !p) {
      return fail(p.error());
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, idx, 0, &st) != 0) return fail(archive_error(z));
    std::string name = st.name ? st.name : "";
    bool dir = is_dir_name(name);
    listing.add({name, dir, (st.valid & ZIP_STAT_SIZE) ? st.size : 0});
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      listing.encrypted = true;
  }
  return listing;
}

Result<void> extract_zip(const std::string& path, const std::optional<std::string>& password,
                         ExtractPlan& plan) {
  auto opened = open_zip(path);
  if (!opened) return fail(opened.error());
  zip_t* z = opened->zip.get();
  zip_int64_t count = zip_get_num_entries(z, 0);
  const auto& dir = opened->directory;
  bool have_dir = dir.size() == static_cast<std::size_t>(count) && opened->fd >= 0;
  ArchiveWindow window(opened->fd, opened->size);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto idx = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, idx, 0, &st) != 0) return fail(archive_error(z));
    const ZipDirEntry* plain = have_dir && is_plain(dir[static_cast<std::size_t>(i)], st)
                                   ? &dir[static_cast<std::size_t>(i)]
                                   : nullptr;
    std::uint64_t plain_start = 0;
    if (plain) {
      auto start = data_offset(window, *plain);
      if (!start) return fail(start.error());
      plain_start = *start;
    } else if (auto p = probe_entry(z, idx); !p) {
      return fail(p.error());
    }
    const char* raw = zip_get_name(z, idx, 0);
    std::string name = raw ? raw : "";
    if (!plan.wanted.empty() && !match_selection(plan.wanted, name)) continue;
    if (plain && is_dir_name(name)) {
      if (auto r = make_entry_dir(plan, name); !r) return r;
      continue;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(nullptr, zip_fclose);
    OwnDecoding own = own_decoding(st);
    if (!plain) {
      zip_flags_t open_flags = own == OwnDecoding::None ? 0 : ZIP_FL_COMPRESSED;
      // The library loses the entry's reader chain when it refuses an encryption method: refuse it first.
      if (password && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
          !zip_encryption_method_supported(st.encryption_method, 0)) {
        zip_error_t e;
        zip_error_init_with_code(&e, ZIP_ER_ENCRNOTSUPP);
        std::string text = zip_error_text_for_code(ZIP_ER_ENCRNOTSUPP, zip_error_strerror(&e));
        zip_error_fini(&e);
        return fail(text);
      }
      zip_file_t* f = password ? zip_fopen_index_encrypted(z, idx, open_flags, password->c_str())
                               : zip_fopen_index(z, idx, open_flags);
      if (!f) return fail(archive_error(z));
      file.reset(f);
      if (is_dir_name(name)) {
        if (auto r = make_entry_dir(plan, name); !r) return r;
        continue;
      }
    }
    std::uint32_t attrs = 0;
    zip_uint8_t opsys = 0;
    if (zip_file_get_external_attributes(z, idx, 0, &opsys, &attrs) == 0 && opsys == ZIP_OPSYS_UNIX &&
        ((attrs >> 16) & 0xA000) == 0xA000) {
      plan.skipped.push_back(name);
      continue;
    }
    std::optional<std::uint64_t> ft;
    if (have_dir)
      ft = dos_fields_to_filetime(dir[static_cast<std::size_t>(i)].dos_date,
                                  dir[static_cast<std::size_t>(i)].dos_time);
    bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    std::optional<std::uint64_t> authenticated;
    bool stored_ae2 = own == OwnDecoding::None && st.comp_method == ZIP_CM_STORE && st.crc == 0 &&
                      encrypted && st.encryption_method >= ZIP_EM_AES_128 &&
                      st.encryption_method <= ZIP_EM_AES_256;
    if (stored_ae2 && password && have_dir && opened->fd >= 0) {
      auto real = winzip_aes_authentic(opened->fd, dir[static_cast<std::size_t>(i)], *password);
      if (!real) return fail(zip_error_text(ZipError::Io, real.error()));
      // The password passed the library's two-byte check; data that fails the code means it was wrong.
      if (!*real) return fail(std::string(kPasswordWrong));
      authenticated = st.size;
    }
    Result<void> r = ok();
    if (plain) {
      r = write_plain(plan, name, window, plain_start, *plain, st, ft);
      if (!r) return fail(wrong_password_text(password.has_value(), r.error()));
      continue;
    }
    ZipEntryReader reader(file.get(), encrypted, authenticated);
    switch (own) {
      case OwnDecoding::None:
        r = write_entry_file(plan, name, reader, ft);
        break;
      case OwnDecoding::Deflate:
        r = write_decoded<GzipReader>(plan, name, reader, st, encrypted, ft, GzipReader::Framing::RawDeflate);
        break;
      case OwnDecoding::Bzip2:
        r = write_decoded<Bzip2Reader>(plan, name, reader, st, encrypted, ft);
        break;
      case OwnDecoding::Deflate64:
        r = write_decoded<Deflate64Reader>(plan, name, reader, st, encrypted, ft);
        break;
      case OwnDecoding::Lzma:
        r = write_decoded<ZipLzmaReader>(plan, name, reader, st, encrypted, ft, st.size);
        break;
    }
    if (!r) return fail(wrong_password_text(password.has_value(), r.error()));
  }
  return ok();
}

}  // namespace od::archives
