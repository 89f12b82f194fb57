// Signal measurements: WAV reading, levels, loop seams and pitch.
#include "soundcheck.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

// Little-endian value of 1 to 4 bytes: 44 AC 00 00 (hex) gives 0xAC44 = 44100. The caller must
// make sure that at + bytes lies within b.
static uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++) v |= (uint32_t)b[at + i] << (8 * i);
  return v;
}

// Walks the chunks and takes the first data chunk, accepting 16-bit mono PCM only. The fmt chunk
// must come before it, since channels and bits are still 0 otherwise. On failure *out may already
// be changed.
bool ReadWav(const std::string& path, Wav* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> b;
  // Reading stops once 64 MiB are held; a data chunk that runs past this fails the length test
  // below.
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && b.size() < (64u << 20)) b.insert(b.end(), buf, buf + n);
  fclose(f);
  if (b.size() < 12 || memcmp(&b[0], "RIFF", 4) || memcmp(&b[8], "WAVE", 4)) return false;
  int channels = 0, bits = 0;
  out->rate = 0;
  out->s.clear();
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t len = Le(b, at + 4, 4);
    size_t body = at + 8;
    // Written as a subtraction so that a huge len cannot wrap the sum; the loop condition
    // guarantees body <= b.size().
    if (len > b.size() - body) return false;
    if (!memcmp(&b[at], "fmt ", 4) && len >= 16) {
      if (Le(b, body, 2) != 1) return false;  // PCM only
      channels = (int)Le(b, body + 2, 2);
      out->rate = (int)Le(b, body + 4, 4);
      bits = (int)Le(b, body + 14, 2);
    } else if (!memcmp(&b[at], "data", 4)) {
      if (channels != 1 || bits != 16) return false;
      // The cast restores the sign: 0x8000 becomes -1.0 and 0x7FFF about 0.99997. An odd last byte
      // is dropped.
      for (size_t i = 0; i + 1 < len; i += 2) out->s.push_back((int16_t)Le(b, body + i, 2) / 32768.0f);
      return out->rate > 0;
    }
    // Chunks are padded to an even length: one of 5 bytes is followed by a filler byte, so the
    // step is 6.
    at = body + len + (len & 1);
  }
  return false;
}

double MeanOf(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += v;
  return s.empty() ? 0 : sum / s.size();
}

// Silence gives a finite -200, which is also the value at the 1e-10 limit, so there is no jump.
// Half of full scale gives about -6.02.
double ToDb(double a) { return a > 1e-10 ? 20 * log10(a) : -200; }

// Covers [begin, end); an end past the signal is cut back, and an empty range counts as silence.
double RmsDb(const std::vector<float>& s, size_t begin, size_t end) {
  if (end > s.size()) end = s.size();
  if (begin >= end) return -200;
  double sum = 0;
  for (size_t i = begin; i < end; i++) sum += (double)s[i] * s[i];
  return ToDb(sqrt(sum / (end - begin)));
}

double PeakDb(const std::vector<float>& s) {
  double p = 0;
  for (float v : s) p = std::max(p, (double)fabsf(v));
  return ToDb(p);
}

// Share of the values below v.
static double RankIn(std::vector<double> values, double v) {
  if (values.empty()) return 0;
  size_t below = 0;
  // Strictly below: equal values do not count, so 4 among {1, 2, 3, 4} ranks 0.75.
  for (double x : values) below += x < v;
  return (double)below / values.size();
}

// Measures the jump and the kink where the last sample meets the first, and ranks them among those
// inside the signal. For 0, 1, 2, 3 the seam step is 3 against inner steps of 1, so step_rank is
// 1. Under 4 samples the Seam is returned as constructed.
Seam LoopSeam(const std::vector<float>& s) {
  Seam r;
  size_t n = s.size();
  if (n < 4) return r;
  std::vector<double> steps, bends;
  for (size_t i = 1; i < n; i++) steps.push_back(fabs((double)s[i] - s[i - 1]));
  for (size_t i = 2; i < n; i++) bends.push_back(fabs((double)s[i] - 2.0 * s[i - 1] + s[i - 2]));
  r.step = fabs((double)s[0] - s[n - 1]);
  // The two second differences that span the wrap; the larger counts.
  double b1 = fabs((double)s[0] - 2.0 * s[n - 1] + s[n - 2]);
  double b2 = fabs((double)s[1] - 2.0 * s[0] + s[n - 1]);
  r.bend = std::max(b1, b2);
  r.step_rank = RankIn(steps, r.step);
  r.bend_rank = RankIn(bends, r.bend);
  return r;
}

