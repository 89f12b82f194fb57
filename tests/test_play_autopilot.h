// An autopilot for scripted walks: from the game's own state it chooses the buttons that
// take the player, door by door, to the nearest ordinary room not yet visited, and it
// fires the circuit now and then. Used by the walk test and the frame benchmark.
#ifndef VANTOREL_TEST_PLAY_AUTOPILOT_H
#define VANTOREL_TEST_PLAY_AUTOPILOT_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "rng.h"

namespace autopilot {

inline bool IsDoor(int t) { return t >= TILE_DOOR_S && t <= TILE_DOOR_W; }

// Rooms the walk may enter: no boss or guarded artifact room (both lock their doors).
inline bool Enterable(int r) {
  if (r < 0 || r >= MAX_ROOMS) return false;
  int k = rooms[r].kind;
  return k == ROOM_NORMAL || k == ROOM_WEAPON || k == ROOM_FINAL || k == ROOM_CLEARED;
}

// The door of room `from` on a shortest way to the nearest unvisited enterable room.
inline const Door* NextDoor(int from) {
  static std::vector<int> prev, queue;
  static std::vector<const Door*> via;
  prev.assign(MAX_ROOMS, -2);
  via.assign(MAX_ROOMS, nullptr);
  queue.clear();
  prev[from] = -1;
  queue.push_back(from);
  for (size_t i = 0; i < queue.size(); i++) {
    int r = queue[i];
    if (r != from && !rooms[r].visited) {
      // Walk back to the first door.
      while (prev[r] != from) r = prev[r];
      return via[r];
    }
    for (const Door* d = rooms[r].doors; d; d = d->next) {
      int to = d->to_room;
      if (!Enterable(to) || prev[to] != -2) continue;
      if (!IsDoor(tile_at(d->x, d->y)) || !IsDoor(tile_at(d->to_x, d->to_y))) continue;
      prev[to] = r;
      via[to] = d;
      queue.push_back(to);
    }
  }
  return nullptr;
}

inline uint32_t Button(int dx, int dy) {
  static const int table[3][3] = {
      {BTN_UPLEFT, BTN_UP, BTN_UPRIGHT},
      {BTN_LEFT, -1, BTN_RIGHT},
      {BTN_DOWNLEFT, BTN_DOWN, BTN_DOWNRIGHT},
  };
  int b = table[dy + 1][dx + 1];
  return b < 0 ? 0 : 1u << b;
}

struct State {
  int frame = 0;
  int last_x = -1, last_y = -1, still = 0;
  int wander = 0, wander_dir = 0;
};

// The buttons for the next frame.
inline uint32_t Buttons(State& s) {
  s.frame++;
  uint32_t mask = 0;
  // The circuit: charge for 45 frames of every 90, then let go.
  if (s.frame % 90 < 45) mask |= 1u << BTN_X;

  if (player_x == s.last_x && player_y == s.last_y)
    s.still++;
  else
    s.still = 0;
  s.last_x = player_x;
  s.last_y = player_y;
  if (s.still > 40 && s.wander == 0) {
    s.wander = 15;
    s.wander_dir = Rand() % 8;
  }
  if (s.wander > 0) {
    s.wander--;
    static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    return mask | Button(dirs[s.wander_dir][0], dirs[s.wander_dir][1]);
  }

  if (current_room < 0 || current_room >= MAX_ROOMS) return mask;
  const Door* d = NextDoor(current_room);
  if (!d) return mask;
  // Stand in front of the door cell, then push into it.
  int t = tile_at(d->x, d->y);
  int tx = d->x * 32 + 8, ty = d->y * 32 + 4, px = 0, py = 0;
  if (t == TILE_DOOR_E) tx -= 32, px = 1;
  if (t == TILE_DOOR_W) tx += 32, px = -1;
  if (t == TILE_DOOR_S) ty -= 32, py = 1;
  if (t == TILE_DOOR_N) ty += 32, py = -1;
  int hx = tx - player_x, hy = ty - player_y;
  int dx = hx > 3 ? 1 : hx < -3 ? -1 : 0;
  int dy = hy > 3 ? 1 : hy < -3 ? -1 : 0;
  // Lined up with the door across its wall: walk straight into it.
  if (px != 0 && dy == 0) dx = px;
  if (py != 0 && dx == 0) dy = py;
  return mask | Button(dx, dy);
}

}  // namespace autopilot

#endif
