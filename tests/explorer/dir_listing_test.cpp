/*
 * Tests the listing of a folder in its two forms: list_dir returns the whole result as a value,
 * and list_dir_pieces returns a writer that produces the same JSON text bit by bit. Real files,
 * links and modes in a temporary folder set up the cases, and a status store passed in adds a
 * status per path. Errors such as a missing or unreadable folder must come from the call itself,
 * before the writer runs. Smaller tests pin down the time conversions and the Windows drive rule.
 */
#include "explorer/dir_listing.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/as_nobody.hpp"
#include "common/temp_dir.hpp"
#include "explorer/status_store.hpp"

namespace od::explorer {
namespace {

using test::TempDir;

// The time is set on a link itself and not on its target. ASSERT_EQ only works in a void function,
// and a failure leaves this helper without ending the calling test.
void set_mtime(const std::string& path, time_t sec, long nsec) {
  timespec times[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Lets the tests look entries up by name, so they do not depend on the order of the listing.
std::map<std::string, DirEntry> by_name(const DirListing& l) {
  std::map<std::string, DirEntry> out;
  for (const auto& e : l.entries) out[e.name] = e;
  return out;
}

TEST(ListDir, FixtureFolder) {
  TempDir dir;
  set_mtime(dir.write("a.txt", "abc"), 0, 0);
  // One second before 1970 has no unsigned millisecond value, so the entry must have no time at
  // all, while exactly 0 above is a valid time.
  set_mtime(dir.write("b.txt", ""), -1, 0);
  set_mtime(dir.write("c.txt", ""), 1, 999999999);
  dir.write(".verborgen", "x");
  ::mkdir((dir / ".verborgen-map").c_str(), 0755);
  ::mkdir((dir / "sub").c_str(), 0755);
  ::symlink("sub", (dir / "naar-sub").c_str());
  ::symlink("weg", (dir / "kapot").c_str());
  dir.write("ruw\xFF.txt", "x");

  auto store =
      std::make_shared<StatusStore>("unused", StatusStore::Map{{dir / "a.txt", "geboekt"}}, PathStyle::Posix);
  auto listing = list_dir(dir.path(), store.get());
  ASSERT_TRUE(listing) << listing.error();
  EXPECT_EQ(listing->path, dir.path());
  auto e = by_name(*listing);
  // Nine items were made; the hidden file and the hidden folder are left out.
  ASSERT_EQ(e.size(), 7u);
  EXPECT_FALSE(e.count(".verborgen"));

  EXPECT_EQ(e["a.txt"].size, 3u);
  EXPECT_EQ(e["a.txt"].modified_ms, 0u);
  EXPECT_EQ(e["a.txt"].status, "geboekt");
  EXPECT_EQ(e["a.txt"].path, dir / "a.txt");
  EXPECT_EQ(e["b.txt"].modified_ms, std::nullopt);
  EXPECT_EQ(e["b.txt"].status, std::nullopt);
  EXPECT_EQ(e["c.txt"].modified_ms, 1999u);  // truncated, not rounded
  EXPECT_TRUE(e["sub"].is_dir);
  EXPECT_EQ(e["sub"].size, 0u);
  // A link to a folder is listed as a folder, while a link whose target is missing falls back to
  // the link itself. Its size of 3 is the length of the target text "weg".
  EXPECT_TRUE(e["naar-sub"].is_dir);
  EXPECT_EQ(e["naar-sub"].size, 0u);
  EXPECT_FALSE(e["kapot"].is_dir);
  EXPECT_EQ(e["kapot"].size, 3u);  // the link's own size
  // The stray byte in its lossless text form (U+EFFF), so the page can name the file again.
  ASSERT_TRUE(e.count("ruw\xEE\xBF\xBF.txt"));
  EXPECT_EQ(e["ruw\xEE\xBF\xBF.txt"].path, dir / "ruw\xEE\xBF\xBF.txt");

  Json j = *listing;
  // Sorted keys would put "entries" first, so this checks that the JSON type keeps insertion
  // order.
  EXPECT_EQ(j.begin().key(), "path");
  Json first = j["entries"][0];
  std::vector<std::string> keys;
  for (auto& [k, v] : first.items()) keys.push_back(k);
  // None of these files is a bank statement, so the optional kind key is absent.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "isDir", "size", "modifiedMs", "status"}));
  // dump throws on text that is not valid UTF-8, which the raw FF byte in the file name would
  // cause.
  EXPECT_NO_THROW(j.dump());
}

TEST(ListDir, EmptyFolderAndSymlinkedFolder) {
  TempDir dir;
  ::mkdir((dir / "echt").c_str(), 0755);
  dir.write("echt/x.pdf", "x");
  ::symlink((dir / "echt").c_str(), (dir / "via").c_str());
  auto listing = list_dir(dir / "via/", nullptr);
  ASSERT_TRUE(listing) << listing.error();
  // Both the link and the closing slash are resolved, and the entry paths build on the real
  // folder.
  EXPECT_EQ(listing->path, dir / "echt");
  ASSERT_EQ(listing->entries.size(), 1u);
  EXPECT_EQ(listing->entries[0].path, dir / "echt/x.pdf");

  auto root = list_dir("/", nullptr);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->path, "/");
  for (const auto& e : root->entries) EXPECT_EQ(e.path, "/" + e.name);  // no "//" below the root

  ::mkdir((dir / "leeg").c_str(), 0755);
  auto empty = list_dir(dir / "leeg", nullptr);
  ASSERT_TRUE(empty);
  // The entries must be an empty array; a JSON value that was never filled would be null.
  EXPECT_EQ(Json(*empty)["entries"], Json::array());
}

TEST(ListDir, ErrorTextsUseThePathAsPassed) {
  TempDir dir;
  std::string file = dir.write("nota.pdf", "x");
  // The messages repeat the path with its closing slash if it had one, and a byte that is not
  // UTF-8 is shown as U+FFFD. A path below a file reports that it is not a folder, not that it is
  // missing. The NUL case passes an explicit length of 5, because building the string from a plain
  // literal would stop at the NUL.
  struct Case {
    std::string path, error;
  } cases[] = {
      {file, "Dit is geen map: " + file},
      {dir / "weg", "Map niet gevonden: " + dir / "weg"},
      {dir / "weg/", "Map niet gevonden: " + dir / "weg/"},
      {file + "/x", "Dit is geen map: " + file + "/x"},
      {dir / "weg\xFF", "Map niet gevonden: " + dir / "weg\xEF\xBF\xBD"},
      {"", "Map niet gevonden: "},
      // Cut at the NUL this would list the temporary folder itself.
      {dir.path() + std::string("\0/etc", 5),
       dir.path() + std::string("\0/etc", 5) + ": Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    auto listing = list_dir(c.path, nullptr);
    ASSERT_FALSE(listing) << c.path;
    EXPECT_EQ(listing.error(), c.error);
  }
}

TEST(ListDir, UnreadableFolderAsAnotherUser) {
  // Root reads everything; the failing open is seen by an unprivileged uid in a child process.
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  // The outer folder is open to others, so the child gets as far as this one, and only its 0700
  // mode refuses access.
  std::string secret = dir / "geheim";
  ::mkdir(secret.c_str(), 0700);
  // The child hands its result back as text, because a failed expectation inside another process
  // would not reach this test.
  std::string text = test::run_as_nobody([&] {
    auto listing = list_dir(secret, nullptr);
    return listing ? std::string("ok") : listing.error();
  });
  EXPECT_EQ(text, "Geen toegang tot " + secret);
}

TEST(ListDir, TimeConversions) {
  // A filetime counts steps of 100 ns, and 116444736000000000 is the start of 1970. The third case
  // lies 12345678 steps later, which is 1234.5 ms and is cut to 1234. A remainder of 9999 steps is
  // still 0 ms, and 10000000 steps are 1000 ms.
  struct Case {
    std::int64_t filetime;
    std::optional<std::uint64_t> ms;
  } cases[] = {
      {116444736000000000, 0u}, {116444735990000000, std::nullopt}, {116444736012345678, 1234u},
      {-5, std::nullopt},       {116444736000009999, 0u},           {116444736010000000, 1000u},
  };
  for (const auto& c : cases) EXPECT_EQ(modified_ms_from_filetime(c.filetime), c.ms) << c.filetime;
  EXPECT_EQ(modified_ms_from_timespec(0, 0), 0u);
  // This is one nanosecond before 1970. Cutting towards zero would turn it into 0, so the sign has
  // to be checked before the division.
  EXPECT_EQ(modified_ms_from_timespec(-1, 999999999), std::nullopt);
  EXPECT_EQ(modified_ms_from_timespec(1700000000, 123999999), 1700000000123u);
}

TEST(ListDir, BareDriveRuleIsWindowsOnly) {
  // On Windows a bare "D:" means the current folder on that drive, so the backslash is needed to
  // reach its root.
  EXPECT_EQ(with_bare_drive_root("D:"), "D:\\");
  EXPECT_EQ(with_bare_drive_root("D:\\"), "D:\\");
  EXPECT_EQ(with_bare_drive_root("\xC3\xA9:"), "\xC3\xA9:");  // three bytes: unchanged
  EXPECT_EQ(with_bare_drive_root("/:"), "/:\\");              // any first character
}

TEST(ListDir, StatusLookupFollowsTheStyleKeyRule) {
  StatusStore windows("unused", {}, PathStyle::Windows);
  // This writer reports success without touching the disk, so set_status can finish although the
  // store has no real file.
  windows.set_writer([](std::string_view) { return std::error_code(); });
  ASSERT_TRUE(windows.set_status({"C:\\Data\\A.pdf"}, "geboekt"));
  EXPECT_EQ(windows.status_for_path("C:\\DATA\\a.PDF"), "geboekt");

  TempDir dir;
  dir.write("A.pdf", "x");
  dir.write("a.pdf", "y");
  // Under the Posix rule case matters, so the status of A.pdf must not spread to a.pdf beside it.
  StatusStore posix("unused", {{dir / "A.pdf", "geboekt"}}, PathStyle::Posix);
  auto listing = list_dir(dir.path(), &posix);
  ASSERT_TRUE(listing);
  auto e = by_name(*listing);
  EXPECT_EQ(e["A.pdf"].status, "geboekt");
  EXPECT_EQ(e["a.pdf"].status, std::nullopt);
}

// What the writer hands on, piece by piece; `stop_after` pieces make it answer that the reader went away.
struct Written {
  std::vector<std::string> pieces;
  bool whole = false;
  std::string text() const {
    std::string t;
    for (const auto& p : pieces) t += p;
    return t;
  }
};

Written write_pieces(const JsonPieces& write, std::size_t stop_after = SIZE_MAX) {
  Written w;
  w.whole = write([&](std::string_view piece) {
    // The piece is copied because the view is only relied on during this call.
    w.pieces.emplace_back(piece);
    // The answer turns false at the piece that reaches the limit, and that piece is still kept.
    // With a limit of 1 the writer hears after its first piece that it must stop.
    return w.pieces.size() < stop_after;
  });
  return w;
}

TEST(ListDirPieces, SameTextAsTheWholeListing) {
  TempDir dir;
  set_mtime(dir.write("a.txt", "abc"), 0, 0);
  set_mtime(dir.write("voor-1970.txt", ""), -1, 0);
  // This name and the ones after it hold characters that JSON must escape, characters outside
  // ASCII and a raw byte, so a hand-written encoder that differs from the library shows up in the
  // comparison.
  dir.write("aan\"hal\\ing.pdf", "x");
  dir.write("regel\neinde\t\x01\x1f\x7f.pdf", "x");
  dir.write("€ café.pdf", "x");
  dir.write("ruw\xFF.txt", "x");
  dir.write("afschrift.xml",
            R"(<?xml version="1.0"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"/>)");
  ::mkdir((dir / "sub").c_str(), 0755);
  auto store = std::make_shared<StatusStore>(
      "unused", StatusStore::Map{{dir / "a.txt", "geboekt \"nu\"\n"}, {dir / "sub", "klaar"}},
      PathStyle::Posix);

  auto whole = list_dir(dir.path(), store.get());
  ASSERT_TRUE(whole) << whole.error();
  // The writer runs after this call has returned, so it is given shared ownership of the store,
  // whereas list_dir needs only a plain pointer for the length of its call.
  auto pieces = list_dir_pieces(dir.path(), store);
  ASSERT_TRUE(pieces) << pieces.error();
  Written w = write_pieces(*pieces);
  EXPECT_TRUE(w.whole);
  // Comparing the text and not the parsed values makes key order, escaping, spacing and the order
  // of entries count as well.
  EXPECT_EQ(w.text(), Json(*whole).dump(-1, ' ', false, Json::error_handler_t::replace));
  EXPECT_EQ(Json::parse(w.text())["entries"].size(), 8u);

  ::mkdir((dir / "leeg").c_str(), 0755);
  auto empty = list_dir_pieces(dir / "leeg", nullptr);
  ASSERT_TRUE(empty);
  // With no entries the opening and closing parts must still join into valid JSON, without a stray
  // comma.
  EXPECT_EQ(write_pieces(*empty).text(), "{\"path\":" + Json(dir / "leeg").dump() + ",\"entries\":[]}");
}

TEST(ListDirPieces, LongFolderTravelsInPiecesAndStopsWhenTheReaderLeaves) {
  TempDir dir;
  for (int i = 0; i < 3000; ++i) dir.write("factuur-" + std::to_string(i) + ".pdf", "");
  auto pieces = list_dir_pieces(dir.path(), nullptr);
  ASSERT_TRUE(pieces);
  Written all = write_pieces(*pieces);
  EXPECT_TRUE(all.whole);
  // An entry takes more than 66 bytes with its keys and names, so 3000 of them exceed three times
  // 64 KiB.
  EXPECT_GE(all.pieces.size(), 3u);  // about 64 KiB each: the first entries go before the last are read
  EXPECT_EQ(Json::parse(all.text())["entries"].size(), 3000u);

  auto again = list_dir_pieces(dir.path(), nullptr);
  Written left = write_pieces(*again, 1);
  EXPECT_FALSE(left.whole);
  // After the refusal no further piece may be sent, not even a closing one.
  EXPECT_EQ(left.pieces.size(), 1u);

  // The folder removed between the command and the writer: the writer fails instead of a short answer.
  TempDir other;
  ::mkdir((other / "weg").c_str(), 0755);
  // The folder exists at this point, so the call succeeds; its entries are read only when the
  // writer runs.
  auto gone = list_dir_pieces(other / "weg", nullptr);
  ASSERT_TRUE(gone);
  ::rmdir((other / "weg").c_str());
  // The false result is how a caller tells a broken-off answer from a complete one.
  EXPECT_FALSE(write_pieces(*gone).whole);
}

TEST(ListDirPieces, ErrorsComeBeforeAnyPiece) {
  TempDir dir;
  std::string file = dir.write("nota.pdf", "x");
  for (const std::string& path : {file, dir / "weg", std::string("")}) {
    auto pieces = list_dir_pieces(path, nullptr);
    ASSERT_FALSE(pieces) << path;
    // Comparing with list_dir keeps the two forms from drifting apart in their messages.
    EXPECT_EQ(pieces.error(), list_dir(path, nullptr).error());
  }
  ::chmod(dir.path().c_str(), 0755);
  std::string secret = dir / "geheim";
  ::mkdir(secret.c_str(), 0700);
  // The missing permission must also surface here, from the call itself, since the writer is not
  // run at all.
  std::string text = test::run_as_nobody([&] {
    auto pieces = list_dir_pieces(secret, nullptr);
    return pieces ? std::string("ok") : pieces.error();
  });
  EXPECT_EQ(text, "Geen toegang tot " + secret);
}

}  // namespace
}  // namespace od::explorer
