// World model, generator and room templates.
#include "mapgen.h"

// Holds the world's shared tables and answers queries with constants: whatever the coordinates, a
// cell reads as off the map (tile 17, room -1, not visited), and the generator's calls leave the
// tables as they are.
TileMap map;
RoomTable room_table;
// Another name for the array inside room_table, not a copy: a write through either shows in both.
Room (&rooms)[MAX_ROOMS] = room_table.rooms;
int side_counter;
int generate_attempts;

int tile_at(int, int) { return TILE_OUTSIDE; }
int room_at(int, int) { return -1; }
int room_visited_at(int, int) { return 0; }
void set_cell(int, int, int, int) {}
int is_solid(int) { return 1; }
int is_door_wall(int) { return 0; }
int map_class(int) { return 3; }
void MapAlloc() {}
void MapReset() {}
void MapRelease() {}
void PrepareWorld() {}
int Generate() { return 0; }
int AttachRoom(int) { return 0; }
int RoomFits(int, int, int, int) { return 0; }
void RandomRoomSize(int* nw, int* nh) { *nw = *nh = 5; }
void NewRoom(int, int, int, int, int) {}
void DrawRoom(int, int, int, int, int) {}
void MakeDoor(int, int, int) {}
void ComputeDepths() {}
void PlaceSpecialRooms() {}
int RandUpto(int) { return 0; }
int RandBetween(int a, int) { return a; }
void LoadTemplate(int, int, int, int, const char*) {}
