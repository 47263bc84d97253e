/*
 * Unpacks a release archive into a temporary sibling folder, checks it there, and exchanges it
 * with the install folder in one step. install_package() drives the order: unpack(), the check for
 * the executable, the exchange, then marking and renaming the old folder and running the new
 * install script. A failure before the exchange deletes the temporary folder; after it, the update
 * counts as done and later steps fail silently. remove_previous_version() relies on the mark
 * written there.
 */
#include "webview/update/install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace od::webview::update {
namespace {

namespace fs = std::filesystem;

// Marks a folder as a previous version we moved aside, so start-up removes only what we made.
constexpr const char* kPreviousMark = ".orvalde-vorige-versie";
// Beside the program in every release package.
constexpr const char* kInstallScript = "install.sh";

struct ReadFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteFree {
  void operator()(archive* a) const { archive_write_free(a); }
};

std::string errno_text() { return std::strerror(errno); }

// Compares whole components, not substrings: "lib/../x" is refused at its second component, while
// "lib/a..b" passes. An empty string passes too; unpack() skips it beforehand.
bool relative_inside(const std::string& relative) {
  if (relative.starts_with('/')) return false;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

Result<void> unpack(int fd, const std::string& into) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return fail("Het updatepakket kan niet worden gelezen: " + errno_text());
  std::unique_ptr<archive, ReadFree> in(archive_read_new());
  std::unique_ptr<archive, WriteFree> out(archive_write_disk_new());
  archive_read_support_filter_gzip(in.get());
  archive_read_support_filter_xz(in.get());
  archive_read_support_filter_zstd(in.get());
  archive_read_support_format_tar(in.get());
  archive_read_support_format_gnutar(in.get());
  // PERM carries over the execute bit that install_package() and refresh_desktop_entry() test
  // later.
  archive_write_disk_set_options(
      out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                     ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE);
  auto bad = [&](archive* a) {
    const char* e = archive_error_string(a);
    return fail("Het updatepakket kan niet worden uitgepakt: " + std::string(e ? e : "onbekende fout"));
  };
  if (archive_read_open_fd(in.get(), fd, 1 << 16) != ARCHIVE_OK) return bad(in.get());
  archive_entry* entry = nullptr;
  int r;
  while ((r = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    const auto type = archive_entry_filetype(entry);
    // A hard link is told by its link target, not by a type of its own, hence the separate test.
    if (!name || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) || archive_entry_hardlink(entry))
      return fail("Het updatepakket bevat iets anders dan bestanden en mappen: " +
                  std::string(name ? name : ""));
    // "./bin/x" becomes "bin/x"; the entry "./" for the top folder becomes empty and is skipped,
    // as the staging folder exists already.
    std::string relative(name);
    while (relative.starts_with("./")) relative.erase(0, 2);
    if (relative.empty()) continue;
    // Every entry lands below the new folder: the names are made absolute here, so we check them first.
    if (!relative_inside(relative))
      return fail("Het updatepakket bevat een pad buiten de programmamap: " + relative);
    std::string path = into + "/" + relative;
    archive_entry_set_pathname(entry, path.c_str());
    // Only our own user owns what we unpack, whatever the archive says.
    archive_entry_set_uid(entry, ::getuid());
    archive_entry_set_gid(entry, ::getgid());
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK) return bad(out.get());
    const void* block;
    size_t size;
    la_int64_t offset;
    int d;
    while ((d = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK)
      if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK) return bad(out.get());
    // The inner loop ends a fully read entry with ARCHIVE_EOF; another value means reading its
    // data failed.
    if (d != ARCHIVE_EOF) return bad(in.get());
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) return bad(out.get());
  }
  if (r != ARCHIVE_EOF) return bad(in.get());
  // Closing explicitly matters: libarchive finishes folder permissions and times only now, and the
  // destructor would drop an error.
  if (archive_write_close(out.get()) != ARCHIVE_OK) return bad(out.get());
  return ok();
}

void sync_dir(const std::string& path) {
  int dfd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// The new version's install script puts its menu entry, icons and file types in place; it changes
// nothing where the desktop integration was never installed. Its failure does not undo the update.
void refresh_desktop_entry(const std::string& install_dir) {
  const std::string script = install_dir + "/" + kInstallScript;
  struct stat st {};
  if (::lstat(script.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR)) return;
  const pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    char* argv[] = {const_cast<char*>(script.c_str()), const_cast<char*>("--refresh"), nullptr};
    ::execv(script.c_str(), argv);
    ::_exit(127);
  }
  int status = 0;
  // Waits for the script, again after a signal, so no zombie stays; the exit status is not used.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

std::string previous_version_dir(const std::string& install_dir) { return install_dir + ".vorige"; }

Result<void> install_package(int fd, const InstallTarget& target) {
  const fs::path install(target.install_dir);
  const std::string parent = install.parent_path().string();
  // For /opt/app this gives /opt/.app.nieuw-XXXXXX: a sibling, as a rename cannot cross file
  // systems. A trailing slash on install_dir would leave filename() empty and put the folder
  // inside.
  std::string staging = parent + "/." + install.filename().string() + ".nieuw-XXXXXX";
  if (!::mkdtemp(staging.data()))
    return fail("De nieuwe versie kan niet naast de programmamap worden gezet: " + errno_text());
  auto unpacked = unpack(fd, staging);
  if (!unpacked) {
    remove_tree(staging);
    return unpacked;
  }
  struct stat exe {};
  const std::string exe_path = staging + "/" + target.exe_name;
  if (::lstat(exe_path.c_str(), &exe) != 0 || !S_ISREG(exe.st_mode) || !(exe.st_mode & S_IXUSR)) {
    remove_tree(staging);
    return fail("Het updatepakket bevat het programma " + target.exe_name + " niet; de update is geweigerd");
  }
  // mkdtemp() made the folder 0700, which other users cannot enter, so it takes the current
  // folder's mode, or 0755 when that cannot be read.
  struct stat current {};
  ::chmod(staging.c_str(),
          ::stat(target.install_dir.c_str(), &current) == 0 ? current.st_mode & 07777 : 0755);

  // The old version is kept until the new one has started; an older one still waiting goes now.
  const std::string previous = previous_version_dir(target.install_dir);
  // Clears the way for the rename after the swap: rename() cannot replace a folder that still has
  // files in it.
  remove_tree(previous);
  // RENAME_EXCHANGE needs both folders to exist; install_dir names the old or the new one at every
  // moment.
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.install_dir.c_str(), RENAME_EXCHANGE) != 0) {
    // Saved first, since remove_tree() can change errno.
    std::string why = errno_text();
    remove_tree(staging);
    return fail("De nieuwe versie kan niet op zijn plaats worden gezet: " + why);
  }
  // `staging` now holds the previous version.
  if (int mark = ::open((staging + "/" + kPreviousMark).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      mark >= 0)
    ::close(mark);
  // The new version is in place already, so when the old one cannot be renamed it is deleted
  // rather than failing the update.
  if (::rename(staging.c_str(), previous.c_str()) != 0) remove_tree(staging);
  sync_dir(parent);
  refresh_desktop_entry(target.install_dir);
  return ok();
}

void remove_previous_version(const std::string& install_dir) {
  const std::string previous = previous_version_dir(install_dir);
  struct stat st {};
  // A link, another user's folder or one without the mark is left alone.
  if (::lstat(previous.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
  if (::access((previous + "/" + kPreviousMark).c_str(), F_OK) != 0) return;
  remove_tree(previous);
}

}  // namespace od::webview::update
