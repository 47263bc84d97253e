#include "archives/parallel_writes.hpp"

#include <gtest/gtest.h>

#include "../common/temp_dir.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// The extraction's progress adds what it took at each drain to what is written since: a count that
// kept what was already taken counted those files twice.
TEST(ParallelWrites, DoneCountsOnlyWhatNoDrainTookYet) {
  TempDir dir;
  ParallelWrites writes(2);
  writes.submit({dir / "a", {'a'}, std::nullopt, 0});
  writes.submit({dir / "b", {'b'}, std::nullopt, 1});
  EXPECT_EQ(writes.drain().size(), 2u);
  EXPECT_EQ(writes.done(), 0u);
  writes.submit({dir / "c", {'c'}, std::nullopt, 2});
  auto last = writes.drain();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].second.kind, ParallelWrites::Outcome::Kind::Written);
  EXPECT_EQ(writes.done(), 0u);
}

}  // namespace
}  // namespace od::archives
