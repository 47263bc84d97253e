#include "common/json_limits.hpp"

#include <gtest/gtest.h>

#include <string>

namespace od {
namespace {

TEST(JsonDepth, CountsOnlyNestingOutsideStrings) {
  auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  struct Case {
    std::string text;
    bool within;  // at most 3 levels
  } cases[] = {
      {"{}", true},
      {R"({"a":[{"b":1}]})", true},
      {nested(3), true},
      {nested(4), false},
      {R"({"a":[{"b":[1]}]})", false},
      {R"({"a":"[[[[[[","b":"{{{{"})", true},  // brackets inside strings
      {R"({"a":"\"[[[[","b":[1]})", true},     // an escaped quote does not end the string
      {R"({"a":"\\","b":[[[[1]]]]})", false},  // an escaped backslash does
      {"[[[]]][[[]]][[[]]]", true},            // depth, not count
      {std::string(100000, '['), false},       // unclosed, as sent by a hostile page
      {"]]]][[[", true},                       // stray closers do not lend depth
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(json_depth_within(c.text, 3), c.within);
  }
}

}  // namespace
}  // namespace od
