// vantorel-stage --seed N --out FILE (--depth D | --boss K | --save-point | --final [--knife])
//                [--visited]
//
// Writes a saved game, through the game's own save code, that continues at a chosen
// place: in a room of depth D with its monsters waiting (the first room at that depth
// with a crowd in it), inside the boss room of boss K (0..2) with its weapon in hand, or
// on the first save point of the complex (B there saves again), or (--final) with every
// weapon and the Cursed Seal taken, the arena set up, two cells outside a door of it
// (--knife: with the Agate Knife's top levels); "enter DIRECTION" on a second line says
// which way the arena lies. --visited marks every room visited (the largest Continue).
// The player has a strong shield and some circuit, so a short script of the real game
// (vantorel-replay) can show a fight anywhere in the complex.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "boss.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "mapgen.h"
#include "worldgen.h"
#include "platform.h"
#include "player.h"
#include "rng.h"
#include "save.h"

static int Usage() {
  fprintf(stderr, "usage: vantorel-stage --seed N --out FILE (--depth D | --boss K | --save-point | --final [--knife])\n"
          "                      [--visited]\n");
  return 2;
}

static bool Number(const char* text, long lo, long hi, long* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// The first normal room of exactly this depth (else the nearest deeper one) that holds
// at least `crowd` monsters and has room to fight in.
static int RoomAtDepth(int depth, int crowd) {
  int best = -1;
  for (int i = 1; i < room_table.room_count; i++) {
    const Room& r = rooms[i];
    if (r.kind != ROOM_NORMAL || r.depth < depth || r.w < 7 || r.h < 7 || r.enemy_count < crowd) continue;
    if (best < 0 || r.depth < rooms[best].depth) best = i;
    if (r.depth == depth) break;
  }
  return best;
}

// The player's top-left corner on cell (x, y).
static void PlaceAt(int x, int y) {
  player_x = x * 32 + 8;
  player_y = y * 32 + 4;
  // A game continues where it was saved: at the checkpoint it records.
  checkpoint_x = player_x;
  checkpoint_y = player_y;
  // The camera on the player, as the game keeps it (the player is drawn at 156, 114).
  scroll_x = player_x - 156;
  scroll_y = player_y - 114;
  camera_mode = 0;
}

// On a free cell as near the room's centre as there is.
static void PlaceInRoom(int r) {
  const Room& room = rooms[r];
  int cx = room.x + room.w / 2, cy = room.y + room.h / 2;
  for (int d = 0; d < room.w + room.h; d++)
    for (int dy = -d; dy <= d; dy++)
      for (int dx = -d; dx <= d; dx++) {
        int x = cx + dx, y = cy + dy;
        if (room_at(x, y) != r || is_solid(tile_at(x, y))) continue;
        return PlaceAt(x, y);
      }
}

// The room of the first save point in room order, the player on it; -1 if none.
static int OnSavePoint() {
  for (int r = 1; r < room_table.room_count; r++) {
    const Room& room = rooms[r];
    for (int y = room.y; y < room.y + room.h; y++)
      for (int x = room.x; x < room.x + room.w; x++)
        if (tile_at(x, y) == TILE_SAVE_POINT) {
          PlaceAt(x, y);
          return r;
        }
  }
  return -1;
}

// The final arena set up as taking the Cursed Seal sets it, every weapon held, the player
// two cells into a neighbour beside one of the arena's doors (that neighbour and the
// arena seen, so the door stays open). Returns the neighbour, -1 if none; *enter is the
// way into the arena.
static int BesideTheArena(const char** enter) {
  for (const Door* d = rooms[0].doors; d; d = d->next) {
    const int dx = d->x - d->to_x, dy = d->y - d->to_y, r = d->to_room;
    if (r <= 0 || rooms[r].kind != ROOM_NORMAL || abs(dx) + abs(dy) != 1) continue;
    const int x = d->to_x - 2 * dx, y = d->to_y - 2 * dy;
    if (room_at(x, y) != r || is_solid(tile_at(x, y))) continue;
    rooms[0].visited = rooms[r].visited = 1;
    boss_progress = FINAL_BOSS;
    for (int k = 0; k <= FINAL_BOSS; k++) artifacts[ART_PEDESTAL + k] = 1;
    SetUpFinalRoom();
    PlaceAt(x, y);
    *enter = dx > 0 ? "RIGHT" : dx < 0 ? "LEFT" : dy > 0 ? "DOWN" : "UP";
    return r;
  }
  return -1;
}

int main(int argc, char** argv) {
  long seed = -1, depth = -1, boss = -1;
  bool save_point = false, visited = false, final = false, knife = false;
  std::string out;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!strcmp(a, "--seed") && Number(v, 0, UINT_MAX, &seed)) i++;
    else if (!strcmp(a, "--depth") && Number(v, 0, 1000, &depth)) i++;
    else if (!strcmp(a, "--boss") && Number(v, 0, 2, &boss)) i++;
    else if (!strcmp(a, "--save-point")) save_point = true;
    else if (!strcmp(a, "--visited")) visited = true;
    else if (!strcmp(a, "--final")) final = true;
    else if (!strcmp(a, "--knife")) knife = true;
    else if (!strcmp(a, "--out") && v && *v) out = argv[++i];
    else return Usage();
  }
  if (seed < 0 || out.empty() || (depth >= 0) + (boss >= 0) + save_point + final != 1 || (knife && !final))
    return Usage();

  // No window: the progress screens are drawn off-screen.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (PlatformInit() != 0) {
    fprintf(stderr, "vantorel-stage: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  Screen = PlatformOpenScreen();
  BuildSineTable();
  LoadFont();
  loading_save = 0;
  SeedRandom((unsigned)seed);
  PrepareWorld();
  PopulateWorld();
  ResetBosses();
  ResetGameState();

  int room;
  const char* enter = nullptr;
  if (save_point) {
    room = OnSavePoint();
  } else if (final) {
    room = BesideTheArena(&enter);
  } else if (boss >= 0) {
    room = -1;
    for (int i = 0; i < room_table.room_count && room < 0; i++)
      if (rooms[i].kind == ROOM_BOSS && rooms[i].kind_index == boss) room = i;
    boss_progress = (int)boss;
    artifacts[8 + boss] = 1;
  } else {
    room = RoomAtDepth((int)depth, 8);
    if (room < 0) room = RoomAtDepth((int)depth, 1);
  }
  if (room < 0) {
    fprintf(stderr, "vantorel-stage: seed %ld has no such room\n", seed);
    return 1;
  }
  if (!save_point && !final) PlaceInRoom(room);
  // A strong, full shield: the screenshots show the fight, not a hurt hero blinking.
  shield_level = 20;
  shield_hp = shield_level;
  charge_level = 8;
  refill_level = 8;
  crystals = 500;
  if (knife) shield_level = charge_level = refill_level = TOP_LEVEL;
  shield_hp = shield_level;
  if (visited)
    for (int i = 0; i < room_table.room_count; i++) rooms[i].visited = 1;
  int ok = WriteSaveFile(out.c_str());
  printf("%s: room %d, depth %d, %d monsters\n", out.c_str(), room, rooms[room].depth, rooms[room].enemy_count);
  if (enter) printf("enter %s\n", enter);
  ReleaseEntities();
  MapRelease();
  Screen = nullptr;  // the platform layer owns it
  PlatformQuit();
  return ok ? 0 : 1;
}
