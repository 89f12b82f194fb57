// The world: a 512x512 grid of cells holding 3000 rooms joined by doors; its
// generator and the room templates.
#ifndef VANTOREL_MAPGEN_H
#define VANTOREL_MAPGEN_H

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

// One link seen from one side; a connection adds one Door to each of its two rooms.
struct Door {
  int x, y;        // door cell in this room's wall
  int to_x, to_y;  // partner cell in the other room's wall
  int to_room;
  Door* next;
};

struct Room {
  int x, y, w, h;  // rectangle, walls included
  int creator;
  int visited;
  int checkpoint;
  int depth;
  int door_count;
  int kind;        // RoomKind
  int kind_index;
  int enemy_count; // living monsters in the room (kept by the entity module)
  Door* doors;     // newest first
};

struct TileMap {
  int w, h;
  unsigned char* tiles;  // index x + y*w
  int* room_ids;         // -1 where no room owns the cell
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

extern TileMap map;
extern RoomTable room_table;
extern Room (&rooms)[MAX_ROOMS];  // room_table.rooms
extern int side_counter;
extern int generate_attempts;     // Generate calls made by the last PrepareWorld

// Accessors. Off the map: tile 17, room -1, not visited.
int tile_at(int x, int y);
int room_at(int x, int y);
int room_visited_at(int x, int y);
void set_cell(int x, int y, int code, int room);
int is_solid(int code);
int is_door_wall(int code);
int map_class(int code);

void MapAlloc();
// Frees the door lists of rooms 0..room_count-1 and empties their links.
void MapFreeDoors();
void MapReset();
void MapRelease();
void PrepareWorld();

// Generator.
int Generate();
int AttachRoom(int parent);
int RoomFits(int c, int r, int nw, int nh);
void RandomRoomSize(int* nw, int* nh);
void NewRoom(int c, int r, int nw, int nh, int creator);
void DrawRoom(int c, int r, int nw, int nh, int i);
void MakeDoor(int cx, int cy, int side);
void ComputeDepths();
void PlaceSpecialRooms();
int RandUpto(int n);
int RandBetween(int a, int b);

// Stamps a template file of columns x rows tile codes at (column, row).
void LoadTemplate(int column, int row, int columns, int rows, const char* path);

#endif
