// The sound effects of dat/a: synthesised at 22050 Hz, 16-bit mono.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "assetgen.h"
#include "sound_synth.h"

static const int RATE = 22050;

static Signal Silence(double seconds) { return Signal((size_t)(seconds * RATE), 0.0f); }

static double Hz(double midi) { return 440.0 * pow(2.0, (midi - 69.0) / 12.0); }

// A struck metal bar: a few inharmonic partials, the high ones dying first.
static void AddChime(Signal& s, double f, double amp, double tau, int start) {
  static const double ratio[] = {1.0, 2.756, 5.404, 8.933};
  static const double gain[] = {1.0, 0.45, 0.22, 0.1};
  for (int j = 0; j < 4; j++) {
    if (f * ratio[j] > RATE * 0.45) continue;
    AddDecayingSine(s, f * ratio[j], amp * gain[j], tau / (1.0 + j * 0.8), RATE, start);
  }
}

// Pickup chime: three quick rising glassy notes.
static Signal Crystal() {
  Signal s = Silence(0.55);
  const double notes[] = {88, 92, 95};  // E6 G#6 B6
  for (int i = 0; i < 3; i++) AddChime(s, Hz(notes[i]), 0.5, 0.22 - i * 0.03, (int)(i * 0.045 * RATE));
  AddDecayingSine(s, Hz(100), 0.12, 0.12, RATE, (int)(0.09 * RATE));
  FadeEnds(s, 8, 600);
  Normalise(s, 0.85f);
  return s;
}

// Artifact chime: a low bell with a major chord blooming over it.
static Signal Crystal2() {
  Signal s = Silence(1.1);
  AddChime(s, Hz(60), 0.7, 0.55, 0);
  AddDecayingSine(s, Hz(48), 0.35, 0.5, RATE, 0);
  const double chord[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; i++) AddChime(s, Hz(chord[i]), 0.3, 0.4, (int)((0.04 + i * 0.06) * RATE));
  // A soft shimmer of beating sines.
  for (size_t i = 0; i < s.size(); i++) {
    double t = (double)i / RATE;
    s[i] += 0.06f * SineCycles(Hz(96) * t) * SineCycles(3.0 * t) * ExpDecay(t, 0.35);
  }
  FadeEnds(s, 8, 2000);
  Normalise(s, 0.9f);
  return s;
}

// Reward tone: a soft two-note rise on a rounded square.
static Signal Tone() {
  Signal s = Silence(0.42);
  OnePole lp;
  lp.SetCutoff(2500, RATE);
  for (size_t i = 0; i < s.size(); i++) {
    double t = (double)i / RATE;
    double f = t < 0.12 ? Hz(84) : Hz(91);
    double tt = t < 0.12 ? t : t - 0.12;
    float env = AttackRamp(tt, 0.005) * ExpDecay(tt, t < 0.12 ? 0.2 : 0.12);
    float v = 0.5f * SquareCycles(f * t, 0.5) + 0.5f * SineCycles(f * t);
    s[i] = lp.Low(v * env);
  }
  FadeEnds(s, 8, 400);
  Normalise(s, 0.8f);
  return s;
}

// A blow landing: a falling thump with a short noise crack.
static Signal EnemyHit() {
  Signal s = Silence(0.2);
  AssetRandom rng(0x4e17);
  OnePole lp;
  lp.SetCutoff(3000, RATE);
  double ph = 0;
  for (size_t i = 0; i < s.size(); i++) {
    double t = (double)i / RATE;
    double f = 80 + 260 * exp(-t / 0.03);
    ph += f / RATE;
    float body = SineCycles(ph) * ExpDecay(t, 0.06);
    float crack = lp.Low(NoiseValue(rng)) * ExpDecay(t, 0.015);
    s[i] = SoftClip(1.6f * body + 1.2f * crack);
  }
  FadeEnds(s, 4, 300);
  Normalise(s, 0.9f);
  return s;
}

// The player is hurt: a crack of noise and a high snap, then a buzzy falling cry, so
// the hit cuts through a fight's volleys from its first milliseconds.
static Signal PlayerHurt() {
  Signal s = Silence(0.3);
  AssetRandom rng(0xbad);
  OnePole lp;
  lp.SetCutoff(1800, RATE);
  double ph = 0, ph2 = 0, snap = 0;
  for (size_t i = 0; i < s.size(); i++) {
    double t = (double)i / RATE;
    double f = 150 + 500 * exp(-t / 0.09);
    ph += f / RATE;
    ph2 += f * 1.5 / RATE;
    snap += 1300.0 / RATE;
    float buzz = 0.6f * SawCycles(ph) + 0.3f * SquareCycles(ph2, 0.3);
    float env = AttackRamp(t, 0.001) * ExpDecay(t, 0.3);
    float body = lp.Low(SoftClip(2.0f * buzz * env));
    float crack = (0.2f * NoiseValue(rng) + 0.8f * SquareCycles(snap, 0.5)) * ExpDecay(t, 0.025);
    s[i] = body * 0.6f + crack * AttackRamp(t, 0.0005);
  }
  FadeEnds(s, 4, 500);
  Normalise(s, 0.9f);
  return s;
}

