/*
 * Builds sounds in float buffers from table-driven sines, simple waveforms, filters and envelopes,
 * then levels them and packs them as WAV bytes. SineCycles and AddPartials share one sine table,
 * filled on first use. Filters carry their state from sample to sample, so each stream needs its
 * own object, fed in order. Finished buffers go through RemoveDc, SetLevel and WriteWav in that
 * order, since removing the offset changes the peaks that SetLevel measures and limits.
 */
#include "sound_synth.h"

#include <math.h>

#include <algorithm>

enum { SINE_BITS = 16, SINE_SIZE = 1 << SINE_BITS };

static const float* SineTable() {
  static std::vector<float> table;
  if (table.empty()) {
    // The extra entry repeats the start of the cycle, so interpolation from the last index, 65535,
    // can still read t[i + 1].
    table.resize(SINE_SIZE + 1);
    for (int i = 0; i <= SINE_SIZE; i++) table[i] = (float)sin(2.0 * SYNTH_PI * i / SINE_SIZE);
  }
  return table.data();
}

float SineCycles(double x) {
  const float* t = SineTable();
  // Subtracting the floor also wraps negative phases forwards: -0.25 becomes 0.75, index 49152,
  // giving -1.
  double f = x - floor(x);
  double p = f * SINE_SIZE;
  int i = (int)p;
  float u = (float)(p - i);
  return t[i] + (t[i + 1] - t[i]) * u;
}

float SawCycles(double x) { return (float)(2.0 * (x - floor(x)) - 1.0); }

float SquareCycles(double x, double duty) { return x - floor(x) < duty ? 1.0f : -1.0f; }

float TriangleCycles(double x) {
  double f = x - floor(x);
  return (float)(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
}

void OnePole::SetCutoff(double hz, double rate) {
  a = (float)(1.0 - exp(-2.0 * SYNTH_PI * hz / rate));
}

void StateVariable::Set(double hz, double rate, double q) {
  double fc = hz < rate / 6 ? hz : rate / 6;  // stays stable
  // With fc held to a sixth of the rate, f is at most 2 sin(pi / 6) = 1. At 22050 Hz the limit is
  // 3675 Hz, so higher requests all sound alike.
  f = (float)(2.0 * sin(SYNTH_PI * fc / rate));
  damp = (float)(1.0 / (q > 0.5 ? q : 0.5));
}

void StateVariable::Step(float x, float* lo, float* bp, float* hi) {
  // The order matters: low takes the previous band, high the new low, and band the new high.
  low += f * band;
  float high = x - low - damp * band;
  band += f * high;
  if (lo) *lo = low;
  if (bp) *bp = band;
  if (hi) *hi = high;
}

float AttackRamp(double t, double a) {
  // Testing a first makes a zero-length attack start at full gain, even at t = 0.
  if (a <= 0 || t >= a) return 1.0f;
  if (t <= 0) return 0.0f;
  return (float)(t / a);
}

float ExpDecay(double t, double tau) { return t <= 0 ? 1.0f : (float)exp(-t / tau); }

void FadeEnds(Signal& s, int fade_in, int fade_out) {
  int n = (int)s.size();
  for (int i = 0; i < fade_in && i < n; i++) s[i] *= (float)i / fade_in;
  for (int i = 0; i < fade_out && i < n; i++) s[n - 1 - i] *= (float)i / fade_out;
}

float PeakOf(const Signal& s) {
  float p = 0;
  for (float v : s) p = fabsf(v) > p ? fabsf(v) : p;
  return p;
}

void Normalise(Signal& s, float peak) {
  float p = PeakOf(s);
  if (p <= 0) return;
  float k = peak / p;
  for (float& v : s) v *= k;
}

// Envelope: |s| through a 10 ms one-pole both ways.
static std::vector<double> Envelope(const Signal& s, int rate) {
  std::vector<double> e(s.size());
  double a = 1.0 - exp(-1.0 / (0.01 * rate)), z = 0;
  for (size_t i = 0; i < s.size(); i++) e[i] = z += a * (fabs((double)s[i]) - z);
  z = 0;
  // The backward pass offsets the lag of the forward one, so the envelope also rises ahead of a
  // sudden onset.
  for (size_t i = s.size(); i-- > 0;) e[i] = z += a * (e[i] - z);
  return e;
}

void RemoveDc(Signal& s) {
  if (s.empty()) return;
  std::vector<double> e = Envelope(s, 22050);
  double mean = 0, weight = 0;
  for (size_t i = 0; i < s.size(); i++) {
    // This stays a sum, not an average: sharing it out by e[i] / weight makes the subtracted parts
    // add up to exactly the whole offset.
    mean += s[i];
    weight += e[i];
  }
  if (weight <= 0) return;
  for (size_t i = 0; i < s.size(); i++) s[i] -= (float)(mean * e[i] / weight);
}

double LoudestDb(const Signal& s, int rate) {
  size_t w = std::min(s.size(), (size_t)(0.1 * rate));
  if (w == 0) return -200;
  double sum = 0, best = 0;
  for (size_t i = 0; i < s.size(); i++) {
    // A running sum of squares over the last w samples; best is updated only once the window is
    // full. Silence and empty input both give -200, which SetLevel takes as nothing to scale.
    sum += (double)s[i] * s[i];
    if (i >= w) sum -= (double)s[i - w] * s[i - w];
    if (i + 1 >= w) best = std::max(best, sum);
  }
  return best > 0 ? 10 * log10(best / w) : -200;
}

void SetLevel(Signal& s, int rate, double loudness, double ceiling) {
  double now = LoudestDb(s, rate);
  if (now <= -200) return;
  float k = (float)pow(10.0, (loudness - now) / 20);
  for (float& v : s) v *= k;
  // The gain each sample needs, its minimum over +-2 ms, then averaged over +-1 ms: every
  // average only takes values at or below what its own sample needs.
  double c = pow(10.0, ceiling / 20);
  int n = (int)s.size(), w = std::max(1, rate / 1000);
  std::vector<double> need(n), low(n), gain(n);
  // With a ceiling of -20 dB, c is 0.1, so a sample at 0.2 needs a gain of 0.5. Limiting follows
  // the loudness scaling, so a peaky sound can end below its loudness target.
  for (int i = 0; i < n; i++) need[i] = fabs(s[i]) > c ? c / fabs(s[i]) : 1.0;
  for (int i = 0; i < n; i++) {
    double m = 1.0;
    for (int j = std::max(0, i - 2 * w); j <= std::min(n - 1, i + 2 * w); j++) m = std::min(m, need[j]);
    low[i] = m;
  }
  for (int i = 0; i < n; i++) {
    double sum = 0;
    int count = 0;
    for (int j = std::max(0, i - w); j <= std::min(n - 1, i + w); j++, count++) sum += low[j];
    gain[i] = sum / count;
  }
  for (int i = 0; i < n; i++) s[i] = (float)(s[i] * gain[i]);
}

static void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) b.push_back((uint8_t)(v >> (8 * i)));
}

