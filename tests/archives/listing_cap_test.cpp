// A listing that keeps only what its answer can hold walks the ZIP central directory itself: it must give
// the same names as the ZIP library (which the extraction matches a selection against), the same failures,
// and still see encryption and the count beyond what it keeps.
#include <gtest/gtest.h>
#include <zlib.h>

#include "archives/archive_commands.hpp"
#include "archives/archive_kinds.hpp"
#include "common/temp_dir.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// An Info-ZIP Unicode path field for `raw`, with a right or wrong checksum of the stored name.
std::string unicode_path_field(const std::string& raw, const std::string& name, bool right_crc = true) {
  // Tag 0x7075 in little-endian order. The payload is a version byte, a 4-byte CRC and the UTF-8
  // name, hence the 5 in the length.
  std::string field = "\x75\x70";
  test::put16(field, static_cast<std::uint32_t>(5 + name.size()));
  field += '\x01';
  // The checksum is of the name as stored in the header. A reader uses it to tell whether the
  // field still belongs to that name or was left behind by a rename.
  auto crc = static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())));
  test::put32(field, right_crc ? crc : crc ^ 1);
  return field + name;
}

// Lists each archive without a cap and with a cap of 1, and asks for the same first name, size and
// error. The names are picked for the places where decoding could differ: flagged and unflagged
// UTF-8, code page 437, control bytes, NULs and Unicode path fields.
TEST(ListingCap, NamesAreTheZipLibrarysNames) {
  struct Case {
    const char* what;
    test::RawZipEntry entry;
  } cases[] = {
      {"ascii", {"map/a.txt", "x"}},
      {"flagged utf-8", {"caf\xC3\xA9/\xE2\x82\xAC.txt", "x", 0x5870, 0x5000, 0x0800}},
      {"unflagged utf-8", {"na\xC3\xAFve.txt", "x"}},
      {"code page 437", {"\x82t\x82 \x9C.txt", "x"}},
      {"controls and a high byte", {"\x01\x1F\x7F\xE9.txt", "x"}},
      {"utf-8 cut by the end", {"ab\xC3", "x"}},
      {"a nul inside", {std::string("a\0b\x82.txt", 8), "x"}},
      {"carriage return and tab", {"a\r\tb.txt", "x"}},
      {"overlong form", {"\xC0\xAF.txt", "x"}},
  };
  // Copied to a vector so that the cases below, which need code to build them, can join the
  // literal ones.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  test::RawZipEntry unicode{"\x82t\x82.txt", "x"};
  // 0x82 is é in code page 437, so the field spells the same name as the header does, this time in
  // UTF-8.
  unicode.extra = unicode_path_field(unicode.name, "\xC3\xA9t\xC3\xA9.txt");
  all.push_back({"unicode path field", unicode});
  test::RawZipEntry wrong = unicode;
  wrong.extra = unicode_path_field(wrong.name, "anders.txt", false);
  all.push_back({"unicode path field for another name", wrong});
  test::RawZipEntry bad_unicode = unicode;
  // The checksum is right here, so the bad UTF-8 is the one reason to reject the field.
  bad_unicode.extra = unicode_path_field(bad_unicode.name, "\xFF\xFE.txt");
  all.push_back({"unicode path field that is no utf-8", bad_unicode});
  // Flag 0x0800 claims UTF-8, yet the byte 0xFF cannot occur in it.
  test::RawZipEntry flagged_bad{"\xFF.txt", "x", 0x5870, 0x5000, 0x0800};
  all.push_back({"flagged name that is no utf-8", flagged_bad});
  std::string every_byte;
  // Starts at 1 because a NUL has its own cases. The slash and the backslash are among the 255
  // bytes.
  for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
  all.push_back({"every byte", {every_byte, "x"}});
  test::RawZipEntry nul_unicode = unicode;
  nul_unicode.name = std::string("n\0\x82.txt", 7);
  // The checksum is taken over the name with a space where the header has its NUL, so it matches
  // for a reader that makes that replacement before checking. The field's own name has a NUL too,
  // which is why its length is given.
  nul_unicode.extra = unicode_path_field(std::string("n \x82.txt"), std::string("uni\0code.txt", 12));
  all.push_back({"unicode path field over a name with a nul", nul_unicode});

  for (const auto& c : all) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string p = dir / "a.zip";
    // The second entry gives the cap of 1 something to leave out, while the count must still come
    // to 2.
    test::write_file(p, test::raw_zip({c.entry, {"tweede.txt", "y"}}));
    auto library = list_archive(p, ArchiveKind::Zip, std::nullopt);
    auto head = list_archive(p, ArchiveKind::Zip, std::nullopt, 1);
    // Both calls must succeed or both must fail. A name that the library refuses is fine as long
    // as the capped listing refuses it with the same text.
    ASSERT_EQ(!library, !head);
    if (!library) {
      EXPECT_EQ(head.error(), library.error());
      continue;
    }
    ASSERT_EQ(head->entries.size(), 1u);
    EXPECT_EQ(head->entries[0].name, library->entries[0].name);
    EXPECT_EQ(head->entries[0].size, library->entries[0].size);
    EXPECT_EQ(head->count, 2u);
  }
}