// The shield throws a shot back: a high metallic ping.
static Signal ShieldHit() {
  Signal s = Silence(0.25);
  double carrier = 1568, ratio = 3.5;
  for (size_t i = 0; i < s.size(); i++) {
    double t = (double)i / RATE;
    double index = 2.5 * ExpDecay(t, 0.03);
    float mod = SineCycles(carrier * ratio * t);
    s[i] = SineCycles(carrier * t + index * mod / (2 * SYNTH_PI)) * ExpDecay(t, 0.07) *
           AttackRamp(t, 0.002);
  }
  AddDecayingSine(s, 2093, 0.3, 0.05, RATE, 0);
  FadeEnds(s, 4, 300);
  Normalise(s, 0.8f);
  return s;
}

// Monster volleys, from a light pip to a menacing roar. Each fits the gap the game keeps
// between two of its kind.
struct ShotVoice {
  double seconds;
  double f_start, f_end, sweep_tau;  // pitch sweep
  int wave;                          // 0 sine, 1 square, 2 saw, 3 triangle
  double noise;                      // noise share
  double noise_cut;                  // noise low-pass Hz
  double decay;                      // amplitude decay seconds
  double sub;                        // sub-octave share
  double fm;                         // vibrato depth (ratio) and its rate
  double fm_rate;
  int repeats;                       // pulses in the sound
  double drive;                      // saturation
  double tone_cut;                   // low-pass of the whole, Hz
};

static float Wave(int w, double ph) {
  switch (w) {
    case 1: return SquareCycles(ph, 0.5);
    case 2: return SawCycles(ph);
    case 3: return TriangleCycles(ph);
    default: return SineCycles(ph);
  }
}

static Signal ShotSound(const ShotVoice& v, uint32_t seed) {
  Signal s = Silence(v.seconds);
  AssetRandom rng(seed);
  OnePole nl;
  nl.SetCutoff(v.noise_cut, RATE);
  OnePole tone_lp;
  tone_lp.SetCutoff(v.tone_cut, RATE);
  double ph = 0, sub = 0;
  double pulse = v.seconds / v.repeats;
  for (size_t i = 0; i < s.size(); i++) {
    double t = (double)i / RATE;
    double tp = fmod(t, pulse);
    double f = v.f_end + (v.f_start - v.f_end) * exp(-tp / v.sweep_tau);
    f *= 1.0 + v.fm * SineCycles(v.fm_rate * t);
    ph += f / RATE;
    sub += f * 0.5 / RATE;
    float tone = Wave(v.wave, ph) * (float)(1.0 - v.noise) + (float)v.sub * SineCycles(sub);
    float n = nl.Low(NoiseValue(rng)) * (float)v.noise * 2.0f;
    float env = AttackRamp(tp, 0.003) * ExpDecay(tp, v.decay) * ExpDecay(t, v.seconds * 0.8);
    s[i] = tone_lp.Low(SoftClip((float)v.drive * (tone + n) * env));
  }
  FadeEnds(s, 4, (int)(0.02 * RATE));
  Normalise(s, 0.85f);
  return s;
}

