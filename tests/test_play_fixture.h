// A small hand-made world for the play tests: a few rooms built through the world
// module's own calls, a Screen with the grey logical palette, new-game player state.
#ifndef VANTOREL_TEST_PLAY_FIXTURE_H
#define VANTOREL_TEST_PLAY_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_text_fixture.h"
#include "pngio.h"

#include "boss.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "test_world_fixture.h"
#include "platform.h"
#include "player.h"

class PlayWorld : public ::testing::Test {
 protected:
  // The layout: room 0 in the middle, room 1 east of it, room 2 south of it, each 7x7
  // cells with walls; a door pair joins 0 and 1 at row 253, another 0 and 2 at
  // column 253.
  static constexpr int R0X = 250, R0Y = 250, SIZE = 7;

  void SetUp() override {
    BuildSineTable();
    // Frame tests draw on the platform's own surface so that presented frames can be
    // read back; the others use a surface of their own.
    Screen = platform_screen ? PlatformOpenScreen()
                             : SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 8, 0, 0, 0, 0);
    ASSERT_NE(Screen, nullptr);
    SDL_Color grey[256];
    for (int j = 0; j < 256; j++) grey[j] = SDL_Color{(Uint8)j, (Uint8)j, (Uint8)j, 0};
    SDL_SetPalette(Screen, SDL_LOGPAL, grey, 0, 256);
    ClearScreen(0);

    MapAlloc();
    memset(&room_table, 0, sizeof room_table);
    ResetBosses();
    ResetGameState();
    monsters_killed = monster_total = 0;
    key_up = key_down = key_left = key_right = key_circuit = key_b = 0;
    show_upgrades = teleport_view = 0;
    wuss_mode = 0;
    agate_room = -1;
  }

  void TearDown() override {
    if (!old_dir.empty()) {
      ReleasePresentationImages();
      EXPECT_EQ(chdir(old_dir.c_str()), 0);
      std::error_code ec;
      std::filesystem::remove_all(temp_dir, ec);
    }
    ReleaseEntities();
    MapRelease();
    if (!platform_screen) SDL_FreeSurface(Screen);
    Screen = nullptr;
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

  void ClearScreen(int v) {
    for (int y = 0; y < Screen->h; y++) memset(Pixel(0, y), v, Screen->w);
  }
  Uint8* Pixel(int x, int y) { return (Uint8*)Screen->pixels + y * Screen->pitch + x; }
  int Count(int colour) {
    int n = 0;
    for (int y = 0; y < Screen->h; y++)
      for (int x = 0; x < Screen->w; x++) n += *Pixel(x, y) == colour;
    return n;
  }
  // Pixels of the given colour inside a rectangle.
  int CountIn(int x0, int y0, int w, int h, int colour) {
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) n += *Pixel(x, y) == colour;
    return n;
  }

  // Runs the test from a fresh directory holding its own dat/i images; returns its path.
  std::string UseImageDir() {
    char buf[4096];
    old_dir = getcwd(buf, sizeof buf) ? buf : "";
    char tmpl[] = "/tmp/vantorel_play_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir + "/dat/i");
    EXPECT_EQ(chdir(dir.c_str()), 0);
    temp_dir = dir;
    return dir;
  }
  // Writes dat/i/<name> of w x h whose pixel (x, y) is f(x, y).
  template <class F>
  void WriteImage(const char* name, int w, int h, F f) {
    IndexedImage im;
    im.w = w;
    im.h = h;
    im.palette = GreyPalette();
    im.pixels.resize((size_t)w * h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) im.pixels[x + y * w] = (uint8_t)f(x, y);
    ASSERT_TRUE(WritePng8(std::string("dat/i/") + name, im));
  }

  std::string old_dir, temp_dir;
  bool platform_screen = false;

  void Hold(int up, int down, int left, int right) {
    key_up = up;
    key_down = down;
    key_left = left;
    key_right = right;
  }
};

#endif
