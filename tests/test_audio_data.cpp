// The generated sound: every effect of dat/a and every module of dat/m, read back by the
// mixer and by an independent module reader; and the module writers' tuning.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio.h"

#ifdef VANTOREL_HAVE_XMP
#include <xmp.h>
#endif

// The writers are part of assetgen, not of the game; they are compiled in here to be
// checked on small songs of known pitch.
#include "../tools/assetgen/tracker_write.cpp"

namespace {

// A file that cannot be opened comes back as an empty vector, just like an empty file, so callers
// have to check the size before they index into it.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> b;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return b;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  fclose(f);
  return b;
}

// ---- effects -----------------------------------------------------------------------

struct EffectCase {
  // The bare file stem; the test puts "dat/a/" before it and ".wav" after it.
  const char* name;
  int max_ms;  // longest it may last (the volleys: the gap the game keeps after them)
  bool loop;   // the circuit hums loop and must not click where they wrap
};

const EffectCase effects[] = {
  {"crystal", 1000, false},      {"crystal2", 1200, false},     {"tone", 1000, false},
  {"enemyhit", 1000, false},     {"playerhurt", 1000, false},   {"shieldhit", 1000, false},
  {"mons0shot", 200, false},     {"mons1shot", 500, false},     {"mons2shot", 1000, false},
  {"mons3shot", 500, false},     {"mons4shot", 900, false},     {"mons5shot", 60, false},
  {"mons6shot", 1000, false},    {"mons7shot", 600, false},     {"mons8shot", 700, false},
  {"mons9shot", 242, false},     {"mons10shot", 1000, false},   {"circuitrelease", 1500, false},
  {"circuitcharge", 4000, true}, {"circuitrecover", 4000, true},
};

// Each WAV is read through SDL, which hands back raw bytes. One pass over the samples gathers the
// loudest value and the largest step between neighbours, and the checks on silence and looping
// rest on those two numbers. A file that fails to load ends the whole test, since there would be
// no buffer to scan.
TEST(AudioData, EveryEffectIsA22kHzWavThatSounds) {
  for (const EffectCase& e : effects) {
    std::string path = std::string("dat/a/") + e.name + ".wav";
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &buf, &len), nullptr) << path << ": " << SDL_GetError();
    EXPECT_EQ(spec.freq, 22050) << path;
    EXPECT_EQ(spec.format, AUDIO_S16LSB) << path;
    EXPECT_EQ(spec.channels, 1) << path;
    // SDL counts bytes, and a mono 16-bit sample takes two of them.
    int n = (int)(len / 2);
    const Sint16* s = (const Sint16*)buf;
    int peak = 0, max_step = 0;
    for (int i = 0; i < n; i++) {
      peak = abs(s[i]) > peak ? abs(s[i]) : peak;
      if (i > 0) max_step = abs(s[i] - s[i - 1]) > max_step ? abs(s[i] - s[i - 1]) : max_step;
    }
    // More than 220 samples, which is about 10 ms.
    EXPECT_GT(n, 22050 / 100) << path;
    // The division drops the fraction, so a limit holds up to the next whole millisecond: with
    // 242, a sound of 5358 samples (242.99 ms) passes and one of 5359 (243.04 ms) does not.
    EXPECT_LE(n * 1000 / 22050, e.max_ms) << path;
    // The loudest sample has to exceed 1024, a thirty-second of full scale.
    EXPECT_GT(peak, 32768 / 32) << path << " is (nearly) silent";
    if (e.loop) {
      // Where the loop wraps, the step from the last sample to the first is no bigger
      // than the steps inside the sound.
      EXPECT_LE(abs(s[0] - s[n - 1]), max_step) << path;
    }
    SDL_FreeWAV(buf);
  }
}

// ---- modules -----------------------------------------------------------------------

enum { MOD, S3M, XM };

// Goes by the last dot and ignores case. A path with no dot or another extension gives -1, which
// the header test reports as a failure, while the switch in the format test has no case for it and
// passes over it.
int FormatOf(const char* path) {
  const char* dot = strrchr(path, '.');
  if (!dot) return -1;
  if (!strcasecmp(dot, ".mod")) return MOD;
  if (!strcasecmp(dot, ".s3m")) return S3M;
  if (!strcasecmp(dot, ".xm")) return XM;
  return -1;
}

