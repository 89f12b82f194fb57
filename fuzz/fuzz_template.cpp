// Fuzz target: the room-template loader and the rooms built from it. The first input
// byte picks the template (the centre room, a weapon room, a boss room, the final
// arena), the rest is its file. The template is stamped over that room of a generated
// world as the generator does, the world is peopled, and the player plays a few frames
// in the room (a boss room starts its fight, the arena the final one).
#include <string.h>
#include <unistd.h>

#include <vector>

#include "assets.h"
#include "automap.h"
#include "boss.h"
#include "demon.h"
#include "fuzz_common.h"
#include "game.h"
#include "mapgen.h"
#include "worldgen.h"
#include "player.h"
#include "rng.h"

namespace {

struct Template {
  const char* path;
  int room;
  int boss_progress;
};
const Template templates[] = {
    {DAT_D_CENTRE, 0, 0},
    {DAT_D_WEAPON, 499, 0},
    {DAT_D_BOSSROOM, 999, 0},
    {DAT_D_FBOSSROOM, 0, 3},
};

// The world as generated, to put back before every input.
std::vector<unsigned char> tiles;
std::vector<int16_t> room_ids;
std::vector<Room> saved_rooms;

void Restore() {
  memcpy(map.tiles, tiles.data(), tiles.size());
  memcpy(map.room_ids, room_ids.data(), room_ids.size() * sizeof room_ids[0]);
  for (int i = 0; i < MAX_ROOMS; i++) rooms[i] = saved_rooms[i];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string seeds = FuzzStart(argc, argv);
  if (!seeds.empty()) {
    for (int t = 0; t < 4; t++) {
      std::string name = strrchr(templates[t].path, '/') + 1;
      FuzzSeed(seeds, "template-" + name, std::string(1, (char)t) + FuzzRead(templates[t].path));
    }
    exit(0);
  }
  SeedRandom(7);
  loading_save = 0;
  PrepareWorld();
  size_t cells = (size_t)map.w * map.h;
  tiles.assign(map.tiles, map.tiles + cells);
  room_ids.assign(map.room_ids, map.room_ids + cells);
  saved_rooms.assign(rooms, rooms + MAX_ROOMS);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Template& t = templates[data[0] % 4];
  const Room& room = saved_rooms[t.room];
  // A template shorter than its room stops the game with a message, by design.
  if (size - 1 < (size_t)(room.w - 2) * (room.h - 2)) return 0;
  FuzzWrite(t.path, data + 1, size - 1);
  Restore();
  SeedRandom(11);
  LoadTemplate(room.x + 1, room.y + 1, room.w - 2, room.h - 2, t.path);
  PopulateWorld();
  ResetBosses();
  ResetGameState();
  boss_progress = t.boss_progress;
  if (t.boss_progress == 3) {
    rooms[0].kind = ROOM_BOSS;
    artifacts[11] = 1;
  }
  for (int k = 0; k < 3; k++) artifacts[8 + k] = 1;  // every boss door opens
  fresh_game = 0;
  StartAutomap();
  player_x = (room.x + room.w / 2) * 32 + 8;
  player_y = (room.y + room.h / 2) * 32 + 4;
  current_room = last_room = -1;
  game_running = 1;
  FuzzPlay(40);
  ReleaseEntities();
  // The data file is put back as a link for the next input of another template.
  unlink(t.path);
  symlink((std::string(VANTOREL_BUILD_DAT) + "/d/" + (strrchr(t.path, '/') + 1)).c_str(), t.path);
  return 0;
}