// An octave is 1200. Fundamental's 0 for "no pitch" also yields 0 here, so test hz before reading
// 0 as in tune.
double Cents(double hz, double reference_hz) {
  return hz > 0 && reference_hz > 0 ? 1200.0 * log2(hz / reference_hz) : 0;
}

// Note 69 is 440 Hz and 81 is 880; fractions of a note work too.
double MidiHz(double m) { return 440.0 * pow(2.0, (m - 69.0) / 12.0); }

// Squared difference of s against itself `lag` samples later, over w samples.
static double Difference(const std::vector<float>& s, int lag, int w) {
  // Reads up to s[w - 1 + lag], so callers must keep w + lag <= s.size().
  double d = 0;
  for (int j = 0; j < w; j++) {
    double e = (double)s[j] - s[j + lag];
    d += e * e;
  }
  return d;
}

// Extremum of the parabola through (x-1, a), (x, b), (x+1, c).
static double Vertex(double x, double a, double b, double c) {
  // Works for dips and peaks. With a = 4, b = 1, c = 2, den is 4 and the result x + 0.25. Points
  // on a line have no extremum and give x.
  double den = a - 2 * b + c;
  return den != 0 ? x + 0.5 * (a - c) / den : x;
}

// Finds the period in samples as the lag at which the signal best matches itself, in the manner of
// the YIN method, then refines it below one sample. Returns 0 when the signal is too short or not
// periodic enough.
double Fundamental(const std::vector<float>& s, int rate, double lo_hz, double hi_hz) {
  // At 44100 Hz and a range of 50 to 1000 Hz, the lags run from 44 to 882. The minimum of 2 keeps
  // best - 1 off lag 0, where the difference is trivially zero.
  int tmin = std::max(2, (int)floor(rate / hi_hz));
  int tmax = (int)ceil(rate / lo_hz);
  int w = (int)s.size() - 8 * tmax;  // room for the refinement over several periods
  // A short signal gives up the refinement room; the 2 spare samples keep lag tmax + 1 in bounds.
  if (w < 2 * tmax) w = (int)s.size() - tmax - 2;
  if (w < tmax || tmin >= tmax) return 0;
  if (w > 4 * tmax) w = 4 * tmax;
  // Cumulative mean normalised difference; the first dip under 0.15 is the period.
  std::vector<double> d(tmax + 2, 0.0), nd(tmax + 2, 1.0);
  double running = 0;
  for (int lag = 1; lag <= tmax + 1; lag++) {
    // Starts at lag 1, not tmin, because the mean covers all shorter lags, and goes to tmax + 1
    // because Vertex needs a right neighbour. Silence leaves nd at 1, so it ends as "no pitch".
    d[lag] = Difference(s, lag, w);
    running += d[lag];
    nd[lag] = running > 0 ? d[lag] * lag / running : 1.0;
  }
  int best = -1;
  for (int lag = tmin; lag <= tmax; lag++) {
    // The first dip is taken, not the deepest: twice the period matches just as well and would
    // give an octave too low. The inner loop then walks down to the bottom of the dip.
    if (nd[lag] < 0.15) {
      while (lag < tmax && nd[lag + 1] < nd[lag]) lag++;
      best = lag;
      break;
    }
  }
  if (best < 0) {
    double lowest = 1e30;
    for (int lag = tmin; lag <= tmax; lag++)
      if (nd[lag] < lowest) {
        lowest = nd[lag];
        best = lag;
      }
    if (lowest > 0.5) return 0;
  }
  double period = Vertex(best, d[best - 1], d[best], d[best + 1]);
  // Refine over m periods: the dip near m x period pins the period m times finer.
  int room = (int)s.size() - w - 2;
  // A period of 100.3 with m = 16 is looked for around lag 1605; an error of 0.1 there is only
  // 0.00625 in the period.
  int m = std::min(16, (int)(room / period));
  if (m >= 2) {
    int centre = (int)lround(m * period);
    int lo = std::max(1, centre - 3), hi = std::min(room, centre + 3);
    int at = lo;
    double low = 1e300;
    std::vector<double> dd(hi - lo + 1);
    for (int lag = lo; lag <= hi; lag++) {
      dd[lag - lo] = Difference(s, lag, w);
      if (dd[lag - lo] < low) {
        low = dd[lag - lo];
        at = lag;
      }
    }
    // A minimum at the edge of the window is not bracketed by neighbours, so the first estimate
    // stays.
    if (at > lo && at < hi) period = Vertex(at, dd[at - 1 - lo], dd[at - lo], dd[at + 1 - lo]) / m;
  }
  return rate / period;
}

