// World model: the tile map, the room table, door lists and the cell accessors.
#include "assets.h"
#include "mapgen.h"
#include "state.h"

#include <assert.h>
#include <errno.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>


MapgenState mapgen_state;

// Per-code properties: solid (blocks movement) and automap colour class.
static const unsigned char tile_solid[TILE_CODES] = {
    1, 1, 1, 1,              // 0..3 template blocks
    1, 1, 1, 1,              // 4..7 straight walls
    1, 1, 1, 1,              // 8..11 corners
    0,                       // 12 floor
    1, 1, 1, 1,              // 13..16 doors
    1,                       // 17 outside
    0, 0, 0,                 // 18..20 floors
    1, 1, 1, 1,              // 21..24 sealed doors
    0, 0, 0,                 // 25 checkpoint, 26 chest, 27 open chest
    0, 0, 0, 0, 0,           // 28..32 stations, save point, crystal device
    0,                       // 33 template floor
    1, 1, 1, 1,              // 34..37 template blocks
    1, 1, 1, 1,              // 38..41 boss doors
    0,                       // 42 pedestal
    0, 0,                    // 43, 44 template floors
    1, 1, 1, 1, 1, 1, 1, 1,  // 45..52 decorated walls
    0,                       // 53 compass
    0, 0, 0,                 // 54..56 template floors
};

static const unsigned char tile_class[TILE_CODES] = {
    0, 0, 0, 0,
    0, 0, 0, 0,
    0, 0, 0, 0,
    1,
    2, 2, 2, 2,
    3,
    1, 1, 1,
    4, 4, 4, 4,
    5, 6, 7,
    8, 8, 8, 8, 8,
    1,
    0, 0, 0, 0,
    4, 4, 4, 4,
    8,
    1, 1,
    0, 0, 0, 0, 0, 0, 0, 0,
    8,
    1, 1, 1,
};

// ---------------------------------------------------------------- records

#define WORLD_START(type, name, start, saved, lo, hi, what) rec.name = start;

void StartRoom(Room& rec) { ROOM_FIELDS(WORLD_START) }

// Doors are written as the list holds them; the count written is the list's own
// length, so the record always carries exactly as many doors as it announces.
#define WORLD_WRITE_SAVED(name) WriteInt(rec.name);
#define WORLD_WRITE_DOOR_LIST(name) WriteInt(DoorListLength(rec));
#define WORLD_WRITE_ROOM_KIND(name) WriteInt(rec.name);
#define WORLD_WRITE_NOT_SAVED(name)
#define WORLD_WRITE(type, name, start, saved, lo, hi, what) WORLD_WRITE_##saved(name)
#define WORLD_READ_SAVED(name) rec.name = ReadInt();
#define WORLD_READ_DOOR_LIST(name) doors = ReadInt();
#define WORLD_READ_ROOM_KIND(name) rec.name = ReadInt();
#define WORLD_READ_NOT_SAVED(name)
#define WORLD_READ(type, name, start, saved, lo, hi, what) WORLD_READ_##saved(name)

static int DoorListLength(const Room& room) {
  int n = 0;
  for (const Door* d = room.doors; d; d = d->next) n++;
  return n;
}

static void WriteDoor(const Door& rec) { DOOR_FIELDS(WORLD_WRITE) }

void WriteRoom(const Room& rec) {
  ROOM_FIELDS(WORLD_WRITE)
  for (const Door* d = rec.doors; d; d = d->next) WriteDoor(*d);
}

// Each door goes to the front of the list, so the list comes back reversed.
static Door ReadDoor() {
  Door rec{};
  DOOR_FIELDS(WORLD_READ)
  return rec;
}

void ReadRoom(Room& rec) {
  int doors = 0;
  StartRoom(rec);
  ROOM_FIELDS(WORLD_READ)
  if (doors > MAX_ROOM_DOORS) doors = MAX_ROOM_DOORS;
  for (int i = 0; i < doors; i++) PushDoor(rec, ReadDoor());
}

// Doors of a world thrown away by the generator, kept for the next attempt (each is its
// own allocation, as every door is: whoever frees a door frees it alone).
static Door*& spare_doors = mapgen_state.spare_doors;

void PushDoor(Room& room, const Door& door) {
  Door* d = spare_doors;
  if (d) spare_doors = d->next;
  else d = (Door*)malloc(sizeof(Door));
  if (!d) {
    fprintf(stderr, "vantorel: out of memory for the world's doors\n");
    exit(1);
  }
  *d = door;
  d->next = room.doors;
  room.doors = d;
  room.door_count++;
}

