#include "explorer/search/search_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <map>

#include "common/as_nobody.hpp"
#include "common/paths.hpp"
#include "common/temp_dir.hpp"
#include "explorer/search_cache.hpp"
#include "explorer/status_store.hpp"

namespace od::explorer {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

SearchQuery query(std::string root, std::vector<std::string> terms, std::uint64_t limit = 100) {
  SearchQuery q;
  q.root = std::move(root);
  q.terms = std::move(terms);
  q.limit = limit;
  q.fresh = true;
  return q;
}

std::map<std::string, DirEntry> hits_by_path(const SearchResult& r) {
  std::map<std::string, DirEntry> out;
  for (const auto& h : r.hits) out[h.path] = h;
  return out;
}

// data/Inkoop/Factuur.PDF, data/.geheim/factuur.pdf, a link to another tree holding factuur.pdf, a link
// loop, a file dated before 1970.
struct Fixture {
  TempDir dir;
  TempDir other;
  std::string root = dir / "data";
  Fixture() {
    dir.write("data/Inkoop/Factuur.PDF", "12345");
    dir.write("data/.geheim/factuur.pdf", "x");
    dir.write("data/oud.txt", "");
    dir.write("data/rapport.", "");
    other.write("factuur-elders.pdf", "x");
    EXPECT_EQ(::symlink(other.path().c_str(), (root + "/elders").c_str()), 0);
    EXPECT_EQ(::symlink(root.c_str(), (root + "/Inkoop/lus").c_str()), 0);
    timespec old[2] = {{-86400, 0}, {-86400, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, (root + "/oud.txt").c_str(), old, 0), 0);
  }
};

TEST(SearchFiles, FixtureTree) {
  Fixture f;
  SearchCache cache;
  auto r = search_files(query(f.root + "//", {"*"}), nullptr, cache);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->root, f.root);
  auto hits = hits_by_path(*r);
  // Hidden folders and links (also the loop) are neither listed nor entered.
  std::vector<std::string> paths;
  for (const auto& [p, _] : hits) paths.push_back(p);
  EXPECT_EQ(paths, (std::vector<std::string>{f.root + "/Inkoop", f.root + "/Inkoop/Factuur.PDF",
                                             f.root + "/oud.txt", f.root + "/rapport."}));
  EXPECT_EQ(r->scanned, 4u);
  EXPECT_EQ(r->total, 4u);
  EXPECT_FALSE(r->truncated);
  const DirEntry& pdf = hits[f.root + "/Inkoop/Factuur.PDF"];
  EXPECT_EQ(pdf.name, "Factuur.PDF");
  EXPECT_EQ(pdf.size, 5u);
  EXPECT_TRUE(pdf.modified_ms);
  EXPECT_FALSE(hits[f.root + "/oud.txt"].modified_ms);  // before 1970
  EXPECT_TRUE(hits[f.root + "/Inkoop"].is_dir);

  // A path term against the relative text: the root's trailing separators are not part of it.
  auto by_path = search_files(query(f.root + "/", {"Inkoop\\factuur"}), nullptr, cache);
  ASSERT_TRUE(by_path);
  ASSERT_EQ(by_path->hits.size(), 1u);
  EXPECT_EQ(by_path->hits[0].path, f.root + "/Inkoop/Factuur.PDF");

  auto by_term = search_files(query(f.root, {"factuur"}), nullptr, cache);
  ASSERT_TRUE(by_term);
  EXPECT_EQ(by_term->total, 1u);  // not the hidden one, not the one behind the link

  auto by_ext = search_files(query(f.root, {}), nullptr, cache);
  ASSERT_TRUE(by_ext);
  EXPECT_EQ(by_ext->total, 3u);  // files only without terms
}

TEST(SearchFiles, StatusesForFilesOnly) {
  Fixture f;
  StatusStore statuses("unused", {{f.root + "/Inkoop/Factuur.PDF", "geboekt"}, {f.root + "/Inkoop", "vraag"}},
                       PathStyle::Posix);
  SearchCache cache;
  auto r = search_files(query(f.root, {"*"}), &statuses, cache);
  ASSERT_TRUE(r);
  auto hits = hits_by_path(*r);
  EXPECT_EQ(hits[f.root + "/Inkoop/Factuur.PDF"].status, "geboekt");
  EXPECT_FALSE(hits[f.root + "/Inkoop"].status);
}

TEST(SearchFiles, HitsCarryTheBankKindOfAStatementNamedXml) {
  TempDir dir;
  dir.write("data/2025/afschrift.xml",
            R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">)");
  dir.write("data/2025/factuur.xml", "<Invoice><cbc:ID>F1</cbc:ID></Invoice>");
  // A name that is not UTF-8: the hit's text form must still lead back to the file.
  dir.write("data/2025/afschrift\xFF.xml",
            R"(<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">)");
  SearchCache cache;
  auto r = search_files(query(dir / "data", {"*"}), nullptr, cache);
  ASSERT_TRUE(r) << r.error();
  auto hits = hits_by_path(*r);
  EXPECT_EQ(hits[dir / "data/2025/afschrift.xml"].kind, "bank");
  EXPECT_FALSE(hits[dir / "data/2025/factuur.xml"].kind);
  EXPECT_EQ(hits[path_to_text(dir / "data/2025/afschrift\xFF.xml")].kind, "bank");
  EXPECT_FALSE(hits[dir / "data/2025"].kind);
}

