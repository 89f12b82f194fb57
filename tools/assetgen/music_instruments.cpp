// The instruments of the music, synthesised. Sustained ones are additive: every partial
// makes a whole number of cycles in the loop, so the loop has no seam; their attack
// starts brighter and settles into the looped spectrum before the loop begins.
#include <math.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "music_compose.h"
#include "sound_synth.h"

static double MidiHz(double m) { return 440.0 * pow(2.0, (m - 69.0) / 12.0); }

static double BaseRate(TrackerFormat format, bool drum) {
  if (format == FORMAT_MOD) return 16574.27;  // note C-3 plays the sample at its own rate
  if (format == FORMAT_S3M) return drum ? 22050 : 22050;
  return drum ? 22050 : 24000;
}

bool IsDrum(InstrumentKind k) { return k >= INS_KICK; }

struct ToneSpec {
  double attack, settle, loop;  // seconds
  int max_harmonic;
  double tilt;         // harmonic n has amplitude n^-tilt
  double odd, even;    // gains of odd and even harmonics (the fundamental counts as odd)
  double bright;       // the attack's spectrum is tilted by this much less
  int voices;          // detuned copies, spread evenly about the root
  double detune;       // cents between neighbouring copies
  double formant_hz, formant_gain, formant_width;
  double lowpass_hz;   // gentle roll-off of the steady spectrum
  double sustain;      // steady level after the attack peak
  double chiff;        // noise burst in the attack
  bool random_phase;
};

static const ToneSpec* ToneOf(InstrumentKind k) {
  //                                att   set   loop  maxh tilt odd even brt vo de   fHz   fg   fw    lp    sus  chf  rnd
  static const ToneSpec warm =     {0.35, 0.3, 1.0, 40, 1.0, 1, 1.0, 0.3, 3, 7, 0, 0, 1, 1800, 0.8, 0, true};
  static const ToneSpec glass =    {0.25, 0.4, 1.0, 16, 1.6, 1, 0.9, 0.6, 2, 8, 2400, 0.8, 900, 6000, 0.7, 0, true};
  static const ToneSpec choir =    {0.4, 0.3, 1.0, 30, 1.1, 1, 1.0, 0.2, 3, 7, 700, 2.5, 250, 2600, 0.85, 0, true};
  static const ToneSpec dark =     {0.5, 0.4, 2.0, 24, 0.9, 1, 0.3, 0.2, 3, 6, 0, 0, 1, 700, 0.9, 0, true};
  static const ToneSpec strings =  {0.2, 0.25, 1.0, 40, 1.0, 1, 1.0, 0.2, 2, 8, 1500, 1.2, 700, 3500, 0.85, 0.05, true};
  static const ToneSpec organ =    {0.02, 0.1, 0.5, 8, 0.8, 1, 1.0, 0.0, 1, 0, 0, 0, 1, 9000, 1.0, 0, false};
  static const ToneSpec sub =      {0.01, 0.15, 0.5, 4, 2.5, 1, 1.0, 1.0, 1, 0, 0, 0, 1, 900, 0.8, 0, false};
  static const ToneSpec pluckb =   {0.005, 0.35, 0.5, 24, 1.0, 1, 1.0, 0.9, 1, 0, 0, 0, 1, 500, 0.35, 0.02, false};
  static const ToneSpec grit =     {0.005, 0.2, 0.5, 30, 0.8, 1, 0.5, 0.4, 2, 12, 0, 0, 1, 1400, 0.7, 0.03, false};
  static const ToneSpec flute =    {0.06, 0.2, 0.5, 6, 2.2, 1, 0.6, 0.5, 1, 0, 0, 0, 1, 3000, 0.8, 0.12, false};
  static const ToneSpec square =   {0.01, 0.2, 0.5, 30, 1.0, 1, 0.05, 0.3, 2, 6, 0, 0, 1, 5000, 0.8, 0, false};
  static const ToneSpec brass =    {0.06, 0.25, 0.5, 30, 1.0, 1, 1.0, -0.6, 2, 5, 1200, 1.0, 600, 2600, 0.85, 0.03, false};
  static const ToneSpec saw =      {0.01, 0.2, 0.5, 40, 1.0, 1, 1.0, 0.3, 2, 8, 0, 0, 1, 4500, 0.75, 0, false};
  static const ToneSpec hollow =   {0.6, 0.6, 2.0, 12, 1.3, 1, 0.15, 0.2, 2, 5, 0, 0, 1, 1200, 0.9, 0, true};
  static const ToneSpec wind =     {0.8, 0.6, 2.0, 90, 0.3, 1, 1.0, 0.0, 3, 8, 1100, 3.0, 500, 2500, 0.9, 0, true};
  switch (k) {
    case INS_PAD_WARM: return &warm;
    case INS_PAD_GLASS: return &glass;
    case INS_PAD_CHOIR: return &choir;
    case INS_PAD_DARK: return &dark;
    case INS_STRINGS: return &strings;
    case INS_ORGAN: return &organ;
    case INS_BASS_SUB: return &sub;
    case INS_BASS_PLUCK: return &pluckb;
    case INS_BASS_GRIT: return &grit;
    case INS_LEAD_FLUTE: return &flute;
    case INS_LEAD_SQUARE: return &square;
    case INS_LEAD_BRASS: return &brass;
    case INS_LEAD_SAW: return &saw;
    case INS_DRONE_HOLLOW: return &hollow;
    case INS_WIND: return &wind;
    default: return nullptr;
  }
}

