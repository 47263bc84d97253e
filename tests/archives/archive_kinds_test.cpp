/*
 * Checks the read-only side of archives: telling the kind of a file, finding a single root folder,
 * naming the content of a gzip file and listing entries. Rules that depend on small differences in
 * bytes or names are checked with tables of cases. The listing tests pass the kind themselves, so
 * they do not depend on detection. Each test that needs a file writes it into its own temporary
 * folder, and failures come back as error values whose text is compared.
 */
#include "archives/archive_kinds.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../common/temp_dir.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// Recognised bytes win over the name, so Rar bytes in "x.zip" give Rar. The name decides when the
// bytes say nothing, and it also refines gzip content: the same three bytes are TarGz in "a.TGZ"
// but Gz in "a.gz".
TEST(DetectArchiveKind, ContentBeforeName) {
  TempDir dir;
  std::string junk = "hello there";
  // The TAR magic is five bytes at offset 257, so 262 bytes end exactly behind it. That is still
  // too short to count as content: "x.bin" gives nothing and "x.tar" is recognised by name. With
  // one byte more, 263, "y.bin" is a TAR.
  std::string tar262(262, '\0');
  std::memcpy(tar262.data() + 257, "ustar", 5);
  std::string tar263 = tar262 + '\0';
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<ArchiveKind> want;
  } cases[] = {
      {"x.zip", "Rar!\x1A\x07\x01\x00", ArchiveKind::Rar},
      {"report.pdf", "PK\x03\x04rest", ArchiveKind::Zip},
      {"a.docx", "PK\x03\x04rest", ArchiveKind::Zip},
      {"a.TGZ", "\x1F\x8B\x08", ArchiveKind::TarGz},
      {"a.gz", "\x1F\x8B\x08", ArchiveKind::Gz},
      {"a.tar.GZ", junk, ArchiveKind::TarGz},
      {"b.bin", std::string("7z\xBC\xAF\x27\x1C", 6), ArchiveKind::SevenZip},
      {"x.tar", tar262, ArchiveKind::Tar},
      {"x.bin", tar262, std::nullopt},
      {"y.bin", tar263, ArchiveKind::Tar},
      {".zip", junk, ArchiveKind::Zip},
      {"zip", junk, ArchiveKind::Zip},
      {"archive", junk, std::nullopt},
      {"ARCHIEF.ZIP", junk, ArchiveKind::Zip},
      {"x.7z", "", ArchiveKind::SevenZip},
  };
  for (const auto& c : cases) {
    std::string p = dir.write(c.name, c.bytes);
    EXPECT_EQ(detect_archive_kind(p), c.want) << c.name;
  }
  // A file that cannot be opened still gets its kind from the name. The two paths below are
  // folders without a usable extension, so they give nothing.
  EXPECT_EQ(detect_archive_kind(dir / "missing.rar"), ArchiveKind::Rar);
  EXPECT_EQ(detect_archive_kind(dir.path() + "/.."), std::nullopt);
  EXPECT_EQ(detect_archive_kind("/"), std::nullopt);
}

// Opening a FIFO for reading normally waits for a writer, and there is none here. A detection that
// waited would hang this test instead of failing it.
TEST(DetectArchiveKind, FifoDoesNotBlock) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.zip").c_str(), 0600), 0);
  EXPECT_EQ(detect_archive_kind(dir / "pipe.zip"), ArchiveKind::Zip);
}

