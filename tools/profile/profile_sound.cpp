// vantorel-profile track_sound: a track loaded ahead sounds as one loaded on its frame,
// and loading it does not touch the track that plays meanwhile. The mixer's own thread
// is paused; the music is mixed here, straight from the tracker library, in the same
// pieces each time, so that two runs of the same music give the same bytes.
#include "profile_scenes.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <vector>

#include "audio.h"
#include "platform.h"
#include "rules.h"

#if defined(__has_include)
#if __has_include(<mikmod.h>)
#include <mikmod.h>
#endif
#endif

#ifdef MIKMOD_LOADS_AHEAD

namespace {

// Mixed music: a crc of pieces bytes of sound each, pieces in all, with between the
// pieces what step does (a slice of a load ahead, or nothing).
template <typename Step>
uint32_t Mixed(int pieces, int bytes, Step step) {
  std::vector<unsigned char> buf((size_t)bytes);
  uint32_t crc = 0;
  for (int i = 0; i < pieces; i++) {
    VC_WriteBytes((SBYTE*)buf.data(), (ULONG)bytes);
    crc = (uint32_t)crc32(crc, buf.data(), (uInt)bytes);
    step();
  }
  return crc;
}

void Nothing() {}

// The track after t plays while t loads ahead: whether t then sounds as when loaded on
// its frame, and whether the other sounded as without the load.
int CheckTrack(int t) {
  const int other = (t + 1) % MUSIC_TRACKS, bytes = 2048, pieces = 400;  // 9 s of the other
  ExpectTrack(TRACK_NONE);
  PlayTrack(TRACK_NONE);
  PlayTrack(other);
  const uint32_t other_alone = Mixed(pieces, bytes, Nothing);
  PlayTrack(TRACK_NONE);
  PlayTrack(t);
  const uint32_t cold = Mixed(200, bytes, Nothing);
  PlayTrack(TRACK_NONE);
  PlayTrack(other);
  int slices = 0;
  ExpectTrack(t);
  const uint32_t other_loading = Mixed(pieces, bytes, [&] { slices += PrepareTrackSlice(); });
  const int ready_before = TrackStarts().ready;
  PlayTrack(t);
  const bool was_ready = TrackStarts().ready == ready_before + 1;
  const uint32_t ahead = Mixed(200, bytes, Nothing);
  const bool ok = was_ready && cold == ahead && other_alone == other_loading;
  printf("track %2d: %s  loaded ahead in %d slices%s; %08x %s %08x, track %d meanwhile %08x %s %08x\n", t,
         ok ? "same" : "DIFFERENT", slices, was_ready ? "" : " (NOT READY)", cold, cold == ahead ? "==" : "!=",
         ahead, other, other_alone, other_alone == other_loading ? "==" : "!=", other_loading);
  return ok;
}

}  // namespace

int ProfileTrackSound() {
  if (access("dat/d/centre.loc", R_OK) != 0) {
    fprintf(stderr, "vantorel-profile: no dat/ in the working directory\n");
    return 1;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (PlatformInit() != 0) return 1;
  OpenAudio();
  SDL_PauseAudio(1);  // the mixer's thread mixes nothing from here on
  int failed = 0;
  for (int t = 0; t < MUSIC_TRACKS; t++) failed += !CheckTrack(t);
  PlayTrack(TRACK_NONE);
  CloseAudio();
  return failed ? 1 : 0;
}

#else

int ProfileTrackSound() {
  printf("track_sound: this build's mixer loads every track on its frame\n");
  return 0;
}

#endif