static double Smooth(double u) {
  if (u <= 0) return 0;
  if (u >= 1) return 1;
  return u * u * (3 - 2 * u);
}

// Offsets of the detuned copies in whole cycles per loop, and the loop that makes one
// step of them a whole cycle: copies sit symmetrically about the root, so the tone's
// pitch is the root's however wide the chorus. The loop grows (to at most 4 s) until the
// step is in cents what the tone asks for.
static std::vector<int64_t> CopyOffsets(const ToneSpec& ts, double f, double* loop_seconds,
                                        int64_t* cycles) {
  std::vector<int64_t> offsets;
  double seconds = ts.loop;
  // Even counts sit on half steps: offsets in units of half the neighbour distance.
  int halves = ts.voices % 2 ? 1 : 2;
  double ratio = pow(2.0, ts.detune / 1200.0) - 1.0;
  if (ts.voices > 1 && ratio > 0) {
    double unit_hz = f * ratio / halves;
    seconds = std::max(seconds, std::min(4.0, 1.0 / unit_hz));
  }
  int64_t k = std::max<int64_t>(1, llround(f * seconds));
  int64_t unit = std::max<int64_t>(1, llround(k * ratio / halves));
  for (int v = 0; v < ts.voices; v++) {
    int64_t step = halves == 1 ? v - (ts.voices - 1) / 2 : 2 * v - (ts.voices - 1);
    offsets.push_back(ts.voices > 1 && ratio > 0 ? step * unit : 0);
  }
  *loop_seconds = seconds;
  *cycles = k;
  return offsets;
}

static void SustainedTone(const ToneSpec& ts, double rate, int root, uint32_t seed,
                          TrackerInstrument* ins) {
  double f = MidiHz(root);
  double loop_seconds;
  int64_t k;
  std::vector<int64_t> offsets = CopyOffsets(ts, f, &loop_seconds, &k);
  int L = (int)llround((double)k * rate / f);
  L += L & 1;
  double f_real = (double)k * rate / L;
  int loop_start = (int)llround((ts.attack + ts.settle) * rate);
  loop_start += loop_start & 1;
  int n = loop_start + L;
  AssetRandom rng(seed);
  std::vector<Partial> steady, bright;
  for (int v = 0; v < ts.voices; v++) {
    int64_t offset = offsets[v];
    for (int h = 1; h <= ts.max_harmonic; h++) {
      double fh = f_real * h;
      if (fh > rate * 0.4) break;
      double g = (h % 2 ? ts.odd : ts.even) * pow((double)h, -ts.tilt);
      if (h == 1) g = 1.0;
      double lp = 1.0 / (1.0 + (fh / ts.lowpass_hz) * (fh / ts.lowpass_hz));
      double form = 1.0;
      if (ts.formant_hz > 0) {
        double d = (fh - ts.formant_hz) / ts.formant_width;
        form += ts.formant_gain * exp(-d * d);
        double d2 = (fh - ts.formant_hz * 1.7) / ts.formant_width;
        form += 0.5 * ts.formant_gain * exp(-d2 * d2);
      }
      float ph = ts.random_phase ? (float)rng.Unit() : 0.0f;
      // Detuned copies stay whole too: h x (k + offset) cycles every L samples.
      Partial p = {h * (k + offset), (float)(g * lp * form / ts.voices), ph};
      steady.push_back(p);
      Partial q = p;
      q.amp = (float)(g * pow((double)h, ts.bright) * form / ts.voices);
      bright.push_back(q);
    }
  }
  Signal out(n, 0.0f), w_steady(n), w_bright(n);
  int att = (int)(ts.attack * rate);
  for (int i = 0; i < n; i++) {
    double env;
    if (i < att) env = Smooth((double)i / att) * 0.6 + 0.4 * (double)i / att;
    else env = 1.0 - (1.0 - ts.sustain) * Smooth((double)(i - att) / (loop_start - att));
    double mix = i < att ? 1.0 : 1.0 - Smooth((double)(i - att) / (loop_start - att));
    if (i >= loop_start) {
      env = ts.sustain;
      mix = 0;
    }
    w_steady[i] = (float)(env * (1 - mix));
    w_bright[i] = (float)(env * mix);
  }
  AddPartials(out, L, steady, 0, n, &w_steady);
  AddPartials(out, L, bright, 0, loop_start, &w_bright);
  if (ts.chiff > 0) {
    OnePole hp;
    hp.SetCutoff(1500, rate);
    for (int i = 0; i < loop_start; i++) {
      double t = (double)i / rate;
      double win = 1.0 - Smooth((double)i / loop_start);
      out[i] += (float)(ts.chiff * hp.High(NoiseValue(rng)) * ExpDecay(t, 0.04) * win);
    }
  }
  // The first samples rise from silence so the note starts without a click.
  for (int i = 0; i < 16 && i < n; i++) out[i] *= i / 16.0f;
  Normalise(out, 0.95f);
  ins->pcm = out;
  ins->loop_start = loop_start;
  ins->loop_length = L;
}

