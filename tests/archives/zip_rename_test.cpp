/*
 * Renames files and folders inside ZIP archives and checks the result through the project's own
 * listing and extraction and through outside tools. The tests write a small archive, rename in
 * place, and then compare names, contents, comment and file mode. Since a name of another length
 * shifts what follows it, many cases look at whether the recorded offsets still lead to the local
 * headers. Refused renames must leave the archive byte for byte as it was. The later tests read
 * the central directory directly, for data descriptors, ZIP64 fields and offsets beyond 4 GiB.
 */
#include "archives/zip_rename.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"
#include "archives/zip_directory.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// Names in directory order. A listing that fails is recorded with EXPECT, since ASSERT cannot be
// used in a function that returns a value, and yields an empty list.
std::vector<std::string> names(const std::string& p) {
  std::vector<std::string> out;
  auto listing = list_archive(p, ArchiveKind::Zip, std::nullopt);
  EXPECT_TRUE(listing) << listing.error();
  if (!listing) return out;
  for (auto& e : listing->entries) out.push_back(e.name);
  return out;
}

TEST(RenameInZip, FolderAndFile) {
  TempDir dir;
  std::string p = dir / "a.zip";
  test::write_file(p, test::raw_zip({{"bonnen/", ""},
                                     {"bonnen/a.pdf", "A"},
                                     {"x.txt", "X"},
                                     {"bonnen/sub/b.pdf", "B"},
                                     {"2024/factuur.pdf", "F"}},
                                    "het commentaar"));
  ::chmod(p.c_str(), 0640);
  // The new name comes without a slash and the result carries one. Each entry below the folder
  // gets a name one byte longer, so the headers after it move too.
  auto r = rename_in_archive(p, "bonnen/", "Stukken");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "Stukken/");
  EXPECT_EQ(names(p), (std::vector<std::string>{"Stukken/", "Stukken/a.pdf", "x.txt", "Stukken/sub/b.pdf",
                                                "2024/factuur.pdf"}));
  // Spaces around the new name are dropped, and the entry stays in its folder: only the last part
  // of the path is replaced.
  auto f = rename_in_archive(p, "2024/factuur.pdf", " factuur-1.pdf ");
  ASSERT_TRUE(f) << f.error();
  EXPECT_EQ(*f, "2024/factuur-1.pdf");
  std::string bytes = test::read_file(p);
  // The archive comment is the last thing in a ZIP file; this one is 14 bytes long.
  EXPECT_EQ(bytes.substr(bytes.size() - 14), "het commentaar");
  struct stat st {};
  ::stat(p.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  TempDir out;
  ASSERT_EQ(std::system(("cd '" + out.path() + "' && unzip -qt '" + p + "' >/dev/null").c_str()), 0);
}

