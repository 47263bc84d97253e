/*
 * Checks the preview cache, which keeps rendered PDFs under a name hashed from a document's path,
 * size and modification time. The first test compares the hash with its published outputs and one
 * complete cache name with a known result; the next one prunes folders filled with files of chosen
 * ages. The CachedPreview tests then follow whole requests through office_to_pdf_cached, with a
 * fake soffice that logs one line per rendering, so that hits and misses can be told apart by
 * counting. Modification times are set by hand where a test depends on them.
 */
#include "documents/office/preview_cache.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "documents/office/siphash.hpp"
#include "documents/temp_folder.hpp"

namespace od::documents {
namespace {

using namespace std::chrono_literals;
using testing::exists;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;
using testing::write_script;

// The published SipHash-2-4 outputs for key 00..0f and messages 00..(i-1), i = 0..63.
constexpr std::uint64_t kReference24[64] = {
    0x726fdb47dd0e0e31ull, 0x74f839c593dc67fdull, 0x0d6c8009d9a94f5aull, 0x85676696d7fb7e2dull,
    0xcf2794e0277187b7ull, 0x18765564cd99a68dull, 0xcbc9466e58fee3ceull, 0xab0200f58b01d137ull,
    0x93f5f5799a932462ull, 0x9e0082df0ba9e4b0ull, 0x7a5dbbc594ddb9f3ull, 0xf4b32f46226bada7ull,
    0x751e8fbc860ee5fbull, 0x14ea5627c0843d90ull, 0xf723ca908e7af2eeull, 0xa129ca6149be45e5ull,
    0x3f2acc7f57c29bdbull, 0x699ae9f52cbe4794ull, 0x4bc1b3f0968dd39cull, 0xbb6dc91da77961bdull,
    0xbed65cf21aa2ee98ull, 0xd0f2cbb02e3b67c7ull, 0x93536795e3a33e88ull, 0xa80c038ccd5ccec8ull,
    0xb8ad50c6f649af94ull, 0xbce192de8a85b8eaull, 0x17d835b85bbb15f3ull, 0x2f2e6163076bcfadull,
    0xde4daaaca71dc9a5ull, 0xa6a2506687956571ull, 0xad87a3535c49ef28ull, 0x32d892fad841c342ull,
    0x7127512f72f27cceull, 0xa7f32346f95978e3ull, 0x12e0b01abb051238ull, 0x15e034d40fa197aeull,
    0x314dffbe0815a3b4ull, 0x027990f029623981ull, 0xcadcd4e59ef40c4dull, 0x9abfd8766a33735cull,
    0x0e3ea96b5304a7d0ull, 0xad0c42d6fc585992ull, 0x187306c89bc215a9ull, 0xd4a60abcf3792b95ull,
    0xf935451de4f21df2ull, 0xa9538f0419755787ull, 0xdb9acddff56ca510ull, 0xd06c98cd5c0975ebull,
    0xe612a3cb9ecba951ull, 0xc766e62cfcadaf96ull, 0xee64435a9752fe72ull, 0xa192d576b245165aull,
    0x0a8787bf8ecb74b2ull, 0x81b3e73d20b49b6full, 0x7fa8220ba3b2eceaull, 0x245731c13ca42499ull,
    0xb78dbfaf3a8d83bdull, 0xea1ad565322a1a0bull, 0x60e61c23a3795013ull, 0x6606d7e446282b93ull,
    0x6ca4ecb15c5f91e1ull, 0x9f626da15c9625f3ull, 0xe51b38608ef25f57ull, 0x958a324ceb064572ull,
};

TEST(SipHash, ReferenceVectorsAndTheCacheKey) {
  std::vector<std::uint8_t> message;
  for (int i = 0; i < 64; ++i) {
    // Compared before the byte is added, so round i hashes exactly i bytes and round 0 covers the
    // empty message. The key bytes 00 to 0f are read as two little-endian words, hence the
    // reversed digits.
    EXPECT_EQ(siphash(message, 0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull, 2, 4), kReference24[i]) << i;
    message.push_back(std::uint8_t(i));
  }
  // 2024-03-05 10:20:30.1234567 UTC; the name was computed independently with OpenSSL's SipHash
  // (c-rounds 1, d-rounds 3) over the same bytes.
  std::uint64_t time = file_time_of(1709634030, 123456700);
  // The time counts steps of 100 ns since 1601, as Windows does: 1709634030 + 11644473600 =
  // 13354107630 s, times 10,000,000, plus 123456700 / 100 = 1234567.
  EXPECT_EQ(time, 133541076301234567ull);
  EXPECT_EQ(
      preview_cache_name(preview_cache_key("/home/anna/Administratie/Factuur 2024-001.docx", 48213, time)),
      "38c1a8d5adf069ac.pdf");
  // Small keys are padded with zeros to 16 hex digits, so all names have the same length.
  EXPECT_EQ(preview_cache_name(0x1f), "000000000000001f.pdf");
}

// A failed ASSERT leaves only this helper, not the test that called it; it also requires the
// helper to return void. Access and modification time are set alike, to whole seconds.
void set_mtime(const std::string& path, std::int64_t seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Sorted because directory_iterator gives no fixed order.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The number deleted is what exceeds 49: none of 49, 1 of 50, 6 of 55.
TEST(PreviewCache, PruneKeepsTheNewest49) {
  struct Case {
    int pdfs;
    int deleted;
  } cases[] = {{49, 0}, {50, 1}, {55, 6}};
  for (const auto& c : cases) {
    TempFolder dir;
    // Ages run backwards with the number, and pairs share a time so the path breaks the tie.
    for (int i = 0; i < c.pdfs; ++i) {
      char name[32];
      // Fixed width with leading zeros makes the order of the paths equal to the order of the
      // numbers, on which the tie-break below relies.
      std::snprintf(name, sizeof name, "%016x.pdf", i);
      write_file(dir / name, "%PDF-");
      set_mtime(dir / name, 1'700'000'000 - (i / 2) * 60);
    }
    write_file(dir / "0000000000000000.123-0.deel", "rendering");  // in the making: never counted nor pruned
    // With time 1 this is by far the oldest file, so it would be the first to go if pruning looked
    // at it.
    set_mtime(dir / "0000000000000000.123-0.deel", 1);
    prune_preview_cache(dir.path());
    auto left = names_in(dir.path());
    // The extra 1 is the .deel file, which stays in the folder in every case.
    EXPECT_EQ(int(left.size()), c.pdfs - c.deleted + 1) << c.pdfs;
    EXPECT_TRUE(exists(dir / "0000000000000000.123-0.deel"));
    // The oldest go first; of the oldest pair (same time) the smaller path goes first.
    int oldest_pair = (c.pdfs - 1) / 2 * 2;
    for (int i = 0; i < c.pdfs; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%016x.pdf", i);
      bool gone = !exists(dir / name);
      // The expected order of deletion, oldest pair first and the smaller number first within a
      // pair. For 55 files it begins 54, 52, 53, 50, 51, 48, and those six must be gone.
      std::vector<int> order;
      for (int k = oldest_pair; k >= 0; k -= 2) {
        // With an odd number of files the oldest one has no partner: 55 files end at 54.
        order.push_back(k);
        if (k + 1 < c.pdfs) order.push_back(k + 1);
      }
      bool expected_gone =
          std::find(order.begin(), order.begin() + c.deleted, i) != order.begin() + c.deleted;
      EXPECT_EQ(gone, expected_gone) << c.pdfs << " " << name;
    }
  }
}

// The cache folder, like its parent, is left uncreated, because the tests also check when it is
// made. The fake soffice writes a valid start of a PDF for any source.
class CachedPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "tmp");
    setup.temp_folder = dir / "tmp";
    setup.soffice = write_script(dir / "soffice", R"SH(
prev=""; for a in "$@"; do if [ "$prev" = "--outdir" ]; then outdir="$a"; fi; prev="$a"; src="$a"; done
name=$(basename "$src")
echo "$name" >> ")SH" + (dir / "soffice.log") + R"SH("
printf '%%PDF-1.4 of %s\n' "$name" > "$outdir/${name%.*}.pdf"
)SH");
    cache = dir / "local/voorbeeld";
  }
  std::string doc(const std::string& name) {
    write_file(dir / name, "document");
    return dir / name;
  }
  // One line is logged per start of soffice, so the number of newlines is the number of
  // renderings.
  int renders() {
    std::string log = read_file(dir / "soffice.log");
    return int(std::count(log.begin(), log.end(), '\n'));
  }

