// The world model and the generator's parts, on small hand-built maps.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "mapgen.h"
#include "test_file_fixture.h"
#include "test_game_fixture.h"
#include "worldgen.h"
#include "rng.h"

namespace {

// A fresh, empty world for each test; released afterwards (the sanitizer build also
// catches leaked doors this way).
class MapFixture : public GameTest {};

// A plain room without random draws: corners, straight walls, floor 12.
void PaintRoom(int i, int x, int y, int w, int h) {
  for (int cy = y; cy < y + h; cy++) {
    for (int cx = x; cx < x + w; cx++) {
      int code = TILE_FLOOR;
      if (cy == y) code = TILE_WALL_N;
      if (cy == y + h - 1) code = TILE_WALL_S;
      if (cx == x) code = TILE_WALL_W;
      if (cx == x + w - 1) code = TILE_WALL_E;
      if (cx == x && cy == y) code = TILE_CORNER_NW;
      if (cx == x + w - 1 && cy == y) code = TILE_CORNER_NE;
      if (cx == x && cy == y + h - 1) code = TILE_CORNER_SW;
      if (cx == x + w - 1 && cy == y + h - 1) code = TILE_CORNER_SE;
      set_cell(cx, cy, code, i);
    }
  }
  Room& r = rooms[i];
  r.x = x;
  r.y = y;
  r.w = w;
  r.h = h;
  r.creator = -1;
  r.depth = -1;
  r.doors = nullptr;
  r.door_count = 0;
  if (room_table.room_count <= i) room_table.room_count = i + 1;
}

int ListLength(const Room& r) {
  int n = 0;
  for (const Door* d = r.doors; d; d = d->next) n++;
  return n;
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

}  // namespace

// ------------------------------------------------------------------ tile properties

TEST(MapTiles, PropertyTableMatchesEveryCode) {
  struct Row {
    int first, last, solid, cls;
  };
  const Row table[] = {
      {0, 3, 1, 0},   {4, 11, 1, 0},  {12, 12, 0, 1}, {13, 16, 1, 2}, {17, 17, 1, 3},
      {18, 20, 0, 1}, {21, 24, 1, 4}, {25, 25, 0, 5}, {26, 26, 0, 6}, {27, 27, 0, 7},
      {28, 32, 0, 8}, {33, 33, 0, 1}, {34, 37, 1, 0}, {38, 41, 1, 4}, {42, 42, 0, 8},
      {43, 44, 0, 1}, {45, 52, 1, 0}, {53, 53, 0, 8}, {54, 56, 0, 1},
  };
  int covered = 0;
  for (const Row& row : table) {
    for (int code = row.first; code <= row.last; code++) {
      EXPECT_EQ(is_solid(code), row.solid) << "code " << code;
      EXPECT_EQ(map_class(code), row.cls) << "code " << code;
      covered++;
    }
  }
  EXPECT_EQ(covered, TILE_CODES);
  // Anything outside the table is a wall of the outside.
  for (int code : {-1, 57, 99, 255, 256, 100000}) {
    EXPECT_EQ(is_solid(code), 1) << code;
    EXPECT_EQ(map_class(code), 3) << code;
  }
}

TEST(MapTiles, OnlyStraightWallsTakeDoors) {
  for (int code = -2; code < 300; code++) {
    bool expected = (code >= 4 && code <= 7) || (code >= 45 && code <= 52);
    EXPECT_EQ(is_door_wall(code), expected ? 1 : 0) << "code " << code;
  }
}

// ------------------------------------------------------------------ accessors

TEST(MapAccess, OffTheMapBeforeAnyWorld) {
  MapRelease();  // nothing allocated yet: must be harmless
  EXPECT_EQ(tile_at(0, 0), TILE_OUTSIDE);
  EXPECT_EQ(room_at(0, 0), -1);
  EXPECT_EQ(room_visited_at(0, 0), 0);
  set_cell(0, 0, TILE_FLOOR, 3);  // dropped, not a crash
  MapRelease();
}

TEST_F(MapFixture, OffTheMapEdges) {
  // Fill the border so a wrong bound would read a room instead of the outside.
  for (int i = 0; i < MAP_CELLS; i++) {
    set_cell(i, 0, TILE_FLOOR, 1);
    set_cell(i, MAP_CELLS - 1, TILE_FLOOR, 1);
    set_cell(0, i, TILE_FLOOR, 1);
    set_cell(MAP_CELLS - 1, i, TILE_FLOOR, 1);
  }
  rooms[1].visited = 1;
  room_table.room_count = 2;
  const int outside[][2] = {{-1, 0}, {512, 0}, {0, 512}, {0, -1}, {-1, -1}, {512, 512},
                            {-100000, 5}, {5, 100000}};
  for (const auto& p : outside) {
    EXPECT_EQ(tile_at(p[0], p[1]), TILE_OUTSIDE) << p[0] << "," << p[1];
    EXPECT_EQ(room_at(p[0], p[1]), -1) << p[0] << "," << p[1];
    EXPECT_EQ(room_visited_at(p[0], p[1]), 0) << p[0] << "," << p[1];
  }
  EXPECT_EQ(tile_at(511, 511), TILE_FLOOR);
  EXPECT_EQ(room_at(0, 511), 1);
  EXPECT_EQ(room_visited_at(511, 0), 1);
}

TEST_F(MapFixture, FreshMapIsAllOutside) {
  EXPECT_EQ(map.w, 512);
  EXPECT_EQ(map.h, 512);
  for (int i = 0; i < MAP_CELLS * MAP_CELLS; i++) {
    ASSERT_EQ(map.tiles[i], TILE_OUTSIDE) << i;
    ASSERT_EQ(map.room_ids[i], -1) << i;
  }
}

TEST_F(MapFixture, GapBetweenRoomsBelongsToNoRoom) {
  PaintRoom(0, 10, 10, 5, 5);
  PaintRoom(1, 16, 10, 5, 5);  // column 15 between them is nobody's
  rooms[0].visited = rooms[1].visited = 1;
  EXPECT_EQ(tile_at(15, 12), TILE_OUTSIDE);
  EXPECT_EQ(room_at(15, 12), -1);
  EXPECT_EQ(room_visited_at(15, 12), 0);
  EXPECT_EQ(room_visited_at(14, 12), 1);
  EXPECT_EQ(room_visited_at(16, 12), 1);
}

TEST_F(MapFixture, SealingAndUnsealingKeepsTheRoom) {
  PaintRoom(4, 20, 20, 6, 6);
  PaintRoom(5, 20, 26, 6, 6);
  MakeDoor(22, 25, 1);  // bottom wall of room 4
  for (int pass = 0; pass < 2; pass++) {
    int code = tile_at(22, 25);
    set_cell(22, 25, code + 8, room_at(22, 25));
    EXPECT_EQ(tile_at(22, 25), TILE_SEALED_S);
    EXPECT_EQ(room_at(22, 25), 4);
    set_cell(22, 25, tile_at(22, 25) - 8, room_at(22, 25));
    EXPECT_EQ(tile_at(22, 25), TILE_DOOR_S);
    EXPECT_EQ(room_at(22, 25), 4);
  }
  EXPECT_EQ(room_at(22, 26), 5);
}

// ------------------------------------------------------------------ allocation

TEST_F(MapFixture, ResetClearsCellsRoomsDoorsAndSide) {
  PaintRoom(0, 100, 100, 8, 8);
  PaintRoom(1, 108, 100, 8, 8);
  MakeDoor(107, 103, 3);
  MakeDoor(107, 105, 3);
  side_counter = 7;
  MapReset();
  EXPECT_EQ(room_table.room_count, 0);
  EXPECT_EQ(side_counter, 0);
  EXPECT_NE(map.tiles, nullptr);  // arrays stay
  for (int i = 0; i < MAP_CELLS * MAP_CELLS; i++) {
    ASSERT_EQ(map.tiles[i], TILE_OUTSIDE);
    ASSERT_EQ(map.room_ids[i], -1);
  }
  EXPECT_EQ(rooms[0].doors, nullptr);
  EXPECT_EQ(rooms[1].doors, nullptr);
}

TEST_F(MapFixture, ReleaseTwiceAndAllocateAgain) {
  PaintRoom(0, 30, 30, 6, 6);
  PaintRoom(1, 36, 30, 6, 6);
  MakeDoor(35, 32, 3);
  MapRelease();
  EXPECT_EQ(room_table.room_count, 0);
  EXPECT_EQ(map.tiles, nullptr);
  EXPECT_EQ(map.room_ids, nullptr);
  EXPECT_EQ(tile_at(35, 32), TILE_OUTSIDE);
  MapRelease();
  // A new game allocates a clean world again; one left allocated is released first.
  MapAlloc();
  PaintRoom(0, 30, 30, 6, 6);
  PaintRoom(1, 36, 30, 6, 6);
  MakeDoor(35, 32, 3);
  MapAlloc();
  EXPECT_EQ(room_table.room_count, 0);
  EXPECT_EQ(tile_at(35, 32), TILE_OUTSIDE);
}

// ------------------------------------------------------------------ random helpers

TEST(MapRandom, RandUptoAndRandBetweenIncludeBothEnds) {
  struct Case {
    int a, b, lo, span;  // expected: lo + first_draw % span; span 0: a, no draw
  };
  const Case cases[] = {{3, 3, 3, 0}, {2, 9, 2, 8}, {9, 2, 2, 8}, {-4, -1, -4, 4}, {0, 1, 0, 2}};
  for (unsigned seed : {1u, 77u, 123456u}) {
    for (const Case& c : cases) {
      SeedRandom(seed);
      int first = Rand();
      int second = Rand();
      SeedRandom(seed);
      int got = RandBetween(c.a, c.b);
      int next = Rand();
      if (c.span == 0) {
        EXPECT_EQ(got, c.a);
        EXPECT_EQ(next, first) << "equal ends must not draw";
      } else {
        EXPECT_EQ(got, c.lo + first % c.span) << c.a << ".." << c.b;
        EXPECT_EQ(next, second) << "exactly one draw";
      }
    }
    SeedRandom(seed);
    int first = Rand();
    SeedRandom(seed);
    EXPECT_EQ(RandUpto(6), first % 7);
  }
}

// The generator's remainders are taken by multiplication: each is the plain remainder
// of its draw, for every divisor it caches (1..4096) and beyond.
TEST(MapRandom, RandUptoIsTheRemainderOfItsDraw) {
  std::vector<int> spans = {0, 1, 2, 3, 6, 7, 15, 99, 2999, 4094, 4095, 4096, 4097, 65535, 1 << 20, RAND_LIMIT - 1};
  SeedRandom(31);
  for (int i = 0; i < 2000; i++) spans.push_back(Rand() % 4200);
  SeedRandom(5);
  for (int k = 0; k < 40; k++)
    for (int n : spans) {
      const RandomState before = GetRandomState();
      const int draw = Rand();
      SetRandomState(before);
      ASSERT_EQ(RandUpto(n), draw % (n + 1)) << "n " << n << " draw " << draw;
    }
}

// A world thrown away gives its doors to the next one: the new doors hold their own
// values, newest first, and nothing of the old lists.
TEST_F(MapFixture, DoorsOfAResetWorldAreReusedCleanly) {
  PaintRoom(0, 100, 100, 8, 8);
  PaintRoom(1, 108, 100, 8, 8);
  MakeDoor(107, 103, 3);
  MakeDoor(107, 105, 3);
  MapReset();
  PaintRoom(0, 200, 200, 8, 8);
  PaintRoom(1, 200, 208, 8, 8);
  room_table.room_count = 2;
  MakeDoor(203, 207, 1);
  ASSERT_NE(rooms[0].doors, nullptr);
  EXPECT_EQ(rooms[0].door_count, 1);
  EXPECT_EQ(rooms[0].doors->next, nullptr);
  EXPECT_EQ(rooms[0].doors->to_room, 1);
  ASSERT_NE(rooms[1].doors, nullptr);
  EXPECT_EQ(rooms[1].door_count, 1);
  EXPECT_EQ(rooms[1].doors->next, nullptr);
  EXPECT_EQ(rooms[1].doors->to_room, 0);
  MapFreeDoors();
  EXPECT_EQ(rooms[0].doors, nullptr);
}

TEST(MapRandom, RoomSizesFavourSmallRooms) {
  // Width and height are 5..12, and a 12 is redrawn over 12..15: 5..11 each have a
  // chance of 1/8, 12..15 share one eighth.
  SeedRandom(99);
  int widths[16] = {0}, heights[16] = {0};
  const int n = 64000;
  for (int k = 0; k < n; k++) {
    int w = 0, h = 0;
    RandomRoomSize(&w, &h);
    ASSERT_GE(w, 5);
    ASSERT_LE(w, 15);
    ASSERT_GE(h, 5);
    ASSERT_LE(h, 15);
    widths[w]++;
    heights[h]++;
  }
  for (int s = 5; s <= 15; s++) {
    double expected = s <= 11 ? n / 8.0 : n / 32.0;
    EXPECT_NEAR(widths[s], expected, expected * 0.1) << "width " << s;
    EXPECT_NEAR(heights[s], expected, expected * 0.1) << "height " << s;
  }
}

TEST(MapRandom, RoomSizeDrawOrder) {
  // width, height, then the width's redraw, then the height's.
  for (unsigned seed = 1; seed < 400; seed++) {
    SeedRandom(seed);
    int d[4];
    for (int& v : d) v = Rand();
    int w = 5 + d[0] % 8, h = 5 + d[1] % 8, k = 2;
    if (w == 12) w = 12 + d[k++] % 4;
    if (h == 12) h = 12 + d[k++] % 4;
    SeedRandom(seed);
    int gw, gh;
    RandomRoomSize(&gw, &gh);
    ASSERT_EQ(gw, w) << "seed " << seed;
    ASSERT_EQ(gh, h) << "seed " << seed;
  }
}

// ------------------------------------------------------------------ doors

TEST_F(MapFixture, MakeDoorCodesAndLists) {
  struct Case {
    int side;
    int room, other;        // room owning the door cell, room across the wall
    int code, partner;      // expected tile codes
  };
  const Case cases[] = {
      {0, 1, 2, TILE_DOOR_N, TILE_DOOR_S},
      {1, 1, 2, TILE_DOOR_S, TILE_DOOR_N},
      {2, 1, 2, TILE_DOOR_W, TILE_DOOR_E},
      {3, 1, 2, TILE_DOOR_E, TILE_DOOR_W},
      {0, 999, 2, TILE_SEALED_N, TILE_BOSS_DOOR_S},
      {3, 1999, 2, TILE_SEALED_E, TILE_BOSS_DOOR_W},
      {1, 1, 2999, TILE_BOSS_DOOR_S, TILE_SEALED_N},
      {2, 1, 999, TILE_BOSS_DOOR_W, TILE_SEALED_E},
      {2, 499, 1, TILE_DOOR_W, TILE_DOOR_E},  // a weapon room is no boss room
      {0, 1999, 999, TILE_SEALED_N, TILE_BOSS_DOOR_S},  // two boss rooms: the door cell's room seals
  };
  for (const Case& c : cases) {
    MapReset();
    memset(&room_table, 0, sizeof room_table);
    // The door room in the middle, the other one across the tested side.
    const int x = 200, y = 200, s = 7;
    PaintRoom(c.room, x, y, s, s);
    int ox = x, oy = y;
    if (c.side == 0) oy = y - s;
    if (c.side == 1) oy = y + s;
    if (c.side == 2) ox = x - s;
    if (c.side == 3) ox = x + s;
    PaintRoom(c.other, ox, oy, s, s);
    int cx = x + 3, cy = y + 3;
    if (c.side == 0) cy = y;
    if (c.side == 1) cy = y + s - 1;
    if (c.side == 2) cx = x;
    if (c.side == 3) cx = x + s - 1;
    int px = cx + (c.side == 3) - (c.side == 2), py = cy + (c.side == 1) - (c.side == 0);
    MakeDoor(cx, cy, c.side);
    SCOPED_TRACE(testing::Message() << "side " << c.side << " rooms " << c.room << "/" << c.other);
    EXPECT_EQ(tile_at(cx, cy), c.code);
    EXPECT_EQ(tile_at(px, py), c.partner);
    EXPECT_EQ(room_at(cx, cy), c.room);
    EXPECT_EQ(room_at(px, py), c.other);
    const Room& a = rooms[c.room];
    const Room& b = rooms[c.other];
    ASSERT_EQ(a.door_count, 1);
    ASSERT_EQ(b.door_count, 1);
    ASSERT_NE(a.doors, nullptr);
    ASSERT_NE(b.doors, nullptr);
    EXPECT_EQ(a.doors->x, cx);
    EXPECT_EQ(a.doors->y, cy);
    EXPECT_EQ(a.doors->to_x, px);
    EXPECT_EQ(a.doors->to_y, py);
    EXPECT_EQ(a.doors->to_room, c.other);
    EXPECT_EQ(b.doors->x, px);
    EXPECT_EQ(b.doors->y, py);
    EXPECT_EQ(b.doors->to_x, cx);
    EXPECT_EQ(b.doors->to_y, cy);
    EXPECT_EQ(b.doors->to_room, c.room);
  }
}

TEST_F(MapFixture, DoorListsAreNewestFirst) {
  PaintRoom(0, 50, 50, 10, 10);
  PaintRoom(1, 60, 50, 6, 6);
  PaintRoom(2, 50, 60, 6, 6);
  MakeDoor(59, 52, 3);
  MakeDoor(52, 59, 1);
  MakeDoor(59, 54, 3);
  const Room& r = rooms[0];
  EXPECT_EQ(r.door_count, 3);
  EXPECT_EQ(ListLength(r), 3);
  ASSERT_NE(r.doors, nullptr);
  EXPECT_EQ(r.doors->y, 54);
  EXPECT_EQ(r.doors->next->to_room, 2);
  EXPECT_EQ(r.doors->next->next->y, 52);
  EXPECT_EQ(rooms[1].door_count, 2);
  EXPECT_EQ(rooms[1].doors->y, 54);
}

// ------------------------------------------------------------------ rooms

TEST_F(MapFixture, NewRoomJoinsItsCreatorAndOneOtherNeighbour) {
  PaintRoom(0, 100, 100, 10, 10);
  PaintRoom(1, 110, 100, 10, 10);
  // Above both, touching each along five columns; the creator is room 1.
  SeedRandom(5);
  NewRoom(105, 93, 10, 7, 1);
  ASSERT_EQ(room_table.room_count, 3);
  const Room& r = rooms[2];
  EXPECT_EQ(r.x, 105);
  EXPECT_EQ(r.y, 93);
  EXPECT_EQ(r.w, 10);
  EXPECT_EQ(r.h, 7);
  EXPECT_EQ(r.creator, 1);
  EXPECT_EQ(r.depth, -1);
  EXPECT_EQ(r.checkpoint, 0);
  EXPECT_EQ(r.kind, ROOM_NORMAL);
  ASSERT_EQ(r.door_count, 2);
  ASSERT_EQ(ListLength(r), 2);
  // Newest first: the door to the other neighbour, then the one to the creator.
  const Door* other = r.doors;
  const Door* first = r.doors->next;
  EXPECT_EQ(first->to_room, 1);
  EXPECT_EQ(other->to_room, 0);
  for (const Door* d : {first, other}) {
    EXPECT_EQ(d->y, 99);  // the new room's bottom wall
    EXPECT_EQ(d->to_y, 100);
    EXPECT_GT(d->x, 105);  // never a corner of either room
    EXPECT_LT(d->x, 114);
    EXPECT_EQ(tile_at(d->x, d->y), TILE_DOOR_S);
    EXPECT_EQ(tile_at(d->to_x, d->to_y), TILE_DOOR_N);
  }
  EXPECT_GE(first->x, 111);  // inside room 1's straight top wall
  EXPECT_LE(first->x, 113);
  EXPECT_GE(other->x, 106);
  EXPECT_LE(other->x, 108);
}

TEST_F(MapFixture, NewRoomPicksDoorsInCandidateOrder) {
  // A 7x7 room at (100, 100) with its creator (room 1) on the left and rooms 2, 3, 4
  // above, below and on the right. Its candidates go column by column (top, then
  // bottom), then row by row (left, then right); one of the creator's five is taken
  // first, then one of the other fifteen.
  struct Cell {
    int x, y, to_room;
  };
  std::vector<Cell> others;
  for (int cx = 101; cx <= 105; cx++) {
    others.push_back({cx, 100, 2});
    others.push_back({cx, 106, 3});
  }
  for (int cy = 101; cy <= 105; cy++) others.push_back({106, cy, 4});
  for (unsigned seed = 1; seed <= 50; seed++) {
    // The two picks follow the room's own drawing.
    MapReset();
    SeedRandom(seed);
    DrawRoom(100, 100, 7, 7, 5);
    int a = Rand(), b = Rand();

    MapReset();
    memset(&room_table, 0, sizeof room_table);
    PaintRoom(1, 93, 100, 7, 7);
    PaintRoom(2, 99, 93, 9, 7);
    PaintRoom(3, 99, 107, 9, 7);
    PaintRoom(4, 107, 100, 7, 7);
    room_table.room_count = 5;
    SeedRandom(seed);
    NewRoom(100, 100, 7, 7, 1);
    const Room& r = rooms[5];
    ASSERT_EQ(r.door_count, 2);
    const Door* second = r.doors;
    const Door* first = r.doors->next;
    EXPECT_EQ(first->to_room, 1);
    EXPECT_EQ(first->x, 100);
    EXPECT_EQ(first->y, 101 + a % 5) << "seed " << seed;
    const Cell& want = others[b % 15];
    EXPECT_TRUE(second->x == want.x && second->y == want.y && second->to_room == want.to_room)
        << "seed " << seed << ": " << second->x << "," << second->y << " instead of " << want.x << "," << want.y;
  }
}

TEST_F(MapFixture, NewRoomNeverPutsADoorInACorner) {
  // A room right of room 0 whose left wall also faces room 0's corner and room 1's
  // corner: only room 0's straight wall cells may take the door.
  for (unsigned seed = 1; seed < 60; seed++) {
    MapReset();
    memset(&room_table, 0, sizeof room_table);
    PaintRoom(0, 100, 100, 10, 10);
    PaintRoom(1, 100, 110, 10, 10);
    SeedRandom(seed);
    NewRoom(110, 103, 6, 9, 0);
    const Room& r = rooms[2];
    ASSERT_EQ(r.door_count, 1) << "room 1 only shows its corner";
    const Door* d = r.doors;
    EXPECT_EQ(d->x, 110);
    EXPECT_EQ(d->to_x, 109);
    EXPECT_EQ(d->to_room, 0);
    EXPECT_GE(d->to_y, 104);
    EXPECT_LE(d->to_y, 108) << "seed " << seed;  // 103 is not faced, 109 is a corner
  }
}

TEST_F(MapFixture, StartRoomHasCheckpointAndNoDoors) {
  SeedRandom(3);
  NewRoom(246, 249, 20, 15, -1);
  const Room& r = rooms[0];
  EXPECT_EQ(r.checkpoint, 1);
  EXPECT_EQ(r.creator, -1);
  EXPECT_EQ(r.door_count, 0);
  EXPECT_EQ(r.doors, nullptr);
  EXPECT_EQ(tile_at(257, 253), TILE_CHECKPOINT);  // from the start room template
}

TEST(MapDeath, AssertionNamesConditionSourceAndRoutine) {
  // Each message names the source, the routine and the condition.
  EXPECT_DEATH(
      {
        MapAlloc();
        memset(&room_table, 0, sizeof room_table);
        SeedRandom(1);
        NewRoom(246, 249, 20, 15, -1);
        NewRoom(10, 10, 6, 6, 0);
      },
      "src\\\\mapgen:NewRoom: Assertion 'sr_cps > 0' failed");
  EXPECT_DEATH(
      {
        MapAlloc();
        memset(&room_table, 0, sizeof room_table);
        map.w = 511;
        Generate();
      },
      "src\\\\mapgen:Generate: Assertion 'map.w == 512' failed");
}

TEST_F(MapFixture, RoomFitsOnlyOnOutsideInsideTheMap) {
  PaintRoom(0, 100, 100, 10, 10);
  struct Case {
    int c, r, w, h, fits;
  };
  const Case cases[] = {
      {0, 0, 5, 5, 1},      {-1, 0, 5, 5, 0},    {0, -1, 5, 5, 0},   {507, 0, 5, 5, 1},
      {508, 0, 5, 5, 0},    {0, 507, 5, 5, 1},   {0, 508, 5, 5, 0},  {95, 100, 5, 5, 1},
      {96, 100, 5, 5, 0},   {110, 109, 5, 5, 1}, {109, 109, 5, 5, 0}, {100, 95, 10, 5, 1},
      {100, 96, 10, 5, 0},  {102, 102, 3, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoomFits(c.c, c.r, c.w, c.h), c.fits) << c.c << "," << c.r << " " << c.w << "x" << c.h;
}

TEST_F(MapFixture, AttachRoomTouchesParentAndJoinsIt) {
  SeedRandom(11);
  NewRoom(246, 249, 20, 15, -1);
  for (int k = 0; k < 200; k++) {
    int parent = room_table.room_count - 1;
    if (!AttachRoom(parent)) continue;
    const Room& p = rooms[parent];
    const Room& r = rooms[room_table.room_count - 1];
    ASSERT_EQ(r.creator, parent);
    bool above = r.y + r.h == p.y, below = r.y == p.y + p.h;
    bool left = r.x + r.w == p.x, right = r.x == p.x + p.w;
    ASSERT_TRUE(above || below || left || right);
    // The wall is shared along at least three cells.
    if (above || below) {
      int overlap = std::min(r.x + r.w, p.x + p.w) - std::max(r.x, p.x);
      ASSERT_GE(overlap, 3);
    } else {
      int overlap = std::min(r.y + r.h, p.y + p.h) - std::max(r.y, p.y);
      ASSERT_GE(overlap, 3);
    }
    // Its oldest door leads to the parent.
    const Door* d = r.doors;
    while (d->next) d = d->next;
    ASSERT_EQ(d->to_room, parent);
  }
  EXPECT_GT(room_table.room_count, 100);
}

// ------------------------------------------------------------------ DrawRoom

TEST_F(MapFixture, DrawRoomWallsFloorAndFeatures) {
  struct Case {
    int index;
    int feature_lo, feature_hi;  // codes that must appear exactly once; 0: none
  };
  const Case cases[] = {
      {1, 0, 0},
      {29, TILE_UPGRADE_SHIELD, TILE_UPGRADE_REFILL},
      {20, TILE_SAVE_POINT, TILE_SAVE_POINT},
      {48, TILE_CRYSTAL_DEVICE, TILE_CRYSTAL_DEVICE},
      {19, TILE_COMPASS, TILE_COMPASS},
  };
  for (unsigned seed : {1u, 2u, 3u}) {
    for (const Case& c : cases) {
      MapReset();
      SeedRandom(seed);
      const int x = 40, y = 60, w = 9, h = 7;
      DrawRoom(x, y, w, h, c.index);
      SCOPED_TRACE(testing::Message() << "room " << c.index << " seed " << seed);
      EXPECT_EQ(tile_at(x, y), TILE_CORNER_NW);
      EXPECT_EQ(tile_at(x + w - 1, y), TILE_CORNER_NE);
      EXPECT_EQ(tile_at(x, y + h - 1), TILE_CORNER_SW);
      EXPECT_EQ(tile_at(x + w - 1, y + h - 1), TILE_CORNER_SE);
      for (int cx = x + 1; cx < x + w - 1; cx++) {
        EXPECT_TRUE(std::set<int>({4, 45, 49}).count(tile_at(cx, y + h - 1)));
        EXPECT_TRUE(std::set<int>({5, 46, 50}).count(tile_at(cx, y)));
      }
      for (int cy = y + 1; cy < y + h - 1; cy++) {
        EXPECT_TRUE(std::set<int>({6, 47, 51}).count(tile_at(x + w - 1, cy)));
        EXPECT_TRUE(std::set<int>({7, 48, 52}).count(tile_at(x, cy)));
      }
      std::set<int> floors;
      int features = 0;
      for (int cy = y + 1; cy < y + h - 1; cy++) {
        for (int cx = x + 1; cx < x + w - 1; cx++) {
          int t = tile_at(cx, cy);
          if (c.feature_lo && t >= c.feature_lo && t <= c.feature_hi)
            features++;
          else
            floors.insert(t);
        }
      }
      EXPECT_EQ(floors.size(), 1u);
      EXPECT_TRUE(std::set<int>({12, 18, 19, 20}).count(*floors.begin()));
      EXPECT_EQ(features, c.feature_lo ? 1 : 0);
      for (int cy = y - 1; cy <= y + h; cy++)
        for (int cx = x - 1; cx <= x + w; cx++) {
          bool inside = cx >= x && cx < x + w && cy >= y && cy < y + h;
          EXPECT_EQ(room_at(cx, cy), inside ? c.index : -1);
        }
    }
  }
}

TEST_F(MapFixture, DrawRoomDrawOrder) {
  // The floor first; then per column the bottom wall and its decoration, then the top;
  // per row the right wall, then the left; then each feature's cell, column before row.
  // Room 59 takes an upgrade station and then a compass, which is dropped when its cell
  // is the station's.
  const int x = 40, y = 60, w = 7, h = 6;
  const int floors[4] = {12, 18, 19, 20};
  for (int index : {1, 29, 20, 48, 19, 59}) {
    for (unsigned seed = 1; seed <= 60; seed++) {
      SeedRandom(seed);
      std::vector<int> s(200);
      for (int& v : s) v = Rand();
      size_t k = 0;
      int want[h][w];
      int floor = floors[s[k++] % 4];
      for (int cy = 0; cy < h; cy++)
        for (int cx = 0; cx < w; cx++) want[cy][cx] = floor;
      want[0][0] = TILE_CORNER_NW;
      want[0][w - 1] = TILE_CORNER_NE;
      want[h - 1][0] = TILE_CORNER_SW;
      want[h - 1][w - 1] = TILE_CORNER_SE;
      auto wall = [&](int plain, int decorated) { return (s[k++] & 15) ? plain : decorated + 4 * (s[k++] % 2); };
      for (int cx = 1; cx < w - 1; cx++) {
        want[h - 1][cx] = wall(4, 45);
        want[0][cx] = wall(5, 46);
      }
      for (int cy = 1; cy < h - 1; cy++) {
        want[cy][w - 1] = wall(6, 47);
        want[cy][0] = wall(7, 48);
      }
      auto cell = [&](int& cx, int& cy) {
        cx = 1 + s[k++] % (w - 2);
        cy = 1 + s[k++] % (h - 2);
      };
      int cx, cy;
      if (index % 30 == 29) {
        cell(cx, cy);
        if (want[cy][cx] == floor) {
          cell(cx, cy);
          want[cy][cx] = TILE_UPGRADE_SHIELD + s[k++] % 3;
        }
      }
      const int single[3][3] = {{25, 20, TILE_SAVE_POINT}, {75, 48, TILE_CRYSTAL_DEVICE}, {20, 19, TILE_COMPASS}};
      for (const auto& f : single) {
        if (index % f[0] != f[1]) continue;
        cell(cx, cy);
        if (want[cy][cx] == floor) want[cy][cx] = f[2];
      }

      MapReset();
      SeedRandom(seed);
      DrawRoom(x, y, w, h, index);
      ASSERT_EQ(Rand(), s[k]) << "room " << index << " seed " << seed << ": draws used";
      for (int cy = 0; cy < h; cy++)
        for (int cx = 0; cx < w; cx++)
          ASSERT_EQ(tile_at(x + cx, y + cy), want[cy][cx]) << "room " << index << " seed " << seed << " cell " << cx << "," << cy;
    }
  }
}

TEST_F(MapFixture, AttachRoomDrawOrder) {
  // One try beside a lone parent: the size, then the side from the rotation, then the
  // position along the parent's wall.
  for (unsigned seed = 1; seed <= 40; seed++) {
    for (int start = 0; start < 4; start++) {
      MapReset();
      memset(&room_table, 0, sizeof room_table);
      PaintRoom(0, 200, 200, 9, 7);
      SeedRandom(seed);
      std::vector<int> s(8);
      for (int& v : s) v = Rand();
      size_t k = 0;
      int nw = 5 + s[k++] % 8, nh = 5 + s[k++] % 8;
      if (nw == 12) nw = 12 + s[k++] % 4;
      if (nh == 12) nh = 12 + s[k++] % 4;
      int c, r;
      if (start < 2) {
        c = 200 - nw + 3 + s[k++] % (9 + nw - 6 + 1);
        r = start == 0 ? 200 - nh : 207;
      } else {
        r = 200 - nh + 3 + s[k++] % (7 + nh - 6 + 1);
        c = start == 2 ? 200 - nw : 209;
      }
      side_counter = start;
      SeedRandom(seed);
      ASSERT_EQ(AttachRoom(0), 1);
      EXPECT_EQ(side_counter, start + 1);
      const Room& got = rooms[1];
      ASSERT_TRUE(got.x == c && got.y == r && got.w == nw && got.h == nh)
          << "seed " << seed << " side " << start << ": " << got.x << "," << got.y << " " << got.w << "x"
          << got.h << " instead of " << c << "," << r << " " << nw << "x" << nh;
    }
  }
}

TEST_F(MapFixture, WeaponRoomTemplateReplacesItsFeatures) {
  // Room 1499 draws an upgrade station and a compass, then takes the weapon template.
  std::vector<unsigned char> shrine(234);
  FILE* f = fopen("dat/d/weapon.loc", "rb");
  ASSERT_NE(f, nullptr) << "tests run in the build directory, next to dat/";
  ASSERT_EQ(fread(shrine.data(), 1, shrine.size(), f), shrine.size());
  fclose(f);
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    MapReset();
    SeedRandom(seed);
    DrawRoom(300, 300, 20, 15, 1499);
    for (int i = 0; i < 13; i++)
      for (int j = 0; j < 18; j++) {
        ASSERT_EQ(tile_at(301 + j, 301 + i), shrine[i * 18 + j]) << j << "," << i;
        ASSERT_EQ(room_at(301 + j, 301 + i), 1499);
      }
  }
}

// ------------------------------------------------------------------ templates

TEST_F(MapFixture, AllFloorTemplateLeavesRoomsAndWalls) {
  TempDir temp("mapgen");
  std::string dir = temp.path;
  std::string path = dir + "/plain.loc";
  WriteFileBytes(path, std::vector<unsigned char>(18 * 13, 12));
  PaintRoom(7, 80, 80, 20, 15);
  set_cell(85, 85, TILE_CHEST, 7);
  std::vector<unsigned char> before_tiles(map.tiles, map.tiles + MAP_CELLS * MAP_CELLS);
  std::vector<int> before_ids(map.room_ids, map.room_ids + MAP_CELLS * MAP_CELLS);
  LoadTemplate(81, 81, 18, 13, path.c_str());
  for (int y = 0; y < MAP_CELLS; y++)
    for (int x = 0; x < MAP_CELLS; x++) {
      int i = x + y * MAP_CELLS;
      ASSERT_EQ(map.room_ids[i], before_ids[i]);
      bool interior = x >= 81 && x <= 98 && y >= 81 && y <= 93;
      ASSERT_EQ(map.tiles[i], interior ? 12 : before_tiles[i]) << x << "," << y;
    }
  unlink(path.c_str());
}

TEST_F(MapFixture, TemplateStampsRowByRowAndOverOtherRooms) {
  TempDir temp("mapgen");
  std::string dir = temp.path;
  std::string path = dir + "/picture.loc";
  std::vector<unsigned char> bytes(22 * 27);
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (unsigned char)(i % 57);
  WriteFileBytes(path, bytes);
  PaintRoom(0, 0, 0, 10, 10);
  PaintRoom(1, 10, 0, 10, 20);
  LoadTemplate(0, 0, 22, 27, path.c_str());
  for (int i = 0; i < 27; i++)
    for (int j = 0; j < 22; j++) {
      ASSERT_EQ(tile_at(j, i), (i * 22 + j) % 57);
      int owner = (j < 10 && i < 10) ? 0 : (j >= 10 && j < 20 && i < 20) ? 1 : -1;
      ASSERT_EQ(room_at(j, i), owner);
    }
  unlink(path.c_str());
}

TEST_F(MapFixture, TemplateCodesAboveTheTableBecomeFloor) {
  TempDir temp("mapgen");
  std::string dir = temp.path;
  std::string path = dir + "/bad.loc";
  std::vector<unsigned char> bytes(4, 0);
  bytes[0] = 56;
  bytes[1] = 57;
  bytes[2] = 200;
  bytes[3] = 255;
  WriteFileBytes(path, bytes);
  testing::internal::CaptureStderr();
  LoadTemplate(5, 5, 2, 2, path.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(tile_at(5, 5), 56);
  EXPECT_EQ(tile_at(6, 5), TILE_FLOOR);
  EXPECT_EQ(tile_at(5, 6), TILE_FLOOR);
  EXPECT_EQ(tile_at(6, 6), TILE_FLOOR);
  EXPECT_NE(err.find(path), std::string::npos);
  // One message for the file, not one per cell.
  EXPECT_EQ(err.find('\n'), err.size() - 1);
  unlink(path.c_str());
}

TEST(MapDeath, MissingOrShortTemplateStopsNamingTheFile) {
  TempDir temp("mapgen");
  std::string dir = temp.path;
  std::string missing = dir + "/missing.loc";
  std::string empty = dir + "/empty.loc";
  std::string shorter = dir + "/short.loc";
  WriteFileBytes(empty, {});
  WriteFileBytes(shorter, std::vector<unsigned char>(233, 12));
  for (const std::string& path : {missing, empty, shorter}) {
    EXPECT_EXIT(
        {
          MapAlloc();
          LoadTemplate(247, 250, 18, 13, path.c_str());
          exit(0);
        },
        testing::ExitedWithCode(1), path);
  }
  unlink(empty.c_str());
  unlink(shorter.c_str());
}

// The start-up check: the build's five templates in a folder of their own, one of them
// spoiled per case; the check names that file and its fault.
TEST(MapTemplates, StartUpCheckNamesTheFileAndItsFault) {
  const char* names[] = {"centre.loc", "weapon.loc", "bossroom.loc", "fbossroom.loc", "cstream.loc"};
  enum Spoil { NONE, REMOVE, CUT, GROW, CODE57, NO_PEDESTAL, FOLDER };
  struct Case {
    Spoil spoil;
    const char* name;
    const char* fault;
  } cases[] = {
      {NONE, nullptr, nullptr},
      {REMOVE, "centre.loc", "cannot open the room template dat/d/centre.loc"},
      {CUT, "bossroom.loc", "dat/d/bossroom.loc is too short (233 of 234 bytes)"},
      {GROW, "cstream.loc", "dat/d/cstream.loc is longer than 594 bytes"},
      {CODE57, "fbossroom.loc", "dat/d/fbossroom.loc holds 57 at column 2, row 1; tile codes are 0..56"},
      {NO_PEDESTAL, "weapon.loc", "dat/d/weapon.loc has no tile 42"},
      {FOLDER, "centre.loc", "cannot read the room template dat/d/centre.loc: Is a directory"},
  };
  for (const Case& c : cases) {
    TempDir dir("templates");
    dir.Enter();
    ASSERT_EQ(system("mkdir -p dat/d"), 0);
    for (const char* name : names) {
      std::string bytes = file_test::ReadFile(std::string(VANTOREL_BUILD_DAT "/d/") + name);
      ASSERT_FALSE(bytes.empty()) << name;
      if (c.name && strcmp(c.name, name) == 0) {
        if (c.spoil == REMOVE) continue;
        if (c.spoil == FOLDER) {
          ASSERT_EQ(mkdir((std::string("dat/d/") + name).c_str(), 0755), 0);
          continue;
        }
        if (c.spoil == CUT) bytes.pop_back();
        if (c.spoil == GROW) bytes += '\x0c';
        if (c.spoil == CODE57) bytes[18 + 2] = 57;
        if (c.spoil == NO_PEDESTAL) std::replace(bytes.begin(), bytes.end(), (char)TILE_PEDESTAL, (char)TILE_FLOOR);
      }
      dir.Write(std::string("dat/d/") + name, bytes);
    }
    testing::internal::CaptureStderr();
    int ok = CheckTemplates();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.fault ? 0 : 1) << c.spoil;
    if (c.fault)
      EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
}

// ------------------------------------------------------------------ depths

TEST_F(MapFixture, DepthsAreDoorDistancesFromTheStart) {
  // 0 - 1 - 2 - 3 - 4 in a row, a shortcut 0 - 5 - 4 below, and 6 hanging off 3.
  PaintRoom(0, 100, 100, 6, 6);
  PaintRoom(1, 106, 100, 6, 6);
  PaintRoom(2, 112, 100, 6, 6);
  PaintRoom(3, 118, 100, 6, 6);
  PaintRoom(4, 124, 100, 6, 6);
  PaintRoom(5, 100, 106, 30, 6);
  PaintRoom(6, 118, 94, 6, 6);
  MakeDoor(105, 102, 3);
  MakeDoor(111, 102, 3);
  MakeDoor(117, 102, 3);
  MakeDoor(123, 102, 3);
  MakeDoor(102, 105, 1);
  MakeDoor(126, 105, 1);
  MakeDoor(120, 100, 0);
  ComputeDepths();
  const int expected[] = {0, 1, 2, 3, 2, 1, 4};
  for (int i = 0; i < 7; i++) EXPECT_EQ(rooms[i].depth, expected[i]) << "room " << i;
}

// ------------------------------------------------------------------ special rooms

namespace {

// A table of 3000 rooms without cells: all 5x5 and not reached unless a test gives
// them a depth.
void CraftTable() {
  memset(&room_table, 0, sizeof room_table);
  room_table.room_count = 3000;
  for (int i = 0; i < 3000; i++) {
    rooms[i].w = rooms[i].h = 5;
    rooms[i].depth = -1;
    rooms[i].creator = i - 1;
  }
  rooms[0].depth = 0;
  rooms[0].w = 20;
  rooms[0].h = 15;
}

void SetRoom(int i, int depth, int w, int h) {
  rooms[i].depth = depth;
  rooms[i].w = w;
  rooms[i].h = h;
}

std::vector<int> ArtifactRooms() {
  std::vector<int> by_number(8, -1);
  for (int i = 0; i < room_table.room_count; i++) {
    if (rooms[i].kind != ROOM_ARTIFACT) continue;
    int k = rooms[i].kind_index;
    EXPECT_GE(k, 0);
    EXPECT_LT(k, 8);
    if (k < 0 || k >= 8) continue;
    EXPECT_EQ(by_number[k], -1) << "artifact " << k << " given twice";
    by_number[k] = i;
  }
  return by_number;
}

}  // namespace

TEST_F(MapFixture, ArtifactRoomsAreTheLargestOfTheirBands) {
  CraftTable();
  // Band 5..9: the boss room 999 is the largest but never an artifact room; 10 beats 11.
  SetRoom(999, 7, 20, 15);
  SetRoom(499, 8, 20, 15);
  SetRoom(10, 9, 15, 15);
  SetRoom(11, 5, 14, 15);
  SetRoom(12, 4, 15, 15);  // just outside
  // 10..14: equal measure (10x10 and 9x11 both give 14), the lower index wins.
  SetRoom(21, 14, 10, 10);
  SetRoom(20, 10, 9, 11);
  SetRoom(22, 10, 10, 9);
  // One room in each of the other bands, the band ends included.
  const int singles[][2] = {{30, 15}, {31, 24}, {32, 25}, {33, 34}, {34, 35}, {35, 44}};
  for (const auto& s : singles) SetRoom(s[0], s[1], 6, 6);
  SetRoom(40, 45, 15, 15);  // beyond the last band
  SeedRandom(1);
  PlaceSpecialRooms();
  std::vector<int> got = ArtifactRooms();
  std::set<int> chosen(got.begin(), got.end());
  EXPECT_EQ(chosen, std::set<int>({10, 20, 30, 31, 32, 33, 34, 35}));
  EXPECT_EQ(rooms[999].kind, ROOM_BOSS);
  EXPECT_EQ(rooms[999].kind_index, 0);
  EXPECT_EQ(rooms[499].kind, ROOM_WEAPON);
  EXPECT_EQ(rooms[1999].kind_index, 1);
  EXPECT_EQ(rooms[2499].kind, ROOM_WEAPON);
  EXPECT_EQ(rooms[2499].kind_index, 2);
  // The deepest ordinary room is the final room.
  EXPECT_EQ(room_table.final_room, 40);
  EXPECT_EQ(rooms[40].kind, ROOM_FINAL);
}

TEST_F(MapFixture, ArtifactNumbersComeInDrawOrderShallowBandsFirst) {
  CraftTable();
  for (int b = 0; b < 8; b++) SetRoom(100 + b, 5 + 5 * b, 6, 6);
  for (unsigned seed : {1u, 2u, 3u}) {
    for (int b = 0; b < 8; b++) rooms[100 + b].kind = ROOM_NORMAL;
    SeedRandom(seed);
    // Redraws until an unused number, band by band.
    std::vector<int> expected;
    std::set<int> used;
    while (expected.size() < 8) {
      int k = Rand() % 8;
      if (used.insert(k).second) expected.push_back(k);
    }
    SeedRandom(seed);
    PlaceSpecialRooms();
    for (int b = 0; b < 8; b++) EXPECT_EQ(rooms[100 + b].kind_index, expected[b]) << "band " << b;
  }
}

TEST_F(MapFixture, EmptyBandTakesTheNearestRoomLeft) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> extra;  // small rooms: index, depth
    int band;                                // the band the fixture leaves empty
    int expected;                            // the room that band's artifact goes to
  };
  // Every other band has a large room of its own, room 200 + band.
  const Case cases[] = {
      {"equally near: the deeper room", {{50, 18}, {51, 26}, {52, 27}}, 3, 51},
      {"a nearer shallower room", {{50, 16}, {51, 19}, {52, 26}}, 3, 51},
      {"first band empty", {{50, 14}}, 0, 201},
      {"last band empty, only shallower rooms", {{50, 39}, {51, 38}}, 7, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CraftTable();
    for (int b = 0; b < 8; b++)
      if (b != c.band) SetRoom(200 + b, 7 + 5 * b, 10, 10);
    for (const auto& d : c.extra) SetRoom(d.first, d.second, 5, 5);
    SeedRandom(4);
    std::vector<int> numbers;
    std::set<int> used;
    while (numbers.size() < 8) {
      int k = Rand() % 8;
      if (used.insert(k).second) numbers.push_back(k);
    }
    SeedRandom(4);
    PlaceSpecialRooms();
    std::vector<int> got = ArtifactRooms();
    std::set<int> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), 8u);
    EXPECT_EQ(distinct.count(-1), 0u);
    EXPECT_EQ(distinct.count(0), 0u) << "the start room holds no artifact";
    EXPECT_EQ(rooms[c.expected].kind, ROOM_ARTIFACT);
    EXPECT_EQ(rooms[c.expected].kind_index, numbers[c.band]);
  }
}