TEST(AudioData, EveryTrackHasTheHeaderOfItsExtension) {
  for (const char* path : music_tracks) {
    std::vector<uint8_t> b = ReadAll(path);
    // 1084 bytes is a MOD header with its tag, and the furthest offset read below. The assertion
    // stops the test before a short or unreadable file is indexed past its end.
    ASSERT_GT(b.size(), 1084u) << path;
    switch (FormatOf(path)) {
      case MOD:
        // The tag follows the title (20 bytes), 31 sample headers of 30 bytes, the song length and
        // restart bytes, and 128 orders: 20 + 930 + 2 + 128 = 1080.
        EXPECT_EQ(memcmp(&b[1080], "M.K.", 4), 0) << path;
        break;
      case S3M:
        EXPECT_EQ(memcmp(&b[44], "SCRM", 4), 0) << path;
        EXPECT_EQ(b[0x1D], 16) << path;
        break;
      case XM:
        EXPECT_EQ(memcmp(&b[0], "Extended Module: ", 17), 0) << path;
        // The version is stored low byte first, so 1.04 lies in the file as 04 01; the shift binds
        // tighter than the "or".
        EXPECT_EQ(b[58] | b[59] << 8, 0x0104) << path;
        break;
      default:
        ADD_FAILURE() << path << " has no module extension";
    }
  }
}

TEST(AudioData, EveryTrackLoadsInTheMixer) {
  // Has to be set before the audio is opened, because SDL picks its driver then. The 1 replaces a
  // value already in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
  OpenAudio();
  // The mixer reports how many times it has been opened, so 0 here means the open failed, and a
  // count above 1 means an earlier one was never closed.
  ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
  for (const char* path : music_tracks) {
    Mix_Music* m = Mix_LoadMUS(path);
    ASSERT_NE(m, nullptr) << path << ": " << Mix_GetError();
    // With -1 the music repeats endlessly, so the next check cannot fail merely because a track
    // has ended.
    EXPECT_EQ(Mix_PlayMusic(m, -1), 0) << path;
    EXPECT_TRUE(Mix_PlayingMusic()) << path;
    Mix_HaltMusic();
    Mix_FreeMusic(m);
  }
  CloseAudio();
}

#ifdef VANTOREL_HAVE_XMP

TEST(AudioData, EveryTrackReadsAsItsFormatWithinTheMixersLimits) {
  for (const char* path : music_tracks) {
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module(ctx, (char*)path), 0) << path;
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    const xmp_module* m = mi.mod;
    // The type is free text in which the format's tag may stand among other words, so the checks
    // search for the tag instead of comparing the whole string.
    std::string type = m->type;
    switch (FormatOf(path)) {
      case MOD:
        EXPECT_NE(type.find("M.K."), std::string::npos) << path << ": " << type;
        EXPECT_EQ(m->chn, 4) << path;
        EXPECT_LE(m->smp, 31) << path;
        for (int i = 0; i < m->smp; i++) EXPECT_FALSE(m->xxs[i].flg & XMP_SAMPLE_16BIT) << path;
        break;
      case S3M:
        EXPECT_NE(type.find("S3M"), std::string::npos) << path << ": " << type;
        EXPECT_GE(m->chn, 4) << path;
        EXPECT_LE(m->chn, 32) << path;
        break;
      case XM:
        EXPECT_NE(type.find("XM"), std::string::npos) << path << ": " << type;
        EXPECT_GE(m->chn, 4) << path;
        EXPECT_LE(m->chn, 32) << path;
        EXPECT_EQ(m->chn % 2, 0) << path;
        for (int i = 0; i < m->smp; i++) EXPECT_TRUE(m->xxs[i].flg & XMP_SAMPLE_16BIT) << path;
        break;
    }
    EXPECT_GE(m->ins, 3) << path << ": a band, not a beep";
    // Sustained instruments loop without a click: the step from the loop's last sample
    // back to its first is no bigger than the steps inside the loop.
    for (int i = 0; i < m->smp; i++) {
      const xmp_sample& s = m->xxs[i];
      // Only looped samples matter, and a loop shorter than two samples has no inner step to
      // measure the wrap against.
      if (!(s.flg & XMP_SAMPLE_LOOP) || s.lpe - s.lps < 2) continue;
      bool wide = s.flg & XMP_SAMPLE_16BIT;
      // Indexes by sample, not by byte, at the width the flag names, and widens to int so that
      // differences cannot overflow.
      auto at = [&](int j) { return wide ? ((const int16_t*)s.data)[j] : ((const int8_t*)s.data)[j]; };
      int max_step = 0;
      for (int j = s.lps + 1; j < s.lpe; j++) max_step = std::max(max_step, abs(at(j) - at(j - 1)));
      // The loop end is exclusive, so its last sample is at lpe - 1. The extra 1 leaves room for
      // rounding to whole sample values.
      EXPECT_LE(abs(at(s.lps) - at(s.lpe - 1)), max_step + 1) << path << " sample " << s.name;
    }
    xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
}