  TempFolder dir;
  OfficeSetup setup;
  std::string cache;
};

TEST_F(CachedPreview, SecondRequestIsAHitAndASavedDocumentGetsANewName) {
  auto source = doc("Factuur.docx");
  auto first = office_to_pdf_cached(source, cache, setup);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.value().rfind(cache + "/", 0), 0u);
  EXPECT_EQ(read_file(first.value()), "%PDF-1.4 of Factuur.docx\n");
  auto second = office_to_pdf_cached(source, cache, setup);
  EXPECT_EQ(second.value(), first.value());
  EXPECT_EQ(renders(), 1);

  // Only the time changes, not the content or the size, and that alone must give a new name and a
  // second rendering.
  set_mtime(source, 1'800'000'000);
  auto third = office_to_pdf_cached(source, cache, setup);
  ASSERT_TRUE(third.ok());
  EXPECT_NE(third.value(), first.value());
  EXPECT_EQ(renders(), 2);
  // The same name in another letter case is another document here.
  auto other = office_to_pdf_cached(doc("factuur.docx"), cache, setup);
  EXPECT_NE(other.value(), first.value());
}

TEST_F(CachedPreview, MissPrunesBeforeRendering) {
  std::filesystem::create_directories(cache);
  for (int i = 0; i < 50; ++i) {
    std::string name = cache + "/" + std::to_string(1000 + i) + ".pdf";
    write_file(name, "%PDF-");
    // Higher numbers are newer, so 1000.pdf is the oldest and the first candidate for removal.
    set_mtime(name, 1'600'000'000 + i);
  }
  auto result = office_to_pdf_cached(doc("a.xlsx"), cache, setup);
  ASSERT_TRUE(result.ok()) << result.error();
  // Pruning first brings the 50 files down to 49 and the new PDF makes 50 again. Pruning after the
  // rendering would have left 49.
  EXPECT_EQ(list_preview_cache(cache).size(), 50u);
  EXPECT_FALSE(exists(cache + "/1000.pdf"));
  EXPECT_TRUE(exists(cache + "/1001.pdf"));
}

// Each step gets one condition further: the document must exist, then the cache folder is made,
// then the kind is checked, and last a renderer is sought. The order shows in what each refusal
// leaves behind.
TEST_F(CachedPreview, RefusalsAndTheirOrder) {
  auto missing = office_to_pdf_cached(dir / "weg.docx", cache, setup);
  EXPECT_EQ(missing.error(), "Map niet gevonden: " + (dir / "weg.docx"));
  EXPECT_FALSE(exists(cache));  // nothing created for a document that is not there

  auto notes = office_to_pdf_cached(doc("notes.txt"), cache, setup);
  EXPECT_EQ(notes.error(), "Alleen Word- en Excel-bestanden hebben een exacte weergave");
  EXPECT_TRUE(std::filesystem::is_directory(cache));  // the folder was made (and pruned) first

  setup.soffice = dir / "no-soffice";
  auto none = office_to_pdf_cached(doc("b.xls"), cache, setup);
  EXPECT_EQ(none.error(),
            "Voor de exacte weergave is Microsoft Excel of LibreOffice nodig; geen van beide is gevonden");
  EXPECT_EQ(renders(), 0);
}

TEST_F(CachedPreview, AFailedRenderingLeavesNoFileBehind) {
  // Office writes half a PDF and then reports the error.
  setup.office_runner = write_script(dir / "runner", R"SH(
echo run >> ")SH" + (dir / "runner.log") + R"SH("
dst=$(printf '%s' "$OD_JOBS" | cut -f2)
printf '%%PDF-1.4 half' > "$dst"
printf 'ERR\t0\tcrash\n'
)SH");
  auto source = doc("a.docx");
  // The same unchanged document is asked for twice. The second attempt must run the renderer
  // again, and after each one the cache must be empty, without a partial file either.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto result = office_to_pdf_cached(source, cache, setup);
    EXPECT_EQ(result.error(), "Omzetten mislukt: crash");
    EXPECT_TRUE(names_in(cache).empty());
  }
  EXPECT_EQ(read_file(dir / "runner.log"), "run\nrun\n");  // a failure is not cached

  // LibreOffice stopped at its deadline.
  setup.office_runner.clear();
  setup.libreoffice_per_job = 300ms;
  setup.soffice = write_script(dir / "slow", "sleep 30 & sleep 30\n");
  EXPECT_EQ(office_to_pdf_cached(source, cache, setup).error(), "LibreOffice reageerde niet en is gestopt");
  EXPECT_TRUE(names_in(cache).empty());
}

}  // namespace
}  // namespace od::documents
