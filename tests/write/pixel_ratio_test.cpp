// The BMHD aspect pair: x : y in lowest terms.
#include "write/pixel_ratio.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Ratios with a zero are the edges: 300:0 is left as it is, while 0:2 becomes 0:1.
TEST(ReduceAspect, WorkedCasesAndTheEdges) {
  struct Case {
    int32_t x, y, wantX, wantY;
  } cases[] = {
      {640, 480, 4, 3},
      {320, 200, 8, 5},
      {1366, 768, 683, 384},
      {17, 5, 17, 5},
      {300, 0, 300, 0},
      {0, 2, 0, 1},
      {0, 1, 0, 1},
      {1, 9, 1, 9},
      {9, 1, 9, 1},
      {48, 64, 3, 4},
      {46368, 28657, 46368, 28657},  // Fibonacci: deepest
      {65535, 65535, 1, 1},
      {65534, 2, 32767, 1},
  };
  for (const Case &c : cases) {
    // reduceAspect changes its arguments in place, so copies keep the original pair for the
    // failure message.
    int32_t x = c.x, y = c.y;
    reduceAspect(x, y);
    EXPECT_EQ(x, c.wantX) << c.x << ":" << c.y;
    EXPECT_EQ(y, c.wantY) << c.x << ":" << c.y;
  }
}

TEST(ReduceAspect, EqualsDivisionByTheGreatestCommonDivisor) {
  // y starts at 1 because 300:0 stays unreduced, where division by the divisor 300 would give 1:0.
  // x may be 0, since gcd(0, y) is y and the result is 0:1.
  for (int32_t x = 0; x <= 260; ++x)
    for (int32_t y = 1; y <= 260; ++y) {
      int32_t rx = x, ry = y;
      reduceAspect(rx, ry);
      int32_t g = std::gcd(x, y);
      ASSERT_EQ(rx, x / g) << x << ":" << y;
      ASSERT_EQ(ry, y / g) << x << ":" << y;
    }
}

}  // namespace
