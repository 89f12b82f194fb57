// Hand-made rooms for tests, written through the world module's own calls.
#ifndef VANTOREL_TEST_WORLD_FIXTURE_H
#define VANTOREL_TEST_WORLD_FIXTURE_H

#include <string.h>

#include "mapgen.h"

// Room i: walls and corners all round, floor inside; room 0 is the one with a
// checkpoint and no creator. room_count grows to cover it.
inline void MakeTestRoom(int i, int x, int y, int w, int h, int kind, int kind_index, int depth) {
  Room& r = rooms[i];
  memset(&r, 0, sizeof r);
  r.x = x;
  r.y = y;
  r.w = w;
  r.h = h;
  r.creator = i == 0 ? -1 : 0;
  r.depth = depth;
  r.kind = kind;
  r.kind_index = kind_index;
  r.checkpoint = i == 0;
  for (int cy = y; cy < y + h; cy++)
    for (int cx = x; cx < x + w; cx++) {
      bool left = cx == x, right = cx == x + w - 1, top = cy == y, bottom = cy == y + h - 1;
      int code = TILE_FLOOR;
      if (top && left) code = TILE_CORNER_NW;
      else if (top && right) code = TILE_CORNER_NE;
      else if (bottom && left) code = TILE_CORNER_SW;
      else if (bottom && right) code = TILE_CORNER_SE;
      else if (top) code = TILE_WALL_N;
      else if (bottom) code = TILE_WALL_S;
      else if (left) code = TILE_WALL_W;
      else if (right) code = TILE_WALL_E;
      set_cell(cx, cy, code, i);
    }
  if (room_table.room_count < i + 1) room_table.room_count = i + 1;
}

#endif
