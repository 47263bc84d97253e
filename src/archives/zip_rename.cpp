#include "archives/zip_rename.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "archives/archive_kinds.hpp"
#include "archives/zip_directory.hpp"
#include "archives/zip_reader.hpp"
#include "common/file_io.hpp"
#include "common/file_names.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/staged_file.hpp"
#include "common/unicode.hpp"
#include "common/user_file.hpp"

namespace od::archives {

namespace {

std::uint16_t get16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                    (static_cast<std::uint8_t>(s[at + 1]) << 8));
}
void set16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void set32(std::string& s, std::size_t at, std::uint32_t v) {
  set16(s, at, v & 0xFFFF);
  set16(s, at + 2, v >> 16);
}
void set64(std::string& s, std::size_t at, std::uint64_t v) {
  set32(s, at, static_cast<std::uint32_t>(v));
  set32(s, at + 4, static_cast<std::uint32_t>(v >> 32));
}
std::uint32_t get32(const std::string& s, std::size_t at) {
  return get16(s, at) | (static_cast<std::uint32_t>(get16(s, at + 2)) << 16);
}

constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kSaturated32 = 0xFFFFFFFF;

}  // namespace

// In the 32-bit field while it fits and the record did not use ZIP64 for it, otherwise in the ZIP64 extra
// field (made or extended when needed).
Result<void> set_local_offset(std::string& rec, std::uint64_t offset) {
  std::size_t at = find_extra_field(rec, 46, kZip64ExtraId);
  bool in_extra = get32(rec, 42) == kSaturated32;
  if (!in_extra && offset < kSaturated32) {
    set32(rec, 42, static_cast<std::uint32_t>(offset));
    return ok();
  }
  // The ZIP64 field holds, in this order, only the values whose 32-bit fields are saturated.
  std::size_t before = (get32(rec, 24) == kSaturated32 ? 8 : 0) + (get32(rec, 20) == kSaturated32 ? 8 : 0);
  if (in_extra) {
    if (at == std::string::npos || get16(rec, at + 2) < before + 8) return fail("ZIP64-gegevens ontbreken");
    set64(rec, at + 4 + before, offset);
    return ok();
  }
  std::string value(8, '\0');
  set64(value, 0, offset);
  std::size_t extra_len = get16(rec, 30);
  if (extra_len + 12 > 0xFFFF) return fail("de extra velden van een item worden te lang");
  if (at == std::string::npos) {
    std::size_t end = 46 + get16(rec, 28) + extra_len;
    std::string field(4, '\0');
    set16(field, 0, kZip64ExtraId);
    set16(field, 2, 8);
    rec.insert(end, field + value);
    set16(rec, 30, static_cast<std::uint32_t>(extra_len + 12));
  } else {
    std::size_t len = get16(rec, at + 2);
    if (len < before) return fail("ZIP64-gegevens ontbreken");
    rec.insert(at + 4 + before, value);
    set16(rec, at + 2, static_cast<std::uint32_t>(len + 8));
    set16(rec, 30, static_cast<std::uint32_t>(extra_len + 8));
  }
  set32(rec, 42, kSaturated32);
  if (get16(rec, 6) < 45) set16(rec, 6, 45);  // version needed to extract: ZIP64
  return ok();
}

