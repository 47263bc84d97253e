#include "explorer/dir_listing.hpp"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "common/io_error.hpp"
#include "common/json_text.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "explorer/status_store.hpp"
#include "explorer/xml_kind.hpp"
#include "platform/dir_enum.hpp"

namespace od::explorer {

void to_json(Json& j, const DirEntry& e) {
  j = Json::object();
  j["name"] = e.name;
  j["path"] = e.path;
  j["isDir"] = e.is_dir;
  j["size"] = e.size;
  j["modifiedMs"] = e.modified_ms ? Json(*e.modified_ms) : Json(nullptr);
  j["status"] = e.status ? Json(*e.status) : Json(nullptr);
  if (e.kind) j["kind"] = *e.kind;
}

void to_json(Json& j, const DirListing& l) {
  j = Json::object();
  j["path"] = l.path;
  Json entries = Json::array();
  entries.get_ref<Json::array_t&>().reserve(l.entries.size());
  for (const auto& e : l.entries) entries.push_back(e);
  j["entries"] = std::move(entries);
}

std::optional<std::uint64_t> modified_ms_from_filetime(std::int64_t t) {
  constexpr std::int64_t kUnixEpoch = 116444736000000000;
  if (t < kUnixEpoch) return std::nullopt;
  const std::int64_t d = t - kUnixEpoch;
  return static_cast<std::uint64_t>(d / 10000000 * 1000 + d % 10000000 / 10000);
}

std::optional<std::uint64_t> modified_ms_from_timespec(std::int64_t sec, std::int64_t nsec) {
  if (sec < 0) return std::nullopt;
  return static_cast<std::uint64_t>(sec) * 1000 + static_cast<std::uint64_t>(nsec) / 1000000;
}

std::string with_bare_drive_root(std::string_view path) {
  if (path.size() == 2 && path[1] == ':') return std::string(path) + "\\";
  return std::string(path);
}

namespace {

// The folder a path names, resolved; the error list_dir gives otherwise.
Result<std::string> resolve_folder(std::string_view path) {
  const std::string as_passed(path);
  if (has_embedded_nul(as_passed)) return fail(describe_io_error(lossy_utf8(as_passed), EINVAL));
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(as_passed.c_str(), nullptr), &::free);
  if (!resolved) return fail(describe_io_error(lossy_utf8(as_passed), errno));
  std::string canonical(resolved.get());

  struct stat st;
  if (::stat(canonical.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("Dit is geen map: " + lossy_utf8(as_passed));
  return canonical;
}

// Enumerates `canonical` (shown as `shown`), handing each entry to `visit` (false stops).
platform::EnumOutcome visit_entries(const std::string& canonical, const std::string& shown,
                                    const StatusStore* statuses,
                                    const std::function<bool(DirEntry&)>& visit) {
  DirEntry e;
  return platform::enumerate_dir(canonical, {}, [&](const platform::DirEntryInfo& info) {
    e.name = path_to_text(info.name);  // lossless, so the page can name the item again
    e.path = join_path(shown, e.name, kNativePathStyle);
    e.is_dir = info.is_dir;
    e.size = info.is_dir ? 0 : info.size;
    e.modified_ms.reset();
    if (info.has_metadata) e.modified_ms = modified_ms_from_timespec(info.mtime_sec, info.mtime_nsec);
    e.status = statuses ? statuses->status_for_path(e.path) : std::nullopt;
    e.kind.reset();
    if (!e.is_dir) {
      if (const char* kind = listing_kind(xml_file_kind(canonical, info.name))) e.kind = kind;
    }
    return visit(e);
  });
}

void log_read_error(const std::string& shown, std::size_t count, int error) {
  // The listing answers what was read; the failure is not silent.
  std::fprintf(stderr, "list_dir: %s: enumeration stopped after %zu entries: %s\n", shown.c_str(), count,
               system_error_text(error).c_str());
}

void append_entry_json(std::string& out, const DirEntry& e) {
  out += "{\"name\":";
  append_json_text(out, e.name);
  out += ",\"path\":";
  append_json_text(out, e.path);
  out += e.is_dir ? ",\"isDir\":true,\"size\":" : ",\"isDir\":false,\"size\":";
  out += std::to_string(e.size);
  out += ",\"modifiedMs\":";
  out += e.modified_ms ? std::to_string(*e.modified_ms) : "null";
  out += ",\"status\":";
  if (e.status) append_json_text(out, *e.status);
  else out += "null";
  if (e.kind) {
    out += ",\"kind\":";
    append_json_text(out, *e.kind);
  }
  out += '}';
}

}  // namespace

Result<DirListing> list_dir(std::string_view path, const StatusStore* statuses) {
  auto canonical = resolve_folder(path);
  if (!canonical) return fail(canonical.error());
  DirListing listing;
  listing.path = display_path(*canonical);
  platform::EnumOutcome outcome = visit_entries(*canonical, listing.path, statuses, [&](DirEntry& e) {
    listing.entries.push_back(std::move(e));
    return true;
  });
  if (outcome.open_error) return fail(describe_io_error(listing.path, outcome.open_error));
  if (outcome.read_error) log_read_error(listing.path, listing.entries.size(), outcome.read_error);
  return listing;
}

Result<JsonPieces> list_dir_pieces(std::string_view path, std::shared_ptr<const StatusStore> statuses) {
  auto canonical = resolve_folder(path);
  if (!canonical) return fail(canonical.error());
  std::string shown = display_path(*canonical);
  // Opened once here so that a folder we may not read fails the command, before anything is sent.
  if (DIR* dir = ::opendir(canonical->c_str())) ::closedir(dir);
  else return fail(describe_io_error(shown, errno));
  return JsonPieces([canonical = std::move(*canonical), shown = std::move(shown),
                     statuses = std::move(statuses)](const std::function<bool(std::string_view)>& put) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string out;
    out.reserve(kPiece + 4096);
    out += "{\"path\":";
    append_json_text(out, shown);
    out += ",\"entries\":[";
    std::size_t count = 0;
    bool reader_left = false;
    platform::EnumOutcome outcome = visit_entries(canonical, shown, statuses.get(), [&](DirEntry& e) {
      if (count++ > 0) out += ',';
      append_entry_json(out, e);
      if (out.size() < kPiece) return true;
      reader_left = !put(out);
      out.clear();
      return !reader_left;
    });
    if (reader_left || outcome.open_error) return false;
    if (outcome.read_error) log_read_error(shown, count, outcome.read_error);
    out += "]}";
    return put(out);
  });
}

}  // namespace od::explorer
