// The seeded random source: the int range is half-open, the float range
// closed, and a seed replays the same draws.

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "runtime/services_impl.h"

namespace {

TEST(SeededRandomTest, IntRangeIsHalfOpenAndReachesEveryValueBelowTheEnd) {
  runtime::SeededRandom random(3);
  // Collecting the draws in a set checks both ends with one comparison: -2 has to turn up and 3
  // must not. With 500 draws over five values, missing one is very unlikely, and the fixed seed
  // makes every run alike.
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) seen.insert(random.range(-2, 3));
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(random.range(4, 5), 4);
  EXPECT_EQ(random.range(7, 7), 7) << "an empty range gives its start";
  EXPECT_EQ(random.range(7, 2), 7);
  // INT_MAX minus INT_MIN is 4294967295, which does not fit in an int, so a width computed in
  // plain int would overflow here.
  for (int i = 0; i < 50; ++i) EXPECT_LT(random.range(INT_MIN, INT_MAX), INT_MAX) << "the widest span";
}

TEST(SeededRandomTest, FloatRangeStaysWithinBothEnds) {
  runtime::SeededRandom random(3);
  for (int i = 0; i < 500; ++i) {
    const float v = random.range(-1.0f, 1.0f);
    EXPECT_GE(v, -1.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_EQ(random.range(2.0f, 2.0f), 2.0f);
  EXPECT_EQ(random.range(2.0f, -5.0f), 2.0f);
}

TEST(SeededRandomTest, TheSameSeedGivesTheSameDraws) {
  runtime::SeededRandom a(11);
  runtime::SeededRandom b(11);
  runtime::SeededRandom c(12);
  bool differs = false;
  for (int i = 0; i < 20; ++i) {
    const int from_a = a.range(0, 1000000);
    EXPECT_EQ(from_a, b.range(0, 1000000));
    // Two seeds may agree on a single draw by chance, so one difference in twenty is enough.
    differs = differs || from_a != c.range(0, 1000000);
  }
  EXPECT_TRUE(differs) << "another seed should give other draws";
}

}  // namespace
