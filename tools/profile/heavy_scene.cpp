// The heavy entity scene of the benchmark and the profiler: 200 active monsters and 800
// live shots (30 beams, 10 of them carried by stars) and 20 gems in the player's room,
// the largest room size.
#include "heavy_scene.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "assets.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "rng.h"

#ifndef VANTOREL_BUILD_DAT
#define VANTOREL_BUILD_DAT "dat"
#endif

namespace {
const int RX = 246, RY = 249, RW = 20, RH = 15;  // the player's room, the largest size

struct MonsterStart {
  Monster* m;
  int x, y, timer, frame_x, fire_period;
  float angle;
};
std::vector<MonsterStart> monster_starts;
std::vector<Shot> shot_starts;  // oldest first
std::vector<int> parent_of;     // index of each starting shot's carrier, or -1

int Inside(int lo, int cells) { return lo * 32 + 40 + Rand() % (cells * 32 - 80); }

}  // namespace

// Every draw in its own statement: C++ leaves the order of a call's arguments open, and
// the scene must be the same whichever compiler built it.
void BuildHeavyScene() {
  static bool done = false;
  if (done) return;
  done = true;
  if (access(DAT_I_MONS1, R_OK) != 0 && chdir(VANTOREL_BUILD_DAT "/..") != 0) abort();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  PlatformInit();
  // The game's own Screen with its grey logical palette: images blit index for index
  // (and run-length encoded) only onto that.
  Screen = PlatformOpenScreen();
  BasePalette();
  BuildSineTable();
  LoadFont();
  SeedRandom(7);

  MapAlloc();
  Room& r = rooms[1];
  r.x = RX;
  r.y = RY;
  r.w = RW;
  r.h = RH;
  r.depth = 30;
  room_table.room_count = 2;
  for (int y = RY; y < RY + RH; y++)
    for (int x = RX; x < RX + RW; x++) {
      bool wall = x == RX || y == RY || x == RX + RW - 1 || y == RY + RH - 1;
      set_cell(x, y, wall ? TILE_WALL_N : TILE_FLOOR, 1);
    }
  LoadMonsterImages();
  deepest_visit = 50;
  player_x = (RX + RW / 2) * 32;
  player_y = (RY + RH / 2) * 32;
  current_room = 1;
  scroll_x = player_x - 156;
  scroll_y = player_y - 116;
  shield_level = 10;
  artifacts[6] = 1;  // markers too

  for (int i = 0; i < 200; i++) {
    int x = Inside(RX, RW);
    int y = Inside(RY, RH);
    Monster* m = SpawnMonster(x, y, 1, i % 9);
    ActivateMonster(m);
    m->angle = RandomAngle();
    monster_starts.push_back({m, m->x, m->y, m->timer, m->frame_x, m->fire_period, m->angle});
  }
  // 800 shots: mostly plain, the other kinds, and 30 beams (10 carried by stars).
  std::vector<Monster*> owners;
  for (Monster* m = active_monsters; m; m = m->next_active) owners.push_back(m);
  Shot* stars[10];
  int made = 0;
  for (int i = 0; i < 10; i++, made++) {
    int x = Inside(RX, RW);
    int y = Inside(RY, RH);
    float a = RandomAngle();
    stars[i] = SpawnShot(x, y, owners[i], 6, a, 2);
    stars[i]->age = Rand() % 30;
  }
  for (int i = 0; i < 30; i++, made++) {
    int x = Inside(RX, RW);
    int y = Inside(RY, RH);
    float a = RandomAngle();
    Shot* b = SpawnBeam(x, y, i < 20 ? owners[i] : nullptr, a, 20, 30, i % 3 ? 0.05f : 20.0f, 2);
    b->age = Rand() % 45;
    if (i >= 20) b->parent = stars[i - 20];
  }
  static const int kinds[] = {0, 0, 0, 0, 0, 0, 0, 3, 4, 5, 1, 7, 8};
  for (; made < 800; made++) {
    int k = kinds[made % 13];
    int x = Inside(RX, RW);
    int y = Inside(RY, RH);
    float a = RandomAngle();
    float speed = 1.0f + (Rand() % 300) / 100.0f;
    SpawnShot(x, y, owners[made % 200], k, a, speed);
  }
  for (int i = 0; i < 20; i++) {
    int x = Inside(RX, 6);
    int y = Inside(RY, RH);
    CreateGem(x, y, 1, i % 5 ? 1 + i % 7 : HEART_VALUE);
  }
  // Shots oldest first, so that restoring pushes them back in the same order.
  std::vector<Shot*> order;
  for (Shot* s = shots; s; s = s->next) order.insert(order.begin(), s);
  for (Shot* s : order) {
    shot_starts.push_back(*s);
    int p = -1;
    for (size_t j = 0; j < order.size(); j++)
      if (order[j] == s->parent) p = (int)j;
    parent_of.push_back(p);
  }
}

void RestoreHeavyScene() {
  for (const MonsterStart& s : monster_starts) {
    s.m->x = s.x;
    s.m->y = s.y;
    s.m->timer = s.timer;
    s.m->frame_x = s.frame_x;
    s.m->fire_period = s.fire_period;
    s.m->angle = s.angle;
    s.m->target_door = nullptr;
  }
  while (shots) {
    Shot* next = shots->next;
    free(shots);
    shots = next;
  }
  std::vector<Shot*> made;
  for (const Shot& t : shot_starts) {
    Shot* s = (Shot*)malloc(sizeof(Shot));
    *s = t;
    s->next = shots;
    shots = s;
    made.push_back(s);
  }
  for (size_t i = 0; i < made.size(); i++) made[i]->parent = parent_of[i] >= 0 ? made[parent_of[i]] : nullptr;
  hurt_timer = 0;
  shield_hp = 10;
  hp = 3;
}


int HeavySceneMonsters() { return (int)monster_starts.size(); }

void SetHeavySceneCharging(int charging) {
  circuit_charge = charging ? 300 : 0;
  circuit_radius = charging ? 250 : -1;
}
