// vantorel-scenarios: makes the inputs of the x86-versus-ARM identity runs on the host.
//   vantorel-scenarios walk SEED SCRIPT [ROOMS MIN_FRAMES [wuss]]
//                                            a new game (in Wuss mode) walked room by
//                                            room by the autopilot (8 rooms, or ROOMS and
//                                            at least MIN_FRAMES frames), as a replay script
//   vantorel-scenarios savepoint SEED FILE   a save of a new game whose player stands on
//                                            a save point
//   vantorel-scenarios boss SEED FILE        a save whose player stands in the first
//                                            boss room with its weapon, one hit from
//                                            losing a life
// The program runs in-process on the scripted backend, as vantorel-replay runs it. The
// saves are written by the game's own SaveGame after the state is arranged.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../test_play_autopilot.h"
#include "demon.h"
#include "game.h"
#include "input.h"
#include "main.h"
#include "mapgen.h"
#include "player.h"
#include "rng.h"
#include "save.h"
#include "scripted.h"

namespace {

struct Recorder {
  std::vector<std::string> lines;
  uint32_t mask = 0;
  int run = 0;
  void Flush() {
    if (run == 0) return;
    std::string l = std::to_string(run);
    for (int b = 0; b < BTN_COUNT; b++)
      if (mask & (1u << b)) l += std::string(" ") + ScriptButtonName(b);
    lines.push_back(l);
    run = 0;
  }
  // The buttons of the next step.
  void Step(uint32_t m) {
    if (m != mask) Flush();
    mask = m;
    run++;
  }
  void Command(const std::string& c) {
    Flush();
    lines.push_back(c);
  }
};

Recorder rec;
std::string out_path;
int mode;  // 0 walk, 1 savepoint, 2 boss
int menu_steps, game_steps, walk_rooms, map_at = -1, done_at = -1, shots;
autopilot::State pilot;

int Finish() {
  FILE* f = fopen(out_path.c_str(), "w");
  if (!f) {
    fprintf(stderr, "vantorel-scenarios: cannot write %s\n", out_path.c_str());
    exit(1);
  }
  fprintf(f, "# Recorded by vantorel-scenarios: a new game walked by the autopilot.\n");
  for (const std::string& l : rec.lines) fprintf(f, "%s\n", l.c_str());
  fclose(f);
  exit(0);
}

int target_rooms = 8, min_frames = 0, wuss = 0;

void Set(uint32_t mask) {
  rec.Step(mask);
  ScriptSetHeld(mask);
}

// The walk: rooms with circuit releases and shots in flight, a shot and a dump at every
// room entry, the map open for a few frames.
void WalkStep() {
  uint32_t mask = 0;
  if (!strcmp(screen_mode, "menu")) {
    if (game_steps > 0) {
      rec.Command("dump menu_after.json");
      Finish();
    }
    ++menu_steps;
    if (wuss && menu_steps == 36) mask = 1u << BTN_DOWN;  // "New Game (Wuss mode)"
    if (menu_steps == 40) mask = 1u << BTN_B;             // "New Game"
    Set(mask);
    return;
  }
  if (strcmp(screen_mode, "game")) {
    Set(0);
    return;
  }
  game_steps++;
  if (rooms_explored > walk_rooms) {
    walk_rooms = rooms_explored;
    std::string n = std::to_string(shots++);
    rec.Command("shot room" + n + ".png");
    rec.Command("dump room" + n + ".json");
  }
  if (done_at < 0 && rooms_explored >= target_rooms && game_steps >= min_frames && map_at < 0)
    map_at = game_steps;
  if (map_at >= 0 && done_at < 0) {
    int t = game_steps - map_at;
    if (t == 0) mask = 1u << BTN_R;
    if (t == 4) rec.Command("shot map.png");
    if (t == 6) mask = 1u << BTN_R;
    if (t == 8) {
      done_at = game_steps;
      rec.Command("dump after_map.json");
    }
    Set(mask);
    return;
  }
  if (done_at >= 0) {
    // Quit from the prompt.
    int t = game_steps - done_at;
    if (t == 2) mask = 1u << BTN_START;
    if (t == 4) mask = 1u << BTN_B;
    Set(mask);
    return;
  }
  if (game_steps > 6000 + 2 * min_frames) {
    fprintf(stderr, "vantorel-scenarios: the autopilot got stuck in room %d\n", current_room);
    exit(1);
  }
  // The pilot's own draw must not move the game's sequence: the replay has no pilot.
  RandomState before = GetRandomState();
  uint32_t m = autopilot::Buttons(pilot);
  SetRandomState(before);
  Set(m);
}

// Arranges the state of a fixture save in the first frame of a new game, saves, leaves.
void FixtureStep() {
  if (!strcmp(screen_mode, "menu")) {
    ScriptSetHeld(++menu_steps == 40 ? 1u << BTN_B : 0);
    return;
  }
  if (strcmp(screen_mode, "game") || ++game_steps < 3) return;
  if (mode == 1) {
    // The save point nearest the centre room's middle.
    const Room& c = rooms[0];
    int cx0 = c.x + c.w / 2, cy0 = c.y + c.h / 2, best = -1, bx = 0, by = 0;
    for (int y = 0; y < MAP_CELLS; y++)
      for (int x = 0; x < MAP_CELLS; x++) {
        if (tile_at(x, y) != TILE_SAVE_POINT) continue;
        int d = abs(x - cx0) + abs(y - cy0);
        if (best < 0 || d < best) best = d, bx = x, by = y;
      }
    if (best < 0) {
      fprintf(stderr, "vantorel-scenarios: this world has no save point\n");
      exit(1);
    }
    player_x = bx * 32 + 8;
    player_y = by * 32 + 4;
  } else {
    // The first boss room, entered on the first frame after Continue.
    int r = -1;
    for (int i = 0; i < room_table.room_count; i++)
      if (rooms[i].kind == ROOM_BOSS && rooms[i].kind_index == 0) r = i;
    if (r < 0) {
      fprintf(stderr, "vantorel-scenarios: this world has no first boss room\n");
      exit(1);
    }
    player_x = (rooms[r].x + rooms[r].w / 2) * 32 + 8;
    player_y = (rooms[r].y + rooms[r].h - 3) * 32 + 4;
    artifacts[8] = 1;
    hp = 1;
    shield_level = 0;
    shield_hp = 0;
  }
  // A save holds the checkpoint as the player's place.
  checkpoint_x = player_x;
  checkpoint_y = player_y;
  scroll_x = player_x - 156;
  scroll_y = player_y - 116;
  if (WriteSaveFile(out_path.c_str()) != 1) {
    fprintf(stderr, "vantorel-scenarios: cannot write %s\n", out_path.c_str());
    exit(1);
  }
  exit(0);
}

void Hook() {
  if (mode == 0)
    WalkStep();
  else
    FixtureStep();
}

void RemoveScratch() {
  unlink("dat");
  unlink(SAVE_PATH);
  char here[4096];
  if (getcwd(here, sizeof here) && !strncmp(here, "/tmp/vantorel_scenario_", 23) && chdir("/") == 0)
    rmdir(here);
}

int Usage() {
  fprintf(stderr, "usage: vantorel-scenarios walk SEED FILE [ROOMS MIN_FRAMES [wuss]]\n"
                  "       vantorel-scenarios savepoint|boss SEED FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 6 || argc == 7) && !strcmp(argv[1], "walk")) {
    target_rooms = atoi(argv[4]);
    min_frames = atoi(argv[5]);
    if (argc == 7 && strcmp(argv[6], "wuss")) return Usage();
    wuss = argc == 7;
    argc = 4;
  }
  if (argc != 4) return Usage();
  if (!strcmp(argv[1], "walk"))
    mode = 0;
  else if (!strcmp(argv[1], "savepoint"))
    mode = 1;
  else if (!strcmp(argv[1], "boss"))
    mode = 2;
  else
    return Usage();
  char* end;
  unsigned long seed = strtoul(argv[2], &end, 10);
  if (*end || !*argv[2]) return Usage();
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 1;
  out_path = argv[3][0] == '/' ? argv[3] : std::string(cwd) + "/" + argv[3];

  // A scratch folder of its own, with the build's dat/ linked in.
  char tmpl[] = "/tmp/vantorel_scenario_XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0 || symlink(VANTOREL_BUILD_DAT, "dat") != 0) {
    fprintf(stderr, "vantorel-scenarios: cannot prepare a scratch folder\n");
    return 1;
  }
  atexit(RemoveScratch);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ScriptSetSeed((unsigned)seed);
  ScriptSetStepHook(Hook);
  rec.Step(0);  // the first step runs before the first hook
  VantorelMain();
  fprintf(stderr, "vantorel-scenarios: the program ended early\n");
  return 1;
}
