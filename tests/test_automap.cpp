// The automap: painting rooms into the mini-map, the Complete Map, the rebuild when a
// saved game is continued, the cursor, the close view's cells and symbols, the
// teleport flashing and the mini-map strip.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "automap.h"
#include "game.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "player.h"
#include "test_game_fixture.h"
#include "test_world_fixture.h"

namespace {

const int IMAGE_BLANK = 255;  // the fixture's unexplored mini-map

class Automap : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    map_open = 1;
    UseBlankImage(520, 520);
  }

  // An 8-bit mini-map of w x h pixels, all blank.
  void UseBlankImage(int w, int h) {
    ReleaseAutomap();
    automap_image = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    ASSERT_NE(automap_image, nullptr);
    for (int y = 0; y < h; y++) memset(ImagePixel(0, y), IMAGE_BLANK, w);
  }

  Uint8* ImagePixel(int x, int y) {
    return (Uint8*)automap_image->pixels + y * automap_image->pitch + x;
  }
  // The mini-map pixel of world cell (c, r).
  int Cell(int c, int r) { return *ImagePixel(c + 4, r + 4); }
  int ScreenAt(int x, int y) { return *Pixel(x, y); }

  void SetTile(int c, int r, int code) { set_cell(c, r, code, room_at(c, r)); }

  // A font of distinct solid patterns: glyph g is a pseudo-random mix of solid and
  // empty pixels, so every glyph (and every glyph drawn over another) can be told from
  // the cell's pixels.
  static int GlyphBit(int g, int c, int r) {
    unsigned v = (unsigned)g * 2654435761u ^ (unsigned)(c * 8 + r) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return (v >> 7) & 1;
  }
  void PatternFont() {
    for (int g = 0; g < 128; g++)
      for (int c = 0; c < 8; c++)
        for (int r = 0; r < 8; r++) font[g * 64 + c * 8 + r] = GlyphBit(g, c, r) ? 255 : 0;
  }

  // The 8x8 cell at screen (sx, sy) holds fill where none of the glyphs has a pixel and
  // the glyph colour where any has one.
  void ExpectCell(int sx, int sy, int fill, int colour, const std::vector<int>& glyphs,
                  const std::string& what) {
    int wrong = 0;
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) {
        int lit = 0;
        for (int g : glyphs) lit |= GlyphBit(g, c, r);
        wrong += ScreenAt(sx + c, sy + r) != (lit ? colour : fill);
      }
    EXPECT_EQ(wrong, 0) << what << " at (" << sx << ", " << sy << ")";
  }

  // Runs from a fresh directory; StartAutomap then reads its dat/i/automap.png.
  void UseTempDir() { UseImageDir("automap"); }
  void WriteMapImage(int w, int h, int value) {
    IndexedImage im;
    im.w = w;
    im.h = h;
    im.palette = GreyPalette();
    im.pixels.assign((size_t)w * h, (uint8_t)value);
    ASSERT_TRUE(WritePng8("dat/i/automap.png", im));
  }
};

// ---------------------------------------------------------------------------------------
// Painting the mini-map

TEST_F(Automap, PaintRoomGivesEachCodeItsClassColourAndTheFloorTheRoomColour) {
  MakeTestRoom(1, 100, 100, 15, 5, ROOM_NORMAL, 0, 3);
  struct Case {
    int code, colour;
  } cases[] = {
      {0, 140},  {4, 140},  {11, 140}, {34, 140}, {45, 140}, {52, 140},  // walls
      {12, 77},  {18, 77},  {33, 77},  {43, 77},  {56, 77},             // floors
      {13, 100}, {16, 100},                                            // doors
      {17, 255},                                                       // outside
      {21, 120}, {24, 120}, {38, 120}, {41, 120},                      // sealed, boss doors
      {25, 230}, {26, 240}, {27, 200},                                 // checkpoint, chests
      {28, 230}, {31, 230}, {32, 230}, {42, 230}, {53, 230},           // other features
  };
  int n = 0;
  for (const Case& c : cases) {
    SetTile(101 + n % 13, 101 + n / 13, c.code);
    n++;
  }
  PaintRoom(1, 77);
  n = 0;
  for (const Case& c : cases) {
    int col = 101 + n % 13, row = 101 + n / 13;
    n++;
    EXPECT_EQ(Cell(col, row), c.colour) << "code " << c.code;
  }
  EXPECT_EQ(Cell(100, 100), 140);  // corner
  EXPECT_EQ(Cell(114, 104), 140);
  EXPECT_EQ(Cell(99, 100), IMAGE_BLANK);  // outside the rectangle
  EXPECT_EQ(Cell(115, 102), IMAGE_BLANK);
}

