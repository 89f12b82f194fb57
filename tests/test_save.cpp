// The save file: its primitives and layout, a world saved and continued, the progress
// bar, and saving that never loses the save already on disk.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "input.h"
#include "main.h"
#include "platform.h"
#include "scripted.h"
#include "test_save_fixture.h"
#include "rng.h"

namespace {

using namespace save_test;
using shell_test::InMenu;
using shell_test::RunProgram;
using shell_test::StopProgram;

// ------------------------------------------------------------------ primitives

TEST(SavePrimitives, IntegersAreMagnitudeThenSignAndReadBackUnchanged) {
  TempWorkdir dir(false);
  struct Case {
    int value;
    int bytes[5];  // before scrambling
  };
  const Case cases[] = {
      {-1, {1, 0, 0, 0, 1}},
      {0, {0, 0, 0, 0, 0}},
      {INT_MIN, {0, 0, 0, 128, 1}},
      {INT_MAX, {255, 255, 255, 127, 0}},
      {0x01020304, {4, 3, 2, 1, 0}},
      {-300, {44, 1, 0, 0, 1}},
  };
  ASSERT_TRUE(BeginSaveStream("ints.gz"));
  WriteByte(0x33);  // the integers start off a multiple of 5 and of 256
  for (const Case& c : cases) WriteInt(c.value);
  ASSERT_TRUE(EndSaveStream());

  std::string content = Gunzip("ints.gz");
  ASSERT_EQ(content.size(), 1 + 5 * (sizeof cases / sizeof cases[0]));
  EXPECT_EQ(Plain(content, 0), 0x33);
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++)
    for (int i = 0; i < 5; i++)
      EXPECT_EQ(Plain(content, 1 + 5 * k + i), cases[k].bytes[i]) << "value " << cases[k].value << " byte " << i;

  ASSERT_TRUE(BeginLoadStream((const unsigned char*)content.data(), content.size()));
  EXPECT_EQ(ReadByte(), 0x33);
  for (const Case& c : cases) EXPECT_EQ(ReadInt(), c.value);
  EXPECT_EQ(save_counter, (int)content.size());
  // Past the end: no byte, and nothing read from beyond the copy.
  EXPECT_EQ(ReadByte(), -1);
  EXPECT_EQ(ReadInt(), 0);
  CloseSaveFile();
}

// Integers starting at every position of a key lap (those whose five keys wrap past 255
// included), and rows unscrambled at once from every offset, length and alignment.
TEST(SavePrimitives, IntegersAndRowsReadBackAtEveryKeyPosition) {
  TempWorkdir dir(false);
  ASSERT_TRUE(BeginSaveStream("lap.gz"));
  WriteByte(1);
  for (int i = 0; i < 256; i++) WriteInt(i % 2 ? -(i * 40503) : i * 2654435);  // 256 starts, 5 apart
  ASSERT_TRUE(EndSaveStream());
  std::string content = Gunzip("lap.gz");
  ASSERT_TRUE(BeginLoadStream((const unsigned char*)content.data(), content.size()));
  EXPECT_EQ(ReadByte(), 1);
  for (int i = 0; i < 256; i++) ASSERT_EQ(ReadInt(), i % 2 ? -(i * 40503) : i * 2654435) << "at " << 1 + 5 * i;
  CloseSaveFile();

  std::vector<unsigned char> stored(700), plain(700), buffer;
  for (size_t i = 0; i < stored.size(); i++) stored[i] = (unsigned char)(i * 37 + 11);
  for (size_t from : {0u, 1u, 2u, 3u, 4u, 250u, 253u, 256u, 301u}) {
    for (size_t n : {0u, 1u, 3u, 4u, 5u, 8u, 255u, 256u, 257u, 399u}) {
      for (size_t at : {from, from + 1, from + 255}) {  // positions alike and not alike
        unsigned char* row = UnscrambledRow(stored.data() + from, at, n, buffer);
        unsigned char* off = plain.data() + 1;  // a place not alike
        Unscramble(stored.data() + from, at, n, off);
        for (size_t i = 0; i < n; i++) {
          int expected = (stored[from + i] ^ SaveKey(at + i)) & 255;
          ASSERT_EQ(row[i], expected) << from << " " << n << " " << at << " " << i;
          ASSERT_EQ(off[i], expected) << from << " " << n << " " << at << " " << i;
        }
      }
    }
  }
}

TEST(SavePrimitives, ThePositionTakesPartInTheScramble) {
  TempWorkdir dir(false);
  ASSERT_TRUE(BeginSaveStream("bytes.gz"));
  for (int i = 0; i < 600; i++) WriteByte(0x5A);
  WriteInt(77);
  WriteInt(77);
  ASSERT_TRUE(EndSaveStream());
  std::string stored = ReadFile("bytes.gz");
  std::string content = Gunzip("bytes.gz");
  ASSERT_EQ(content.size(), 610u);
  for (int i = 0; i < 600; i++) {
    ASSERT_EQ(Plain(content, i), 0x5A) << i;
    // The counter is taken modulo 256: one lap later the same value is stored the same.
    if (i + 256 < 600) {
      ASSERT_EQ(content[i], content[i + 256]) << i;
    }
    if (i + 1 < 600) {
      ASSERT_NE(content[i], content[i + 1]) << i;
    }
  }
  EXPECT_NE(content.substr(600, 5), content.substr(605, 5));
  EXPECT_EQ(GetInt(content, 600), 77);
  EXPECT_EQ(GetInt(content, 605), 77);
  // A gzip stream, byte for byte as zlib's gzip file functions write it at level 9.
  ASSERT_GE(stored.size(), 2u);
  EXPECT_EQ((unsigned char)stored[0], 0x1f);
  EXPECT_EQ((unsigned char)stored[1], 0x8b);
  Gzip("zlib.gz", content);
  EXPECT_TRUE(ReadFile("zlib.gz") == stored);
}

