// Whole generated worlds against the rules every world must keep, and the export tool.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <queue>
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

// Door codes come in three runs of four: 13 to 16 plain, 21 to 24 sealed (plain + 8) and 38 to 41
// boss doors (plain + 25). PlainDoor undoes both offsets, so 21 and 38 both come back as 13.
bool IsDoorCode(int t) { return (t >= 13 && t <= 16) || (t >= 21 && t <= 24) || (t >= 38 && t <= 41); }
// The plain door code behind a sealed or boss door.
int PlainDoor(int t) { return t >= 38 ? t - 25 : t >= 21 ? t - 8 : t; }
// Decided by room number and not by the kind field, so the door checks do not depend on kinds,
// which are checked separately further down.
bool IsBossRoom(int r) { return r == 999 || r == 1999 || r == 2999; }
bool IsTemplateRoom(int r) { return r == 0 || r % 1000 == 499 || r % 1000 == 999; }

// The side of room r's wall that holds cell (x, y): 0 top, 1 bottom, 2 left, 3 right;
// -1 for a corner or a cell off the wall.
int WallSide(const Room& r, int x, int y) {
  // A corner lies on two sides at once, so it is ruled out first. The strict x and y ranges below
  // also reject cells that share a wall's row or column but lie outside the room.
  bool top = y == r.y, bottom = y == r.y + r.h - 1, left = x == r.x, right = x == r.x + r.w - 1;
  if ((top || bottom) && (left || right)) return -1;
  if (top && x > r.x && x < r.x + r.w - 1) return 0;
  if (bottom && x > r.x && x < r.x + r.w - 1) return 1;
  if (left && y > r.y && y < r.y + r.h - 1) return 2;
  if (right && y > r.y && y < r.y + r.h - 1) return 3;
  return -1;
}