TEST_F(MapFixture, TooFewRoomsForEveryArtifact) {
  // Only the start room and three others: three artifacts, all distinct, no crash.
  room_table.room_count = 4;
  for (int i = 0; i < 4; i++) SetRoom(i, i * 7, 6, 6);
  SeedRandom(2);
  PlaceSpecialRooms();
  std::vector<int> got = ArtifactRooms();
  int placed = 0;
  for (int r : got) placed += r >= 0;
  EXPECT_EQ(placed, 3);
  EXPECT_NE(rooms[0].kind, ROOM_ARTIFACT);
}

TEST_F(MapFixture, FinalRoomIsDeepestLowestIndex) {
  CraftTable();
  SetRoom(700, 61, 6, 6);
  SetRoom(300, 61, 6, 6);
  SetRoom(2999, 80, 20, 15);  // a boss room is never the final room
  SetRoom(1499, 70, 20, 15);  // nor a weapon room
  for (int b = 0; b < 8; b++) SetRoom(10 + b, 5 + 5 * b, 6, 6);  // the artifacts' rooms
  SeedRandom(1);
  PlaceSpecialRooms();
  EXPECT_EQ(room_table.final_room, 300);
  EXPECT_EQ(rooms[300].kind, ROOM_FINAL);
  EXPECT_EQ(rooms[700].kind, ROOM_NORMAL);
}

