#include "archives/zip_rename.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "archives/archive_kinds.hpp"
#include "archives/zip_directory.hpp"
#include "archives/zip_reader.hpp"
#include "common/file_names.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"

namespace od::archives {

namespace {

std::uint16_t get16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8));
}
void set16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void set32(std::string& s, std::size_t at, std::uint32_t v) {
  set16(s, at, v & 0xFFFF);
  set16(s, at + 2, v >> 16);
}

// Unicode white space at both ends.
std::string trim_unicode(const std::string& s) {
  static const char* spaces[] = {" ", "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
                                 "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
                                 "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
                                 "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
                                 "\xE3\x80\x80"};
  std::string_view v = s;
  for (bool changed = true; changed;) {
    changed = false;
    for (const char* sp : spaces) {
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

// Name in a header record at `name_at` with `name_len` bytes; extra after it. Replaces the name, sets the UTF-8
// flag and drops the Unicode Path extra field, which would carry the old name.
std::string renamed_record(const std::string& rec, std::size_t fixed, std::size_t name_len, std::size_t extra_len,
                           const std::string& new_name) {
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

Result<std::string> pread_exact(int fd, std::uint64_t offset, std::size_t length) {
  std::string out(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = ::pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(system_error_text(errno));
    if (n == 0) return fail("onverwacht einde van het bestand");
    got += static_cast<std::size_t>(n);
  }
  return out;
}

Result<void> write_all(int fd, const std::string& bytes) {
  std::size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(system_error_text(n < 0 ? errno : EIO));
    off += static_cast<std::size_t>(n);
  }
  return ok();
}

Result<void> rewrite_zip_renamed(int src, int dst, const std::vector<ZipDirEntry>& entries, const ZipTail& tail,
                                 const std::vector<std::optional<std::string>>& new_names) {
  if (tail.zip64 || entries.size() >= 0xFFFF) return fail("ZIP64-archieven worden bij hernoemen niet ondersteund");
  std::string central;
  std::uint64_t out = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (e.local_offset == 0xFFFFFFFF || e.compressed_size >= 0xFFFFFFFF)
      return fail("ZIP64-archieven worden bij hernoemen niet ondersteund");
    auto head = pread_exact(src, e.local_offset, 30);
    if (!head) return fail(head.error());
    if (head->compare(0, 4, "PK\x03\x04") != 0) return fail("lokale kop ontbreekt");
    std::size_t n = get16(*head, 26), x = get16(*head, 28);
    auto local = pread_exact(src, e.local_offset, 30 + n + x);
    if (!local) return fail(local.error());
    std::uint64_t data_at = e.local_offset + 30 + n + x;
    std::uint64_t data_len = e.compressed_size;
    if (e.flags & 0x0008) {
      auto sig = pread_exact(src, data_at + data_len, 4);
      if (!sig) return fail(sig.error());
      data_len += (sig->compare(0, 4, "PK\x07\x08") == 0 ? 16 : 12);
    }
    std::string new_local = new_names[i] ? renamed_record(*local, 30, n, x, *new_names[i]) : *local;
    if (out > 0xFFFFFFFEull) return fail("het archief wordt te groot zonder ZIP64");
    std::string rec = e.central_record;
    std::size_t cn = get16(rec, 28), cx = get16(rec, 30);
    if (new_names[i]) rec = renamed_record(rec, 46, cn, cx, *new_names[i]);
    set32(rec, 42, static_cast<std::uint32_t>(out));
    central += rec;
    if (auto w = write_all(dst, new_local); !w) return w;
    out += new_local.size();
    for (std::uint64_t done = 0; done < data_len;) {
      std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(data_len - done, 1 << 20));
      auto data = pread_exact(src, data_at + done, chunk);
      if (!data) return fail(data.error());
      if (auto w = write_all(dst, *data); !w) return w;
      done += chunk;
    }
    out += data_len;
  }
  if (out + central.size() > 0xFFFFFFFEull) return fail("het archief wordt te groot zonder ZIP64");
  std::string end = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  set16(end, 8, static_cast<std::uint32_t>(entries.size()));
  set16(end, 10, static_cast<std::uint32_t>(entries.size()));
  set32(end, 12, static_cast<std::uint32_t>(central.size()));
  set32(end, 16, static_cast<std::uint32_t>(out));
  set16(end, 20, static_cast<std::uint32_t>(tail.comment.size()));
  end += tail.comment;
  if (auto w = write_all(dst, central + end); !w) return w;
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

Result<std::string> rename_in_archive(const std::string& path, const std::string& from, const std::string& to) {
  if (detect_archive_kind(path) != ArchiveKind::Zip) return fail("Namen wijzigen kan alleen in een ZIP-bestand.");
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
  int src = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) return fail(describe_io_error(display_path(path), errno));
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

  std::string temp = path + ".od-hernoemen";
  ::unlink(temp.c_str());  // never write through whatever stands there
  struct stat st {};
  ::fstat(src, &st);
  int dst = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (dst < 0) return fail(describe_io_error(display_path(temp), errno));
  auto r = rewrite_zip_renamed(src, dst, *entries, tail, new_names);
  if (r) ::fchmod(dst, st.st_mode & 07777);
  ::close(dst);
  if (!r) {
    ::unlink(temp.c_str());
    return fail("Het ZIP-bestand kon niet worden aangepast: " + r.error());
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail(describe_io_error(display_path(path), err));
  }
  return full;
}

}  // namespace od::archives