// Expects a world freshly built by PrepareWorld in the globals. A failed ASSERT returns from this
// function only, so the caller has to ask HasFatalFailure itself. Earlier checks guard later ones,
// which index arrays with the values already checked.
void CheckWorld(unsigned seed) {
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  // Fatal, because the loops below use 3000 and 512 as fixed bounds.
  ASSERT_EQ(room_table.room_count, 3000);
  ASSERT_EQ(map.total_rooms, 3000);
  ASSERT_EQ(map.w, 512);
  ASSERT_EQ(map.h, 512);

  // The start room.
  const Room& start = rooms[0];
  // The start room is centred on cell (256, 256): 256 - 20 / 2 = 246 and 256 - 15 / 2 = 249 in
  // integer division.
  EXPECT_EQ(start.x, 246);
  EXPECT_EQ(start.y, 249);
  EXPECT_EQ(start.w, 20);
  EXPECT_EQ(start.h, 15);
  EXPECT_EQ(start.checkpoint, 1);
  EXPECT_EQ(start.creator, -1);
  EXPECT_EQ(start.depth, 0);
  // This is 11 right and 4 down from the room's corner, not its centre cell (256, 256), which is
  // why the checkpoint loop further down skips room 0.
  EXPECT_EQ(tile_at(257, 253), TILE_CHECKPOINT);

  // Sizes, and every rectangle owns exactly its cells.
  long area = 0;
  for (int i = 0; i < 3000; i++) {
    const Room& r = rooms[i];
    // Besides room 0, the fixed 20x15 size belongs to rooms 499, 999, 1499, 1999, 2499 and 2999.
    if (i % 500 == 499 || i == 0) {
      ASSERT_EQ(r.w, 20) << "room " << i;
      ASSERT_EQ(r.h, 15) << "room " << i;
    } else {
      ASSERT_TRUE(r.w >= 5 && r.w <= 15 && r.h >= 5 && r.h <= 15) << "room " << i;
    }
    // Has to hold before the cell loop below reads the map at these coordinates.
    ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 512 && r.y + r.h <= 512) << "room " << i;
    if (i > 0) {
      // A creator has a lower number than its room, so following creators from any room ends at
      // room 0, whose creator is -1.
      ASSERT_TRUE(r.creator >= 0 && r.creator < i) << "room " << i;
    }
    ASSERT_EQ(r.visited, 0);
    ASSERT_EQ(r.enemy_count, 0);
    for (int y = r.y; y < r.y + r.h; y++)
      for (int x = r.x; x < r.x + r.w; x++) ASSERT_EQ(room_at(x, y), i) << x << "," << y;
    // A cell holds one room id, so rectangles that pass the loop above cannot share cells and the
    // sum counts distinct cells. If it equals the owned cells counted below, no id lies outside
    // its room's rectangle.
    area += r.w * r.h;
  }
  long owned = 0;
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) {
      int r = room_at(x, y), t = tile_at(x, y);
      // Both directions at once: a cell without a room must be TILE_OUTSIDE, and a cell of a room
      // must not be.
      ASSERT_TRUE((r == -1) == (t == TILE_OUTSIDE)) << x << "," << y;
      ASSERT_TRUE(t >= 0 && t < TILE_CODES);
      if (r >= 0) owned++;
    }
  EXPECT_EQ(owned, area) << "rooms overlap";

  // Walls: corners, straight walls of the right side, or doors.
  for (int i = 0; i < 3000; i++) {
    const Room& r = rooms[i];
    int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    ASSERT_EQ(tile_at(r.x, r.y), TILE_CORNER_NW);
    ASSERT_EQ(tile_at(x1, r.y), TILE_CORNER_NE);
    ASSERT_EQ(tile_at(r.x, y1), TILE_CORNER_SW);
    ASSERT_EQ(tile_at(x1, y1), TILE_CORNER_SE);
    // Rows follow WallSide's numbering: top, bottom, left, right. Code 45, for example, passes in
    // a bottom wall and fails in a top one.
    static const int straight[4][3] = {{5, 46, 50}, {4, 45, 49}, {7, 48, 52}, {6, 47, 51}};
    static const int door[4] = {TILE_DOOR_N, TILE_DOOR_S, TILE_DOOR_W, TILE_DOOR_E};
    for (int y = r.y; y <= y1; y++)
      for (int x = r.x; x <= x1; x++) {
        int side = WallSide(r, x, y);
        // Skips interior cells as well as the corners, which were checked above.
        if (side < 0) continue;
        int t = tile_at(x, y);
        bool ok = t == straight[side][0] || t == straight[side][1] || t == straight[side][2] ||
                  (IsDoorCode(t) && PlainDoor(t) == door[side]);
        ASSERT_TRUE(ok) << "room " << i << " wall cell " << x << "," << y << " holds " << t;
      }
  }

  // Doors: every record sits in a straight wall of its room, faces its partner, and
  // the partner room holds the reverse record; every door tile has exactly one record.
  std::map<std::pair<int, int>, int> records;  // door cell -> count
  std::map<std::pair<int, int>, std::pair<int, int>> partner;  // door cell -> the cell across
  for (int i = 0; i < 3000; i++) {
    const Room& r = rooms[i];
    int n = 0;
    for (const Door* d = r.doors; d; d = d->next, n++) {
      // Checked before to_room is used as an index into rooms below.
      ASSERT_TRUE(d->to_room >= 0 && d->to_room < 3000);
      ASSERT_NE(d->to_room, i);
      int side = WallSide(r, d->x, d->y);
      ASSERT_GE(side, 0) << "room " << i << " door in a corner or off the wall";
      // One step outward through the wall. A door at (10, 7) in a right wall, side 3, must lead to
      // (11, 7), so joined rooms have touching walls.
      static const int dx[4] = {0, 0, -1, 1}, dy[4] = {-1, 1, 0, 0};
      ASSERT_EQ(d->to_x, d->x + dx[side]);
      ASSERT_EQ(d->to_y, d->y + dy[side]);
      ASSERT_EQ(room_at(d->x, d->y), i);
      ASSERT_EQ(room_at(d->to_x, d->to_y), d->to_room);
      int t = tile_at(d->x, d->y), u = tile_at(d->to_x, d->to_y);
      ASSERT_TRUE(IsDoorCode(t) && IsDoorCode(u));
      static const int plain[4] = {TILE_DOOR_N, TILE_DOOR_S, TILE_DOOR_W, TILE_DOOR_E};
      static const int facing[4] = {TILE_DOOR_S, TILE_DOOR_N, TILE_DOOR_E, TILE_DOOR_W};
      // A door made in a boss room's wall is sealed there and a boss door on the other
      // side; one made facing a boss room the other way round. Between two boss rooms
      // it depends on which of them made it.
      int seal_here[2] = {plain[side] + 8, facing[side] + 25};
      // Index 0 is the tile in this room and index 1 the tile across. The offsets reverse
      // PlainDoor: a plain 13 becomes 21 when sealed and 38 as a boss door.
      int seal_there[2] = {plain[side] + 25, facing[side] + 8};
      bool ok;
      // This case has to come first, since the single-boss branches below would accept only one of
      // the two valid arrangements.
      if (IsBossRoom(i) && IsBossRoom(d->to_room))
        ok = (t == seal_here[0] && u == seal_here[1]) || (t == seal_there[0] && u == seal_there[1]);
      else if (IsBossRoom(i))
        ok = t == seal_here[0] && u == seal_here[1];
      else if (IsBossRoom(d->to_room))
        ok = t == seal_there[0] && u == seal_there[1];
      else
        ok = t == plain[side] && u == facing[side];
      ASSERT_TRUE(ok) << "room " << i << " door " << d->x << "," << d->y << " holds " << t << "/" << u;
      bool reverse = false;
      for (const Door* e = rooms[d->to_room].doors; e; e = e->next)
        if (e->x == d->to_x && e->y == d->to_y && e->to_x == d->x && e->to_y == d->y && e->to_room == i)
          reverse = true;
      ASSERT_TRUE(reverse) << "room " << i << " door without its other half";
      // A second record for the same cell raises the count to 2, which the tile scan below
      // rejects.
      records[{d->x, d->y}]++;
      partner[{d->x, d->y}] = {d->to_x, d->to_y};
    }
    ASSERT_EQ(r.door_count, n) << "room " << i;
    if (i > 0) {
      ASSERT_GE(n, 1);
    }
  }
  // The other direction: the loop above showed that each record has a door tile, and this one
  // shows that each door tile has a record.
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) {
      int t = tile_at(x, y);
      if (!IsDoorCode(t)) continue;
      auto it = records.find({x, y});
      ASSERT_TRUE(it != records.end() && it->second == 1) << "door tile " << x << "," << y;
      // Sealed codes only in boss-room walls, boss doors only facing them; a boss
      // room's own doors are all sealed unless they face another boss room.
      std::pair<int, int> across = partner[{x, y}];
      int r = room_at(x, y), far = room_at(across.first, across.second);
      if (t >= 21 && t <= 24) {
        ASSERT_TRUE(IsBossRoom(r)) << x << "," << y;
      }
      if (t >= 38 && t <= 41) {
        ASSERT_TRUE(IsBossRoom(far)) << x << "," << y;
      }
      if (IsBossRoom(r) && !IsBossRoom(far)) {
        ASSERT_TRUE(t >= 21 && t <= 24) << x << "," << y;
      }
    }

  // Depths are the breadth-first door distances from the start room.
  std::vector<int> dist(3000, -1);
  std::queue<int> q;
  dist[0] = 0;
  q.push(0);
  while (!q.empty()) {
    int r = q.front();
    q.pop();
    for (const Door* d = rooms[r].doors; d; d = d->next)
      if (dist[d->to_room] < 0) {
        dist[d->to_room] = dist[r] + 1;
        q.push(d->to_room);
      }
  }
  int deepest = 0;
  for (int i = 0; i < 3000; i++) {
    ASSERT_EQ(rooms[i].depth, dist[i]) << "room " << i;
    if (i > 0) {
      // Another door may bring a room closer to the start, but it can be at most one door beyond
      // its creator.
      ASSERT_LE(rooms[i].depth, rooms[rooms[i].creator].depth + 1);
    }
    deepest = std::max(deepest, rooms[i].depth);
  }
  EXPECT_GE(deepest, 50);

  // Special rooms.
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(rooms[999 + 1000 * k].kind, ROOM_BOSS);
    EXPECT_EQ(rooms[999 + 1000 * k].kind_index, k);
    EXPECT_EQ(rooms[499 + 1000 * k].kind, ROOM_WEAPON);
    EXPECT_EQ(rooms[499 + 1000 * k].kind_index, k);
  }
  // The room's diagonal, cut to a whole number, so different sizes can tie: 5x5 gives 7.07 and 5x6
  // gives 7.81, and both count as 7.
  auto measure = [](const Room& r) { return (int)sqrt((double)(r.w * r.w + r.h * r.h)); };
  std::set<int> numbers;
  int artifacts = 0, finals = 0;
  for (int i = 0; i < 3000; i++) {
    const Room& r = rooms[i];
    if (r.kind == ROOM_ARTIFACT) {
      artifacts++;
      numbers.insert(r.kind_index);
      ASSERT_GE(r.depth, 5);
      ASSERT_LE(r.depth, 44);
      // Depths 5 to 44 form eight bands of five. For depth 12, (12 - 5) % 5 is 2, so the band runs
      // from 10 to 14.
      int lo = r.depth - (r.depth - 5) % 5, hi = lo + 4;
      // No ordinary room of the band beats it (the final room was ordinary then).
      for (int j = 0; j < 3000; j++) {
        const Room& o = rooms[j];
        if (j == i || o.depth < lo || o.depth > hi) continue;
        if (o.kind != ROOM_NORMAL && o.kind != ROOM_FINAL) continue;
        // Equal measures go to the lower room number, so a tied room must have a higher number
        // than the artifact's room.
        ASSERT_TRUE(measure(o) < measure(r) || (measure(o) == measure(r) && j > i))
            << "room " << j << " should hold the artifact of room " << i;
      }
    } else if (r.kind == ROOM_FINAL) {
      finals++;
      EXPECT_EQ(room_table.final_room, i);
    } else if (r.kind == ROOM_NORMAL) {
      ASSERT_FALSE(i % 500 == 499) << "room " << i;
    } else {
      ASSERT_TRUE(r.kind == ROOM_BOSS || r.kind == ROOM_WEAPON) << "room " << i;
    }
  }
  EXPECT_EQ(artifacts, 8);
  // With the count of 8 above, this shows that each artifact number is used exactly once.
  EXPECT_EQ(numbers, std::set<int>({0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(finals, 1);
  const Room& fin = rooms[room_table.final_room];
  for (int i = 0; i < 3000; i++) {
    if (rooms[i].kind != ROOM_NORMAL) continue;
    // The final room is at least as deep as every room still ordinary, and on equal depth it has
    // the lowest number.
    ASSERT_TRUE(rooms[i].depth < fin.depth || (rooms[i].depth == fin.depth && i > room_table.final_room));
  }

  // Checkpoints: ordinary rooms, on their centre cell.
  for (int i = 0; i < 3000; i++) {
    const Room& r = rooms[i];
    bool centre = tile_at(r.x + r.w / 2, r.y + r.h / 2) == TILE_CHECKPOINT;
    if (i == 0) continue;
    // Flag and tile must agree both ways, so a checkpoint tile on the centre of an unflagged room
    // fails too.
    ASSERT_EQ(r.checkpoint, centre ? 1 : 0) << "room " << i;
    if (r.checkpoint) {
      ASSERT_EQ(r.kind, ROOM_NORMAL) << "room " << i;
    }
  }

  // Features only where their room number puts them; template codes only in template
  // rooms.
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) {
      int t = tile_at(x, y), r = room_at(x, y);
      // The test for -1 comes first because r indexes rooms on the next line.
      if (r < 0 || IsTemplateRoom(r)) continue;
      const Room& room = rooms[r];
      bool interior = x > room.x && x < room.x + room.w - 1 && y > room.y && y < room.y + room.h - 1;
      if (!interior) continue;
      bool centre = x == room.x + room.w / 2 && y == room.y + room.h / 2;
      switch (t) {
        case 12: case 18: case 19: case 20: break;
        // Codes 28 to 30 may appear in rooms 29, 59, 89 and so on. The rule runs one way: such a
        // room is not required to hold them, and the cases below work alike.
        case 28: case 29: case 30: ASSERT_EQ(r % 30, 29) << x << "," << y; break;
        case 31: ASSERT_EQ(r % 25, 20) << x << "," << y; break;
        case 32: ASSERT_EQ(r % 75, 48) << x << "," << y; break;
        case 53: ASSERT_EQ(r % 20, 19) << x << "," << y; break;
        case 25: ASSERT_TRUE(centre) << x << "," << y; break;
        // Not fatal, so the scan goes on and reports every unexpected code.
        default: ADD_FAILURE() << "code " << t << " in ordinary room " << r << " at " << x << "," << y;
      }
    }
}

}  // namespace