namespace {

// Unicode white space at both ends.
std::string trim_unicode(const std::string& s) {
  static const char* const kSpaces[] = {" ",
                                        "\t",
                                        "\n",
                                        "\v",
                                        "\f",
                                        "\r",
                                        "\xC2\x85",
                                        "\xC2\xA0",
                                        "\xE1\x9A\x80",
                                        "\xE2\x80\x80",
                                        "\xE2\x80\x81",
                                        "\xE2\x80\x82",
                                        "\xE2\x80\x83",
                                        "\xE2\x80\x84",
                                        "\xE2\x80\x85",
                                        "\xE2\x80\x86",
                                        "\xE2\x80\x87",
                                        "\xE2\x80\x88",
                                        "\xE2\x80\x89",
                                        "\xE2\x80\x8A",
                                        "\xE2\x80\xA8",
                                        "\xE2\x80\xA9",
                                        "\xE2\x80\xAF",
                                        "\xE2\x81\x9F",
                                        "\xE3\x80\x80"};
  std::string_view v = s;
  for (bool changed = true; changed;) {
    changed = false;
    for (const char* sp : kSpaces) {
      std::string_view w = sp;
      if (v.size() >= w.size() && v.substr(0, w.size()) == w) {
        v.remove_prefix(w.size());
        changed = true;
      }
      if (v.size() >= w.size() && v.substr(v.size() - w.size()) == w) {
        v.remove_suffix(w.size());
        changed = true;
      }
    }
  }
  return std::string(v);
}

std::string strip_slashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// Name in a header record at `name_at` with `name_len` bytes; extra after it. Replaces the name, sets the
// UTF-8 flag and drops the Unicode Path extra field, which would carry the old name.
std::string renamed_record(const std::string& rec, std::size_t fixed, std::size_t name_len,
                           std::size_t extra_len, const std::string& new_name) {
  std::string extra = rec.substr(fixed + name_len, extra_len);
  std::string kept;
  for (std::size_t x = 0; x + 4 <= extra.size();) {
    std::uint16_t id = get16(extra, x), len = get16(extra, x + 2);
    if (x + 4 + len > extra.size()) {
      kept += extra.substr(x);
      break;
    }
    if (id != 0x7075) kept += extra.substr(x, 4 + len);
    x += 4 + len;
  }
  std::string out = rec.substr(0, fixed) + new_name + kept + rec.substr(fixed + name_len + extra_len);
  set16(out, fixed == 30 ? 6 : 8, get16(out, fixed == 30 ? 6 : 8) | 0x0800);
  set16(out, fixed == 30 ? 26 : 28, static_cast<std::uint32_t>(new_name.size()));
  set16(out, fixed == 30 ? 28 : 30, static_cast<std::uint32_t>(kept.size()));
  return out;
}

std::mutex rename_locks_mutex;
std::map<std::string, std::shared_ptr<std::mutex>> rename_locks;

std::shared_ptr<std::mutex> lock_for(const std::string& path) {
  std::lock_guard g(rename_locks_mutex);
  auto& m = rename_locks[path];
  if (!m) m = std::make_shared<std::mutex>();
  return m;
}

// The write's failure in the user's words.
Result<void> write_out(int fd, const std::string& bytes) {
  if (int err = write_all(fd, bytes)) return fail(system_error_text(err));
  return ok();
}

// The end of the central directory; with ZIP64 records before it when the source had them or the counts no
// longer fit.
std::string end_records(std::uint64_t count, std::uint64_t central_size, std::uint64_t central_at, bool zip64,
                        const std::string& comment) {
  std::string out;
  zip64 = zip64 || count >= 0xFFFF || central_size >= kSaturated32 || central_at >= kSaturated32;
  if (zip64) {
    std::string rec(56, '\0');
    rec.replace(0, 4, "PK\x06\x06");
    set64(rec, 4, 44);
    set16(rec, 12, 45);
    set16(rec, 14, 45);
    set64(rec, 24, count);
    set64(rec, 32, count);
    set64(rec, 40, central_size);
    set64(rec, 48, central_at);
    std::string locator(20, '\0');
    locator.replace(0, 4, "PK\x06\x07");
    set64(locator, 8, central_at + central_size);
    set32(locator, 16, 1);
    out += rec + locator;
  }
  // With ZIP64 the classic fields are saturated, so every reader takes the ZIP64 record.
  std::string end(22, '\0');
  end.replace(0, 4, "PK\x05\x06");
  set16(end, 8, zip64 ? 0xFFFF : static_cast<std::uint32_t>(count));
  set16(end, 10, zip64 ? 0xFFFF : static_cast<std::uint32_t>(count));
  set32(end, 12, zip64 ? kSaturated32 : static_cast<std::uint32_t>(central_size));
  set32(end, 16, zip64 ? kSaturated32 : static_cast<std::uint32_t>(central_at));
  set16(end, 20, static_cast<std::uint32_t>(comment.size()));
  return out + end + comment;
}

Result<void> rewrite_zip_renamed(int src, int dst, const std::vector<ZipDirEntry>& entries,
                                 const ZipTail& tail,
                                 const std::vector<std::optional<std::string>>& new_names) {
  std::string central;
  std::uint64_t out = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    auto head = pread_exact(src, e.local_offset, 30);
    if (!head) return fail(head.error());
    if (head->compare(0, 4, "PK\x03\x04") != 0) return fail("lokale kop ontbreekt");
    std::size_t n = get16(*head, 26), x = get16(*head, 28);
    auto local = pread_exact(src, e.local_offset, 30 + n + x);
    if (!local) return fail(local.error());
    std::uint64_t data_at = e.local_offset + 30 + n + x;
    std::uint64_t data_len = e.compressed_size;
    if (e.flags & 0x0008) {
      // The descriptor after the data: CRC and both sizes, 8 bytes each for a ZIP64 entry; the signature
      // is optional.
      bool wide = find_extra_field(*local, 30, kZip64ExtraId) != std::string::npos;
      auto sig = pread_exact(src, data_at + data_len, 4);
      if (!sig) return fail(sig.error());
      data_len += (sig->compare(0, 4, "PK\x07\x08") == 0 ? 4 : 0) + (wide ? 20 : 12);
    }
    std::string new_local = new_names[i] ? renamed_record(*local, 30, n, x, *new_names[i]) : *local;
    std::string rec = e.central_record;
    std::size_t cn = get16(rec, 28), cx = get16(rec, 30);
    if (new_names[i]) rec = renamed_record(rec, 46, cn, cx, *new_names[i]);
    if (auto r = set_local_offset(rec, out); !r) return r;
    central += rec;
    if (auto w = write_out(dst, new_local); !w) return w;
    out += new_local.size();
    for (std::uint64_t done = 0; done < data_len;) {
      std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(data_len - done, 1 << 20));
      auto data = pread_exact(src, data_at + done, chunk);
      if (!data) return fail(data.error());
      if (auto w = write_out(dst, *data); !w) return w;
      done += chunk;
    }
    out += data_len;
  }
  if (auto w = write_out(
          dst, central + end_records(entries.size(), central.size(), out, tail.zip64, tail.comment));
      !w)
    return w;
  if (::fsync(dst) != 0) return fail(system_error_text(errno));
  return ok();
}

}  // namespace

