// The world generator: 3000 rooms grown outward from the start room, their doors,
// depths and the special rooms, written into the world model (mapgen.h).
#ifndef VANTOREL_WORLDGEN_H
#define VANTOREL_WORLDGEN_H

#include "mapgen.h"

// A new world: generated until an attempt succeeds (a saved one is read by the game
// loop, BuildWorld).
void PrepareWorld();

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

#endif