TEST(MapWorld, GeneratedWorldsKeepEveryRule) {
  // In world 80 the boss rooms 999 and 1999 touch and share a door.
  for (unsigned seed : {1u, 2u, 80u, 20260u}) {
    loading_save = 0;
    SeedRandom(seed);
    PrepareWorld();
    EXPECT_GE(generate_attempts, 1);
    CheckWorld(seed);
    if (seed == 80) {
      bool shared = false;
      // Walks the live door lists, so it must run before MapRelease.
      for (const Door* d = rooms[999].doors; d; d = d->next) shared |= d->to_room == 1999;
      EXPECT_TRUE(shared) << "world 80 no longer joins two boss rooms";
    }
    MapRelease();
    // Comes after the release, so a world that failed is freed as well before the remaining seeds
    // are dropped.
    if (HasFatalFailure()) return;
  }
}

TEST(MapWorld, SameSeedSameWorld) {
  loading_save = 0;
  SeedRandom(42);
  PrepareWorld();
  // Tiles, ids and rooms are copied because the second PrepareWorld releases the originals.
  std::vector<unsigned char> tiles(map.tiles, map.tiles + 512 * 512);
  std::vector<int> ids(map.room_ids, map.room_ids + 512 * 512);
  std::vector<Room> first(rooms, rooms + 3000);
  // The copied rooms still point at the first world's door nodes, so the doors are flattened into
  // values while those nodes exist.
  std::vector<std::vector<int>> doors;
  for (const Room& r : first)
    for (const Door* d = r.doors; d; d = d->next) doors.push_back({d->x, d->y, d->to_x, d->to_y, d->to_room});
  int attempts = generate_attempts, final_room = room_table.final_room;

  SeedRandom(42);
  PrepareWorld();  // releases the first world on the way
  EXPECT_EQ(generate_attempts, attempts);
  EXPECT_EQ(room_table.final_room, final_room);
  EXPECT_EQ(memcmp(tiles.data(), map.tiles, tiles.size()), 0);
  EXPECT_TRUE(std::equal(ids.begin(), ids.end(), map.room_ids));
  // Runs through the flattened doors in room order and then list order, so a change in the order
  // of a room's doors fails too.
  size_t k = 0;
  for (int i = 0; i < 3000; i++) {
    const Room& a = first[i];
    const Room& b = rooms[i];
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.creator == b.creator &&
                a.checkpoint == b.checkpoint && a.depth == b.depth && a.door_count == b.door_count &&
                a.kind == b.kind && a.kind_index == b.kind_index)
        << "room " << i;
    for (const Door* d = b.doors; d; d = d->next, k++) {
      ASSERT_LT(k, doors.size());
      EXPECT_EQ(doors[k], (std::vector<int>{d->x, d->y, d->to_x, d->to_y, d->to_room}));
    }
  }
  // Catches a second world with fewer doors; the bound check in the loop catches one with more.
  EXPECT_EQ(k, doors.size());
  MapRelease();
}

