// The inputs of the browser build's identity tests, made on the native build: a replay
// script (and for two of them a saved game) that tests/web/identity.sh then runs on the
// native and the node build of vantorel-replay.
//   web-scenarios walk OUTDIR   a new game walked by the autopilot through rooms with
//                               fights, recorded button by button as a script
//   web-scenarios save OUTDIR   a saved game with the player on a save point; the script
//                               continues it, saves, quits, continues the new save
//   web-scenarios boss OUTDIR   a saved game with the player inside the first boss's room;
//                               the script continues it and fights through the dialogue
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game.h"
#include "input.h"
#include "main.h"
#include "mapgen.h"
#include "player.h"
#include "rng.h"
#include "save.h"
#include "scripted.h"
#include "test_play_autopilot.h"

namespace {

const unsigned SEED = 4242;
const int WALK_ROOMS = 16;
const int SHOT_EVERY = 250;  // steps between the walk's shots and dumps

struct Stop {};

std::string out_dir;
int menu_steps, game_steps;

int InGame() { return strcmp(screen_mode, "game") == 0; }
int InMenu() { return strcmp(screen_mode, "menu") == 0; }

// ---- walk: the autopilot's buttons, recorded ----------------------------------

std::vector<uint32_t> held;  // held[k]: the buttons held during step k + 1
std::vector<int> marks;      // steps after which the script takes a shot and a dump
autopilot::State pilot;

void WalkHook() {
  uint32_t mask = 0;
  if (InMenu()) {
    if (game_steps > 0) throw Stop();  // a lost game: the walk failed
    if (++menu_steps == 40) mask = 1u << BTN_B;  // "New Game"
  } else if (InGame()) {
    game_steps++;
    if (game_steps % SHOT_EVERY == 0) marks.push_back(ScriptStep());
    if (rooms_explored >= WALK_ROOMS || game_steps > 20000) throw Stop();
    // The autopilot may draw a wandering direction: the game's sequence stays untouched,
    // as it is in the replay, which only presses buttons.
    RandomState saved = GetRandomState();
    mask = autopilot::Buttons(pilot);
    SetRandomState(saved);
  }
  held.push_back(mask);
  ScriptSetHeld(mask);
}

std::string ButtonList(uint32_t mask) {
  std::string s;
  for (int b = 0; b < BTN_COUNT; b++)
    if (mask & (1u << b)) s += std::string(" ") + ScriptButtonName(b);
  return s;
}

int Walk() {
  held.push_back(0);  // nothing is held in the first step
  ScriptSetSeed(SEED);
  ScriptSetStepHook(WalkHook);
  try {
    VantorelMain();
  } catch (Stop&) {
  }
  ScriptSetStepHook(nullptr);
  if (rooms_explored < WALK_ROOMS) {
    fprintf(stderr, "web-scenarios: the walk reached %d rooms in %d frames\n", rooms_explored,
            game_steps);
    return 1;
  }
  // The steps actually run (the last hook call stopped the program before its step).
  int steps = ScriptStep();
  held.resize(steps);
  marks.push_back(steps);
  std::string script = "# A new game walked by the autopilot, seed " + std::to_string(SEED) + "\n";
  size_t next_mark = 0;
  int k = 0;
  while (k < steps) {
    int end = k + 1;
    int limit = next_mark < marks.size() ? marks[next_mark] : steps;
    while (end < limit && held[end] == held[k]) end++;
    script += std::to_string(end - k) + ButtonList(held[k]) + "\n";
    k = end;
    if (next_mark < marks.size() && k == marks[next_mark]) {
      script += "shot walk_" + std::to_string(next_mark) + ".png\n";
      script += "dump walk_" + std::to_string(next_mark) + ".json\n";
      next_mark++;
    }
  }
  FILE* f = fopen((out_dir + "/script.txt").c_str(), "w");
  if (!f) return 1;
  fputs(script.c_str(), f);
  fclose(f);
  return 0;
}

// ---- saved games: a new game, changed, written -----------------------------------

int (*place)();  // puts the player's respawn point where the scenario wants it

int FloorCell(int cx, int cy) { return !is_solid(tile_at(cx, cy)) && room_at(cx, cy) >= 0; }

void StandAt(int cx, int cy) {
  checkpoint_x = cx * 32 + 8;
  checkpoint_y = cy * 32 + 4;
}

int OnSavePoint() {
  // The first save point in room order: the player starts the continued game on it.
  for (int r = 1; r < MAX_ROOMS; r++) {
    const Room& room = rooms[r];
    for (int y = room.y; y < room.y + room.h; y++)
      for (int x = room.x; x < room.x + room.w; x++)
        if (tile_at(x, y) == TILE_SAVE_POINT) {
          StandAt(x, y);
          return 1;
        }
  }
  return 0;
}

int InBossRoom() {
  // Near the corner of the first boss room, away from where the boss appears.
  const Room& room = rooms[999];
  for (int y = room.y + 2; y < room.y + room.h; y++)
    for (int x = room.x + 2; x < room.x + room.w; x++)
      if (FloorCell(x, y) && room_at(x, y) == 999) {
        StandAt(x, y);
        return 1;
      }
  return 0;
}

int written;

void SaveHook() {
  uint32_t mask = 0;
  if (InMenu()) {
    if (++menu_steps == 40) mask = 1u << BTN_B;
  } else if (InGame() && ++game_steps == 2) {
    if (place()) written = WriteSaveFile((out_dir + "/SaveFile.sav").c_str()) != 0;
    throw Stop();
  }
  ScriptSetHeld(mask);
}

int WriteScenarioSave(int (*where)()) {
  place = where;
  ScriptSetSeed(SEED);
  ScriptSetStepHook(SaveHook);
  try {
    VantorelMain();
  } catch (Stop&) {
  }
  ScriptSetStepHook(nullptr);
  if (!written) fprintf(stderr, "web-scenarios: the saved game could not be made\n");
  return written ? 0 : 1;
}

int WriteText(const char* name, const std::string& text) {
  FILE* f = fopen((out_dir + "/" + name).c_str(), "w");
  if (!f) return 1;
  fputs(text.c_str(), f);
  fclose(f);
  return 0;
}

const char* const SAVE_SCRIPT =
    "# Continue on a save point, save, quit to the title, continue the new save\n"
    "206\n1 B\n60\nshot arrive.png\ndump arrive.json\n"
    "1 B\n30\nshot saved.png\ndump saved.json\n"
    "1 START\n5\n1 B\n60\nshot title.png\ndump title.json\n"
    "1 B\n90\n45 X LEFT\n30 UP\n45 X RIGHT\n30 DOWN\nshot again.png\ndump again.json\n";

std::string BossScript() {
  std::string s =
      "# Continue inside the first boss's room: the intro, the dialogue, the fight\n"
      "206\n1 B\n";
  for (int round = 0; round < 8; round++) {
    s += "1 B\n19\n40 X LEFT\n20 UPLEFT\n40 X RIGHT\n20 DOWNRIGHT\n";
    if (round % 2 == 1) {
      std::string n = std::to_string(round / 2);
      s += "shot boss_" + n + ".png\ndump boss_" + n + ".json\n";
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "walk") && strcmp(argv[1], "save") && strcmp(argv[1], "boss"))) {
    fprintf(stderr, "usage: web-scenarios walk|save|boss OUTDIR\n");
    return 2;
  }
  out_dir = argv[2];
  mkdir(out_dir.c_str(), 0755);
  // The game runs in a directory of its own, with the build's data.
  std::string run = out_dir + "/prep";
  mkdir(run.c_str(), 0755);
  if (chdir(run.c_str()) != 0) return 2;
  if (symlink(VANTOREL_BUILD_DAT, "dat") != 0 && access("dat", F_OK) != 0) return 2;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (out_dir[0] != '/') out_dir = "../" + out_dir;
  std::string what = argv[1];
  if (what == "walk") return Walk();
  if (what == "save") return WriteScenarioSave(OnSavePoint) || WriteText("script.txt", SAVE_SCRIPT);
  return WriteScenarioSave(InBossRoom) || WriteText("script.txt", BossScript());
}
