// Exact integer forms of arithmetic the console does in software (it has no float
// hardware and no divide instruction: a float addition there is a library routine of
// about forty instructions, a division of eighty). Each result is the one the plain
// operation gives, bit for bit.
#ifndef VANTOREL_BITMATH_H
#define VANTOREL_BITMATH_H

#include <stdint.h>
#include <string.h>

// x += d repeated, the same d every time (a ray walked in equal steps). Within one
// binade of x (one exponent) the bits of a float grow by one per unit in the last
// place, so the rounded sum is the bits plus a whole number of units, plus one unit
// when the rest of d passes half a unit (or equals it and the sum would be odd). A step
// that would leave the binade, and every step from zero, subnormals, infinities or
// non-numbers, is a float addition; the constants are then taken for the new binade.
class FloatStepper {
 public:
  FloatStepper(float x, float d) : d_(d) { Prepare(x); }
  float Value() const {
    float f;
    memcpy(&f, &bits_, sizeof f);
    return f;
  }
  void Step() {
    const uint32_t t = bits_ + add_;
    if ((t >> 23) == top_) {
      bits_ = t + ((t & tie_) | up_);
      // Rounding up from the binade's last value carries into the next binade (the bits
      // are then that binade's first value, the right sum): take its constants.
      if ((bits_ >> 23) != top_) Prepare(Value());
    } else {
      Prepare(Value() + d_);
    }
  }
  // (int)x, (int)(x * (1.0f / 32)) and (int)(x - (float)s), from the bits when x lies in
  // [1, 2^24) (its whole part is then its mantissa shifted by the binade's amount; the
  // difference is exact as TruncMinusBits below says).
  int Trunc() const { return shift_ >= 0 ? (int)(Mantissa() >> shift_) : (int)Value(); }
  int Cell() const { return shift_ >= 0 ? (int)(Mantissa() >> (shift_ + 5)) : (int)(Value() * (1.0f / 32)); }
  int TruncMinus(int s) const {
    if (shift_ < 0 || (uint32_t)s > limit_) return (int)(Value() - (float)s);
    const uint32_t m = Mantissa();
    const int whole = (int)(m >> shift_);
    if (whole >= s) return whole - s;
    return whole + ((m & ((1u << shift_) - 1)) != 0) - s;
  }

 private:
  uint32_t Mantissa() const { return (bits_ & 0x7fffff) | 0x800000; }
  void Prepare(float x) {
    memcpy(&bits_, &x, sizeof bits_);
    const int e2 = (int)((bits_ >> 23) & 255) - 127;
    shift_ = (bits_ >> 31) == 0 && e2 >= 0 && e2 <= 23 ? 23 - e2 : -1;
    limit_ = shift_ >= 0 ? 2u << e2 : 0;
    uint32_t db;
    memcpy(&db, &d_, sizeof db);
    const uint32_t e = (bits_ >> 23) & 255, de = (db >> 23) & 255;
    top_ = 1u << 9;  // no value's top bits: every step a float addition
    add_ = up_ = tie_ = 0;
    if (e == 0 || e == 255 || de == 255) return;
    top_ = bits_ >> 23;
    const uint32_t dm = db & 0x7fffff;
    if (de == 0 && dm == 0) return;  // adding zero keeps x
    const uint32_t m = de ? dm | 0x800000 : dm;
    const int k = (int)e - (int)(de ? de : 1);  // d = m units of x's binade, shifted down k
    if (k <= 0) {
      top_ = 1u << 9;  // d as large as x's binade: the sum always leaves it
      return;
    }
    const int s = k < 26 ? k : 26;
    const uint32_t whole = m >> s, rest = m & ((1u << s) - 1), half = 1u << (s - 1);
    if ((db >> 31) == (bits_ >> 31)) {  // the size grows
      add_ = whole;
      up_ = rest > half;
      tie_ = rest == half;
    } else {  // the size shrinks: below by the whole units and any rest, then round up
      add_ = 0u - whole - (rest != 0);
      up_ = rest != 0 && rest < half;
      tie_ = rest == half;
    }
  }

