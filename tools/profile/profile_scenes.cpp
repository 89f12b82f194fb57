// The one-shot and whole-program scenes of vantorel-profile: a save, a Continue, new
// worlds, the ending and the start of every music track, each between frame marks.
#include "profile_scenes.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <SDL_mixer.h>

#include <atomic>
#include <string>

#include "audio.h"
#include "boss.h"
#include "demon.h"
#include "ending.h"
#include "frame_mark.h"
#include "game.h"
#include "gfx.h"
#include "mapgen.h"
#include "music.h"
#include "platform.h"
#include "player.h"
#include "rng.h"
#include "rules.h"
#include "save.h"
#include "scripted.h"
#include "view.h"
#include "worldgen.h"

namespace {

// The program's start as the game makes it, without a window. The scenes read dat/ from
// the working directory and write their save there.
int StartProgram() {
  if (access("dat/d/centre.loc", R_OK) != 0) {
    fprintf(stderr, "vantorel-profile: no dat/ in the working directory\n");
    return 0;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (PlatformInit() != 0) {
    fprintf(stderr, "vantorel-profile: cannot start SDL\n");
    return 0;
  }
  Screen = PlatformOpenScreen();
  BasePalette();
  BuildSineTable();
  LoadFont();
  OpenAudio();
  return 1;
}

int CopyFile(const char* from, const char* to) {
  FILE* in = fopen(from, "rb");
  if (!in) return 0;
  FILE* out = fopen(to, "wb");
  int ok = out != nullptr;
  char buf[1 << 16];
  size_t n;
  while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
  fclose(in);
  if (out) ok = fclose(out) == 0 && ok;
  return ok;
}

// The game of the save at path, continued in-process (as the title's Continue does).
int ContinueFrom(const char* path) {
  StartGame(path);
  if (!loading_save && !game_running) {
    fprintf(stderr, "vantorel-profile: %s could not be continued\n", path);
    return 0;
  }
  return 1;
}

int print_steps;

// Marks every presented frame of the scripted backend from now on (and prints its
// checksums when asked).
void MarkStep() {
  FrameMarkEnd();
  if (print_steps)
    printf("frame %d screen %08lx palette %08lx\n", ScriptStep(),
           crc32(0, (const Bytef*)ScriptLastFrame(), 320 * 240), crc32(0, (const Bytef*)ScriptLastPalette(), 768));
  FrameMarkBegin();
}

}  // namespace

int ProfileSave(const char* path, int over) {
  if (!StartProgram()) return 1;
  // The staged save is read from elsewhere: SaveFile.sav here is the one being written.
  remove(SAVE_PATH);
  if (!ContinueFrom(path)) return 1;
  if (over && !CopyFile(path, SAVE_PATH)) {
    fprintf(stderr, "vantorel-profile: cannot copy %s\n", path);
    return 1;
  }
  FrameMarkBegin();
  int ok = SaveGame();
  FrameMarkEnd();
  if (!ok) fprintf(stderr, "vantorel-profile: the save failed\n");
  return ok ? 0 : 1;
}

int ProfileContinue(const char* path) {
  if (!StartProgram()) return 1;
  FrameMarkBegin();
  int ok = ContinueFrom(path);
  FrameMarkEnd();
  return ok ? 0 : 1;
}

int ProfileWorldgen(unsigned first, unsigned last) {
  if (!StartProgram()) return 1;
  for (unsigned seed = first; seed <= last; seed++) {
    SeedRandom(seed);
    FrameMarkBegin();
    PrepareWorld();
    FrameMarkEnd();
    RandomState r = GetRandomState();
    printf("seed %u: %d attempt%s, random %08lx\n", seed, generate_attempts, generate_attempts == 1 ? "" : "s",
           crc32(0, (const Bytef*)&r, sizeof r));
    MapRelease();
  }
  return 0;
}

int ProfileEnding(int knife, int frames, int print) {
  print_steps = print;
  if (!StartProgram()) return 1;
  // As after the final fight: a world whose view has been drawn, the aftermath playing.
  SeedRandom(3);
  StartGame(nullptr);
  DrawRoomView(scroll_x, scroll_y, 1, 0);
  DrawPlayer(156, 114, 1, 0);
  DrawHud();
  current_room = 0;
  boss_progress = FINAL_BOSS;
  boss_state = BOSS_SEQUENCE;
  UpdateAudio();
  shield_level = knife ? TOP_LEVEL : TOP_LEVEL - 1;
  // The run ends (the process exits) when the script of plain frames runs out.
  if (ScriptLoadText(std::to_string(frames) + "\n", "ending") != 0) return 1;
  ScriptSetStepHook(MarkStep);
  FrameMarkBegin();
  RunEnding();
  FrameMarkEnd();
  return 0;
}

int ProfileTrackStarts(TrackStartHow how) {
  if (!StartProgram()) return 1;
  for (int t = 0; t < MUSIC_TRACKS; t++) {
    // Loaded ahead while the track before plays, a slice a frame, as the game does.
    if (how != TRACK_STARTS_COLD) {
      ExpectTrack(t);
      PrepareTrackSlice();  // the frame that names it loads nothing
      for (;;) {
        if (how == TRACK_STARTS_SLICES) FrameMarkBegin();
        const int worked = PrepareTrackSlice();
        if (how == TRACK_STARTS_SLICES) FrameMarkEnd();
        if (!worked) break;
      }
    }
    if (how != TRACK_STARTS_SLICES) FrameMarkBegin();
    PlayTrack(t);
    if (how != TRACK_STARTS_SLICES) FrameMarkEnd();
  }
  PlayTrack(TRACK_NONE);
  const TrackStartCounts& counts = TrackStarts();
  printf("track starts: %d loaded ahead, %d on their frame\n", counts.ready, counts.loaded);
  return 0;
}

namespace {
std::atomic<long> mixed_buffers;
std::atomic<int> mixed_bytes;

// Runs on the mixer's thread after each buffer: its span ends, the next one's begins.
void AfterMix(void*, Uint8*, int len) {
  if (mixed_buffers++ > 0) FrameMarkEnd();
  mixed_bytes = len;
  FrameMarkBegin();
}
}  // namespace

int ProfileMixer(int seconds) {
  if (!StartProgram()) return 1;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels)) {
    fprintf(stderr, "vantorel-profile: no mixer\n");
    return 1;
  }
  // The track starts are measured apart (track_starts); the marks begin once a track plays.
  for (int t = 0; t < MUSIC_TRACKS; t++) {
    PlayTrack(t);
    if (t == 0) Mix_SetPostMix(AfterMix, nullptr);
    long until = -1;
    while (until < 0 || mixed_buffers < until) {
      if (until < 0 && mixed_bytes > 0)
        until = mixed_buffers + (long)seconds * rate * channels * 2 / mixed_bytes;
      usleep(2000);
    }
  }
  Mix_SetPostMix(nullptr, nullptr);
  printf("buffer_bytes %d rate %d channels %d\n", (int)mixed_bytes, rate, channels);
  PlayTrack(TRACK_NONE);
  return 0;
}
