// A boss room for the fight tests: a walled 20x15 room on the base fixture's Screen and
// map, the player standing in the room, and the encounter state of a fight in progress.
#ifndef VANTOREL_TEST_BOSSFIGHT_FIXTURE_H
#define VANTOREL_TEST_BOSSFIGHT_FIXTURE_H

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "boss.h"
#include "boss_local.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "mapgen.h"
#include "player.h"
#include "test_game_fixture.h"
#include "test_world_fixture.h"
#include "rng.h"

class BossRoom : public GameTest {
 protected:
  // Room 1: cells 100..119 x 100..114; its centre, where a boss starts.
  static constexpr int RX = 100, RY = 100, RW = 20, RH = 15;
  static constexpr int CX = (2 * RX + RW) * 16, CY = (2 * RY + RH) * 16;  // 3520, 3440

  void SetUp() override {
    GameTest::SetUp();
    circuit_max = 500;

    MakeTestRoom(1, RX, RY, RW, RH, ROOM_BOSS, 0, 5);
    boss_room = 1;
    boss_state = BOSS_FIGHT;
    boss_down = 0;
    boss_flash = 0;
    boss_hp = 1000;
    SetBoss(0, 3);
    PlacePlayer(CX + 160, CY + 60);
    SeedRandom(1);
  }

  // Boss `progress` with `lives` lives at the room's centre, its pattern set up as a new
  // fight sets it.
  void SetBoss(int progress, int lives) {
    boss_progress = progress;
    boss_lives = lives;
    boss_x = CX;
    boss_y = CY;
    InitBossPattern();
  }

  // The player's centre at world (x, y); the screen centred on it.
  void PlacePlayer(int x, int y) {
    player_x = x - 8;
    player_y = y - 12;
    current_room = room_at(x / 32, y / 32);
    scroll_x = player_x - 156;
    scroll_y = player_y - 116;
  }
  // The screen centred on world (x, y).
  void LookAt(int x, int y) {
    scroll_x = x - SCREEN_W / 2;
    scroll_y = y - SCREEN_H / 2;
  }

  void Solid(int cx, int cy) { set_cell(cx, cy, TILE_WALL_N, room_at(cx, cy)); }

  // The shots made since `before` was the head of the list, oldest first.
  static std::vector<Shot*> Since(Shot* before) {
    std::vector<Shot*> v;
    for (Shot* s = shots; s && s != before; s = s->next) v.push_back(s);
    std::reverse(v.begin(), v.end());
    return v;
  }
  // One fight frame; the shots and beams it made.
  std::vector<Shot*> Fight() {
    Shot* before = shots;
    BossFight();
    return Since(before);
  }
  // Runs the frame that has fight_frames == t once BossFight has counted it.
  std::vector<Shot*> FightAt(int t) {
    fight_frames = t - 1;
    return Fight();
  }
  static std::map<int, int> ByKind(const std::vector<Shot*>& v) {
    std::map<int, int> m;
    for (Shot* s : v) m[s->type]++;
    return m;
  }
  static int CountKind(const std::vector<Shot*>& v, int kind) {
    int n = 0;
    for (Shot* s : v) n += s->type == kind;
    return n;
  }

  // The angle brought into [0, 2pi).
  static double Wrap(double a) {
    a = fmod(a, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
  }
  // Distance between two angles on the circle.
  static double AngleGap(double a, double b) {
    double d = Wrap(a - b);
    return d > M_PI ? 2 * M_PI - d : d;
  }

  // An 8-bit surface of w x h filled with `fill`, colour key `key`.
  static SDL_Surface* MarkerSheet(int w, int h, int fill, int key) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    SDL_SetPalette(s, SDL_LOGPAL | SDL_PHYSPAL, Grey(), 0, 256);
    SDL_FillRect(s, nullptr, (Uint32)fill);
    if (key >= 0) SDL_SetColorKey(s, SDL_SRCCOLORKEY, (Uint32)key);
    return s;
  }
  static void Poke(SDL_Surface* s, int x, int y, int v) {
    ((Uint8*)s->pixels)[y * s->pitch + x] = (Uint8)v;
  }
  // Draws once so that the boss's own sheet is taken, then puts `sheet` in its place.
  void SwapSprite(SDL_Surface* sheet) {
    DrawBoss();
    FreeImage(boss_sprite);
    boss_sprite = sheet;
    ClearScreen(0);
  }

  // The colour shown at world point (x, y).
  int At(int x, int y) { return *Pixel(x - scroll_x, y - scroll_y); }
  // World positions of every pixel of `colour` on the screen.
  std::vector<std::pair<int, int>> Find(int colour) {
    std::vector<std::pair<int, int>> v;
    for (int y = 0; y < Screen->h; y++)
      for (int x = 0; x < Screen->w; x++)
        if (*Pixel(x, y) == colour) v.push_back({x + scroll_x, y + scroll_y});
    return v;
  }
};

#endif
