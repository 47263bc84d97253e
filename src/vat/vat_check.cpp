#include "vat/vat_check.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "common/io_error.hpp"
#include "common/json_limits.hpp"
#include "common/paths.hpp"
#include "common/user_file.hpp"
#include "platform/replace_file.hpp"
#include "vat/image_vat_check.hpp"
#include "vat/pdf_vat_check.hpp"
#include "vat/store_outcome.hpp"
#include "vat/vat_stream.hpp"

namespace od::vat {

namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};

std::string io_error_text(std::error_code error, const std::string& path) {
  if (error == platform::ReplaceErrc::changed) {
    return describe_io_error(
        display_path(path), IoErrorKind::Other,
        "het bestand is intussen door een ander programma gewijzigd; probeer het opnieuw");
  }
  return describe_io_error(display_path(path), error);
}

// The stream has its own limits: ext4 keeps all attributes of a file in one
// block, and some file systems (FAT, exFAT) have none at all.
std::string stream_error_text(std::error_code error, const std::string& path) {
  if (error == std::errc::no_space_on_device || error == std::errc::argument_list_too_long) {
    return "Het bestandssysteem heeft geen ruimte om de controle bij " + display_path(path) + " te bewaren";
  }
  if (error == std::errc::not_supported || error.value() == EOPNOTSUPP) {
    return "Het bestandssysteem van " + display_path(path) + " kan geen controle bij het bestand bewaren";
  }
  return io_error_text(error, path);
}

// One lock per file, so that two windows saving the same document take turns.
class PathLocks {
 public:
  std::shared_ptr<std::mutex> acquire(const std::string& key) {
    std::lock_guard guard(mutex_);
    auto& weak = locks_[key];
    auto lock = weak.lock();
    if (!lock) {
      lock = std::make_shared<std::mutex>();
      weak = lock;
    }
    // Forget entries nobody holds any more.
    for (auto it = locks_.begin(); it != locks_.end();) {
      it = it->second.expired() ? locks_.erase(it) : std::next(it);
    }
    return lock;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<std::mutex>> locks_;
};

std::string canonical_key(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) != nullptr) return buffer;
  return path;
}

struct FileContent {
  std::string bytes;
  FileStamp stamp;
};

// The file's bytes, or only its first `limit` bytes; the stamp is the file's as opened.
std::error_code read_file(const std::string& path, FileContent& out, std::uint64_t limit = UINT64_MAX) {
  UserFile file;
  if (auto error = file.open(path)) return error;
  out.stamp.size = file.size();
  out.stamp.mtime = file.status().st_mtim;
  return file.read_prefix(limit, out.bytes);
}

void restore_mtime(const std::string& path, const timespec& mtime) {
  timespec times[2] = {{0, UTIME_OMIT}, mtime};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);  // failure only shows a newer date
}

void append_unit(std::string& out, unsigned unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

}  // namespace

std::string escape_non_ascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + len > text.size()) len = 1;
    char32_t cp = len == 1 ? 0xFFFD : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      append_unit(out, 0xD800 + static_cast<unsigned>(cp >> 10));
      append_unit(out, 0xDC00 + static_cast<unsigned>(cp & 0x3FF));
    } else {
      append_unit(out, static_cast<unsigned>(cp));
    }
    i += len;
  }
  return out;
}

Result<std::string> stored_vat_check_form(std::string_view json) {
  // Not od::Json: the stored form needs the keys sorted, which the ordered
  // variant would not do; a later duplicate key wins in both.
  nlohmann::json value;
  // Serialising recurses per level; a record needs three.
  if (!json_depth_within(json, kMaxJsonDepth)) return fail("Ongeldige controle: te diep genest");
  try {
    value = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error& e) {
    return fail("Ongeldige controle: onleesbare JSON bij teken " + std::to_string(e.byte));
  }
  if (!value.is_object()) return fail("Ongeldige controle: geen object");
  std::string stored = escape_non_ascii(value.dump(-1, ' ', true));
  if (stored.size() > kMaxStoredCheck) return fail("De controle is te groot om op te slaan");
  return stored;
}

StoreFormat choose_store(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return StoreFormat::jpeg;
  if (bytes.size() >= 8 && bytes.substr(0, 8) == kPngSignature) return StoreFormat::png;
  if (bytes.size() >= 5) {
    std::size_t last_start = std::min<std::size_t>(bytes.size(), 1024) - 5;
    auto hit = bytes.substr(0, last_start + 5).find("%PDF-");
    if (hit != std::string_view::npos && hit <= last_start) return StoreFormat::pdf;
  }
  return StoreFormat::stream;
}

Result<std::string> store_vat_check(const std::string& path, const std::string& text) {
  static PathLocks locks;
  auto lock = locks.acquire(canonical_key(path));
  std::lock_guard guard(*lock);

  // The first kilobyte tells the kind; a PDF is then mostly read where its
  // cross-reference points, not as a whole.
  FileContent file;
  if (auto error = read_file(path, file, 1024)) return fail(io_error_text(error, path));
  StoreFormat format = choose_store(file.bytes);
  std::optional<PlaceResult> indexed;
  if (format == StoreFormat::pdf) indexed = store_pdf_vat_check_indexed(path, file.stamp, text);
  if (format != StoreFormat::stream && !indexed) {
    if (auto error = read_file(path, file)) return fail(io_error_text(error, path));
    format = choose_store(file.bytes);
  }

  PlaceResult result = cannot_place();
  std::string kind = "ntfs";
  switch (format) {
    case StoreFormat::jpeg:
      result = store_image_vat_check(path, file.bytes, file.stamp, text, false);
      kind = "xmp";
      break;
    case StoreFormat::png:
      result = store_image_vat_check(path, file.bytes, file.stamp, text, true);
      kind = "xmp";
      break;
    case StoreFormat::pdf:
      result = indexed ? *indexed : store_pdf_vat_check(path, file.bytes, file.stamp, text);
      kind = "pdf";
      break;
    case StoreFormat::stream:
      break;
  }
  if (result.status == PlaceStatus::write_error) return fail(io_error_text(result.error, path));
  if (result.status == PlaceStatus::stored) {
    // The stream is read first; a stale one would hide the new check.
    auto error = delete_vat_stream(path);
    if (error && error != std::errc::not_supported && error.value() != EOPNOTSUPP) {
      if (auto rewrite = write_vat_stream(path, text)) return fail(stream_error_text(rewrite, path));
    }
  } else {
    kind = "ntfs";
    if (auto error = write_vat_stream(path, text)) return fail(stream_error_text(error, path));
  }
  restore_mtime(path, file.stamp.mtime);
  return kind;
}

Result<std::optional<std::string>> read_vat_check_task(const std::string& path) {
  // A stream exists only when it was written after the last in-document
  // store (such a store removes it), so it holds the newest check.
  if (auto stream = read_vat_stream(path)) return std::optional<std::string>(std::move(*stream));
  FileContent file;
  if (auto error = read_file(path, file)) return fail(io_error_text(error, path));
  std::optional<std::string> value;
  switch (choose_store(file.bytes)) {
    case StoreFormat::jpeg:
      value = read_jpeg_vat_check(file.bytes);
      break;
    case StoreFormat::png:
      value = read_png_vat_check(file.bytes);
      break;
    case StoreFormat::pdf:
      value = read_pdf_vat_check(file.bytes);
      break;
    case StoreFormat::stream:
      break;
  }
  return value;
}

Result<std::string> write_vat_check(const std::string& path, std::string_view json) {
  auto stored = stored_vat_check_form(json);
  if (!stored) return stored;
  return store_vat_check(path, *stored);
}

}  // namespace od::vat
