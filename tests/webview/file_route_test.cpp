/*
 * Tests serving local files over HTTP: reading a Range header, and the status, headers and byte
 * window of the reply. parse_range turns header and file size into a kind with an inclusive range;
 * serve_file answers with 200 or 206 for a regular file and with an error status otherwise. The
 * fixture makes a folder with one ten-byte file for each test.
 */
#include "webview/file_route.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace od::webview {
namespace {

TEST(Range, ParsesSingleByteRanges) {
  using K = RangeAnswer::Kind;
  struct Case {
    const char* header;
    K kind;
    std::uint64_t first, last;
  };
  // All for a file of 1000 bytes, so the last position is 999. An end past it is cut off, and
  // "-10" means the last ten bytes, 990 to 999. A start at 1000 cannot be satisfied, while several
  // ranges, another unit, a reversed range or letters give the whole file.
  const Case cases[] = {
      {"bytes=0-99", K::Partial, 0, 99},   {"bytes=100-", K::Partial, 100, 999},
      {"bytes=-10", K::Partial, 990, 999}, {"bytes=900-5000", K::Partial, 900, 999},
      {"bytes=-5000", K::Partial, 0, 999}, {"bytes=1000-", K::Unsatisfiable, 0, 0},
      {"bytes=0-1,5-6", K::Whole, 0, 999}, {"items=0-1", K::Whole, 0, 999},
      {"bytes=5-2", K::Whole, 0, 999},     {"bytes=a-b", K::Whole, 0, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto r = parse_range(c.header, 1000);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind != K::Unsatisfiable) {
      EXPECT_EQ(r.range, (ByteRange{c.first, c.last}));
    }
  }
}

class FileRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char tmpl[] = "/tmp/od-file-route-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    // The temporary stream is destroyed at the end of the statement, so the ten bytes are on file
    // before a test asks for them.
    std::ofstream(dir_ + "/a.pdf") << "0123456789";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(FileRoute, ServesRegularFilesWithRanges) {
  auto whole = serve_file(dir_ + "/a.pdf", std::nullopt);
  EXPECT_EQ(whole.status, 200);
  ASSERT_TRUE(whole.file);
  EXPECT_EQ(whole.file->length, 10u);
  EXPECT_EQ(whole.header("Content-Type"), "application/pdf");
  EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");

  auto part = serve_file(dir_ + "/a.pdf", "bytes=2-4");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.header("Content-Range"), "bytes 2-4/10");
  EXPECT_EQ(part.file->offset, 2u);
  // Both ends count: 2 to 4 is three bytes.
  EXPECT_EQ(part.file->length, 3u);

  // The file ends at position 9, so a range from 10 has nothing to send.
  EXPECT_EQ(serve_file(dir_ + "/a.pdf", "bytes=10-").status, 416);
}

TEST_F(FileRoute, RefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
  EXPECT_EQ(serve_file(dir_ + "/pipe", std::nullopt).status, 403);  // would hang a reader
  EXPECT_EQ(serve_file(dir_, std::nullopt).status, 404);
  EXPECT_EQ(serve_file(dir_ + "/missing", std::nullopt).status, 404);
  EXPECT_EQ(serve_file("relative/path", std::nullopt).status, 400);
  EXPECT_EQ(serve_file("/dev/zero", std::nullopt).status, 403);
  // A path longer than the system takes is the request's fault, said in Dutch.
  for (const std::string& path : {"/" + std::string(5000, 'a'), dir_ + "/" + std::string(300, 'b')}) {
    // The first path is over Linux's limit of 4096 bytes for a whole path, the second has a single
    // name over the usual 255.
    RouteResponse r = serve_file(path, std::nullopt);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, "Het pad is te lang");
  }
}

}  // namespace
}  // namespace od::webview
