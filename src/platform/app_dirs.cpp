#include "platform/app_dirs.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace od::platform {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? std::string(v) : std::string();
}

Result<std::string> base(const char* var, const char* home_suffix, const std::string& app_id) {
  std::string dir = env(var);
  if (dir.empty()) {
    std::string home = env("HOME");
    if (home.empty())
      return fail(std::string("De map voor programmagegevens is niet te bepalen: ") + var +
                  " en HOME ontbreken");
    dir = home + home_suffix;
  }
  return dir + "/" + app_id;
}

}  // namespace

Result<std::string> data_dir(const std::string& app_id) {
  return base("XDG_DATA_HOME", "/.local/share", app_id);
}
Result<std::string> local_dir(const std::string& app_id) { return base("XDG_CACHE_HOME", "/.cache", app_id); }

Result<std::string> runtime_dir(const std::string& app_id) {
  std::string run = env("XDG_RUNTIME_DIR");
  if (!run.empty()) return run + "/" + app_id;
  auto local = local_dir(app_id);
  if (!local) return local;
  return *local + "/run";
}

std::string temp_dir() {
  std::string t = env("TMPDIR");
  return t.empty() ? "/tmp" : t;
}

bool ensure_dir(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), i == path.size() ? 0700 : 0755) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace od::platform
