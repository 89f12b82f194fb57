// The world generator: 3000 rooms grown outward from the start room, their doors,
// depths and the special rooms. Every Rand() draw below happens in a fixed order,
// so one seed always makes the same world.
#include "worldgen.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "assets.h"
#include "bitmath.h"
#include "gfx.h"
#include "rng.h"

#define MAX_ATTACH_ATTEMPTS 100000
#define PLACEMENT_TRIES 21
#define MIN_DEEPEST 50
#define MAX_CANDIDATES 100

// An internal consistency check failed: the world cannot be built.
static void MapgenAssert(const char* condition, const char* routine) {
  fprintf(stderr, "src\\mapgen:%s: Assertion '%s' failed.\n", routine, condition);
  fflush(stderr);
  abort();
}

void PrepareWorld() {
  MapAlloc();
  generate_attempts = 0;
  do generate_attempts++;
  while (!Generate());
  MapFreeSpareDoors();
}

// The generator's draws, inline in its loops (it makes hundreds of thousands a world).
// Rand() % (n + 1): the divisors it uses (spans of rooms and of the room list) take
// Modulus's multiplication, each made on its first use (the console has no divide
// instruction).
namespace {
enum { CACHED_DIVISORS = 4096 };
struct WorldgenTables {
  Modulus moduli[CACHED_DIVISORS + 1];
};
WorldgenTables worldgen_tables;
Modulus (&moduli)[CACHED_DIVISORS + 1] = worldgen_tables.moduli;

inline int Upto(int n) {
  const int d = n + 1;
  if (d < 1 || d > CACHED_DIVISORS) return Rand() % d;
  Modulus& m = moduli[d];
  if (!m.Ready()) m = Modulus((uint32_t)d);
  return (int)m.Of((uint32_t)Rand());
}

inline int Between(int a, int b) {
  if (a == b) return a;
  int lo = a < b ? a : b;
  int span = b > a ? b - a : a - b;
  return lo + Upto(span);
}

// RandBetween(5, 12) and RandBetween(12, 15) are 5 + Rand() % 8 and 12 + Rand() % 4.
inline void RoomSize(int* nw, int* nh) {
  int w = 5 + (int)((unsigned)Rand() % 8u);
  int h = 5 + (int)((unsigned)Rand() % 8u);
  if (w == 12) w = 12 + (int)((unsigned)Rand() % 4u);
  if (h == 12) h = 12 + (int)((unsigned)Rand() % 4u);
  *nw = w;
  *nh = h;
}
}  // namespace

int RandUpto(int n) { return Upto(n); }

int RandBetween(int a, int b) { return Between(a, b); }

void RandomRoomSize(int* nw, int* nh) { RoomSize(nw, nh); }

namespace {
// Whether a row of n cells from p holds nothing but outside.
inline bool RowOutside(const unsigned char* p, int n) {
  for (int i = 0; i < n; i++)
    if (p[i] != TILE_OUTSIDE) return false;
  return true;
}

inline bool Fits(int c, int r, int nw, int nh) {
  if (c < 0 || r < 0 || c + nw > map.w || r + nh > map.h) return false;
  if (nw <= 0 || nh <= 0) return true;
  // Read from the map itself (the room lies on it). A place taken is nearly always
  // taken at the rectangle's first or last row (next to the parent or to a neighbour):
  // those are looked at first.
  const unsigned char* top = map.tiles + r * map.w + c;
  const unsigned char* bottom = top + (nh - 1) * map.w;
  if (!RowOutside(top, nw) || !RowOutside(bottom, nw)) return false;
  for (int y = 1; y < nh - 1; y++)
    if (!RowOutside(top + y * map.w, nw)) return false;
  return true;
}
}  // namespace

int RoomFits(int c, int r, int nw, int nh) { return Fits(c, r, nw, nh); }

void MakeDoor(int cx, int cy, int side) {
  int px = cx, py = cy, code, partner;
  switch (side) {
    case 0: py = cy - 1; code = TILE_DOOR_N; partner = TILE_DOOR_S; break;
    case 1: py = cy + 1; code = TILE_DOOR_S; partner = TILE_DOOR_N; break;
    case 2: px = cx - 1; code = TILE_DOOR_W; partner = TILE_DOOR_E; break;
    default: px = cx + 1; code = TILE_DOOR_E; partner = TILE_DOOR_W; break;
  }
  int room = room_at(cx, cy);
  int other = room_at(px, py);
  // Boss rooms are sealed from the inside; their neighbours get the boss door.
  if (room % 1000 == 999) {
    code += 8;
    partner += 25;
  } else if (other % 1000 == 999) {
    code += 25;
    partner += 8;
  }
  set_cell(cx, cy, code, room);
  set_cell(px, py, partner, other);
  AddDoor(room, cx, cy, px, py, other);
  AddDoor(other, px, py, cx, cy, room);
}

