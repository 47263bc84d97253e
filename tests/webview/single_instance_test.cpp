/*
 * Checks the single-instance rules from outside, by running each start in a forked child, since
 * the lock and the role belong to a process. A child calls acquire on a shared folder and reports
 * its role through a pipe byte or its exit code. The parent waits for that report before its next
 * step, so a second start never races the first. The last test looks at the permissions of what a
 * start leaves on disk.
 */
#include "webview/single_instance.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace od::webview {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/od-single-XXXXXX";
    base_ = ::mkdtemp(tmpl);
    // Neither run nor run/app exists yet, so acquire has to create both levels itself.
    dir_ = base_ + "/run/app";
  }
  void TearDown() override { std::system(("rm -rf '" + base_ + "'").c_str()); }
  std::string base_, dir_;
};

TEST_F(SingleInstanceTest, AKilledInstanceDoesNotBlockTheNextStart) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    auto role = SingleInstance::acquire(dir_, {});
    // An error and a role other than Primary both come out as 'x'.
    char c = role && *role == SingleInstance::Role::Primary ? 'p' : 'x';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has its role; a kill before that would prove nothing.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'p');
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Lock file and socket are still on disk.
  EXPECT_EQ(::access((dir_ + "/instance.sock").c_str(), F_OK), 0);
  pid_t second = ::fork();
  if (second == 0) {
    auto role = SingleInstance::acquire(dir_, {});
    _exit(role && *role == SingleInstance::Role::Primary ? 0 : 1);
  }
  int status = 0;
  ::waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SingleInstanceTest, ASecondStartHandsOverItsArguments) {
  int ready[2], got[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(got), 0);
  pid_t primary = ::fork();
  if (primary == 0) {
    auto role = SingleInstance::acquire(dir_, {});
    if (!role || *role != SingleInstance::Role::Primary) _exit(1);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // serve is called before the ready byte is written, so the second start finds a primary that
    // already has its handler.
    SingleInstance::serve([&](SecondLaunch l) {
      std::string line = l.cwd + "|" + (l.args.empty() ? "" : l.args[0]) + "\n";
      (void)!::write(got[1], line.data(), line.size());
      g_main_loop_quit(loop);
    });
    char c = 'p';
    (void)!::write(ready[1], &c, 1);
    g_main_loop_run(loop);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  pid_t second = ::fork();
  if (second == 0) {
    auto role = SingleInstance::acquire(dir_, {"/werk/map", {"--iets"}});
    _exit(role && *role == SingleInstance::Role::HandedOver ? 0 : 1);
  }
  int status = 0;
  ::waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  char buf[256] = {};
  // One byte less than the zeroed buffer keeps the text NUL-terminated for the string comparison.
  ASSERT_GT(::read(got[0], buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "/werk/map|--iets\n");
  ::waitpid(primary, &status, 0);
}

TEST_F(SingleInstanceTest, TheRuntimeFolderIsPrivate) {
  pid_t child = ::fork();
  if (child == 0) _exit(SingleInstance::acquire(dir_, {}) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  struct stat st {};
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  // The mask drops the file type bits: a directory's 040700 becomes 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir_ + "/instance.sock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

}  // namespace
}  // namespace od::webview
