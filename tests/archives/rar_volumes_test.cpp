// RAR volume sets through the library: the set is found by its names, a file split over volumes reads whole,
// a missing volume is named as such.
#include <gtest/gtest.h>
#include <zlib.h>

#include "archives/archive_errors.hpp"
#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// RAR 4 blocks, stored (method 0x30): a header's CRC is the low half of the CRC-32 from its type byte on.
std::string rar_block(std::uint8_t type, std::uint16_t flags, const std::string& body) {
  std::string h;
  h += static_cast<char>(type);
  test::put16(h, flags);
  // The 7 is the fixed part of a header: CRC 2, type 1, flags 2 and this size 2. The CRC is not in
  // `h` yet but does count towards the size.
  test::put16(h, static_cast<std::uint32_t>(7 + body.size()));
  h += body;
  std::string out;
  // The CRC comes first in the file but covers what follows it, so the rest is built before it.
  // File data after the block is not covered.
  test::put16(out, crc32(0, reinterpret_cast<const Bytef*>(h.data()), static_cast<uInt>(h.size())) & 0xFFFF);
  return out + h;
}

std::uint32_t crc_of(const std::string& s) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// File header flags: the data continues from the previous volume, or goes on in the next one.
constexpr std::uint16_t kSplitBefore = 0x01, kSplitAfter = 0x02;

// `part` is what this volume holds, while `size` is that of the whole file. For a split file the
// two differ, here 20000 against 40000.
std::string rar_file(const std::string& name, const std::string& part, std::uint64_t size, std::uint32_t crc,
                     std::uint16_t flags) {
  std::string body;
  test::put32(body, static_cast<std::uint32_t>(part.size()));
  test::put32(body, static_cast<std::uint32_t>(size));
  body += '\x02';  // made on Windows: the attributes are DOS ones
  test::put32(body, crc);
  // The high half is the date and the low half the time: 0x5A6F is 2025-03-15 and 0x5000 is
  // 10:00:00.
  test::put32(body, 0x5A6F5000);  // DOS time
  body += '\x1D';                 // version 2.9
  body += '\x30';                 // stored
  test::put16(body, static_cast<std::uint32_t>(name.size()));
  test::put32(body, 0x20);
  body += name;
  // 0x8000 says that data follows the header, with its length in the first four bytes of the body.
  // A reader needs it to step over the data to the next block.
  return rar_block(0x74, 0x8000 | flags, body) + part;
}

// Two volumes: "map/groot.bin" split over both, then "klein.txt" in the second.
std::pair<std::string, std::string> rar_volumes(const std::string& big, const std::string& small) {
  // The length is given because the mark ends in a zero byte that the literal alone would lose.
  const std::string mark("Rar!\x1A\x07\x00", 7);
  std::string p1 = big.substr(0, big.size() / 2), p2 = big.substr(big.size() / 2);
  std::string main_body(6, '\0');
  // Flags of the main header: 0x0001 is a volume, 0x0010 the "partN" naming and 0x0100 the first
  // volume, which the second one therefore lacks. The first part carries the CRC of its own bytes,
  // the last part that of the whole file. The end block's 0x0001 announces another volume.
  std::string first = mark + rar_block(0x73, 0x0001 | 0x0010 | 0x0100, main_body) +
                      rar_file("map/groot.bin", p1, big.size(), crc_of(p1), kSplitAfter) +
                      rar_block(0x7B, 0x0001, "");
  std::string second = mark + rar_block(0x73, 0x0001 | 0x0010, main_body) +
                       rar_file("map/groot.bin", p2, big.size(), crc_of(big), kSplitBefore) +
                       rar_file("klein.txt", small, small.size(), crc_of(small), 0) + rar_block(0x7B, 0, "");
  return {first, second};
}

TEST(RarVolumes, SetsReadWholeAndAMissingVolumeIsNamed) {
  std::string big(40'000, '\0');
  // The pattern repeats after 251 bytes, and the halves meet at 20000, which is no multiple of
  // that. The second half starts with 196 instead of 3, so swapped or repeated parts would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7 + 3) % 251);
  std::string small = "klein bestand\n";
  auto [first, second] = rar_volumes(big, small);
  struct Case {
    const char* first;
    const char* second;
  } cases[] = {{"set.part1.rar", "set.part2.rar"}, {"Oud.RAR", "Oud.R00"}, {"oud.rar", "oud.r00"}};
  // The same bytes are used under each pair of names, so what varies is how the second volume is
  // found: "partN", old style, and old style in capitals.
  for (const auto& c : cases) {
    TempDir dir;
    test::write_file(dir / c.first, first);
    test::write_file(dir / c.second, second);
    auto listing = list_archive(dir / c.first, ArchiveKind::Rar, std::nullopt);
    ASSERT_TRUE(listing) << c.first << ": " << listing.error();
    ASSERT_EQ(listing->entries.size(), 2u) << c.first;
    EXPECT_EQ(listing->entries[0].name, "map/groot.bin");
    // The size of the joined file, not that of the part in the first volume.
    EXPECT_EQ(listing->entries[0].size, big.size());
    TempDir out;
    auto r = extract_archive_to(
        dir / c.first, ExtractOptions{out.path(), std::nullopt, std::nullopt, std::nullopt}, nullptr);
    ASSERT_TRUE(r) << c.first << ": " << r.error();
    // Compared inside EXPECT_TRUE so that a failure does not print 40000 bytes.
    EXPECT_TRUE(test::read_file(out / "map/groot.bin") == big) << c.first;
    EXPECT_EQ(test::read_file(out / "klein.txt"), small) << c.first;

    ::unlink((dir / c.second).c_str());
    TempDir none;
    auto missing = extract_archive_to(
        dir / c.first, ExtractOptions{none.path(), std::nullopt, std::nullopt, std::nullopt}, nullptr);
    ASSERT_FALSE(missing) << c.first;
    EXPECT_EQ(missing.error(), "Het RAR-archief (of een deel ervan) is niet te openen") << c.first;
    // The first half of the big file was there to read, yet no partial file may remain.
    EXPECT_TRUE(test::files_below(none.path()).empty()) << c.first;
  }
}

}  // namespace
}  // namespace od::archives