// A random interior cell of the room: column first, then row.
static void RandomInterior(int c, int r, int nw, int nh, int* x, int* y) {
  *x = c + 1 + Rand() % (nw - 2);
  *y = r + 1 + Rand() % (nh - 2);
}

// Puts a feature on a random interior cell if that cell is still bare floor.
static void PlaceFeature(int c, int r, int nw, int nh, int i, int floor, int code) {
  int x, y;
  RandomInterior(c, r, nw, nh, &x, &y);
  if (tile_at(x, y) == floor) set_cell(x, y, code, i);
}

// A cell of a room lying wholly on the map (set_cell without its checks).
static inline void RoomCell(int x, int y, int code, int room) {
  const int at = x + y * map.w;
  map.tiles[at] = (unsigned char)code;
  map.room_ids[at] = (int16_t)room;
}

void DrawRoom(int c, int r, int nw, int nh, int i) {
  static const int floors[4] = {TILE_FLOOR, 18, 19, 20};
  int floor = floors[Rand() % 4];
  // A room placed by the generator lies on the map; any other goes through set_cell.
  const bool on_map = map.tiles && map.room_ids && c >= 0 && r >= 0 && nw >= 2 && nh >= 2 && c + nw <= map.w &&
                      r + nh <= map.h && i >= -1 && i < MAX_ROOMS;
  auto cell = [on_map](int x, int y, int code, int room) {
    if (on_map) RoomCell(x, y, code, room);
    else set_cell(x, y, code, room);
  };

  cell(c, r, TILE_CORNER_NW, i);
  cell(c + nw - 1, r, TILE_CORNER_NE, i);
  cell(c, r + nh - 1, TILE_CORNER_SW, i);
  cell(c + nw - 1, r + nh - 1, TILE_CORNER_SE, i);

  // Straight walls; one in sixteen carries one of two decorations.
  for (int cx = c + 1; cx <= c + nw - 2; cx++) {
    int bottom = TILE_WALL_S;
    if ((Rand() & 15) == 0) bottom = 45 + 4 * (Rand() % 2);
    cell(cx, r + nh - 1, bottom, i);
    int top = TILE_WALL_N;
    if ((Rand() & 15) == 0) top = 46 + 4 * (Rand() % 2);
    cell(cx, r, top, i);
  }
  for (int cy = r + 1; cy <= r + nh - 2; cy++) {
    int right = TILE_WALL_E;
    if ((Rand() & 15) == 0) right = 47 + 4 * (Rand() % 2);
    cell(c + nw - 1, cy, right, i);
    int left = TILE_WALL_W;
    if ((Rand() & 15) == 0) left = 48 + 4 * (Rand() % 2);
    cell(c, cy, left, i);
  }

  for (int cy = r + 1; cy <= r + nh - 2; cy++)
    for (int cx = c + 1; cx <= c + nw - 2; cx++) cell(cx, cy, floor, i);

  if (i % 30 == 29) {
    int x, y;
    RandomInterior(c, r, nw, nh, &x, &y);
    if (tile_at(x, y) == floor) {
      RandomInterior(c, r, nw, nh, &x, &y);
      int kind = Rand() % 3;
      set_cell(x, y, TILE_UPGRADE_SHIELD + kind, i);
    }
  }
  if (i % 25 == 20) PlaceFeature(c, r, nw, nh, i, floor, TILE_SAVE_POINT);
  if (i % 75 == 48) PlaceFeature(c, r, nw, nh, i, floor, TILE_CRYSTAL_DEVICE);
  if (i % 20 == 19) PlaceFeature(c, r, nw, nh, i, floor, TILE_COMPASS);

  // Hand-made rooms replace the whole interior, features included.
  if (i == 0)
    LoadTemplate(c + 1, r + 1, nw - 2, nh - 2, DAT_D_CENTRE);
  else if (i % 1000 == 499)
    LoadTemplate(c + 1, r + 1, nw - 2, nh - 2, DAT_D_WEAPON);
  else if (i % 1000 == 999)
    LoadTemplate(c + 1, r + 1, nw - 2, nh - 2, DAT_D_BOSSROOM);
}

struct DoorCandidate {
  int x, y, side, far_room;
};

