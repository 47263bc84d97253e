// The search_files row: its own argument decoding (object or array, repeated keys seen in the raw text)
// and one real search through the dispatcher.
#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "explorer/search_cache.hpp"
#include "shell/call_command.hpp"
#include "shell/command_table.hpp"

namespace od::shell {
namespace {

Answer call(Dispatcher& d, RequestBody body) {
  return testing::call_command(d, "search_files", std::move(body));
}

// Keeps the raw text beside the parsed value, because parsing folds repeated keys into one: with
// root given as /a and then /b the parsed object holds a single root, and the repeat shows only in
// json_text.
RequestBody as_received(const std::string& text) {
  RequestBody b;
  b.json = Json::parse(text);
  b.json_text = text;
  return b;
}

TEST(SearchFilesCommand, ArgumentErrors) {
  Dispatcher d(explorer_commands(), {});
  RequestBody bytes;
  bytes.is_bytes = true;
  const std::string prefix = "invalid args `query` for command `search_files`: ";
  struct Case {
    RequestBody body;
    std::string error;
  } cases[] = {
      {as_received("{}"), prefix + "command search_files missing required key query"},
      {bytes,
       prefix + "command search_files expected a value for key query but the IPC call used a bytes payload"},
      {as_received(R"({"query":{"root":"/a","terms":[],"limit":1,"root":"/b"}})"),
       prefix + "duplicate field `root`"},
      {as_received(R"({"query":["/a",[]]})"),
       prefix + "invalid length 2, expected struct SearchQuery with 13 elements"},
      {as_received(R"({"query":"x"})"), prefix + "invalid type: string \"x\", expected struct SearchQuery"},
      {as_received(R"({"query":{"root":"/a","terms":[],"limit":-1}})"),
       prefix + "invalid value: integer `-1`, expected u64"},
  };
  // Taken by non-const reference, since each body is moved into its call; the expected error stays
  // in place for the comparison.
  for (auto& c : cases) {
    Answer a = call(d, std::move(c.body));
    ASSERT_TRUE(a.is_error());
    EXPECT_EQ(a.error_text(), c.error);
  }
}

TEST(SearchFilesCommand, AnswersTheResultRecord) {
  test::TempDir dir;
  dir.write("Inkoop/Factuur.pdf", "123");
  dir.write("notitie.txt", "");
  Dispatcher d(explorer_commands(), {});
  Json query = {{"root", dir.path()}, {"terms", {"*.pdf"}}, {"limit", 10}, {"fresh", true}};
  Answer a = call(d, as_received(Json{{"query", query}}.dump()));
  ASSERT_FALSE(a.is_error()) << a.error_text();
  const Json& r = a.json_value();
  std::vector<std::string> keys;
  for (const auto& [k, _] : r.items()) keys.push_back(k);
  // The keys are compared in sequence, so this fixes the order of the fields in the answer as well
  // as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"root", "hits", "total", "scanned", "truncated", "elapsedMs"}));
  EXPECT_EQ(r["root"], dir.path());
  EXPECT_EQ(r["total"], 1);
  // Two files and the folder Inkoop make three entries; total counts the one that matches *.pdf.
  EXPECT_EQ(r["scanned"], 3);
  ASSERT_EQ(r["hits"].size(), 1u);
  // The modification time is copied from the answer, as it differs per run, and its type is
  // checked below. Comparing dumps makes the order of the fields count too.
  EXPECT_EQ(r["hits"][0].dump(), Json({{"name", "Factuur.pdf"},
                                       {"path", dir / "Inkoop/Factuur.pdf"},
                                       {"isDir", false},
                                       {"size", 3},
                                       {"modifiedMs", r["hits"][0]["modifiedMs"]},
                                       {"status", nullptr}})
                                     .dump());
  EXPECT_TRUE(r["hits"][0]["modifiedMs"].is_number_unsigned());

  // The array form, twelve elements.
  Json array = Json::array({dir.path(), Json::array({"notitie"}), Json::array(), Json::array(), false, false,
                            nullptr, nullptr, nullptr, nullptr, nullptr, 10});
  // Two elements were refused above, but twelve of the thirteen are enough, so the last may be
  // left out. The bare word notitie finds notitie.txt without a wildcard.
  Answer b = call(d, as_received(Json{{"query", array}}.dump()));
  ASSERT_FALSE(b.is_error()) << b.error_text();
  EXPECT_EQ(b.json_value()["total"], 1);
  // The cache is reached without the dispatcher and does not end with it, so it is emptied by
  // hand.
  explorer::clear_search_cache();
}

}  // namespace
}  // namespace od::shell
