// Encrypted 7-Zip archives, which only the 7-Zip program decodes: listing, extraction, the password tokens.
#include "archives/seven_zip_tool.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>

#include "archives/archive_errors.hpp"
#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// The shell looks 7zz up in PATH and exits with 0 when it is there.
bool have_7zz() { return std::system("command -v 7zz >/dev/null 2>&1") == 0; }

// Makes `name` from the folder `source` with 7zz and the given switches.
void make_7z(const TempDir& dir, const std::string& name, const std::string& source,
             const std::string& switches) {
  // Changing into the folder first makes the stored names relative to it, and -snl stores links as
  // links. The paths stand in single quotes and so may not contain one; `switches` is left
  // unquoted so that it can hold several.
  std::string cmd =
      "cd '" + (dir / source) + "' && 7zz a -bso0 -bsp0 -snl " + switches + " '" + (dir / name) + "' .";
  // A failed ASSERT returns from this helper but not from the test that called it.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Repeatable letters from a linear congruential generator, taken from bit 16 up because its low
// bits repeat quickly. Seed 1 becomes 1103527590; shifted that is 16838, modulo 26 it is 16, so
// the text starts with "q".
std::string text_of(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>('a' + (seed >> 16) % 26);
  }
  return s;
}

// Leaves `only` unset, which means the whole archive; a test that wants a selection sets it
// afterwards.
ExtractOptions into(const std::string& target, std::optional<std::string> password,
                    std::optional<std::string> folder = std::nullopt) {
  ExtractOptions o;
  o.target = target;
  o.password = std::move(password);
  o.folder = std::move(folder);
  return o;
}

// Builds a source tree of six entries: two folders, two texts, an empty file and a link. The
// counts of 6 and 5 in the tests rest on it. Without 7zz, SetUp skips and the test body does not
// run.
class SevenZipEncrypted : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_7zz()) GTEST_SKIP() << "7zz ontbreekt";
    dir.write("bron/Stukken/a.txt", a);
    dir.write("bron/Stukken/sub/b.txt", b);
    dir.write("bron/leeg.txt", "");
    // A fixed time in UTC, so that a test can check the extracted file's time in any time zone.
    ASSERT_EQ(
        std::system(("touch -d '2021-05-06 07:08:09 UTC' '" + (dir / "bron/Stukken/a.txt") + "'").c_str()),
        0);
    // The link points out of the tree at a file that is not created, which gives the extraction
    // something it must skip.
    ASSERT_EQ(::symlink("../../buiten.txt", (dir / "bron/link").c_str()), 0);
  }
  TempDir dir;
  std::string a = text_of(300'000, 1), b = text_of(2'000, 2);
};

TEST_F(SevenZipEncrypted, EncryptedHeader) {
  // -mhe=on encrypts the header too, so even the names need the password. That is why listing
  // fails here without one.
  make_7z(dir, "kop.7z", "bron", "-pgeheim -mhe=on");
  std::string p = dir / "kop.7z";
  EXPECT_EQ(list_archive(p, ArchiveKind::SevenZip, std::nullopt).error(), kPasswordNeeded);
  EXPECT_EQ(list_archive(p, ArchiveKind::SevenZip, std::string("fout")).error(), kPasswordWrong);
  auto listing = list_archive(p, ArchiveKind::SevenZip, std::string("geheim"));
  ASSERT_TRUE(listing) << listing.error();
  EXPECT_FALSE(listing->encrypted);
  std::map<std::string, std::pair<bool, std::uint64_t>> seen;
  for (const auto& e : listing->entries) seen[e.name] = {e.dir, e.size};
  EXPECT_EQ(seen["Stukken"], (std::pair<bool, std::uint64_t>{true, 0}));
  EXPECT_EQ(seen["Stukken/a.txt"], (std::pair<bool, std::uint64_t>{false, a.size()}));
  EXPECT_EQ(seen["leeg.txt"], (std::pair<bool, std::uint64_t>{false, 0}));
  EXPECT_EQ(seen.size(), 6u);  // Stukken, Stukken/sub, the two texts, leeg.txt, link

  TempDir target;
  // Asks for a new folder "x" so that the test can see that a wrong password does not leave even
  // the folder behind.
  auto wrong = extract_archive_to(p, into(target.path(), std::string("fout"), std::string("x")), nullptr);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), kPasswordWrong);
  EXPECT_FALSE(test::exists(target / "x"));

  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  auto r = extract_archive_to(
      p, into(target.path(), std::string("geheim"), std::string("x")),
      [&](std::uint64_t done, std::uint64_t total) { progress.emplace_back(done, total); });
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(test::read_file(target / "x/Stukken/a.txt") == a);
  EXPECT_EQ(test::read_file(target / "x/Stukken/sub/b.txt"), b);
  EXPECT_TRUE(test::exists(target / "x/leeg.txt"));
  EXPECT_EQ(r->skipped, std::vector<std::string>{"link"});
  EXPECT_FALSE(test::exists(target / "x/link"));
  EXPECT_EQ(r->files, 3u);
  EXPECT_EQ(progress.back(),
            (std::pair<std::uint64_t, std::uint64_t>{3, 4}));  // the link is counted, not written
  struct stat st {};
  ASSERT_EQ(::stat((target / "x/Stukken/a.txt").c_str(), &st), 0);
  // 2021-05-06 07:08:09 UTC, the time set on the source file in SetUp.
  EXPECT_EQ(st.st_mtime, 1620284889);

  TempDir some;
  auto o = into(some.path(), std::string("geheim"));
  o.only = std::vector<std::string>{"Stukken/sub"};
  auto sel = extract_archive_to(p, o, nullptr);
  ASSERT_TRUE(sel) << sel.error();
  // A selected folder lands under its own name, without its parents: "Stukken/sub/b.txt" becomes
  // "sub/b.txt".
  EXPECT_EQ(test::files_below(some.path()), std::vector<std::string>{"sub/b.txt"});
}