// Plays each track through to where it repeats: at least a minute, back to the start of
// its main section (past an intro of one order, which the XM files also name as their
// restart position), and sounding all along (no silent stretch of 5 s).
TEST(AudioData, EveryTrackLastsAMinuteAndLoopsPastItsIntro) {
  // A low rate is enough, as only times, positions and rough loudness are measured.
  const int rate = 8000;
  for (const char* path : music_tracks) {
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module(ctx, (char*)path), 0) << path;
    ASSERT_EQ(xmp_start_player(ctx, rate, XMP_FORMAT_MONO), 0) << path;
    xmp_frame_info fi;
    // Asked before any frame is played: the total, in milliseconds, comes from the scan xmp makes
    // of the module, and is compared below with the time actually played.
    xmp_get_frame_info(ctx, &fi);
    EXPECT_GE(fi.total_time, 60000) << path;
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    const std::string name(path);
    // The pieces that open with an intro; the others start in their main section.
    bool intro = false;
    for (const char* with_intro : {"ICEFRONT", "cave.xm", "tovra", "rpg_bat1", "amblight", "FINALBAT"})
      intro = intro || name.find(with_intro) != std::string::npos;
    const int main_section = intro ? 1 : 0;
    // The length check keeps size() - 3 from wrapping round on a very short name.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".xm") == 0) {
      EXPECT_EQ(mi.mod->rst, main_section) << path << ": the restart position";
    }
    double seconds = 0, window_peak = 0, quiet_run = 0, longest_quiet = 0;
    int frames = 0;
    bool looped = false;
    // The frame limit ends a track that never reports a loop; looped then stays false and the
    // check after the loop fails.
    while (frames < 1000000 && xmp_play_frame(ctx) == 0) {
      xmp_get_frame_info(ctx, &fi);
      // The count first rises on the frame that opens the second pass. Its position is therefore
      // where the track came back to, and its time is left out of the sum.
      if (fi.loop_count > 0) {
        looped = true;
        EXPECT_EQ(fi.pos, main_section) << path << " loops to its main section";
        EXPECT_EQ(fi.row, 0) << path;
        break;
      }
      const int16_t* s = (const int16_t*)fi.buffer;
      window_peak = 0;
      // The buffer size is in bytes, two for each mono sample.
      for (int i = 0; i < fi.buffer_size / 2; i++) window_peak = fmax(window_peak, abs(s[i]));
      double dt = (double)fi.frame_time / 1e6;
      // One frame that reaches 200 ends the quiet run. At 20 ms a frame, 250 quiet frames in a row
      // would make the 5 s that fail.
      quiet_run = window_peak < 200 ? quiet_run + dt : 0;
      longest_quiet = fmax(longest_quiet, quiet_run);
      seconds += dt;
      frames++;
    }
    EXPECT_TRUE(looped) << path;
    EXPECT_GE(seconds, 60.0) << path;
    EXPECT_NEAR(seconds * 1000, fi.total_time, 1000) << path;
    EXPECT_LT(longest_quiet, 5.0) << path;
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
}

// ---- the writers' tuning ------------------------------------------------------------