TEST(ListingCap, CountEncryptionAndDamageBeyondWhatIsKept) {
  TempDir dir;
  std::vector<test::RawZipEntry> entries;
  for (int i = 0; i < 5003; ++i) entries.push_back({"f" + std::to_string(i), "x"});
  // Index 5002 lies past the 5000 entries that are kept, so the flag is seen only if the walk goes
  // on to the end. Just the flag is set; the data stays plain.
  entries.back().flags = 0x0001;  // only the last entry is encrypted
  std::string p = dir / "veel.zip";
  test::write_file(p, test::raw_zip(entries));
  auto j = archive_entries(p, std::nullopt);
  ASSERT_TRUE(j) << j.error();
  EXPECT_EQ((*j)["entries"].size(), 5000u);
  EXPECT_EQ((*j)["entries"][4999]["name"], "f4999");
  EXPECT_EQ((*j)["truncated"], true);
  EXPECT_EQ((*j)["encrypted"], true);
  EXPECT_EQ((*j)["renamable"], false);

  // A kept entry whose local header is missing: the library's failure text, as without the cap.
  std::string zip = test::raw_zip({{"a.txt", "x"}, {"b.txt", "y"}});
  // Breaks the first local header's signature and leaves the central directory intact. The cap of
  // 1 keeps this very entry, so reading the directory alone would miss the damage.
  zip[0] = 'Q';
  test::write_file(dir / "kapot.zip", zip);
  auto full = list_archive(dir / "kapot.zip", ArchiveKind::Zip, std::nullopt);
  auto head = list_archive(dir / "kapot.zip", ArchiveKind::Zip, std::nullopt, 1);
  ASSERT_FALSE(full);
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error(), full.error());
}

// TAR and 7z with a cap of 2: two entries come back, yet the count must be the full 7 and 3.
TEST(ListingCap, OtherKindsKeepTheFirstAndCountTheRest) {
  TempDir dir;
  std::vector<test::TarItem> items;
  for (int i = 0; i < 7; ++i) items.push_back({"t" + std::to_string(i), '0', "x"});
  test::write_file(dir / "a.tar", test::tar_bytes(items));
  test::libarchive_write(dir / "a.7z", ARCHIVE_FORMAT_7ZIP, {{"a", "x"}, {"b", "y"}, {"c", "z"}});
  struct Case {
    const char* name;
    ArchiveKind kind;
    std::uint64_t count;
  } cases[] = {{"a.tar", ArchiveKind::Tar, 7}, {"a.7z", ArchiveKind::SevenZip, 3}};
  for (const auto& c : cases) {
    auto l = list_archive(dir / c.name, c.kind, std::nullopt, 2);
    ASSERT_TRUE(l) << c.name << ": " << l.error();
    EXPECT_EQ(l->entries.size(), 2u) << c.name;
    EXPECT_EQ(l->count, c.count) << c.name;
  }
}

}  // namespace
}  // namespace od::archives
