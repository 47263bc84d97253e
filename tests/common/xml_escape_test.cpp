#include "common/xml_escape.hpp"

#include <gtest/gtest.h>

namespace od {
namespace {

TEST(XmlEscape, LeavesOnlyWhatXmlAllows) {
  struct Case {
    const char* input;
    const char* escaped;
  } const cases[] = {
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
      {"\x01x\t\n\r\x1f", " x\t\n\r "},            // controls other than white space
      {"x\xEF\xBF\xBEy\xEF\xBF\xBF", "x y "},      // U+FFFE / U+FFFF are not XML
      {"caf\xC3\xA9 \xE2\x82\xAC 5", "café € 5"},  // other text passes unchanged
      {"a\xFF"
       "b\xC3",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},  // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(xml_escape(c.input), c.escaped) << c.input;
}

}  // namespace
}  // namespace od
