// World generation: the time of one new game's PrepareWorld, with the progress screen
// drawn (dummy video driver), and how many Generate attempts a world takes.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <chrono>
#include <unistd.h>

#include "assets.h"
#include "game.h"
#include "gfx.h"
#include "mapgen.h"
#include "worldgen.h"
#include "platform.h"
#include "rng.h"

namespace {

// The templates and font are read from dat/ below the working directory.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  if (access(DAT_D_CENTRE, R_OK) != 0 && chdir(VANTOREL_BUILD_DAT "/..") != 0) abort();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  PlatformInit();
  Screen = PlatformOpenScreen();
  LoadFont();
  loading_save = 0;
}

void BM_PrepareWorld(benchmark::State& state) {
  Setup();
  unsigned seed = 1;
  long attempts = 0, worlds = 0;
  for (auto _ : state) {
    SeedRandom(seed++);
    PrepareWorld();
    attempts += generate_attempts;
    worlds++;
    benchmark::DoNotOptimize(map.tiles[0]);
  }
  state.counters["attempts_per_world"] = worlds ? (double)attempts / worlds : 0;
  MapRelease();
}
BENCHMARK(BM_PrepareWorld)->Unit(benchmark::kMillisecond);

// One successful Generate call alone (the attempts that fail are not timed).
void BM_SuccessfulGenerate(benchmark::State& state) {
  Setup();
  MapAlloc();
  unsigned seed = 1;
  for (auto _ : state) {
    for (;;) {
      SeedRandom(seed++);
      auto t0 = std::chrono::steady_clock::now();
      int ok = Generate();
      auto t1 = std::chrono::steady_clock::now();
      if (ok) {
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        MapReset();
        break;
      }
    }
  }
  MapRelease();
}
BENCHMARK(BM_SuccessfulGenerate)->UseManualTime()->Unit(benchmark::kMillisecond);

// The mean number of Generate calls a world takes, over seeds 1..100.
void BM_AttemptsOver100Seeds(benchmark::State& state) {
  Setup();
  double mean = 0;
  int most = 0;
  for (auto _ : state) {
    long total = 0;
    most = 0;
    for (unsigned seed = 1; seed <= 100; seed++) {
      SeedRandom(seed);
      PrepareWorld();
      total += generate_attempts;
      if (generate_attempts > most) most = generate_attempts;
    }
    mean = total / 100.0;
  }
  state.counters["mean_attempts"] = mean;
  state.counters["most_attempts"] = most;
  MapRelease();
}
BENCHMARK(BM_AttemptsOver100Seeds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
