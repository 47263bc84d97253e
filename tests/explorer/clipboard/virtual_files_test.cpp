/*
 * Tests pasting files that another program offers on the clipboard as descriptors plus contents,
 * instead of as paths on disk. descriptor_block builds the binary list and FakeSource serves it
 * together with one medium per index, so the tests can follow the whole path: parse the list, read
 * the contents, then write them under a destination folder. Reading must be complete before
 * writing starts, and the tests check what is left on disk when either step fails. The last tests
 * cover the count of files on the clipboard and the choice between cut and copy.
 */
#include "explorer/clipboard/virtual_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <variant>

#include "explorer/clipboard/clipboard_files.hpp"
#include "explorer/file_ops/names.hpp"
#include "explorer/file_ops/temp_dir.hpp"

namespace od::explorer {
namespace {

using od::test::TempDir;
namespace fs = std::filesystem;

// Writes the lowest byte first whatever the host's byte order, so 0x40 becomes 40 00 00 00. The
// four bytes must already exist in b, because nothing is appended.
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The flags say which other fields count. A set attribute or size without its flag must be ignored
// by the reader, and the tests rely on being able to set one without the other.
struct Record {
  std::u16string name;
  std::uint32_t flags = 0;
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
};

// A FILEGROUPDESCRIPTORW block as an offering program writes it.
Bytes descriptor_block(const std::vector<Record>& records,
                       std::optional<std::uint32_t> header = std::nullopt) {
  // The zero fill does real work: it puts a NUL after names shorter than 260 units and leaves the
  // fields that are not written below at zero.
  Bytes b(4 + records.size() * kFileDescriptorSize, 0);
  // The header can be overridden so that a block claims more or fewer records than it holds.
  put_u32(b, 0, header.value_or(static_cast<std::uint32_t>(records.size())));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t at = 4 + i * kFileDescriptorSize;
    put_u32(b, at, records[i].flags);
    put_u32(b, at + 36, records[i].attributes);
    // The 64-bit size is stored as two halves, the high one first. For 2^32 + 7 that is 1 at
    // offset 64 and 7 at offset 68.
    put_u32(b, at + 64, static_cast<std::uint32_t>(records[i].size >> 32));
    put_u32(b, at + 68, static_cast<std::uint32_t>(records[i].size));
    // A name takes at most 260 UTF-16 units of two bytes, low byte first. At exactly 260 the field
    // is full and has no closing NUL, which the long_name record uses.
    for (std::size_t k = 0; k < records[i].name.size() && k < 260; ++k) {
      b[at + 72 + 2 * k] = static_cast<std::uint8_t>(records[i].name[k]);
      b[at + 72 + 2 * k + 1] = static_cast<std::uint8_t>(records[i].name[k] >> 8);
    }
  }
  return b;
}

// Offered files: descriptors plus one medium per entry; an entry without a medium fails to read.
class FakeSource final : public VirtualFileSource {
 public:
  Bytes block;
  std::map<std::size_t, ContentsMedium> media;
  // The index is noted before the lookup, so failed reads are recorded too and a test can prove
  // that an entry was not requested.
  std::vector<std::size_t> asked;

