#include "archives/extract.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <thread>
#include <unordered_map>

#include "archives/archive_errors.hpp"
#include "archives/libarchive_reader.hpp"
#include "archives/seven_zip_tool.hpp"
#include "archives/tar_walker.hpp"
#include "archives/zip_reader.hpp"
#include "common/file_io.hpp"
#include "common/file_names.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/staged_file.hpp"
#include "common/unicode.hpp"

namespace od::archives {

void to_json(Json& j, const ExtractResult& r) {
  j = Json::object();
  j["location"] = r.location;
  j["folder"] = r.folder ? Json(*r.folder) : Json(nullptr);
  j["files"] = r.files;
  j["skipped"] = r.skipped;
  j["items"] = r.items;
}

std::string normalize_entry_name(std::string_view name) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (i > start) {
        if (!out.empty()) out += '/';
        out.append(name.substr(start, i - start));
      }
      start = i + 1;
    }
  }
  return out;
}

std::vector<std::string> select_entries(const std::optional<std::vector<std::string>>& only) {
  std::vector<std::string> wanted;
  if (!only) return wanted;
  for (const auto& w : *only) {
    auto n = normalize_entry_name(w);
    if (!n.empty()) wanted.push_back(std::move(n));
  }
  return wanted;
}

std::optional<std::string> match_selection(const std::vector<std::string>& wanted, std::string_view name) {
  std::string n = normalize_entry_name(name);
  const std::string* best = nullptr;
  for (const auto& w : wanted) {
    bool hit = n == w || (n.size() > w.size() && n.compare(0, w.size(), w) == 0 && n[w.size()] == '/');
    if (hit && (!best || w.size() < best->size())) best = &w;
  }
  if (!best) return std::nullopt;
  auto slash = best->rfind('/');
  if (slash == std::string::npos) return n;
  return n.substr(slash + 1);
}

namespace {

// The sanitised parts of an entry's path below the location; none when refused or not selected.
std::optional<std::vector<std::string>> safe_parts(ExtractPlan& plan, std::string_view name) {
  std::string rel(name);
  if (!plan.wanted.empty()) {
    auto m = match_selection(plan.wanted, name);
    if (!m) return std::nullopt;
    rel = *m;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rel.size(); ++i) {
    if (i == rel.size() || rel[i] == '/' || rel[i] == '\\') {
      std::string_view part(rel.data() + start, i - start);
      start = i + 1;
      if (part.empty() || part == ".") continue;
      if (part.size() == 2 && (part == ".." || part[1] == ':')) {
        plan.skipped.push_back(rel);
        return std::nullopt;
      }
      parts.emplace_back(part);
    }
  }
  if (parts.empty()) {
    plan.skipped.push_back(rel);
    return std::nullopt;
  }
  if (plan.root && parts.front() == *plan.root) {
    parts.erase(parts.begin());
    if (parts.empty()) return std::nullopt;
  }
  // A name the file system cannot hold (a part over 255 bytes, a path over its limit, with room for the
  // temporary name) is refused like an unsafe one; the other entries are still written.
  std::size_t length = plan.location.size();
  for (auto& p : parts) {
    p = sanitize_file_name(p);
    length += 1 + p.size();
    if (p.size() > NAME_MAX || length + 32 >= PATH_MAX) {
      plan.skipped.push_back(rel);
      return std::nullopt;
    }
  }
  return parts;
}

Result<void> drain_writes(ExtractPlan& plan);

// Creates location/parts[0..count) one by one. An existing folder is fine; a link or a file in the way is not
// (a link planted there could lead the entries out of the location). Each folder is looked at once; before
// that, the files still being written are finished, as a one-by-one extraction would have them.
Result<std::string> make_dirs(ExtractPlan& plan, const std::vector<std::string>& parts, std::size_t count) {
  std::string path = plan.location;
  for (std::size_t i = 0; i < count; ++i) {
    path = join_path(path, parts[i], kNativePathStyle);
    if (plan.made.count(path)) continue;
    if (auto drained = drain_writes(plan); !drained) return fail(drained.error());
    plan.made.insert(path);
    if (::mkdir(path.c_str(), 0777) == 0) continue;
    int err = errno;
    if (err != EEXIST) return fail(describe_io_error(lossy_utf8(path), err));
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return fail(describe_io_error(lossy_utf8(path), errno));
    if (!S_ISDIR(st.st_mode)) {
      plan.made.erase(path);
      return fail(describe_io_error(lossy_utf8(path), ENOTDIR));
    }
  }
  return path;
}

}  // namespace

