// vantorel-soundcheck [--dat DIR] [--only pitch|effects|music|mix]
// Prints the measured figures of the game's sound: the tuning of every melodic
// instrument, the offset, seams and levels of the effects, the loudness of the music
// through the game's mixer, and the balance of music and effects in a heavy fight.
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio.h"
#include "soundcheck.h"

// Prints up to four tables of sound measurements: instrument pitch, effect files, music with its
// loop points, and music against effects in a fight. main first moves into a temporary folder
// whose dat entry links to the folder under test, because the sections open their files by paths
// relative to the working directory. The sections share no results, so each can run alone; the
// music and mix sections render through the game's mixer, the other two measure without it. The
// names below set the row order of the effects table.
static const char* const effect_names[] = {
  "crystal", "crystal2", "tone", "enemyhit", "playerhurt", "shieldhit", "mons0shot",
  "mons1shot", "mons2shot", "mons3shot", "mons4shot", "mons5shot", "mons6shot",
  "mons7shot", "mons8shot", "mons9shot", "mons10shot", "circuitrelease", "circuitcharge",
  "circuitrecover"};

static void Pitches() {
  printf("== instruments: each alone at the song's notes (cents from the nearest tempered note)\n");
  printf("%-28s %-13s %5s %9s %9s %7s\n", "module", "instrument", "note", "note Hz", "heard Hz", "cents");
  for (const char* path : music_tracks) {
    // Fresh for each track, since ModulePitches appends to the vector it is given.
    std::vector<PitchReading> r;
    if (!ModulePitches(path, &r)) {
      printf("%-28s does not load\n", path + 6);
      continue;
    }
    double worst = 0;
    for (const PitchReading& p : r) {
      printf("%-28s %-13s %5d %9.2f %9.2f %+7.1f%s\n", path + 6, p.instrument.c_str(), p.midi,
             p.expected_hz, p.measured_hz, p.cents, p.measured_hz > 0 ? "" : "  (no pitch)");
      // Readings are taken from the nearest tempered note, so a found pitch is at most about 50
      // cents off: 450 Hz reads as note 69, +38.9 cents. A note without a pitch counts as 1200,
      // which no real reading can reach, so it stands out in the summary line.
      worst = std::max(worst, p.measured_hz > 0 ? fabs(p.cents) : 1200.0);
    }
    printf("%-28s worst %.1f cents\n\n", path + 6, worst);
  }
}

static void Effects() {
  printf("== effects\n%-16s %7s %9s %8s %8s %s\n", "file", "seconds", "mean", "rms dB", "peak dB", "loop seam");
  for (const char* n : effect_names) {
    std::string path = std::string("dat/a/") + n + ".wav";
    Wav w;
    if (!ReadWav(path, &w)) {
      printf("%-16s unreadable\n", n);
      continue;
    }
    printf("%-16s %7.3f %+9.4f %8.1f %8.1f", n, (double)w.s.size() / w.rate, MeanOf(w.s), RmsDb(w.s),
           PeakDb(w.s));
    // The prefixes pick circuitcharge and circuitrecover; the second needs ten letters, as a
    // shorter "circuitre" would also take in circuitrelease.
    if (!strncmp(n, "circuitc", 8) || !strncmp(n, "circuitrec", 10)) {
      Seam s = LoopSeam(w.s);
      printf("  step %.4f (above %.1f%% of steps), bend above %.1f%%", s.step, 100 * s.step_rank,
             100 * s.bend_rank);
    }
    printf("\n");
  }
  printf("\n");
}

// Loudness of 4-second stretches of a render.
static void Stretches(const MixRender& r, double* lo, double* hi) {
  std::vector<double> db;
  // Four seconds in frames at the mix's rate of 22050, so this must change along with MIX_RATE.
  // Stretches do not overlap and a shorter tail is left out: a 10 s render gives 0-4 s and 4-8 s.
  // A render under 4 s gives none, and both results are then 0.
  size_t w = 4 * 22050;
  for (size_t at = 0; at + w <= r.left.size(); at += w) {
    std::vector<float> both(r.left.begin() + at, r.left.begin() + at + w);
    both.insert(both.end(), r.right.begin() + at, r.right.begin() + at + w);
    db.push_back(RmsDb(both));
  }
  std::sort(db.begin(), db.end());
  *lo = db.empty() ? 0 : db.front();
  *hi = db.empty() ? 0 : db.back();
}