TEST(SearchFiles, RootErrors) {
  TempDir dir;
  std::string file = dir.write("a.pdf", "x");
  struct Case {
    std::string root;
    std::string error;
  } cases[] = {
      {dir / "bestaat-niet", "Map niet gevonden: " + (dir / "bestaat-niet")},
      {file, "Dit is geen map: " + file},
      {file + "/", "Dit is geen map: " + file + "/"},
      {"", "Map niet gevonden: "},
      // Cut at the NUL this would search the folder itself.
      {dir.path() + std::string("\0x", 2),
       dir.path() + std::string("\0x", 2) + ": Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SearchCache cache;
    auto r = search_files(query(c.root, {}), nullptr, cache);
    ASSERT_FALSE(r) << c.root;
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(cache.size(), 0u);
  }
}

TEST(SearchFiles, ClearSearchCacheMakesTheNextSearchRescan) {
  TempDir dir;
  dir.write("a.pdf", "x");
  SearchQuery q = query(dir.path(), {});
  q.fresh = false;
  auto first = search_files(q, nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->total, 1u);
  dir.write("b.pdf", "x");
  auto cached = search_files(q, nullptr);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->total, 1u);  // a change outside the program is not seen within 60 s
  clear_search_cache();
  auto again = search_files(q, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->total, 2u);
  clear_search_cache();
}

// The walk reads names and types only; sizes and times are read when a search first needs them.
TEST(SearchFiles, SizeAndTimeAreReadWhenFirstNeeded) {
  TempDir dir;
  dir.write("data/groot.pdf", "12345");
  dir.write("data/weg.pdf", "1");
  dir.write("data/link.pdf", "1");
  for (int i = 0; i < 3000; ++i) dir.write("data/veel/f" + std::to_string(i) + ".txt", "12");
  SearchCache cache;
  ASSERT_TRUE(search_files(query(dir / "data", {"niets"}), nullptr, cache));

  // Changed after the scan: gone, replaced by a link, grown. Only what is still a plain file is a hit.
  ASSERT_EQ(::unlink((dir / "data/weg.pdf").c_str()), 0);
  ASSERT_EQ(::unlink((dir / "data/link.pdf").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "data/groot.pdf").c_str(), (dir / "data/link.pdf").c_str()), 0);
  dir.write("data/groot.pdf", "1234567");
  auto q = query(dir / "data", {"*.pdf"});
  q.fresh = false;
  auto listed = search_files(q, nullptr, cache);
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed->hits.size(), 1u);
  EXPECT_EQ(listed->hits[0].path, dir / "data/groot.pdf");
  EXPECT_EQ(listed->hits[0].size, 7u);
  EXPECT_TRUE(listed->hits[0].modified_ms);

  // A size filter reads every candidate (on several threads when there are many).
  struct Case {
    std::uint64_t min_size;
    std::uint64_t total;
  } cases[] = {{2, 3001}, {3, 1}, {8, 0}};
  for (const auto& c : cases) {
    auto by_size = query(dir / "data", {});
    by_size.fresh = false;
    by_size.min_size = c.min_size;
    auto r = search_files(by_size, nullptr, cache);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->total, c.total) << c.min_size;
    for (const auto& h : r->hits) EXPECT_GE(h.size, c.min_size) << h.path;
  }
}

std::string search_as_nobody(const std::string& root) {
  return test::run_as_nobody([&] {
    SearchCache cache;
    auto r = search_files(query(root, {"*"}), nullptr, cache);
    return r ? "ok " + std::to_string(r->total) : r.error();
  });
}

TEST(SearchFiles, UnreadableFolders) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  dir.write("open/a.pdf", "x");
  dir.write("open/dicht/b.pdf", "x");
  for (const char* p : {"open", "open/a.pdf"}) ::chmod((dir / p).c_str(), 0755);
  ::chmod((dir / "open/dicht").c_str(), 0700);
  // A closed subfolder is skipped: the folder itself is found, its contents not.
  EXPECT_EQ(search_as_nobody(dir / "open"), "ok 2");
  // A root that cannot be listed is an error, not an empty result.
  EXPECT_EQ(search_as_nobody(dir / "open/dicht"), "Geen toegang tot " + (dir / "open/dicht"));
}

TEST(SearchFiles, AnswerTextIsTheResultAsJson) {
  TempDir dir;
  dir.write("a\"b\\c.pdf", "1");
  dir.write(std::string("ongeldig-\xff.pdf"), "");
  dir.write("Inkoop/afschrift.xml", "<Document><BkToCstmrStmt>");
  for (std::uint64_t limit : {0, 1, 10}) {
    SCOPED_TRACE(limit);
    auto r = search_files(query(dir.path(), {}, limit), nullptr);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(search_result_text(*r), Json(*r).dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  clear_search_cache();
}

TEST(SearchFiles, ManyHitsTakeTheirShareOfTheMemoryBudget) {
  TempDir dir;
  for (int i = 0; i < 2000; ++i) dir.write("map/factuur-" + std::to_string(i) + ".pdf", "");
  const auto held = job_memory().held();
  {
    auto many = search_files(query(dir.path(), {"factuur"}, 5000), nullptr);
    ASSERT_TRUE(many.ok()) << many.error();
    EXPECT_EQ(many->hits.size(), 2000u);
    EXPECT_GE(job_memory().held() - held, 2000u * 256);
  }
  EXPECT_EQ(job_memory().held(), held);
  // A small search does not wait in line behind large jobs.
  auto few = search_files(query(dir.path(), {"factuur-7"}, 10), nullptr);
  ASSERT_TRUE(few.ok());
  EXPECT_EQ(few->memory.bytes(), 0u);
  clear_search_cache();
}

}  // namespace
}  // namespace od::explorer
