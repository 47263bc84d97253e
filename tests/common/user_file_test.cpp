/*
 * Checks how files named by a user are opened and read, against real file system objects in a
 * temporary folder. The first test runs a table of paths through the whole-file read and the
 * separate check, which must agree on the error. The second covers the size limit and a file that
 * changes while open.
 */
#include "common/user_file.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/file_io.hpp"
#include "common/io_error.hpp"
#include "common/temp_dir.hpp"

namespace od {
namespace {

// What a reader meets in place of a document: nothing here may block, and only a regular file is read.
TEST(UserFile, OnlyRegularFilesAreRead) {
  test::TempDir dir;
  const std::string file = dir.write("a.txt", "inhoud");
  const std::string fifo = dir / "pijp.xlsx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket_path = dir / "sok";
  // Binding creates the socket's node in the folder, so the descriptor only has to live until the
  // close at the end.
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  // The length is given because the literal holds a NUL, at which a plain C string would end: 8
  // bytes, not 6.
  const std::string nul("/tmp/a\0b", 8);
  struct Case {
    std::string path;
    std::string bytes;  // what is read
    std::string error;  // describe_io_error of the failure, empty for none
  } cases[] = {
      {file, "inhoud", ""},
      {fifo, "", "Dit is geen gewoon bestand: " + fifo},
      {"/dev/zero", "", "Dit is geen gewoon bestand: /dev/zero"},
      {"/dev/null", "", "Dit is geen gewoon bestand: /dev/null"},
      {socket_path, "", describe_io_error(socket_path, ENXIO)},
      {dir.path(), "", describe_io_error(dir.path(), EISDIR)},
      {dir / "weg.txt", "", "Map niet gevonden: " + (dir / "weg.txt")},
      {nul, "", describe_io_error(nul, EINVAL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes;
    const ReadOutcome read = read_whole_file(c.path, 1 << 20, bytes);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(read ? "" : describe_io_error(c.path, read.code()), c.error);
    // The check alone must report the same code as a real read, and no error where the read
    // succeeds.
    EXPECT_EQ(check_user_file(c.path), read ? std::error_code() : read.code());
  }
  ::close(sock);
}

TEST(UserFile, ReadsStopAtTheCapAndTheSizeAtOpening) {
  test::TempDir dir;
  const std::string path = dir.write("groot.bin", std::string(1000, 'x'));
  std::vector<std::uint8_t> whole;
  // The cap is inclusive: 1000 bytes fail at 999 and pass at 1000.
  EXPECT_EQ(read_whole_file(path, 999, whole).problem, ReadOutcome::Problem::TooLarge);
  EXPECT_TRUE(whole.empty());
  EXPECT_TRUE(read_whole_file(path, 1000, whole));
  EXPECT_EQ(whole.size(), 1000u);

  // A file that grows after it was opened is read as it was.
  UserFile file;
  ASSERT_FALSE(file.open(path));
  // The rewrite shows in the bytes, now y, but the length stays at the 1000 seen at opening.
  dir.write("groot.bin", std::string(5000, 'y'));
  std::string bytes;
  ASSERT_FALSE(file.read_prefix(1 << 20, bytes));
  EXPECT_EQ(bytes.size(), 1000u);
  // A second read replaces the buffer's 1000 bytes instead of appending to them.
  ASSERT_FALSE(file.read_prefix(10, bytes));
  EXPECT_EQ(bytes, std::string(10, 'y'));
}

}  // namespace
}  // namespace od
