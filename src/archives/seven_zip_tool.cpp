/*
 * Runs the 7zz program to list an archive and to unpack it, and turns its output into entries and
 * files. ToolRun owns one run: start() launches it, read() delivers its standard output, and
 * finish() collects the exit code. Extraction needs two runs, because the unpacked data arrives as
 * one stream without boundaries: the first run's listing gives the order, sizes and CRCs by which
 * EntryStream cuts up the second. Failures travel as texts, and some of those texts are compared
 * later to tell the causes apart.
 */
#include "archives/seven_zip_tool.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "archives/archive_errors.hpp"
#include "common/fd.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "common/user_file.hpp"

extern char** environ;

namespace od::archives {

namespace {

// Tested before a block is added, so the collected text can end slightly above this.
constexpr std::size_t kMaxErrorText = 64 * 1024;
// Also serves as a marker: extract_with_tool() compares failure texts with it to recognise a
// stream that stopped early.
constexpr const char* kShortStream = "onverwacht einde van de 7-Zip-gegevens";

std::string tool_error(std::string_view detail) { return seven_zip_error_text(SevenZipError::Other, detail); }

// One run of 7zz: the password on standard input, the archive as descriptor 3, standard output read as it
// comes while standard error is collected (so neither pipe can block the other).
class ToolRun {
 public:
  ToolRun() = default;
  ToolRun(const ToolRun&) = delete;
  ToolRun& operator=(const ToolRun&) = delete;
  ~ToolRun() {
    // Still set only when finish() was not reached, as after an early return. The negative number
    // addresses the whole process group that start() gave the program, and the wait keeps a dead
    // child from lingering as a zombie.
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
  }