// ------------------------------------------------------------------ the export tool

namespace {

const std::string kTool = std::string(VANTOREL_BINARY_DIR) + "/vantorel-mapgen";

// Runs the tool without a shell; returns its exit status (or -1).
int RunTool(const std::vector<std::string>& args, const std::string& workdir = "") {
  // The child must leave through execv or _exit. A plain return would carry on running the tests
  // in a second process, and _exit skips the exit handlers and buffered output inherited from the
  // parent.
  pid_t pid = fork();
  if (pid == 0) {
    if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    // These pointers borrow from kTool and args, which stay alive until execv replaces the
    // process. The closing null pointer is required by execv.
    argv.push_back((char*)kTool.c_str());
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    execv(kTool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  // A tool killed by a signal gives -1, so a crash cannot pass for an exit status.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string ReadAll(const std::string& path) { return file_test::ReadFile(path); }


}  // namespace

TEST(MapgenTool, BadArgumentsGiveUsage) {
  // Covers missing values, a negative, non-numeric or oversized seed, trailing characters after
  // digits, an unknown option and a missing seed. Each must end with status 2.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--seed"},
      {"--seed", "x"},
      {"--seed", "-1"},
      {"--seed", "12x"},
      {"--seed", "99999999999"},
      {"--png"},
      {"--seed", "1", "--png"},
      {"--seed", "1", "--dump"},
      {"--seed", "1", "--bogus"},
      {"--png", "out.png"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_EQ(RunTool(args), 2) << line;
  }
}

TEST(MapgenTool, DumpMatchesTheWorldAndRepeats) {
  TempDir temp("mapgen_tool");
  std::string dir = temp.path;
  // The two runs give their options in opposite order, and only the first asks for a picture; the
  // dumps must still be identical.
  ASSERT_EQ(RunTool({"--seed", "7", "--dump", dir + "/a", "--png", dir + "/world.png"}), 0);
  // From another working directory: the tool finds dat/ next to itself.
  ASSERT_EQ(RunTool({"--dump", dir + "/b", "--seed", "7"}, dir), 0);

  std::string tiles = ReadAll(dir + "/a/tiles.bin");
  std::string ids = ReadAll(dir + "/a/room_ids.bin");
  std::string json = ReadAll(dir + "/a/rooms.json");
  // 512 * 512 cells at one byte each, and four bytes each for the ids. The sizes are fatal because
  // the comparisons below read that many bytes.
  ASSERT_EQ(tiles.size(), 262144u);
  ASSERT_EQ(ids.size(), 262144u * 4);
  EXPECT_EQ(tiles, ReadAll(dir + "/b/tiles.bin"));
  EXPECT_EQ(ids, ReadAll(dir + "/b/room_ids.bin"));
  EXPECT_EQ(json, ReadAll(dir + "/b/rooms.json"));

  // The same world in this process.
  loading_save = 0;
  SeedRandom(7);
  PrepareWorld();
  EXPECT_EQ(memcmp(tiles.data(), map.tiles, tiles.size()), 0);
  for (int i = 0; i < 512 * 512; i++) {
    const unsigned char* p = (const unsigned char*)ids.data() + 4 * i;
    // Ids are stored lowest byte first. Four bytes of 255 give -1, the id outside rooms; the
    // unsigned casts keep the shift by 24 from overflowing an int.
    int v = (int)((unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24);
    ASSERT_EQ(v, map.room_ids[i]) << i;
  }
  char head[128];
  snprintf(head, sizeof head, "\"total_rooms\": 3000,\n\"final_room\": %d,\n\"attempts\": %d,",
           room_table.final_room, generate_attempts);
  EXPECT_NE(json.find(head), std::string::npos) << json.substr(0, 200);
  // One record per room, with every field, and the doors of room 1 in list order.
  size_t records = 0;
  // The key occurs once in each room record, so counting it counts records; searching from at + 1
  // moves past the current match.
  for (size_t at = json.find("\"creator\""); at != std::string::npos; at = json.find("\"creator\"", at + 1))
    records++;
  EXPECT_EQ(records, 3000u);
  const Room& r1 = rooms[1];
  std::string doors = "\"doors\": [";
  for (const Door* d = r1.doors; d; d = d->next) {
    char buf[96];
    snprintf(buf, sizeof buf, "%s[%d, %d, %d, %d, %d]", d == r1.doors ? "" : ", ", d->x, d->y, d->to_x,
             d->to_y, d->to_room);
    doors += buf;
  }
  char rec[400];
  // Creator 0 and depth 1 can be written out: room 1's creator must have a lower number, and room
  // 1 is one door from the start.
  snprintf(rec, sizeof rec,
           "{\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d, \"creator\": 0, \"visited\": 0, \"checkpoint\": %d, "
           "\"depth\": 1, \"door_count\": %d, \"kind\": %d, \"kind_index\": %d, \"enemy_count\": 0, ",
           r1.x, r1.y, r1.w, r1.h, r1.checkpoint, r1.door_count, r1.kind, r1.kind_index);
  EXPECT_NE(json.find(std::string(rec) + doors + "]}"), std::string::npos);
  MapRelease();

  // The picture: a 1024x1024 PNG.
  std::string png = ReadAll(dir + "/world.png");
  // The size fields read below occupy bytes 16 to 23.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // In a PNG, the 8-byte signature and the 8 bytes of chunk length and type come before the width
  // and height. Both are stored highest byte first, so 1024 is 0, 0, 4, 0.
  const unsigned char* h = (const unsigned char*)png.data() + 16;
  EXPECT_EQ((h[0] << 24 | h[1] << 16 | h[2] << 8 | h[3]), 1024);
  EXPECT_EQ((h[4] << 24 | h[5] << 16 | h[6] << 8 | h[7]), 1024);
}