// In-place radix-2 FFT of n = 2^k complex values.
static void Fft(std::vector<double>& re, std::vector<double>& im) {
  size_t n = re.size();
  // Puts the values in bit-reversed order; j is i with its bits reversed. For n = 8, 1 swaps with
  // 4 and 3 with 6, and i < j keeps a pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; i++) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    double a = -2 * M_PI / len;
    for (size_t i = 0; i < n; i += len)
      for (size_t k = 0; k < len / 2; k++) {
        double c = cos(a * k), sn = sin(a * k);
        size_t p = i + k, q = i + k + len / 2;
        double tr = re[q] * c - im[q] * sn, ti = re[q] * sn + im[q] * c;
        // The q half goes first because it needs re[p] and im[p] before they change.
        re[q] = re[p] - tr;
        im[q] = im[p] - ti;
        re[p] += tr;
        im[p] += ti;
      }
  }
}

double PeakFrequency(const std::vector<float>& s, int rate, double lo_hz, double hi_hz,
                     double* relative_db) {
  size_t len = 1;
  while (len * 2 <= s.size() && len < 16384) len *= 2;
  // On this return *relative_db is not written.
  if (len < 256) return 0;
  // Hann window, zero-padded four times for a finer grid.
  size_t n = len * 4;
  std::vector<double> re(n, 0.0), im(n, 0.0);
  for (size_t i = 0; i < len; i++) re[i] = s[i] * (0.5 - 0.5 * cos(2 * M_PI * i / (len - 1)));
  Fft(re, im);
  std::vector<double> mag(n / 2);
  for (size_t i = 0; i < n / 2; i++) mag[i] = sqrt(re[i] * re[i] + im[i] * im[i]);
  double bin = (double)rate / n;
  // The bounds keep at - 1 and at + 1 inside mag for the interpolation below.
  size_t lo = std::max<size_t>(1, (size_t)(lo_hz / bin)), hi = std::min(n / 2 - 2, (size_t)(hi_hz / bin) + 1);
  size_t at = lo;
  for (size_t i = lo; i <= hi; i++)
    if (mag[i] > mag[at]) at = i;
  double strongest = 0;
  // Compared with the whole spectrum except bin 0, so 0 dB means the range holds the strongest
  // component.
  for (size_t i = 1; i < n / 2; i++) strongest = std::max(strongest, mag[i]);
  if (relative_db) *relative_db = ToDb(mag[at] / (strongest > 0 ? strongest : 1));
  if (at == lo || at == hi) return 0;  // no peak inside the range, only its slope
  // A parabola fits the window's peak better in logarithms; 1e-12 keeps log finite for an empty
  // bin.
  double a = log(mag[at - 1] + 1e-12), b = log(mag[at] + 1e-12), c = log(mag[at + 1] + 1e-12);
  return Vertex((double)at, a, b, c) * bin;
}