void NewRoom(int c, int r, int nw, int nh, int creator) {
  int i = room_table.room_count;
  if (i >= MAX_ROOMS) return;  // the table is full; Generate never asks for more
  DrawRoom(c, r, nw, nh, i);

  Room& room = rooms[i];
  StartRoom(room);
  room.x = c;
  room.y = r;
  room.w = nw;
  room.h = nh;
  room.creator = creator;
  room.checkpoint = i == 0 ? 1 : 0;
  room_table.room_count = i + 1;

  if (creator == -1) return;

  // Every straight wall cell of the new room that backs onto a straight wall of a
  // neighbour may become a door. Corners never do.
  DoorCandidate sr_cps[MAX_CANDIDATES];
  int count = 0;
  for (int cx = c + 1; cx <= c + nw - 2 && count + 2 <= MAX_CANDIDATES; cx++) {
    if (is_door_wall(tile_at(cx, r - 1))) sr_cps[count++] = {cx, r, 0, room_at(cx, r - 1)};
    if (is_door_wall(tile_at(cx, r + nh))) sr_cps[count++] = {cx, r + nh - 1, 1, room_at(cx, r + nh)};
  }
  for (int cy = r + 1; cy <= r + nh - 2 && count + 2 <= MAX_CANDIDATES; cy++) {
    if (is_door_wall(tile_at(c - 1, cy))) sr_cps[count++] = {c, cy, 2, room_at(c - 1, cy)};
    if (is_door_wall(tile_at(c + nw, cy))) sr_cps[count++] = {c + nw - 1, cy, 3, room_at(c + nw, cy)};
  }

  int to_creator[MAX_CANDIDATES], to_others[MAX_CANDIDATES];
  int n = 0, m = 0;
  for (int k = 0; k < count; k++) {
    if (sr_cps[k].far_room == creator)
      to_creator[n++] = k;
    else
      to_others[m++] = k;
  }
  if (n == 0) MapgenAssert("sr_cps > 0", "NewRoom");

  const DoorCandidate& first = sr_cps[to_creator[RandBetween(0, n - 1)]];
  MakeDoor(first.x, first.y, first.side);
  if (m > 0) {
    const DoorCandidate& second = sr_cps[to_others[RandBetween(0, m - 1)]];
    MakeDoor(second.x, second.y, second.side);
  }
}

int AttachRoom(int parent) {
  const Room& p = rooms[parent];
  for (int t = 0; t < PLACEMENT_TRIES; t++) {
    int nw, nh;
    if ((room_table.room_count + 1) % 500 == 0) {
      nw = 20;
      nh = 15;
    } else {
      RoomSize(&nw, &nh);
    }
    int side = side_counter % 4;
    side_counter += 1;
    int c, r;
    switch (side) {
      case 0:
        c = Between(p.x - nw + 3, p.x + p.w - 3);
        r = p.y - nh;
        break;
      case 1:
        c = Between(p.x - nw + 3, p.x + p.w - 3);
        r = p.y + p.h;
        break;
      case 2:
        r = Between(p.y - nh + 3, p.y + p.h - 3);
        c = p.x - nw;
        break;
      default:
        r = Between(p.y - nh + 3, p.y + p.h - 3);
        c = p.x + p.w;
        break;
    }
    if (Fits(c, r, nw, nh)) {
      NewRoom(c, r, nw, nh, parent);
      return 1;
    }
  }
  return 0;
}

// The rooms in the order the walk from the first room reaches them.
struct WorldgenScratch {
  int depth_queue[MAX_ROOMS] = {};
};
static WorldgenScratch worldgen_scratch;

void ComputeDepths() {
  ShowLoading(1, 0);
  int count = room_table.room_count;
  if (count <= 0) return;
  for (int i = 0; i < count; i++) rooms[i].depth = -1;
  int (&queue)[MAX_ROOMS] = worldgen_scratch.depth_queue;
  int tail = 0;
  rooms[0].depth = 0;
  queue[tail++] = 0;
  for (int pos = 0; pos < count && pos < tail; pos++) {
    const Room& here = rooms[queue[pos]];
    for (const Door* d = here.doors; d; d = d->next) {
      int t = d->to_room;
      if (t < 0 || t >= count || rooms[t].depth != -1) continue;
      rooms[t].depth = here.depth + 1;
      queue[tail++] = t;
    }
  }
}

static int SizeMeasure(const Room& r) { return (int)sqrt((double)(r.w * r.w + r.h * r.h)); }