void AddDoor(int room, int x, int y, int to_x, int to_y, int to_room) {
  if (room < 0 || room >= MAX_ROOMS) return;
  PushDoor(rooms[room], Door{x, y, to_x, to_y, to_room, nullptr});
}

// ---------------------------------------------------------------- cells

static inline int OnMap(int x, int y) {
  return map.tiles && x >= 0 && y >= 0 && x < map.w && y < map.h;
}

int tile_at(int x, int y) {
  if (!OnMap(x, y)) return TILE_OUTSIDE;
  return map.tiles[x + y * map.w];
}

int room_at(int x, int y) {
  if (!OnMap(x, y)) return -1;
  return map.room_ids[x + y * map.w];
}

int room_visited_at(int x, int y) {
  int r = room_at(x, y);
  if (r < 0 || r >= MAX_ROOMS) return 0;
  return rooms[r].visited;
}

void set_cell(int x, int y, int code, int room) {
  // Callers stay on the map; a stray write off it is dropped rather than
  // scribbling over the heap.
  if (!OnMap(x, y)) return;
  map.tiles[x + y * map.w] = (unsigned char)code;
  // Every room number fits a cell's 16 bits; one that does not is a caller's fault,
  // and the cell is left to no room rather than to whichever room the bits would name.
  assert(room >= -1 && room < MAX_ROOMS);
  map.room_ids[x + y * map.w] = (int16_t)(room >= -1 && room < MAX_ROOMS ? room : -1);
}

int is_solid(int code) {
  if (code < 0 || code >= TILE_CODES) return 1;
  return tile_solid[code];
}

int is_door_wall(int code) {
  return (code >= TILE_WALL_S && code <= TILE_WALL_W) || (code >= 45 && code <= 52);
}

int map_class(int code) {
  if (code < 0 || code >= TILE_CODES) return 3;
  return tile_class[code];
}

static void ClearCells() {
  int n = map.w * map.h;
  memset(map.tiles, TILE_OUTSIDE, (size_t)n);
  for (int i = 0; i < n; i++) map.room_ids[i] = -1;
}

// Every room's doors freed, or (keep) put aside for the next world.
static void DropDoors(bool keep) {
  for (int i = 0; i < room_table.room_count && i < MAX_ROOMS; i++) {
    Door* d = rooms[i].doors;
    while (d) {
      Door* next = d->next;
      if (keep) {
        d->next = spare_doors;
        spare_doors = d;
      } else {
        free(d);
      }
      d = next;
    }
    rooms[i].doors = nullptr;
    rooms[i].door_count = 0;
  }
}

void MapFreeSpareDoors() {
  while (spare_doors) {
    Door* next = spare_doors->next;
    free(spare_doors);
    spare_doors = next;
  }
}

void MapFreeDoors() {
  DropDoors(false);
  MapFreeSpareDoors();
}

void MapAlloc() {
  // A world left over from an earlier game is released first, and nothing of its
  // room table stays: rooms a smaller saved world does not hold read as empty.
  if (map.tiles || map.room_ids) MapRelease();
  MapFreeDoors();
  memset(&room_table, 0, sizeof room_table);
  map.w = MAP_CELLS;
  map.h = MAP_CELLS;
  map.tiles = (unsigned char*)malloc((size_t)map.w * map.h);
  static_assert(MAX_ROOMS <= 32767, "a cell's room is kept in 16 bits");
  map.room_ids = (int16_t*)malloc(sizeof(int16_t) * (size_t)map.w * map.h);
  if (!map.tiles || !map.room_ids) {
    fprintf(stderr, "vantorel: out of memory for the world map\n");
    exit(1);
  }
  map.total_rooms = 0;
  ClearCells();
}

void MapReset() {
  DropDoors(true);  // the generator tries again: its doors are used again
  room_table.room_count = 0;
  side_counter = 0;
  if (map.tiles && map.room_ids) ClearCells();
}

void MapRelease() {
  MapFreeDoors();
  free(map.tiles);
  free(map.room_ids);
  ResetState(mapgen_state);
}

// The door tiles first..last within the room's walls become those `by` further on (a
// sealed door is its plain one's tile + 8).
static void ShiftRoomDoors(int room, int first, int last, int by) {
  if (room < 0 || room >= MAX_ROOMS) return;
  const Room& r = rooms[room];
  for (int y = r.y; y < r.y + r.h; y++)
    for (int x = r.x; x < r.x + r.w; x++) {
      int t = tile_at(x, y);
      if (t >= first && t <= last) set_cell(x, y, t + by, room_at(x, y));
    }
}