// ------------------------------------------------------------------ layout

TEST(SaveLayout, TheFileHoldsMarkerMapEntitiesAndGameStateInOrder) {
  TempWorkdir dir(false);
  TinyWorld::Build();
  // Door lists as generated, newest first.
  std::vector<std::vector<int>> doors(3);
  for (int r = 0; r < 3; r++)
    for (Door* d = rooms[r].doors; d; d = d->next) doors[r].insert(doors[r].end(), {d->x, d->y, d->to_x, d->to_y, d->to_room});
  std::vector<std::vector<int>> living;
  for (Monster* m = monsters; m; m = m->next)
    if (!m->delete_me) living.push_back({m->x, m->y, m->room, m->type});
  std::vector<std::vector<int>> lying;
  for (Gem* g = gems; g; g = GemNext(g))
    if (!g->delete_me) lying.push_back({g->x, g->y, (int)g->room, g->value});
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);

  std::string c = Gunzip(SAVE_PATH);
  // The layout by the file format: marker, map header and cells, rooms of 11 integers
  // with doors of 5, the entity counters, monsters and crystals of 4, the game state of
  // 24 and its 12 item flags.
  Layout l;
  l.rooms = 1 + 4 * 5 + 512 * 512 * 6;
  l.entities = l.rooms + 3 * 11 * 5 + (2 + 1 + 1) * 25;
  l.monsters = l.entities + 15;
  l.gem_count = l.monsters + TinyWorld::kMonsters * 20;
  l.gems = l.gem_count + 5;
  l.player = l.gems + TinyWorld::kGems * 20;
  l.artifacts = l.player + 24 * 5;
  l.end = l.artifacts + 12;
  ASSERT_EQ(c.size(), l.end);
  // The records' tables lay it out the same (the other save tests go by them).
  Layout t = LayoutOf(TinyWorld::kDoors, 3, TinyWorld::kMonsters, TinyWorld::kGems);
  EXPECT_EQ(std::make_tuple(t.rooms, t.entities, t.monsters, t.gem_count, t.gems, t.player, t.artifacts, t.end),
            std::make_tuple(l.rooms, l.entities, l.monsters, l.gem_count, l.gems, l.player, l.artifacts, l.end));
  EXPECT_EQ(std::make_tuple(t.killed, t.monster_count, SAVE_CELLS_AT), std::make_tuple(l.entities + 5, l.entities + 10, 21u));
  // The largest save the limits allow: every room with its most doors, and the most
  // monsters and crystals.
  EXPECT_EQ(MAX_SAVE_BYTES, 1 + 4 * 5 + 512 * 512 * 6 + 3000 * (11 * 5 + MAX_ROOM_DOORS * 5 * 5) + 3 * 5 +
                                (size_t)MAX_MONSTERS * 4 * 5 + 5 + (size_t)MAX_GEMS * 4 * 5 + 24 * 5 + 12);
  EXPECT_EQ(std::make_tuple(PLAYER_SLOT_player_x, PLAYER_SLOT_circuit_charge, PLAYER_SLOT_hp, PLAYER_SLOT_agate_room),
            std::make_tuple(1, 5, 18, 23));
  EXPECT_EQ(std::make_tuple(ROOM_SLOT_door_count, ROOM_SLOT_kind, MONSTER_SLOT_type, GEM_SLOT_value),
            std::make_tuple(8, 9, 3, 3));
  EXPECT_EQ(Plain(c, 0), SAVE_MARKER);
  EXPECT_EQ(GetInt(c, 1), 512);
  EXPECT_EQ(GetInt(c, 6), 512);
  EXPECT_EQ(GetInt(c, 11), 3);
  EXPECT_EQ(GetInt(c, 16), 2);
  auto cell = [&](int x, int y) { return 21 + 6 * (size_t)(x + y * 512); };
  EXPECT_EQ(Plain(c, cell(252, 252)), TILE_SAVE_POINT);
  EXPECT_EQ(GetInt(c, cell(252, 252) + 1), 0);
  EXPECT_EQ(Plain(c, cell(256, 253)), TILE_DOOR_E);
  EXPECT_EQ(GetInt(c, cell(258, 251) + 1), 1);
  EXPECT_EQ(Plain(c, cell(0, 0)), TILE_OUTSIDE);
  for (int i = 0; i < 5; i++) EXPECT_EQ(Plain(c, cell(0, 0) + 1 + i), i == 0 || i == 4 ? 1 : 0);  // -1

  // Room 0: x, y, w, h, creator, visited, checkpoint, depth, door_count, kind,
  // kind_index, then its doors in list order.
  const int room0[11] = {250, 250, 7, 7, -1, 1, 1, 0, 2, ROOM_NORMAL, 0};
  for (int i = 0; i < 11; i++) EXPECT_EQ(GetInt(c, l.rooms + 5 * i), room0[i]) << "field " << i;
  for (int i = 0; i < 5; i++) EXPECT_EQ(Plain(c, l.rooms + 35 + i), 0);  // depth 0: five zero bytes
  for (size_t i = 0; i < doors[0].size(); i++) EXPECT_EQ(GetInt(c, l.rooms + 55 + 5 * i), doors[0][i]);
  size_t room1 = l.rooms + 55 + 50;
  EXPECT_EQ(GetInt(c, room1 + 5 * 9), ROOM_ARTIFACT);
  EXPECT_EQ(GetInt(c, room1 + 5 * 10), 5);
  for (size_t i = 0; i < doors[1].size(); i++) EXPECT_EQ(GetInt(c, room1 + 55 + 5 * i), doors[1][i]);

  EXPECT_EQ(GetInt(c, l.entities), monster_total);
  EXPECT_EQ(GetInt(c, l.entities + 5), 4);
  EXPECT_EQ(GetInt(c, l.entities + 10), TinyWorld::kMonsters);  // the dead one is left out
  for (size_t k = 0; k < living.size(); k++)
    for (int i = 0; i < 4; i++) EXPECT_EQ(GetInt(c, l.monsters + 20 * k + 5 * i), living[k][i]);
  EXPECT_EQ(GetInt(c, l.gem_count), TinyWorld::kGems);
  for (size_t k = 0; k < lying.size(); k++)
    for (int i = 0; i < 4; i++) EXPECT_EQ(GetInt(c, l.gems + 20 * k + 5 * i), lying[k][i]);

  // The game state: rows 2 and 3 hold the checkpoint, not where the player stands.
  const int state[24] = {123456, checkpoint_x, checkpoint_y, scroll_x, scroll_y, -321, checkpoint_x,
                         checkpoint_y, 5, 8, 7, 9, 2, 11, 17, 6, 4321, 1, 2, 12, 40, 2, 1, 1};
  for (int i = 0; i < 24; i++) EXPECT_EQ(GetInt(c, l.player + 5 * i), state[i]) << "row " << i + 1;
  for (int i = 0; i < 12; i++) EXPECT_EQ(Plain(c, l.artifacts + i), i % 3 == 0 ? 1 : 0);
  // Saving changes nothing of the game.
  EXPECT_EQ(player_x, 260 * 32 + 3);
  EXPECT_FALSE(Exists(TempOf(SAVE_PATH)));
  ReleaseEntities();
  MapRelease();
}