TEST_F(Automap, RoomsLeftBehindAreDarkerWithDepthAndCheckpointRoomsStandOut) {
  struct Case {
    int depth, checkpoint, floor;
  } cases[] = {
      {0, 0, 192}, {0, 1, 150}, {4, 0, 192}, {5, 0, 180}, {9, 1, 138},
      {50, 0, 72}, {50, 1, 30}, {65, 1, 250}, {100, 0, 208},  // past 0 the colour wraps round
      {-1, 0, 192},                                           // depth not computed
  };
  MakeTestRoom(0, 200, 200, 5, 5, ROOM_NORMAL, 0, 0);
  int i = 1;
  for (const Case& c : cases) {
    MakeTestRoom(i, 200 + 6 * i, 200, 5, 5, ROOM_NORMAL, 0, c.depth);
    rooms[i].checkpoint = c.checkpoint;
    MarkCurrentRoom(i);
    EXPECT_EQ(Cell(202 + 6 * i, 202), 0) << "the current room's floor is black";
    EXPECT_EQ(automap_room, i);
    MarkCurrentRoom(0);
    EXPECT_EQ(Cell(202 + 6 * i, 202), c.floor) << "depth " << c.depth << " checkpoint " << c.checkpoint;
    EXPECT_EQ(Cell(200 + 6 * i, 202), 140) << "walls keep their colour";
    i++;
  }
  EXPECT_EQ(Cell(202, 202), 0);
}

// A picture smaller than the world holds what fits and nothing is written past it.
TEST_F(Automap, PaintingStaysInsideASmallerImage) {
  UseBlankImage(100, 60);
  MakeTestRoom(1, 90, 50, 15, 12, ROOM_NORMAL, 0, 0);  // over the right and bottom edges
  MakeTestRoom(2, 500, 500, 10, 10, ROOM_NORMAL, 0, 0);  // entirely past them
  rooms[1].visited = rooms[2].visited = 1;
  MarkCurrentRoom(1);
  MarkCurrentRoom(2);
  DrawCompleteMap();
  EXPECT_EQ(Cell(90, 50), 140);
  EXPECT_EQ(Cell(95, 53), 192);  // left behind at depth 0
  // A row that ran on past the right edge would have come out at the next row's start.
  for (int x = 0; x < 20; x++) EXPECT_EQ(*ImagePixel(x, 55), IMAGE_BLANK) << x;
  DrawAutomap();  // the strip reads past the picture's edges
}

TEST_F(Automap, WithoutAnImageTheMapStillDraws) {
  UseTempDir();
  StartAutomap();
  EXPECT_EQ(automap_image, nullptr);
  MakeTestRoom(0, 256, 256, 7, 7, ROOM_NORMAL, 0, 0);
  rooms[0].visited = 1;
  player_x = 258 * 32;
  player_y = 258 * 32;
  automap_cursor_x = player_x;
  automap_cursor_y = player_y;
  MarkCurrentRoom(0);
  artifacts[0] = 1;
  DrawAutomap();
  EXPECT_EQ(automap_room, 0);
  EXPECT_EQ(ScreenAt(108, 121), 0) << "the close view is drawn";
  int blank = 0;
  for (int y = 32; y < 222; y++)
    for (int x = 220; x < 317; x++) blank += ScreenAt(x, y) == 255;
  EXPECT_EQ(blank, 97 * 190) << "an empty strip";
}

// Pixels are palette indices: a full-colour picture is refused, not misread.
TEST_F(Automap, AFullColourImageIsRefused) {
  UseTempDir();
  int w = 520, h = 520;
  std::vector<uint8_t> rgb((size_t)3 * w * h, 200);
  ASSERT_TRUE(WritePngRgb("dat/i/automap.png", w, h, rgb));
  StartAutomap();
  EXPECT_EQ(automap_image, nullptr);
  MakeTestRoom(0, 256, 256, 7, 7, ROOM_NORMAL, 0, 0);
  MarkCurrentRoom(0);
  DrawAutomap();
  EXPECT_EQ(ScreenAt(230, 100), 255);
}

