// The drawing kit's fast forms against the plain ones they replace: the integer root
// against the float bit trick it stands for, the row fill against memset, the cached
// table index against the computed one.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "gfx.h"
#include "rng.h"

namespace {

TEST(KitFast, IntegerRootIsTheFloatRootTruncated) {
  // Every value a ring or a distance below 2^24 can give, then a spread above (where
  // the conversion to float rounds), the edges of the int range, and negative ones.
  for (int v = 0; v < (1 << 24); v++) ASSERT_EQ(FastRoot(v), (int)FastSqrt((float)v)) << v;
  SeedRandom(3);
  for (int i = 0; i < 2000000; i++) {
    int v = (1 << 24) + Rand() % (2147483647 - (1 << 24));
    ASSERT_EQ(FastRoot(v), (int)FastSqrt((float)v)) << v;
  }
  for (int v : {16777217, 16777219, 33554431, 33554433, 2147483647, 2147483646, -1, -5, -2147483647})
    EXPECT_EQ(FastRoot(v), (int)FastSqrt((float)v)) << v;
}

TEST(KitFast, RowFillIsMemsetForEveryLengthAndAlignment) {
  Uint8 got[160], want[160];
  for (int start = 0; start < 8; start++)
    for (int n = 0; n <= 100; n++) {
      memset(got, 7, sizeof got);
      memset(want, 7, sizeof want);
      FillBytes(got + 16 + start, n, 200);
      memset(want + 16 + start, 200, (size_t)n);
      ASSERT_EQ(memcmp(got, want, sizeof got), 0) << "start " << start << " length " << n;
    }
}

TEST(KitFast, TableLookupsOfRepeatedAndCollidingAnglesStayRight) {
  BuildSineTable();
  const float PI_F = 3.1415927f;
  // Many angles, each asked for twice in a row and again later, so slots are reused.
  std::vector<float> angles;
  SeedRandom(11);
  for (int i = 0; i < 20000; i++) angles.push_back((Rand() % 200000 - 100000) / 997.0f);
  angles.push_back(0.0f);
  angles.push_back(-0.0f);
  angles.push_back(NAN);
  angles.push_back(1e30f);
  for (int pass = 0; pass < 2; pass++)
    for (float a : angles) {
      float v = a * 256.0f / PI_F;
      int index = v != v ? 0 : fabsf(v) < 2147483520.0f ? (int)v : (int)fmodf(v, 512.0f);
      unsigned mag = index < 0 ? 0u - (unsigned)index : (unsigned)index;
      for (int twice = 0; twice < 2; twice++) {
        ASSERT_EQ(TableSin(a), sine_table[index & 511]) << a;
        ASSERT_EQ(TableCos(a), sine_table[(mag + 128u) & 511u]) << a;
      }
    }
}

TEST(KitFast, PaletteByteFromBitsIsTheTruncation) {
  auto plain = [](double v) -> unsigned char {
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return (unsigned char)(long long)v;
  };
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 255.0, 255.999999, 256.0, -256.5,
                                4503599627370495.5, 4503599627370496.0, 9.1e18, -9.1e18, 9.3e18,
                                1e300, -1e300, INFINITY, -INFINITY, NAN, 5e-324, -5e-324};
  SeedRandom(21);
  for (int i = 0; i < 200000; i++) {
    double base = (Rand() % 2000000 - 1000000) / 1000.0;  // palette arithmetic's range
    values.push_back(base);
    values.push_back(nextafter(floor(base), -INFINITY));
    values.push_back(nextafter(floor(base), INFINITY));
    uint64_t bits = ((uint64_t)Rand() << 33) ^ ((uint64_t)Rand() << 2) ^ (uint64_t)Rand();
    double any;
    memcpy(&any, &bits, sizeof any);
    values.push_back(any);
  }
  for (double v : values) ASSERT_EQ(PaletteByte(v), plain(v)) << v;
}

TEST(KitFast, RampTablesHoldTheRampsAsComputed) {
  BuildSineTable();
  for (int j = 0; j < 256; j++) {
    double t = (double)((float)j / 255) * M_PI * 0.5;
    ASSERT_EQ(RampC(j), TableCos((float)(t + M_PI))) << j;
    ASSERT_EQ(RampS(j), TableSin((float)t)) << j;
  }
}

}  // namespace