// A save as the game has always written it, put together here byte by byte from the
// file format (not by the writer): a world of two rooms, two monsters, a crystal and a
// game state of distinct values. Loading it brings every value back where it belongs.
TEST(SaveLayout, AFileBuiltFromTheFormatIsContinued) {
  TempWorkdir dir;
  struct Content {
    std::string s;
    void Byte(int v) {
      s.push_back(0);
      PutByte(s, s.size() - 1, v);
    }
    void Int(long long v) {
      s.resize(s.size() + 5);
      PutInt(s, s.size() - 5, v);
    }
  } c;
  c.Byte(SAVE_MARKER);
  c.Int(512);
  c.Int(512);
  c.Int(2);  // rooms
  c.Int(1);  // the final room
  // Room 0 covers cells 250..256, room 1 cells 257..263 of rows 250..256; floor inside.
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) {
      int room = (y >= 250 && y <= 256 && x >= 250 && x <= 263) ? (x <= 256 ? 0 : 1) : -1;
      bool inside = room >= 0 && y > 250 && y < 256 && x != 250 && x != 256 && x != 257 && x != 263;
      c.Byte(room < 0 ? TILE_OUTSIDE : inside ? TILE_FLOOR : TILE_WALL_N);
      c.Int(room);
    }
  // x, y, w, h, creator, visited, checkpoint, depth, doors, kind, kind index; then doors.
  const int room_fields[2][11] = {{250, 250, 7, 7, -1, 1, 1, 0, 1, ROOM_NORMAL, 0},
                                  {257, 250, 7, 7, 0, 0, 0, 1, 1, ROOM_ARTIFACT, 4}};
  const int door_fields[2][5] = {{256, 253, 257, 253, 1}, {257, 253, 256, 253, 0}};
  for (int r = 0; r < 2; r++) {
    for (int v : room_fields[r]) c.Int(v);
    for (int v : door_fields[r]) c.Int(v);
  }
  // Monsters made and killed, then the living ones (x, y, room, kind) and the crystals
  // (x, y, room, value).
  c.Int(9);
  c.Int(7);
  c.Int(2);
  const int monster_fields[2][4] = {{252 * 32 + 16, 252 * 32 + 16, 0, 0}, {259 * 32 + 16, 253 * 32 + 16, 1, 3}};
  for (const auto& m : monster_fields)
    for (int v : m) c.Int(v);
  c.Int(1);
  for (int v : {253 * 32 + 9, 254 * 32 + 9, 0, 6}) c.Int(v);
  // The game state, in its order, then the 12 item flags.
  const int state[24] = {7777, 253 * 32 + 8, 253 * 32 + 4, 7900, 7980, -50,  253 * 32 + 8, 253 * 32 + 4,
                         5,    8,            4,            6,    1,    7,    13,           3,
                         4242, 1,            2,            9,    20,   1,    0,            -1};
  for (int v : state) c.Int(v);
  for (int i = 0; i < 12; i++) c.Byte(i == 0 || i == 5);
  Gzip(SAVE_PATH, c.s);

  OpenSaveFile(SAVE_PATH);
  ASSERT_EQ(loading_save, 1) << save_problem;
  BuildWorld();
  ResetBosses();
  ResetGameState();
  ReadPlayerState();
  CloseSaveFile();

  EXPECT_EQ(map.total_rooms, 2);
  EXPECT_EQ(room_table.final_room, 1);
  EXPECT_EQ(tile_at(252, 252), TILE_FLOOR);
  EXPECT_EQ(room_at(260, 252), 1);
  for (int r = 0; r < 2; r++) {
    const Room& room = rooms[r];
    EXPECT_EQ(std::vector<int>({room.x, room.y, room.w, room.h, room.creator, room.visited, room.checkpoint,
                                room.depth, room.door_count, room.kind, room.kind_index}),
              std::vector<int>(room_fields[r], room_fields[r] + 11))
        << "room " << r;
    ASSERT_NE(room.doors, nullptr);
    EXPECT_EQ(std::vector<int>({room.doors->x, room.doors->y, room.doors->to_x, room.doors->to_y,
                                room.doors->to_room}),
              std::vector<int>(door_fields[r], door_fields[r] + 5));
  }
  std::vector<std::vector<int>> living;
  for (Monster* m = monsters; m; m = m->next) living.push_back({m->x, m->y, m->room, m->type});
  EXPECT_EQ(living, (std::vector<std::vector<int>>{{259 * 32 + 16, 253 * 32 + 16, 1, 3},
                                                   {252 * 32 + 16, 252 * 32 + 16, 0, 0}}));
  EXPECT_EQ(monster_total, 9);
  EXPECT_EQ(monsters_killed, 7);
  ASSERT_NE(gems, nullptr);
  EXPECT_EQ(std::vector<int>({gems->x, gems->y, (int)gems->room, gems->value}),
            std::vector<int>({253 * 32 + 9, 254 * 32 + 9, 0, 6}));
  const int loaded[24] = {play_time_ms, player_x,     player_y,      scroll_x,       scroll_y,     circuit_charge,
                          checkpoint_x, checkpoint_y, player_speed,  walk_div,       charge_level, refill_level,
                          rooms_explored, shield_level, shield_regen, shield_hp,     crystals,     checkpoints_found,
                          hp,           lives,        life_progress, boss_progress,  wuss_mode,    agate_room};
  for (int i = 0; i < 24; i++) EXPECT_EQ(loaded[i], state[i]) << "row " << i + 1;
  for (int i = 0; i < 12; i++) EXPECT_EQ(artifacts[i], i == 0 || i == 5) << "item " << i;
  ReleaseEntities();
  MapRelease();
}

