// Small synthesiser for the sound effects and the instruments of the music: oscillators,
// noise, envelopes, filters and a 16-bit WAV writer. Signals are float vectors in -1..1.
#ifndef VANTOREL_SOUND_SYNTH_H
#define VANTOREL_SOUND_SYNTH_H

#include <stdint.h>

#include <string>
#include <vector>

#include "assetgen.h"

typedef std::vector<float> Signal;

const double SYNTH_PI = 3.14159265358979323846;

// sin(2 pi x) from a table; x in cycles, any sign.
float SineCycles(double x);
// Naive waveforms of phase x in cycles (for effects; the instruments use AddPartials).
float SawCycles(double x);
float SquareCycles(double x, double duty);
float TriangleCycles(double x);

// White noise in -1..1.
inline float NoiseValue(AssetRandom& rng) { return (float)(rng.Unit() * 2.0 - 1.0); }

// One-pole low-pass and high-pass with a cut-off in Hz.
struct OnePole {
  float a = 0, z = 0;
  void SetCutoff(double hz, double rate);
  float Low(float x) { z += a * (x - z); return z; }
  float High(float x) { return x - Low(x); }
};

// Chamberlin state-variable filter: low, band and high outputs of one step.
struct StateVariable {
  float f = 0.1f, damp = 1.0f, low = 0, band = 0;
  void Set(double hz, double rate, double q);
  void Step(float x, float* lo, float* bp, float* hi);
};

// Envelope pieces. Attack ramps 0..1 over a seconds; ExpDecay is exp(-t / tau).
float AttackRamp(double t, double a);
float ExpDecay(double t, double tau);
// Linear fades of n samples at both ends (no click at the start or the end).
void FadeEnds(Signal& s, int fade_in, int fade_out);
// Scales so that the largest magnitude is peak.
void Normalise(Signal& s, float peak);
float PeakOf(const Signal& s);
// Takes out any offset: the mean, spread along the sound's own envelope so that its
// silent ends stay silent.
void RemoveDc(Signal& s);
// RMS of the loudest 100 ms (or of the whole sound if shorter), dB below full scale.
double LoudestDb(const Signal& s, int rate);
// Scales s so that its loudest 100 ms sit at `loudness` dB, then holds every peak under
// `ceiling` dB with a smoothly varying gain (no clipping, no clicks).
void SetLevel(Signal& s, int rate, double loudness, double ceiling);
// Soft saturation.
inline float SoftClip(float x) { return x / (1.0f + (x < 0 ? -x : x)); }

// Mono 16-bit PCM WAV.
std::vector<uint8_t> WavBytes(const Signal& s, int rate);
bool WriteWav(const std::string& path, const Signal& s, int rate);

// Steady partials with a whole number of periods every `period` samples: their sum
// repeats exactly every `period` samples, so a loop of that length has no seam.
struct Partial {
  int64_t cycles;  // periods per `period` samples
  float amp;
  float phase;     // cycles
};
// Adds the sum, times weight (sample index -> gain, or nullptr for 1), over [begin, end).
void AddPartials(Signal& out, int64_t period, const std::vector<Partial>& parts, int begin,
                 int end, const Signal* weight);
// Adds one decaying sine of freq Hz: amp * exp(-t / tau), starting at sample `start`.
void AddDecayingSine(Signal& out, double freq, double amp, double tau, double rate, int start);

#endif
