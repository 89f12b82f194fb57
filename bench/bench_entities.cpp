// One heavy frame of the entities: MoveEntities plus DrawEntities with 200 active
// monsters and 800 live shots (beams among them) in the player's room. Every iteration
// starts from the same state. Run under callgrind with --collect-atstart=no to count
// the instructions of the frames alone.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include "demon.h"
#include "heavy_scene.h"

namespace {

long frames_run;  // every frame measured so far, for callgrind's totals

// state.range(0): 1 while the player charges the circuit (a reticle on every monster
// the charge can hurt, the in-range ring on those within reach), 0 otherwise.
void BM_HeavyEntityFrame(benchmark::State& state) {
  BuildHeavyScene();
  SetHeavySceneCharging((int)state.range(0));
  long shots_seen = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RestoreHeavyScene();
    state.ResumeTiming();
    CALLGRIND_TOGGLE_COLLECT;
    DrawEntities();
    MoveEntities();
    CALLGRIND_TOGGLE_COLLECT;
    state.PauseTiming();
    for (Shot* s = shots; s; s = s->next) shots_seen++;
    frames++;
    frames_run++;
    state.ResumeTiming();
  }
  state.counters["shots_after_frame"] = frames ? (double)shots_seen / frames : 0;
  state.counters["active_monsters"] = (double)HeavySceneMonsters();
  state.counters["frames_so_far"] = (double)frames_run;
}
BENCHMARK(BM_HeavyEntityFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
