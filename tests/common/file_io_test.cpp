/*
 * Checks the basic file helpers: writing all bytes to a descriptor, reading a whole file up to a
 * cap, the Fd that owns a descriptor, and the value of a hex digit. Failures come back as errno
 * values or as a ReadOutcome, with 0 or None for success.
 */
#include "common/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "common/fd.hpp"
#include "common/hex.hpp"
#include "common/temp_dir.hpp"

namespace od {
namespace {

TEST(WriteAll, GoesOnThroughShortWritesUntilEveryByteIsWritten) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Fd reader(ends[0]), writer(ends[1]);
  // Far more than a pipe holds, so the writes come back short while the reader drains.
  std::string sent(1 << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7);
  std::string received;
  // The reader has to run alongside the writer: with nobody draining the pipe, write_all would
  // block once it is full.
  std::thread drain([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(reader.get(), buf, sizeof buf)) > 0;) received.append(buf, std::size_t(n));
  });
  EXPECT_EQ(write_all(writer.get(), sent), 0);
  // The reader stops only at end of file, so the writing end must be closed before the join or the
  // join would wait forever.
  EXPECT_EQ(writer.close(), 0);
  drain.join();
  EXPECT_EQ(received, sent);

  Fd read_only(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(write_all(read_only.get(), "x"), EBADF);
}

TEST(ReadWholeFile, CapsAndProblems) {
  test::TempDir dir;
  dir.write("tien.txt", "0123456789");
  using Problem = ReadOutcome::Problem;
  // The cap is inclusive: ten bytes pass with a cap of 10 and are too large with 9.
  struct Case {
    std::string path;
    std::uint64_t cap;
    Problem problem;
    int error;
    std::string bytes;
  } cases[] = {
      {dir / "tien.txt", 10, Problem::None, 0, "0123456789"},
      {dir / "tien.txt", 9, Problem::TooLarge, 0, ""},
      {dir / "weg.txt", 10, Problem::CannotOpen, ENOENT, ""},
      {dir.path(), 10, Problem::CannotRead, EISDIR, ""},
      {"/dev/zero", 1 << 20, Problem::NotRegularFile, 0, ""},  // refused before a byte is read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Both buffers start with old content, so the empty result expected after a failure shows that
    // they were cleared and not merely left alone.
    std::string text = "oud";
    std::vector<std::uint8_t> bytes = {1};
    const ReadOutcome as_text = read_whole_file(c.path, c.cap, text);
    const ReadOutcome as_bytes = read_whole_file(c.path, c.cap, bytes);
    for (const auto& r : {as_text, as_bytes}) {
      EXPECT_EQ(r.problem, c.problem);
      EXPECT_EQ(r.error, c.error);
      EXPECT_EQ(static_cast<bool>(r), c.problem == Problem::None);
    }
    EXPECT_EQ(text, c.bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
  }
}

TEST(Fd, ClosesWhenItGoesUnlessReleased) {
  auto is_open = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
  int raw = -1;
  {
    Fd owned(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = owned.get();
    Fd moved = std::move(owned);
    // A moved-from Fd must let go of the number, or it would be closed twice.
    EXPECT_FALSE(owned.valid());
    EXPECT_EQ(moved.get(), raw);
  }
  EXPECT_FALSE(is_open(raw));
  {
    Fd handed(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = handed.release();
  }
  EXPECT_TRUE(is_open(raw));
  // After release nothing owns the descriptor, so it is taken back here to be closed.
  Fd again(raw);
  EXPECT_EQ(again.close(), 0);
  EXPECT_FALSE(is_open(raw));
  EXPECT_EQ(again.close(), 0);  // closing twice closes nothing twice
}

TEST(HexDigitValue, EveryByte) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const char text[2] = {c, '\0'};
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 16);
    // strtol serves as the reference. It also takes signs and leading spaces, but on their own
    // these convert nothing and leave end at the start, as the zero byte does, so -1 is expected
    // for them.
    const bool digit = end == text + 1;
    EXPECT_EQ(hex_digit_value(c), digit ? parsed : -1) << b;
  }
}

}  // namespace
}  // namespace od