  Result<Bytes> descriptor_block() override { return block; }
  Result<ContentsMedium> contents(std::size_t index) override {
    asked.push_back(index);
    auto it = media.find(index);
    if (it == media.end()) return fail("Onjuiste FORMATETC-structuur (0x80040064)");
    return it->second;
  }
};

// The kind keeps its default, which the tests below use as the plain memory block.
ContentsMedium memory(std::string bytes) {
  ContentsMedium m;
  m.block.assign(bytes.begin(), bytes.end());
  return m;
}

// A stream that hands out `total` bytes in uneven pieces, then fails or ends.
ContentsMedium stream(std::uint64_t total, std::optional<std::uint32_t> failure = std::nullopt) {
  ContentsMedium m;
  m.kind = ContentsMedium::Kind::Stream;
  // The remaining count is shared because the medium is copied on its way to the reader, for
  // instance when FakeSource::contents returns it. Copies drain the same total, so a stream can be
  // read to its end once.
  auto left = std::make_shared<std::uint64_t>(total);
  m.read = [left, failure](std::uint8_t* into, std::size_t n) {
    ContentsMedium::Read r;
    // The failure comes only after the promised bytes were handed out, so the reader already holds
    // good data when it sees the error. Without a failure the count below becomes 0, which marks
    // the end.
    if (*left == 0 && failure) {
      r.failure = failure;
      return r;
    }
    // The limit of 100000 per call means that 300000 bytes take at least three reads and one more
    // that returns 0. A reader that stops after its first piece would be caught.
    r.count = static_cast<std::size_t>(std::min<std::uint64_t>({*left, n, 100000}));
    std::fill(into, into + r.count, 's');
    *left -= r.count;
    return r;
  };
  return m;
}

TEST(FileGroupDescriptor, RecordsFlagsAndNames) {
  const std::u16string long_name(260, u'x');
  Bytes block = descriptor_block({{u"a.pdf", 0x40, 0, (std::uint64_t{1} << 32) + 7},
                                  {u"Map", 0x4, 0x10},
                                  {u"geen-map", 0x0, 0x10},  // attributes not announced: a file
                                  {u"ook-geen", 0x4, 0x20},
                                  {long_name, 0x0},
                                  {std::u16string(u"\xD83D\xDE00-\xD800x") + u'\0' + u"rest", 0x0}},
                                 /*header=*/9);
  auto got = read_file_group_descriptor(block);
  ASSERT_TRUE(got) << got.error();
  ASSERT_EQ(got->size(), 6u);  // the header says 9, but 6 fit
  EXPECT_EQ((*got)[0].size, (std::uint64_t{1} << 32) + 7);
  EXPECT_FALSE((*got)[0].is_folder);
  EXPECT_TRUE((*got)[1].is_folder);
  EXPECT_EQ((*got)[1].size, std::nullopt);
  EXPECT_FALSE((*got)[2].is_folder);
  EXPECT_FALSE((*got)[3].is_folder);
  EXPECT_EQ((*got)[4].name, std::string(260, 'x'));
  EXPECT_EQ((*got)[5].name, "\xF0\x9F\x98\x80-\xEF\xBF\xBDx");  // a pair, a lone surrogate, cut at NUL

  // This leaves three whole records and 100 bytes of a fourth. The header claims 5, but a partial
  // record does not count, so 3 remain.
  block.resize(4 + 3 * kFileDescriptorSize + 100);
  put_u32(block, 0, 5);
  EXPECT_EQ(read_file_group_descriptor(block)->size(), 3u);
  // A header of zero wins over the records that are present.
  put_u32(block, 0, 0);
  EXPECT_TRUE(read_file_group_descriptor(block)->empty());
  // Three bytes cannot hold the four-byte count, and that is an error, unlike a valid count of
  // zero.
  EXPECT_EQ(read_file_group_descriptor(Bytes{1, 0, 0}).error(), "De bestandenlijst op het klembord is leeg");
}

TEST(FileContents, WhatIsReadOfEachMedium) {
  struct Case {
    const char* what;
    ContentsMedium medium;
    std::optional<std::uint64_t> size;
    std::variant<std::size_t, std::string> expected;  // bytes read, or the error
  };
  ContentsMedium other;
  other.kind = ContentsMedium::Kind::Other;
  ContentsMedium no_stream;
  no_stream.kind = ContentsMedium::Kind::Stream;
  const std::string hundred(100, 'm');
  // A declared size trims a memory block but does not pad it: 100 bytes with size 40 give 40, with
  // size 500 they give 100. A stream ignores the declared size and is read to its end, so 300000
  // bytes arrive although the descriptor said 10.
  std::vector<Case> cases = {
      {"block with a smaller size", memory(hundred), 40, std::size_t{40}},
      {"block with a larger size", memory(hundred), 500, std::size_t{100}},
      {"block without a size", memory(hundred), std::nullopt, std::size_t{100}},
      {"block that could not be locked", memory(""), 10, std::size_t{0}},
      {"stream read to its end", stream(300000), 10, std::size_t{300000}},
      {"stream that fails", stream(5, 0x80004005u), std::nullopt,
       std::string("Een bestand op het klembord is niet te lezen: HRESULT(0x80004005)")},
      {"stream missing", no_stream, std::nullopt, std::string("Een bestand op het klembord is leeg")},
      {"other medium", other, std::nullopt,
       std::string("Dit soort bestand op het klembord wordt niet ondersteund")},
  };
  for (auto& c : cases) {
    FakeSource source;
    // Only index 3 has a medium, so a reader that asked for another index would get an error.
    source.media[3] = c.medium;
    auto got = read_file_contents(source, 3, {"x", false, c.size});
    if (std::holds_alternative<std::size_t>(c.expected)) {
      ASSERT_TRUE(got) << c.what << ": " << got.error();
      EXPECT_EQ(got->contents.size(), std::get<std::size_t>(c.expected)) << c.what;
    } else {
      ASSERT_FALSE(got) << c.what;
      EXPECT_EQ(got.error(), std::get<std::string>(c.expected)) << c.what;
    }
  }
  FakeSource source;
  EXPECT_EQ(read_file_contents(source, 0, {"x", false, {}}).error(),
            "Een bestand op het klembord is niet te lezen: Onjuiste FORMATETC-structuur (0x80040064)");
  EXPECT_TRUE(read_file_contents(source, 0, {"Map", true, {}}));  // a folder asks nothing
  // The one request is the failed read of the file above; the folder added none.
  EXPECT_TRUE(source.asked.size() == 1);
}

// An endless stream, or more than fits in memory: refused before memory runs out.
TEST(FileContents, ThePasteHasASizeCap) {
  FakeSource source;
  source.block = descriptor_block({{u"a.bin"}, {u"b.bin"}});
  source.media[0] = stream(600);
  source.media[1] = stream(std::uint64_t{1} << 62);
  // The cap applies to the files together: a.bin takes 600 of the 1000 bytes and b.bin may add
  // 400. Its stream would go on for 2^62 bytes, so the limit has to be checked during reading and
  // not afterwards.
  auto got = read_virtual_files(source, 1000);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "De bestanden op het klembord zijn te groot om te plakken (samen meer dan 1 GB)");
}