std::optional<std::string> safe_entry_path(ExtractPlan& plan, std::string_view name) {
  auto parts = safe_parts(plan, name);
  if (!parts) return std::nullopt;
  std::string path = plan.location;
  for (const auto& p : *parts) path = join_path(path, p, kNativePathStyle);
  return path;
}

void record_top_item(ExtractPlan& plan, const std::string& path) {
  if (!is_same_or_inside(path, plan.location, kNativePathStyle) || path.size() <= plan.location.size())
    return;
  std::string_view rest =
      std::string_view(path).substr(trim_trailing_separators(plan.location, kNativePathStyle).size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::string first(rest.substr(0, rest.find('/')));
  if (first.empty()) return;
  std::string item = join_path(plan.location, first, kNativePathStyle);
  if (plan.item_set.insert(item).second) plan.items.push_back(std::move(item));
}

Result<void> make_entry_dir(ExtractPlan& plan, std::string_view name) {
  auto parts = safe_parts(plan, name);
  if (!parts) return ok();
  auto dir = make_dirs(plan, *parts, parts->size());
  if (!dir) return fail(dir.error());
  record_top_item(plan, *dir);
  return ok();
}

std::optional<FreeSpace> file_system_space(int fd) {
  struct statvfs vfs {};
  if (::fstatvfs(fd, &vfs) != 0 || vfs.f_frsize == 0) return std::nullopt;
  return FreeSpace{static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize,
                   static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize};
}

namespace {

// Whether the next check_every bytes still leave the margin free on the file system of fd.
bool room_left(ExtractPlan& plan, int fd) {
  if (!plan.limits || plan.written < plan.next_space_check) return true;
  const ExtractLimits& limits = *plan.limits;
  plan.next_space_check = plan.written + limits.check_every;
  auto space = limits.free_space ? limits.free_space(fd) : std::nullopt;
  if (!space) return true;
  std::uint64_t margin =
      std::min(limits.max_free_margin, space->size / std::max<std::uint64_t>(1, limits.free_margin_divisor));
  return space->available >= margin + limits.check_every;
}

timespec unix_time(std::uint64_t filetime) {
  std::uint64_t ticks = filetime - kFiletime1970;
  return {static_cast<time_t>(ticks / 10'000'000), static_cast<long>((ticks % 10'000'000) * 100)};
}

}  // namespace

namespace {

// Entries up to this size are written by the parallel writers.
constexpr std::size_t kSmallEntry = 64u << 10;

unsigned writer_threads() { return std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u); }

std::string skipped_name(const ExtractPlan& plan, std::string_view name) {
  auto relative = plan.wanted.empty() ? std::optional<std::string>(name) : match_selection(plan.wanted, name);
  return relative.value_or(std::string(name));
}

// Reads up to `want` bytes of data into plan.buffer from `have` on, with the guards: the bytes an
// extraction may write, and the space it leaves free (checked on fd).
Result<std::size_t> read_guarded(ExtractPlan& plan, ByteReader& data, std::size_t have, std::size_t want,
                                 int fd) {
  while (have < want) {
    if (!room_left(plan, fd)) return fail(std::string(kDiskFullText));
    auto r = data.read(plan.buffer.data() + have, want - have);
    if (!r) return fail(r.error());
    if (*r == 0) break;
    plan.written += *r;
    if (plan.written > plan.byte_limit) return fail(std::string(kTooLargeText));
    have += *r;
  }
  return have;
}

// Every file counted once, in order, whichever thread wrote it.
void report_progress(ExtractPlan& plan, std::uint64_t files) {
  if (!plan.progress) return;
  while (plan.reported < files) {
    ++plan.reported;
    plan.progress(plan.reported, std::max(plan.reported, plan.total));
  }
}

Result<void> submit_small(ExtractPlan& plan, std::string_view name, const std::string& path, std::size_t size,
                          const std::optional<timespec>& modified, bool top) {
  if (!plan.writes) plan.writes = std::make_unique<ParallelWrites>(writer_threads());
  ExtractPlan::Pending pending{SIZE_MAX, std::string(name)};
  if (top) {
    pending.item = plan.items.size();
    plan.items.emplace_back();  // filled with the name it gets
  } else {
    record_top_item(plan, path);
  }
  ParallelWrites::Job job{path, std::vector<std::uint8_t>(plan.buffer.begin(), plan.buffer.begin() + size),
                          modified, plan.pending.size()};
  plan.pending.push_back(std::move(pending));
  plan.writes->submit(std::move(job));
  if (plan.writes->failed()) return drain_writes(plan);
  report_progress(plan, plan.files + plan.writes->done());
  return ok();
}

Result<void> drain_writes(ExtractPlan& plan) {
  if (!plan.writes) return ok();
  std::optional<std::string> failure;
  std::size_t top_files = 0, top_written = 0;
  for (const auto& pending : plan.pending) top_files += pending.item != SIZE_MAX;
  for (auto& [slot, outcome] : plan.writes->drain()) {
    auto& pending = plan.pending[slot];
    using Kind = ParallelWrites::Outcome::Kind;
    if (outcome.kind == Kind::Written) {
      plan.files += 1;
      if (pending.item != SIZE_MAX) {
        plan.items[pending.item] = outcome.path;
        plan.item_set.insert(outcome.path);
        ++top_written;
      }
    } else if (outcome.kind == Kind::NameTooLong) {
      plan.skipped.push_back(skipped_name(plan, pending.name));
    } else if (!failure) {
      failure = describe_io_error(lossy_utf8(outcome.path), outcome.error);
    }
  }
  plan.pending.clear();
  // Files at the top that were not written leave no item.
  if (top_written < top_files)
    plan.items.erase(std::remove(plan.items.begin(), plan.items.end(), std::string()), plan.items.end());
  if (failure) return fail(*failure);
  return ok();
}

}  // namespace