std::string TempModule(const std::vector<uint8_t>& bytes, const char* ext) {
  char tmpl[] = "/tmp/vantorel-module-XXXXXX";
  // mkstemp needs the six X's at the very end of the name, so the extension is added afterwards by
  // renaming. The caller deletes the file.
  int fd = mkstemp(tmpl);
  // EXPECT, not ASSERT, because ASSERT returns without a value and cannot stand in a function that
  // returns one.
  EXPECT_GE(fd, 0);
  close(fd);
  std::string path = std::string(tmpl) + ext;
  rename(tmpl, path.c_str());
  FILE* f = fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

// A looped sine that sounds MIDI `root` at the format's rate for it.
TrackerInstrument SineInstrument(TrackerFormat format, double rate, int root) {
  TrackerInstrument ins;
  ins.name = "sine";
  // The rate goes through GridRate twice: this first value only fixes the loop's length, and once
  // that is rounded the rate is worked out again from it.
  ins.rate = GridRate(format, rate);
  ins.root = root;
  double f = 440.0 * pow(2.0, (root - 69) / 12.0);
  int cycles = 40;
  // Forty whole cycles fill the loop, so the sine wraps without a break. At 22050 Hz and root 60
  // (261.63 Hz) that is 3371 samples, made even as 3372, for which the exact rate is about 22055
  // Hz.
  int len = (int)lround(cycles * ins.rate / f);
  len += len & 1;
  ins.rate = f * len / cycles;  // the exact rate this loop sounds `root` at
  ins.rate = GridRate(format, ins.rate);
  for (int i = 0; i < len; i++) ins.pcm.push_back((float)(0.8 * sin(2 * M_PI * cycles * i / len)));
  ins.loop_start = 0;
  ins.loop_length = len;
  return ins;
}

// The frequency of a rendered note, from its zero crossings.
double RenderedFrequency(const std::string& path, double seconds) {
  xmp_context ctx = xmp_create_context();
  // A module that does not load gives -1 and a render with too few crossings gives 0; both are far
  // outside the caller's tolerance, so they show up as a wrong pitch.
  if (xmp_load_module(ctx, (char*)path.c_str()) != 0) return -1;
  const int rate = 44100;
  xmp_start_player(ctx, rate, XMP_FORMAT_MONO);
  xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
  std::vector<int16_t> pcm;
  xmp_frame_info fi;
  // Renders a tenth of a second more than asked, to make up for the stretch skipped at the start.
  while ((double)pcm.size() / rate < seconds + 0.1 && xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &fi);
    const int16_t* s = (const int16_t*)fi.buffer;
    pcm.insert(pcm.end(), s, s + fi.buffer_size / 2);
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  // Skip the first tenth of a second, count upward crossings over `seconds`.
  int first = -1, last = -1, count = 0;
  for (size_t i = rate / 10 + 1; i < pcm.size() && i < (size_t)(rate / 10 + seconds * rate); i++) {
    // A sine rises through zero once a cycle, so counting one direction counts cycles.
    if (pcm[i - 1] < 0 && pcm[i] >= 0) {
      if (first < 0) first = (int)i;
      last = (int)i;
      count++;
    }
  }
  if (count < 2) return 0;
  // There is one period fewer than there are crossings. At 440 Hz over one second, 440 crossings
  // span 439 periods in about 44000 samples, and 439 * 44100 / 44000 gives 440 again.
  return (double)(count - 1) * rate / (last - first);
}

TEST(AudioTrackerWriter, NotesSoundAtTheirPitchInEveryFormat) {
  struct Case {
    TrackerFormat format;
    const char* ext;
    double rate;
    // The note at which the sample plays at its own rate, and the note the pattern asks for. They
    // differ in each case, so the writer has to transpose.
    int root, note;
  } cases[] = {
    {FORMAT_MOD, ".mod", 16574.27, 60, 69}, {FORMAT_MOD, ".mod", 16574.27, 48, 45},
    {FORMAT_MOD, ".mod", 12000, 72, 64},    {FORMAT_S3M, ".s3m", 22050, 60, 69},
    {FORMAT_S3M, ".s3m", 22050, 36, 40},    {FORMAT_S3M, ".s3m", 30000, 84, 81},
    {FORMAT_XM, ".xm", 24000, 60, 69},      {FORMAT_XM, ".xm", 24000, 36, 45},
    {FORMAT_XM, ".xm", 11025, 72, 76},
  };
  for (const Case& c : cases) {
    TrackerSong song;
    song.title = "pitch";
    song.channels = 4;
    song.channel_pan = {128, 128, 128, 128};
    song.instruments.push_back(SineInstrument(c.format, c.rate, c.root));
    int lo, hi;
    NoteRange(c.format, song.instruments[0], &lo, &hi);
    ASSERT_GE(c.note, lo);
    ASSERT_LE(c.note, hi);
    TrackerPattern p;
    p.channels = 4;
    p.rows = 64;
    p.cells.resize(64 * 4);
    p.At(0, 0).note = (uint8_t)c.note;
    // Instruments are numbered from 1 in a cell, so this is instruments[0].
    p.At(0, 0).instrument = 1;
    p.At(0, 0).volume = 64;
    song.patterns.push_back(p);
    song.order = {0};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildModule(c.format, song, &bytes));
    std::string path = TempModule(bytes, c.ext);
    // Note 69 is 440 Hz and twelve notes halve or double it, so note 45 should give 110 Hz. The
    // ratio may be off by 0.004, slightly more than a sixteenth of a semitone (about 0.0036).
    double expected = 440.0 * pow(2.0, (c.note - 69) / 12.0);
    double got = RenderedFrequency(path, 1.0);
    // Within a sixteenth of a semitone (MOD tunes in eighths).
    EXPECT_NEAR(got / expected, 1.0, 0.004) << c.ext << " root " << c.root << " note " << c.note
                                            << ": " << got << " Hz for " << expected;
    unlink(path.c_str());
  }
}