// ------------------------------------------------------------------ round trip

struct WorldSnapshot {
  std::vector<unsigned char> tiles;
  std::vector<int> room_ids;
  std::vector<std::vector<int>> fields;  // the 11 saved fields of each room
  std::vector<std::set<std::vector<int>>> doors;
  std::vector<std::vector<int>> door_order;  // to_room of each door, in list order
  std::vector<std::vector<int>> monsters;  // living, in list order
  std::vector<std::vector<int>> gems;
  int total_rooms, final_room, monster_total, monsters_killed;
  std::vector<int> player;
  int artifacts[12];

  static WorldSnapshot Take() {
    WorldSnapshot s;
    s.tiles.assign(map.tiles, map.tiles + 512 * 512);
    s.room_ids.assign(map.room_ids, map.room_ids + 512 * 512);
    for (int i = 0; i < MAX_ROOMS; i++) {
      const Room& r = rooms[i];
      s.fields.push_back({r.x, r.y, r.w, r.h, r.creator, r.visited, r.checkpoint, r.depth, r.door_count, r.kind,
                          r.kind_index});
      std::set<std::vector<int>> d;
      std::vector<int> order;
      for (Door* p = r.doors; p; p = p->next) {
        d.insert({p->x, p->y, p->to_x, p->to_y, p->to_room});
        order.push_back(p->to_room);
      }
      s.doors.push_back(d);
      s.door_order.push_back(order);
    }
    for (Monster* m = ::monsters; m; m = m->next)
      if (!m->delete_me) s.monsters.push_back({m->x, m->y, m->room, m->type});
    for (Gem* g = ::gems; g; g = GemNext(g))
      if (!g->delete_me) s.gems.push_back({g->x, g->y, (int)g->room, g->value});
    s.total_rooms = map.total_rooms;
    s.final_room = room_table.final_room;
    s.monster_total = ::monster_total;
    s.monsters_killed = ::monsters_killed;
    s.player = {play_time_ms, scroll_x,     scroll_y,     circuit_charge, checkpoint_x, checkpoint_y,
                player_speed, walk_div,     charge_level, refill_level,   rooms_explored, shield_level,
                shield_regen, shield_hp,    ::crystals,   checkpoints_found, hp,        lives,
                life_progress, boss_progress, wuss_mode,  agate_room};
    memcpy(s.artifacts, ::artifacts, sizeof s.artifacts);
    return s;
  }
};