static const ShotVoice shot_voices[11] = {
  // seconds f_start f_end tau  wave noise ncut  decay sub  fm    fmr  rep drive cut
  {0.09, 1400, 700, 0.02, 0, 0.0, 4000, 0.03, 0.0, 0.0, 0, 1, 1.0, 6000},     // 0 light pip
  {0.22, 1100, 520, 0.03, 3, 0.03, 2500, 0.04, 0.0, 0.0, 0, 2, 1.0, 3500},    // 1 double pew
  {0.55, 300, 900, 0.25, 0, 0.06, 1800, 0.3, 0.2, 0.06, 14, 1, 1.1, 3000},    // 2 swirling ring
  {0.26, 880, 440, 0.03, 3, 0.04, 2500, 0.05, 0.1, 0.0, 0, 3, 1.0, 3500},     // 3 spread
  {0.45, 1800, 300, 0.12, 3, 0.05, 3000, 0.2, 0.2, 0.02, 30, 1, 1.2, 3500},   // 4 scissors and beam
  {0.05, 1900, 1200, 0.01, 1, 0.3, 6000, 0.015, 0.0, 0.0, 0, 1, 1.0, 7000},   // 5 rapid tick
  {0.6, 400, 55, 0.1, 0, 0.35, 1200, 0.35, 0.5, 0.0, 0, 1, 1.6, 2500},       // 6 heavy boom
  {0.5, 700, 150, 0.1, 2, 0.1, 2000, 0.3, 0.3, 0.05, 23, 1, 1.5, 2500},       // 7 roar
  {0.55, 110, 55, 0.2, 1, 0.05, 800, 0.4, 0.6, 0.08, 11, 1, 1.6, 1000},       // 8 dark growl
  {0.2, 900, 200, 0.04, 3, 0.25, 3500, 0.05, 0.2, 0.0, 0, 1, 1.1, 4500},      // 9 crack
  {0.32, 90, 40, 0.1, 0, 0.3, 500, 0.25, 0.7, 0.1, 9, 1, 2.0, 900},           // 10 deep rumble
};


// The circuit's release: a blast whose boom and hiss show its power.
static Signal CircuitRelease() {
  Signal s = Silence(1.0);
  AssetRandom rng(0x5e1ea5e);
  StateVariable sv;
  double ph = 0;
  for (size_t i = 0; i < s.size(); i++) {
    double t = (double)i / RATE;
    sv.Set(300 + 6000 * exp(-t / 0.12), RATE, 1.2);
    float lo;
    sv.Step(NoiseValue(rng), &lo, nullptr, nullptr);
    double f = 40 + 120 * exp(-t / 0.08);
    ph += f / RATE;
    float boom = SineCycles(ph) * ExpDecay(t, 0.25);
    float zap = SineCycles(ph * 11.0) * ExpDecay(t, 0.05) * 0.3f;
    s[i] = SoftClip(2.0f * (0.9f * lo * ExpDecay(t, 0.3) + boom + zap)) * AttackRamp(t, 0.002);
  }
  FadeEnds(s, 4, 3000);
  Normalise(s, 0.95f);
  return s;
}

// A hum that loops without a seam: every component makes whole cycles in the loop.
// base_hz and the wobble rates are multiples of 1 / seconds.
struct HumVoice {
  double seconds;
  int partials[6];      // harmonics of base_hz
  double amps[6];
  double base_hz;
  double wobble_hz;     // amplitude wobble
  double shimmer_hz;    // a high voice beating against itself
};

// The partials start at scattered phases: started together they would all rise at once
// where the loop wraps, a tick once a loop.
static Signal Hum(const HumVoice& h, uint32_t seed) {
  int n = (int)lround(h.seconds * RATE);
  Signal s(n, 0.0f);
  AssetRandom rng(seed);
  double ph[9];
  for (double& p : ph) p = rng.Unit();
  // The swells crest where the loop wraps, so its last moments are as loud as its first
  // (on a swell's slope the wrap is heard as a step in level, once a loop).
  ph[6] = 0.25;
  ph[8] = 0.25;
  for (int i = 0; i < n; i++) {
    double t = (double)i / RATE;
    double v = 0;
    for (int j = 0; j < 6; j++) v += h.amps[j] * SineCycles(h.partials[j] * h.base_hz * t + ph[j]);
    v *= 0.75 + 0.25 * SineCycles(h.wobble_hz * t + ph[6]);
    v += 0.12 * SineCycles(h.shimmer_hz * t + ph[7]) * (0.5 + 0.5 * SineCycles(h.wobble_hz * 2 * t + ph[8]));
    s[i] = (float)v;
  }
  Normalise(s, 0.7f);
  return s;
}

// The charge's rising layer: a Shepard glide, tones an octave apart that each rise one
// octave over the loop under a fixed bell of loudness (centred at 800 Hz, in octaves), so
// the pitch seems to climb for ever. Each tone ends the loop on the next one's frequency
// and phase, so the loop wraps without a seam.
static Signal RisingLayer(double seconds) {
  int n = (int)lround(seconds * RATE);
  Signal s(n, 0.0f);
  const double F0 = 27.5, LN2 = 0.6931471805599453;
  double start_phase[10];
  start_phase[0] = 0.25;
  for (int k = 1; k < 10; k++)  // where tone k-1 ends its loop
    start_phase[k] = fmod(start_phase[k - 1] + F0 * pow(2.0, k - 1) * seconds / LN2, 1.0);
  for (int i = 0; i < n; i++) {
    double u = (double)i / n, v = 0;
    for (int k = 0; k < 10; k++) {
      double f = F0 * pow(2.0, k + u);
      if (f > 10000) continue;
      double oct = log2(f / 800.0);
      double ph = start_phase[k] + F0 * pow(2.0, k) * seconds * (pow(2.0, u) - 1) / LN2;
      v += exp(-oct * oct / (2 * 0.8 * 0.8)) * SineCycles(ph);
    }
    s[i] = (float)v;
  }
  Normalise(s, 0.7f);
  return s;
}