std::vector<uint8_t> WavBytes(const Signal& s, int rate) {
  std::vector<uint8_t> b;
  // Two bytes per sample; the RIFF size adds the 36 header bytes that follow its own field.
  uint32_t data = (uint32_t)s.size() * 2;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  PutLe(b, 36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(b, 16, 4);
  PutLe(b, 1, 2);  // PCM
  PutLe(b, 1, 2);  // mono
  PutLe(b, (uint32_t)rate, 4);
  PutLe(b, (uint32_t)rate * 2, 4);
  PutLe(b, 2, 2);
  PutLe(b, 16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  PutLe(b, data, 4);
  for (float v : s) {
    float c = v > 1 ? 1 : v < -1 ? -1 : v;
    int q = (int)lrintf(c * 32767.0f);
    PutLe(b, (uint32_t)(uint16_t)(int16_t)q, 2);
  }
  return b;
}

bool WriteWav(const std::string& path, const Signal& s, int rate) {
  return WriteBytes(path, WavBytes(s, rate));
}

void AddPartials(Signal& out, int64_t period, const std::vector<Partial>& parts, int begin,
                 int end, const Signal* weight) {
  if (end > (int)out.size()) end = (int)out.size();
  if (begin < 0) begin = 0;
  const float* t = SineTable();
  for (const Partial& p : parts) {
    if (p.amp == 0) continue;
    // Only the remainder matters, as whole cycles per sample leave the phase unchanged. With
    // period 100, cycles 3 and begin 50, acc starts at 150 % 100 = 50, half a cycle. The product
    // needs period squared to fit in 64 bits.
    int64_t step = p.cycles % period;
    if (step < 0) step += period;
    int64_t off = (int64_t)llround((p.phase - floor(p.phase)) * (double)period);
    int64_t acc = ((int64_t)begin % period * step + off) % period;
    for (int i = begin; i < end; i++) {
      // acc / period is the phase in cycles, kept exact in integers.
      int idx = (int)(((unsigned __int128)acc << SINE_BITS) / (uint64_t)period);
      float v = t[idx] * p.amp;
      out[i] += weight ? v * (*weight)[i] : v;
      acc += step;
      // Both acc and step are below period, so one subtraction is enough and idx stays inside the
      // table.
      if (acc >= period) acc -= period;
    }
  }
}

void AddDecayingSine(Signal& out, double freq, double amp, double tau, double rate, int start) {
  double k = exp(-1.0 / (tau * rate));
  double g = amp;
  double inc = freq / rate;
  double ph = 0;
  for (size_t i = (size_t)(start < 0 ? 0 : start); i < out.size(); i++) {
    out[i] += (float)(g * SineCycles(ph));
    ph += inc;
    if (ph >= 1) ph -= 1;
    g *= k;
    // Ends the loop once the tail is inaudible, sparing the rest of a long buffer.
    if (g < 1e-5) break;
  }
}