// Everything the save holds comes back; lists of monsters and crystals come back in
// reverse, and the player stands on the last checkpoint's respawn point.
void ExpectSameGame(const WorldSnapshot& saved, const WorldSnapshot& loaded) {
  EXPECT_TRUE(saved.tiles == loaded.tiles);
  EXPECT_TRUE(saved.room_ids == loaded.room_ids);
  EXPECT_EQ(loaded.total_rooms, saved.total_rooms);
  EXPECT_EQ(loaded.final_room, saved.final_room);
  EXPECT_EQ(room_table.room_count, saved.total_rooms);
  for (int i = 0; i < saved.total_rooms; i++) {
    ASSERT_EQ(loaded.fields[i], saved.fields[i]) << "room " << i;
    ASSERT_EQ(loaded.doors[i], saved.doors[i]) << "room " << i;
    // Each door read goes to the front of its room's list.
    std::vector<int> order(saved.door_order[i].rbegin(), saved.door_order[i].rend());
    ASSERT_EQ(loaded.door_order[i], order) << "room " << i;
  }
  std::vector<std::vector<int>> reversed(saved.monsters.rbegin(), saved.monsters.rend());
  EXPECT_TRUE(loaded.monsters == reversed);
  std::vector<std::vector<int>> gems_reversed(saved.gems.rbegin(), saved.gems.rend());
  EXPECT_TRUE(loaded.gems == gems_reversed);
  EXPECT_EQ(loaded.monster_total, saved.monster_total);
  EXPECT_EQ(loaded.monsters_killed, saved.monsters_killed);
  EXPECT_EQ(gem_count, (int)saved.gems.size());
  EXPECT_EQ(loaded.player, saved.player);
  EXPECT_EQ(memcmp(loaded.artifacts, saved.artifacts, sizeof saved.artifacts), 0);
  EXPECT_EQ(player_x, saved.player[4]);
  EXPECT_EQ(player_y, saved.player[5]);

  // Every room's monster count is rebuilt from the monsters themselves.
  std::vector<int> alive(MAX_ROOMS, 0);
  for (Monster* m = monsters; m; m = m->next) {
    EXPECT_EQ(m->delete_me, 0);
    alive[m->room]++;
  }
  for (int i = 0; i < MAX_ROOMS; i++) ASSERT_EQ(rooms[i].enemy_count, alive[i]) << "room " << i;
  int listed = 0;
  for (int r = 0; r < MAX_ROOMS; r++)
    for (Gem* g = room_gems[r]; g; g = GemNextInRoom(g)) {
      EXPECT_EQ(g->room, r);
      listed++;
    }
  EXPECT_EQ(listed, (int)saved.gems.size());
}

TEST(SaveRoundTrip, AGeneratedGameIsContinuedWhole) {
  TempWorkdir dir;
  SeedRandom(2024);
  loading_save = 0;
  wuss_mode = 0;
  PrepareWorld();
  PopulateWorld();
  ResetBosses();
  ResetGameState();
  ASSERT_EQ(map.total_rooms, 3000);

  // Some play: rooms visited, monsters killed, crystals dropped, a boss beaten, a door
  // opened, a chest emptied.
  for (int r = 0; r < 3000; r += 37) {
    rooms[r].visited = 1;
    EnterRoomMonsters(r);
  }
  int killed = 0;
  for (Monster* m = monsters; m && killed < 40; m = m->next) {
    if (killed % 2 == 0) {
      CreateGem(m->x, m->y, m->room, 3 + killed);
      if (killed % 4 == 0) CreateGem(m->x, m->y, m->room, HEART_VALUE);
    }
    m->delete_me = 1;
    rooms[m->room].enemy_count -= 1;
    monsters_killed += 1;
    killed++;
  }
  SweepEntities();
  rooms[999].kind = ROOM_CLEARED;
  for (int i = 0; i < 512 * 512; i++)
    if (map.tiles[i] >= TILE_BOSS_DOOR_S && map.tiles[i] <= TILE_BOSS_DOOR_W) {
      map.tiles[i] -= 25;
      break;
    }
  boss_progress = 1;
  crystals = 999;
  play_time_ms = 3600000;
  checkpoint_x = (rooms[37].x + rooms[37].w / 2) * 32 + 8;
  checkpoint_y = (rooms[37].y + rooms[37].h / 2) * 32 + 4;
  player_x = checkpoint_x + 40;
  player_y = checkpoint_y + 20;
  scroll_x = player_x - 156;
  scroll_y = player_y - 116;
  artifacts[0] = artifacts[8] = 1;
  rooms_explored = 82;
  agate_room = -1;
  WorldSnapshot saved = WorldSnapshot::Take();
  ASSERT_GT(saved.gems.size(), 20u);

  SaveGame();
  ASSERT_TRUE(Exists(SAVE_PATH));
  EXPECT_EQ(SaveFileExists(), 1);

  // Back to the title menu, as after quitting; then "Continue".
  MapRelease();
  ReleaseEntities();
  loading_save = 0;
  crystals = 0;
  boss_progress = 0;
  player_x = player_y = 0;
  StartGame(SAVE_PATH);
  ASSERT_EQ(loading_save, 1);
  EXPECT_EQ(fresh_game, 0);
  EXPECT_EQ(game_running, 1);
  WorldSnapshot loaded = WorldSnapshot::Take();
  ExpectSameGame(saved, loaded);
  // The respawn point lies in the room of the checkpoint.
  EXPECT_EQ(room_at(player_x / 32, player_y / 32), 37);
  ReleaseEntities();
  MapRelease();
}

// The monsters of a continued game are made for that game's mode and its beaten bosses,
// whatever game was played before in the same run.
TEST(SaveRoundTrip, MonstersDoNotDependOnTheGamePlayedBefore) {
  TempWorkdir dir;
  TinyWorld::Build(40, 0);  // wuss mode, two bosses beaten
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
  ReleaseEntities();
  MapRelease();

  struct Stale {
    int wuss_mode, boss_progress;
  };
  std::vector<std::vector<int>> first;
  for (Stale s : {Stale{1, 2}, Stale{0, 0}, Stale{0, 3}, Stale{1, 0}}) {
    SCOPED_TRACE(testing::Message() << "before: wuss " << s.wuss_mode << ", bosses " << s.boss_progress);
    wuss_mode = s.wuss_mode;
    boss_progress = s.boss_progress;
    loading_save = 0;
    StartGame(SAVE_PATH);
    ASSERT_EQ(loading_save, 1);
    EXPECT_EQ(wuss_mode, 1);
    EXPECT_EQ(boss_progress, 2);
    std::vector<std::vector<int>> stats;
    for (Monster* m = monsters; m; m = m->next)
      stats.push_back({m->type, m->resist, m->fire_period, m->move_period, m->drop_min, m->drop_max, m->max_hits});
    ASSERT_EQ(stats.size(), 40u);
    // A kind-0 monster: resist 20, fire period 20, move period 3; in wuss mode 16, 30
    // and 6; after two bosses (a = 1 + 2/3, b = 1 + 4/3) 26, 13 and 3. Kind 10 only
    // gets the wuss values: 400, 6 and 2.
    for (const std::vector<int>& m : stats) {
      std::vector<int> rates(m.begin() + 1, m.begin() + 4);
      if (m[0] == 0) {
        EXPECT_EQ(rates, std::vector<int>({26, 13, 3}));
      }
      if (m[0] == 10) {
        EXPECT_EQ(rates, std::vector<int>({400, 6, 2}));
      }
    }
    if (first.empty())
      first = stats;
    else
      EXPECT_TRUE(stats == first);
    ReleaseEntities();
    MapRelease();
  }
}