TEST(PasteVirtualFiles, NamesAreMadeSafeAndTopFoldersShared) {
  TempDir dir;
  // This folder exists beforehand, so the pasted Offerte has to get another name.
  fs::create_directories(dir / "dest/Offerte");
  FakeSource source;
  // Windows separators and parent steps are removed from the names, and an entry with nothing
  // left, such as the second and third, is skipped. Offerte and offerte differ only in case and
  // must end up in one folder, as must Map and map. CON is a reserved device name on Windows and
  // gets an underscore.
  source.block = descriptor_block({{u"..\\rapport.pdf"},
                                   {u"/./"},
                                   {u".."},
                                   {u"Offerte\\a.pdf"},
                                   {u"offerte\\b.pdf"},
                                   {u"CON.txt"},
                                   {u"Map", 0x4, 0x10},
                                   {u"Map\\sub\\x.txt"},
                                   {u"map/sub/x.txt"}});
  const char* bodies[] = {"R", "", "", "AA", "BBB", "C", "", "XXXX", "Y"};
  for (std::size_t i = 0; i < 9; ++i) source.media[i] = memory(bodies[i]);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  auto created = paste_virtual_files(dir / "dest", source,
                                     [&](std::uint64_t d, std::uint64_t t) { progress.emplace_back(d, t); });
  ASSERT_TRUE(created) << created.error();
  // The result names top-level items only, once each and in the order they first appear, so nine
  // entries give four paths.
  EXPECT_EQ(*created, (std::vector<std::string>{dir / "dest/rapport.pdf", dir / "dest/Offerte (2)",
                                                dir / "dest/_CON.txt", dir / "dest/Map"}));
  EXPECT_EQ(dir.read("dest/rapport.pdf"), "R");
  EXPECT_EQ(dir.read("dest/Offerte (2)/a.pdf"), "AA");
  EXPECT_EQ(dir.read("dest/Offerte (2)/b.pdf"), "BBB");
  // The existing folder is not merged into.
  EXPECT_TRUE(fs::is_empty(dir / "dest/Offerte"));
  EXPECT_EQ(dir.read("dest/Map/sub/x.txt"), "XXXX");
  EXPECT_EQ(dir.read("dest/Map/sub/x (2).txt"), "Y");  // the same inner path twice keeps both
  // The skipped entries count for nothing; progress in bytes from (0, total) to (total, total).
  ASSERT_EQ(progress.size(), 7u);
  // The total is 1 + 2 + 3 + 1 + 4 + 1 = 12 bytes. The seven calls fit one at the start and one
  // for each of the six files.
  EXPECT_EQ(progress.front(), std::make_pair(std::uint64_t{0}, std::uint64_t{12}));
  EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{12}, std::uint64_t{12}));
}

