// Loading a track ahead, a slice at a time: the load runs on a stack of its own and
// hands control back to the game after every slice of the file it reads, so that the
// frame that starts the track finds it loaded. Only where the tracker library can load
// one module while another plays (the console build's own libmikmod, which says so in
// its header); elsewhere there is nothing to run and every track loads on its frame.
#include "audio_local.h"

#if defined(__has_include)
#if __has_include(<mikmod.h>)
#include <mikmod.h>
#endif
#endif

#if defined(MIKMOD_LOADS_AHEAD) && !defined(__EMSCRIPTEN__)
#include <stdlib.h>
#include <ucontext.h>

namespace {
// The loader's stack: the tracker library's loaders keep little on theirs.
const size_t kJobStack = 64 * 1024;

struct AudioAheadState {
  ucontext_t game_context, job_context;
  char* job_stack = nullptr;
  int job_track = -1;
  int job_running = 0;  // started and not yet at its end
  int in_job = 0;       // the job's stack is the one running
  Mix_Music* job_result = nullptr;
} audio_ahead_state;
ucontext_t& game_context = audio_ahead_state.game_context;
ucontext_t& job_context = audio_ahead_state.job_context;
char*& job_stack = audio_ahead_state.job_stack;
int& job_track = audio_ahead_state.job_track;
int& job_running = audio_ahead_state.job_running;
int& in_job = audio_ahead_state.in_job;
Mix_Music*& job_result = audio_ahead_state.job_result;

void JobMain() {
  job_result = LoadTrackAhead(job_track);
  job_running = 0;
  in_job = 0;
}  // back to the game (uc_link), where the last slice was asked for
}  // namespace

bool AheadAvailable() { return true; }

bool AheadStart(int track) {
  if (job_running) return false;
  if (!job_stack) job_stack = (char*)malloc(kJobStack);
  if (!job_stack || getcontext(&job_context) != 0) return false;
  job_context.uc_stack.ss_sp = job_stack;
  job_context.uc_stack.ss_size = kJobStack;
  job_context.uc_link = &game_context;
  makecontext(&job_context, JobMain, 0);
  job_track = track;
  job_result = nullptr;
  job_running = 1;
  return true;
}

void AheadSlice() {
  if (!job_running || in_job) return;
  in_job = 1;
  swapcontext(&game_context, &job_context);
}

void AheadPause() {
  if (!in_job) return;
  in_job = 0;
  swapcontext(&job_context, &game_context);
}

bool AheadBusy() { return job_running != 0; }
int AheadTrack() { return job_track; }

Mix_Music* AheadTakeResult() {
  Mix_Music* m = job_result;
  job_result = nullptr;
  return m;
}

void AheadFreeStack() {
  if (job_running) return;
  free(job_stack);
  job_stack = nullptr;
}

#else

bool AheadAvailable() { return false; }
bool AheadStart(int) { return false; }
void AheadSlice() {}
void AheadPause() {}
bool AheadBusy() { return false; }
int AheadTrack() { return -1; }
Mix_Music* AheadTakeResult() { return nullptr; }
void AheadFreeStack() {}

#endif