// How loud each effect sits beside the music: the level of its loudest 100 ms and the
// ceiling of its peaks, dB below full scale. The music runs at about -19 dB through the
// mixer; a heavy fight layers four to eight of these over it, so together they sit a
// little over the music and eight at once still leave room before the mixer clips. The
// player's hurt cue stands well over the monsters' shots, so a hit is never missed.
struct EffectLevel {
  const char* name;
  double loudness, ceiling;
};
static const EffectLevel levels[] = {
  {"crystal", -22.6, -18.5},      {"crystal2", -20.6, -17.5},   {"tone", -22.6, -18.5},
  {"enemyhit", -21.6, -17.5},     {"playerhurt", -14, -13}, {"shieldhit", -24.6, -19.5},
  {"mons0shot", -24.6, -19.5},    {"mons1shot", -23.6, -18.5},  {"mons2shot", -23.6, -18.5},
  {"mons3shot", -23.6, -18.5},    {"mons4shot", -23.6, -18.5},  {"mons5shot", -26.6, -21.5},
  {"mons6shot", -21.6, -17.5},    {"mons7shot", -22.6, -18.5},  {"mons8shot", -23.6, -19.5},
  {"mons9shot", -24.6, -19.5},    {"mons10shot", -23.6, -18.5}, {"circuitrelease", -19.6, -16.5},
  {"circuitcharge", -26, -19}, {"circuitrecover", -28, -21},
};

static bool WriteEffect(const std::string& a, const char* name, Signal s) {
  for (const EffectLevel& l : levels) {
    if (strcmp(l.name, name)) continue;
    RemoveDc(s);
    SetLevel(s, RATE, l.loudness, l.ceiling);
    return WriteWav(a + name + ".wav", s, RATE);
  }
  fprintf(stderr, "assetgen: no level for %s\n", name);
  return false;
}

bool GenerateSounds(const std::string& dat) {
  const std::string a = dat + "/a/";
  bool ok = true;
  ok = WriteEffect(a, "crystal", Crystal()) && ok;
  ok = WriteEffect(a, "crystal2", Crystal2()) && ok;
  ok = WriteEffect(a, "tone", Tone()) && ok;
  ok = WriteEffect(a, "enemyhit", EnemyHit()) && ok;
  ok = WriteEffect(a, "playerhurt", PlayerHurt()) && ok;
  ok = WriteEffect(a, "shieldhit", ShieldHit()) && ok;
  for (int k = 0; k <= 10; k++) {
    char name[32];
    snprintf(name, sizeof name, "mons%dshot", k);
    ok = WriteEffect(a, name, ShotSound(shot_voices[k], 0x5100u + (uint32_t)k)) && ok;
  }
  ok = WriteEffect(a, "circuitrelease", CircuitRelease()) && ok;
  // Charge: a bright hum, 1 s loop at 55 Hz with its harmonics and a 4 Hz throb.
  const HumVoice charge = {1.0, {2, 3, 4, 6, 8, 12}, {0.5, 0.3, 0.35, 0.15, 0.12, 0.05}, 55.0,
                           4.0, 1762.0};
  // Refill: a low, slow hum, 2 s loop at 36.5 Hz with a 1.5 Hz swell.
  const HumVoice recover = {2.0, {1, 2, 3, 5, 7, 9}, {0.6, 0.45, 0.2, 0.12, 0.06, 0.03}, 36.5,
                            1.5, 880.5};
  // Over it the rising layer, so the charge is heard climbing, not only growing louder.
  Signal charging = Hum(charge, 0xc4a6), rising = RisingLayer(charge.seconds);
  for (size_t i = 0; i < charging.size(); i++) charging[i] = 0.8f * charging[i] + 0.55f * rising[i];
  ok = WriteEffect(a, "circuitcharge", charging) && ok;
  ok = WriteEffect(a, "circuitrecover", Hum(recover, 0x4ec0)) && ok;
  return ok;
}