TEST(PasteVirtualFiles, ReadFailuresWriteNothingWriteFailuresKeepWhatWasWritten) {
  TempDir dir;
  fs::create_directories(dir / "dest");
  FakeSource unreadable;
  unreadable.block = descriptor_block({{u"a.txt"}, {u"b.txt"}, {u"c.txt"}});
  unreadable.media[0] = memory("A");
  // Index 1 has no medium, while a.txt before it can be read. The empty destination below
  // therefore shows that the contents are all fetched before the first file is written.
  unreadable.media[2] = memory("C");
  auto r = paste_virtual_files(dir / "dest", unreadable, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "Een bestand op het klembord is niet te lezen: Onjuiste FORMATETC-structuur (0x80040064)");
  EXPECT_TRUE(fs::is_empty(dir / "dest"));

  // The third entry needs a folder where the second put a file.
  FakeSource blocked;
  blocked.block = descriptor_block({{u"a.txt"}, {u"D\\x"}, {u"D\\x\\y.txt"}, {u"z.txt"}});
  for (std::size_t i = 0; i < 4; ++i) blocked.media[i] = memory("1");
  r = paste_virtual_files(dir / "dest", blocked, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), describe_os_error(ENOTDIR, dir / "dest/D/x"));
  // Files written before the failure stay, and z.txt after it is not attempted.
  EXPECT_EQ(dir.read("dest/a.txt"), "1");
  EXPECT_EQ(dir.read("dest/D/x"), "1");
  EXPECT_FALSE(dir.exists("dest/z.txt"));

  // Only folders: one progress call (0, 0).
  FakeSource folders;
  folders.block = descriptor_block({{u"Een", 0x4, 0x10}, {u"Twee", 0x4, 0x10}});
  int calls = 0;
  r = paste_virtual_files(dir / "dest", folders, [&](std::uint64_t d, std::uint64_t t) {
    ++calls;
    EXPECT_EQ(d + t, 0u);
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 2u);
  EXPECT_EQ(calls, 1);
}

TEST(ClipboardCount, TheFileListWinsThenOfferedFilesThenZero) {
  class Clip final : public ClipboardBackend {
   public:
    Result<ClipboardFiles> files = ClipboardFiles{};
    Bytes block;
    bool throws = false;
    Result<ClipboardFiles> read_files() override {
      if (throws) throw std::runtime_error("weg");
      return files;
    }
    bool has_virtual_files() override { return !block.empty(); }
    Result<std::unique_ptr<VirtualFileSource>> virtual_files() override {
      auto s = std::make_unique<FakeSource>();
      s->block = block;
      // The explicit base pointer is needed because Result is declared for the interface and not
      // for FakeSource.
      return std::unique_ptr<VirtualFileSource>(std::move(s));
    }
    void clear() override {}
  };
  Clip clip;
  const Bytes offered = descriptor_block({{u"a"}, {u"b"}, {u"M", 0x4, 0x10}});
  clip.files = ClipboardFiles{{"/x", "/y", "/z"}, false};
  clip.block = offered;
  // The three paths win, although the offered block is present as well.
  EXPECT_EQ(clipboard_file_count(clip), 3u);
  clip.files = ClipboardFiles{};
  // Three entries are offered, but the folder M is not counted.
  EXPECT_EQ(clipboard_file_count(clip), 2u);
  clip.files = fail("OSError(5): bezet");
  // A file list that cannot be read does not end the count; the offered files are tried next.
  EXPECT_EQ(clipboard_file_count(clip), 2u);
  clip.block = Bytes{1};
  // One byte makes has_virtual_files answer yes but is too short for a record count, so the
  // unreadable list counts as 0.
  EXPECT_EQ(clipboard_file_count(clip), 0u);
  clip.throws = true;
  // The exception must not leave the function; a clipboard that cannot be read counts as 0 too.
  EXPECT_EQ(clipboard_file_count(clip), 0u);
}

TEST(DropEffect, CutIsMoveWithoutCopy) {
  struct Case {
    std::optional<Bytes> bytes;
    bool cut;
  };
  // Bit 2 means move and bit 1 copy, and a cut needs the first without the second: 2 is a cut, 3
  // has both and is not, 5 has no move bit. Fewer than four bytes are accepted and a fifth is
  // ignored. {0, 2} fails because the low byte comes first.
  const Case cases[] = {
      {std::nullopt, false},      {Bytes{2}, true},
      {Bytes{2, 0}, true},        {Bytes{2, 0, 0, 0, 9}, true},
      {Bytes{3, 0, 0, 0}, false}, {Bytes{5, 0, 0, 0}, false},
      {Bytes{1}, false},          {Bytes{}, false},
      {Bytes{0, 2}, false},
  };
  // In a failure message 99 stands for no bytes at all, to set it apart from an empty block.
  for (const auto& c : cases)
    EXPECT_EQ(cut_from_drop_effect(c.bytes), c.cut) << (c.bytes ? c.bytes->size() : 99);
}

}  // namespace
}  // namespace od::explorer