TEST_F(MapFixture, CheckpointsGoToOrdinaryRoomsHitInTheirBlock) {
  // Room 1 fills the top-left block, so its first draw hits; room 999 (a boss room)
  // fills the next block and gets none; the rest of the map is empty.
  memset(&room_table, 0, sizeof room_table);
  room_table.room_count = 1000;
  for (int i = 0; i < 1000; i++) rooms[i].depth = -1;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      set_cell(x, y, TILE_FLOOR, 1);
      set_cell(64 + x, y, TILE_FLOOR, 999);
    }
  rooms[1].x = 0;
  rooms[1].y = 0;
  rooms[1].w = rooms[1].h = 64;
  rooms[999].x = 64;
  rooms[999].y = 0;
  rooms[999].w = rooms[999].h = 64;
  rooms[1].depth = 1;
  rooms[999].depth = 1;
  rooms[0].depth = 0;
  rooms[0].x = 400;
  rooms[0].y = 400;
  rooms[0].w = 20;
  rooms[0].h = 15;
  rooms[2].depth = 90;  // takes the final room, so room 1 stays ordinary
  for (int b = 0; b < 8; b++) rooms[10 + b].depth = 5 + 5 * b;  // and the artifacts
  SeedRandom(8);
  PlaceSpecialRooms();
  EXPECT_EQ(rooms[1].checkpoint, 1);
  EXPECT_EQ(tile_at(32, 32), TILE_CHECKPOINT);
  EXPECT_EQ(room_at(32, 32), 1);
  EXPECT_EQ(rooms[999].checkpoint, 0);
  EXPECT_EQ(tile_at(96, 32), TILE_FLOOR);
  int marked = 0;
  for (int i = 0; i < MAP_CELLS * MAP_CELLS; i++) marked += map.tiles[i] == TILE_CHECKPOINT;
  EXPECT_EQ(marked, 1);
}

