#include "shell/file_commands.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <thread>

#include "common/killable_loop.hpp"
#include "common/staged_file.hpp"
#include "explorer/file_ops/temp_dir.hpp"

namespace od::shell {
namespace {

using od::test::killable_loop;
using od::test::TempDir;

TEST(XPath, DecodesByteByByteWithTheExactTexts) {
  struct Case {
    std::optional<std::string> header;
    std::string result;
  };
  const Case cases[] = {
      {"%41%42", "AB"},
      {"abc%", "abc%"},
      {"a%4", "a%4"},
      {"%zz1", "invalid digit found in string"},
      {"%+1x", "invalid digit found in string"},
      {"% 1x", "invalid digit found in string"},
      {"%C3%AB.pdf", "\xC3\xAB.pdf"},
      {"%E2%82", "incomplete utf-8 byte sequence from index 0"},
      {"a%FF", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"%E2%82A", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"%C0%80", "invalid utf-8 sequence of 1 bytes from index 0"},        // overlong
      {"%ED%A0%80", "invalid utf-8 sequence of 1 bytes from index 0"},     // surrogate
      {"%F4%90%80%80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
      {"%F0%9F%98%80x", "\xF0\x9F\x98\x80x"},
      {"%F0%9F%98", "incomplete utf-8 byte sequence from index 0"},
      {"%F0%9F%98A", "invalid utf-8 sequence of 3 bytes from index 0"},
      {std::string("a\x80"), "Doelpad ontbreekt"},
      {std::string("a\nb"), "Doelpad ontbreekt"},
      {std::string("a\tb"), "a\tb"},
      {std::nullopt, "Doelpad ontbreekt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header.value_or("<none>"));
    auto r = decode_x_path(c.header);
    EXPECT_EQ(r ? *r : r.error(), c.result);
  }
}

RequestBody bytes_for(const std::string& path, const std::string& content) {
  RequestBody b;
  b.is_bytes = true;
  b.bytes.assign(content.begin(), content.end());
  b.headers["x-path"] = path;
  return b;
}

TEST(WriteNewFile, NeverOverwrites) {
  TempDir dir;
  dir.write("x.pdf", "origineel");
  auto second = write_new_file(bytes_for(dir / "x.pdf", "nieuw"));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, dir / "x (2).pdf");
  EXPECT_EQ(*write_new_file(bytes_for(dir / "x.pdf", "derde")), dir / "x (3).pdf");
  EXPECT_EQ(dir.read("x.pdf"), "origineel");
  EXPECT_EQ(dir.read("x (2).pdf"), "nieuw");

  RequestBody json;
  json.json = Json{{"path", dir / "y.pdf"}};
  EXPECT_EQ(write_new_file(json).error(), "Verwacht binaire data");
  EXPECT_EQ(write_new_file(bytes_for("", "x")).error().empty(), false);
  EXPECT_EQ(write_new_file(bytes_for(dir / "geen map/y.pdf", "x")).error(),
            "Map niet gevonden: " + (dir / "geen map/y.pdf"));
}

TEST(WriteNewFile, ParallelWritersGetTheirOwnFiles) {
  TempDir dir;
  const std::string a(300000, 'a'), b(300000, 'b');
  Result<std::string> ra = fail(""), rb = fail("");
  std::thread ta([&] { ra = write_new_file(bytes_for(dir / "f.bin", a)); });
  std::thread tb([&] { rb = write_new_file(bytes_for(dir / "f.bin", b)); });
  ta.join();
  tb.join();
  ASSERT_TRUE(ra && rb);
  EXPECT_NE(*ra, *rb);
  EXPECT_EQ(dir.read(ra->substr(dir.path().size() + 1)), a);
  EXPECT_EQ(dir.read(rb->substr(dir.path().size() + 1)), b);
}

// A write that fails halfway leaves no partial file behind under a real name.
TEST(WriteNewFile, AFailedWriteLeavesNothing) {
  TempDir dir;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto r = write_new_file(bytes_for(dir / "groot.bin", std::string(100000, 'x')));
    _exit(!r && r.error().rfind(dir / "groot.bin", 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(dir.exists("groot.bin"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nor under a temporary one
}

// A writer killed at a random moment leaves each file it named whole; the piece it was writing stays only
// under a temporary name, which the next write into that folder removes.
TEST(WriteNewFile, KilledWritersLeaveNoShortFileUnderARealName) {
  TempDir dir;
  std::string payload(1 << 20, '\0');
  std::mt19937 random(20240607);
  for (auto& c : payload) c = static_cast<char>('a' + random() % 26);
  constexpr int kills = 60;
  int whole = 0, temporary = 0;
  for (int r = 0; r < kills; ++r) {
    pid_t child = killable_loop([&] { (void)write_new_file(bytes_for(dir / "nieuw.bin", payload)); });
    ASSERT_GT(child, 0);
    ::usleep(random() % 20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = item.path().filename().string();
      if (name.ends_with(".od-tijdelijk")) {
        ++temporary;
        struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ::utimensat(AT_FDCWD, item.path().c_str(), old, 0);
        continue;
      }
      ASSERT_EQ(dir.read(name), payload) << "run " << r << ": " << name;
      ++whole;
      std::filesystem::remove(item.path());
    }
  }
  EXPECT_GE(whole, kills);  // every child finished one file before it was killed
  RecordProperty("whole_files", whole);
  RecordProperty("temporary_files", temporary);
  const std::string leftover_name = staged_temporary_name("een.bin");  // in case no kill cut a write
  dir.write(leftover_name, "half");
  const std::string leftover = dir / leftover_name;
  struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ::utimensat(AT_FDCWD, leftover.c_str(), old, 0);
  auto last = write_new_file(bytes_for(dir / "nieuw.bin", "klaar"));
  ASSERT_TRUE(last) << last.error();
  std::vector<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(dir.path()))
    left.push_back(item.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"nieuw.bin"});
}

TEST(OpenPath, AMissingPathIsNamedInDutch) {
  EXPECT_EQ(open_path("/geen/pad/hier").error(), "Niet gevonden: /geen/pad/hier");
}

TEST(CopyFilesToClipboard, AnEmptyListIsAnError) { EXPECT_FALSE(copy_files_to_clipboard({}, false)); }

}  // namespace
}  // namespace od::shell