// The artifact room of depths lo..hi: the largest ordinary room in the band, the
// lower index on a tie. A band without one takes the room nearest to it, deeper
// before shallower at the same distance, then by size and index; the start room is
// never used. -1 when no ordinary room is left at all.
static int ArtifactRoomFor(int lo, int hi) {
  int best = -1, best_measure = -1;
  for (int i = 0; i < room_table.room_count; i++) {
    const Room& r = rooms[i];
    if (r.kind != ROOM_NORMAL || r.depth < lo || r.depth > hi) continue;
    int measure = SizeMeasure(r);
    if (measure > best_measure) {
      best = i;
      best_measure = measure;
    }
  }
  if (best >= 0) return best;

  // Distance from the band, doubled, plus one for the shallow side: deeper rooms
  // win over equally distant shallower ones.
  int best_gap = 0;
  for (int i = 1; i < room_table.room_count; i++) {
    const Room& r = rooms[i];
    if (r.kind != ROOM_NORMAL || r.depth < 0) continue;
    int gap = r.depth > hi ? 2 * (r.depth - hi) : 2 * (lo - r.depth) + 1;
    int measure = SizeMeasure(r);
    if (best < 0 || gap < best_gap || (gap == best_gap && measure > best_measure)) {
      best = i;
      best_gap = gap;
      best_measure = measure;
    }
  }
  return best;
}

void PlaceSpecialRooms() {
  int count = room_table.room_count;
  for (int k = 0; k < 3; k++) {
    int boss = 999 + 1000 * k, weapon = 499 + 1000 * k;
    if (boss < count) {
      rooms[boss].kind = ROOM_BOSS;
      rooms[boss].kind_index = k;
    }
    if (weapon < count) {
      rooms[weapon].kind = ROOM_WEAPON;
      rooms[weapon].kind_index = k;
    }
  }

  int given[8] = {0};
  for (int band = 0; band < 8; band++) {
    int lo = 5 + 5 * band;
    int room = ArtifactRoomFor(lo, lo + 4);
    if (room < 0) continue;
    int number;
    do number = Rand() % 8;
    while (given[number]);
    given[number] = 1;
    rooms[room].kind = ROOM_ARTIFACT;
    rooms[room].kind_index = number;
  }

  int deepest = -1;
  for (int i = 0; i < count; i++)
    if (rooms[i].kind == ROOM_NORMAL && (deepest < 0 || rooms[i].depth > rooms[deepest].depth)) deepest = i;
  if (deepest >= 0) {
    rooms[deepest].kind = ROOM_FINAL;
    room_table.final_room = deepest;
  }

  // Up to one checkpoint for each 64x64 block of the map, on an ordinary room's
  // centre cell.
  for (int by = 0; by < 8; by++) {
    for (int bx = 0; bx < 8; bx++) {
      for (int k = 0; k < 20; k++) {
        int cx = bx * 64 + Rand() % 64;
        int cy = by * 64 + Rand() % 64;
        int r = room_at(cx, cy);
        if (r < 0 || r >= count || rooms[r].kind != ROOM_NORMAL) continue;
        Room& hit = rooms[r];
        int x = hit.x + hit.w / 2, y = hit.y + hit.h / 2;
        set_cell(x, y, TILE_CHECKPOINT, room_at(x, y));
        hit.checkpoint = 1;
        break;
      }
    }
  }
}

int Generate() {
  side_counter = Rand() % 4;
  NewRoom(map.w / 2 - 10, map.h / 2 - 7, 20, 15, -1);
  int attempts = 0;
  int shown = -1;  // the room count the progress screen shows
  for (;;) {
    if (map.w != 512) MapgenAssert("map.w == 512", "Generate");
    int a = Between(0, room_table.room_count - 1);
    int parent = Between(a, room_table.room_count - 1);
    AttachRoom(parent);
    // Every hundredth room moves the bar (a fraction). The attempts that add no room
    // would show the very same screen again: it is drawn once per count.
    if (room_table.room_count % 100 == 99 && room_table.room_count != shown) {
      ShowLoading(0, (float)room_table.room_count / MAX_ROOMS);
      shown = room_table.room_count;
    }
    if (room_table.room_count == MAX_ROOMS) break;
    attempts++;
    if (attempts >= MAX_ATTACH_ATTEMPTS) {
      MapReset();
      return 0;
    }
  }

  ComputeDepths();
  int deep_enough = 0;
  for (int i = 0; i < room_table.room_count; i++)
    if (rooms[i].depth >= MIN_DEEPEST) deep_enough = 1;
  if (!deep_enough) {
    MapReset();
    return 0;
  }

  PlaceSpecialRooms();
  map.total_rooms = room_table.room_count;
  return 1;
}