// A root counts only if every entry lies below the same first component. The lone folder
// "stukken/" has nothing below it, and a plain file "stukken" cannot be a root. A leading "./" is
// ignored, a backslash separates like a slash, case matters, and one entry with an empty name
// spoils the result.
TEST(SingleRoot, Table) {
  auto f = [](std::string n) { return ArchiveEntry{std::move(n), false, 1}; };
  auto d = [](std::string n) { return ArchiveEntry{std::move(n), true, 0}; };
  struct Case {
    std::vector<ArchiveEntry> entries;
    std::optional<std::string> want;
  } cases[] = {
      {{}, std::nullopt},
      {{d("stukken/"), f("stukken/a.pdf"), f("stukken/sub/b.pdf")}, "stukken"},
      {{d("stukken/")}, std::nullopt},
      {{f("stukken/a.pdf"), f("readme.txt")}, std::nullopt},
      {{f("stukken"), f("stukken/a.pdf")}, std::nullopt},
      {{f("./stukken/a.pdf"), f("stukken/b.pdf")}, "stukken"},
      {{f("A/x"), f("a/y")}, std::nullopt},
      {{f("a\\x"), f("a/y")}, "a"},
      {{f("a/x"), f("")}, std::nullopt},
      {{f("a/x"), f("./")}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(single_root(c.entries), c.want);
}

// Only ".gz" and ".GZ" are cut off. The mixed "a.Gz" keeps its ending and gets the suffix, so the
// output name differs from the archive's. For ".gz" nothing remains and the result is empty.
TEST(GzMemberName, Table) {
  EXPECT_EQ(gz_member_name("/x/report.pdf.gz"), "report.pdf");
  EXPECT_EQ(gz_member_name("/x/REPORT.GZ"), "REPORT");
  EXPECT_EQ(gz_member_name("/x/notes"), "notes.uitgepakt");
  EXPECT_EQ(gz_member_name("/x/a.Gz"), "a.Gz.uitgepakt");
  EXPECT_EQ(gz_member_name("/x/.gz"), "");
}

TEST(ListArchive, ZipKeepsNamesAndFindsEncryption) {
  TempDir dir;
  std::string p = dir / "a.zip";
  // The last value sets bit 0 of the ZIP flags, which marks an entry as encrypted. One such entry
  // marks the whole listing, and no password is needed to list it.
  test::write_file(p, test::raw_zip({{"map/", ""}, {"map/a.txt", "abc"}, {"a\\b.txt", "x", 0, 0, 0x0001}}));
  auto l = list_archive(p, ArchiveKind::Zip, std::nullopt);
  ASSERT_TRUE(l) << l.error();
  ASSERT_EQ(l->entries.size(), 3u);
  EXPECT_EQ(l->entries[0].name, "map/");
  EXPECT_TRUE(l->entries[0].dir);
  EXPECT_EQ(l->entries[0].size, 0u);
  EXPECT_EQ(l->entries[1].size, 3u);
  // A ZIP name keeps its backslash in the listing, whereas the TAR listing below turns "map\sub"
  // into "map/sub".
  EXPECT_EQ(l->entries[2].name, "a\\b.txt");
  EXPECT_TRUE(l->encrypted);
}

TEST(ListArchive, EmptyZipAndDamage) {
  TempDir dir;
  std::string empty = dir / "empty.zip";
  test::write_file(empty, test::raw_zip({}));
  // A ZIP without entries is just the 22-byte end record, which must list as empty and not as
  // damaged.
  ASSERT_EQ(test::read_file(empty).size(), 22u);
  EXPECT_EQ(detect_archive_kind(empty), ArchiveKind::Zip);
  auto l = list_archive(empty, ArchiveKind::Zip, std::nullopt);
  ASSERT_TRUE(l) << l.error();
  EXPECT_TRUE(l->entries.empty());
  EXPECT_FALSE(l->encrypted);

  std::string junk = dir / "x.zip";
  std::string bytes;
  // Successive bytes differ by 138 modulo 251, so "PK" cannot occur and no ZIP signature can turn
  // up by chance.
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
  test::write_file(junk, bytes);
  auto bad = list_archive(junk, ArchiveKind::Zip, std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "Het ZIP-bestand is beschadigd");

  // The directory is whole, but an entry's local header is broken or points past the end: the whole listing
  // fails.
  std::string good = test::raw_zip({{"a.txt", "A"}, {"b.txt", "B"}});
  std::string no_signature = good;
  // Searching from position 1 skips the first local header at offset 0, so it is b's header that
  // breaks.
  no_signature[good.find("PK\x03\x04", 1)] = 'X';
  std::string cut = good;
  // The local header offset starts at byte 42 of a directory record, low byte first. For a it is
  // 0, so this makes it 240.
  cut[good.find("PK\x01\x02") + 42] = static_cast<char>(0xF0);  // a's offset beyond the file
  for (const auto& broken : {no_signature, cut}) {
    test::write_file(dir / "lokaal.zip", broken);
    auto r = list_archive(dir / "lokaal.zip", ArchiveKind::Zip, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Het ZIP-bestand is beschadigd");
  }

  auto missing = list_archive(dir / "nope.zip", ArchiveKind::Zip, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("nope.zip"), std::string::npos);
}

// Eight headers, of which four should be listed: the symlink and the FIFO drop out, and the pax
// and GNU headers only lend their names to the entry that follows.
std::string tar_fixture() {
  std::string long_name = std::string(140, 'n') + "/lang.txt";
  std::string out;
  out += test::tar_header("link", '2', 0, 0, "/etc/passwd");
  std::string pax = test::pax_record("path", "pax/heel-lang-pad.txt");
  out += test::tar_header("PaxHeader", 'x', pax.size(), 0) + test::tar_padded(pax);
  out += test::tar_header("kort.txt", '0', 3, 0) + test::tar_padded("pax");
  // A GNU long name is stored with a closing NUL, here 150 bytes for 149 characters. The real
  // header after it holds just the first 100, the width of the name field.
  std::string ln = long_name + '\0';
  out += test::tar_header("././@LongLink", 'L', ln.size(), 0) + test::tar_padded(ln);
  out += test::tar_header(long_name.substr(0, 100), '0', 4, 0) + test::tar_padded("lang");
  out += test::tar_header("map\\sub", '5', 0, 0);
  out += test::tar_header("fifo", '6', 0, 0);
  // The size field holds no octal digits. It must read as 0, as the listing test expects.
  out += test::tar_header("bad-size", '0', 0, 0, "", "zzzzzzzzzzz");
  out += std::string(1024, '\0');
  return out;
}

TEST(ListArchive, TarListsOnlyFilesAndFoldersUnderLongNames) {
  TempDir dir;
  std::string p = dir / "a.tar";
  test::write_file(p, tar_fixture());
  auto l = list_archive(p, ArchiveKind::Tar, std::nullopt);
  ASSERT_TRUE(l) << l.error();
  ASSERT_EQ(l->entries.size(), 4u);
  EXPECT_EQ(l->entries[0].name, "pax/heel-lang-pad.txt");
  EXPECT_EQ(l->entries[1].name, std::string(140, 'n') + "/lang.txt");
  EXPECT_EQ(l->entries[1].size, 4u);
  EXPECT_EQ(l->entries[2].name, "map/sub");
  EXPECT_TRUE(l->entries[2].dir);
  EXPECT_EQ(l->entries[3].name, "bad-size");
  EXPECT_EQ(l->entries[3].size, 0u);

  // The same through gzip; a truncated stream is a TAR failure.
  std::string gz = test::gzip_bytes(tar_fixture());
  test::write_file(dir / "a.tar.gz", gz);
  auto lg = list_archive(dir / "a.tar.gz", ArchiveKind::TarGz, std::nullopt);
  ASSERT_TRUE(lg) << lg.error();
  EXPECT_EQ(lg->entries.size(), 4u);
  test::write_file(dir / "cut.tar.gz", gz.substr(0, gz.size() / 2));
  auto cut = list_archive(dir / "cut.tar.gz", ArchiveKind::TarGz, std::nullopt);
  ASSERT_FALSE(cut);
  // Only the start of the text is fixed; what follows it may vary.
  EXPECT_EQ(cut.error().rfind("Het TAR-archief is niet te lezen: ", 0), 0u) << cut.error();
}

// The size comes from the last four bytes, low byte first, without unpacking. Three bytes are too
// few and give 0, while four 0xFF bytes give 4294967295 even though no valid stream precedes them.
TEST(ListArchive, GzipSizeFromTrailer) {
  TempDir dir;
  test::write_file(dir / "report.pdf.gz", test::gzip_bytes("twelve bytes"));
  auto l = list_archive(dir / "report.pdf.gz", ArchiveKind::Gz, std::nullopt);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->entries[0].name, "report.pdf");
  EXPECT_EQ(l->entries[0].size, 12u);
  test::write_file(dir / "short.gz", "\x1F\x8B\x08");
  EXPECT_EQ(list_archive(dir / "short.gz", ArchiveKind::Gz, std::nullopt)->entries[0].size, 0u);
  test::write_file(dir / "big.gz", std::string("\x1F\x8B\x08\x00\xFF\xFF\xFF\xFF", 8));
  EXPECT_EQ(list_archive(dir / "big.gz", ArchiveKind::Gz, std::nullopt)->entries[0].size, 4294967295u);
}

TEST(ListArchive, SevenZipThroughLibarchive) {
  TempDir dir;
  std::string p = dir / "a.7z";
  test::libarchive_write(p, ARCHIVE_FORMAT_7ZIP, {{"map", "", AE_IFDIR}, {"map/a.txt", "inhoud"}});
  auto l = list_archive(p, ArchiveKind::SevenZip, std::nullopt);
  ASSERT_TRUE(l) << l.error();
  ASSERT_EQ(l->entries.size(), 2u);
  EXPECT_FALSE(l->encrypted);
  // Folders are counted instead of looked up by index, so the test does not depend on the order of
  // the entries.
  int dirs = 0;
  for (auto& e : l->entries) dirs += e.dir;
  EXPECT_EQ(dirs, 1);
  test::write_file(dir / "bad.7z", std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(40, 'x'));
  auto bad = list_archive(dir / "bad.7z", ArchiveKind::SevenZip, std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("Het 7-Zip-archief is niet te lezen: ", 0), 0u) << bad.error();
}

}  // namespace
}  // namespace od::archives
