// A small hand-made world for the play tests: a few rooms built through the world
// module's own calls on the base fixture's Screen and map, new-game player state.
#ifndef VANTOREL_TEST_PLAY_FIXTURE_H
#define VANTOREL_TEST_PLAY_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_game_fixture.h"
#include "test_text_fixture.h"

#include "boss.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "view.h"
#include "input.h"
#include "mapgen.h"
#include "test_world_fixture.h"
#include "platform.h"
#include "player.h"

class PlayWorld : public GameTest {
 protected:
  // The layout: room 0 in the middle, room 1 east of it, room 2 south of it, each 7x7
  // cells with walls; a door pair joins 0 and 1 at row 253, another 0 and 2 at
  // column 253.
  static constexpr int R0X = 250, R0Y = 250, SIZE = 7;

  void SetUp() override {
    GameTest::SetUp();
    ResetBosses();
    ResetGameState();
  }

  // A room with walls all round and floor inside.
  void MakeRoom(int i, int x, int y, int w, int h, int kind = ROOM_NORMAL, int kind_index = 0,
                int depth = 0) {
    MakeTestRoom(i, x, y, w, h, kind, kind_index, depth);
  }

  void SetTile(int cx, int cy, int code) { set_cell(cx, cy, code, room_at(cx, cy)); }

  // Rooms 0, 1 (east) and 2 (south) with their two door pairs.
  void BuildThreeRooms(int kind1 = ROOM_NORMAL, int kind_index1 = 0) {
    MakeRoom(0, R0X, R0Y, SIZE, SIZE);
    MakeRoom(1, R0X + SIZE, R0Y, SIZE, SIZE, kind1, kind_index1, 1);
    MakeRoom(2, R0X, R0Y + SIZE, SIZE, SIZE, ROOM_NORMAL, 0, 1);
    SetTile(256, 253, TILE_DOOR_E);
    SetTile(257, 253, TILE_DOOR_W);
    SetTile(253, 256, TILE_DOOR_S);
    SetTile(253, 257, TILE_DOOR_N);
  }

  int Count(int colour) { return CountColour(colour); }

  void Hold(int up, int down, int left, int right) {
    key_up = up;
    key_down = down;
    key_left = left;
    key_right = right;
  }
};

#endif