// ------------------------------------------------------------------ progress

// Each ShowSaving and ShowLoading call presents the progress screen once.
TEST(SaveProgress, EveryStageIsReportedAtItsSteps) {
  struct Case {
    int monsters, gems;
  };
  for (Case k : {Case{0, 0}, Case{250, 100}, Case{99, 199}}) {
    SCOPED_TRACE(testing::Message() << k.monsters << " monsters, " << k.gems << " crystals");
    TempWorkdir dir;
    TinyWorld::Build(k.monsters, k.gems);
    int before = ScriptPresentCount();
    SaveGame();
    // ShowSaving(0, 0), then every 7447th cell, no room step among 3 rooms, every
    // 100th monster and crystal written.
    EXPECT_EQ(ScriptPresentCount() - before, 1 + 35 + k.monsters / 100 + k.gems / 100);
    ReleaseEntities();
    MapRelease();

    loading_save = 0;
    OpenSaveFile(SAVE_PATH);
    ASSERT_EQ(loading_save, 1);
    before = ScriptPresentCount();
    MapAlloc();
    ReadMap();
    // The cells' steps and the end of the cells, the end of the rooms.
    EXPECT_EQ(ScriptPresentCount() - before, 35 + 1 + 1);
    before = ScriptPresentCount();
    LoadPopulation();
    // Monsters and crystals: the records i % 100 == 99 and the end of each, even when
    // there are none; then every tenth room of 3000 and the end.
    EXPECT_EQ(ScriptPresentCount() - before, k.monsters / 100 + 1 + k.gems / 100 + 1 + 300 + 1);
    CloseSaveFile();
    ReleaseEntities();
    MapRelease();
  }
}

// ------------------------------------------------------------------ writing safely

struct WriteFailure {
  const char* name;
  void (*arrange)();
  void (*undo)();
};

struct rlimit saved_file_limit;

TEST(SaveWrite, AFailedSaveKeepsTheOldFile) {
  const WriteFailure cases[] = {
      // The temporary file cannot be created where it should be.
      {"temporary is a directory", [] { ASSERT_EQ(mkdir(TempOf(SAVE_PATH).c_str(), 0755), 0); }, nullptr},
      // No room for the file while the save is written.
      {"disk full",
       [] {
         signal(SIGXFSZ, SIG_IGN);
         getrlimit(RLIMIT_FSIZE, &saved_file_limit);
         struct rlimit small = saved_file_limit;
         small.rlim_cur = 512;
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
       },
       [] {
         setrlimit(RLIMIT_FSIZE, &saved_file_limit);
         signal(SIGXFSZ, SIG_DFL);
       }},
      // A game state the loader would refuse is never written over a good save.
      {"impossible game state", [] { hp = 9; }, nullptr},
      {"no world",
       [] {
         ReleaseEntities();
         MapRelease();
       },
       nullptr},
      // A temporary left behind under links to the save itself: writing through them
      // would put the refused state into the very file the save must keep.
      {"temporary is a second name of the save",
       [] {
         ASSERT_EQ(link(SAVE_PATH, TempOf(SAVE_PATH).c_str()), 0);
         hp = 9;
       },
       nullptr},
      {"temporary is a link to the save",
       [] {
         ASSERT_EQ(symlink(SAVE_PATH, TempOf(SAVE_PATH).c_str()), 0);
         hp = 9;
       },
       nullptr},
  };
  for (const WriteFailure& f : cases) {
    SCOPED_TRACE(f.name);
    TempWorkdir dir;
    TinyWorld::Build();
    ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
    std::string old = ReadFile(SAVE_PATH);
    crystals = 1;  // a change the failed save would have carried
    f.arrange();
    EXPECT_EQ(WriteSaveFile(SAVE_PATH), 0);
    if (f.undo) f.undo();
    EXPECT_TRUE(ReadFile(SAVE_PATH) == old);
    EXPECT_FALSE(Exists(SAVE_PATH ".damaged"));
    ReleaseEntities();
    MapRelease();
    // The kept file still continues the game it held.
    EXPECT_TRUE(SaveContinues());
  }
}

