/*
 * Checks how a conversion reads its input file and puts its result in the same folder. Results go
 * to the first free name made from the source's, and an existing file is never replaced.
 * FileBesideSource does this in steps: create, write, then commit, which gives the file its name.
 * The Dutch error texts are compared whole, so their wording, the path in them and the system's
 * error number are part of what is fixed here.
 */
#include "common/conversion_files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/temp_dir.hpp"

namespace od {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

void touch(const std::string& path, const std::string& content = "x") {
  std::ofstream(path, std::ios::binary) << content;
}

std::string slurp(const std::string& path) { return test::read_file(path); }

TEST(WriteBesideSource, TakesTheFirstFreeName) {
  struct Case {
    std::string source;
    std::vector<std::string> existing;
    std::string created;
  };
  // Only a dot inside the last part of the path starts an extension: the leading dot of ".profile"
  // and the one in the folder "map.d" do not count. In "a.b.png" just the last piece is replaced.
  // Numbering starts at (2).
  const Case cases[] = {
      {"bon.png", {}, "bon.jpg"},
      {"bon.png", {"bon.jpg"}, "bon (2).jpg"},
      {"bon.png", {"bon.jpg", "bon (2).jpg"}, "bon (3).jpg"},
      {"bon", {}, "bon.jpg"},
      {".profile", {}, ".profile.jpg"},
      {"a.b.png", {}, "a.b.jpg"},
      {"nota.", {}, "nota.jpg"},
      {"map.d/bon", {}, "map.d/bon.jpg"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "map.d");
    for (const auto& e : c.existing) touch(dir / e, "old");
    // The source itself is never created in these cases; its path alone decides the name.
    const auto created = write_beside_source(dir / c.source, "jpg", "new");
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(*created, dir / c.created);
    EXPECT_EQ(slurp(*created), "new");
    for (const auto& e : c.existing) EXPECT_EQ(slurp(dir / e), "old");
  }
}

TEST(WriteBesideSource, NeverFollowsALinkOrOverwrites) {
  TempDir dir;
  fs::create_symlink(dir / "elders.txt", dir / "bon.jpg");  // dangling: must still count as taken
  // Asking whether the name exists would follow the link and answer no, and opening it for writing
  // would then create elders.txt.
  const auto created = write_beside_source(dir / "bon.png", "jpg", "new");
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(*created, dir / "bon (2).jpg");
  EXPECT_FALSE(fs::exists(dir / "elders.txt"));
}

TEST(WriteBesideSource, ConcurrentWritersGetDistinctFiles) {
  TempDir dir;
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back(
        [&, i] { results[i] = write_beside_source(dir / "a.sta", "xml", std::to_string(i)).value(); });
  for (auto& t : threads) t.join();
  std::sort(results.begin(), results.end());
  // After sorting, equal names would be neighbours, so unique finding nothing to remove means
  // eight different files. Each holds a single digit, which shows that no two writers shared one.
  EXPECT_EQ(std::unique(results.begin(), results.end()), results.end());
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(slurp(results[i]).size(), 1u);
}

TEST(WriteBesideSource, AFailedWriteLeavesNoFile) {
  TempDir dir;
  // A file-size limit makes the write fail half-way, as a full disk would.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with EFBIG (27) instead.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
  // again.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto r = write_beside_source(dir / "groot.sta", "xml", std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  // The limit and the handler are already back in place here, so a failing assertion does not
  // leave later tests with a 4096-byte limit.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Kan " + (dir / "groot.xml") + " niet opslaan: File too large (os error 27)");
  EXPECT_FALSE(fs::exists(dir / "groot.xml"));

  // The folder beside the source is not created when it is missing. The error names the result
  // that could not be saved, not the source.
  const auto missing = write_beside_source(dir / "weg/bon.sta", "xml", "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "Kan " + (dir / "weg/bon.xml") + " niet opslaan: No such file or directory (os error 2)");
}

TEST(ReadInputFile, ErrorsQuoteThePathAsReceived) {
  TempDir dir;
  EXPECT_EQ(read_input_file("niet/hier.sta").error(), "Bestand niet gevonden: niet/hier.sta");
  // On Linux a folder can be opened for reading, and only the read itself fails, so the message is
  // about reading and not about a missing file.
  EXPECT_EQ(read_input_file(dir.path()).error(),
            "Kan " + dir.path() + " niet lezen: Is a directory (os error 21)");
  touch(dir / "a.sta", "inhoud");
  EXPECT_EQ(read_input_file(dir / "a.sta").value(), "inhoud");

  // Too large to read whole: refused before any byte is read.
  const int fd = ::open((dir / "groot.sta").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Stretching the file to one byte over the limit gives it that size without writing 512 MiB to
  // disk.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxInputBytes) + 1), 0);
  ::close(fd);
  EXPECT_EQ(read_input_file(dir / "groot.sta").error(),
            "Kan " + (dir / "groot.sta") + " niet lezen: het bestand is groter dan 512 MiB");
}

TEST(ReadInputFile, PermissionDenied) {
  // Root reads everything, so the read runs as an unprivileged user in a child process.
  TempDir dir;
  // The file gets mode 0600 and the folder 0755, so the child can reach the name and it is the
  // file's own mode that refuses it.
  touch(dir / "geheim.sta");
  ::chmod((dir / "geheim.sta").c_str(), 0600);
  ::chmod(dir.path().c_str(), 0755);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group. When the tests do not run as root this fails, and exit status 2 fails the assertion
    // in the parent.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const auto r = read_input_file(dir / "geheim.sta");
    const std::string text = r.ok() ? "gelezen" : r.error();
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buf[256];
  // Reading ends only when no writing end is open any more, which is why the parent closes its own
  // copy before this loop.
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(text, "Geen toegang tot " + (dir / "geheim.sta"));
}

TEST(FileBesideSource, KeptOnlyWhenCommitted) {
  TempDir dir;
  touch(dir / "a.sta");
  {
    // This one is never committed and is dropped at the end of the block, after the other has
    // finished.
    auto dropped = FileBesideSource::create(dir / "a.sta", "xml");
    ASSERT_TRUE(dropped.ok());
    ASSERT_TRUE(dropped->write("half").ok());
    // A result being written has no name yet: one finished meanwhile takes the free name.
    EXPECT_FALSE(fs::exists(dir / "a.xml"));
    auto other = FileBesideSource::create(dir / "a.sta", "xml");
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other->write("heel").ok());
    const auto kept = other->commit();
    ASSERT_TRUE(kept.ok());
    // Had the first file claimed its name on creation, the second would have become "a (2).xml".
    EXPECT_EQ(*kept, dir / "a.xml");
  }
  EXPECT_EQ(slurp(dir / "a.xml"), "heel");
  EXPECT_FALSE(fs::exists(dir / "a (2).xml"));
}

}  // namespace
}  // namespace od
