// The world model: a 512x512 grid of cells holding 3000 rooms joined by doors, the
// records of rooms and doors, and the room templates. The generator is worldgen.h.
#ifndef VANTOREL_MAPGEN_H
#define VANTOREL_MAPGEN_H

#include <stdint.h>

#include "record.h"
#include "rules.h"

#define TILE_CODES 57  // codes 0..56 have properties

enum TileCode {
  TILE_WALL_S = 4, TILE_WALL_N = 5, TILE_WALL_E = 6, TILE_WALL_W = 7,
  TILE_CORNER_SE = 8, TILE_CORNER_SW = 9, TILE_CORNER_NE = 10, TILE_CORNER_NW = 11,
  TILE_FLOOR = 12,
  TILE_DOOR_S = 13, TILE_DOOR_N = 14, TILE_DOOR_E = 15, TILE_DOOR_W = 16,
  TILE_OUTSIDE = 17,
  TILE_SEALED_S = 21, TILE_SEALED_N = 22, TILE_SEALED_E = 23, TILE_SEALED_W = 24,
  TILE_CHECKPOINT = 25, TILE_CHEST = 26, TILE_CHEST_OPEN = 27,
  TILE_UPGRADE_SHIELD = 28, TILE_UPGRADE_CHARGE = 29, TILE_UPGRADE_REFILL = 30,
  TILE_SAVE_POINT = 31, TILE_CRYSTAL_DEVICE = 32,
  TILE_BOSS_DOOR_S = 38, TILE_BOSS_DOOR_N = 39, TILE_BOSS_DOOR_E = 40, TILE_BOSS_DOOR_W = 41,
  TILE_PEDESTAL = 42,
  TILE_COMPASS = 53
};

enum RoomKind {
  ROOM_NORMAL = 0, ROOM_BOSS = 2, ROOM_ARTIFACT = 3, ROOM_CLEARED = 4,
  ROOM_WEAPON = 5, ROOM_FINAL = 6
};

struct Door;

// The room and door records, one line a field: F(type, name, new-room value, saved,
// lowest, highest, what the save check calls it). The saved lines, in order, are the
// records of the save file (five bytes each); lowest..highest is what a save may hold,
// and may use the fields above and SAVED_ROOMS, the rooms of the saved world.
//   new-room value  what a new room starts with, and one read from a save; NewRoom then
//                   gives the rectangle and the creator, and room 0 is its own checkpoint
//   saved           SAVED, NOT_SAVED, ROOM_KIND (saved; 1 lies in the range but is no
//                   kind), or DOOR_LIST: the length of doors, followed by that many door
//                   records after the room's last field (door_count is counted again as
//                   they are read)
#define ROOM_FIELDS(F)                                                                  \
  F(int, x, 0, SAVED, 0, MAP_CELLS - 3, "a room's column") /* walls included */     \
  F(int, y, 0, SAVED, 0, MAP_CELLS - 3, "a room's row")                             \
  /* At least 3 cells each way: code elsewhere draws random spots inside the walls. */ \
  F(int, w, 0, SAVED, 3, MAP_CELLS - x, "a room's width")                           \
  F(int, h, 0, SAVED, 3, MAP_CELLS - y, "a room's height")                          \
  F(int, creator, 0, SAVED, -1, SAVED_ROOMS - 1, "a room's creator")                \
  F(int, visited, 0, SAVED, 0, 1, "a room's visited flag")                            \
  F(int, checkpoint, 0, SAVED, 0, 1, "a room's checkpoint flag")                      \
  F(int, depth, -1, SAVED, -1, SAVED_ROOMS - 1, "a room's depth")                     \
  F(int, door_count, 0, DOOR_LIST, 0, MAX_ROOM_DOORS, "a room's door count")          \
  F(int, kind, ROOM_NORMAL, ROOM_KIND, 0, ROOM_FINAL, "a room's kind") /* RoomKind */ \
  F(int, kind_index, 0, SAVED, 0,                                                     \
    (kind == ROOM_BOSS || kind == ROOM_WEAPON) ? 2 : 7, "a room's boss, weapon or artifact") \
  /* Living monsters in the room, kept by the entity module. */                       \
  F(int, enemy_count, 0, NOT_SAVED, 0, 0, "")                                         \
  F(Door*, doors, nullptr, NOT_SAVED, 0, 0, "") /* newest first */

