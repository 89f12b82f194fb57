// The longer integer forms of float arithmetic: the division by 39 and the points of a
// streak (see bitmath.h).
#include "bitmath.h"

#include <stdint.h>
#include <string.h>

namespace {

// m * 2^e / 39 rounded to a float's 24 bits, nearest and ties to even, for a mantissa
// 2^23 <= m < 2^24: the result's mantissa and exponent (same meaning).
inline void Divide39(uint32_t m, int e, uint32_t* out_m, int* out_e) {
  const uint32_t n = m << 8;                // 2^31 <= n < 2^32
  const uint32_t q = n / 39u, r = n % 39u;  // 2^25 < q < 2^27
  const int shift = q >= (1u << 26) ? 3 : 2;
  uint32_t mant = q >> shift;
  const uint32_t rest = q & ((1u << shift) - 1), half = 1u << (shift - 1);
  if ((rest & half) && ((rest & (half - 1)) || r || (mant & 1))) mant++;
  e += shift - 8;
  if (mant == (1u << 24)) {
    mant >>= 1;
    e++;
  }
  *out_m = mant;
  *out_e = e;
}

// (int) of the float nearest z = Z / 2^40 (|Z| < 2^62): z's whole part, one more when z
// lies at or above the midpoint between that part's successor and the float below it
// (half a unit of z's binade under it; a tie goes to the successor, which is even).
int TruncRounded(int64_t Z) {
  const uint64_t M = Z < 0 ? 0 - (uint64_t)Z : (uint64_t)Z;
  const uint64_t one = (uint64_t)1 << 40;
  const uint32_t whole = (uint32_t)(M >> 40);
  const uint64_t gap = one - (M & (one - 1));  // from z up to its whole part's successor
  uint64_t half_unit;                          // half a unit of z's binade
  if (whole == 0) {
    if (M < (one >> 1)) return 0;
    half_unit = (uint64_t)1 << 15;  // z in [0.5, 1)
  } else {
    if (gap > ((uint64_t)whole << 16)) return Z < 0 ? -(int)whole : (int)whole;  // far from it
    uint32_t top = whole;  // the highest power of two in whole
    while (top & (top - 1)) top &= top - 1;
    half_unit = (uint64_t)top << 16;
  }
  const int t = (int)whole + (gap <= half_unit);
  return Z < 0 ? -t : t;
}

}  // namespace

float DivideBy39Bits(float p) {
  uint32_t b;
  memcpy(&b, &p, sizeof b);
  const uint32_t biased = (b >> 23) & 255;
  if (biased < 16 || biased == 255) return p / 39;
  uint32_t m;
  int e;
  Divide39((b & 0x7fffff) | 0x800000, (int)biased, &m, &e);
  const uint32_t out = (b & 0x80000000u) | ((uint32_t)e << 23) | (m & 0x7fffff);
  float f;
  memcpy(&f, &out, sizeof f);
  return f;
}

// Point i of a streak exactly: h (as A = h * 2^40) plus the quotient, a multiple of
// 2^-40 too unless it is tiny (then the float expression), their sum rounded. The
// product d * i (d = dm * 2^(de - 150)) is rounded to 24 bits first, the quotient by
// Divide39.
static int ExactStreakPoint(float h, float d, int64_t A, uint32_t dm, int de, bool negative, int i) {
  if (i == 0 || dm == 0) return TruncRounded(A);
  int b = 0;  // the bits of i
  while (i >> b) b++;
  // N = dm * i has 23 + b or 24 + b bits.
  const uint32_t N = dm * (uint32_t)i;
  const int r = (N >= (1u << (23 + b)) ? 24 + b : 23 + b) - 24;  // 0 <= r <= 6
  uint32_t mv = N >> r;
  int ev = de - 150 + r;
  if (r > 0) {
    const uint32_t rest = N & ((1u << r) - 1), half = 1u << (r - 1);
    if (rest > half || (rest == half && (mv & 1))) mv++;
    if (mv == (1u << 24)) {
      mv >>= 1;
      ev++;
    }
  }
  uint32_t mw;
  int ew;
  Divide39(mv, ev, &mw, &ew);
  if (ew + 40 < 0) return (int)(h + d * (float)i / 39);
  const int64_t B = (int64_t)mw << (ew + 40);
  return TruncRounded(negative ? A - B : A + B);
}

// h is taken exactly as a multiple of 2^-40 (A; h and d within the screen's sizes).
// Each point is first estimated as A + i * K, K = d * 2^40 / 39 truncated: that lies
// within err of the exact sum h + w (w, the rounded quotient, is within 2^-23 |d| of
// d * i / 39: two roundings of half a unit each; K's truncation adds at most i). When
// the estimate's fraction keeps more than err plus half a unit of the sum's binade
// from a whole number, neither the error nor the sum's rounding can reach one, and the
// truncation is the estimate's whole part; otherwise the point is worked out exactly.
void StreakPointsBits(float h, float d, int q[STREAK_POINTS]) {
  uint32_t hb, db;
  memcpy(&hb, &h, sizeof hb);
  memcpy(&db, &d, sizeof db);
  const int he = (int)((hb >> 23) & 255), de = (int)((db >> 23) & 255);
  const bool h_zero = (hb & 0x7fffffff) == 0, d_zero = (db & 0x7fffffff) == 0;
  // |h| in [2^-17, 2^22) (or 0), d normal and below 2^22 (or 0).
  if (!(h_zero || (he >= 110 && he <= 148)) || !(d_zero || (de >= 1 && de <= 148))) {
    StreakPointsPlain(h, d, q);
    return;
  }
  int64_t A = h_zero ? 0 : (int64_t)(((hb & 0x7fffff) | 0x800000)) << (he - 110);
  if (hb >> 31) A = -A;
  const uint32_t dm = d_zero ? 0 : (db & 0x7fffff) | 0x800000;
  const bool negative = db >> 31;
  if (dm && de < 110) {  // d below 2^-16: no estimate
    for (int i = 0; i < STREAK_POINTS; i++) q[i] = ExactStreakPoint(h, d, A, dm, de, negative, i);
    return;
  }
  const uint64_t one = (uint64_t)1 << 40;
  int64_t K = dm ? (int64_t)(((uint64_t)dm << (de - 110)) / 39) : 0;
  if (negative) K = -K;
  const uint64_t err = dm ? ((uint64_t)1 << (de - 108)) + 64 : 0;  // |d| < 2^(de - 126)
  int64_t a = A;
  for (int i = 0; i < STREAK_POINTS; i++, a += K) {
    const uint64_t M = a < 0 ? 0 - (uint64_t)a : (uint64_t)a;
    const uint32_t whole = (uint32_t)(M >> 40);
    const uint64_t frac = M & (one - 1);
    // Half a unit of the sum's binade is below (whole + 2) * 2^-24; twice that here.
    const uint64_t guard = err + ((uint64_t)(whole + 2) << 17);
    if (frac > guard && frac < one - guard)
      q[i] = a < 0 ? -(int)whole : (int)whole;
    else
      q[i] = ExactStreakPoint(h, d, A, dm, de, negative, i);
  }
}
