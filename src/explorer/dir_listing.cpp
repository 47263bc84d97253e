#include "explorer/dir_listing.hpp"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "common/io_error.hpp"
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

Result<DirListing> list_dir(std::string_view path, const StatusStore* statuses) {
  const std::string as_passed(path);
  if (has_embedded_nul(as_passed)) return fail(describe_io_error(lossy_utf8(as_passed), EINVAL));
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(as_passed.c_str(), nullptr), &::free);
  if (!resolved) return fail(describe_io_error(lossy_utf8(as_passed), errno));
  const std::string canonical(resolved.get());

  struct stat st;
  if (::stat(canonical.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("Dit is geen map: " + lossy_utf8(as_passed));

  DirListing listing;
  listing.path = display_path(canonical);
  platform::EnumOutcome outcome =
      platform::enumerate_dir(canonical, {}, [&](const platform::DirEntryInfo& info) {
        DirEntry e;
        e.name = path_to_text(info.name);  // lossless, so the page can name the item again
        e.path = join_path(listing.path, e.name, kNativePathStyle);
        e.is_dir = info.is_dir;
        e.size = info.is_dir ? 0 : info.size;
        if (info.has_metadata) e.modified_ms = modified_ms_from_timespec(info.mtime_sec, info.mtime_nsec);
        if (statuses) e.status = statuses->status_for_path(e.path);
        if (!e.is_dir) {
          if (const char* kind = listing_kind(xml_file_kind(canonical, info.name))) e.kind = kind;
        }
        listing.entries.push_back(std::move(e));
        return true;
      });
  if (outcome.open_error) return fail(describe_io_error(listing.path, outcome.open_error));
  if (outcome.read_error) {
    // The listing answers what was read; the failure is not silent.
    std::fprintf(stderr, "list_dir: %s: enumeration stopped after %zu entries: %s\n", listing.path.c_str(),
                 listing.entries.size(), system_error_text(outcome.read_error).c_str());
  }
  return listing;
}

}  // namespace od::explorer
