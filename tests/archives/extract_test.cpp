/*
 * Runs whole extractions of small archives made on the spot and compares the files on disk with
 * the returned result: items, skipped names, folder and error text. The tests vary one option at a
 * time, such as a new folder, a selection, a password or tighter limits. The archive and the
 * target are mostly in separate temporary folders, so that a list of files below the target shows
 * just what the extraction left. Many failure cases check that list too, because a refused or
 * broken archive must not leave half-written files.
 */
#include "archives/extract.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "../common/temp_dir.hpp"
#include "archives/archive_errors.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// Sets only the target: no new folder, no selection and no password. Tests add what they need to
// the result.
ExtractOptions into(const std::string& target) {
  ExtractOptions o;
  o.target = target;
  return o;
}

TEST(Extract, FolderOfItsOwnStripsTheSingleRoot) {
  TempDir dir;
  std::string zip = dir / "x.zip";
  test::write_file(zip, test::raw_zip({{"x/", ""}, {"x/a.txt", "A"}}));
  std::string target = dir / "t";
  ::mkdir(target.c_str(), 0755);

  // The archive's only root is "x/" and the new folder is also "x". The root is dropped, so the
  // file becomes "t/x/a.txt" and not "t/x/x/a.txt".
  auto o = into(target);
  o.folder = "x";
  auto r = extract_archive_to(zip, o, nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(test::read_file(target + "/x/a.txt"), "A");
  EXPECT_EQ(r->folder, target + "/x");
  EXPECT_EQ(r->location, target + "/x");
  EXPECT_EQ(r->items, std::vector<std::string>{target + "/x/a.txt"});

  // The same call again must not mix its files into the existing folder, so it takes the next free
  // name, "x (2)".
  auto again = extract_archive_to(zip, o, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->folder, target + "/x (2)");
  EXPECT_EQ(test::read_file(target + "/x (2)/a.txt"), "A");

  TempDir plain;
  // Without a new folder the root stays, and the folder "x" is the one item reported instead of
  // the file in it.
  auto straight = extract_archive_to(zip, into(plain.path()), nullptr);
  ASSERT_TRUE(straight);
  EXPECT_EQ(straight->items, std::vector<std::string>{plain / "x"});
  EXPECT_EQ(test::read_file(plain / "x/a.txt"), "A");
  EXPECT_FALSE(straight->folder);

  TempDir spaces;
  auto s = into(spaces.path());
  // A folder name of only spaces counts as no folder, so the location is the target itself.
  s.folder = "   ";
  auto rs = extract_archive_to(zip, s, nullptr);
  ASSERT_TRUE(rs);
  EXPECT_FALSE(rs->folder);
  EXPECT_EQ(rs->location, spaces.path());
}

TEST(Extract, NeverOverwrites) {
  TempDir dir;
  std::string zip = dir / "a.zip";
  test::write_file(zip, test::raw_zip({{"a.txt", "nieuw"}}));
  TempDir target;
  target.write("a.txt", "oud");
  ::symlink("/nonexistent-od", (target / "a (2).txt").c_str());
  // The link at "a (2).txt" points nowhere. A test that follows links would call that name free,
  // yet it is taken, so the new file must become "a (3).txt".
  auto r = extract_archive_to(zip, into(target.path()), nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(test::read_file(target / "a.txt"), "oud");
  EXPECT_EQ(test::read_file(target / "a (3).txt"), "nieuw");
}

// Small entries are written by several threads: clashing names still go by archive order, as one by one,
// also around a large entry written on its own, and the items keep that order.
TEST(Extract, ClashingNamesAreNumberedInArchiveOrder) {
  const std::string big(100 << 10, 'x');
  // Names are handed out in turn. The third entry finds "a.txt" and "a (2).txt" taken and becomes
  // "a (3).txt"; the big one becomes "a (4).txt". The entry really called "a (3).txt" then clashes
  // and turns into "a (3) (2).txt". "A.txt" differs in case and is free.
  std::vector<test::RawZipEntry> entries = {{"a.txt", "1"}, {"a (2).txt", "2"}, {"a.txt", "3"},
                                            {"a.txt", big}, {"a (3).txt", "5"}, {"A.txt", "6"}};
  std::vector<std::pair<std::string, std::string>> want = {{"a.txt", "1"},         {"a (2).txt", "2"},
                                                           {"a (3).txt", "3"},     {"a (4).txt", big},
                                                           {"a (3) (2).txt", "5"}, {"A.txt", "6"}};
  // 300 entries share 150 names, so entry 0 gets "f0.txt" and entry 150 gets "f0 (2).txt". The
  // content is the entry's number, which shows up any swap between the two.
  for (int i = 0; i < 300; ++i) {
    std::string name = "f" + std::to_string(i % 150) + ".txt";
    entries.push_back({name, std::to_string(i)});
    want.push_back({i < 150 ? name : "f" + std::to_string(i % 150) + " (2).txt", std::to_string(i)});
  }
  // By now "a.txt" and the numbers 2 to 4 are taken, so this last one must get 5, however the
  // entries in between were spread over threads.
  entries.push_back({"a.txt", "7"});
  want.push_back({"a (5).txt", "7"});
  TempDir dir;
  std::string zip = dir / "dubbel.zip";
  test::write_file(zip, test::raw_zip(entries));
  TempDir target;
  auto r = extract_archive_to(zip, into(target.path()), nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->files, want.size());
  std::vector<std::string> items;
  for (const auto& [name, data] : want) {
    items.push_back(target / name);
    EXPECT_EQ(test::read_file(target / name), data) << name;
  }
  EXPECT_EQ(r->items, items);
}

// Unsafe names, for every kind that can carry them: nothing may land outside the target.
TEST(Extract, UnsafeNamesStayInsideForEveryKind) {
  // Names that climb with ".." or start with a drive are skipped whole, even if part of the path
  // is harmless. The others are repaired: "/etc/x" loses its leading slash, "a/./b.txt" its dot,
  // and the colon in "a:b.txt" becomes an underscore.
  std::vector<std::string> names = {"../evil.txt", "C:/evil.txt", "map/../../evil.txt",
                                    "/etc/x",      "a/./b.txt",   "a:b.txt"};
  std::vector<std::string> want_skipped = {"../evil.txt", "C:/evil.txt", "map/../../evil.txt"};
  std::vector<std::string> want_files = {"a/b.txt", "a_b.txt", "etc/x"};
  TempDir dir;
  std::vector<test::RawZipEntry> zip_entries;
  std::vector<test::TarItem> tar_items;
  std::vector<test::LaItem> la_items;
  for (auto& n : names) {
    zip_entries.push_back({n, "data"});
    tar_items.push_back({n, '0', "data"});
    la_items.push_back({n, "data"});
  }
  test::write_file(dir / "a.zip", test::raw_zip(zip_entries));
  test::write_file(dir / "a.tar", test::tar_bytes(tar_items));
  test::write_file(dir / "a.tgz", test::gzip_bytes(test::tar_bytes(tar_items)));
  test::libarchive_write(dir / "a.7z", ARCHIVE_FORMAT_7ZIP, la_items);
  for (const char* name : {"a.zip", "a.tar", "a.tgz", "a.7z"}) {
    TempDir outer;
    // The target lies one level below the temporary folder. A file written through "../" would
    // land in outer and show up in the list of files below it.
    std::string target = outer / "in";
    ::mkdir(target.c_str(), 0755);
    auto r = extract_archive_to(dir / name, into(target), nullptr);
    ASSERT_TRUE(r) << name << ": " << r.error();
    auto skipped = r->skipped;
    // Sorted on both sides, because here only the set of skipped names matters and not their
    // order.
    std::sort(skipped.begin(), skipped.end());
    auto want = want_skipped;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(skipped, want) << name;
    EXPECT_EQ(test::files_below(outer.path()),
              (std::vector<std::string>{"in/a/b.txt", "in/a_b.txt", "in/etc/x"}))
        << name;
    (void)want_files;
  }
}

TEST(Extract, LinksAreSkippedForEveryKind) {
  TempDir dir;
  test::RawZipEntry link{"link", "/etc"};
  // The upper 16 bits of the external attributes hold the Unix mode, and 0120777 is a symbolic
  // link.
  link.external = 0120777u << 16;
  // If the link were created, "link/x" would be written through it into /etc. The order of the
  // entries matters for that: the link comes first.
  test::write_file(dir / "a.zip", test::raw_zip({link, {"link/x", "through"}, {"ok.txt", "ok"}}));
  test::write_file(
      dir / "a.tar",
      test::tar_bytes({{"link", '2', "", "/etc"}, {"hard", '1', "", "ok.txt"}, {"ok.txt", '0', "ok"}}));
  test::libarchive_write(dir / "a.7z", ARCHIVE_FORMAT_7ZIP,
                         {{"link", "", AE_IFLNK, "/tmp"}, {"ok.txt", "ok"}});
  for (const char* name : {"a.zip", "a.tar", "a.7z"}) {
    TempDir target;
    auto o = into(target.path());
    o.only = std::vector<std::string>{"ok.txt"};
    auto r = extract_archive_to(dir / name, o, nullptr);
    ASSERT_TRUE(r) << name << ": " << r.error();
    // TAR and 7-Zip report links before the selection test; a ZIP entry outside the selection is passed over.
    bool reported = std::find(r->skipped.begin(), r->skipped.end(), "link") != r->skipped.end();
    EXPECT_EQ(reported, std::string(name) != "a.zip") << name;
    // lstat looks at the link itself, so a link would be noticed even if its destination did not
    // exist.
    struct stat st {};
    EXPECT_NE(::lstat((target / "link").c_str(), &st), 0) << name;
    EXPECT_EQ(test::read_file(target / "ok.txt"), "ok") << name;
  }
  // Without a selection the ZIP's "link/x" becomes a real folder, never a path through a link.
  TempDir target;
  auto r = extract_archive_to(dir / "a.zip", into(target.path()), nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->skipped, std::vector<std::string>{"link"});
  EXPECT_EQ(test::read_file(target / "link/x"), "through");
}

TEST(Extract, Selection) {
  std::vector<std::string> w2024 = {"Stukken/2024"};
  // The result is the path as seen from the parent of the selected item: "Stukken/" goes and
  // "2024" stays, so a selected folder keeps its own name and a selected file keeps only that.
  EXPECT_EQ(match_selection(w2024, "Stukken/2024/jan/a.pdf"), "2024/jan/a.pdf");
  EXPECT_EQ(match_selection({"Stukken/2024/jan/a.pdf"}, "Stukken/2024/jan/a.pdf"), "a.pdf");
  EXPECT_EQ(match_selection({"Stukken"}, "Stukken/2024/jan/a.pdf"), "Stukken/2024/jan/a.pdf");
  // Selections match whole path components, so "Stuk" does not cover "Stukken".
  EXPECT_EQ(match_selection({"Stuk"}, "Stukken/a.pdf"), std::nullopt);
  // Both selections cover the file. The outer one decides, although it is listed last, so the path
  // starts at "Stukken".
  EXPECT_EQ(match_selection({"Stukken/2024", "Stukken"}, "Stukken/2024/a.pdf"), "Stukken/2024/a.pdf");
  EXPECT_EQ(normalize_entry_name("a//b/"), "a/b");
  EXPECT_EQ(normalize_entry_name("/x"), "x");
  // Selections that are empty after normalising are dropped. An empty one must not come to mean
  // the whole archive.
  EXPECT_EQ(select_entries(std::vector<std::string>{"", "/", "map/"}), std::vector<std::string>{"map"});

  TempDir dir;
  std::string zip = dir / "a.zip";
  test::write_file(zip, test::raw_zip({{"map/", ""}, {"map/a.txt", "A"}, {"b.txt", "B"}}));
  // None of these selections matches an entry. The extraction must fail with its own text and
  // leave no empty "nieuw" folder behind.
  for (auto only :
       {std::vector<std::string>{""}, std::vector<std::string>{"/"}, std::vector<std::string>{"nee"}}) {
    TempDir target;
    auto o = into(target.path());
    o.folder = "nieuw";
    o.only = only;
    auto r = extract_archive_to(zip, o, nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), kSelectionGoneText);
    EXPECT_TRUE(test::files_below(target.path()).empty());
    EXPECT_FALSE(std::filesystem::exists(target / "nieuw"));
  }
  TempDir target;
  auto o = into(target.path());
  // The trailing slash is normalised away, so the folder is selected with its content.
  o.only = std::vector<std::string>{"map/"};
  auto r = extract_archive_to(zip, o, nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(test::files_below(target.path()), std::vector<std::string>{"map/a.txt"});
}

TEST(Extract, OrderOfChecks) {
  TempDir dir;
  test::write_file(dir / "x.zip", "not a zip at all, not at all");
  // Both the archive and the target are bad here, and the damage is what gets reported: the
  // archive is read before the target is looked at.
  auto damaged = extract_archive_to(dir / "x.zip", into(dir / "missing"), nullptr);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error(), "Het ZIP-bestand is beschadigd");
  test::write_file(dir / "ok.zip", test::raw_zip({{"a.txt", "A"}}));
  auto missing = extract_archive_to(dir / "ok.zip", into(dir / "missing"), nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Map niet gevonden: " + (dir / "missing"));
  // Neither the name nor the content gives a kind, so this is refused although the target exists.
  test::write_file(dir / "plain.txt", "x");
  auto none = extract_archive_to(dir / "plain.txt", into(dir.path()), nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), kNotExtractableText);
}

TEST(Extract, ProgressCountsFilesOnly) {
  TempDir dir;
  std::string zip = dir / "a.zip";
  test::write_file(zip, test::raw_zip({{"d/", ""}, {"d/1", "1"}, {"e/", ""}, {"e/2", "2"}, {"3", "3"}}));
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  TempDir target;
  // The callback gets the files done and the total. Two of the five entries are folders, which
  // count in neither number, so the last call is 3 of 3.
  auto r = extract_archive_to(zip, into(target.path()), [&](auto d, auto t) { calls.emplace_back(d, t); });
  ASSERT_TRUE(r);
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST(Extract, FailureRemovesOnlyTheNewFolder) {
  TempDir dir;
  std::string zip = dir / "a.zip";
  test::RawZipEntry bad{"c.txt", "ccc"};
  // The damaged entry comes last, so a.txt and b.txt are already written when it fails. In a new
  // folder they go along with it; directly in the target they stay.
  bad.bad_crc = true;
  test::write_file(zip, test::raw_zip({{"a.txt", "A"}, {"b.txt", "B"}, bad}));
  TempDir target;
  auto o = into(target.path());
  o.folder = "nieuw";
  auto r = extract_archive_to(zip, o, nullptr);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Invalid checksum");
  EXPECT_TRUE(test::files_below(target.path()).empty());

  auto straight = extract_archive_to(zip, into(target.path()), nullptr);
  ASSERT_FALSE(straight);
  // Earlier files stay; the failed one is deleted.
  EXPECT_EQ(test::files_below(target.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(Extract, BombGuardStopsAndCleansUp) {
  TempDir dir;
  std::string zip = dir / "bomb.zip";
  test::libzip_write(zip, {{"a.bin", std::string(1 << 20, '\0')}, {"b.bin", std::string(1 << 20, '\0')}});
  TempDir target;
  auto o = into(target.path());
  o.folder = "bom";
  ExtractLimits limits;
  // Zeros compress to a tiny archive, so the 2 MiB unpacked is well over both the 1 MiB minimum
  // and ten times the archive's size.
  limits.min_bytes = 1 << 20;
  limits.ratio = 10;
  auto r = extract_archive_to(zip, o, nullptr, limits);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kTooLargeText);
  EXPECT_TRUE(test::files_below(target.path()).empty());
}

// Strong encryption (flag bit 6) is a method the ZIP library cannot decrypt: refused as unsupported once a
// password is given, and nothing of the library's reader is left behind (the leak check sees that).
TEST(Extract, ZipPasswords) {
  TempDir dir;
  std::string aes = dir / "aes.zip";
  test::libzip_write(aes, {{"geheim.txt", "vertrouwelijk", false, ZIP_CM_DEFLATE, ZIP_EM_AES_256}}, "goed");
  std::string strong = dir / "sterk.zip";
  test::RawZipEntry entry{"a.txt", "inhoud"};
  // 0x0041 is bit 0, encrypted, together with bit 6, strong encryption.
  entry.flags = 0x0041;
  test::write_file(strong, test::raw_zip({entry}));
  // An empty password counts as none, so the caller is asked for one instead of being told it is
  // wrong. The strong archive also asks first, and its method is refused only once there is a
  // password.
  struct Case {
    std::string zip;
    std::optional<std::string> password;
    std::string want;
  } cases[] = {
      {aes, std::nullopt, "wachtwoord:nodig"},
      {aes, "", "wachtwoord:nodig"},
      {aes, "fout", "wachtwoord:onjuist"},
      {strong, std::nullopt, "wachtwoord:nodig"},
      {strong, "geheim",
       "Dit ZIP-bestand gebruikt iets dat niet ondersteund wordt: Encryption method not supported"},
  };
  for (const auto& c : cases) {
    TempDir target;
    auto o = into(target.path());
    o.password = c.password;
    auto r = extract_archive_to(c.zip, o, nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.want);
    EXPECT_TRUE(test::files_below(target.path()).empty());
  }
  TempDir target;
  auto o = into(target.path());
  o.password = "goed";
  auto r = extract_archive_to(aes, o, nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(test::read_file(target / "geheim.txt"), "vertrouwelijk");
}

// Traditional encryption checks one byte: a wrong password that passes it fails on the CRC instead.
TEST(Extract, TraditionalPasswordWhoseCheckBytePasses) {
  TempDir dir;
  std::string zip = dir / "trad.zip";
  dir.write("src/geheim.txt", std::string(3000, 'g'));
  // The command-line tool is used here because its -P option writes traditional encryption.
  std::string cmd = "cd '" + (dir / "src") + "' && zip -q -P goed '" + zip + "' geheim.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Find a wrong password that passes the check byte: libzip opens the entry with it.
  std::string passing;
  int err = 0;
  zip_t* z = zip_open(zip.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  // A wrong password passes one check byte about once in 256 tries, so 5000 candidates practically
  // always contain one.
  for (int i = 0; i < 5000 && passing.empty(); ++i) {
    std::string candidate = "p" + std::to_string(i);
    // libzip returns a file here only if the check byte fits. The content is not read, so the CRC
    // has not been looked at yet.
    if (zip_file_t* f = zip_fopen_index_encrypted(z, 0, 0, candidate.c_str())) {
      zip_fclose(f);
      passing = candidate;
    }
  }
  // The archive was opened only for reading, so it is closed without writing anything.
  zip_discard(z);
  ASSERT_FALSE(passing.empty());
  // The first password fails only after data has been unpacked, so a partial file has to be
  // removed again. The second is expected to fail on opening. Both must give the same error, since
  // the user's mistake is the same.
  for (const std::string& pw : {passing, std::string("p-fails-the-check")}) {
    TempDir target;
    auto o = into(target.path());
    o.password = pw;
    auto r = extract_archive_to(zip, o, nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), kPasswordWrong);
    EXPECT_TRUE(test::files_below(target.path()).empty()) << "half-written file left";
  }
  TempDir target;
  auto none = extract_archive_to(zip, into(target.path()), nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), kPasswordNeeded);
}

TEST(Extract, Methods) {
  TempDir dir;
  std::string data;
  // Numbers from 0 to 96 in a repeating pattern give nearly 40 kB of text that compresses well but
  // is not one repeated byte.
  for (int i = 0; i < 20000; ++i) data += std::to_string(i * 31 % 97);
  test::libzip_write(dir / "m.zip",
                     {{"stored", data, false, ZIP_CM_STORE},
                      {"deflate", data, false, ZIP_CM_DEFLATE},
                      {"bzip2", data, false, ZIP_CM_BZIP2},
                      {"aes128", data, false, ZIP_CM_DEFLATE, ZIP_EM_AES_128}},
                     "pw");
  TempDir target;
  auto o = into(target.path());
  // The password applies to the whole call, although only "aes128" names an encryption method. The
  // other entries must come out unharmed by it.
  o.password = "pw";
  auto r = extract_archive_to(dir / "m.zip", o, nullptr);
  ASSERT_TRUE(r) << r.error();
  for (const char* n : {"stored", "deflate", "bzip2", "aes128"})
    EXPECT_EQ(test::read_file(target / n), data) << n;
}

TEST(Extract, Times) {
  ::setenv("TZ", "Europe/Amsterdam", 1);
  ::tzset();
  // ZIP times are local and carry no zone, so expected values are worked out in the zone set
  // above. With tm_isdst at -1 the C library picks summer or winter time itself: two hours ahead
  // of UTC for the June entries and one for January.
  auto local = [](int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
  };
  // The DOS date packs the years since 1980 from bit 9, the month from bit 5 and the day below
  // that: 30 June 2024 is 44, 6 and 30, or 22750.
  auto date = [](int y, int m, int d) {
    return static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d);
  };
  // The last field counts steps of two seconds, so 30 stands for 60 seconds and 31 for 62, both
  // more than a minute holds.
  auto time = [](int h, int m, int s2) { return static_cast<std::uint16_t>((h << 11) | (m << 5) | s2); };
  TempDir dir;
  test::write_file(dir / "t.zip", test::raw_zip({{"s60", "x", date(2024, 6, 30), time(23, 59, 30)},
                                                 {"s62", "x", date(2024, 6, 30), time(23, 59, 31)},
                                                 {"day0", "x", date(2024, 6, 0), time(12, 0, 0)},
                                                 {"winter", "x", date(2024, 1, 2), time(8, 0, 5)}}));
  TempDir target;
  // Taken before extracting, because day 0 is no valid date and the file should then keep the time
  // at which it was written.
  std::int64_t before = std::time(nullptr);
  ASSERT_TRUE(extract_archive_to(dir / "t.zip", into(target.path()), nullptr));
  auto mtime = [&](const char* n) {
    struct stat st {};
    ::stat((target / n).c_str(), &st);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec);
  };
  // Seconds of 60 and 62 are held at 59. Carrying them over would move the file to 1 July.
  EXPECT_EQ(mtime("s60"), local(2024, 6, 30, 23, 59, 59));
  EXPECT_EQ(mtime("s62"), local(2024, 6, 30, 23, 59, 59));
  EXPECT_GE(mtime("day0"), before);
  // The stored 5 means ten seconds.
  EXPECT_EQ(mtime("winter"), local(2024, 1, 2, 8, 0, 10));
  // Impossible dates are refused, not rolled over as mktime would do, which turns 31 February 2024
  // into 2 March.
  EXPECT_EQ(dos_time_to_filetime(2024, 2, 31, 0, 0, 0), std::nullopt);
  EXPECT_EQ(dos_time_to_filetime(2024, 13, 1, 0, 0, 0), std::nullopt);
  EXPECT_EQ(dos_time_to_filetime(2024, 1, 1, 24, 0, 0), std::nullopt);

  // A TAR time of 0 is a real time, the start of 1970, and must be set as such instead of being
  // taken for a missing one.
  test::write_file(dir / "t.tar", test::tar_bytes({{"zero", '0', "z", "", 0}}));
  TempDir tt;
  ASSERT_TRUE(extract_archive_to(dir / "t.tar", into(tt.path()), nullptr));
  struct stat st {};
  ::stat((tt / "zero").c_str(), &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 0);
  ::unsetenv("TZ");
  ::tzset();
}

TEST(Extract, GzipFirstMemberOnly) {
  TempDir dir;
  // Gzip allows several members one after another, and many tools join their content. Here the
  // output stops after "eerste".
  test::write_file(dir / "two.txt.gz", test::gzip_bytes("eerste") + test::gzip_bytes("tweede"));
  TempDir target;
  auto r = extract_archive_to(dir / "two.txt.gz", into(target.path()), nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(test::read_file(target / "two.txt"), "eerste");

  // Thirty bytes hold the header and the start of the data, but the stream breaks off before its
  // end. The extraction must report that and not keep what was already unpacked.
  test::write_file(dir / "cut.gz", test::gzip_bytes(std::string(5000, 'q')).substr(0, 30));
  TempDir t2;
  auto cut = extract_archive_to(dir / "cut.gz", into(t2.path()), nullptr);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().rfind("Het GZIP-bestand is niet te lezen: ", 0), 0u);
  EXPECT_TRUE(test::files_below(t2.path()).empty());
}

}  // namespace
}  // namespace od::archives
