// A small world for the boss encounter tests: the centre room, a boss room with a
// neighbour on each side, a weapon room and the final room, on the base fixture's Screen
// and map with new-game player state.
#ifndef VANTOREL_TEST_BOSS_FIXTURE_H
#define VANTOREL_TEST_BOSS_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_game_fixture.h"
#include "test_text_fixture.h"

#include "boss.h"
#include "boss_local.h"
#include "demon.h"
#include "features.h"
#include "game.h"
#include "gfx.h"
#include "view.h"
#include "input.h"
#include "mapgen.h"
#include "player.h"
#include "test_world_fixture.h"
#include "rng.h"

class BossWorld : public GameTest {
 public:
  // Boss room 999: 9x9 cells at (300, 300); rooms 1..4 stand west, east, north and
  // south of it. Weapon room 499 and the final room 7 stand apart.
  static constexpr int BX = 300, BY = 300, BS = 9;
  static constexpr int BOSS_ROOM = 999, WEAPON_ROOM = 499, FINAL_ROOM = 7;
  static constexpr int WX = 200, WY = 200, FX = 150, FY = 150;

  void SetUp() override {
    GameTest::SetUp();
    ClearScreen(BACKGROUND);
    ResetBosses();
    ResetGameState();
    circuit_max = 500;

    MakeTestRoom(0, 246, 249, 20, 15, ROOM_NORMAL, 0, 0);
    MakeTestRoom(1, BX - 8, BY, 8, BS, ROOM_NORMAL, 0, 1);
    MakeTestRoom(2, BX + BS, BY, 7, BS, ROOM_NORMAL, 0, 1);
    MakeTestRoom(3, BX, BY - 7, BS, 7, ROOM_NORMAL, 0, 1);
    MakeTestRoom(4, BX, BY + BS, BS, 7, ROOM_NORMAL, 0, 1);
    MakeTestRoom(FINAL_ROOM, FX, FY, 9, 9, ROOM_FINAL, 0, 30);
    MakeTestRoom(WEAPON_ROOM, WX, WY, 9, 9, ROOM_WEAPON, 0, 5);
    MakeTestRoom(BOSS_ROOM, BX, BY, BS, BS, ROOM_BOSS, 0, 6);
    room_table.final_room = FINAL_ROOM;
    for (int i = 0; i < MAX_ROOMS; i++) rooms[i].visited = 1;
    SeedRandom(1);
  }

  static constexpr int BACKGROUND = 222;

  static int CentreX(int r) { return (2 * rooms[r].x + rooms[r].w) * 16; }
  static int CentreY(int r) { return (2 * rooms[r].y + rooms[r].h) * 16; }

  // Puts the player's centre at world pixel (x, y), in the room there, with the camera
  // on the player.
  void PlacePlayer(int x, int y) {
    player_x = x - 8;
    player_y = y - 12;
    current_room = last_room = room_at(player_x / 32, player_y / 32);
    scroll_x = player_x - 156;
    scroll_y = player_y - 116;
  }

  // The player stands in the boss room away from its centre, and the encounter starts.
  void EnterBossRoom(int progress, int kind_index = 0) {
    boss_progress = progress;
    rooms[BOSS_ROOM].kind_index = kind_index;
    PlacePlayer(CentreX(BOSS_ROOM) - 100, CentreY(BOSS_ROOM) + 60);
    StartBossFight(BOSS_ROOM);
  }

  // Runs the intro to its end; returns the frames it took.
  int RunIntro() {
    int frames = 0;
    while (boss_state == BOSS_INTRO && dialogue_step == 0 && frames < 1000) {
      UpdateBoss();
      frames++;
    }
    return frames;
  }

  // Runs life-loss frames until boss_down is 0 again; returns the frames it took.
  int RunLifeLoss() {
    int frames = 0;
    while (boss_state == BOSS_FIGHT && boss_down != 0 && frames < 1000) {
      UpdateBoss();
      frames++;
    }
    return frames;
  }

  // The smallest blast power that makes p blast points: power * 400 / circuit_max +
  // power / 75; -1 when no power makes exactly p.
  static int PowerFor(int p) {
    for (int power = 0; power < 100000; power++)
      if (power * 400 / circuit_max + power / 75 == p) return power;
    return -1;
  }

  int At(int x, int y) {
    if (x < 0 || y < 0 || x >= Screen->w || y >= Screen->h) return -1;
    return *Pixel(x, y);
  }

  // Runs the test from a fresh directory whose dat/i/artifacts.png has icon i filled
  // with colour 10 + i (index 0 around it stays transparent).
  void UseMarkedArtifacts() {
    UseImageDir("boss");
    WriteImage("artifacts.png", 384, 32, [](int x, int y) {
      return y >= 2 && y < 30 && x % 32 >= 2 && x % 32 < 30 ? 10 + x / 32 : 0;
    });
  }
  // Top-left corner of icon i on the Screen, from the leftmost and topmost pixels of its
  // marked 28x28 block (which starts 2 pixels in), so that a mote drawn over a corner
  // does not move it; (-1, -1) when it is not drawn.
  void FindIcon(int i, int* x, int* y) {
    *x = *y = -1;
    int min_x = SCREEN_W, min_y = SCREEN_H;
    for (int py = 0; py < Screen->h; py++)
      for (int px = 0; px < Screen->w; px++)
        if (*Pixel(px, py) == 10 + i) {
          if (px < min_x) min_x = px;
          if (py < min_y) min_y = py;
        }
    if (min_x == SCREEN_W) return;
    *x = min_x - 2;
    *y = min_y - 2;
  }
};

#endif
