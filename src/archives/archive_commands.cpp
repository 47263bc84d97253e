#include "archives/archive_commands.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archives/archive_errors.hpp"
#include "common/file_names.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "platform/app_dirs.hpp"

namespace od::archives {

namespace {

Json entry_json(const ArchiveEntry& e) {
  Json j = Json::object();
  j["name"] = lossy_utf8(e.name);
  j["dir"] = e.dir;
  j["size"] = e.size;
  return j;
}

}  // namespace

Result<Json> archive_info(const std::string& path, const std::optional<std::string>& password) {
  auto kind = detect_archive_kind(path);
  if (!kind) return fail(std::string(kNotExtractableText));
  // Only counted as the listing goes: an archive of a million entries costs no memory for their names.
  auto listing = list_archive(path, *kind, password, 0);
  if (!listing) return fail(listing.error());
  auto root = listing->root.result();
  Json j = Json::object();
  j["format"] = format_name(*kind);
  j["files"] = listing->files;
  j["folders"] = listing->folders;
  j["totalSize"] = listing->total_size;
  j["singleRoot"] = root ? Json(lossy_utf8(*root)) : Json(nullptr);
  j["encrypted"] = listing->encrypted;
  return j;
}

Result<Json> archive_entries(const std::string& path, const std::optional<std::string>& password) {
  auto kind = detect_archive_kind(path);
  if (!kind) return fail(std::string(kNotReadableText));
  // Only what the answer can hold is kept; the rest of the archive is counted.
  auto listing = list_archive(path, *kind, password, kMaxListedEntries);
  if (!listing) return fail(listing.error());
  Json entries = Json::array();
  for (const auto& e : listing->entries) entries.push_back(entry_json(e));
  Json j = Json::object();
  j["format"] = format_name(*kind);
  j["renamable"] = *kind == ArchiveKind::Zip && !listing->encrypted;
  j["encrypted"] = listing->encrypted;
  j["entries"] = std::move(entries);
  j["truncated"] = listing->count > kMaxListedEntries;
  return j;
}

Result<ExtractOptions> extract_options_from_json(const Json& o) {
  if (!o.is_object()) return fail("Ongeldige waarde voor 'options'");
  ExtractOptions opts;
  auto target = o.find("target");
  if (target == o.end() || !target->is_string())
    return fail("Ontbrekende of ongeldige waarde voor 'options.target'");
  auto native_target = path_argument(target->get_ref<const std::string&>());
  if (!native_target) return fail(native_target.error());
  opts.target = std::move(*native_target);
  auto text = [&](const char* key, std::optional<std::string>& out) -> bool {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  if (!text("folder", opts.folder)) return fail("Ongeldige waarde voor 'options.folder'");
  // A folder name taken from the archive's own name keeps its bytes.
  if (opts.folder) opts.folder = path_from_text(*opts.folder);
  if (!text("password", opts.password)) return fail("Ongeldige waarde voor 'options.password'");
  if (auto it = o.find("only"); it != o.end() && !it->is_null()) {
    if (!it->is_array()) return fail("Ongeldige waarde voor 'options.only'");
    std::vector<std::string> only;
    for (const auto& v : *it) {
      if (!v.is_string()) return fail("Ongeldige waarde voor 'options.only'");
      only.push_back(v.get<std::string>());
    }
    opts.only = std::move(only);
  }
  return opts;
}

std::int64_t monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ProgressThrottle::operator()(std::uint64_t done, std::uint64_t total) {
  std::int64_t now = clock_();
  std::int64_t passed = now > last_ ? now - last_ : 0;
  if (done != total && passed <= 150'000'000) return;
  last_ = now;
  send_(done, total);
}

Result<std::string> drag_root() {
  std::string base;
  if (auto runtime = platform::runtime_dir("orvalde")) {
    base = *runtime;
  } else {
    base = join_path(platform::temp_dir(), "orvalde-" + std::to_string(::getuid()), kNativePathStyle);
  }
  if (!platform::ensure_dir(base)) return fail(describe_io_error(lossy_utf8(base), errno ? errno : EACCES));
  // The folder we clean up and write into must be ours alone: not a link, owned by us, closed to others.
  struct stat st {};
  if (::lstat(base.c_str(), &st) != 0) return fail(describe_io_error(lossy_utf8(base), errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
    return fail(describe_io_error(lossy_utf8(base), EACCES));
  std::string root = join_path(base, "orvalde-slepen", kNativePathStyle);
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(describe_io_error(lossy_utf8(root), errno));
  if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return fail(describe_io_error(lossy_utf8(root), EACCES));
  return root;
}

void clean_drag_root(const std::string& root, std::int64_t now_seconds) {
  DIR* d = ::opendir(root.c_str());
  if (!d) return;
  std::vector<std::string> old;
  while (dirent* de = ::readdir(d)) {
    std::string name = de->d_name;
    if (name == "." || name == "..") continue;
    std::string p = join_path(root, name, kNativePathStyle);
    struct stat st {};
    // lstat: a link is never followed, so the clean-up cannot be led elsewhere.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (now_seconds - static_cast<std::int64_t>(st.st_mtim.tv_sec) > 86'400) old.push_back(p);
  }
  ::closedir(d);
  for (const auto& p : old) {
    std::error_code ec;
    std::filesystem::remove_all(p, ec);  // does not follow links inside
  }
}

Result<std::vector<std::string>> extract_for_drag_in(const std::string& root, const std::string& path,
                                                     const std::vector<std::string>& only,
                                                     const std::optional<std::string>& password) {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  clean_drag_root(root, std::chrono::duration_cast<std::chrono::seconds>(now).count());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  std::string candidate = join_path(root, std::to_string(ms > 0 ? ms : 0), kNativePathStyle);
  // Exclusive create: two drags in one millisecond never share a folder.
  auto made = create_unique_dir(candidate, 0700);
  if (!made) return fail(made.error());
  const std::string& dir = *made;
  ExtractOptions opts;
  opts.target = dir;
  opts.only = only;
  opts.password = password;
  auto r = extract_archive_to(path, opts, nullptr);
  if (!r) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return fail(r.error());
  }
  return r->items;
}

Result<std::vector<std::string>> extract_for_drag(const std::string& path,
                                                  const std::vector<std::string>& only,
                                                  const std::optional<std::string>& password) {
  auto root = drag_root();
  if (!root) return fail(root.error());
  return extract_for_drag_in(*root, path, only, password);
}

}  // namespace od::archives