TEST_F(MapFixture, CheckpointDrawOrder) {
  // Every 64x64 block holds two ordinary rooms side by side, so the column drawn first
  // decides which of them a block marks; blocks go row by row from the top. Room 0 (the
  // final room here) takes no checkpoint, so its block may draw again.
  for (int by = 0; by < 8; by++)
    for (int hx = 0; hx < 16; hx++) PaintRoom(hx + 16 * by, hx * 32, by * 64, 32, 64);
  rooms[0].depth = 0;
  for (unsigned seed : {1u, 5u, 9u}) {
    for (int i = 0; i < 128; i++) {
      rooms[i].kind = ROOM_NORMAL;
      rooms[i].checkpoint = 0;
      set_cell(rooms[i].x + 16, rooms[i].y + 32, TILE_FLOOR, i);
    }
    SeedRandom(seed);
    std::vector<int> s(2 * 20 * 64 + 1);
    for (int& v : s) v = Rand();
    size_t k = 0;
    std::set<int> want;
    for (int by = 0; by < 8; by++)
      for (int bx = 0; bx < 8; bx++)
        for (int t = 0; t < 20; t++) {
          int cx = bx * 64 + s[k++] % 64;
          k++;  // the row: both rooms of the block span it
          int room = cx / 32 + 16 * by;
          if (room == 0) continue;
          want.insert(room);
          break;
        }
    SeedRandom(seed);
    PlaceSpecialRooms();
    EXPECT_EQ(Rand(), s[k]) << "seed " << seed << ": draws used";
    std::set<int> got;
    for (int i = 0; i < 128; i++) {
      if (rooms[i].checkpoint) got.insert(i);
      EXPECT_EQ(tile_at(rooms[i].x + 16, rooms[i].y + 32) == TILE_CHECKPOINT, rooms[i].checkpoint == 1) << i;
    }
    EXPECT_EQ(got, want) << "seed " << seed;
  }
}