// Struck tones: partials of given ratios dying away.
struct StruckSpec {
  double seconds;
  double ratio[6], amp[6], tau[6];
  double click;
};

static const StruckSpec* StruckOf(InstrumentKind k) {
  static const StruckSpec bell = {2.5, {1, 2.0, 2.76, 4.07, 5.4, 8.93}, {1, 0.5, 0.6, 0.25, 0.3, 0.1}, {1.6, 1.0, 0.9, 0.5, 0.4, 0.2}, 0};
  static const StruckSpec marimba = {1.0, {1, 3.93, 9.2, 0, 0, 0}, {1, 0.35, 0.1, 0, 0, 0}, {0.35, 0.08, 0.03, 0, 0, 0}, 0.1};
  static const StruckSpec musicbox = {1.6, {1, 2.0, 3.0, 5.2, 0, 0}, {1, 0.3, 0.25, 0.1, 0, 0}, {0.9, 0.5, 0.3, 0.15, 0, 0}, 0.05};
  static const StruckSpec glock = {1.5, {1, 2.76, 5.4, 8.93, 0, 0}, {1, 0.4, 0.2, 0.1, 0, 0}, {1.0, 0.4, 0.2, 0.1, 0, 0}, 0.05};
  switch (k) {
    case INS_BELL: return &bell;
    case INS_MARIMBA: return &marimba;
    case INS_MUSICBOX: return &musicbox;
    case INS_GLOCK: return &glock;
    default: return nullptr;
  }
}

static void StruckTone(const StruckSpec& s, double rate, int root, uint32_t seed, TrackerInstrument* ins) {
  double f = MidiHz(root);
  int n = (int)(s.seconds * rate);
  Signal out(n, 0.0f);
  for (int j = 0; j < 6; j++) {
    if (s.ratio[j] <= 0 || f * s.ratio[j] > rate * 0.4) continue;
    AddDecayingSine(out, f * s.ratio[j], s.amp[j], s.tau[j], rate, 0);
  }
  AssetRandom rng(seed);
  for (int i = 0; i < n && i < (int)(0.01 * rate); i++)
    out[i] += (float)(s.click * NoiseValue(rng) * (1.0 - i / (0.01 * rate)));
  FadeEnds(out, 8, (int)(0.1 * rate));
  Normalise(out, 0.95f);
  ins->pcm = out;
}