Result<void> finish_writes(ExtractPlan& plan) {
  auto r = drain_writes(plan);
  plan.writes.reset();
  if (r) report_progress(plan, plan.files);
  return r;
}

Result<void> write_entry_file(ExtractPlan& plan, std::string_view name, ByteReader& data,
                              std::optional<std::uint64_t> filetime) {
  auto parts = safe_parts(plan, name);
  if (!parts) return ok();
  auto parent = make_dirs(plan, *parts, parts->size() - 1);
  if (!parent) return fail(parent.error());
  // Leftovers of an extraction that was cut off go at the first write into their folder.
  if (plan.cleaned.insert(*parent).second) remove_stale_temporaries(*parent);
  std::optional<timespec> modified;
  if (filetime && *filetime >= kFiletime1970) modified = unix_time(*filetime);
  const std::string path = join_path(*parent, parts->back(), kNativePathStyle);
  // Large pieces: a big entry then costs few writes.
  if (plan.buffer.empty()) plan.buffer.resize(256u << 10);
  if (!plan.location_fd.valid())
    plan.location_fd.reset(::open(plan.location.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto head = read_guarded(plan, data, 0, kSmallEntry + 1, plan.location_fd.get());
  if (!head) return fail(head.error());
  if (*head <= kSmallEntry && plan.location_fd.valid())
    return submit_small(plan, name, path, *head, modified, parts->size() == 1);

  // Larger: written here, after the small ones before it, so that names are taken in archive order.
  if (auto drained = drain_writes(plan); !drained) return drained;
  // Written under a temporary name and given its free name when whole, so that a cut-off extraction
  // never leaves a short file that looks complete. Nothing existing is opened or replaced.
  StagedFile file(path);
  if (int err = file.open(0666)) return fail(describe_io_error(lossy_utf8(file.path()), err));
  std::size_t have = *head;
  for (;;) {
    if (have == 0) break;
    if (int err = write_all(file.fd(), plan.buffer.data(), have)) return fail(system_error_text(err));
    auto r = read_guarded(plan, data, 0, plan.buffer.size(), file.fd());
    if (!r) return fail(r.error());
    have = *r;
  }
  if (int err = file.commit(false, modified ? &*modified : nullptr)) {
    // A numbered free name can outgrow what the file system holds: that entry is left out.
    if (err == ENAMETOOLONG) {
      plan.skipped.push_back(skipped_name(plan, name));
      return ok();
    }
    return fail(describe_io_error(lossy_utf8(file.path()), err));
  }
  record_top_item(plan, file.path());
  plan.files += 1;
  report_progress(plan, plan.files);
  return ok();
}

namespace {

// The start of a local hour as Unix time; none for an impossible or pre-1970 date. mktime looks at the
// time-zone file on every call, so the hours already seen are kept: an archive's entries share few hours,
// and offsets change only on the hour.
std::optional<std::time_t> local_hour_start(int year, int month, int day, int hour) {
  thread_local std::unordered_map<std::int64_t, std::optional<std::time_t>> hours;
  const std::int64_t key = ((static_cast<std::int64_t>(year) * 16 + month) * 32 + day) * 32 + hour;
  if (auto it = hours.find(key); it != hours.end()) return it->second;
  if (hours.size() >= 4096) hours.clear();
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  std::optional<std::time_t> start;
  // mktime normalises an impossible date (31 February) instead of failing.
  if (t != static_cast<std::time_t>(-1) && tm.tm_mday == day && tm.tm_mon == month - 1 && t >= 0) start = t;
  return hours[key] = start;
}

}  // namespace

std::optional<std::uint64_t> dos_time_to_filetime(int year, int month, int day, int hour, int minute,
                                                  int second) {
  if (day == 0 || month < 1 || month > 12) return std::nullopt;
  if (hour > 23 || minute > 59) return std::nullopt;
  if (second > 59) second = 59;
  auto start = local_hour_start(year, month, day, hour);
  if (!start) return std::nullopt;
  return unix_to_filetime(*start + minute * 60 + second);
}

std::optional<std::uint64_t> dos_fields_to_filetime(std::uint16_t date, std::uint16_t time) {
  return dos_time_to_filetime(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F, time >> 11,
                              (time >> 5) & 0x3F, 2 * (time & 0x1F));
}

std::optional<std::uint64_t> unix_to_filetime(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t max_seconds =
      (INT64_MAX - static_cast<std::int64_t>(kFiletime1970)) / 10'000'000 - 1;
  if (seconds < -11'644'473'600 || seconds > max_seconds) return std::nullopt;
  std::int64_t ticks = seconds * 10'000'000 + nanoseconds / 100;
  return static_cast<std::uint64_t>(ticks + static_cast<std::int64_t>(kFiletime1970));
}

namespace {

Result<void> extract_tar(const std::string& path, bool gz, ExtractPlan& plan) {
  auto file = open_buffered(path);
  if (!file) return fail(file.error());
  auto visit = [&](const TarEntry& e, ByteReader& data) -> Result<void> {
    std::string name = is_valid_utf8(e.name) ? e.name : std::string();
    for (char& ch : name) {
      if (ch == '\\') ch = '/';
    }
    if (e.type == '5') return make_entry_dir(plan, name);
    if (e.type != '0') {
      plan.skipped.push_back(name);
      return ok();
    }
    std::optional<std::uint64_t> ft;
    if (e.mtime) ft = unix_to_filetime(*e.mtime);
    return write_entry_file(plan, name, data, ft);
  };
  auto err = walk_tar_file(**file, gz, visit);
  if (!err) return ok();
  return fail(err->from_visitor ? err->text : tar_error_text(err->text));
}

Result<void> extract_gz(const std::string& path, ExtractPlan& plan) {
  auto file = open_buffered(path);
  if (!file) return fail(gzip_error_text(file.error()));
  std::optional<std::uint64_t> ft;
  struct stat st {};
  if (::fstat((*file)->fd(), &st) == 0) ft = unix_to_filetime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  GzipReader z(**file);
  auto r = write_entry_file(plan, gz_member_name(path), z, ft);
  if (!r) return fail(gzip_error_text(r.error()));
  return ok();
}

Result<void> extract_entries(const std::string& path, ArchiveKind kind,
                             const std::optional<std::string>& password, ExtractPlan& plan) {
  switch (kind) {
    case ArchiveKind::Zip:
      return extract_zip(path, password, plan);
    case ArchiveKind::SevenZip: {
      // Encryption, of the header or the data, is for the 7-Zip program; the library reads everything else.
      auto listing = list_with_libarchive(path, kind, password);
      bool unreadable = !listing && listing.error() == kSevenZipUnreadableEncryption;
      if (!listing && !unreadable) return fail(listing.error());
      if (listing && !listing->seven_zip_encrypted)
        return extract_with_libarchive(path, kind, password, plan);
      if (!password || password->empty()) return fail(std::string(kPasswordNeeded));
      return extract_with_tool(path, *password, plan);
    }
    case ArchiveKind::Rar:
      return extract_with_libarchive(path, kind, password, plan);
    case ArchiveKind::Tar:
      return extract_tar(path, false, plan);
    case ArchiveKind::TarGz:
      return extract_tar(path, true, plan);
    case ArchiveKind::Gz:
      return extract_gz(path, plan);
  }
  return fail(std::string(kNotExtractableText));
}

std::string trim_spaces(std::string_view s) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool is_dir_entry(const ArchiveEntry& e) { return e.dir; }

}  // namespace

Result<std::string> create_unique_dir(const std::string& path, unsigned mode) {
  ClaimedName dir = claim_free_name(
      path,
      [mode](const std::string& candidate) { return ::mkdir(candidate.c_str(), mode) == 0 ? 0 : errno; }, {},
      10001);
  if (dir.error != 0) return fail(describe_io_error(lossy_utf8(dir.path), dir.error));
  return dir.path;
}

Result<ExtractResult> extract_archive_to(const std::string& path, const ExtractOptions& options,
                                         const ProgressFn& progress, const ExtractLimits& limits) {
  auto kind = detect_archive_kind(path);
  if (!kind) return fail(std::string(kNotExtractableText));
  std::optional<std::string> password;
  if (options.password && !options.password->empty()) password = options.password;
  auto listing = list_archive(path, *kind, password);
  if (!listing) return fail(listing.error());
  if (listing->count > limits.max_entries) return fail(std::string(kTooManyEntriesText));

  ExtractPlan plan;
  plan.wanted = select_entries(options.only);
  if (options.only) {
    bool any = !plan.wanted.empty() &&
               std::any_of(listing->entries.begin(), listing->entries.end(),
                           [&](auto& e) { return match_selection(plan.wanted, e.name).has_value(); });
    if (!any) return fail(std::string(kSelectionGoneText));
  }

  struct stat st {};
  if (has_embedded_nul(options.target) || ::stat(options.target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("Map niet gevonden: " + options.target);

  std::optional<std::string> created;
  std::string trimmed = options.folder ? trim_spaces(*options.folder) : std::string();
  if (!trimmed.empty()) {
    std::string candidate = join_path(options.target, sanitize_file_name(trimmed), kNativePathStyle);
    // Exclusive create: a folder made by someone else between the choice and the create is never ours to
    // remove.
    auto dir = create_unique_dir(candidate, 0777);
    if (!dir) return fail(dir.error());
    created = *dir;
    plan.location = *created;
  } else {
    plan.location = options.target;
  }
  if (created && plan.wanted.empty()) plan.root = single_root(listing->entries);
  for (const auto& e : listing->entries) {
    if (is_dir_entry(e)) continue;
    if (plan.wanted.empty() || match_selection(plan.wanted, e.name)) ++plan.total;
  }
  plan.progress = progress;
  plan.limits = &limits;
  struct stat ast {};
  std::uint64_t archive_size = ::stat(path.c_str(), &ast) == 0 ? static_cast<std::uint64_t>(ast.st_size) : 0;
  plan.byte_limit = std::max(
      limits.min_bytes, archive_size > UINT64_MAX / limits.ratio ? UINT64_MAX : archive_size * limits.ratio);

  auto r = extract_entries(path, *kind, password, plan);
  // Also after a failure: nothing may still be writing when the new folder goes.
  auto finished = finish_writes(plan);
  if (r && !finished) r = fail(finished.error());
  if (!r) {
    if (created) {
      std::error_code ec;
      std::filesystem::remove_all(*created, ec);
    }
    return fail(r.error());
  }
  ExtractResult result;
  result.location = display_path(plan.location);
  if (created) result.folder = display_path(*created);
  result.files = plan.files;
  result.skipped = std::move(plan.skipped);
  for (const auto& item : plan.items) result.items.push_back(display_path(item));
  return result;
}

}  // namespace od::archives