  uint32_t bits_ = 0, add_ = 0, up_ = 0, tie_ = 0, top_ = 0;
  int shift_ = -1;      // 23 - the exponent when x is in [1, 2^24), else -1
  uint32_t limit_ = 0;  // largest s for which x - s is exact: 2^(exponent + 1)
  float d_;
};

// (int)(x - (float)s) for an int s. When x lies in [2^e, 2^(e+1)) with 0 <= e <= 23
// (its unit at most 1) and 0 <= s <= 2^(e+1), the difference is a multiple of x's unit
// smaller than 2^(e+1), so the float subtraction is exact and its truncation is taken
// from x's whole part (x's ceiling when s is above x). Other cases subtract in float.
inline int TruncMinusBits(float x, int s) {
  uint32_t b;
  memcpy(&b, &x, sizeof b);
  const int e = (int)((b >> 23) & 255) - 127;
  if ((b >> 31) == 0 && e >= 0 && e <= 23 && s >= 0 && s <= (2 << e)) {
    const uint32_t m = (b & 0x7fffff) | 0x800000;
    const int whole = (int)(m >> (23 - e));
    if (whole >= s) return whole - s;
    return whole + ((m & ((0x800000u >> e) - 1)) != 0) - s;
  }
  return (int)(x - (float)s);
}

// n % d for every n in [0, 2^31) (what Rand gives) and a divisor 1 <= d < 2^31 fixed
// for many n, by a multiplication: q = n * m / 2^(31 + l) with l = ceil(log2 d) and
// m = ceil(2^(31 + l) / d) is n / d for every such n (m * d exceeds 2^(31 + l) by less
// than d <= 2^l), and m < 2^32.
class Modulus {
 public:
  Modulus() = default;  // no divisor yet (Ready() is false): Of must wait for one
  explicit Modulus(uint32_t d) : d_(d) {
    while ((1u << l_) < d) l_++;
    m_ = (uint32_t)((((uint64_t)1 << (31 + l_)) + d - 1) / d);
  }
  // The product's high word shifted by l - 1 is the product shifted by 31 + l (a 64-bit
  // shift by a variable amount is a library call on the console); d = 1 leaves nothing.
  uint32_t Of(uint32_t n) const {
    if (l_ == 0) return 0;
    const uint32_t high = (uint32_t)(((uint64_t)n * m_) >> 32);
    return n - (high >> (l_ - 1)) * d_;
  }
  bool Ready() const { return d_ != 0; }

 private:
  uint32_t d_ = 0, m_ = 0;
  int l_ = 0;
};

// p / 39 in float, correctly rounded as the division is, by integer steps. Zero,
// subnormal, tiny, infinite and non-number p go to the division itself.
float DivideBy39Bits(float p);

// The points of a streak, q[i] = (int)(h + (d * i) / 39) in float for i = 0..39: by
// integer steps (StreakPointsBits), or as written.
#define STREAK_POINTS 40
void StreakPointsBits(float h, float d, int q[STREAK_POINTS]);
inline void StreakPointsPlain(float h, float d, int q[STREAK_POINTS]) {
  for (int i = 0; i < STREAK_POINTS; i++) q[i] = (int)(h + d * (float)i / 39);
}

// The steppers and the subtraction the game's rays use: the bit forms without float
// hardware, the float operations themselves with it (faster there).
#ifdef __SOFTFP__
typedef FloatStepper RayStepper;
inline int TruncMinus(float x, int s) { return TruncMinusBits(x, s); }
inline void StreakPoints(float h, float d, int q[STREAK_POINTS]) { StreakPointsBits(h, d, q); }
#else
inline void StreakPoints(float h, float d, int q[STREAK_POINTS]) { StreakPointsPlain(h, d, q); }
class RayStepper {
 public:
  RayStepper(float x, float d) : x_(x), d_(d) {}
  float Value() const { return x_; }
  void Step() { x_ += d_; }
  int Trunc() const { return (int)x_; }
  int Cell() const { return (int)(x_ * (1.0f / 32)); }
  int TruncMinus(int s) const { return (int)(x_ - (float)s); }

 private:
  float x_, d_;
};
inline int TruncMinus(float x, int s) { return (int)(x - (float)s); }
#endif

#endif
