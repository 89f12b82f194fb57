// The compass's sine and cosine: correctly rounded for the angles the game gives, the
// same bits on every build. Expected values are the exact ones rounded to a double
// (computed with exact rational or 300-bit arithmetic), among them cases where the
// C library's own sin and cos round the other way.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "exactmath.h"

namespace {

double Hex(const char* s) { return strtod(s, nullptr); }

TEST(ExactMath, CorrectlyRoundedAtKnownValues) {
  struct Case {
    const char* x;
    const char* sin;
    const char* cos;
  } cases[] = {
      // Near a midpoint between two doubles: a libm with half-ulp-plus accuracy may miss.
      {"0x1.c19p-7", nullptr, "0x1.fff3aa22ea357p-1"},
      {"0x1.5e7p-5", "0x1.5e54a416225c8p-5", nullptr},
      {"0x1.8c08p-5", "0x1.8be08381cda05p-5", nullptr},
      {"0x1.d3ap-3", nullptr, "0x1.f2b60d116994bp-1"},
      {"0x1.659p-5", nullptr, "0x1.ff832a56b8521p-1"},
      // The float nearest pi, pi/2 and 2 pi, and others past the first quarter turn.
      {"0x1.921fb6p+1", "-0x1.777a5cf72cec6p-24", "-0x1.fffffffffffdep-1"},
      {"0x1.921fb6p+0", "0x1.ffffffffffff7p-1", "-0x1.777a5cf72ceccp-25"},
      {"0x1.921fb6p+2", "0x1.777a5cf72ceadp-23", "0x1.fffffffffff76p-1"},
      {"0x1.2d97c8p+2", "-0x1.fffffffffffffp-1", "0x1.99bc5b961b1adp-27"},
      {"0x1.8p+1", "0x1.210386db6d55bp-3", "-0x1.fae04be85e5d2p-1"},
      {"0x1.6p+2", "-0x1.693c94e0ab057p-1", "0x1.6ad6c3c07d448p-1"},
      {"0x1.fffffep+2", "0x1.fa8d2c5684905p-1", "-0x1.29fbaca48d93ap-3"},
      {"0", "0", "1"},
  };
  for (const Case& c : cases) {
    double x = Hex(c.x);
    if (c.sin) {
      EXPECT_EQ(ExactSin(x), Hex(c.sin)) << "sin " << c.x;
    }
    if (c.cos) {
      EXPECT_EQ(ExactCos(x), Hex(c.cos)) << "cos " << c.x;
    }
  }
}

// Everywhere else within a few turns: never more than one ulp from the C library, odd
// sine, even cosine.
TEST(ExactMath, WithinOneUlpOfTheLibraryAndSymmetric) {
  for (int i = 0; i < 50000; i++) {
    double x = (float)(i * (7.0 / 50000));
    double s = ExactSin(x), c = ExactCos(x);
    ASSERT_LE(fabs(s - sin(x)), nextafter(fabs(sin(x)), 2.0) - fabs(sin(x))) << x;
    ASSERT_LE(fabs(c - cos(x)), nextafter(fabs(cos(x)), 2.0) - fabs(cos(x))) << x;
    ASSERT_EQ(ExactSin(-x), -s) << x;
    ASSERT_EQ(ExactCos(-x), c) << x;
  }
}

}  // namespace
