#include "bookkeeping/bank/optional_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace od::bookkeeping::bank {
namespace {

// Absent, empty, both sides of the inline limit, and a long text.
const std::optional<std::string> kSamples[] = {std::nullopt, "", std::string(15, 'a'), std::string(16, 'b'),
                                               std::string(1000, 'c')};

TEST(OptionalText, KeepsEveryTextThroughCopyMoveAndAssignment) {
  for (const auto& sample : kSamples) {
    SCOPED_TRACE(sample ? std::to_string(sample->size()) + " bytes" : "absent");
    OptionalText text(sample);
    EXPECT_EQ(text.has_value(), sample.has_value());
    EXPECT_EQ(*text, sample.value_or(""));
    EXPECT_EQ(text.to_optional(), sample);

    OptionalText copy(text);
    EXPECT_EQ(copy, text);
    OptionalText moved(std::move(copy));
    EXPECT_EQ(moved.to_optional(), sample);
    EXPECT_FALSE(copy.has_value());

    // Over a long text, so a leak or double free shows under the sanitizer.
    OptionalText target(std::string(40, 'x'));
    target = moved;
    EXPECT_EQ(target.to_optional(), sample);
    target = *&target;
    EXPECT_EQ(target.to_optional(), sample);
    target = std::nullopt;
    EXPECT_FALSE(target.has_value());
  }
}

TEST(OptionalText, ComparesLikeAnOptionalString) {
  const OptionalText absent;
  const OptionalText empty("");
  const OptionalText text("NL91ABNA0417164300");
  EXPECT_EQ(absent, std::optional<std::string>());
  EXPECT_EQ(absent, std::nullopt);
  EXPECT_NE(absent, empty);
  EXPECT_NE(absent, "");
  EXPECT_EQ(empty, "");
  EXPECT_EQ(text, std::optional<std::string>("NL91ABNA0417164300"));
  EXPECT_EQ(text, std::string("NL91ABNA0417164300"));
  EXPECT_NE(text, std::optional<std::string>());
  EXPECT_NE(text, OptionalText("NL91ABNA041716430"));
}

}  // namespace
}  // namespace od::bookkeeping::bank