// ---------------------------------------------------------------------------------------
// The start of a game and the Complete Map

// Rooms 0..3 in a row: 0 and 2 visited, 1 and 3 not; 2 is where the player stands.
class AutomapWorld : public Automap {
 protected:
  void SetUp() override {
    Automap::SetUp();
    for (int i = 0; i < 4; i++) MakeTestRoom(i, 250 + 7 * i, 250, 7, 7, ROOM_NORMAL, 0, 10 * i);
    SetTile(256, 253, TILE_DOOR_E);
    SetTile(257, 253, TILE_DOOR_W);
    SetTile(263, 253, TILE_DOOR_E);
    SetTile(264, 253, TILE_DOOR_W);
    SetTile(253, 253, TILE_CHEST);
    rooms[0].visited = rooms[2].visited = 1;
    current_room = 2;
    player_x = 267 * 32 + 5;
    player_y = 253 * 32 + 5;
  }
  int Floor(int room) { return Cell(250 + 7 * room + 2, 252); }
};

TEST_F(AutomapWorld, ContinuingAGameRepaintsTheVisitedRooms) {
  loading_save = 1;
  artifacts[0] = 0;
  current_room = 0;  // not the last visited room in index order
  StartAutomap();    // the build's own picture
  ASSERT_NE(automap_image, nullptr);
  ASSERT_GE(automap_image->w, 520);
  ASSERT_GE(automap_image->h, 520);
  EXPECT_EQ(Floor(0), 0);    // current
  EXPECT_EQ(Floor(2), 144);  // depth 20
  EXPECT_EQ(Cell(253, 253), 240);
  EXPECT_EQ(automap_room, 0);
  EXPECT_EQ(complete_map_drawn, 0);
  for (int x = 257; x < 264; x++) {
    EXPECT_NE(Cell(x, 250), 140) << "room 1 was never entered";
    EXPECT_NE(Cell(x, 250), 128);
  }
}

TEST_F(AutomapWorld, ContinuingWithTheCompleteMapDrawsEveryWall) {
  loading_save = 1;
  artifacts[0] = 1;
  StartAutomap();
  ASSERT_NE(automap_image, nullptr);
  EXPECT_EQ(complete_map_drawn, 1);
  EXPECT_EQ(Cell(259, 250), 128);  // room 1's wall
  EXPECT_EQ(Cell(264, 253), 100);  // room 2's door, repainted in its class colour
  EXPECT_EQ(Cell(257, 253), 128);  // room 1's door: solid, not outside
  EXPECT_EQ(Floor(0), 150);
  EXPECT_EQ(Floor(2), 0);
  EXPECT_EQ(automap_room, 2);
}

TEST_F(AutomapWorld, ANewGameStartsFromTheCleanPicture) {
  loading_save = 1;
  artifacts[0] = 1;
  StartAutomap();
  EXPECT_EQ(complete_map_drawn, 1);

  loading_save = 0;
  StartAutomap();
  EXPECT_EQ(complete_map_drawn, 0);
  EXPECT_EQ(automap_room, -1);
  for (int c = 250; c < 278; c++)
    for (int r = 250; r < 257; r++) {
      int v = Cell(c, r);
      EXPECT_TRUE(v != 128 && v != 140 && v != 100 && v != 0 && v != 150) << c << "," << r << ": " << v;
    }
}

// The artifact found during play is drawn the next time the map is open, once.
TEST_F(AutomapWorld, CompleteMapShowsUnvisitedRoomsOnlyInTheMiniMap) {
  MarkCurrentRoom(2);
  artifacts[0] = 1;
  automap_cursor_x = 260 * 32;  // room 1 in the middle of the close view
  automap_cursor_y = 253 * 32;
  ClearScreen(7);
  DrawAutomap();
  EXPECT_EQ(complete_map_drawn, 1);
  EXPECT_EQ(Cell(257, 250), 128);
  EXPECT_EQ(Cell(259, 253), IMAGE_BLANK) << "floors of rooms never entered stay blank";
  EXPECT_EQ(Cell(249, 250), IMAGE_BLANK) << "outside";
  EXPECT_EQ(Floor(0), 150);
  EXPECT_EQ(Floor(2), 0);
  // Room 1 (cells 257..263, rows 250..256) lies at screen x 84..139, y 97..152 of the
  // close view: nothing drawn there.
  for (int y = 97; y < 153; y++)
    for (int x = 84; x < 140; x++) ASSERT_EQ(ScreenAt(x, y), 255) << x << "," << y;
  EXPECT_NE(ScreenAt(140, 121), 255) << "room 2's door";
  EXPECT_NE(ScreenAt(83, 121), 255) << "room 0's door";
  // The walls of room 1 are in the strip in 128.
  int ox = 260 - 100, oy = 253 - 114;
  EXPECT_EQ(ScreenAt(220 + 257 + 4 - (ox + 52), 32 + 250 + 4 - (oy + 14)), 128);
}

