// One game frame: the whole frame of a new game walked room by room by the autopilot,
// and the play screen's own parts (room view, player, shield, HUD) and the room palette.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "../tests/test_play_autopilot.h"
#include "assets.h"
#include "boss.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "view.h"
#include "input.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "scripted.h"
#include "rng.h"
#include "save.h"

namespace {

autopilot::State pilot;

// A new game of seed 1 with the display and input of the scripted backend. The audio
// device stays closed: no music is decoded beside the frames.
void NewGame() {
  static bool started = false;
  if (!started) {
    started = true;
    if (access(DAT_D_CENTRE, R_OK) != 0 && chdir(VANTOREL_BUILD_DAT "/..") != 0) abort();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PlatformInit();
    BuildSineTable();
    Screen = PlatformOpenScreen();
    LoadFont();
    BasePalette();
  } else {
    MapRelease();
    ReleaseEntities();
  }
  SeedRandom(1);
  wuss_mode = 0;
  loading_save = 0;
  StartGame("");
  pilot = autopilot::State();
  ScriptSetHeld(0);
}

// One frame of the walk; a lost game starts a new one (outside the timing).
void WalkFrame(benchmark::State* state) {
  ScriptSetHeld(autopilot::Buttons(pilot));
  if (GameFrame()) return;
  if (state) state->PauseTiming();
  NewGame();
  if (state) state->ResumeTiming();
}

void BM_GameFrame(benchmark::State& state) {
  NewGame();
  int start_rooms = rooms_explored;
  for (auto _ : state) WalkFrame(&state);
  state.counters["rooms_walked"] = rooms_explored - start_rooms;
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The play screen's own drawing, every frame of the walk: room view, shield, charge
// preview, player, artifacts bar and HUD.
void BM_PlayScreen(benchmark::State& state) {
  NewGame();
  shield_level = 20;
  shield_hp = 20;
  for (int i = 0; i < 300; i++) WalkFrame(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    WalkFrame(nullptr);
    state.ResumeTiming();
    DrawRoomView(scroll_x, scroll_y, 1, 1);
    DrawShield();
    if (circuit_charge > 0) DrawChargePreview();
    DrawPlayer(156, 114, player_dir, walk_step / walk_div);
    DrawArtifacts();
    DrawHud();
    benchmark::DoNotOptimize(Screen->pixels);
  }
}
BENCHMARK(BM_PlayScreen)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_RoomView(benchmark::State& state) {
  NewGame();
  GameFrame();
  int i = 0;
  for (auto _ : state) {
    DrawRoomView(scroll_x + i % 64, scroll_y + i % 48, 1, 1);
    i++;
    benchmark::DoNotOptimize(Screen->pixels);
  }
}
BENCHMARK(BM_RoomView)->Unit(benchmark::kMicrosecond);

void BM_Hud(benchmark::State& state) {
  NewGame();
  GameFrame();
  show_upgrades = 1;
  circuit_charge = 250;
  for (auto _ : state) {
    DrawHud();
    frame_count++;
    benchmark::DoNotOptimize(Screen->pixels);
  }
  show_upgrades = 0;
  circuit_charge = 0;
}
BENCHMARK(BM_Hud)->Unit(benchmark::kMicrosecond);

// A room's palette (on entry and on kills) and the animated one of the centre room
// with the seal, at the final boss's last life (the costliest case).
void BM_RoomPalette(benchmark::State& state) {
  NewGame();
  GameFrame();
  rooms[current_room].enemy_count = 20;
  for (auto _ : state) RoomPalette(0.5f);
  rooms[current_room].enemy_count = 0;
}
BENCHMARK(BM_RoomPalette)->Unit(benchmark::kMicrosecond);

void BM_RoomPaletteAnimated(benchmark::State& state) {
  NewGame();
  GameFrame();
  int room = current_room, seal = artifacts[11], progress = boss_progress, shield = shield_level;
  int lives_left = boss_lives;
  current_room = 0;
  artifacts[11] = 1;
  boss_progress = 3;
  shield_level = 30;
  boss_lives = 1;
  for (auto _ : state) RoomPalette(0.0f);
  current_room = room;
  artifacts[11] = seal;
  boss_progress = progress;
  shield_level = shield;
  boss_lives = lives_left;
}
BENCHMARK(BM_RoomPaletteAnimated)->Unit(benchmark::kMicrosecond);

// Continue of a save in which every room was visited: loading, the world's monsters and
// the room-entry activations of all of them.
void BM_ContinueAllVisited(benchmark::State& state) {
  NewGame();
  GameFrame();
  for (int i = 0; i < MAX_ROOMS; i++) rooms[i].visited = 1;
  rooms_explored = MAX_ROOMS;
  char dir[] = "/tmp/vantorel_bench_save_XXXXXX";
  if (!mkdtemp(dir)) abort();
  std::string path = std::string(dir) + "/" SAVE_PATH;
  if (WriteSaveFile(path.c_str()) != 1) abort();
  for (auto _ : state) {
    state.PauseTiming();
    MapRelease();
    ReleaseEntities();
    state.ResumeTiming();
    StartGame(path.c_str());
  }
  unlink(path.c_str());
  rmdir(dir);
  state.counters["rooms_visited"] = rooms_explored;
}
BENCHMARK(BM_ContinueAllVisited)->Unit(benchmark::kMillisecond);

}  // namespace