  // The child's ends of the channels are local to this call. They must not stay open here, since
  // the end of standard output is seen only when no writer is left.
  Result<void> start(const std::vector<std::string>& args, int archive_fd, const std::string& password) {
    int in[2], out[2], err[2];
    // A socket for the password: a send to a program that already quit fails instead of raising SIGPIPE.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return fail(system_error_text(errno));
    Fd in_child(in[0]), in_parent(in[1]);
    if (::pipe2(out, O_CLOEXEC) != 0) return fail(system_error_text(errno));
    Fd out_parent(out[0]), out_child(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) return fail(system_error_text(errno));
    Fd err_parent(err[0]), err_child(err[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_child.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, out_child.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err_child.get(), 2);
    // Filled last, because one of the pipe ends may itself have number 3 here and must be copied
    // to its own place first. The copies lose the close-on-exec flag, so the program does keep
    // these four.
    posix_spawn_file_actions_adddup2(&actions, archive_fd, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 makes the program the leader of a new group, which the destructor relies on when it
    // kills by group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    std::vector<std::string> env = {"LC_ALL=C.UTF-8", "TZ=UTC0"};  // UTF-8 names, times in UTC
    if (const char* p = std::getenv("PATH")) env.push_back(std::string("PATH=") + p);
    // These hold bare pointers into the strings, so they are filled only after env and all are
    // complete: a vector that grows afterwards could move its strings and leave the pointers
    // dangling.
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {"7zz"};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, "7zz", &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The spawn call returns its error number instead of setting errno.
    if (rc != 0) {
      if (rc == ENOENT) return fail(tool_error("het programma 7zz ontbreekt (pakket 7zip)"));
      return fail(tool_error(system_error_text(rc)));
    }
    pid_ = pid;
    out_ = std::move(out_parent);
    err_ = std::move(err_parent);
    std::string line = password + "\n";
    ::send(in_parent.get(), line.data(), line.size(), MSG_NOSIGNAL);
    ::explicit_bzero(line.data(), line.size());
    return ok();
  }

  // Bytes of standard output; 0 at its end.
  Result<std::size_t> read(std::uint8_t* buf, std::size_t max) {
    while (out_.get() >= 0) {
      pollfd fds[2] = {{out_.get(), POLLIN, 0}, {err_.get(), POLLIN, 0}};
      // Once standard error is closed it is left out of the poll; a pipe at its end is always
      // ready and would turn the waiting into a busy loop.
      int n = ::poll(fds, err_.get() >= 0 ? 2 : 1, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(system_error_text(errno));
      if (err_.get() >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) drain_errors();
      // A pipe whose writer has gone may report a hang-up alone, without readable data. The read
      // is then still needed, as its 0 is what marks the end.
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t got = ::read(out_.get(), buf, max);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(system_error_text(errno));
        if (got == 0) {
          // Closed at the end, so that later calls skip the loop and answer 0 again.
          out_.reset();
          return std::size_t{0};
        }
        return static_cast<std::size_t>(got);
      }
    }
    return std::size_t{0};
  }

  // Waits for the program; its exit code (128 + signal when it died of one).
  int finish() {
    out_.reset();  // a program still writing gets EPIPE and stops
    while (err_.get() >= 0) drain_errors();
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    pid_ = -1;
    // A program killed by signal 9, for example, gives 128 + 9 = 137, so a violent end never looks
    // like success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }

  const std::string& errors() const { return errors_; }

 private:
  void drain_errors() {
    char buf[4096];
    ssize_t got = ::read(err_.get(), buf, sizeof buf);
    if (got < 0 && errno == EINTR) return;
    if (got <= 0) {
      err_.reset();
      return;
    }
    // Text above the limit is still read and then dropped; left in the pipe, it would in time
    // block the program.
    if (errors_.size() < kMaxErrorText) errors_.append(buf, static_cast<std::size_t>(got));
  }

  pid_t pid_ = -1;
  Fd out_, err_;
  std::string errors_;
};

// The program's complaint as one of our texts.
std::string failure_text(int exit_code, const std::string& output) {
  // Looked for first, since the caller must be able to tell a wrong password from other trouble.
  // Otherwise the first "ERROR: " line counts: "ERROR: /dev/fd/3 : Data Error" is cut after its
  // seven leading characters and then loses the archive name, which leaves "Data Error".
  if (output.find("Wrong password") != std::string::npos) return std::string(kPasswordWrong);
  std::size_t at = output.find("ERROR: ");
  if (at != std::string::npos) {
    std::size_t end = output.find('\n', at);
    std::string line = output.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // The archive is /dev/fd/3 to the program; that name says nothing to the user.
    for (const char* name : {"/dev/fd/3 : ", "/dev/fd/3"}) {
      // The longer form is tried first, so that the separating colon disappears together with the
      // name.
      if (auto p = line.find(name); p != std::string::npos) line.erase(p, std::strlen(name));
    }
    if (!line.empty()) return tool_error(lossy_utf8(line));
  }
  return tool_error("7zz stopte met code " + std::to_string(exit_code));
}

Result<Fd> open_archive(const std::string& path) {
  UserFile file;
  if (auto error = file.open(path)) return fail(describe_io_error(display_path(path), error));
  return Fd(file.release());
}

Result<void> check_password(const std::string& password) {
  // One line on standard input carries it; a line break inside can never reach the program whole.
  if (password.find_first_of("\r\n") != std::string::npos) return fail(std::string(kPasswordWrong));
  return ok();
}

std::optional<std::uint64_t> parse_utc(std::string_view v) {
  // "2024-03-15 10:30:00.1234567"
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (v.size() < 19 || std::sscanf(std::string(v.substr(0, 19)).c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo,
                                   &d, &h, &mi, &s) != 6)
    return std::nullopt;
  // The fields are taken as UTC, which matches the TZ=UTC0 given to the program; timegm() ignores
  // the local time zone.
  struct tm t {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  std::int64_t nanos = 0;
  if (v.size() > 20 && v[19] == '.') {
    // At most nine digits, so scale ends at 1 and never reaches 0. For "1234567" the digits count
    // for 100000000, 20000000 and so on, together 123456700 nanoseconds.
    std::string_view frac = v.substr(20, 9);
    std::int64_t scale = 1'000'000'000;
    for (char c : frac) {
      if (c < '0' || c > '9') break;
      scale /= 10;
      nanos += (c - '0') * scale;
    }
  }
  return unix_to_filetime(static_cast<std::int64_t>(::timegm(&t)), nanos);
}

// One listed file's bytes out of the shared stream, with the CRC checked at its end.
class EntryStream final : public ByteReader {
 public:
  EntryStream(ToolRun& run, const ToolEntry& e) : run_(run), left_(e.size), crc_(e.crc) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override {
    // The CRC is compared only on a read that comes after the last byte, so a consumer has to read
    // until it gets 0 or a failure. Without a listed CRC nothing is compared.
    if (left_ == 0) {
      if (crc_ && sum_ != *crc_) return fail(std::string(kZipCrcText));
      return std::size_t{0};
    }
    // Never asks for more than this entry still has, because the bytes behind it belong to the
    // next one. With 10 bytes left and room for 16384, it asks for 10.
    auto r = run_.read(out, static_cast<std::size_t>(std::min<std::uint64_t>(max, left_)));
    if (!r) return r;
    if (*r == 0) return fail(kShortStream);
    left_ -= *r;
    sum_ = static_cast<std::uint32_t>(::crc32(sum_, out, static_cast<uInt>(*r)));
    return r;
  }
  std::uint64_t left() const { return left_; }

 private:
  ToolRun& run_;
  std::uint64_t left_;
  std::optional<std::uint32_t> crc_;
  std::uint32_t sum_ = 0;
};

}  // namespace

std::vector<ToolEntry> parse_tool_listing(std::string_view text) {
  std::vector<ToolEntry> out;
  std::optional<ToolEntry> current;
  bool anti = false;
  auto flush = [&] {
    if (current && !anti) out.push_back(std::move(*current));
    current.reset();
    anti = false;
  };
  std::size_t pos = 0;
  // The equal sign lets a last line without a line break take part; pos then becomes one more than
  // the size and the loop ends.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Splits at the first separator, so a name may contain one itself: "Path = a = b" gives the
    // name "a = b".
    std::size_t eq = line.find(" = ");
    if (eq == std::string_view::npos) {
      if (line.size() < 2 || line.substr(line.size() - 2) != " =") continue;
      eq = line.size() - 2;  // an empty value whose blank was cut
    }
    std::string_view key = line.substr(0, eq), value = eq + 3 <= line.size() ? line.substr(eq + 3) : "";
    // A path line opens a new item and closes the one before it. Fields seen before the first path
    // belong to no item and are passed over.
    if (key == "Path") {
      flush();
      current = ToolEntry{};
      current->name = std::string(value);
      continue;
    }
    if (!current) continue;
    if (key == "Size") {
      // An empty or unreadable number leaves the size at 0.
      std::from_chars(value.data(), value.data() + value.size(), current->size);
    } else if (key == "CRC" && !value.empty()) {
      std::uint32_t crc = 0;
      if (std::from_chars(value.data(), value.data() + value.size(), crc, 16).ec == std::errc())
        current->crc = crc;
    } else if (key == "Folder") {
      current->dir = value == "+";
    } else if (key == "Attributes") {
      // "D drwxr-xr-x": Windows letters, then the Unix mode when there is one.
      std::string_view letters = value.substr(0, value.find(' '));
      if (letters.find('D') != std::string_view::npos) current->dir = true;
      // In "A lrwxrwxrwx" the character behind the blank is the l that marks a symbolic link in a
      // Unix mode.
      if (auto sp = value.find(' ');
          sp != std::string_view::npos && sp + 1 < value.size() && value[sp + 1] == 'l')
        current->link = true;
    } else if (key == "Symbolic Link" || key == "Hard Link") {
      if (!value.empty()) current->link = true;
    } else if (key == "Anti") {
      anti = value == "+";
    } else if (key == "Modified") {
      current->filetime = parse_utc(value);
    }
  }
  flush();
  return out;
}

Result<std::vector<ToolEntry>> list_with_tool(const std::string& path, const std::string& password) {
  if (auto p = check_password(password); !p) return fail(p.error());
  auto archive = open_archive(path);
  if (!archive) return fail(archive.error());
  ToolRun run;
  if (auto s = run.start({"l", "-slt", "-ba", "-bsp0", "-y", "--", "/dev/fd/3"}, archive->get(), password);
      !s)
    return fail(s.error());
  std::string output;
  std::uint8_t buf[16384];
  for (;;) {
    auto r = run.read(buf, sizeof buf);
    if (!r) return fail(tool_error(r.error()));
    if (*r == 0) break;
    output.append(reinterpret_cast<char*>(buf), *r);
  }
  int code = run.finish();
  // Both outputs are searched, as the complaint may stand in either of them.
  if (code != 0) return fail(failure_text(code, run.errors() + output));
  return parse_tool_listing(output);
}

Result<void> extract_with_tool(const std::string& path, const std::string& password, ExtractPlan& plan) {
  auto entries = list_with_tool(path, password);
  if (!entries) return fail(entries.error());
  auto archive = open_archive(path);
  if (!archive) return fail(archive.error());
  ToolRun run;
  // The messages on standard output are switched off here, since any text among the data would
  // shift every cut after it.
  if (auto s = run.start({"x", "-so", "-bso0", "-bsp0", "-y", "--", "/dev/fd/3"}, archive->get(), password);
      !s)
    return fail(s.error());
  // A file that fails its CRC was decrypted with a wrong password; a stream that ends early means the program
  // stopped, and its own words say why. Our other failures (a file that cannot be written) stand as they are.
  auto stopped = [&](const std::string& text) -> Result<void> {
    if (text == kZipCrcText) return fail(std::string(kPasswordWrong));
    // Returning without finish() leaves the program to the destructor of run, which kills it.
    if (text != kShortStream) return fail(text);
    int code = run.finish();
    return fail(code != 0 ? failure_text(code, run.errors()) : text);
  };
  // The sizes alone decide the cuts: files of 10, 0 and 5 bytes take bytes 0 to 9, none, and 10 to
  // 14. Folders have no bytes in the stream, so they are made without touching it.
  for (const auto& e : *entries) {
    if (e.dir) {
      if (auto r = make_entry_dir(plan, e.name); !r) return r;
      continue;
    }
    EntryStream data(run, e);
    if (e.link) {
      // Links of every sort are skipped: a link written first could lead a later entry out of the location.
      plan.skipped.push_back(e.name);
    } else if (auto r = write_entry_file(plan, e.name, data, e.filetime); !r) {
      return stopped(r.error());
    }
    // Bytes not yet taken, such as those of a skipped link, must be passed over before the next
    // entry, or that one would begin in the middle of this one's data.
    if (data.left() > 0) {
      if (auto r = data.skip(data.left(), kShortStream); !r) return stopped(r.error());
    }
  }
  // Complete files do not settle the matter: the program can still report trouble through its exit
  // code, and then the extraction fails as a whole.
  int code = run.finish();
  if (code != 0) return fail(failure_text(code, run.errors()));
  return ok();
}

}  // namespace od::archives