// ---------------------------------------------------------------------------------------
// The cursor

TEST_F(Automap, CursorMovesACellPerFrameOrThreeWithXAndStaysOnTheMap) {
  struct Case {
    int x, y, up, down, left, right, x_held, want_x, want_y;
  } cases[] = {
      {1000, 1000, 1, 0, 0, 0, 0, 1000, 968},
      {1000, 1000, 0, 1, 0, 0, 0, 1000, 1032},
      {1000, 1000, 0, 0, 1, 0, 0, 968, 1000},
      {1000, 1000, 0, 0, 0, 1, 0, 1032, 1000},
      {1000, 1000, 1, 0, 1, 0, 0, 968, 968},    // diagonal
      {1000, 1000, 0, 1, 0, 1, 1, 1096, 1096},  // X: three cells
      {1000, 1000, 1, 1, 0, 0, 0, 1000, 1000},  // up and down cancel
      {20, 50, 0, 0, 1, 0, 0, 0, 50},           // below 0
      {50, 90, 1, 0, 1, 0, 1, 0, 0},
      {16380, 16000, 0, 0, 0, 1, 0, 16352, 16000},  // above 16383
      {16351, 16351, 0, 1, 0, 1, 0, 16383, 16383},  // 16383 itself is kept
      {16352, 16300, 0, 1, 0, 1, 1, 16352, 16352},
      {5, 5, 0, 0, 0, 0, 0, 5, 5},
  };
  for (const Case& c : cases) {
    automap_cursor_x = c.x;
    automap_cursor_y = c.y;
    key_up = c.up;
    key_down = c.down;
    key_left = c.left;
    key_right = c.right;
    key_circuit = c.x_held;
    DrawAutomap();
    EXPECT_EQ(automap_cursor_x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(automap_cursor_y, c.want_y) << c.x << "," << c.y;
  }
}

// ---------------------------------------------------------------------------------------
// The close view

// Room 1 visited, its west neighbour room 2 not, a gap of no room to the east; the
// cursor on room 1's cell (300, 200).
class AutomapView : public Automap {
 protected:
  void SetUp() override {
    Automap::SetUp();
    PatternFont();
    MakeTestRoom(1, 296, 196, 9, 9, ROOM_NORMAL, 0, 0);
    MakeTestRoom(2, 287, 196, 9, 9, ROOM_NORMAL, 0, 0);
    rooms[1].visited = 1;
    automap_cursor_x = 300 * 32 + 17;
    automap_cursor_y = 200 * 32 + 3;
    player_x = 302 * 32;  // on room 1's floor, away from the cells under test
    player_y = 203 * 32;
    ClearScreen(7);
  }
  // Screen position of cell (c, r) with the cursor on (300, 200).
  static int SX(int c) { return 108 + 8 * (c - 300); }
  static int SY(int r) { return 121 + 8 * (r - 200); }
};

TEST_F(AutomapView, CellsSitAroundTheCursorAndOnlyVisitedRoomsAreDrawn) {
  DrawAutomap();
  ExpectCell(SX(300), SY(200), 192, 0, {}, "the cursor's cell");
  ExpectCell(SX(301), SY(198), 192, 0, {}, "a floor cell");
  ExpectCell(SX(296), SY(196), 0, 255, {21}, "the top-left corner");
  ExpectCell(SX(304), SY(204), 0, 255, {18}, "the bottom-right corner");
  ExpectCell(SX(295), SY(200), 255, 255, {}, "room 2, never entered");
  ExpectCell(SX(305), SY(200), 255, 255, {}, "no room");
  ExpectCell(SX(302), SY(203), 0, 255, {30}, "the player");
}

TEST_F(AutomapView, EachCodeDrawsItsSymbol) {
  struct Case {
    int code, fill, colour;
    const std::vector<int>& glyphs;
  } cases[] = {
      {0, 0, 255, {10}},        {3, 0, 255, {13}},        // template blocks
      {4, 0, 255, {14}},        {5, 0, 255, {15}},        {6, 0, 255, {16}},  {7, 0, 255, {17}},
      {8, 0, 255, {18}},        {11, 0, 255, {21}},       // corners
      {45, 0, 255, {14}},       {46, 0, 255, {15}},       {47, 0, 255, {16}}, {48, 0, 255, {17}},
      {49, 0, 255, {14}},       {52, 0, 255, {17}},       // decorated walls: the plain wall
      {13, 0, 255, {22}},       {14, 0, 255, {23}},       {15, 0, 255, {24}}, {16, 0, 255, {25}},
      // sealed doors: the door of their side under the sealed mark
      {21, 0, 255, {22, 31}},   {22, 0, 255, {23, 31}},   {23, 0, 255, {24, 31}},
      {24, 0, 255, {25, 31}},
      // boss doors: the door of their side under the boss mark
      {38, 0, 255, {22, 26}},   {39, 0, 255, {23, 26}},   {40, 0, 255, {24, 26}},
      {41, 0, 255, {25, 26}},
      // features: dark symbols on floor colour
      {25, 192, 0, {42}},       {26, 192, 0, {43}},       {28, 192, 0, {83}},
      {29, 192, 0, {67}},       {30, 192, 0, {82}},       {31, 192, 0, {83}},
      {32, 192, 0, {29}},       {53, 192, 0, {28}},
      // no symbol: the class colour alone
      {12, 192, 0, {}},         {18, 192, 0, {}},         {27, 200, 0, {}},
      {42, 230, 0, {}},         {34, 140, 0, {}},         {17, 255, 0, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SetTile(297 + n % 7, 197 + n / 7, c.code);
    n++;
  }
  ASSERT_LE(n, 49);
  player_x = 296 * 32;  // on the corner, out of the way
  player_y = 196 * 32;
  DrawAutomap();
  n = 0;
  for (const Case& c : cases) {
    int col = 297 + n % 7, row = 197 + n / 7;
    n++;
    ExpectCell(SX(col), SY(row), c.fill, c.colour, c.glyphs, "code " + std::to_string(c.code));
  }
}

TEST_F(AutomapView, ThePlayerIsDrawnOverTheCellsSymbol) {
  SetTile(301, 199, TILE_CHEST);
  player_x = 301 * 32 + 31;
  player_y = 199 * 32 + 31;
  DrawAutomap();
  ExpectCell(SX(301), SY(199), 0, 255, {30}, "the player on a chest");
}

// The view is wider and taller than the screen: cells cut by the screen's edges (x -4
// and 316, y -7 and 233) still show their visible part, above and below the panel too.
TEST_F(AutomapView, CellsCutByTheScreensEdgesShowTheirVisiblePart) {
  MakeTestRoom(5, 270, 170, 61, 61, ROOM_NORMAL, 0, 0);  // floor under the whole view
  rooms[5].visited = 1;
  player_x = 329 * 32;  // beyond the view
  DrawAutomap();
  int wrong = 0;
  for (int y = 0; y < 29; y++)
    for (int x = 0; x < SCREEN_W; x++) wrong += ScreenAt(x, y) != 192;
  for (int y = 226; y < SCREEN_H; y++)
    for (int x = 0; x < 220; x++) wrong += ScreenAt(x, y) != 192;
  EXPECT_EQ(wrong, 0);
}

// A cursor in the map's corner: the cells beyond the edge stay blank.
TEST_F(AutomapView, CellsOffTheMapAreSkipped) {
  MakeTestRoom(3, 0, 0, 6, 6, ROOM_NORMAL, 0, 0);
  rooms[3].visited = 1;
  automap_cursor_x = automap_cursor_y = 0;
  DrawAutomap();
  ExpectCell(108, 121, 0, 255, {21}, "cell (0, 0)");
  ExpectCell(100, 121, 255, 255, {}, "column -1");
  ExpectCell(108, 113, 255, 255, {}, "row -1");
  ExpectCell(116, 129, 192, 0, {}, "cell (1, 1)");
}

// Teleport view: the checkpoint room nearest the cursor flashes, three frames inverted
// and three plain.
TEST_F(AutomapView, NothingFlashesWithoutAUsableCheckpoint) {
  teleport_view = 1;
  SetTile(300, 200, TILE_CHECKPOINT);  // not usable: the room has no checkpoint flag
  for (int frame = 0; frame < 12; frame++) {
    DrawAutomap();
    ExpectCell(SX(301), SY(200), 192, 0, {}, "floor, frame " + std::to_string(frame));
    ExpectCell(SX(296), SY(196), 0, 255, {21}, "corner, frame " + std::to_string(frame));
    ExpectCell(SX(300), SY(200), 192, 0, {42}, "checkpoint, frame " + std::to_string(frame));
  }
}

TEST_F(AutomapView, TheNearestCheckpointRoomFlashesInTheTeleportView) {
  rooms[1].checkpoint = 1;
  SetTile(300, 200, TILE_CHECKPOINT);
  MakeTestRoom(4, 305, 196, 9, 9, ROOM_NORMAL, 0, 0);  // visited, no checkpoint
  rooms[4].visited = 1;
  for (int view = 0; view < 2; view++) {
    teleport_view = view;
    automap_frames = 0;
    for (int frame = 1; frame <= 12; frame++) {
      DrawAutomap();
      int f = view && (frame / 3) % 2 == 1 ? 255 : 0;
      std::string when = (view ? "teleport view, frame " : "map, frame ") + std::to_string(frame);
      ExpectCell(SX(301), SY(200), 192 ^ f, 0, {}, "floor, " + when);
      ExpectCell(SX(296), SY(196), f, 255 ^ f, {21}, "corner, " + when);
      ExpectCell(SX(300), SY(200), 192 ^ f, f, {42}, "checkpoint, " + when);
      ExpectCell(SX(302), SY(203), f, 255 ^ f, {30}, "player, " + when);
      ExpectCell(SX(306), SY(200), 192, 0, {}, "the other room, " + when);
      ExpectCell(SX(305), SY(196), 0, 255, {21}, "the other room's corner, " + when);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The strip and the frame

TEST_F(Automap, StripShowsTheMiniMapAroundTheCursorWithinItsClamps) {
  for (int y = 0; y < 520; y++)
    for (int x = 0; x < 520; x++) *ImagePixel(x, y) = (Uint8)((x + 3 * y) % 251);
  struct Case {
    int cx, cy, ox, oy;
  } cases[] = {
      {256, 256, 156, 142}, {0, 0, 0, 0}, {100, 114, 0, 0}, {101, 115, 1, 1},
      {511, 511, 411, 397}, {511, 0, 411, 0}, {30, 511, 0, 397},
  };
  for (const Case& c : cases) {
    automap_cursor_x = c.cx * 32;
    automap_cursor_y = c.cy * 32;
    ClearScreen(7);
    DrawAutomap();
    int wrong = 0;
    for (int y = 32; y < 222; y++)
      for (int x = 220; x < 317; x++) {
        int ix = c.ox + 52 + x - 220, iy = c.oy + 14 + y - 32;
        int want = ix < 520 && iy < 520 ? (ix + 3 * iy) % 251 : 255;
        wrong += ScreenAt(x, y) != want;
      }
    EXPECT_EQ(wrong, 0) << "cursor cell " << c.cx << "," << c.cy;
    // Below the frame the strip runs on to the screen's bottom.
    int iy = c.oy + 14 + 239 - 32, ix = c.ox + 52;
    EXPECT_EQ(ScreenAt(220, 239), iy < 520 ? (ix + 3 * iy) % 251 : 255);
  }
}

TEST_F(Automap, FrameAndPanel) {
  ClearScreen(7);
  DrawAutomap();
  struct Case {
    int x, y, colour;
  } cases[] = {
      {0, 29, 198},   {319, 31, 198},  {0, 222, 198},  {319, 225, 198}, {3, 100, 198},
      {217, 100, 198}, {219, 100, 198}, {317, 100, 198}, {319, 223, 198},
      {4, 32, 255},   {216, 221, 255},  // the empty left panel
      {100, 28, 7},   {100, 226, 7},    // above and below: untouched
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenAt(c.x, c.y), c.colour) << c.x << "," << c.y;
  EXPECT_EQ(automap_frames, 1);
}

}  // namespace
