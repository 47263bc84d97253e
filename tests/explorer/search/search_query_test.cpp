/*
 * Checks the reading of a search query from JSON text, either as an object with named fields or as
 * an array with fixed positions. The decoder gives a query or an error text, and the exact wording
 * of that text is part of what is tested. A separate function looks in a whole request body for a
 * key repeated inside its query.
 */
#include "explorer/search/search_query.hpp"

#include <gtest/gtest.h>

namespace od::explorer {
namespace {

// In the object form an unknown key is skipped, a null status counts as not given, and a flag left
// out is false.
TEST(SearchQueryDecoder, AcceptsBothForms) {
  auto obj = decode_search_query_text(
      R"({"root":"/d","terms":["a"],"limit":5,"minSize":3,"status":null,"fresh":true,"other":1})");
  ASSERT_TRUE(obj) << obj.error();
  EXPECT_EQ(obj->root, "/d");
  EXPECT_EQ(obj->terms, std::vector<std::string>{"a"});
  EXPECT_EQ(obj->limit, 5u);
  EXPECT_EQ(obj->min_size, 3u);
  EXPECT_FALSE(obj->status);
  EXPECT_TRUE(obj->fresh);
  EXPECT_FALSE(obj->folders);

  // Twelve values are enough: the limit is the twelfth, and "fresh" may be left off the end and is
  // then false. Eleven values would lack the limit, which is required.
  auto arr = decode_search_query_text(R"(["/d",["a"],["b"],["pdf"],true,false,1,2,null,9,"vraag",7])");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->exclude, std::vector<std::string>{"b"});
  EXPECT_EQ(arr->extensions, std::vector<std::string>{"pdf"});
  EXPECT_TRUE(arr->folders);
  EXPECT_EQ(arr->modified_from, 1u);
  EXPECT_EQ(arr->modified_to, 2u);
  EXPECT_FALSE(arr->min_size);
  EXPECT_EQ(arr->max_size, 9u);
  EXPECT_EQ(arr->status, "vraag");
  EXPECT_EQ(arr->limit, 7u);
  EXPECT_FALSE(arr->fresh);

  // The thirteenth value is "fresh". The five nulls before the limit are the optional bounds and
  // the status.
  auto thirteen = decode_search_query_text(R"(["/d",[],[],[],false,false,null,null,null,null,null,0,true])");
  ASSERT_TRUE(thirteen) << thirteen.error();
  EXPECT_TRUE(thirteen->fresh);
}

// Root, terms and limit must be present. Null is fine for an optional field but not for the limit
// or a flag. A negative number is an integer of the wrong value, whereas 1.5 is already the wrong
// type, hence the two wordings. Text that is not JSON at all gets one fixed message.
TEST(SearchQueryDecoder, Errors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"(["/d",[],[],[],false,false,null,null,null,null,null])",
       "invalid length 11, expected struct SearchQuery with 13 elements"},
      {R"(["/d",[],[],[],false,false,null,null,null,null,null,0,false,1])",
       "invalid length 14, expected fewer elements in array"},
      {R"({"root":"/a","root":"/b","terms":[],"limit":1})", "duplicate field `root`"},
      {R"({"root":"/a","terms":[],"limit":1,"limit":2})", "duplicate field `limit`"},
      {R"({"root":"/d","terms":[],"limit":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"root":"/d","terms":[],"limit":1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"root":"/d","terms":[],"limit":1,"minSize":-3})", "invalid value: integer `-3`, expected u64"},
      {R"({"root":"/d","terms":[],"limit":null})", "invalid type: null, expected u64"},
      {R"("x")", "invalid type: string \"x\", expected struct SearchQuery"},
      {"12", "invalid type: integer `12`, expected struct SearchQuery"},
      {R"({"terms":[],"limit":1})", "missing field `root`"},
      {R"({"root":"/d","limit":1})", "missing field `terms`"},
      {R"({"root":"/d","terms":[]})", "missing field `limit`"},
      {R"({"root":5,"terms":[],"limit":1})", "invalid type: integer `5`, expected a string"},
      {R"({"root":"/d","terms":"a","limit":1})", "invalid type: string \"a\", expected a sequence"},
      {R"({"root":"/d","terms":[1],"limit":1})", "invalid type: integer `1`, expected a string"},
      {R"({"root":"/d","terms":[],"limit":1,"folders":null})", "invalid type: null, expected a boolean"},
      // A nested object may repeat keys of its own without harm; only the query's own keys count.
      {R"({"root":"/d","terms":[],"limit":1,"x":{"a":1,"a":2},"limit":3})", "duplicate field `limit`"},
      {"{", "Ongeldige JSON in het verzoek"},
  };
  for (const auto& c : cases) {
    auto r = decode_search_query_text(c.text);
    // Stops here on an unexpected success, since there is no error text to read then.
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

// A parsed object holds one value per key, so a repeat can only be noticed while the text is being
// read. Only keys directly inside "query" count: repeats in a neighbouring or nested object, a
// query in array form and unreadable text all give no result.
TEST(SearchQueryDecoder, DuplicateInsideTheQueryOfARequestBody) {
  EXPECT_EQ(duplicate_query_field(R"({"query":{"root":"/a","terms":[],"root":"/b"}})"), "root");
  EXPECT_EQ(duplicate_query_field(R"({"query":{"root":"/a","x":{"k":1,"k":2}}})"), std::nullopt);
  EXPECT_EQ(duplicate_query_field(R"({"other":{"root":1,"root":2},"query":{}})"), std::nullopt);
  EXPECT_EQ(duplicate_query_field(R"({"query":["/a",[]]})"), std::nullopt);
  EXPECT_EQ(duplicate_query_field("not json"), std::nullopt);
}

}  // namespace
}  // namespace od::explorer