TEST(RenameInZip, RefusalsAndClashes) {
  TempDir dir;
  std::string p = dir / "a.zip";
  // The folder z has no entry of its own and exists only through "z/q"; it must count as taken all
  // the same.
  test::write_file(
      p, test::raw_zip({{"a.pdf", "A"}, {"B.pdf", "B"}, {"x", "X"}, {"y/", ""}, {"d/", ""}, {"z/q", ""}}));
  // Names clash without regard to case, so b.pdf collides with B.pdf. "bestand" or "map" in the
  // text follows the entry being renamed: x onto the folder y is still reported as a file.
  struct Case {
    const char* from;
    const char* to;
    const char* want;
  } cases[] = {
      {"a.pdf", "b.pdf", "Er staat al een bestand met de naam \"b.pdf\" in deze map van het archief."},
      {"x", "y", "Er staat al een bestand met de naam \"y\" in deze map van het archief."},
      {"d/", "z", "Er staat al een map met de naam \"z\" in deze map van het archief."},
      {"a.pdf", "  ", "Een naam mag niet leeg zijn en geen / of \\ bevatten."},
      {"a.pdf", "a/b", "Een naam mag niet leeg zijn en geen / of \\ bevatten."},
      {"a.pdf", "con", "Deze naam kan niet in Windows; bijvoorbeeld \"_con\" wel."},
      {"a.pdf", "a:b", "Deze naam kan niet in Windows; bijvoorbeeld \"a_b\" wel."},
      {"weg.pdf", "c.pdf", "\"weg.pdf\" staat niet (meer) in het archief."},
  };
  std::string before = test::read_file(p);
  for (const auto& c : cases) {
    auto r = rename_in_archive(p, c.from, c.to);
    ASSERT_FALSE(r) << c.from;
    EXPECT_EQ(r.error(), c.want);
  }
  EXPECT_EQ(test::read_file(p), before);
  // A change of case only would clash with the entry itself, so that entry must be left out of the
  // comparison.
  auto same = rename_in_archive(p, "a.pdf", "A.PDF");
  ASSERT_TRUE(same) << same.error();

  // Flag 0x0001 marks only b as encrypted, yet renaming the unencrypted a is refused too: one
  // protected entry blocks the whole archive.
  test::write_file(dir / "enc.zip", test::raw_zip({{"a", "x"}, {"b", "y", 0, 0, 0x0001}}));
  EXPECT_EQ(rename_in_archive(dir / "enc.zip", "a", "c").error(),
            "Dit ZIP-bestand is beveiligd met een wachtwoord; de namen kunnen niet worden gewijzigd.");
  test::write_file(dir / "a.tar", test::tar_bytes({{"a", '0', "x"}}));
  EXPECT_EQ(rename_in_archive(dir / "a.tar", "a", "b").error(),
            "Namen wijzigen kan alleen in een ZIP-bestand.");
}

TEST(RenameInZip, CompressedBytesAndUnchangedFile) {
  TempDir dir;
  std::string p = dir / "m.zip";
  std::string data(50000, 'q');
  test::libzip_write(p, {{"bz", data, false, ZIP_CM_BZIP2}, {"df", data, false, ZIP_CM_DEFLATE}});
  struct stat before {};
  ::stat(p.c_str(), &before);
  // Renaming to the same name succeeds without replacing the file; a newly written file put in its
  // place would have another inode number.
  ASSERT_TRUE(rename_in_archive(p, "bz", "bz"));
  struct stat same {};
  ::stat(p.c_str(), &same);
  EXPECT_EQ(same.st_ino, before.st_ino);
  ASSERT_TRUE(rename_in_archive(p, "bz", "nieuw.bz"));
  TempDir out;
  // An outside unzip has to decompress both methods, so damage to the copied compressed bytes
  // would show here.
  ASSERT_EQ(std::system(("cd '" + out.path() + "' && unzip -q '" + p + "'").c_str()), 0);
  EXPECT_EQ(test::read_file(out / "nieuw.bz"), data);
  EXPECT_EQ(test::read_file(out / "df"), data);
}

}  // namespace
}  // namespace od::archives

namespace od::archives {
namespace {

// Entries written from a stream carry a data descriptor after their data; it must travel with them.
TEST(RenameInZip, DataDescriptorsAreKept) {
  test::TempDir dir;
  std::string p = dir / "stream.zip";
  // Writing to a pipe, zip cannot go back to fill in sizes and checksum, so it puts them after the
  // data. echo adds the newline that is expected in b.txt below.
  ASSERT_EQ(std::system(("cd '" + dir.path() +
                         "' && printf 'gestreamd' > a.txt && echo tweede > b.txt"
                         " && zip -q - a.txt b.txt | cat > stream.zip")
                            .c_str()),
            0);
  std::string bytes = test::read_file(p);
  // Byte 6 is the low byte of the flags in the first local header, after the signature and the
  // version; bit 3 announces a descriptor.
  ASSERT_EQ(bytes[6] & 0x08, 0x08);  // written through a pipe: the first entry has a descriptor
  // The new name is 5 bytes longer, so the second local header moves by 5 and the first entry's
  // descriptor has to move along between them.
  auto r = rename_in_archive(p, "a.txt", "stroom.txt");
  ASSERT_TRUE(r) << r.error();
  test::TempDir out;
  ASSERT_EQ(std::system(("cd '" + out.path() + "' && unzip -q '" + p + "'").c_str()), 0);
  EXPECT_EQ(test::read_file(out / "stroom.txt"), "gestreamd");
  EXPECT_EQ(test::read_file(out / "b.txt"), "tweede\n");
}

}  // namespace
}  // namespace od::archives

