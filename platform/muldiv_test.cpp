/*
 * Runs a table of cases through MulDiv, covering signs, halves, a zero divisor and overflow.
 */
#include "platform/muldiv.h"

#include <gtest/gtest.h>

namespace {

TEST(MulDiv, RoundsHalvesAwayFromZeroAndAnswersMinusOneOnFailure) {
  // In the first row 75 * 16 is 1200; adding 6, half of 13 rounded down, and dividing by 13 gives
  // 92.
  struct TCase {
    int32_t A, B, C, Want;
  } cases[] = {
      {75, 16, 13, 92},
      {3, 1, 2, 2},
      {-3, 1, 2, -2},
      {3, -1, 2, -2},
      {3, 1, -2, -2},
      {-3, -1, -2, -2},
      {-3, -1, 2, 2},
      {5, 1, 3, 2},
      {4, 1, 3, 1},
      {7, 0, 5, 0},
      {1, 1, 0, -1},
      {65536, 65536, 65536, 65536}, // the product needs 64 bits
      {2147483647, 2, 2, 2147483647},
      {2147483647, 2, 1, -1}, // too large for 32 bits
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << " * " << c.B << " / " << c.C);
    EXPECT_EQ(plat::MulDiv(c.A, c.B, c.C), c.Want);
  }
}

} // namespace
