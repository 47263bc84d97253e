#include "bookkeeping/bank/optional_box.hpp"

#include <gtest/gtest.h>

#include "bookkeeping/bank/model.hpp"

namespace od::bookkeeping::bank {
namespace {

TEST(OptionalBox, CopiesDeeplyAndComparesByValue) {
  OptionalBox<CreditorReference> absent;
  OptionalBox<CreditorReference> ref = CreditorReference{"RF18539007547034", "ISO"};
  OptionalBox<CreditorReference> copy = ref;
  copy->issuer = "CUR";
  EXPECT_EQ(ref->issuer, "ISO");
  EXPECT_NE(copy, ref);
  copy = ref;
  EXPECT_EQ(copy, ref);

  EXPECT_EQ(absent, OptionalBox<CreditorReference>());
  EXPECT_EQ(absent, std::nullopt);
  EXPECT_NE(absent, ref);
  EXPECT_EQ(ref, (CreditorReference{"RF18539007547034", "ISO"}));
  EXPECT_EQ(OptionalBox<CreditorReference>(std::optional<CreditorReference>()), absent);

  OptionalBox<CreditorReference> moved = std::move(copy);
  EXPECT_EQ(moved, ref);
  EXPECT_FALSE(copy.has_value());
}

}  // namespace
}  // namespace od::bookkeeping::bank
