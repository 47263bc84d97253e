/*
 * Checks the text operations on paths: taking them apart, joining and comparing them, showing
 * them, and accepting them as an argument. Most take the path style as a parameter, so Windows
 * rules are tested on any machine without touching a disk. Native bytes and display text are
 * separate forms here: path_to_text and path_from_text convert between them without loss, and
 * path_argument takes text and gives the native form.
 */
#include "common/paths.hpp"

#include <gtest/gtest.h>

namespace od {
namespace {

struct ComponentCase {
  PathStyle style;
  std::string path;
  std::string name;
  // nullopt means that there is nothing above the path (a root or an empty path); an empty string
  // means a bare name with no folder in front.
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
    // Stops here when only one side has a parent, since the code below dereferences both. It also
    // keeps nullopt apart from an empty parent.
    ASSERT_EQ(parent.has_value(), c.parent.has_value());
    if (parent) {
      EXPECT_EQ(*parent, *c.parent);
    }
  }
}

// An empty folder adds no separator, because "/a.pdf" would turn a relative name into an absolute
// path.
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
  // A shared beginning is not enough: "c:\ab.pdf" starts with "c:\a", but the next character is
  // "b" and not a separator. A base that already ends in a separator, such as "/", needs no second
  // one. Case counts, so Windows paths must be folded before they are compared.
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
      {PathStyle::Posix, "/home/x/bad\xFF", "/home/x/bad\xEE\xBF\xBF"},  // lossless: U+EFFF stands for FF
  };
  // The UNC form is matched in capitals only: with "unc" just the first four characters go, and no
  // server path is rebuilt.
  for (const auto& c : cases) EXPECT_EQ(display_path(c.in, c.style), c.out) << c.in;
}

// Names that are not UTF-8 travel as text and come back as the same bytes.
TEST(PathText, EscapesOnlyWhatIsNotUtf8AndReturnsTheSameBytes) {
  struct Case {
    std::string native, text;
  } cases[] = {
      {"/home/x/caf\xC3\xA9.pdf", "/home/x/caf\xC3\xA9.pdf"},          // valid UTF-8 stays
      {"/home/x/caf\xE9.pdf", "/home/x/caf\xEE\xBF\xA9.pdf"},          // Latin-1 e-acute: U+EFE9
      {"/a/\x80\xFF", "/a/\xEE\xBE\x80\xEE\xBF\xBF"},                  // the ends of the range
      {"/a/\xC3", "/a/\xEE\xBF\x83"},                                  // a cut-off sequence
      {"/a/\xED\xA0\x80", "/a/\xEE\xBF\xAD\xEE\xBE\xA0\xEE\xBE\x80"},  // an encoded surrogate
      {"/a/\xEE\xBE\x80", "/a/\xEE\xBF\xAE\xEE\xBE\xBE\xEE\xBE\x80"},  // a real U+EF80, byte by byte
      {"/a/\xEE\xBD\xBF", "/a/\xEE\xBD\xBF"},                          // U+EF7F lies outside
  };
  // A byte from 80 to FF that is not part of valid UTF-8 becomes the code point EF00 plus that
  // byte: E9 gives U+EFE9, written as EE BF A9. Real characters from U+EF80 to U+EFFF must be
  // escaped as well, although they are valid. Otherwise EE BE 80 in a file name would come back as
  // the single byte 80.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(path_to_text(c.native), c.text);
    EXPECT_EQ(path_from_text(c.text), c.native);
    EXPECT_EQ(display_path(c.native, PathStyle::Posix), c.text);
  }
  // Every byte value comes back, also around the escapes.
  std::string all;
  // Starts at 1 because a path holds no NUL. In this ascending run no byte from 80 up forms a
  // valid sequence with its neighbours, so each of them goes through an escape.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(path_from_text(path_to_text(all)), all);
}

TEST(PathArgument, RefusesNulAndRelativePaths) {
  struct Case {
    PathStyle style;
    // Cases with a NUL state their length, because a plain literal would end there: 8 counts
    // "/tmp/a", the NUL and "b".
    std::string text;
    std::string result;  // the native path, or the error
    bool ok;
  } cases[] = {
      {PathStyle::Posix, "/home/x/a.pdf", "/home/x/a.pdf", true},
      {PathStyle::Posix, "/home/x/caf\xEE\xBF\xA9", "/home/x/caf\xE9", true},
      {PathStyle::Posix, ".", "Geen volledig pad: .", false},
      {PathStyle::Posix, "rel.txt", "Geen volledig pad: rel.txt", false},
      {PathStyle::Posix, "~/a", "Geen volledig pad: ~/a", false},
      {PathStyle::Posix, "", "Er is geen pad opgegeven", false},
      {PathStyle::Posix, std::string("/tmp/a\0b", 8), "Ongeldig pad: een pad mag geen NUL-teken bevatten",
       false},
      {PathStyle::Posix, std::string("\0", 1), "Ongeldig pad: een pad mag geen NUL-teken bevatten", false},
      {PathStyle::Windows, "C:\\Data", "C:\\Data", true},
      {PathStyle::Windows, "C:", "C:", true},
      {PathStyle::Windows, "\\\\server\\share", "\\\\server\\share", true},
      {PathStyle::Windows, "C:Data", "Geen volledig pad: C:Data", false},
      {PathStyle::Windows, "\\Data", "Geen volledig pad: \\Data", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A lone NUL is not a full path either, yet it must get the NUL message, so that check comes
    // before the one for relative paths. "C:Data" is refused because Windows resolves it against
    // the current folder of that drive.
    auto r = path_argument(c.text, c.style);
    ASSERT_EQ(r.ok(), c.ok);
    EXPECT_EQ(r ? *r : r.error(), c.result);
  }
}

TEST(IdentityKey, FoldsCaseOnlyInWindowsStyle) {
  // Folding goes beyond ASCII: C3 89 (capital e-acute) becomes C3 A9. The literals are split after
  // the escape because the following "C" would be read as another hex digit.
  EXPECT_EQ(identity_key("C:\\\xC3\x89"
                         "COLE\\X.pdf",
                         PathStyle::Windows),
            "c:\\\xC3\xA9"
            "cole\\x.pdf");
  EXPECT_EQ(identity_key("/home/A.pdf", PathStyle::Posix), "/home/A.pdf");
}

}  // namespace
}  // namespace od
