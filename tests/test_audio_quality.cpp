// The sound as a player hears it: every melodic instrument in tune at the notes its
// piece plays, effects without an offset and hums that loop without a tick, and music
// and effects in balance, without clipping, in the game's own mix.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio.h"
#ifdef VANTOREL_HAVE_XMP
#include "soundcheck.h"
#endif

#ifdef VANTOREL_HAVE_XMP

namespace {

const double RATE = 22050;

// A tone of harmonics 1..n of f, with copies detuned by the given factors.
std::vector<float> Tone(double f, double seconds, int harmonics, std::vector<double> copies = {1.0}) {
  std::vector<float> s((size_t)(seconds * RATE));
  for (size_t i = 0; i < s.size(); i++) {
    double t = i / RATE, v = 0;
    for (double c : copies)
      for (int h = 1; h <= harmonics; h++) v += sin(2 * M_PI * f * c * h * t + h) / h;
    s[i] = (float)(0.2 * v / copies.size());
  }
  return s;
}

// The measurements first: they must see the faults the files are checked for.
TEST(SoundMeasures, FundamentalFindsPitchesOffTheGrid) {
  struct Case {
    double hz;
    int harmonics;
    std::vector<double> copies;
    double cents, within;  // from the tempered note
  } cases[] = {
    {110.0, 12, {1.0}, 0, 1},                                  // in tune
    {440.0 * pow(2, 30 / 1200.0), 8, {1.0}, 30, 1},            // 30 cents sharp
    {41.2 * pow(2, -12 / 1200.0), 20, {1.0}, -12, 1},          // low bass, flat
    {1318.5, 3, {1.0}, 0, 1},                                   // high lead
    // Two copies about the note: heard at their mean, in tune.
    {65.41, 16, {pow(2, -7 / 1200.0), pow(2, 7 / 1200.0)}, 0, 1},
    // One copy on the note and one 2 Hz above it (the old grit bass): heard sharp.
    {65.41, 16, {1.0, 67.41 / 65.41}, 26, 8},
  };
  for (const Case& c : cases) {
    std::vector<float> s = Tone(c.hz, 0.7, c.harmonics, c.copies);
    double got = Fundamental(s, (int)RATE, 30, 2500);
    ASSERT_GT(got, 0) << c.hz;
    double m = 69 + 12 * log2(got / 440.0);
    EXPECT_NEAR(Cents(got, MidiHz(lround(m))), c.cents, c.within) << c.hz << " Hz, heard " << got;
  }
  EXPECT_EQ(Fundamental(std::vector<float>(8000, 0.0f), (int)RATE, 30, 2500), 0) << "silence";
}

TEST(SoundMeasures, StruckTonesAreMeasuredByTheirStrongestPartial) {
  // A bell: partials at 1, 2.76 and 5.4 times its note, the note strongest.
  std::vector<float> s((size_t)(0.5 * RATE));
  double f = 587.33 * pow(2, 8 / 1200.0);
  for (size_t i = 0; i < s.size(); i++) {
    double t = i / RATE;
    s[i] = (float)(exp(-t / 0.6) * (0.5 * sin(2 * M_PI * f * t) + 0.3 * sin(2 * M_PI * 2.76 * f * t) +
                                    0.1 * sin(2 * M_PI * 5.4 * f * t)));
  }
  EXPECT_NEAR(Cents(PeakFrequency(s, (int)RATE, 40, 5000, nullptr), 587.33), 8, 1.0);
}

TEST(SoundMeasures, LoopSeamsShowWhereTheWaveBreaks) {
  std::vector<float> whole, broken;
  for (int i = 0; i < 2205; i++) whole.push_back((float)(0.5 * sin(2 * M_PI * 10 * i / 2205.0 + 1)));
  for (int i = 0; i < 2205; i++) broken.push_back((float)(0.5 * sin(2 * M_PI * 10.3 * i / 2205.0 + 1)));
  Seam a = LoopSeam(whole), b = LoopSeam(broken);
  EXPECT_LT(a.step_rank, 0.9);
  EXPECT_LT(a.bend_rank, 0.99);
  EXPECT_GT(b.step_rank, 0.99) << "10.3 cycles in the loop jump where it wraps";
}

// ---- the files -----------------------------------------------------------------------

TEST(SoundTuning, EveryMelodicInstrumentIsInTuneAtEveryNoteItPlays) {
  for (const char* path : music_tracks) {
    std::vector<PitchReading> readings;
    ASSERT_TRUE(ModulePitches(path, &readings)) << path;
    EXPECT_GE(readings.size(), 3u) << path << ": its melodic instruments";
    for (const PitchReading& r : readings) {
      SCOPED_TRACE(std::string(path) + " " + r.instrument + " near MIDI " + std::to_string(r.midi));
      ASSERT_GT(r.measured_hz, 0) << "no pitch heard";
      EXPECT_LE(fabs(r.cents), 5.0) << r.measured_hz << " Hz";
    }
  }
}

const char* const effect_names[] = {
  "crystal", "crystal2", "tone", "enemyhit", "playerhurt", "shieldhit", "mons0shot",
  "mons1shot", "mons2shot", "mons3shot", "mons4shot", "mons5shot", "mons6shot",
  "mons7shot", "mons8shot", "mons9shot", "mons10shot", "circuitrelease", "circuitcharge",
  "circuitrecover"};

TEST(SoundEffects, NoEffectCarriesAnOffset) {
  for (const char* n : effect_names) {
    Wav w;
    ASSERT_TRUE(ReadWav(std::string("dat/a/") + n + ".wav", &w)) << n;
    EXPECT_LT(fabs(MeanOf(w.s)), 0.002) << n;
  }
}

// A looped hum wraps from its last sample to its first like any other step of it, and
// at the same level: its last 100 ms within half a decibel of its first.
TEST(SoundEffects, HumsLoopWithoutASeam) {
  for (const char* n : {"circuitcharge", "circuitrecover"}) {
    Wav w;
    ASSERT_TRUE(ReadWav(std::string("dat/a/") + n + ".wav", &w)) << n;
    size_t tenth = w.s.size() > 2205 ? 2205 : w.s.size();
    EXPECT_NEAR(RmsDb(w.s, w.s.size() - tenth), RmsDb(w.s, 0, tenth), 0.5) << n;
    Seam s = LoopSeam(w.s);
    EXPECT_LT(s.step_rank, 0.9) << n << ": the wrap steps " << s.step;
    EXPECT_LT(s.bend_rank, 0.99) << n << ": the wave bends where it wraps";
  }
}

// The charge is heard climbing: over the hum, its rising layer's strongest tone between
// 700 and 1700 Hz is higher in each of the first three quarters of the loop than in the
// one before (in the last, the next tone up takes over, as it does where the loop wraps).
TEST(SoundEffects, TheChargeHumClimbs) {
  Wav w;
  ASSERT_TRUE(ReadWav("dat/a/circuitcharge.wav", &w));
  size_t quarter = w.s.size() / 4;
  double last = 0;
  for (int q = 0; q < 3; q++) {
    std::vector<float> part(w.s.begin() + q * quarter, w.s.begin() + (q + 1) * quarter);
    double hz = PeakFrequency(part, w.rate, 700, 1700, nullptr);
    EXPECT_GT(hz, last * 1.08) << "quarter " << q;
    last = hz;
  }
}

// A hit on the player is heard in any fight: at least 6 dB over the loudest monster shot,
// and struck, not swelling: its first 20 ms louder than the 100 ms that follow them.
TEST(SoundEffects, TheHurtCueStandsOverTheShots) {
  Wav hurt;
  ASSERT_TRUE(ReadWav("dat/a/playerhurt.wav", &hurt));
  double loudest_shot = -200;
  for (int k = 0; k <= 9; k++) {
    Wav w;
    ASSERT_TRUE(ReadWav("dat/a/mons" + std::to_string(k) + "shot.wav", &w)) << k;
    loudest_shot = std::max(loudest_shot, RmsDb(w.s));
  }
  EXPECT_GE(RmsDb(hurt.s), loudest_shot + 6);
  const size_t ms = (size_t)hurt.rate / 1000;
  ASSERT_GT(hurt.s.size(), 140 * ms);
  EXPECT_GE(RmsDb(hurt.s, 0, 20 * ms), RmsDb(hurt.s, 40 * ms, 140 * ms) + 1.5) << "the attack";
}

// Where a piece loops, through the game's own mixer and the game's restart at the
// piece's main section, its level carries on: within 3 dB in the 2 s on either side.
TEST(SoundMix, EveryPieceLoopsAtAnEvenLevel) {
  for (const char* path : music_tracks) {
    double before, after;
    ASSERT_TRUE(MusicLoopLevels(path, &before, &after)) << path;
    EXPECT_NEAR(after, before, 3.0) << path;
  }
}

double BothDb(const MixRender& r) {
  std::vector<float> both = r.left;
  both.insert(both.end(), r.right.begin(), r.right.end());
  return RmsDb(both);
}

// The pieces fights happen to: exploration, artifact rooms, the seal, the bosses.
const int fight_tracks[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12};

// At the default volume (where the quieter and farther effects fall silent) and at full
// volume (where every one plays).
TEST(SoundMix, EffectsSitJustOverTheMusicInAFight) {
  std::vector<MixEvent> fight = BusyFight(40, 1234);
  for (int master : {64, 128}) {
    MixRender fx;
    ASSERT_TRUE(RenderGameMix("", fight, 40, master, &fx)) << "the mixer on SDL's disk driver";
    if (master == 128) {
      EXPECT_GT(fx.busy_channels, 2.5) << "a busy fight";
    }
    double effects = BothDb(fx);
    for (int t : fight_tracks) {
      MixRender music;
      ASSERT_TRUE(RenderGameMix(music_tracks[t], {}, 40, master, &music));
      double over = effects - BothDb(music);
      EXPECT_GE(over, 0.0) << music_tracks[t] << " at volume " << master;
      EXPECT_LE(over, 3.0) << music_tracks[t] << " at volume " << master;
    }
  }
}

// The final fight with the Agate Knife is the climax: as loud through the game's mix as
// any boss's piece, and with more drum strokes a second.
TEST(SoundMix, TheFinalFightIsTheLoudestAndBusiest) {
  auto level = [](const char* path) {
    MixRender r;
    EXPECT_TRUE(RenderGameMix(path, {}, 60, 128, &r));
    return BothDb(r);
  };
  double final_db = level(music_tracks[12]), final_drums = DrumHitsPerSecond(music_tracks[12]);
  for (int t : {7, 8, 9, 10}) {
    EXPECT_GE(final_db, level(music_tracks[t]) - 0.2) << music_tracks[t];
    EXPECT_GT(final_drums, DrumHitsPerSecond(music_tracks[t])) << music_tracks[t];
  }
}

// The worst a fight can bring: the eight loudest effects started together, again and
// again through a whole piece, at full volume.
TEST(SoundMix, EightLoudestEffectsOverAnyPieceDoNotClip) {
  for (const char* path : music_tracks) {
    double seconds = ModuleSeconds(path);
    ASSERT_GT(seconds, 60) << path;
    std::vector<MixEvent> barrage = LoudestBarrage("dat/a", seconds, 1.5);
    ASSERT_EQ(barrage.size() % 8, 0u);
    MixRender r;
    ASSERT_TRUE(RenderGameMix(path, barrage, seconds, 128, &r));
    EXPECT_EQ(r.clipped, 0) << path;
  }
}

}  // namespace

#endif  // VANTOREL_HAVE_XMP
