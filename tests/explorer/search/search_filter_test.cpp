/*
 * Checks how one scan entry is matched against a search query, from a single term up to a whole
 * list of entries. Entries are built by hand under "/root/", and a query goes through
 * prepare_criteria before term_matches, entry_test or collect_hits uses it. Because an entry holds
 * views, its texts go into a static container first. The status cases work because the store's
 * keys are the same "/root/..." paths that the entry builder makes.
 */
#include "explorer/search/search_filter.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "explorer/status_store.hpp"

namespace od::explorer {
namespace {

// Scan entries only point at their texts; the texts of the test entries live here.
std::string_view keep(std::string text) {
  // A deque that grows at its end leaves its elements where they are, so views handed out earlier
  // stay valid. A vector would move its strings, and a short string carries its characters inside
  // itself, so old views would dangle.
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(text));
}

// Nothing is lower-cased here, so a caller gives the name as a scan would store it. The defaults
// of 10 bytes and time 1000 are the values around which the size and date cases below are built.
ScanEntry file(std::string name, std::string relative = "", std::uint64_t size = 10,
               std::optional<std::uint64_t> modified = 1000) {
  ScanEntry e;
  e.name = keep(std::move(name));
  // Without a relative path the entry sits directly under the root and shares the name's text.
  e.relative = relative.empty() ? e.name : keep(std::move(relative));
  e.path = keep("/root/" + std::string(e.relative));
  const auto dot = e.name.rfind('.');
  // The last dot counts, and something must follow it: "punt." has its dot at 4 and size 5, so 5 <
  // 5 fails and the extension stays empty.
  if (dot != std::string::npos && dot + 1 < e.name.size()) e.extension = e.name.substr(dot + 1);
  e.size = size;
  e.modified_ms = modified;
  return e;
}

// Built as a file first to get its name and paths, then stripped of what a folder lacks. A folder
// called "vraag.pdf" therefore has the same path as the file of that name, but no extension and
// size 0.
ScanEntry folder(std::string name) {
  ScanEntry e = file(std::move(name));
  e.is_dir = true;
  e.extension = {};
  e.size = 0;
  return e;
}

// The term as the user typed it, prepared as a search prepares it.
bool matches(std::string term, const ScanEntry& e) {
  SearchQuery q;
  q.terms = {std::move(term)};
  auto c = prepare_criteria(q);
  // An empty term is dropped by prepare_criteria, so the size is checked before the first term is
  // read; such a term answers false.
  return c.terms.size() == 1 && term_matches(c.terms[0], e);
}

// A term without wildcards but with a separator is looked for in the relative path, and a
// backslash counts as a slash there: "2026\inkoop" finds "2026/inkoop/x.pdf". A term with
// wildcards sees the name alone, which is why "*\inkoop*" does not find "2026/inkoop".
TEST(TermMatch, Table) {
  struct Case {
    const char* term;
    const char* name;
    const char* relative;
    bool expected;
  } cases[] = {
      {"*", "rapport.pdf", "", true},
      {"**", "x", "", true},
      {"*.pdf", "rapport.pdf", "", true},
      {"*.PDF", "rapport.pdf", "", true},
      {"*.pdf", "rapport.pdf.bak", "", false},
      {"factuur*", "factuur-2026.pdf", "", true},
      {"factuur*", "inkoopfactuur.pdf", "", false},
      {"*2026*", "factuur-2026.pdf", "", true},
      {"*2026*", "factuur-2025.pdf", "", false},
      {"f?ctuur.pdf", "factuur.pdf", "", true},
      {"f?ctuur.pdf", "fctuur.pdf", "", false},
      {"a*b", "ab", "", true},
      {"a*b", "axyb", "", true},
      {"a*b", "abc", "", false},
      {"a*b*c", "abxbxc", "", true},  // the star has to back off more than once
      {"a**", "a", "", true},         // trailing stars pass on an exhausted name
      {"*x?", "*axb", "", true},      // a "*" in a POSIX name does not use up the pattern's star
      {"factuur", "inkoopfactuur.pdf", "", true},
      {"Factuur", "inkoopfactuur.pdf", "", true},
      {"2026\\inkoop", "x.pdf", "2026/inkoop/x.pdf", true},
      {"2026/inkoop", "x.pdf", "2026/inkoop/x.pdf", true},
      {"2026\\inkoop", "inkoop", "2026/inkoop", true},
      {"2026\\inkoop", "2026inkoop.pdf", "2026inkoop.pdf", false},
      {"*\\inkoop*", "inkoop", "2026/inkoop", false},
      {"?\\x", "a", "a/x", false},
      {"?", "\xC3\xA9", "", true},  // é is one character, two bytes
      {"??", "\xC3\xA9", "", false},
      {"?", "\xF0\x9F\x93\x84", "", true},   // four bytes, one character
      {"\xC3\x89?", "\xC3\xA9x", "", true},  // É lower-cased first
      {"*\xC3\xA9", "caf\xC3\xA9", "", true},
  };
  for (const auto& c : cases) {
    ScanEntry e = file(c.name, c.relative);
    EXPECT_EQ(matches(c.term, e), c.expected) << c.term << " against " << c.name << " / " << e.relative;
  }
}

TEST(TermMatch, KindsByShape) {
  struct Case {
    const char* term;
    TermKind kind;
  } cases[] = {
      {"*", TermKind::Wildcard},   {"a?b", TermKind::Wildcard},  {"*a*b*", TermKind::Wildcard},
      {"*a*", TermKind::Contains}, {"*a", TermKind::Suffix},     {"a*", TermKind::Prefix},
      {"a/b", TermKind::Path},     {"*/b*", TermKind::Contains}, {"?/b", TermKind::Wildcard},
      {"ab", TermKind::Substring},
  };
  for (const auto& c : cases) EXPECT_EQ(term_kind(c.term), c.kind) << c.term;
}

// An empty string is part of every string, so an empty exclusion kept as a substring would shut
// out everything. Dropping it leaves the query as if it had not been given.
TEST(Criteria, EmptyTermsAreDroppedAfterLowerCasing) {
  SearchQuery q;
  q.terms = {"", "A", ""};
  q.exclude = {""};
  q.extensions = {"PDF"};
  auto c = prepare_criteria(q);
  EXPECT_EQ(c.terms, std::vector<std::string>{"a"});
  EXPECT_TRUE(c.exclude.empty());
  EXPECT_EQ(c.extensions, std::vector<std::string>{"PDF"});  // unchanged: matches nothing
}

TEST(EntryTest, Table) {
  // The two statuses differ only in their capital, which lets the rows below show that a status is
  // compared exactly. The store is only read here, so its file name is not used.
  StatusStore statuses("unused", {{"/root/vraag.pdf", "vraag"}, {"/root/hoofd.pdf", "Vraag"}},
                       PathStyle::Posix);
  struct Case {
    const char* label;
    SearchQuery query;
    ScanEntry entry;
    bool accepted;
  };
  // Builds a query inside the table itself, so a row states just the fields it is about. The
  // parameter is generic because each lambda has a type of its own.
  auto q = [](auto&& fill) {
    SearchQuery query;
    query.limit = 10;
    fill(query);
    return query;
  };
  // Bounds include their own value: with time 1000, "from 1000" and "to 1000" accept, while 1001
  // and 999 reject. An entry without a time fails a date bound whatever its value, even "from 0".
  // The status "geen" selects entries that have no status.
  const Case cases[] = {
      {"folder without terms, folders off", q([](auto&) {}), folder("map"), false},
      {"folder without terms, folders on", q([](auto& x) { x.folders = true; }), folder("map"), true},
      {"folder with *", q([](auto& x) { x.terms = {"*"}; }), folder("map"), true},
      {"folder with filesOnly", q([](auto& x) {
         // A term by itself lets a folder in even with folders off, so this flag has to win over
         // the term.
         x.terms = {"*"};
         x.files_only = true;
       }),
       folder("map"), false},
      {"file without terms", q([](auto&) {}), file("a.pdf"), true},
      {"extensions reject a folder", q([](auto& x) {
         // The folder is named "pdf", but a folder has no extension, so an extension filter turns
         // it away.
         x.terms = {"*"};
         x.extensions = {"pdf"};
       }),
       folder("pdf"), false},
      {"extensions accept A.PDF", q([](auto& x) { x.extensions = {"pdf"}; }), file("a.pdf"), true},
      {"extensions reject other", q([](auto& x) { x.extensions = {"pdf"}; }), file("a.xml"), false},
      {"upper-case extension matches nothing", q([](auto& x) { x.extensions = {"PDF"}; }), file("a.pdf"),
       false},
      {"every term must match", q([](auto& x) {
         x.terms = {"a", "z"};
       }),
       file("a.pdf"), false},
      {"term and exclusion", q([](auto& x) {
         x.terms = {"factuur"};
         x.exclude = {"*.pdf"};
       }),
       file("factuur.pdf"), false},
      {"exclusion only", q([](auto& x) { x.exclude = {"concept"}; }), file("factuur.pdf"), true},
      {"from equal", q([](auto& x) { x.modified_from = 1000; }), file("a.pdf"), true},
      {"to equal", q([](auto& x) { x.modified_to = 1000; }), file("a.pdf"), true},
      {"from later", q([](auto& x) { x.modified_from = 1001; }), file("a.pdf"), false},
      {"to earlier", q([](auto& x) { x.modified_to = 999; }), file("a.pdf"), false},
      {"no mtime, from", q([](auto& x) { x.modified_from = 0; }), file("a.pdf", "", 10, std::nullopt), false},
      {"no mtime, to", q([](auto& x) { x.modified_to = 5000; }), file("a.pdf", "", 10, std::nullopt), false},
      {"min size 1 rejects a folder", q([](auto& x) {
         x.folders = true;
         x.min_size = 1;
       }),
       folder("map"), false},
      {"min size equal", q([](auto& x) { x.min_size = 10; }), file("a.pdf"), true},
      {"max size below", q([](auto& x) { x.max_size = 9; }), file("a.pdf"), false},
      {"geen accepts a folder", q([](auto& x) {
         x.folders = true;
         x.status = "geen";
       }),
       folder("map"), true},
      {"geen accepts a file without", q([](auto& x) { x.status = "geen"; }), file("a.pdf"), true},
      {"geen rejects a file with", q([](auto& x) { x.status = "geen"; }), file("vraag.pdf"), false},
      {"vraag exact", q([](auto& x) { x.status = "vraag"; }), file("vraag.pdf"), true},
      {"vraag is case-sensitive", q([](auto& x) { x.status = "vraag"; }), file("hoofd.pdf"), false},
      {"vraag needs a status", q([](auto& x) { x.status = "vraag"; }), file("a.pdf"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(entry_test(c.entry, prepare_criteria(c.query), &statuses).accepted, c.accepted) << c.label;

  // The query asks for no status, yet the accepted result carries the one found in the store.
  auto accepted = entry_test(file("vraag.pdf"), prepare_criteria(q([](auto&) {})), &statuses);
  EXPECT_EQ(accepted.status, "vraag");
  // The path is a key in the store, so the missing status comes from the entry being a folder.
  auto dir =
      entry_test(folder("vraag.pdf"), prepare_criteria(q([](auto& x) { x.folders = true; })), &statuses);
  EXPECT_TRUE(dir.accepted);
  EXPECT_FALSE(dir.status);  // folders never carry a status
}

// Of the seven entries five start with "a"; "map" and "b.xml" do not. Hits keep the order of the
// scan and stop at the limit, while counting goes on to the end, so the total is 5 for each limit.
// Without a status in the query the store may be null.
TEST(Collect, LimitCutsHitsButNotTotal) {
  std::vector<ScanEntry> scan = {file("a1.pdf"), folder("map"),  file("a2.pdf"),
                                 file("b.xml"),  file("a3.pdf"), file("a4.pdf", "sub/a4.pdf"),
                                 file("a5.pdf")};
  SearchQuery q;
  q.terms = {"a*"};
  q.limit = 2;
  auto two = collect_hits(scan, prepare_criteria(q), nullptr);
  EXPECT_EQ(two.total, 5u);
  ASSERT_EQ(two.hits.size(), 2u);
  EXPECT_EQ(two.hits[0].path, "/root/a1.pdf");
  EXPECT_EQ(two.hits[1].path, "/root/a2.pdf");

  // Zero is a real limit and does not mean "no limit": nothing is returned, but the matches are
  // still counted.
  q.limit = 0;
  auto none = collect_hits(scan, prepare_criteria(q), nullptr);
  EXPECT_TRUE(none.hits.empty());
  EXPECT_EQ(none.total, 5u);

  q.limit = 100;
  auto all = collect_hits(scan, prepare_criteria(q), nullptr);
  ASSERT_EQ(all.hits.size(), 5u);
  EXPECT_EQ(all.hits[3].name, "a4.pdf");  // after the last separator of the path
  EXPECT_EQ(all.hits[3].path, "/root/sub/a4.pdf");
}

}  // namespace
}  // namespace od::explorer
