// Shared pieces of the fuzz targets (see fuzz_common.h).
#include "fuzz_common.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "automap.h"
#include "boss.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "worldgen.h"
#include "platform.h"
#include "player.h"
#include "rng.h"
#include "scripted.h"
#include "test_file_fixture.h"
#include "test_world_fixture.h"

#ifndef VANTOREL_BUILD_DAT
#define VANTOREL_BUILD_DAT "dat"
#endif

namespace {

// dat/a and dat/m as links; dat/d and dat/i as folders of links, one a file.
void LinkData() {
  std::string from = VANTOREL_BUILD_DAT;
  mkdir("dat", 0755);
  // Each of these folders is one link, so a path below it reaches the build's own file; a target
  // must not put a file of its own there.
  for (const char* sub : {"a", "m"}) symlink((from + "/" + sub).c_str(), (std::string("dat/") + sub).c_str());
  for (const char* sub : {"d", "i"}) {
    std::string dir = std::string("dat/") + sub;
    mkdir(dir.c_str(), 0755);
    DIR* d = opendir((from + "/" + sub).c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      // Skips the . and .. entries along with hidden files.
      if (e->d_name[0] == '.') continue;
      symlink((from + "/" + sub + "/" + e->d_name).c_str(), (dir + "/" + e->d_name).c_str());
    }
    closedir(d);
  }
}

}  // namespace

// Relative paths are made absolute before the chdir, and the data is linked after it, because
// LinkData builds dat/ in the current directory.
std::string FuzzStart(int* argc, char*** argv) {
  std::string seeds;
  for (int i = 1; argc && i < *argc; i++)
    if (strncmp((*argv)[i], "--seeds=", 8) == 0) seeds = (*argv)[i] + 8;
  // The corpus folders and files named on the command line, taken from where the
  // target was started before it moves into its own directory.
  char cwd[4096];
  if (argc && getcwd(cwd, sizeof cwd)) {
    for (int i = 1; i < *argc; i++) {
      const char* a = (*argv)[i];
      // The copy is never freed, since argv keeps pointing at it for the rest of the process.
      // Options, which start with a dash, stay as they are.
      if (a[0] != '-' && a[0] != '/') (*argv)[i] = strdup((std::string(cwd) + "/" + a).c_str());
    }
  }
  if (!seeds.empty() && seeds[0] != '/' && getcwd(cwd, sizeof cwd)) seeds = std::string(cwd) + "/" + seeds;
  char tmpl[] = "/tmp/vantorel-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) {
    fprintf(stderr, "fuzz: cannot make a working directory\n");
    exit(1);
  }
  LinkData();
  // SDL picks its drivers when it is initialised, so both variables must be set before
  // PlatformInit.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  BuildSineTable();
  PlatformInit();
  Screen = PlatformOpenScreen();
  LoadFont();
  BasePalette();
  SeedRandom(1);
  if (!seeds.empty()) mkdir(seeds.c_str(), 0755);
  return seeds;
}

void FuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
  // Opening a link for writing would truncate the build's file behind it; removing the link first
  // makes fopen create a separate file here.
  unlink(path.c_str());
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  // With no bytes the file still exists, but empty.
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

void FuzzWrite(const std::string& path, const std::string& bytes) {
  FuzzWrite(path, (const uint8_t*)bytes.data(), bytes.size());
}

std::string FuzzRead(const std::string& path) { return file_test::ReadFile(path); }

void FuzzSeed(const std::string& dir, const std::string& name, const std::string& bytes) {
  FuzzWrite(dir + "/" + name, bytes);
}

void FuzzSmallWorld() {
  MapAlloc();
  memset(&room_table, 0, sizeof room_table);
  ReleaseEntities();
  ClearMonsterGrid();
  monster_total = monsters_killed = gem_count = 0;
  // The rooms share no cells: room 0 covers 250 to 258 both ways, room 1 starts at column 259 and
  // room 2 at row 259. The doors sit in room 0's last column and last row, at its middle cell 254.
  MakeTestRoom(0, 250, 250, 9, 9, ROOM_NORMAL, 0, 0);
  MakeTestRoom(1, 259, 250, 9, 9, ROOM_ARTIFACT, 2, 1);
  MakeTestRoom(2, 250, 259, 9, 9, ROOM_FINAL, 0, 1);
  MakeDoor(258, 254, 3);
  MakeDoor(254, 258, 1);
  map.total_rooms = 3;
  room_table.final_room = 2;
  rooms[0].visited = 1;
  set_cell(252, 252, TILE_SAVE_POINT, 0);
  set_cell(256, 256, TILE_CHEST, 0);
  set_cell(262, 253, TILE_CHECKPOINT, 1);
  deepest_visit = 50;  // every kind awake
  LoadMonsterImages();
  for (int k = 0; k < MONSTER_KINDS; k++) {
    int room = k % 3;
    // Kinds are dealt to the rooms in turn and laid out five to a row, at cell centres. Kind 7
    // goes to room 1 at cell (263, 253), which is pixel (8432, 8112).
    Monster* m = SpawnMonster((rooms[room].x + 2 + k % 5) * 32 + 16, (rooms[room].y + 2 + k / 5) * 32 + 16, room, k);
    if (room == 0) ActivateMonster(m);
  }
  for (int i = 0; i < 6; i++)
    CreateGem((rooms[i % 3].x + 2 + i) * 32 + 9, (rooms[i % 3].y + 3) * 32 + 9, i % 3, i == 2 ? HEART_VALUE : 3 + i);
  ResetBosses();
  ResetGameState();
  fresh_game = 0;
  player_x = 254 * 32 + 8;
  player_y = 254 * 32 + 4;
  // No room has index -1, so the player's room differs from both on the first frame.
  current_room = last_room = -1;
  crystals = 5000;
  StartAutomap();
  game_running = 1;
  loading_save = 0;
}

void FuzzEndWorld() {
  MapRelease();
  ReleaseEntities();
  // These globals outlive the world, so they are put back for the next input.
  loading_save = 0;
  game_running = 1;
}

void FuzzPlay(int n) {
  static const uint32_t pattern[] = {
      1u << BTN_RIGHT | 1u << BTN_X, 1u << BTN_RIGHT | 1u << BTN_X, 1u << BTN_DOWN, 1u << BTN_DOWNLEFT | 1u << BTN_B,
      1u << BTN_R, 0, 1u << BTN_R, 1u << BTN_UP | 1u << BTN_Y, 1u << BTN_A, 1u << BTN_LEFT | 1u << BTN_X,
  };
  for (int i = 0; i < n; i++) {
    // Each mask is held for three frames and the ten repeat after 30: frame 14 uses entry 4, and
    // frame 30 is back at entry 0.
    ScriptSetHeld(pattern[(i / 3) % (sizeof pattern / sizeof pattern[0])]);
    if (!GameFrame()) break;
  }
  // Reached after an early end too, so no held button, queued event or open overlay carries over
  // into the next input.
  ScriptSetHeld(0);
  ScriptClearEvents();
  ClearDirections();
  paused = quit_confirm = map_open = teleport_view = 0;
}
