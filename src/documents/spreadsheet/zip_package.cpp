/*
 * Opens a ZIP archive through libzip and reads its parts in pieces, each under a byte cap, with
 * failures reported through fail_unreadable and fail_encrypted. ZipPackage owns the archive handle
 * and a ZipPartReader borrows it for one part, so the package must outlive its readers. `read`
 * collects what `stream` hands out and `stream` pulls from a ZipPartReader, so the cap is enforced
 * in one place for all of them.
 */
#include "documents/spreadsheet/zip_package.hpp"

#include <zip.h>

#include <string>

#include "common/user_file.hpp"
#include "documents/spreadsheet/workbook_error.hpp"

namespace od::documents {

namespace {

// Returns a negative index when no part has this name. The copy gives libzip the terminating NUL
// that a string_view does not promise.
zip_int64_t locate(zip_t* archive, std::string_view name) {
  const std::string key(name);
  return zip_name_locate(archive, key.c_str(), ZIP_FL_NOCASE);
}

zip_file_t* open_part(zip_t* archive, std::string_view name) {
  const zip_int64_t index = locate(archive, name);
  if (index < 0) fail_unreadable("onderdeel " + std::string(name) + " ontbreekt");
  zip_stat_t st;
  zip_stat_init(&st);
  // Looked at before opening so that encryption gets its own message. A failed stat is not an
  // error yet: zip_fopen_index below then decides.
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
      (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    fail_encrypted("het ZIP-archief is versleuteld (encrypted)");
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    const int code = zip_error_code_zip(zip_get_error(archive));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
      fail_encrypted("het ZIP-archief is versleuteld (encrypted)");
    fail_unreadable("onderdeel " + std::string(name) + " is beschadigd");
  }
  return file;
}

}  // namespace

ZipPackage::ZipPackage(const std::string& path) {
  UserFile file;
  if (auto opened = file.open(path)) {
    if (is_not_a_regular_file(opened)) fail_unreadable("dit is geen gewoon bestand");
    fail_unreadable("het bestand kan niet worden geopend");
  }
  int error = 0;
  // libzip takes over the descriptor only when this succeeds. On failure it stays with `file`,
  // which is why release() waits for a non-null archive.
  archive_ = zip_fdopen(file.fd(), ZIP_RDONLY, &error);
  if (archive_ != nullptr) file.release();  // the archive closes it now
  if (archive_ == nullptr) {
    if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS) fail_unreadable("geen geldig ZIP-archief");
    if (error == ZIP_ER_NOENT || error == ZIP_ER_OPEN || error == ZIP_ER_READ)
      fail_unreadable("het bestand kan niet worden geopend");
    fail_unreadable("geen geldig ZIP-archief");
  }
}

ZipPackage::~ZipPackage() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::optional<std::string> ZipPackage::find(std::string_view name) const {
  const zip_int64_t index = locate(archive_, name);
  if (index < 0) return std::nullopt;
  // The pointer belongs to the archive, so the name is copied before it is returned.
  const char* stored = zip_get_name(archive_, static_cast<zip_uint64_t>(index), 0);
  if (stored == nullptr) return std::nullopt;
  return std::string(stored);
}

void ZipPackage::stream(std::string_view name, std::size_t cap,
                        const std::function<void(const char*, std::size_t)>& sink) const {
  ZipPartReader reader(*this, name, cap);
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = reader.read(buffer, sizeof buffer);
    if (n == 0) break;
    sink(buffer, n);
    // A short read means the end of the part and saves another call. A part of exactly 65536 bytes
    // fills the buffer once, then reads 0 and stops above, so the sink never gets an empty chunk.
    if (n < sizeof buffer) break;
  }
}

std::string ZipPackage::read(std::string_view name, std::size_t cap) const {
  std::string out;
  stream(name, cap, [&](const char* data, std::size_t n) { out.append(data, n); });
  return out;
}

ZipPartReader::ZipPartReader(const ZipPackage& package, std::string_view name, std::size_t cap) : cap_(cap) {
  file_ = open_part(package.archive_, name);
}

ZipPartReader::~ZipPartReader() {
  if (file_ != nullptr) zip_fclose(file_);
}

std::size_t ZipPartReader::read(void* out, std::size_t n) {
  auto* bytes = static_cast<char*>(out);
  std::size_t got = 0;
  // zip_fread may give less than was asked for before the end. Looping until the buffer is full
  // keeps a short count meaning "end of part", which `stream` relies on.
  while (got < n) {
    const zip_int64_t r = zip_fread(file_, bytes + got, n - got);
    if (r < 0) fail_unreadable("een onderdeel van het ZIP-archief is beschadigd");
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  // The total runs across calls. With a cap of 100, a part of 100 bytes passes and one of 101
  // throws before the last piece is handed on.
  done_ += got;
  // Counted on what actually came out, not on the size the archive claims.
  if (done_ > cap_) fail_unreadable("een onderdeel van het ZIP-archief is te groot");
  return got;
}

}  // namespace od::documents