TEST(AudioTrackerWriter, SamplesAndLoopsReadBackAsWritten) {
  for (TrackerFormat format : {FORMAT_MOD, FORMAT_S3M, FORMAT_XM}) {
    TrackerSong song;
    song.title = "samples";
    song.channels = 4;
    TrackerInstrument ins;
    ins.name = "ramp";
    ins.rate = GridRate(format, 16574.27);
    // A ramp through the whole range, with a loop in its middle.
    for (int i = 0; i < 1000; i++) ins.pcm.push_back((float)(-1.0 + 2.0 * i / 999));
    // Start and length are in samples; xmp reports start and exclusive end, hence the 800 expected
    // below. Both are even, as MOD stores them in two-byte words.
    ins.loop_start = 200;
    ins.loop_length = 600;
    song.instruments.push_back(ins);
    TrackerPattern p;
    p.channels = 4;
    p.rows = 64;
    p.cells.resize(64 * 4);
    song.patterns.push_back(p);
    song.order = {0};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildModule(format, song, &bytes));
    std::string path = TempModule(bytes, format == FORMAT_MOD ? ".mod" : format == FORMAT_S3M ? ".s3m" : ".xm");
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module(ctx, (char*)path.c_str()), 0) << format;
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    const xmp_sample& s = mi.mod->xxs[0];
    EXPECT_EQ(s.len, 1000) << format;
    EXPECT_EQ(s.lps, 200) << format;
    EXPECT_EQ(s.lpe, 800) << format;
    EXPECT_TRUE(s.flg & XMP_SAMPLE_LOOP) << format;
    // Both ends, one point inside the loop, and the pair in the middle where the ramp crosses from
    // just below zero to just above it, which would expose a mix-up of signed and unsigned
    // samples.
    for (int i : {0, 1, 250, 499, 500, 998, 999}) {
      double want = -1.0 + 2.0 * i / 999;
      double got = (s.flg & XMP_SAMPLE_16BIT) ? ((const int16_t*)s.data)[i] / 32767.0
                                               : ((const int8_t*)s.data)[i] / 127.0;
      // Just under two steps of an 8-bit sample, so the one tolerance serves both widths.
      EXPECT_NEAR(got, want, 1.0 / 64) << "format " << format << " sample " << i;
    }
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    unlink(path.c_str());
  }
}

TEST(AudioTrackerWriter, RefusesWhatTheFormatCannotHold) {
  TrackerSong song;
  song.title = "too much";
  song.channels = 5;
  TrackerPattern p;
  p.channels = 5;
  p.rows = 64;
  p.cells.resize(64 * 5);
  song.patterns.push_back(p);
  song.order = {0};
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(BuildModule(FORMAT_MOD, song, &bytes)) << "MOD has four channels";
  EXPECT_FALSE(BuildModule(FORMAT_XM, song, &bytes)) << "XM channels come in pairs";
  // A note the sample cannot reach.
  song.channels = 4;
  // The pattern's own channel count and cells have to follow the song's, or the old width would
  // still be in play. The fresh cells are empty.
  song.patterns[0].channels = 4;
  song.patterns[0].cells.assign(64 * 4, TrackerCell());
  TrackerInstrument ins;
  ins.rate = GridRate(FORMAT_MOD, 16574.27);
  ins.root = 60;
  ins.pcm.assign(100, 0.0f);
  song.instruments.push_back(ins);
  int lo, hi;
  NoteRange(FORMAT_MOD, ins, &lo, &hi);
  // Both ends count, so a difference of 35 is 36 notes.
  EXPECT_EQ(hi - lo, 35) << "three octaves";
  song.patterns[0].At(0, 0).note = (uint8_t)(hi + 1);
  song.patterns[0].At(0, 0).instrument = 1;
  EXPECT_FALSE(BuildModule(FORMAT_MOD, song, &bytes));
  // The same song with its note one lower is accepted, which shows that the note alone caused the
  // refusal.
  song.patterns[0].At(0, 0).note = (uint8_t)hi;
  EXPECT_TRUE(BuildModule(FORMAT_MOD, song, &bytes));
  // An order that names no pattern.
  song.order = {0, 3};
  // The song holds only pattern 0, so order 3 points past the end of the list.
  EXPECT_FALSE(BuildModule(FORMAT_S3M, song, &bytes));
}

#endif  // VANTOREL_HAVE_XMP

}  // namespace