namespace od::archives {
namespace {

// Pass tail to receive the end-record data as well. A failed read marks the test as failed and
// returns an empty list, so callers check the size before indexing.
std::vector<ZipDirEntry> directory_of(const std::string& path, ZipTail* tail = nullptr) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  auto dir = read_zip_directory_fd(fd, tail);
  ::close(fd);
  EXPECT_TRUE(dir) << dir.error();
  return dir ? *dir : std::vector<ZipDirEntry>{};
}

// Reads through a callback instead of a file. The const_cast only fits the string into the void
// pointer; the callback casts it back to const and never writes.
std::vector<ZipDirEntry> directory_of_bytes(const std::string& bytes) {
  auto read_at = [](void* ctx, std::uint64_t offset, std::size_t length) -> Result<std::string> {
    return static_cast<const std::string*>(ctx)->substr(offset, length);
  };
  auto dir = read_zip_directory(bytes.size(), read_at, const_cast<std::string*>(&bytes));
  EXPECT_TRUE(dir) << dir.error();
  return dir ? *dir : std::vector<ZipDirEntry>{};
}

// A central directory of one record and its end record.
std::vector<ZipDirEntry> directory_of_record(const std::string& rec) {
  // The fields after the signature are disk numbers, entry count on this disk and in total,
  // directory size, directory offset 0 and comment length. No local header is present: the offset
  // in the record is parsed but not followed, so it may lie far past these bytes.
  std::string bytes = rec + "PK\x05\x06";
  test::put32(bytes, 0);
  test::put16(bytes, 1);
  test::put16(bytes, 1);
  test::put32(bytes, static_cast<std::uint32_t>(rec.size()));
  test::put32(bytes, 0);
  test::put16(bytes, 0);
  return directory_of_bytes(bytes);
}

// unzip must accept the archive; 7zz has to agree only where it is installed.
bool archive_tests_clean(const std::string& p) {
  return std::system(("unzip -tq '" + p + "' >/dev/null").c_str()) == 0 &&
         (std::system("command -v 7zz >/dev/null") != 0 ||
          std::system(("7zz t -bso0 -bse0 '" + p + "'").c_str()) == 0);
}

// ZIP64 extra fields, 64-bit data descriptors and the ZIP64 end records survive a rename, with every moved
// offset right (the readers find each local header).
TEST(RenameInZip, Zip64IsKept) {
  TempDir dir;
  std::string p = dir / "groot.zip";
  test::RawZipEntry a{"a.txt", "eerste"};
  a.zip64 = true;
  a.descriptor = true;
  test::RawZipEntry b{"map/b.txt", "tweede"};
  b.zip64 = true;
  test::RawZipEntry c{"c.txt", "derde"};
  c.descriptor = true;
  test::write_file(p, test::raw_zip({a, b, c, {"d.txt", "vierde"}}, "opmerking"));
  // Checked before the rename as well, so that a later failure points to the rename and not to the
  // fixture.
  ASSERT_TRUE(archive_tests_clean(p));

  ASSERT_TRUE(rename_in_archive(p, "a.txt", "een veel langere naam dan eerst.txt"));
  // "map/" has no entry of its own and is found as a prefix. The first rename adds 30 bytes and
  // this one 4, so c.txt moves by 34.
  ASSERT_TRUE(rename_in_archive(p, "map/", "stukken"));
  EXPECT_EQ(names(p), (std::vector<std::string>{"een veel langere naam dan eerst.txt", "stukken/b.txt",
                                                "c.txt", "d.txt"}));
  EXPECT_TRUE(archive_tests_clean(p));
  ZipTail tail;
  auto entries = directory_of(p, &tail);
  EXPECT_TRUE(tail.zip64);
  EXPECT_EQ(tail.comment, "opmerking");
  ASSERT_EQ(entries.size(), 4u);
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(test::read_file(p).substr(entries[i].local_offset, 4), "PK\x03\x04") << i;
    EXPECT_EQ(entries[i].central_record.substr(42, 4), "\xFF\xFF\xFF\xFF") << i;  // the offset stays in ZIP64
  }
  TempDir out;
  auto r =
      extract_archive_to(p, ExtractOptions{out.path(), std::nullopt, std::nullopt, std::nullopt}, nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(test::read_file(out / "een veel langere naam dan eerst.txt"), "eerste");
  EXPECT_EQ(test::read_file(out / "stukken/b.txt"), "tweede");
}

// More entries than the classic end record can count.
TEST(RenameInZip, MoreThan65535Entries) {
  TempDir dir;
  std::string p = dir / "veel.zip";
  std::vector<test::RawZipEntry> entries;
  // The classic count has 16 bits: 65,600 would wrap to 64. Renaming the last entry and reading
  // index 65,535 both need the full count.
  for (int i = 0; i < 65'600; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "n/%05d.txt", i);
    entries.push_back({name, std::to_string(i)});
  }
  test::write_file(p, test::raw_zip(entries));
  auto r = rename_in_archive(p, "n/65599.txt", "laatste.txt");
  ASSERT_TRUE(r) << r.error();
  auto listed = names(p);
  ASSERT_EQ(listed.size(), 65'600u);
  EXPECT_EQ(listed.back(), "n/laatste.txt");
  EXPECT_EQ(listed[65'535], "n/65535.txt");
  EXPECT_TRUE(archive_tests_clean(p));
}

// The new offset goes where a reader looks for it, with or without a ZIP64 field there before.
TEST(RenameInZip, LocalOffsetBeyondFourGiB) {
  // More than 32 bits can hold: cut to 32 bits it would read back as 705,032,704.
  constexpr std::uint64_t far = 5'000'000'000ull;
  test::RawZipEntry plain{"a", "x"};
  test::RawZipEntry wide{"b", "y"};
  wide.zip64 = true;
  struct Case {
    const char* name;
    test::RawZipEntry entry;
    std::uint64_t offset;
    // Whether the classic 32-bit offset field must be all ones, which sends a reader to the ZIP64
    // field. An entry that already has its offset there keeps it there, even for 77.
    bool saturated;
  } cases[] = {
      {"small offset, no ZIP64", plain, 1234, false},
      {"far offset, no ZIP64 yet", plain, far, true},
      {"far offset, ZIP64 sizes and offset", wide, far, true},
      {"small offset kept in ZIP64", wide, 77, true},
  };
  for (const auto& c : cases) {
    auto one = directory_of_bytes(test::raw_zip({c.entry}));
    ASSERT_EQ(one.size(), 1u) << c.name;
    std::string rec = one[0].central_record;
    // Changes the record in place and may lengthen it by a ZIP64 field; directory_of_record takes
    // the size afterwards, so the growth is counted.
    ASSERT_TRUE(set_local_offset(rec, c.offset)) << c.name;
    auto back = directory_of_record(rec);
    ASSERT_EQ(back.size(), 1u) << c.name;
    EXPECT_EQ(back[0].local_offset, c.offset) << c.name;
    // In a ZIP64 field the sizes come before the offset, so an offset written in the wrong place
    // would show up as a wrong size.
    EXPECT_EQ(back[0].size, c.entry.data.size()) << c.name;
    EXPECT_EQ(back[0].name, c.entry.name) << c.name;
    EXPECT_EQ(rec.substr(42, 4) == "\xFF\xFF\xFF\xFF", c.saturated) << c.name;
  }
}

}  // namespace
}  // namespace od::archives
