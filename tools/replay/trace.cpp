// The per-frame trace of vantorel-replay --trace: one line a frame with checksums of what
// was shown and of the random generator, and the player's main values, so that two runs
// that part ways can be told apart at the first frame and field where they do.
#include <stdio.h>
#include <zlib.h>

#include "audio.h"
#include "dump.h"
#include "frame_mark.h"
#include "game.h"
#include "input.h"
#include "player.h"
#include "rng.h"
#include "scripted.h"

static FILE* trace_file;
static int marking;

static unsigned long Crc(const void* data, size_t size) {
  return crc32(crc32(0L, Z_NULL, 0), (const Bytef*)data, (uInt)size);
}

static void WriteLine() {
  RandomState r = GetRandomState();
  fprintf(trace_file,
          "step %d screen %s presents %d frame %08lx palette %08lx random %08lx "
          "room %d x %d y %d hp %d lives %d charge %d music %d\n",
          ScriptStep(), screen_mode, ScriptPresentCount(), Crc(ScriptLastFrame(), 320 * 240),
          Crc(ScriptLastPalette(), 768), Crc(&r, sizeof r), current_room, player_x, player_y,
          hp, lives, circuit_charge, current_track);
}

// Every step boundary: the trace line, and the end of one marked frame and the start of
// the next.
static void StepDone() {
  if (marking) FrameMarkEnd();
  if (trace_file) WriteLine();
  if (marking) FrameMarkBegin();
}

int TraceOpen(const char* path) {
  trace_file = fopen(path, "w");
  if (!trace_file) return 0;
  setvbuf(trace_file, nullptr, _IOFBF, 1 << 16);
  ScriptSetStepHook(StepDone);
  return 1;
}

void MarkFrames() {
  marking = 1;
  ScriptSetStepHook(StepDone);
  FrameMarkBegin();
}