// One link seen from one side; a connection adds one Door to each of its two rooms.
#define DOOR_FIELDS(F)                                                                  \
  F(int, x, 0, SAVED, 0, MAP_CELLS - 1, "a door's column") /* in this room's wall */ \
  F(int, y, 0, SAVED, 0, MAP_CELLS - 1, "a door's row")                             \
  F(int, to_x, 0, SAVED, 0, MAP_CELLS - 1, "a door's partner column") /* the other room's wall */ \
  F(int, to_y, 0, SAVED, 0, MAP_CELLS - 1, "a door's partner row")                  \
  F(int, to_room, 0, SAVED, 0, SAVED_ROOMS - 1, "a door's room")                    \
  F(Door*, next, nullptr, NOT_SAVED, 0, 0, "")

// A saved room holds at most this many doors (real ones have a handful).
#define MAX_ROOM_DOORS 256

// The records, and their layouts: a slot of five bytes for each saved line.
#define WORLD_MEMBER(type, name, start, saved, lo, hi, what) type name;
#define ROOM_SLOT(type, name, start, saved, lo, hi, what) RECORD_SLOT_##saved(ROOM_SLOT_, name)
#define DOOR_SLOT(type, name, start, saved, lo, hi, what) RECORD_SLOT_##saved(DOOR_SLOT_, name)

struct Door {
  DOOR_FIELDS(WORLD_MEMBER)
};
struct Room {
  ROOM_FIELDS(WORLD_MEMBER)
};
enum RoomSlot { ROOM_FIELDS(ROOM_SLOT) ROOM_SLOTS };
enum DoorSlot { DOOR_FIELDS(DOOR_SLOT) DOOR_SLOTS };
#define ROOM_RECORD_BYTES (ROOM_SLOTS * SAVED_INT_BYTES)
#define DOOR_RECORD_BYTES (DOOR_SLOTS * SAVED_INT_BYTES)

struct TileMap {
  int w, h;
  unsigned char* tiles;  // index x + y*w
  int16_t* room_ids;     // -1 where no room owns the cell (every room number fits 16 bits)
  int total_rooms;
};

struct RoomTable {
  Room rooms[MAX_ROOMS];
  int room_count;
  int final_room;
};

// The middle of a room in world pixels (of its centre cell's middle when the room is
// an odd number of cells across).
inline int RoomCentreX(const Room& r) { return (2 * r.x + r.w) * (CELL / 2); }
inline int RoomCentreY(const Room& r) { return (2 * r.y + r.h) * (CELL / 2); }

// The module's state: the world's cells and rooms. What it allocates (the cells, every
// door) is freed by MapRelease, which then resets it by value.
struct MapgenState {
  TileMap map{};
  RoomTable room_table{};
  int side_counter = 0;       // the side the generator tries next (MapReset clears it)
  int generate_attempts = 0;  // Generate calls made by the last PrepareWorld
  Door* spare_doors = nullptr;  // doors of a thrown-away world, for the next attempt
};
extern MapgenState mapgen_state;
inline TileMap& map = mapgen_state.map;
inline RoomTable& room_table = mapgen_state.room_table;
inline Room (&rooms)[MAX_ROOMS] = mapgen_state.room_table.rooms;
inline int& side_counter = mapgen_state.side_counter;
inline int& generate_attempts = mapgen_state.generate_attempts;

// The records: every field at its new-room value; the save file's room record (with
// its doors); a door pushed to the front of a room's list (room index checked).
void StartRoom(Room& room);
void WriteRoom(const Room& room);
void ReadRoom(Room& room);
void PushDoor(Room& room, const Door& door);
void AddDoor(int room, int x, int y, int to_x, int to_y, int to_room);

// Accessors. Off the map: tile 17, room -1, not visited.
int tile_at(int x, int y);
int room_at(int x, int y);
int room_visited_at(int x, int y);
void set_cell(int x, int y, int code, int room);
int is_solid(int code);
int is_door_wall(int code);
int map_class(int code);

// Every plain door in the room's walls becomes the sealed door of its side.
void SealRoomDoors(int room);
void UnsealRoomDoors(int room);

void MapAlloc();
// Frees the door lists of rooms 0..room_count-1 and empties their links.
void MapFreeDoors();
// Frees the doors MapReset keeps for the next world (MapFreeDoors frees them too).
void MapFreeSpareDoors();
void MapReset();
// Frees the world and empties the room table, as at program start.
void MapRelease();
// Stamps a template file of columns x rows tile codes at (column, row).
// A missing or short file is named on stderr and stops the program (status 1).
void LoadTemplate(int column, int row, int columns, int rows, const char* path);
// Whether every room template the game stamps is there, exactly its size, all tile
// codes 0..56, and the weapon room's holding its pedestal; each fault named on stderr.
// Checked at start-up, so that none is found bad hours into a game.
int CheckTemplates();

#endif