// ------------------------------------------------------------------ generation

TEST_F(MapFixture, DiscardedAttemptLeavesTheMapCleared) {
  // Some seeds grow a first world that is too shallow; find one and check what is left.
  bool found = false;
  for (unsigned seed = 1; seed < 40 && !found; seed++) {
    SeedRandom(seed);
    if (Generate()) {
      MapReset();
      continue;
    }
    found = true;
    EXPECT_EQ(room_table.room_count, 0);
    EXPECT_EQ(side_counter, 0);
    for (int i = 0; i < MAP_CELLS * MAP_CELLS; i++) {
      ASSERT_EQ(map.tiles[i], TILE_OUTSIDE);
      ASSERT_EQ(map.room_ids[i], -1);
    }
    // The next attempt works on the cleared map.
    while (!Generate()) {
    }
    EXPECT_EQ(room_table.room_count, 3000);
    EXPECT_EQ(map.total_rooms, 3000);
  }
  EXPECT_TRUE(found);
}

TEST(MapPrepare, CountsGenerateCallsUntilSuccess) {
  // PrepareWorld retries until one attempt succeeds and counts them: replay the same
  // seed by hand and count.
  for (unsigned seed : {3u, 8u}) {
    SeedRandom(seed);
    MapAlloc();
    int calls = 1;
    while (!Generate()) calls++;
    unsigned next = Rand();
    MapRelease();

    loading_save = 0;
    SeedRandom(seed);
    PrepareWorld();
    EXPECT_EQ(generate_attempts, calls) << "seed " << seed;
    EXPECT_EQ((unsigned)Rand(), next);
    EXPECT_EQ(room_table.room_count, 3000);
    MapRelease();
  }
}