// The plain doors of the room's walls become sealed ones.
void SealRoomDoors(int room) { ShiftRoomDoors(room, TILE_DOOR_S, TILE_DOOR_W, 8); }

// The sealed doors of the room's walls become plain ones again.
void UnsealRoomDoors(int room) { ShiftRoomDoors(room, TILE_SEALED_S, TILE_SEALED_W, -8); }

// Reads up to size bytes of f into cells; how many, or -1 on a read error.
static long ReadBytes(FILE* f, unsigned char* cells, size_t size) {
  size_t got = 0;
  while (got < size) {
    size_t n = fread(cells + got, 1, size - got, f);
    if (n == 0) break;
    got += n;
  }
  return ferror(f) ? -1 : (long)got;
}

// Reads the template file path into cells, which hold size + extra bytes; the bytes
// read, or -1 with the fault named on stderr. A template file is game data: without it
// the world cannot be built.
static long ReadTemplate(const char* path, unsigned char* cells, size_t size, size_t extra) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "vantorel: cannot open the room template %s: %s\n", path, strerror(errno));
    return -1;
  }
  long got = ReadBytes(f, cells, size + extra);
  int err = errno;
  fclose(f);
  if (got < 0) {
    fprintf(stderr, "vantorel: cannot read the room template %s: %s\n", path, strerror(err));
    return -1;
  }
  if ((size_t)got < size) {
    fprintf(stderr, "vantorel: the room template %s is too short (%ld of %zu bytes)\n", path, got, size);
    return -1;
  }
  return got;
}

// Every template the game stamps, its size, and the tile code the game needs in it
// (-1: none).
static const struct {
  const char* path;
  int columns, rows;
  int needs;
} templates[] = {
    {DAT_D_CENTRE, 18, 13, -1},   {DAT_D_WEAPON, 18, 13, TILE_PEDESTAL},
    {DAT_D_BOSSROOM, 18, 13, -1}, {DAT_D_FBOSSROOM, 18, 13, -1},
    {DAT_D_CSTREAM, 22, 27, -1},
};

// Whether the file holds exactly columns x rows tile codes, with the one the game needs.
static int CheckTemplate(const char* path, int columns, int rows, int needs) {
  unsigned char cells[22 * 27 + 1];  // the largest template and one byte more
  size_t size = (size_t)columns * rows;
  if (size >= sizeof cells) return 0;
  long got = ReadTemplate(path, cells, size, 1);
  if (got < 0) return 0;
  if ((size_t)got > size) {
    fprintf(stderr, "vantorel: the room template %s is longer than %zu bytes (%d x %d tiles)\n", path,
            size, columns, rows);
    return 0;
  }
  for (size_t i = 0; i < size; i++)
    if (cells[i] >= TILE_CODES) {
      fprintf(stderr, "vantorel: the room template %s holds %d at column %zu, row %zu; tile codes are 0..%d\n",
              path, cells[i], i % columns, i / columns, TILE_CODES - 1);
      return 0;
    }
  if (needs >= 0 && !memchr(cells, needs, size)) {
    fprintf(stderr, "vantorel: the room template %s has no tile %d, which the game needs in it\n", path,
            needs);
    return 0;
  }
  return 1;
}

int CheckTemplates() {
  int ok = 1;
  for (const auto& t : templates) ok &= CheckTemplate(t.path, t.columns, t.rows, t.needs);
  return ok;
}

// A missing or short file stops the program. Bytes outside the tile codes are drawn as
// plain floor.
void LoadTemplate(int column, int row, int columns, int rows, const char* path) {
  if (columns <= 0 || rows <= 0) return;
  size_t size = (size_t)columns * rows;
  unsigned char* cells = (unsigned char*)malloc(size);
  if (!cells) {
    fprintf(stderr, "vantorel: out of memory reading %s\n", path);
    exit(1);
  }
  if (ReadTemplate(path, cells, size, 0) < 0) {
    free(cells);
    exit(1);
  }
  int replaced = 0;
  for (int i = 0; i < rows; i++) {
    for (int j = 0; j < columns; j++) {
      int code = cells[i * columns + j];
      if (code >= TILE_CODES) {
        code = TILE_FLOOR;
        replaced++;
      }
      int x = column + j, y = row + i;
      set_cell(x, y, code, room_at(x, y));
    }
  }
  free(cells);
  if (replaced)
    fprintf(stderr, "vantorel: the room template %s holds %d codes above 56; drawn as floor\n", path,
            replaced);
}
