/*
 * Checks the Dutch messages for failed file operations, whether the cause arrives as an errno
 * value, an error_code, a Windows code or a ready-made kind. A known kind selects a fixed sentence
 * around the path; what remains gives the path followed by the system's own text.
 */
#include "common/io_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace od {
namespace {

TEST(DescribeIoError, DutchTextByErrnoKind) {
  struct Case {
    int err;
    std::string text;
  } cases[] = {
      {ENOENT, "Map niet gevonden: /x/p"},
      {EACCES, "Geen toegang tot /x/p"},
      {EPERM, "Geen toegang tot /x/p"},
      {ENOTDIR, "Dit is geen map: /x/p"},
      {EBUSY, "/x/p: Device or resource busy (os error 16)"},  // tests run in the C locale
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe_io_error("/x/p", c.err), c.text);
    // The same number wrapped in an error_code must read the same, so that std::filesystem errors
    // and plain errno values are reported alike.
    EXPECT_EQ(describe_io_error("/x/p", std::error_code(c.err, std::system_category())), c.text);
  }
}

TEST(DescribeIoError, WindowsCodeTable) {
  struct Case {
    std::uint32_t code;
    IoErrorKind kind;
  } cases[] = {
      {2, IoErrorKind::NotFound},
      {3, IoErrorKind::NotFound},
      {15, IoErrorKind::NotFound},
      {53, IoErrorKind::NotFound},
      {67, IoErrorKind::NotFound},
      {5, IoErrorKind::PermissionDenied},
      {10013, IoErrorKind::PermissionDenied},
      {267, IoErrorKind::NotADirectory},
      {32, IoErrorKind::Other},
      {0, IoErrorKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_from_windows_code(c.code), c.kind) << c.code;
}

TEST(DescribeIoError, OwnKindAndPathTextKeptAsGiven) {
  // The detail text counts only for Other; a known kind drops it.
  EXPECT_EQ(describe_io_error("P", IoErrorKind::Other, "kapot"), "P: kapot");
  EXPECT_EQ(describe_io_error("P", IoErrorKind::NotFound, "ignored"), "Map niet gevonden: P");
  // Only display_path strips the long prefix; the message for a native path keeps it.
  EXPECT_EQ(io_error_message_for("\\\\?\\C:\\a", ENOENT), "Map niet gevonden: \\\\?\\C:\\a");
  // The byte FF becomes U+FFFD here, so this message cannot be turned back into the path.
  EXPECT_EQ(io_error_message_for("/x/\xFF", ENOENT), "Map niet gevonden: /x/\xEF\xBF\xBD");
}

}  // namespace
}  // namespace od