// A plucked string (Karplus-Strong), for the plucks and the piano-like keys, tuned to
// ring at exactly the root at the sample's rate: the loop is a delay line of n samples,
// the two-point average of the string's damping (half a sample) and a first-order
// all-pass for the fraction that is left.
static void PluckedTone(double rate, int root, double seconds, double damping, double bright,
                        uint32_t seed, TrackerInstrument* ins) {
  double f = MidiHz(root);
  double period = rate / f;
  int n = (int)floor(period - 1.0);
  if (n < 2) n = 2;
  double frac = period - 0.5 - n;  // 0.5 .. 1.5: the all-pass stays well behaved
  double c = (1.0 - frac) / (1.0 + frac);
  int total = (int)(seconds * rate);
  std::vector<double> y((size_t)total, 0.0);
  AssetRandom rng(seed);
  OnePole lp;
  lp.SetCutoff(f * bright, rate);
  int burst = n + 1;
  for (int i = 0; i < burst && i < total; i++) y[i] = lp.Low(NoiseValue(rng));
  double mean = 0;
  for (int i = 0; i < burst && i < total; i++) mean += y[i] / burst;
  for (int i = 0; i < burst && i < total; i++) y[i] -= mean;
  double ap_in = 0, ap_out = 0;
  for (int i = burst; i < total; i++) {
    double v = damping * 0.5 * (y[i - n] + y[i - n - 1]);
    ap_out = c * v + ap_in - c * ap_out;
    ap_in = v;
    y[i] = ap_out;
  }
  Signal out(y.begin(), y.end());
  FadeEnds(out, 8, (int)(0.15 * rate));
  Normalise(out, 0.95f);
  ins->pcm = out;
}

static void DrumSound(InstrumentKind k, double rate, uint32_t seed, TrackerInstrument* ins) {
  AssetRandom rng(seed);
  double seconds = 0.3;
  switch (k) {
    case INS_KICK: seconds = 0.35; break;
    case INS_KICK_HARD: seconds = 0.3; break;
    case INS_SNARE: seconds = 0.3; break;
    case INS_SNARE_TIGHT: seconds = 0.18; break;
    case INS_HAT: seconds = 0.06; break;
    case INS_OPENHAT: seconds = 0.35; break;
    case INS_TOM: seconds = 0.45; break;
    case INS_CLAP: seconds = 0.25; break;
    case INS_RIM: seconds = 0.06; break;
    case INS_SHAKER: seconds = 0.12; break;
    case INS_CRASH: seconds = 1.6; break;
    case INS_TIMPANI: seconds = 1.2; break;
    case INS_HEART: seconds = 0.6; break;
    case INS_METAL: seconds = 0.9; break;
    case INS_GONG: seconds = 3.0; break;
    default: break;
  }
  int n = (int)(seconds * rate);
  Signal out(n, 0.0f);
  StateVariable sv;
  OnePole lp, hp;
  double ph = 0;
  for (int i = 0; i < n; i++) {
    double t = (double)i / rate;
    float noise = NoiseValue(rng);
    float v = 0;
    switch (k) {
      case INS_KICK: {
        ph += (45 + 110 * exp(-t / 0.04)) / rate;
        v = SineCycles(ph) * ExpDecay(t, 0.15) + 0.3f * noise * ExpDecay(t, 0.004);
        break;
      }
      case INS_KICK_HARD: {
        ph += (50 + 180 * exp(-t / 0.025)) / rate;
        v = SoftClip(3.0f * SineCycles(ph) * ExpDecay(t, 0.12)) + 0.4f * noise * ExpDecay(t, 0.006);
        break;
      }
      case INS_SNARE:
      case INS_SNARE_TIGHT: {
        double tau = k == INS_SNARE ? 0.09 : 0.05;
        ph += (180 + 60 * exp(-t / 0.02)) / rate;
        sv.Set(k == INS_SNARE ? 3500 : 5000, rate, 0.8);
        float bp;
        sv.Step(noise, nullptr, &bp, nullptr);
        v = 0.6f * SineCycles(ph) * ExpDecay(t, 0.05) + 1.2f * bp * ExpDecay(t, tau);
        break;
      }
      case INS_HAT:
      case INS_OPENHAT:
      case INS_SHAKER: {
        hp.SetCutoff(k == INS_SHAKER ? 4000 : 7000, rate);
        double tau = k == INS_HAT ? 0.015 : k == INS_OPENHAT ? 0.12 : 0.04;
        double att = k == INS_SHAKER ? 0.02 : 0.0005;
        v = hp.High(noise) * ExpDecay(t, tau) * AttackRamp(t, att);
        break;
      }
      case INS_TOM: {
        ph += (85 + 60 * exp(-t / 0.08)) / rate;
        v = SineCycles(ph) * ExpDecay(t, 0.2) + 0.15f * noise * ExpDecay(t, 0.01);
        break;
      }
      case INS_CLAP: {
        double env = 0;
        for (int j = 0; j < 3; j++) env += ExpDecay(t - j * 0.011, 0.006) * (t >= j * 0.011);
        env += 0.6 * ExpDecay(t - 0.033, 0.07) * (t >= 0.033);
        sv.Set(1400, rate, 1.5);
        float bp;
        sv.Step(noise, nullptr, &bp, nullptr);
        v = (float)(2.0 * bp * env);
        break;
      }
      case INS_RIM: {
        v = (0.7f * SineCycles(1700 * t) + 0.3f * SineCycles(830 * t)) * ExpDecay(t, 0.012) +
            0.3f * noise * ExpDecay(t, 0.003);
        break;
      }
      case INS_CRASH: {
        hp.SetCutoff(3000, rate);
        float metal = SquareCycles(417 * t, 0.5) * SquareCycles(593 * t, 0.5) *
                      SquareCycles(871 * t, 0.5);
        v = hp.High(0.7f * noise + 0.3f * metal) * ExpDecay(t, 0.5) * AttackRamp(t, 0.002);
        break;
      }
      case INS_TIMPANI: {
        lp.SetCutoff(800, rate);
        ph += (73 + 8 * exp(-t / 0.05)) / rate;
        v = (SineCycles(ph) + 0.4f * SineCycles(ph * 1.5) + 0.2f * SineCycles(ph * 1.98)) *
                ExpDecay(t, 0.45) + 0.3f * lp.Low(noise) * ExpDecay(t, 0.02);
        break;
      }
      case INS_HEART: {
        // lub ... dub
        double t2 = t - 0.22;
        v = SineCycles(52 * t) * ExpDecay(t, 0.07) * AttackRamp(t, 0.01);
        if (t2 > 0) v += 0.7f * SineCycles(60 * t2) * ExpDecay(t2, 0.06) * AttackRamp(t2, 0.01);
        break;
      }
      case INS_METAL: {
        static const double r[] = {1, 1.47, 2.09, 2.56, 3.73};
        double f0 = 310;
        for (int j = 0; j < 5; j++) v += (float)(SineCycles(f0 * r[j] * t) * ExpDecay(t, 0.35 / (1 + j * 0.5)) / (1 + j * 0.4));
        v += 0.3f * noise * ExpDecay(t, 0.01);
        break;
      }
      case INS_GONG: {
        static const double r[] = {1, 1.52, 2.31, 2.94, 3.7};
        double f0 = 98 * (1 + 0.01 * exp(-t / 0.5));
        for (int j = 0; j < 5; j++) v += (float)(SineCycles(f0 * r[j] * t) * ExpDecay(t, 1.4 / (1 + j * 0.6)) / (1 + j * 0.3));
        v *= AttackRamp(t, 0.01);
        break;
      }
      default: break;
    }
    out[i] = v;
  }
  FadeEnds(out, 4, (int)(0.02 * rate));
  Normalise(out, 0.95f);
  ins->pcm = out;
}