std::string renamed_entry_name(const std::string& from, const std::string& trimmed_to) {
  bool folder = !from.empty() && from.back() == '/';
  std::string base = strip_slashes(from);
  auto slash = base.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  return prefix + trimmed_to + (folder ? "/" : "");
}

Result<std::string> rename_in_archive(const std::string& path, const std::string& from,
                                      const std::string& to) {
  if (detect_archive_kind(path) != ArchiveKind::Zip)
    return fail("Namen wijzigen kan alleen in een ZIP-bestand.");
  std::string name = trim_unicode(to);
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
    return fail("Een naam mag niet leeg zijn en geen / of \\ bevatten.");
  std::string safe = sanitize_file_name(name);
  if (safe != name) return fail("Deze naam kan niet in Windows; bijvoorbeeld \"" + safe + "\" wel.");
  bool folder = !from.empty() && from.back() == '/';
  std::string full = renamed_entry_name(from, name);
  if (full == from) return full;

  auto listing = list_zip(path);
  if (!listing) return fail(listing.error());
  if (listing->encrypted)
    return fail("Dit ZIP-bestand is beveiligd met een wachtwoord; de namen kunnen niet worden gewijzigd.");

  auto lock = lock_for(path);
  std::lock_guard guard(*lock);
  UserFile source;
  if (auto error = source.open(path)) return fail(describe_io_error(display_path(path), error));
  const int src = source.release();
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } src_closer{src};
  ZipTail tail;
  auto entries = read_zip_directory_fd(src, &tail);
  if (!entries) return fail("Het ZIP-bestand is beschadigd");
  if (entries->size() != listing->entries.size()) return fail("Het ZIP-bestand is beschadigd");

  std::vector<std::optional<std::string>> new_names(entries->size());
  bool any = false;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const std::string& n = listing->entries[i].name;
    if (n == from) {
      new_names[i] = full;
    } else if (folder && n.size() > from.size() && n.compare(0, from.size(), from) == 0) {
      new_names[i] = full + n.substr(from.size());
    } else {
      continue;
    }
    any = true;
  }
  if (!any) return fail("\"" + from + "\" staat niet (meer) in het archief.");
  std::string low_full = to_lower(full), low_bare = strip_slashes(low_full);
  for (std::size_t i = 0; i < entries->size(); ++i) {
    if (new_names[i]) continue;
    std::string low = to_lower(listing->entries[i].name);
    if (low == low_full || strip_slashes(low) == low_bare || (folder && low.rfind(low_full, 0) == 0))
      return fail("Er staat al een " + std::string(folder ? "map" : "bestand") + " met de naam \"" + name +
                  "\" in deze map van het archief.");
  }

  struct stat st {};
  ::fstat(src, &st);
  // The rewrite goes to a staged file that takes the archive's place in one rename once it is whole and
  // on disk: a rewrite that is cut off leaves the archive as it was.
  StagedFile rewritten(path);
  if (int err = rewritten.open(0600)) return fail(describe_io_error(display_path(path), err));
  auto r = rewrite_zip_renamed(src, rewritten.fd(), *entries, tail, new_names);
  if (!r) return fail("Het ZIP-bestand kon niet worden aangepast: " + r.error());
  ::fchmod(rewritten.fd(), st.st_mode & 07777);
  if (int err = rewritten.commit_replacing(true)) return fail(describe_io_error(display_path(path), err));
  return full;
}

}  // namespace od::archives