// Names and sizes are readable without the password; the data needs it, and a wrong one leaves nothing
// behind.
TEST_F(SevenZipEncrypted, EncryptedDataPerCoder) {
  // With Copy there is no decompressor to stumble over wrongly decrypted bytes, so the CRC has to
  // reveal the wrong password. The other coders may fail earlier, and all must end in the same
  // error.
  for (const char* coder : {"LZMA2", "Copy", "PPMd", "BZip2", "Deflate"}) {
    std::string name = std::string(coder) + ".7z";
    make_7z(dir, name, "bron", std::string("-pgeheim -m0=") + coder);
    std::string p = dir / name;
    auto listing = list_archive(p, ArchiveKind::SevenZip, std::nullopt);
    ASSERT_TRUE(listing) << coder << ": " << listing.error();
    EXPECT_FALSE(listing->encrypted) << coder;
    EXPECT_EQ(listing->entries.size(), 6u) << coder;

    TempDir none;
    EXPECT_EQ(extract_archive_to(p, into(none.path(), std::nullopt), nullptr).error(), kPasswordNeeded)
        << coder;
    // Another word, another capital and a trailing space: the password must reach the program
    // exactly, neither trimmed nor folded.
    for (const char* wrong : {"fout", "Geheim", "geheim "}) {
      TempDir bad;
      auto w = extract_archive_to(p, into(bad.path(), std::string(wrong)), nullptr);
      ASSERT_FALSE(w) << coder << " " << wrong;
      EXPECT_EQ(w.error(), kPasswordWrong) << coder << " " << wrong;
      for (const auto& f : test::files_below(bad.path())) {
        // Only what passed its CRC may stay: the empty file needs no password.
        EXPECT_EQ(f, "leeg.txt") << coder << " " << wrong;
      }
    }
    TempDir good;
    auto r = extract_archive_to(p, into(good.path(), std::string("geheim")), nullptr);
    ASSERT_TRUE(r) << coder << ": " << r.error();
    EXPECT_TRUE(test::read_file(good / "Stukken/a.txt") == a) << coder;
    EXPECT_EQ(test::read_file(good / "Stukken/sub/b.txt"), b) << coder;
  }
}

