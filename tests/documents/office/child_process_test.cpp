#include "documents/office/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "documents/temp_folder.hpp"

namespace od::documents {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::write_script;

// Dead means gone or a zombie waiting for init; either way it runs no more.
bool process_dead_now(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, comm, state;
  if (!(stat >> pid_field >> comm >> state)) return true;
  return state == "Z" || state == "X";
}

// A SIGKILL sent to another process's child lands when the kernel next runs it, which on a busy
// machine can be after kill() returns; a process the group kill missed still runs after 10 s.
bool process_alive(pid_t pid) {
  auto until = std::chrono::steady_clock::now() + 10s;
  while (!process_dead_now(pid)) {
    if (std::chrono::steady_clock::now() > until) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

pid_t read_pid(const std::string& path) {
  std::ifstream in(path);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

RunOutcome run(const std::string& program, std::chrono::milliseconds timeout) {
  auto child = spawn_child({program, {}, {{"OD_TEST_VALUE", "x\ty"}}});
  EXPECT_TRUE(child.ok()) << (child ? "" : child.error());
  return run_with_timeout(*child, timeout);
}

TEST(ChildProcess, ExitCodeAndOutputWithInvalidBytesReplaced) {
  TempFolder dir;
  auto program = write_script(dir / "p", "printf 'OK\\t0\\n%s\\n\\377x' \"$OD_TEST_VALUE\"; exit 3\n");
  RunOutcome out = run(program, 10s);
  EXPECT_FALSE(out.timed_out);
  EXPECT_EQ(out.exit_code, 3);
  EXPECT_EQ(out.output, "OK\t0\nx\ty\n\xEF\xBF\xBDx");
}

TEST(ChildProcess, DeadlineKillsTheWholeGroupIncludingAChildHoldingTheOutput) {
  TempFolder dir;
  auto program =
      write_script(dir / "hang", "sleep 30 &\necho $! > '" + (dir / "child") + "'\necho started\nsleep 30\n");
  auto child = spawn_child({program, {}, {}});
  ASSERT_TRUE(child.ok()) << child.error();
  // The deadline starts once the grandchild is known: a busy machine can take longer than the deadline
  // to start a shell, and then there would be no grandchild to look at.
  for (int i = 0; i < 3000 && read_pid(dir / "child") <= 0; ++i) std::this_thread::sleep_for(10ms);
  auto start = std::chrono::steady_clock::now();
  RunOutcome out = run_with_timeout(*child, 500ms);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(out.timed_out);
  EXPECT_LT(took, 10s);  // far below the 30 s the processes would sleep
  pid_t grandchild = read_pid(dir / "child");
  ASSERT_GT(grandchild, 0);
  EXPECT_FALSE(process_alive(grandchild));
}

TEST(ChildProcess, LeftoverOfAFinishedChildDoesNotHangTheReader) {
  TempFolder dir;
  auto program = write_script(
      dir / "leave", "(sleep 30; echo late) &\necho $! > '" + (dir / "child") + "'\necho early\nexit 0\n");
  auto start = std::chrono::steady_clock::now();
  RunOutcome out = run(program, 20s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_FALSE(out.timed_out);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.output, "early\n");
  EXPECT_FALSE(process_alive(read_pid(dir / "child")));
}

TEST(ChildProcess, ProgramThatCannotStartGivesTheSystemText) {
  auto child = spawn_child({"/nonexistent/soffice", {}, {}});
  ASSERT_FALSE(child.ok());
  EXPECT_EQ(child.error(), "No such file or directory");
  EXPECT_TRUE(find_program("sh").has_value());
  EXPECT_FALSE(find_program("/nonexistent/soffice").has_value());
}

}  // namespace
}  // namespace od::documents