// Joins the channels end to end so that the level covers the power of both; summing them into one
// signal would let opposite phases cancel.
static double BothDb(const MixRender& r) {
  std::vector<float> both = r.left;
  both.insert(both.end(), r.right.begin(), r.right.end());
  return RmsDb(both);
}

static void Music() {
  printf("== music through the game's mixer at full volume (one pass of each piece)\n");
  printf("%-28s %7s %8s %8s %13s %9s\n", "module", "seconds", "rms dB", "peak dB", "4 s stretches", "drums/s");
  for (const char* path : music_tracks) {
    // A long piece is rendered for its first 240 s only, while the drum rate in the same row is
    // counted over the whole pass.
    double secs = std::min(240.0, ModuleSeconds(path));
    MixRender r;
    // The render fails only when the mixer cannot be used, not when a piece fails to load, so the
    // other tracks would fail too and the whole section ends here.
    if (!RenderGameMix(path, {}, secs, 128, &r)) {
      printf("the mixer does not open on the disk driver\n");
      return;
    }
    std::vector<float> both = r.left;
    both.insert(both.end(), r.right.begin(), r.right.end());
    double lo, hi;
    Stretches(r, &lo, &hi);
    printf("%-28s %7.1f %8.1f %8.1f %6.1f..%5.1f %9.1f\n", path + 6, secs, RmsDb(both), PeakDb(both), lo, hi,
           DrumHitsPerSecond(path));
  }
  printf("\n== the loop: the level in the 2 s before the point where each piece loops and after it,\n"
         "   the longest silence within 0.5 s of it, and how late after the end the music starts\n"
         "   again; the mixer's own loop (back to order 0) and the game's (played once, started\n"
         "   again at its restart order on the next frame)\n");
  printf("%-28s %26s   %40s\n", "", "the mixer's loop", "the game's loop");
  printf("%-28s %6s %6s %6s %6s   %5s %6s %6s %6s %6s %6s\n", "module", "before", "after", "diff",
         "silent", "order", "before", "after", "diff", "silent", "late");
  for (const char* path : music_tracks) {
    LoopSeamReading mixer, game;
    // The mixer's reading also renders the game's loop to find where the first pass ends, so a
    // full row costs three renders.
    if (!MusicLoopSeam(path, MUSIC_MIXER_LOOP, &mixer) || !MusicLoopSeam(path, MUSIC_GAME_LOOP, &game)) {
      printf("%-28s not measured\n", path + 6);
      continue;
    }
    printf("%-28s %6.1f %6.1f %+6.1f %6.1f   %5d %6.1f %6.1f %+6.1f %6.1f %6.1f\n", path + 6,
           mixer.before_db, mixer.after_db, mixer.after_db - mixer.before_db, mixer.silent_ms,
           game.restart_order, game.before_db, game.after_db, game.after_db - game.before_db,
           game.silent_ms, game.late_ms);
  }
  printf("   (dB through the game's mixer at full volume; silent and late in ms)\n\n");
}

