#include "documents/office/preview_cache.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/user_file.hpp"
#include "documents/office/siphash.hpp"

namespace od::documents {
namespace {

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

bool ends_with(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool looks_like_pdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[5] = {};
  return in.read(head, 5) && std::string_view(head, 5) == "%PDF-";
}

// One rendering per cache file at a time inside this process; a second request waits and then finds it.
class InFlight {
 public:
  explicit InFlight(std::string key) : key_(std::move(key)) {
    std::unique_lock lock(mutex());
    changed().wait(lock, [&] { return !keys().count(key_); });
    keys().insert(key_);
  }
  ~InFlight() {
    {
      std::lock_guard lock(mutex());
      keys().erase(key_);
    }
    changed().notify_all();
  }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::condition_variable& changed() {
    static std::condition_variable c;
    return c;
  }
  static std::set<std::string>& keys() {
    static std::set<std::string> k;
    return k;
  }
  std::string key_;
};

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::uint64_t file_time_of(std::int64_t seconds, std::int64_t nanoseconds) {
  return std::uint64_t((seconds + 11644473600LL) * 10000000LL + nanoseconds / 100);
}

std::uint64_t preview_cache_key(const std::string& path, std::uint64_t size, std::uint64_t file_time) {
  std::vector<std::uint8_t> bytes(path.begin(), path.end());
  bytes.push_back(0xFF);
  put_u64(bytes, size);
  put_u64(bytes, 1);
  put_u64(bytes, file_time);
  return siphash(bytes, 0, 0, 1, 3);
}

std::string preview_cache_name(std::uint64_t key) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
  return std::string(hex) + ".pdf";
}

std::vector<std::pair<std::uint64_t, std::string>> list_preview_cache(const std::string& folder) {
  std::vector<std::pair<std::uint64_t, std::string>> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return entries;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    // Only finished PDFs: a rendering in progress has another suffix and must not be pruned away.
    if (!ends_with(name, ".pdf")) continue;
    std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.emplace_back(file_time_of(st.st_mtim.tv_sec, st.st_mtim.tv_nsec), path);
  }
  ::closedir(dir);
  return entries;
}

void prune_preview_cache(const std::string& folder) {
  auto entries = list_preview_cache(folder);
  if (entries.size() < kPreviewCacheCapacity) return;
  std::sort(entries.begin(), entries.end());
  std::size_t excess = entries.size() - (kPreviewCacheCapacity - 1);
  for (std::size_t i = 0; i < excess; ++i) ::unlink(entries[i].second.c_str());
}

Result<std::string> office_to_pdf_cached(const std::string& path, const std::string& cache_folder,
                                         const OfficeSetup& setup) {
  // LibreOffice reads the file by name; a FIFO or device must not reach it.
  UserFile file;
  if (auto error = file.open(path)) return fail(describe_io_error(display_path(path), error));
  const struct stat& st = file.status();
  std::uint64_t key =
      preview_cache_key(path, std::uint64_t(st.st_size), file_time_of(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  const std::string name = preview_cache_name(key);
  const std::string cached = cache_folder + "/" + name;
  if (exists(cached)) return cached;

  InFlight one_at_a_time(cached);
  if (exists(cached)) return cached;  // rendered by the request we waited for

  std::error_code ec;
  std::filesystem::create_directories(cache_folder, ec);
  if (ec) return fail(ec.message());
  prune_preview_cache(cache_folder);

  OfficeKind kind = office_kind(path);
  if (kind == OfficeKind::Other) return fail("Alleen Word- en Excel-bestanden hebben een exacte weergave");

  // Rendered under a temporary name and renamed into place, so a PDF cut off by a time-out or a crash is
  // never served as a hit.
  static std::atomic<unsigned> counter{0};
  std::string temp = cache_folder + "/" + name.substr(0, 16) + "." + std::to_string(::getpid()) + "-" +
                     std::to_string(counter++) + ".deel";
  std::vector<RenderJob> jobs{{path, temp}};
  RenderOutcomes rendered = convert_with_office(kind, jobs, setup);
  if (!rendered) rendered = convert_with_libreoffice(jobs, setup);
  if (!rendered || rendered->empty()) {
    return fail("Voor de exacte weergave is Microsoft " + std::string(office_display_name(kind)) +
                " of LibreOffice nodig; geen van beide is gevonden");
  }
  JobOutcome& outcome = rendered->front();
  if (!outcome) {
    ::unlink(temp.c_str());
    return fail(outcome.error());
  }
  const std::string& written = outcome.value();
  if (!looks_like_pdf(written)) {
    ::unlink(written.c_str());
    return fail(std::string(office_display_name(kind)) + " kon dit bestand niet omzetten");
  }
  if (::rename(written.c_str(), cached.c_str()) != 0) {
    std::string text = std::strerror(errno);
    ::unlink(written.c_str());
    return fail(text);
  }
  return cached;
}

}  // namespace od::documents
