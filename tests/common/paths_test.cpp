#include "common/paths.hpp"

#include <gtest/gtest.h>

namespace od {
namespace {

struct ComponentCase {
  PathStyle style;
  std::string path;
  std::string name;
  std::optional<std::string> parent;
};

TEST(PathComponents, NameAndParentIgnoreTrailingSeparators) {
  const ComponentCase cases[] = {
      {PathStyle::Posix, "/home/x/data", "data", "/home/x"},
      {PathStyle::Posix, "x/data/", "data", "x"},
      {PathStyle::Posix, "x//data//", "data", "x"},
      {PathStyle::Posix, "/a", "a", "/"},
      {PathStyle::Posix, "/", "", std::nullopt},
      {PathStyle::Posix, "//", "", std::nullopt},
      {PathStyle::Posix, "rapport.pdf", "rapport.pdf", ""},
      {PathStyle::Posix, "", "", std::nullopt},
      {PathStyle::Posix, "a\\b", "a\\b", ""},  // a backslash is an ordinary character on POSIX
      {PathStyle::Windows, "C:\\Data\\a.pdf", "a.pdf", "C:\\Data"},
      {PathStyle::Windows, "C:\\Data\\", "Data", "C:\\"},
      {PathStyle::Windows, "C:\\", "", std::nullopt},
      {PathStyle::Windows, "C:", "", std::nullopt},
      {PathStyle::Windows, "\\\\server\\share\\a.txt", "a.txt", "\\\\server\\share\\"},
      {PathStyle::Windows, "\\\\server\\share", "", std::nullopt},
      {PathStyle::Windows, "\\\\?\\C:\\a", "a", "\\\\?\\C:\\"},
      {PathStyle::Windows, "C:/Data/a.pdf", "a.pdf", "C:/Data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file_name(c.path, c.style), c.name);
    auto parent = parent_path(c.path, c.style);
    ASSERT_EQ(parent.has_value(), c.parent.has_value());
    if (parent) {
      EXPECT_EQ(*parent, *c.parent);
    }
  }
}

TEST(PathComponents, JoinAddsOneSeparator) {
  EXPECT_EQ(join_path("/home/x", "a.pdf", PathStyle::Posix), "/home/x/a.pdf");
  EXPECT_EQ(join_path("/", "a.pdf", PathStyle::Posix), "/a.pdf");
  EXPECT_EQ(join_path("", "a.pdf", PathStyle::Posix), "a.pdf");
  EXPECT_EQ(join_path("C:\\", "a.pdf", PathStyle::Windows), "C:\\a.pdf");
  EXPECT_EQ(join_path("C:\\Data", "a.pdf", PathStyle::Windows), "C:\\Data\\a.pdf");
}

TEST(PathComponents, InsideTestNeedsSeparatorAfterBase) {
  struct Case {
    PathStyle style;
    const char* key;
    const char* base;
    bool inside;
  } cases[] = {
      {PathStyle::Windows, "c:\\a", "c:\\a", true},
      {PathStyle::Windows, "c:\\a\\x.pdf", "c:\\a", true},
      {PathStyle::Windows, "c:\\a\\x.pdf", "c:\\a\\", true},
      {PathStyle::Windows, "c:\\ab.pdf", "c:\\a", false},
      {PathStyle::Posix, "/home/Cloud - Werk", "/home/Cloud", false},
      {PathStyle::Posix, "/home/Cloud/Docs", "/home/Cloud", true},
      {PathStyle::Posix, "/anything", "/", true},
      {PathStyle::Posix, "/home/a/x", "/home/A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in " + c.base);
    EXPECT_EQ(is_same_or_inside(c.key, c.base, c.style), c.inside);
  }
}

TEST(DisplayPath, StripsLongPrefixesOnlyInWindowsStyle) {
  struct Case {
    PathStyle style;
    std::string in, out;
  } cases[] = {
      {PathStyle::Windows, "\\\\?\\UNC\\server\\share\\a.txt", "\\\\server\\share\\a.txt"},
      {PathStyle::Windows, "\\\\?\\C:\\a", "C:\\a"},
      {PathStyle::Windows, "\\\\?\\unc\\server", "unc\\server"},
      {PathStyle::Windows, "C:\\a", "C:\\a"},
      {PathStyle::Posix, "/home/x/\\\\?\\a", "/home/x/\\\\?\\a"},
      {PathStyle::Posix, "/home/x/caf\xC3\xA9", "/home/x/caf\xC3\xA9"},
      {PathStyle::Posix, "/home/x/bad\xFF", "/home/x/bad\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(display_path(c.in, c.style), c.out) << c.in;
}

TEST(IdentityKey, FoldsCaseOnlyInWindowsStyle) {
  EXPECT_EQ(identity_key("C:\\\xC3\x89"
                         "COLE\\X.pdf",
                         PathStyle::Windows),
            "c:\\\xC3\xA9"
            "cole\\x.pdf");
  EXPECT_EQ(identity_key("/home/A.pdf", PathStyle::Posix), "/home/A.pdf");
}

}  // namespace
}  // namespace od
