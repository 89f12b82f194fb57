// Correctly rounded sine and cosine for moderate arguments, from double-double arithmetic:
// the argument is reduced by multiples of pi/2 held in three parts, then the Taylor series
// runs to 2^-110 in double-double, and the pair is rounded to one double.
#include "exactmath.h"

#include <math.h>

namespace {

struct DD {
  double hi, lo;
};

// a + b exactly, as a rounded sum and its error.
inline DD TwoSum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

inline DD QuickTwoSum(double a, double b) {
  double s = a + b;
  return {s, b - (s - a)};
}

// a * b exactly, by Dekker's splitting (no fused multiply-add).
inline void Split(double a, double* hi, double* lo) {
  double t = 134217729.0 * a;  // 2^27 + 1
  *hi = t - (t - a);
  *lo = a - *hi;
}

inline DD TwoProd(double a, double b) {
  double p = a * b;
  double ah, al, bh, bl;
  Split(a, &ah, &al);
  Split(b, &bh, &bl);
  double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

inline DD Add(DD a, DD b) {
  DD s = TwoSum(a.hi, b.hi);
  DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}

inline DD Mul(DD a, DD b) {
  DD p = TwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

inline DD DivSmall(DD a, double n) {  // a / n for a small integer n
  double q1 = a.hi / n;
  DD p = TwoProd(q1, n);
  DD r = Add(a, {-p.hi, -p.lo});
  double q2 = r.hi / n;
  p = TwoProd(q2, n);
  r = Add(r, {-p.hi, -p.lo});
  double q3 = r.hi / n;
  DD q = QuickTwoSum(q1, q2);
  return Add(q, {q3, 0.0});
}

// pi/2 in three parts: the first two of 33 bits each, so that k times them is exact.
const double PIO2_1 = 1.57079632673412561417e+00;
const double PIO2_2 = 6.07710050630396597660e-11;
const double PIO2_3 = 2.02226624871116645580e-21;
const double PIO2_3T = 8.47842766036889956997e-32;

// x - k pi/2 with |result| <= pi/4 (about), and k mod 4.
DD Reduce(double x, int* quadrant) {
  double k = nearbyint(x * 0.63661977236758134308);  // 2/pi
  DD r = TwoSum(x, -k * PIO2_1);  // k * PIO2_1 is exact for |k| < 2^20
  r = Add(r, {-k * PIO2_2, 0.0});
  DD t = TwoProd(k, PIO2_3);
  r = Add(r, {-t.hi, -t.lo});
  r = Add(r, {-k * PIO2_3T, 0.0});
  long q = (long)k;
  *quadrant = (int)(q & 3);
  return r;
}

// sin(r) (odd terms) or cos(r) (even terms) by the Taylor series, for |r| <= pi/4 + a bit.
DD Series(DD r, int odd) {
  DD r2 = Mul(r, r);
  DD term = odd ? r : DD{1.0, 0.0};
  DD sum = term;
  for (int n = odd ? 3 : 2; n < 40; n += 2) {
    term = Mul(term, r2);
    term = DivSmall(term, (double)((n - 1) * n));
    term = {-term.hi, -term.lo};
    sum = Add(sum, term);
    if (fabs(term.hi) < 1e-34) break;
  }
  return sum;
}

double SinCos(double x, int want_cos) {
  // Far outside the game's angles, or not a number: the C library's answer.
  if (!(fabs(x) < 1e6)) return want_cos ? cos(x) : sin(x);
  int q;
  DD r = Reduce(x, &q);
  if (want_cos) q = (q + 1) & 3;  // cos x = sin(x + pi/2)
  DD v = Series(r, !(q & 1));
  double out = v.hi + v.lo;
  return (q & 2) ? -out : out;
}

}  // namespace

double ExactSin(double x) { return SinCos(x, 0); }
double ExactCos(double x) { return SinCos(x, 1); }
