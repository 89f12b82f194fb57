// The console's integer forms of float arithmetic (src/kit/bitmath.h) against the float
// operations they stand for, bit for bit.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "bitmath.h"
#include "rng.h"

namespace {

uint32_t Bits(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}

float FromBits(uint32_t b) {
  float f;
  memcpy(&f, &b, sizeof f);
  return f;
}

// Steps x by d n times both ways; the first step whose bits or truncations differ fails
// (truncations where they fit an int; s: what the walk's points are taken relative to).
void ExpectSameWalk(float x, float d, int n, int s = 0) {
  FloatStepper stepper(x, d);
  float plain = x;
  for (int i = 0; i <= n; i++) {
    ASSERT_EQ(Bits(stepper.Value()), Bits(plain))
        << "x " << x << " (" << std::hex << Bits(x) << ") d " << d << " (" << Bits(d) << std::dec
        << ") step " << i;
    if (fabsf(plain) < 1e9f && abs(s) < (1 << 30)) {
      ASSERT_EQ(stepper.Trunc(), (int)plain) << plain;
      ASSERT_EQ(stepper.Cell(), (int)(plain * (1.0f / 32))) << plain;
      ASSERT_EQ(stepper.TruncMinus(s), (int)(plain - (float)s)) << plain << " - " << s;
    }
    stepper.Step();
    plain += d;
  }
}

// A float of random bits within the exponents lo..hi (biased), of either sign.
float RandomFloat(int lo, int hi) {
  uint32_t e = (uint32_t)(lo + Rand() % (hi - lo + 1));
  uint32_t m = ((uint32_t)Rand() << 8 ^ (uint32_t)Rand()) & 0x7fffff;
  return FromBits((uint32_t)(Rand() & 1) << 31 | e << 23 | m);
}

TEST(BitMath, StepperWalksLikeRepeatedAddition) {
  const float unit = ldexpf(1, -11);  // one unit in the last place of [4096, 8192)
  struct Case {
    const char* what;
    float x, d;
    int steps, s = 4000;
  } cases[] = {
      {"a ray in one binade", 7000.25f, 1.8477591f, 300},
      {"relative to a point far past it (inexact difference)", 4194304.5f, 1.0f, 20, 16777216},
      {"up across 8192 and 16384", 8000.1f, 1.9993977f, 5000},
      {"down across 4096, 2048 and 1", 4100.3f, -1.9615705f, 2200},
      {"down through zero to negative", 3.0f, -0.7f, 30},
      {"negative growing", -5000.5f, -1.3f, 3000},
      {"negative shrinking across zero", -20.0f, 0.37f, 120},
      {"half a unit, even start (stays)", 4096.0f, unit / 2, 50},
      {"half a unit, odd start (rounds up to even)", 4096.0f + unit, unit / 2, 50},
      {"half a unit down, odd start", 4096.0f + 3 * unit, -unit / 2, 50},
      {"just over half a unit", 5000.0f, unit / 2 + ldexpf(1, -30), 50},
      {"just under half a unit", 5000.0f, unit / 2 - ldexpf(1, -30), 50},
      {"a unit and a half", 6000.0f, unit * 1.5f, 200},
      {"far below a unit", 6000.0f, 1e-30f, 10},
      {"a subnormal step", 1e-37f, 1e-44f, 1000},
      {"zero step", 123.0f, 0.0f, 5},
      {"negative zero step", 123.0f, -0.0f, 5},
      {"from zero", 0.0f, 0.25f, 20},
      {"from negative zero", -0.0f, -0.25f, 20},
      {"step as large as x", 3.0f, 2.5f, 20},
      {"step larger than x", 1.0f, 1000.0f, 20},
      {"to infinity", 3.0e38f, 1.0e38f, 5},
      {"infinite step", 1.0f, INFINITY, 3},
      {"from infinity", INFINITY, -1.0f, 3},
      {"not a number", NAN, 1.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameWalk(c.x, c.d, c.steps, c.s);
  }
  // Random starts and steps: positions of the world and of tiny and huge sizes, steps
  // of the size of a ray's and far smaller and larger, either sign.
  SeedRandom(5);
  for (int i = 0; i < 20000; i++) {
    float x = i % 4 ? RandomFloat(120, 142) : RandomFloat(1, 254);
    float d = i % 3 ? RandomFloat(100, 128) : RandomFloat(0, 254);
    int s = i % 5 ? Rand() % (1 << (i % 26)) : -(Rand() % 1000);
    ExpectSameWalk(x, d, 64, s);
  }
}

// A walk whose rounding carries into the next binade lands exactly on a power of two;
// every step after it must read its coordinate in the new binade. Starts a few steps
// below (or, walking down, above) every binade boundary of the world's coordinates, steps
// of a ray's size (at most 2 a step) in either direction.
TEST(BitMath, StepperReadsTheNewBinadeAfterLandingOnItsFirstValue) {
  SCOPED_TRACE("the walk found by the console's beams");
  ExpectSameWalk(8163.72754f, 1.66301024f, 40, 8000);
  SeedRandom(23);
  for (int e = 1; e <= 24; e++) {
    const float edge = ldexpf(1, e);
    for (int i = 0; i < 4000; i++) {
      const float d = FromBits(Bits(RandomFloat(118, 127)) & 0x7fffffff) * 2 * (1 - ldexpf(1, -24));
      const float gap = d * (float)(1 + Rand() % 40) + (float)(Rand() % 1000) * ldexpf(d, -10);
      const bool up = i % 2 == 0;
      const float x = up ? edge - gap : edge + gap;
      if (!(x > 0)) continue;
      SCOPED_TRACE(e);
      ExpectSameWalk(x, up ? d : -d, 64, Rand() % (int)(2 * edge + 1));
    }
  }
}

TEST(BitMath, SubtractionOfAnIntTruncatesLikeTheFloatOne) {
  struct Case {
    float x;
    int s;
  } cases[] = {
      {100.5f, 100}, {100.5f, 101}, {100.0f, 100}, {100.0f, 200}, {127.9f, 256}, {1.5f, 2},
      {1.0f, 2},     {0.75f, 0},    {0.75f, 1},    {5000.25f, 0}, {5000.25f, -3}, {5000.25f, 20000},
      {-7.5f, 3},    {16777215.0f, 16777216}, {4194304.5f, 16777216}, {33554432.0f, 5}, {1e-40f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncMinusBits(c.x, c.s), (int)(c.x - (float)c.s)) << c.x << " " << c.s;
  // Screen coordinates of world points: x across the binades the world uses, the
  // scroll anywhere from 0 to beyond twice x.
  SeedRandom(9);
  for (int i = 0; i < 1000000; i++) {
    float x = FromBits(Bits(RandomFloat(127, 150)) & 0x7fffffff);
    int s = Rand() % (i % 2 ? 1 << 25 : 3 * (int)x + 3);
    ASSERT_EQ(TruncMinusBits(x, s), (int)(x - (float)s)) << x << " " << s;
  }
}

// Both forms of a streak's points for one head and difference; the first point that
// differs fails.
void ExpectSameStreak(float h, float d) {
  int got[STREAK_POINTS], want[STREAK_POINTS];
  StreakPointsBits(h, d, got);
  StreakPointsPlain(h, d, want);
  for (int i = 0; i < STREAK_POINTS; i++)
    ASSERT_EQ(got[i], want[i]) << "h " << h << " (" << std::hex << Bits(h) << ") d " << d << " ("
                               << Bits(d) << std::dec << ") point " << i;
}

TEST(BitMath, StreakPointsAreTheFloatExpression) {
  // Heads on and off the screen, just below and above whole numbers (where the rounding
  // of the sum decides the truncation), in [0.5, 1), zero, tiny and large; differences
  // of streak length in every direction, tiny, zero and large (sums within an int).
  std::vector<float> heads = {0.0f, -0.0f, 0.5f, 0.99999994f, 0.75f, -0.99999994f, 1e-6f, 1e-30f,
                              3e6f, 5e6f, -4194303.5f, 16777215.0f, 1e8f};
  std::vector<float> diffs = {0.0f, -0.0f, 82.0f, -82.0f, 39.0f, 1e-7f, -3e-9f, 1e-30f, 3e6f, -1e8f};
  SeedRandom(17);
  for (int i = 0; i < 60; i++) {
    float whole = (float)(Rand() % 800 - 200);
    for (int k = 1; k <= 24; k++) {
      heads.push_back(whole - ldexpf(1, -k));
      heads.push_back(whole + ldexpf(1, -k));
    }
  }
  for (int i = 0; i < 1000; i++) {
    heads.push_back((Rand() % 80000 - 20000) / 64.0f + (Rand() % 1000) * 1e-7f);
    heads.push_back(RandomFloat(90, 155));
  }
  for (int a = 0; a < 512; a++) {
    float c = sinf((float)a * 3.1415927f / 256);
    diffs.push_back(-82 * c);
    diffs.push_back(-82 * c + (Rand() % 64 - 32) * 1e-5f);
  }
  for (int i = 0; i < 500; i++) diffs.push_back(RandomFloat(1, 155));
  for (size_t k = 0; k < heads.size(); k++)
    for (size_t j = k % 11; j < diffs.size(); j += 11) ExpectSameStreak(heads[k], diffs[j]);
}

TEST(BitMath, ModulusByMultiplicationIsTheRemainder) {
  // Every divisor a spark's colour takes and more, powers of two and large ones; the
  // ends of Rand's range and random draws.
  std::vector<uint32_t> divisors;
  for (uint32_t d = 1; d <= 1024; d++) divisors.push_back(d);
  for (uint32_t d : {65535u, 65536u, 65537u, 1000003u, 1u << 30, (1u << 30) + 1, 2147483647u}) divisors.push_back(d);
  SeedRandom(13);
  for (uint32_t d : divisors) {
    const Modulus mod(d);
    for (uint32_t n : {0u, 1u, d - 1, d, d + 1, 2147483646u, 2147483647u})
      ASSERT_EQ(mod.Of(n), n % d) << n << " % " << d;
    for (int i = 0; i < 3000; i++) {
      uint32_t n = (uint32_t)Rand();
      ASSERT_EQ(mod.Of(n), n % d) << n << " % " << d;
    }
  }
}

}  // namespace