// The title menu offers "Continue" for a file a save could be: a regular file, also
// through a link; not for a folder, a device or a pipe under the name (opening a pipe
// would even wait for a writer), nor for a link to nothing.
TEST(SaveMenu, ContinueIsOfferedOnlyForARegularFile) {
  struct Case {
    const char* name;
    void (*make)();
    int offered;
  };
  const Case cases[] = {
      {"no file", [] {}, 0},
      {"regular file", [] { WriteFile(SAVE_PATH, "x"); }, 1},
      {"link to a regular file",
       [] {
         WriteFile("real.sav", "x");
         ASSERT_EQ(symlink("real.sav", SAVE_PATH), 0);
       },
       1},
      {"directory", [] { ASSERT_EQ(mkdir(SAVE_PATH, 0755), 0); }, 0},
      {"link to a device", [] { ASSERT_EQ(symlink("/dev/zero", SAVE_PATH), 0); }, 0},
      {"link to a directory", [] { ASSERT_EQ(symlink("/", SAVE_PATH), 0); }, 0},
      {"named pipe", [] { ASSERT_EQ(mkfifo(SAVE_PATH, 0644), 0); }, 0},
      {"link to nothing", [] { ASSERT_EQ(symlink("gone.sav", SAVE_PATH), 0); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkdir dir;
    c.make();
    EXPECT_EQ(SaveFileExists(), c.offered);
  }
}

TEST(SaveWrite, ANewSaveReplacesASoundOneAndSetsADamagedOneAside) {
  TempWorkdir dir;
  TinyWorld::Build();
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
  crystals = 5555;
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
  EXPECT_FALSE(Exists(TempOf(SAVE_PATH)));
  EXPECT_FALSE(Exists(SAVE_PATH ".damaged"));
  std::string c = Gunzip(SAVE_PATH);
  Layout l = LayoutOf(TinyWorld::kDoors, 3, TinyWorld::kMonsters, TinyWorld::kGems);
  ASSERT_EQ(c.size(), l.end);
  EXPECT_EQ(GetInt(c, l.Slot(PLAYER_SLOT_crystals)), 5555);

  // Two damaged files in turn: each is kept under a name of its own.
  std::string damaged1 = c.substr(0, 1000);
  Gzip(SAVE_PATH, damaged1);
  std::string stored1 = ReadFile(SAVE_PATH);
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
  std::string damaged2 = std::string(1, (char)(SAVE_MARKER ^ SAVE_MASK)) + "not the rest of a save";
  WriteFile(SAVE_PATH, damaged2);
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
  EXPECT_TRUE(ReadFile(SAVE_PATH ".damaged") == stored1);
  EXPECT_TRUE(ReadFile(SAVE_PATH ".damaged.2") == damaged2);
  EXPECT_EQ(Gunzip(SAVE_PATH).size(), l.end);

  // A save kept elsewhere through a link is replaced there; the link stays.
  ASSERT_EQ(mkdir("slot", 0755), 0);
  ASSERT_EQ(rename(SAVE_PATH, "slot/kept.sav"), 0);
  ASSERT_EQ(symlink("slot/kept.sav", SAVE_PATH), 0);
  crystals = 6666;
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
  struct stat st;
  ASSERT_EQ(lstat(SAVE_PATH, &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(GetInt(Gunzip("slot/kept.sav"), l.Slot(PLAYER_SLOT_crystals)), 6666);
  EXPECT_FALSE(Exists(TempOf("slot/kept.sav")));
  ReleaseEntities();
  MapRelease();
}

// A save cut off at any moment, as by a crash or a power cut, leaves a save that loads:
// the old one or the new one, never a part of either.
TEST(SaveWrite, AnInterruptedSaveLeavesASaveThatLoads) {
  TempWorkdir dir;
  SeedRandom(77);
  loading_save = 0;
  PrepareWorld();
  PopulateWorld();
  ResetBosses();
  ResetGameState();
  checkpoint_x = player_x = MAP_CELLS * 16 - 8;
  checkpoint_y = player_y = MAP_CELLS * 16 - 12;
  crystals = 1;
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
  crystals = 2;
  for (int delay_us : {0, 2000, 10000, 25000, 50000, 80000, 120000, 200000}) {
    SCOPED_TRACE(testing::Message() << "stopped after " << delay_us << " us");
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      WriteSaveFile(SAVE_PATH);
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    usleep(delay_us);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(SaveContinues());
  }
  ReleaseEntities();
  MapRelease();
}

// ------------------------------------------------------------------ one game per folder

// Another game's hold on the folder, as it takes it: its own open lock file.
static int LockAsAnotherGame() {
  int fd = open(SAVE_PATH ".lock", O_RDWR | O_CREAT, 0644);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(SaveFolder, ASecondGameOnTheFolderPlaysWithoutSaving) {
  TempWorkdir dir;
  TinyWorld::Build();
  ASSERT_EQ(WriteSaveFile(SAVE_PATH), 1);
  std::string old = ReadFile(SAVE_PATH);
  int other = LockAsAnotherGame();
  ASSERT_GE(other, 0);
  testing::internal::CaptureStderr();
  ClaimSaveFolder();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("in use by another vantorel"), std::string::npos);
  EXPECT_EQ(save_in_use, 1);
  crystals = 1;
  EXPECT_EQ(SaveGame(), 0);
  EXPECT_TRUE(ReadFile(SAVE_PATH) == old);
  EXPECT_FALSE(Exists(TempOf(SAVE_PATH)));
  // The other game has ended: the next start takes the folder and saves, and holds it
  // against a third.
  close(other);
  ClaimSaveFolder();
  EXPECT_EQ(save_in_use, 0);
  EXPECT_EQ(SaveGame(), 1);
  EXPECT_FALSE(ReadFile(SAVE_PATH) == old);
  EXPECT_LT(LockAsAnotherGame(), 0);
  ClaimSaveFolder();  // a second claim of this run keeps the lock
  EXPECT_EQ(save_in_use, 0);
  EXPECT_LT(LockAsAnotherGame(), 0);
  ResetSave();
  ReleaseEntities();
  MapRelease();
}

TEST(SaveFolder, TemporariesOfGamesThatAreGoneAreRemovedAtStart) {
  TempWorkdir dir;
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string((long)gone), alive = std::to_string((long)getppid());
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {SAVE_PATH ".tmp", true},  // the one name of older games
      {SAVE_PATH ".tmp." + dead, true},
      {SAVE_PATH ".tmp." + alive, false},  // a save being written right now
      {SAVE_PATH ".tmp.12x", false},
      {SAVE_PATH ".tmpfile", false},
      {"Other.sav.tmp." + dead, false},
  };
  auto make = [&] {
    for (const Case& c : cases) WriteFile(c.name, "part of a save");
  };
  make();
  // Only the game that holds the folder clears it.
  int other = LockAsAnotherGame();
  ASSERT_GE(other, 0);
  testing::internal::CaptureStderr();
  ClaimSaveFolder();
  testing::internal::GetCapturedStderr();
  for (const Case& c : cases) EXPECT_TRUE(Exists(c.name)) << c.name;
  close(other);
  testing::internal::CaptureStderr();
  ClaimSaveFolder();
  std::string said = testing::internal::GetCapturedStderr();
  for (const Case& c : cases) {
    EXPECT_EQ(Exists(c.name), !c.removed) << c.name;
    EXPECT_EQ(said.find(c.name + ",") != std::string::npos, c.removed) << said;
  }
  // A folder under such a name is not a save's to remove.
  ASSERT_EQ(mkdir(SAVE_PATH ".tmp", 0755), 0);
  ResetSave();
  close(LockAsAnotherGame());  // not held: a new folder of the same name
  ClaimSaveFolder();
  EXPECT_TRUE(Exists(SAVE_PATH ".tmp"));
  ResetSave();
}

// Two games saving into one folder at the same moment (the lock keeps the game from it,
// the tools do not take it) each write a file of their own: every save succeeds and the
// last one loads.
TEST(SaveFolder, TwoProcessesSavingAtOnceBothSucceed) {
  TempWorkdir dir;
  TinyWorld::Build();
  fflush(nullptr);
  pid_t writers[2];
  for (pid_t& w : writers) {
    w = fork();
    if (w == 0) {
      int failed = 0;
      for (int i = 0; i < 6; i++) failed += WriteSaveFile(SAVE_PATH) ? 0 : 1;
      _exit(failed);
    }
    ASSERT_GT(w, 0);
  }
  for (pid_t w : writers) {
    int status = -1;
    ASSERT_EQ(waitpid(w, &status, 0), w);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed saves: " << WEXITSTATUS(status);
  }
  EXPECT_TRUE(SaveContinues());
  ReleaseEntities();
  MapRelease();
}

// ------------------------------------------------------------------ the program

// A new game, B on a save point, quit to the menu; "Continue" is offered and brings
// back the same world with the player on the last checkpoint's respawn point.
TEST(SaveProgram, ASaveMadeInPlayIsContinuedFromTheMenu) {
  TempWorkdir dir;
  int cycle = 0, game_frames = 0;
  bool saved = false, checked = false;
  int menu2_save_exists = -1;
  WorldSnapshot at_save;
  unsigned tiles_hash_saved = 0;
  auto TilesHash = [] {
    unsigned h = 2166136261u;
    for (int i = 0; i < 512 * 512; i++) h = (h ^ map.tiles[i]) * 16777619u ^ (unsigned)map.room_ids[i];
    return h;
  };
  wuss_mode = 0;
  RunProgram([&] {
    if (InMenu()) {
      if (frame_no == 0) cycle++;
      if (cycle == 2 && frame_no == 1) menu2_save_exists = save_exists;
      if (frame_no == 33) ScriptPress(BTN_B);  // "New Game", then "Continue"
      if (frame_no == 34) ScriptRelease(BTN_B);
      return;
    }
    if (strcmp(screen_mode, "game") != 0) return;
    game_frames++;
    if (cycle == 1) {
      if (game_frames == 3) {
        // Stand on the first save point of the world.
        for (int i = 0; i < 512 * 512 && !saved; i++)
          if (map.tiles[i] == TILE_SAVE_POINT) {
            player_x = (i % 512) * 32 + 8;
            player_y = (i / 512) * 32 + 4;
            saved = true;
          }
        ASSERT_TRUE(saved);
      }
      if (game_frames == 6) ScriptPress(BTN_B);
      if (game_frames == 7) {
        ScriptRelease(BTN_B);
        at_save = WorldSnapshot::Take();
        tiles_hash_saved = TilesHash();
      }
      if (game_frames == 10) {
        EXPECT_TRUE(Exists(SAVE_PATH));
        ScriptPress(BTN_START);  // the quit prompt, then B
      }
      if (game_frames == 11) ScriptRelease(BTN_START);
      if (game_frames == 12) ScriptPress(BTN_B);
      if (game_frames == 13) ScriptRelease(BTN_B);
      if (game_frames > 100) throw StopProgram();
      return;
    }
    if (cycle == 2) {
      checked = true;
      EXPECT_EQ(loading_save, 1);
      EXPECT_EQ(fresh_game, 0);
      EXPECT_EQ(TilesHash(), tiles_hash_saved);
      WorldSnapshot now = WorldSnapshot::Take();
      for (int i = 0; i < 3000; i++) {
        ASSERT_EQ(now.fields[i], at_save.fields[i]) << "room " << i;
        ASSERT_EQ(now.doors[i], at_save.doors[i]) << "room " << i;
      }
      EXPECT_EQ(player_x, at_save.player[4]);
      EXPECT_EQ(player_y, at_save.player[5]);
      EXPECT_EQ(now.monsters.size(), at_save.monsters.size());
      EXPECT_EQ(now.monster_total, at_save.monster_total);
      throw StopProgram();
    }
  });
  EXPECT_TRUE(saved);
  EXPECT_TRUE(checked);
  EXPECT_EQ(menu2_save_exists, 1);
}

}  // namespace
