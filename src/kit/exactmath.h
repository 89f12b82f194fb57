// Sine and cosine that come out the same on every build: double-double arithmetic in
// plain IEEE double operations (no fused multiply-add, no C library), rounded once at the
// end, so the result is the correctly rounded value for every argument the game gives
// (angles within a few turns). The C libraries differ in the last bit of sin and cos (and
// x86's differs with the processor), and a truncated position can show that bit.
#ifndef VANTOREL_EXACTMATH_H
#define VANTOREL_EXACTMATH_H

double ExactSin(double x);
double ExactCos(double x);

#endif