static const char* const instrument_names[INS_COUNT] = {
  "warm pad", "glass pad", "choir", "dark pad", "strings", "organ", "sub bass", "pluck bass",
  "grit bass", "flute", "square lead", "brass", "saw lead", "hollow drone", "wind",
  "bell", "marimba", "music box", "pluck", "keys", "glockenspiel",
  "kick", "hard kick", "snare", "tight snare", "hat", "open hat", "tom", "clap", "rim",
  "shaker", "crash", "timpani", "heartbeat", "metal", "gong"};

TrackerInstrument MakeInstrument(InstrumentKind kind, TrackerFormat format, int root) {
  // The music of one run asks for the same instrument many times.
  static std::map<std::tuple<int, int, int>, TrackerInstrument> made;
  auto key = std::make_tuple((int)kind, (int)format, root);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  TrackerInstrument ins;
  ins.name = instrument_names[kind];
  ins.rate = GridRate(format, BaseRate(format, IsDrum(kind)));
  ins.root = IsDrum(kind) ? 60 : root;
  uint32_t seed = 0x1234567u + (uint32_t)kind * 7919u + (uint32_t)root * 31u;
  if (const ToneSpec* ts = ToneOf(kind)) {
    SustainedTone(*ts, ins.rate, ins.root, seed, &ins);
  } else if (const StruckSpec* ss = StruckOf(kind)) {
    StruckTone(*ss, ins.rate, ins.root, seed, &ins);
  } else if (kind == INS_PLUCK || kind == INS_PIANO) {
    bool keys = kind == INS_PIANO;
    PluckedTone(ins.rate, ins.root, keys ? 2.2 : 1.2, keys ? 0.9985 : 0.996, keys ? 10.0 : 6.0,
                seed, &ins);
  } else {
    DrumSound(kind, ins.rate, seed, &ins);
  }
  // The MOD format counts sample lengths in words.
  if (ins.pcm.size() % 2) ins.pcm.push_back(0.0f);
  made[key] = ins;
  return ins;
}