static void Mix() {
  // The fight at the default volume 64 (where effects whose level falls to the master
  // volume's offset are not played) and at full volume.
  std::vector<MixEvent> fight = BusyFight(60, 1234);
  for (int master : {64, 128}) {
    // The effects are rendered once per volume without music, and that level is compared with
    // every track below.
    MixRender fx;
    RenderGameMix("", fight, 60, master, &fx);
    double fx_db = BothDb(fx);
    printf("== a heavy fight, 60 s, through the game's mixer at volume %d: %d of %zu effects played, "
           "%.1f channels sound on average\n", master, fx.effects_played, fight.size(), fx.busy_channels);
    printf("%-28s %9s %10s %8s %9s\n", "module", "music dB", "effects dB", "diff dB", "clipped");
    // Fights happen to the exploration music, in artifact rooms, with the seal, at bosses.
    for (int t : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12}) {
      MixRender music, both;
      RenderGameMix(music_tracks[t], {}, 60, master, &music);
      // This render serves only the clipping figure; the levels come from the separate renders,
      // and a positive difference means the effects are louder than the music.
      RenderGameMix(music_tracks[t], fight, 60, master, &both);
      double m = BothDb(music);
      // Clipped samples are counted in both channels, hence twice the frames: 60 s is 1323000
      // frames or 2646000 samples, so 2646 clipped ones print as 0.100%.
      printf("%-28s %9.1f %10.1f %+8.1f %8.3f%%\n", music_tracks[t] + 6, m, fx_db, fx_db - m,
             100.0 * both.clipped / (2.0 * both.left.size()));
    }
    printf("\n");
  }
  printf("== the eight loudest effects at once, every 1.5 s for 60 s, at full volume\n");
  // Rounds start at 0.05 s, 1.55 s and so on up to 58.55 s, which makes 40 rounds.
  std::vector<MixEvent> barrage = LoudestBarrage("dat/a", 60, 1.5);
  for (size_t i = 0; i < 8 && i < barrage.size(); i++) printf("  %s\n", barrage[i].path.c_str());
  // Index -1 is the run without music, the baseline for the tracks; it must be tested before
  // music_tracks is indexed.
  for (int t = -1; t < MUSIC_TRACKS; t++) {
    MixRender r;
    RenderGameMix(t < 0 ? "" : music_tracks[t], barrage, 60, 128, &r);
    printf("%-28s peak %6.2f dB, clipped %d samples (%.3f%%)\n", t < 0 ? "(no music)" : music_tracks[t] + 6,
           std::max(PeakDb(r.left), PeakDb(r.right)), r.clipped, 100.0 * r.clipped / (2.0 * r.left.size()));
  }
  printf("\n");
}

// Runs in a fresh folder whose dat/ is the one to measure, as the game reads it.
static bool EnterDat(const char* dat) {
  char abs[PATH_MAX];
  // Resolved before the change of folder, while a relative path still means what the caller typed;
  // the link also needs an absolute target to work from the temporary folder.
  if (!realpath(dat, abs)) {
    fprintf(stderr, "vantorel-soundcheck: no such folder %s\n", dat);
    return false;
  }
  // A writable array, because mkdtemp replaces the X letters in place and chdir then uses the
  // result.
  char tmpl[] = "/tmp/vantorel-soundcheck-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0 || symlink(abs, "dat") != 0) {
    fprintf(stderr, "vantorel-soundcheck: cannot prepare a working folder\n");
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  const char* dat = "dat";
  const char* only = "";
  for (int i = 1; i < argc; i++) {
    // An option given last without its value falls through to the usage message and exit code 2.
    if (!strcmp(argv[i], "--dat") && i + 1 < argc) {
      dat = argv[++i];
    } else if (!strcmp(argv[i], "--only") && i + 1 < argc) {
      only = argv[++i];
    } else {
      fprintf(stderr, "usage: vantorel-soundcheck [--dat DIR] [--only pitch|effects|music|mix]\n");
      return 2;
    }
  }
  if (!EnterDat(dat)) return 1;
  if (!*only || !strcmp(only, "pitch")) Pitches();
  if (!*only || !strcmp(only, "effects")) Effects();
  if (!*only || !strcmp(only, "music")) Music();
  if (!*only || !strcmp(only, "mix")) Mix();
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) {
    // The link goes first, since rmdir removes only an empty folder; unlink takes away the link
    // and leaves the measured folder alone. The process then steps out to the root before removing
    // the folder it was in.
    unlink("dat");
    if (chdir("/") == 0) rmdir(cwd);
  }
  return 0;
}
