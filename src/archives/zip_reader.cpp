#include "archives/zip_reader.hpp"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include "archives/archive_errors.hpp"
#include "archives/zip_directory.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"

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
};

Result<OpenedZip> open_zip(const std::string& path) {
  if (has_embedded_nul(path)) return fail(describe_io_error(lossy_utf8(path), EINVAL));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(describe_io_error(lossy_utf8(path), errno));
  OpenedZip out;
  if (auto dir = read_zip_directory_fd(fd)) out.directory = std::move(*dir);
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
  ZipEntryReader(zip_file_t* f, bool encrypted) : f_(f), encrypted_(encrypted) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override {
    zip_int64_t n = zip_fread(f_, out, max);
    if (n >= 0) return static_cast<std::size_t>(n);
    zip_error_t* e = zip_file_get_error(f_);
    int code = zip_error_code_zip(e);
    if (code == ZIP_ER_CRC) return fail(std::string(zip_crc_text));
    // Data decrypted with a wrong password that passed the one-byte check usually breaks the decoder before
    // the CRC is reached: for an encrypted entry that is a failed data check as well.
    if (encrypted_ && (code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA)) return fail(std::string(zip_crc_text));
    return fail(zip_error_strerror(e));
  }

 private:
  zip_file_t* f_;
  bool encrypted_;
};

bool is_dir_name(std::string_view name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

}  // namespace

Result<Listing> list_zip(const std::string& path) {
  auto opened = open_zip(path);
  if (!opened) return fail(opened.error());
  zip_t* z = opened->zip.get();
  Listing listing;
  zip_int64_t count = zip_get_num_entries(z, 0);
  listing.entries.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    auto idx = static_cast<zip_uint64_t>(i);
    if (auto p = probe_entry(z, idx); !p) return fail(p.error());
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, idx, 0, &st) != 0) return fail(archive_error(z));
    std::string name = st.name ? st.name : "";
    bool dir = is_dir_name(name);
    listing.entries.push_back({name, dir, (st.valid & ZIP_STAT_SIZE) ? st.size : 0});
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) listing.encrypted = true;
  }
  return listing;
}

Result<void> extract_zip(const std::string& path, const std::optional<std::string>& password, ExtractPlan& plan) {
  auto opened = open_zip(path);
  if (!opened) return fail(opened.error());
  zip_t* z = opened->zip.get();
  zip_int64_t count = zip_get_num_entries(z, 0);
  const auto& dir = opened->directory;
  bool have_dir = dir.size() == static_cast<std::size_t>(count);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto idx = static_cast<zip_uint64_t>(i);
    if (auto p = probe_entry(z, idx); !p) return fail(p.error());
    const char* raw = zip_get_name(z, idx, 0);
    std::string name = raw ? raw : "";
    if (!plan.wanted.empty() && !match_selection(plan.wanted, name)) continue;
    zip_file_t* f = password ? zip_fopen_index_encrypted(z, idx, 0, password->c_str()) : zip_fopen_index(z, idx, 0);
    if (!f) return fail(archive_error(z));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(f, zip_fclose);
    if (is_dir_name(name)) {
      if (auto r = make_entry_dir(plan, name); !r) return r;
      continue;
    }
    std::uint32_t attrs = 0;
    zip_uint8_t opsys = 0;
    if (zip_file_get_external_attributes(z, idx, 0, &opsys, &attrs) == 0 && opsys == ZIP_OPSYS_UNIX &&
        ((attrs >> 16) & 0xA000) == 0xA000) {
      plan.skipped.push_back(name);
      continue;
    }
    std::optional<std::uint64_t> ft;
    if (have_dir) ft = dos_fields_to_filetime(dir[static_cast<std::size_t>(i)].dos_date, dir[static_cast<std::size_t>(i)].dos_time);
    zip_stat_t st;
    zip_stat_init(&st);
    bool encrypted = zip_stat_index(z, idx, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                     st.encryption_method != ZIP_EM_NONE;
    ZipEntryReader reader(f, encrypted);
    if (auto r = write_entry_file(plan, name, reader, ft); !r)
      return fail(wrong_password_text(password.has_value(), r.error()));
  }
  return ok();
}

}  // namespace od::archives
