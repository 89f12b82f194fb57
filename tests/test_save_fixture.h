// Shared pieces of the save tests: a small world with monsters, crystals and a player,
// the byte layout of its save, and reading and writing gzip files directly.
#ifndef VANTOREL_TEST_SAVE_FIXTURE_H
#define VANTOREL_TEST_SAVE_FIXTURE_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "boss.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "mapgen.h"
#include "worldgen.h"
#include "worldgen.h"
#include "player.h"
#include "save.h"
#include "test_file_fixture.h"
#include "test_shell_fixture.h"
#include "test_world_fixture.h"

namespace save_test {

using shell_test::TempWorkdir;

using file_test::Gunzip;
using file_test::ReadFile;

inline void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f != nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Whether the save at SAVE_PATH is continued, as "Continue" opens it (else why not).
inline testing::AssertionResult SaveContinues() {
  loading_save = 0;
  OpenSaveFile(SAVE_PATH);
  bool continued = loading_save == 1;
  CloseSaveFile();
  if (continued) return testing::AssertionSuccess();
  return testing::AssertionFailure() << save_problem;
}

// Where this process writes a new save before it takes the save's name.
inline std::string TempOf(const std::string& save) { return save + ".tmp." + std::to_string((long)getpid()); }

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

inline void Gzip(const std::string& path, const std::string& content) {
  gzFile f = gzopen(path.c_str(), "wb9");
  ASSERT_TRUE(f != nullptr) << path;
  if (!content.empty()) gzwrite(f, content.data(), (unsigned)content.size());
  gzclose(f);
}

// The file format, worked out independently of the writer: every stored byte is
// value ^ (position mod 256) ^ SAVE_MASK; an integer is |v| in four bytes from the
// lowest up, then 1 for a negative value.
inline int Plain(const std::string& content, size_t pos) {
  return ((unsigned char)content[pos] ^ (int)(pos % 256) ^ SAVE_MASK) & 255;
}

inline void PutByte(std::string& content, size_t pos, int value) {
  content[pos] = (char)((value ^ (int)(pos % 256) ^ SAVE_MASK) & 255);
}

inline void PutInt(std::string& content, size_t pos, long long value) {
  unsigned long long m = value < 0 ? (unsigned long long)(-value) : (unsigned long long)value;
  for (int i = 0; i < 4; i++) PutByte(content, pos + i, (int)((m >> (8 * i)) & 255));
  PutByte(content, pos + 4, value < 0 ? 1 : 0);
}

inline int GetInt(const std::string& content, size_t pos) {
  unsigned m = 0;
  for (int i = 0; i < 4; i++) m |= (unsigned)Plain(content, pos + i) << (8 * i);
  return (int)(Plain(content, pos + 4) ? 0u - m : m);
}

// Where the records of a save begin, from the counts it holds (the save module's
// layout; SaveLayout checks it against the file format itself).
using Layout = SaveLayout;

inline Layout LayoutOf(const int* door_counts, int total_rooms, int n_monsters, int n_gems) {
  size_t room_bytes = 0;
  for (int i = 0; i < total_rooms; i++) room_bytes += SavedRoomBytes((size_t)door_counts[i]);
  return SaveLayoutOf(room_bytes, (size_t)n_monsters, (size_t)n_gems);
}

// Three rooms of 7x7 cells: 0 in the middle, 1 (an artifact room) east of it, 2 (the
// final room) south of it, joined by two door pairs; monsters and crystals in them and
// a player partway through a game.
struct TinyWorld {
  static constexpr int kMonsters = 5;  // living ones; one more lies dead
  static constexpr int kGems = 3;      // lying about; one more was picked up
  static constexpr int kDoors[3] = {2, 1, 1};

  static void Build(int n_monsters = kMonsters, int n_gems = kGems) {
    MapAlloc();
    memset(&room_table, 0, sizeof room_table);
    ReleaseEntities();
    ClearMonsterGrid();
    monster_total = monsters_killed = gem_count = 0;
    MakeTestRoom(0, 250, 250, 7, 7, ROOM_NORMAL, 0, 0);
    MakeTestRoom(1, 257, 250, 7, 7, ROOM_ARTIFACT, 5, 1);
    MakeTestRoom(2, 250, 257, 7, 7, ROOM_FINAL, 0, 1);
    MakeDoor(256, 253, 3);  // 0 east to 1
    MakeDoor(253, 256, 1);  // 0 south to 2
    map.total_rooms = 3;
    room_table.final_room = 2;
    rooms[0].visited = 1;
    rooms[1].visited = 1;
    rooms[1].checkpoint = 1;
    set_cell(252, 252, TILE_SAVE_POINT, 0);
    set_cell(260, 253, TILE_CHECKPOINT, 1);

    // One monster dies before the save; it must not come back.
    Monster* dead = SpawnMonster(251 * 32 + 16, 251 * 32 + 16, 0, 0);
    for (int i = 0; i < n_monsters; i++) {
      int room = i % 3;
      int x = (rooms[room].x + 1 + i % 5) * 32 + 16;
      int y = (rooms[room].y + 1 + (i / 5) % 5) * 32 + 16;
      SpawnMonster(x, y, room, i % MONSTER_KINDS);
    }
    dead->delete_me = 1;
    rooms[0].enemy_count -= 1;
    monsters_killed = 4;  // as if more had died earlier in the game

    CreateGem(251 * 32 + 4, 251 * 32 + 4, 0, 7);  // picked up below
    Gem* picked = gems;
    for (int i = 0; i < n_gems; i++) {
      int room = i % 3;
      int value = i == 1 ? HEART_VALUE : 3 + i % 50;
      CreateGem((rooms[room].x + 1 + i % 5) * 32 + 9, (rooms[room].y + 1 + (i / 5) % 5) * 32 + 9, room,
                value);
    }
    picked->delete_me = 1;
    gem_count -= 1;

    ResetBosses();
    ResetGameState();
    boss_progress = 2;
    wuss_mode = 1;
    play_time_ms = 123456;
    player_x = 260 * 32 + 3;  // somewhere other than the respawn point
    player_y = 252 * 32 + 1;
    checkpoint_x = 260 * 32 + 8;
    checkpoint_y = 253 * 32 + 4;
    scroll_x = player_x - 156;
    scroll_y = player_y - 116;
    circuit_charge = -321;
    player_speed = 5;
    walk_div = 8;
    charge_level = 7;
    refill_level = 9;
    rooms_explored = 2;
    shield_level = 11;
    shield_regen = 17;
    shield_hp = 6;
    crystals = 4321;
    checkpoints_found = 1;
    hp = 2;
    lives = 12;
    life_progress = 40;
    agate_room = 1;
    for (int i = 0; i < 12; i++) artifacts[i] = (i % 3 == 0) ? 1 : 0;
  }
};

// What an open attempt left behind.
inline bool NothingLoaded() {
  return loading_save == 0 && save_damaged == 1 && save_problem[0] != 0 && map.tiles == nullptr &&
         monsters == nullptr && gems == nullptr;
}

}  // namespace save_test

#endif