// ------------------------------------------------------------------ the template files

namespace {

std::vector<unsigned char> ReadTemplate(const char* name) {
  std::string path = std::string("dat/d/") + name;
  std::vector<unsigned char> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back((unsigned char)c);
  fclose(f);
  return bytes;
}

// Cells reachable on foot from (x0, y0) in a columns x rows grid.
std::vector<int> Reach(const std::vector<unsigned char>& t, int columns, int rows, int x0, int y0) {
  std::vector<int> seen(t.size(), 0);
  std::vector<int> stack;
  if (is_solid(t[x0 + y0 * columns])) return seen;
  stack.push_back(x0 + y0 * columns);
  seen[stack.back()] = 1;
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    int x = i % columns, y = i / columns;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; k++) {
      int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
      int j = nx + ny * columns;
      if (seen[j] || is_solid(t[j])) continue;
      seen[j] = 1;
      stack.push_back(j);
    }
  }
  return seen;
}

}  // namespace

TEST(MapTemplates, RoomTemplatesAreWalkableFromEveryDoor) {
  struct Case {
    const char* name;
    int max_solid;  // obstacles an arena may have
  };
  const Case cases[] = {{"centre.loc", 40}, {"weapon.loc", 40}, {"bossroom.loc", 8}, {"fbossroom.loc", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> t = ReadTemplate(c.name);
    ASSERT_EQ(t.size(), 234u);
    int solid = 0;
    for (unsigned char code : t) {
      ASSERT_LT(code, TILE_CODES);
      // No doors or outside inside a room: they would lead nowhere.
      ASSERT_FALSE((code >= 13 && code <= 17) || (code >= 21 && code <= 24) || (code >= 38 && code <= 41))
          << int(code);
      ASSERT_FALSE(code >= 4 && code <= 11) << "room walls belong on the walls";
      solid += is_solid(code);
    }
    EXPECT_LE(solid, c.max_solid);
    // A door may open on any wall cell: the ring along the walls is all floor, and
    // every walkable cell can be reached from it.
    std::vector<int> seen = Reach(t, 18, 13, 0, 0);
    for (int i = 0; i < 234; i++) {
      int x = i % 18, y = i / 18;
      bool ring = x == 0 || y == 0 || x == 17 || y == 12;
      if (ring) {
        EXPECT_FALSE(is_solid(t[i])) << x << "," << y;
      }
      if (!is_solid(t[i])) {
        EXPECT_TRUE(seen[i]) << "cut off: " << x << "," << y;
      }
    }
  }
}

TEST(MapTemplates, StartRoomAndShrineHoldWhatTheGameNeeds) {
  std::vector<unsigned char> centre = ReadTemplate("centre.loc");
  ASSERT_EQ(centre.size(), 234u);
  auto at = [&](int x, int y) { return (int)centre[x + y * 18]; };
  EXPECT_EQ(at(10, 3), TILE_CHECKPOINT);  // the teleport's arrival cell (257, 253)
  EXPECT_FALSE(is_solid(at(10, 4)));      // the player's feet below it
  // A new game starts at the map centre, cells 255..256; the room's centre cell (256,
  // 256) may take a checkpoint; gems of the start room fall on columns 252..259, rows
  // 255..259.
  for (int y = 5; y <= 9; y++)
    for (int x = 5; x <= 12; x++) EXPECT_FALSE(is_solid(at(x, y))) << x << "," << y;

  std::vector<unsigned char> shrine = ReadTemplate("weapon.loc");
  ASSERT_EQ(shrine.size(), 234u);
  // The pedestal on the room's centre cell, where the weapon floats.
  EXPECT_EQ(shrine[9 + 6 * 18], TILE_PEDESTAL);
  EXPECT_TRUE(Reach(shrine, 18, 13, 0, 0)[9 + 6 * 18]);
}

TEST(MapTemplates, StreamPictureSizeAndCodes) {
  std::vector<unsigned char> stream = ReadTemplate("cstream.loc");
  ASSERT_EQ(stream.size(), 22u * 27u);
  int water = 0;
  for (unsigned char code : stream) {
    ASSERT_LT(code, TILE_CODES);
    water += code == 54;
  }
  EXPECT_GT(water, 22 * 3) << "a stream runs along the top";
}