// Without links the library lists the archive itself; the data still goes through the program.
TEST_F(SevenZipEncrypted, EncryptedDataWithoutLinks) {
  // Takes the link out of the source tree, which leaves five entries to list.
  ASSERT_EQ(::unlink((dir / "bron/link").c_str()), 0);
  make_7z(dir, "zonder.7z", "bron", "-pgeheim");
  std::string p = dir / "zonder.7z";
  auto listing = list_archive(p, ArchiveKind::SevenZip, std::nullopt);
  ASSERT_TRUE(listing) << listing.error();
  EXPECT_EQ(listing->entries.size(), 5u);
  TempDir bad, good;
  EXPECT_EQ(extract_archive_to(p, into(bad.path(), std::string("fout")), nullptr).error(), kPasswordWrong);
  auto r = extract_archive_to(p, into(good.path(), std::string("geheim")), nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(test::read_file(good / "Stukken/a.txt") == a);
}

// The password reaches the program on its standard input only, and the archive as an open file: a stand-in
// 7zz records what it was given.
TEST_F(SevenZipEncrypted, PasswordOnlyOnStandardInput) {
  make_7z(dir, "kop.7z", "bron", "-pgeheim -mhe=on");
  std::string hallo = "hallo";
  unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(hallo.data()), static_cast<uInt>(hallo.size()));
  char crc_text[16];
  std::snprintf(crc_text, sizeof crc_text, "%08lX", crc);
  // The script appends its arguments and one line of standard input to log files, so repeated runs
  // add up. For "l" it prints a listing with one 5-byte file, for "x" that file's content.
  std::string fake = dir.write("bin/7zz",
                               "#!/bin/sh\n"
                               "printf '%s\\n' \"$@\" >> '" +
                                   (dir / "argv.txt") +
                                   "'\n"
                                   "read -r pw; printf '%s\\n' \"$pw\" >> '" +
                                   (dir / "stdin.txt") +
                                   "'\n"
                                   "case \"$1\" in\n"
                                   "  l) printf 'Path = a.txt\\nSize = 5\\nCRC = " +
                                   crc_text +
                                   "\\n\\n' ;;\n"
                                   "  x) printf 'hallo' ;;\n"
                                   "esac\n");
  ::chmod(fake.c_str(), 0755);
  std::string old_path = std::getenv("PATH");
  ::setenv("PATH", ((dir / "bin") + ":" + old_path).c_str(), 1);
  TempDir out;
  auto r = extract_archive_to(dir / "kop.7z", into(out.path(), std::string("s3cr3t wachtwoord")), nullptr);
  ::setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(test::read_file(out / "a.txt"), "hallo");
  std::string argv = test::read_file(dir / "argv.txt");
  EXPECT_EQ(argv.find("s3cr3t"), std::string::npos) << argv;
  EXPECT_EQ(argv.find("kop.7z"), std::string::npos) << argv;
  // The archive is named by its descriptor number, so its path does not appear among the
  // arguments.
  EXPECT_NE(argv.find("/dev/fd/3"), std::string::npos) << argv;
  // The script reads one line per run, so three lines mean that the program was started three
  // times and got the password each time. The space inside it must survive.
  EXPECT_EQ(test::read_file(dir / "stdin.txt"), "s3cr3t wachtwoord\ns3cr3t wachtwoord\ns3cr3t wachtwoord\n");
}

// Items are separated by blank lines, and the last one ends with the text. The input also has a
// password prompt before the first item, an empty CRC, and a last item without a date.
TEST(SevenZipToolListing, ParsesItemsAndLeavesOutAntiItems) {
  auto items = parse_tool_listing(
      "\nEnter password (will not be echoed):\n"
      "Path = map\nSize = 0\nModified = 2024-03-15 10:30:00.5\nAttributes = D drwxr-xr-x\nCRC = \n\n"
      "Path = map/a b.txt\nSize = 12\nModified = 2024-03-15 10:30:00\nAttributes = A -rw-r--r--\nCRC = "
      "0A0B0C0D\n\n"
      "Path = weg\nSize = 0\nAnti = +\n\n"
      "Path = snel\nSize = 9\nAttributes = A lrwxrwxrwx\nCRC = 00000001\n");
  // Four blocks give three items, because "weg" is an anti-item: a mark for deletion without
  // content. "snel" therefore sits at index 2.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].dir);
  // 1710498600 is 10:30:00 on that date in UTC, and the ".5" becomes 500 million nanoseconds.
  EXPECT_EQ(items[0].filetime, unix_to_filetime(1710498600, 500'000'000));
  EXPECT_EQ(items[1].name, "map/a b.txt");
  EXPECT_EQ(items[1].size, 12u);
  EXPECT_EQ(items[1].crc, 0x0A0B0C0Du);
  EXPECT_FALSE(items[1].dir);
  // Recognised by the "l" that opens the Unix mode "lrwxrwxrwx" in the attributes.
  EXPECT_TRUE(items[2].link);
}

}  // namespace
}  // namespace od::archives
