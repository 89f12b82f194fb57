// The room view, the sprites and meters, the HUD and its overlays, the room palettes.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "platform.h"
#include "rng.h"
#include "test_play_fixture.h"

namespace {

using PlayView = PlayWorld;

TEST_F(PlayView, UpgradeCosts) {
  struct Case {
    int kind, level, wuss, cost;
  } cases[] = {
      {0, 0, 0, 25}, {0, 0, 1, 15}, {0, 1, 0, 150}, {1, 2, 0, 240}, {1, 2, 1, 120},
      {2, 3, 0, 400}, {2, 25, 0, 671090640}, {7, 0, 0, 123}, {-1, 0, 0, 123},
  };
  for (const Case& c : cases) {
    wuss_mode = c.wuss;
    shield_level = charge_level = refill_level = 0;
    if (c.kind == 0) shield_level = c.level;
    if (c.kind == 1) charge_level = c.level;
    if (c.kind == 2) refill_level = c.level;
    EXPECT_EQ(UpgradeCost(c.kind), c.cost) << c.kind << " level " << c.level << " wuss " << c.wuss;
  }
  // The cost of one upgrade reads its own level only.
  shield_level = 1;
  charge_level = 2;
  refill_level = 3;
  wuss_mode = 0;
  EXPECT_EQ(UpgradeCost(0), 150);
  EXPECT_EQ(UpgradeCost(1), 240);
  EXPECT_EQ(UpgradeCost(2), 400);
}

TEST_F(PlayView, PlayTimeFormats) {
  struct Case {
    int ms;
    const char* text;
  } cases[] = {
      {3725000, "1h 2m 5s"},
      {59000, "0m 59s"},
      {0, "0m 0s"},
      {59999, "0m 59s"},
      {3600000, "1h 0m 0s"},
      {86400000, "1d 0h 0m 0s"},
      {86400000 + 2 * 3600000 + 3 * 60000 + 4000, "1d 2h 3m 4s"},
      {2147483647, "24d 20h 31m 23s"},
  };
  for (const Case& c : cases) {
    char out[64];
    FormatPlayTime(c.ms, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.ms;
  }
  char small[4];
  FormatPlayTime(3725000, small, sizeof small);
  EXPECT_STREQ(small, "1h ");  // cut, never overrun
}

TEST_F(PlayView, CircuitMeterWhileRefilling) {
  CodeFont();
  ClearScreen(255);
  circuit_charge = -250;
  circuit_max = 500;
  DrawCircuitMeter();
  // L = 260: five nested bars in the refill colours, 134, 133, 132, 131 and 130 wide,
  // all ending at x = 243.
  EXPECT_EQ(*Pixel(110, 229), 36);
  EXPECT_EQ(*Pixel(243, 229), 36);
  EXPECT_EQ(*Pixel(244, 229), 255);
  EXPECT_EQ(*Pixel(111, 230), 40);
  EXPECT_EQ(*Pixel(243, 230), 40);
  const int row233[] = {36, 40, 48, 56, 64};
  for (int i = 0; i < 5; i++) EXPECT_EQ(*Pixel(110 + i, 233), row233[i]) << i;
  EXPECT_EQ(*Pixel(243, 233), 64);
  EXPECT_EQ(*Pixel(244, 233), 255);
  EXPECT_EQ(*Pixel(200, 237), 36);
  EXPECT_EQ(*Pixel(200, 238), 255);
  EXPECT_EQ(ReadText(115, 230, 0), "2.5");
  EXPECT_EQ(ReadText(3, 229, 200), "Psi Circuit");
}

TEST_F(PlayView, CircuitMeterColoursAndLengths) {
  struct Case {
    int charge, max, first_w, first_colour;
    const char* text;
  } cases[] = {
      {500, 500, 264, 79, "5.0"},   // a full charge runs past the screen edge
      {1, 500, 4, 79, "0.0"},
      {-3250, 3250, 264, 36, "32.5"},
      {0, 500, 0, -1, "0.0"},       // no bars at all, the figure still shows
  };
  for (const Case& c : cases) {
    CodeFont();
    ClearScreen(255);
    circuit_charge = c.charge;
    circuit_max = c.max;
    DrawCircuitMeter();
    EXPECT_EQ(ReadText(115, 230, 0), c.text) << c.charge;
    if (c.first_colour < 0) {
      EXPECT_EQ(*Pixel(110, 229), 255);
      continue;
    }
    EXPECT_EQ(*Pixel(110, 229), c.first_colour) << c.charge;
    int end = 110 + c.first_w;
    if (end < SCREEN_W) {
      EXPECT_EQ(*Pixel(end - 1, 229), c.first_colour) << c.charge;
      EXPECT_EQ(*Pixel(end, 229), 255) << c.charge;
    } else {
      EXPECT_EQ(*Pixel(SCREEN_W - 1, 229), c.first_colour) << c.charge;
    }
  }
}

class PlayHud : public PlayWorld {
 protected:
  void SetUp() override {
    PlayWorld::SetUp();
    CodeFont();
    ClearScreen(255);
    circuit_max = 500;
  }
};

TEST_F(PlayHud, TopPanelFigures) {
  crystals = 1234;
  rooms_explored = 1;
  monsters_killed = 3;
  monster_total = 8;
  DrawHud();
  EXPECT_EQ(ReadText(3, 3, 200), "Psi Crystals: 1234");
  EXPECT_EQ(ReadText(3, 11, 200), "Explored: 0.0% (1/3000 rooms)");
  EXPECT_EQ(ReadText(3, 19, 200), "Cleared: 37.5% (3/8 monsters)");
  // The short panel: 29 rows, frame colours 0, 32, 64.
  EXPECT_EQ(*Pixel(0, 0), 0);
  EXPECT_EQ(*Pixel(1, 1), 32);
  EXPECT_EQ(*Pixel(2, 2), 64);
  EXPECT_EQ(*Pixel(100, 28), 0);
  EXPECT_EQ(*Pixel(100, 29), 255);
  // The bottom panel's inner fill runs to the right edge.
  EXPECT_EQ(*Pixel(0, 226), 0);
  EXPECT_EQ(*Pixel(318, 227), 32);
  EXPECT_EQ(*Pixel(319, 230), 64);
}

TEST_F(PlayHud, ClearedShareIsAFloatQuotientScaledInDouble) {
  // 13/1040 is 1.25%: the float quotient lies just above 0.0125 and prints 1.3, where a
  // double quotient (or a float product) prints 1.2.
  monsters_killed = 13;
  monster_total = 1040;
  DrawHud();
  EXPECT_EQ(ReadText(3, 19, 200), "Cleared: 1.3% (13/1040 monsters)");
}

TEST_F(PlayHud, ClearedWithoutMonstersReadsZero) {
  rooms_explored = 3000;
  monsters_killed = 0;
  monster_total = 0;
  DrawHud();
  EXPECT_EQ(ReadText(3, 11, 200), "Explored: 100.0% (3000/3000 rooms)");
  EXPECT_EQ(ReadText(3, 19, 200), "Cleared: 0.0% (0/0 monsters)");
}

TEST_F(PlayHud, LivesText) {
  struct Case {
    int lives;
    const char* text;
  } cases[] = {{7, "\x1e 7"}, {42, "\x1e" "42"}, {100, "\x1e**"}, {99, "\x1e" "99"}, {0, "\x1e 0"}};
  for (const Case& c : cases) {
    ClearScreen(255);
    lives = c.lives;
    DrawHud();
    EXPECT_EQ(ReadText(295, 4, 200), c.text) << c.lives;
  }
  // Wuss mode spends no lives and shows none; the hearts move up.
  ClearScreen(255);
  wuss_mode = 1;
  hp = 3;
  DrawHud();
  EXPECT_EQ(ReadText(295, 4, 200), "");
  EXPECT_EQ(ReadText(295, 13, 200), "\x03\x03\x03");
}

TEST_F(PlayHud, Hearts) {
  struct Case {
    int shield, hp_;
    const char* text;
  } cases[] = {
      {0, 3, "\x03\x03\x03"}, {0, 1, "\x03"}, {30, 5, "\x03\x03\x02"}, {30, 6, "\x03\x03\x03"},
      {30, 1, "\x02"}, {29, 5, "\x03\x03\x03\x03\x03"},
  };
  for (const Case& c : cases) {
    ClearScreen(255);
    shield_level = c.shield;
    hp = c.hp_;
    DrawHud();
    // Only three glyphs fit before x = 312; read what is there.
    std::string want = std::string(c.text).substr(0, 3);
    EXPECT_EQ(ReadText(295, 18, 200), want) << c.shield << " " << c.hp_;
  }
}

TEST_F(PlayHud, ExtraLifeMeter) {
  life_progress = 40;
  frame_count = 45;
  DrawHud();
  EXPECT_EQ(*Pixel(295, 13), 240);
  EXPECT_EQ(*Pixel(296, 14), 160 + 5);
  EXPECT_EQ(*Pixel(296 + 9, 15), 165);
  EXPECT_EQ(*Pixel(296 + 10, 14), 0);
  life_progress = 3;  // below one pixel
  ClearScreen(255);
  DrawHud();
  EXPECT_EQ(*Pixel(296, 14), 0);
}

TEST_F(PlayHud, UpgradePanel) {
  show_upgrades = 1;
  crystals = 200;
  shield_level = 0;  // 25: affordable
  charge_level = 30;
  refill_level = 3;  // 400: too dear
  frame_count = 12;  // pulse colour (24 - 25) mod 256 = 255
  DrawHud();
  EXPECT_EQ(*Pixel(100, 61), 0);  // the tall panel: 62 rows
  EXPECT_EQ(*Pixel(100, 62), 255);
  EXPECT_EQ(ReadText(3, 35, 255), "Reflect shield");  // affordable: pulsing
  EXPECT_EQ(ReadText(3, 43, 200), "Circuit charge");  // level 30: plain
  EXPECT_EQ(ReadText(3, 51, 200), "Circuit refill");  // too dear: plain
  struct Pulse {
    int frame, colour;
  } pulses[] = {{0, 231}, {1, 233}, {13, 231}, {25, 255}};
  for (const Pulse& p : pulses) {
    ClearScreen(255);
    frame_count = p.frame;
    DrawHud();
    EXPECT_EQ(ReadText(3, 35, p.colour), "Reflect shield") << p.frame;
  }
}

TEST_F(PlayHud, TeleportHints) {
  teleport_view = 1;
  show_upgrades = 1;  // the tall panel is not used in the teleport view
  crystals = 5;
  DrawHud();
  EXPECT_EQ(ReadText(2, 5, 240), "Use the dpad to locate a checkpoint.");
  EXPECT_EQ(ReadText(2, 17, 240), "Press B to teleport.START or R to quit.");
  EXPECT_EQ(*Pixel(100, 28), 0);
  EXPECT_EQ(*Pixel(100, 40), 255);
  EXPECT_EQ(ReadText(295, 4, 200), "");   // no lives
  EXPECT_EQ(ReadText(295, 18, 200), "");  // no hearts
}

TEST_F(PlayHud, PauseOverlayAndQuitPrompt) {
  ClearScreen(0);
  play_time_ms = 3725000;
  DrawPauseOverlay();
  EXPECT_EQ(*Pixel(127, 107), 19);
  EXPECT_EQ(*Pixel(192, 132), 19);
  EXPECT_EQ(*Pixel(193, 132), 0);
  EXPECT_EQ(ReadText(136, 116, 255), "Paused");
  // "1h 2m 5s" is 8 glyphs: right-aligned to end at x = 316.
  EXPECT_EQ(ReadText(316 - 64, 230, 255), "1h 2m 5s");
  EXPECT_EQ(ReadText(316 - 72, 230, 255), "");

  ClearScreen(0);
  DrawQuitPrompt();
  EXPECT_EQ(*Pixel(4, 80), 128);
  EXPECT_EQ(*Pixel(20, 88), 64);
  EXPECT_EQ(*Pixel(315, 159), 128);
  EXPECT_EQ(ReadText(40, 114, 255), "Are you sure you want to quit?");
  EXPECT_EQ(ReadText(84, 123, 255), "Press B to confirm.");
}

class PlayPalette : public PlayWorld {
 protected:
  SDL_Color pal[256];
};

TEST_F(PlayPalette, ShallowEmptyRoom) {
  BuildThreeRooms();
  current_room = 1;
  RoomColours(0.0f, pal);
  EXPECT_EQ(pal[0].r, 0);
  EXPECT_EQ(pal[0].g, 0);
  EXPECT_EQ(pal[0].b, 0);
  EXPECT_EQ(pal[255].r, 255);
  EXPECT_EQ(pal[255].g, 255);
  EXPECT_EQ(pal[255].b, 255);
  for (int j = 0; j < 256; j++) {
    EXPECT_EQ(pal[j].r, (Uint8)(unsigned)((RampC(j) + 1.0) * 255.0)) << j;
    EXPECT_EQ(pal[j].g, j) << j;
    EXPECT_EQ(pal[j].b, (Uint8)(unsigned)(RampS(j) * 255)) << j;
  }
}

TEST_F(PlayPalette, DepthMovesRedTowardTheIndexAndBlueTowardTheCosineRamp) {
  BuildThreeRooms();
  current_room = 1;
  RoomColours(1.0f, pal);
  for (int j = 0; j < 256; j++) {
    EXPECT_EQ(pal[j].r, j) << j;
    EXPECT_EQ(pal[j].g, j) << j;
    EXPECT_EQ(pal[j].b, (Uint8)(unsigned)((RampC(j) + 1.0) * 255.0)) << j;
  }
}

TEST_F(PlayPalette, FiftyMonstersMakeGreenIndependentOfDepth) {
  BuildThreeRooms();
  current_room = 1;
  struct Case {
    int monsters;
  } cases[] = {{50}, {80}};
  for (const Case& c : cases) {
    rooms[1].enemy_count = c.monsters;
    SDL_Color deep[256];
    RoomColours(0.0f, pal);
    RoomColours(0.9f, deep);
    for (int j = 0; j < 256; j++) {
      Uint8 g = (Uint8)(unsigned)((RampC(j) + 1.0) * 255.0);
      EXPECT_EQ(pal[j].g, g) << j;
      EXPECT_EQ(deep[j].g, g) << j;
      EXPECT_EQ(pal[j].r, deep[j].r) << j;
      EXPECT_EQ(pal[j].b, g) << j;
      EXPECT_EQ(pal[j].r, (Uint8)(unsigned)(RampS(j) * 207 + 48)) << j;
    }
  }
  // 25 monsters: half-way.
  rooms[1].enemy_count = 25;
  RoomColours(0.0f, pal);
  EXPECT_EQ(pal[255].g, 255);
  EXPECT_EQ(pal[128].g, (Uint8)(unsigned)(128 * 0.5f + (RampC(128) + 1.0) * 255.0 * 0.5f));
}

// The normal palette is worked out by integer steps where that gives the same bytes:
// every monster count, depths of every kind (ratios of depths, random floats, the ends,
// and a few outside [0, 1]) against the formula with its floats and doubles.
TEST_F(PlayPalette, EveryDepthAndMonsterCountGivesTheFormulasBytes) {
  BuildThreeRooms();
  current_room = 1;
  std::vector<float> depths = {0.0f, -0.0f, 1.0f, 1e-30f, 0.5f, 0.99999994f, 1.0000001f, -0.25f, 2.0f};
  for (int max = 1; max <= 60; max += 7)
    for (int d = 0; d <= max; d++) depths.push_back((float)d / (float)max);
  SeedRandom(21);
  for (int i = 0; i < 200; i++) depths.push_back((float)Rand() / (float)RAND_LIMIT);
  for (int n = -3; n <= 60; n++) {
    rooms[1].enemy_count = n;
    float e = n < 50 ? (float)n / 50 : 1, ie = n < 50 ? 1 - e : 0;
    for (float x : depths) {
      RoomColours(x, pal);
      float ix = 1 - x;
      for (int j = 0; j < 256; j++) {
        float c = RampC(j), sj = RampS(j);
        double c255 = (c + 1.0) * 255.0;
        double r = (c255 * ix + (double)(x * (float)j)) * ie + (double)(e * (sj * 207 + 48));
        double g = (double)((float)j * ie) + c255 * e;
        double b = ((double)(sj * 255 * ix) + c255 * x) * ie + c255 * e;
        ASSERT_EQ(pal[j].r, PaletteByte(r)) << "n " << n << " x " << x << " j " << j;
        ASSERT_EQ(pal[j].g, PaletteByte(g)) << "n " << n << " x " << x << " j " << j;
        ASSERT_EQ(pal[j].b, PaletteByte(b)) << "n " << n << " x " << x << " j " << j;
      }
    }
  }
}

TEST_F(PlayPalette, FinalEnding) {
  BuildThreeRooms();
  current_room = 0;
  boss_progress = 3;
  struct Case {
    int state, charge;
  } cases[] = {{4, 0}, {4, 100}, {12, 100}, {22, 100}, {22, 0}};
  for (const Case& c : cases) {
    boss_state = c.state;
    circuit_charge = c.charge;
    int anim = palette_anim;
    RoomColours(0.5f, pal);
    EXPECT_EQ(palette_anim, anim + 1);
    EXPECT_EQ(pal[0].r, 0) << c.state;
    EXPECT_EQ(pal[0].g, 0) << c.state;
    EXPECT_EQ(pal[0].b, 0) << c.state;
    EXPECT_EQ(pal[255].r, 255) << c.state;
    if (c.charge == 0) {
      // m = 1 when not charging: the plain palette of a shallow empty room.
      for (int j = 1; j < 256; j++) EXPECT_EQ(pal[j].g, j) << j;
    }
  }
  // Charging lifts colours toward white: index 1 gets g = 255 - m * 254 with m <= 0.5.
  boss_state = 3;
  circuit_charge = 100;
  palette_anim = 9;  // s = sin(pi/2) at the next call: m = 1
  RoomColours(0.0f, pal);
  EXPECT_EQ(pal[1].g, 1);
  palette_anim = 19;  // s = sin(pi) = 0: m = 0.5
  RoomColours(0.0f, pal);
  EXPECT_EQ(pal[1].g, (Uint8)(unsigned)(255 - 0.5f * 254.0f));
  // The last state shows plain grey.
  boss_state = BOSS_ENDING;
  RoomColours(0.0f, pal);
  for (int j = 0; j < 256; j++) {
    EXPECT_EQ(pal[j].r, j);
    EXPECT_EQ(pal[j].g, j);
    EXPECT_EQ(pal[j].b, j);
  }
}

TEST_F(PlayPalette, CursedSeal) {
  BuildThreeRooms();
  artifacts[11] = 1;
  // Other rooms: red the index, green and blue by depth.
  current_room = 1;
  int anim = palette_anim;
  RoomColours(0.5f, pal);
  EXPECT_EQ(palette_anim, anim);
  for (int j = 0; j < 256; j++) {
    EXPECT_EQ(pal[j].r, j);
    EXPECT_EQ(pal[j].g, (Uint8)(unsigned)(0.5f * j));
    EXPECT_EQ(pal[j].b, (Uint8)(unsigned)((RampC(j) + 1.0) * 255.0 * 0.5));
  }
  // The centre room pulses over 66 calls.
  current_room = 0;
  palette_anim = 65;  // next call: sin(66/33 pi) = 0 -> m = 0.5
  RoomColours(0.0f, pal);
  EXPECT_EQ(palette_anim, 66);
  EXPECT_EQ(pal[255].r, 255);
  EXPECT_EQ(pal[255].g, (Uint8)(unsigned)(0.5f * 85.0f));
  EXPECT_EQ(pal[255].b, (Uint8)(unsigned)(0.5f * 170.0f));
  // The Agate Knife's final boss on its last life: the green wave.
  boss_progress = 3;
  shield_level = 30;
  boss_lives = 1;
  palette_anim = 0;
  RoomColours(0.0f, pal);
  EXPECT_EQ(palette_anim, 2);
  for (int j = 0; j < 256; j++) {
    EXPECT_EQ(pal[j].g, (Uint8)(unsigned)(j * 0.5 + 128)) << j;
    EXPECT_EQ(pal[j].r, pal[j].b) << j;
    EXPECT_LE(pal[j].r, pal[j].g) << j;
  }
  boss_lives = 2;
  palette_anim = 0;
  RoomColours(0.0f, pal);
  EXPECT_EQ(palette_anim, 1);
}

// The room palettes written out term by term: which products are float and which
// double decides the last level of a few entries in every palette.
TEST_F(PlayPalette, EveryTermInItsOwnPrecision) {
  BuildThreeRooms();
  auto terms = [](int j, float& c, float& s) {
    double t = (double)((float)j / 255) * M_PI * 0.5;
    c = TableCos((float)(t + M_PI));
    s = TableSin((float)t);
  };
  // Depth and monsters.
  current_room = 1;
  int mismatches = 0;
  for (int n : {0, 1, 7, 13, 25, 33, 49, 50, 60}) {
    rooms[1].enemy_count = n;
    float e = n < 50 ? (float)n / 50 : 1.0f, ie = n < 50 ? 1 - e : 0.0f;
    for (int step = 0; step <= 20; step++) {
      float x = step / 20.0f, ix = 1 - x;
      RoomColours(x, pal);
      for (int j = 0; j < 256; j++) {
        float c, s;
        terms(j, c, s);
        double c255 = (c + 1.0) * 255.0;
        float xj = x * j, jie = j * ie, s255ix = s * 255 * ix, red = e * (s * 207 + 48);
        Uint8 r = PaletteByte((c255 * ix + xj) * ie + red);
        Uint8 g = PaletteByte(jie + c255 * e);
        Uint8 b = PaletteByte((s255ix + c255 * x) * ie + c255 * e);
        mismatches += pal[j].r != r || pal[j].g != g || pal[j].b != b;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);

  // The final sequence while the circuit charges: red in double, green and blue in float.
  current_room = 0;
  boss_progress = 3;
  circuit_charge = 100;
  for (int state : {3, 7, 10, 22}) {
    for (int anim : {0, 4, 9, 17, 28}) {
      boss_state = state;
      palette_anim = anim;
      RoomColours(0.0f, pal);
      float sn = TableSin((float)((anim + 1) / 20.0 * M_PI));
      double q = (state - 3) * (-0.025) + 0.5;
      float m = (float)(sn * q + q);
      for (int j = 1; j < 256; j++) {
        float c, s;
        terms(j, c, s);
        Uint8 r = PaletteByte(255.0 - m * ((c + 1.0) * (-255.0) + 255.0));
        Uint8 g = PaletteByte(255 - m * (float)(255 - j));
        Uint8 b = PaletteByte(255 - m * (s * (-255) + 255));
        ASSERT_TRUE(pal[j].r == r && pal[j].g == g && pal[j].b == b) << state << " " << anim << " " << j;
      }
    }
  }

  // The Cursed Seal elsewhere: green in float, blue in double.
  boss_state = BOSS_NONE;
  boss_progress = 2;
  artifacts[11] = 1;
  current_room = 1;
  rooms[1].enemy_count = 0;
  for (float x : {0.1f, 0.3f, 0.7f}) {
    RoomColours(x, pal);
    for (int j = 0; j < 256; j++) {
      float c, s;
      terms(j, c, s);
      ASSERT_EQ(pal[j].g, PaletteByte(x * (float)j)) << x << " " << j;
      ASSERT_EQ(pal[j].b, PaletteByte((c + 1.0) * 255.0 * x)) << x << " " << j;
    }
  }
  // The green wave over the indices.
  current_room = 0;
  boss_progress = 3;
  shield_level = 30;
  boss_lives = 1;
  for (int anim : {0, 5, 40}) {
    palette_anim = anim;
    RoomColours(0.0f, pal);
    for (int j = 0; j < 256; j++) {
      double v = j * 0.5 + 128;
      float sn = TableSin((float)((anim + 2 + j) / 24.0 * M_PI));
      ASSERT_EQ(pal[j].r, PaletteByte(v * (double)(float)(sn * 0.5 + 0.5))) << anim << " " << j;
      ASSERT_EQ(pal[j].b, pal[j].r);
    }
  }
}

TEST_F(PlayPalette, RoomPaletteSetsThePhysicalPalette) {
  BuildThreeRooms();
  current_room = 1;
  rooms[1].enemy_count = 10;
  RoomPalette(0.3f);
  RoomColours(0.3f, pal);
  const SDL_Color* phys = PlatformPhysicalPalette();
  for (int j = 0; j < 256; j++) {
    EXPECT_EQ(phys[j].r, pal[j].r) << j;
    EXPECT_EQ(phys[j].g, pal[j].g) << j;
    EXPECT_EQ(phys[j].b, pal[j].b) << j;
  }
}

// Images with recognisable pixels: tile n is filled with 2n + 1, the player frame
// (f, d) with 1 + f + 4d, icon i with 10 + i; the meter's full rows 200, empty 100.
class PlayImages : public PlayWorld {
 protected:
  void SetUp() override {
    PlayWorld::SetUp();
    UseImageDir();
    WriteImage("tileset.png", 57 * 32, 32, [](int x, int) { return 2 * (x / 32) + 1; });
    WriteImage("player.png", 64, 96, [](int x, int y) { return 1 + x / 16 + 4 * (y / 24); });
    WriteImage("artifacts.png", 12 * 32, 32, [](int x, int) { return 10 + x / 32; });
    WriteImage("meter.png", 180, 12, [](int x, int y) { return y < 6 ? 200 : (x < 150 ? 100 : 0); });
  }
};

TEST_F(PlayImages, RoomViewHidesUnexploredRoomsAndDimsOthers) {
  BuildThreeRooms();
  current_room = 0;
  rooms[0].visited = 1;
  rooms[2].visited = 1;  // room 1 stays unexplored
  // Camera with cell (250, 250) at screen (-8, -4).
  DrawRoomView(250 * 32 + 8, 250 * 32 + 4, 1, 1);
  auto tile_at_screen = [&](int cx, int cy) {
    return (int)*Pixel((cx - 250) * 32 - 8 + 16, (cy - 250) * 32 - 4 + 16);
  };
  auto normal = [](int t) { return 2 * t + 1; };
  auto dimmed = [](int t) { return 128 + (2 * t + 1) / 2; };
  EXPECT_EQ(tile_at_screen(252, 252), normal(TILE_FLOOR));       // own room
  EXPECT_EQ(tile_at_screen(256, 253), normal(TILE_DOOR_E));      // own door
  EXPECT_EQ(tile_at_screen(257, 253), dimmed(TILE_OUTSIDE));     // unexplored neighbour
  EXPECT_EQ(tile_at_screen(259, 252), dimmed(TILE_OUTSIDE));
  EXPECT_EQ(tile_at_screen(253, 257), dimmed(TILE_DOOR_N));      // explored neighbour
  EXPECT_EQ(tile_at_screen(251, 257), dimmed(TILE_WALL_N));
  EXPECT_EQ(tile_at_screen(258, 257), dimmed(TILE_OUTSIDE));     // no room at all
  // The first cell starts off screen by the scroll remainder.
  EXPECT_EQ(*Pixel(0, 0), normal(TILE_CORNER_NW));
  EXPECT_EQ(*Pixel(23, 27), normal(TILE_CORNER_NW));
  EXPECT_EQ(*Pixel(24, 27), normal(TILE_WALL_N));

  // Everything shown, nothing dimmed (the endings' view).
  ClearScreen(0);
  DrawRoomView(250 * 32 + 8, 250 * 32 + 4, 0, 0);
  EXPECT_EQ(tile_at_screen(257, 253), normal(TILE_DOOR_W));
  EXPECT_EQ(tile_at_screen(259, 252), normal(TILE_FLOOR));
  EXPECT_EQ(tile_at_screen(258, 257), normal(TILE_OUTSIDE));
}

TEST_F(PlayImages, RoomViewCoversTheWholeScreenAtEveryScroll) {
  BuildThreeRooms();
  for (int off = 0; off < 32; off += 7) {
    ClearScreen(0);
    const int sx = 250 * 32 + off, sy = 250 * 32 + 31 - off;
    DrawRoomView(sx, sy, 0, 0);
    EXPECT_EQ(Count(0), 0) << off;  // every pixel comes from a tile (none is 0)
    // Each pixel is its map cell's tile, to the last row and column.
    for (int y = 0; y < SCREEN_H; y++)
      for (int x = 0; x < SCREEN_W; x++)
        ASSERT_EQ(*Pixel(x, y), 2 * tile_at((sx + x) / 32, (sy + y) / 32) + 1) << off << ": " << x << "," << y;
  }
}

TEST_F(PlayImages, PlayerSpriteFrames) {
  struct Case {
    int dir, frame;
  } cases[] = {{0, 0}, {1, 3}, {2, 1}, {3, 2}};
  for (const Case& c : cases) {
    ClearScreen(0);
    DrawPlayer(156, 114, c.dir, c.frame);
    int want = 1 + c.frame + 4 * c.dir;
    EXPECT_EQ(CountIn(156, 114, 16, 24, want), 16 * 24) << c.dir << " " << c.frame;
    EXPECT_EQ(Count(0), SCREEN_W * SCREEN_H - 16 * 24);
  }
}

TEST_F(PlayImages, MeterFillsSixPixelsALevel) {
  struct Case {
    int level, full;
  } cases[] = {{0, 0}, {3, 18}, {25, 150}, {30, 180}};  // 30 reads past the 150-pixel bar
  for (const Case& c : cases) {
    ClearScreen(7);
    DrawMeter(121, 35, c.level);
    EXPECT_EQ(CountIn(121, 35, 180, 6, 200), c.full * 6) << c.level;
    EXPECT_EQ(CountIn(121, 35, 150, 6, 100), (150 - std::min(c.full, 150)) * 6) << c.level;
    EXPECT_EQ(CountIn(121 + std::max(c.full, 150), 35, 199 - std::max(c.full, 150), 6, 7),
              (199 - std::max(c.full, 150)) * 6) << c.level;
  }
}

TEST_F(PlayImages, ArtifactsBarInTwoColumns) {
  artifacts[0] = artifacts[5] = artifacts[6] = artifacts[11] = 1;
  show_artifacts = 1;
  ClearScreen(0);
  DrawArtifacts();
  EXPECT_EQ(CountIn(288, 29, 32, 32, 10), 1024);
  EXPECT_EQ(CountIn(288, 29 + 33 * 5, 32, 32, 15), 1024);
  EXPECT_EQ(CountIn(254, 29, 32, 32, 16), 1024);
  EXPECT_EQ(CountIn(254, 29 + 33 * 5, 32, 32, 21), 1024);
  EXPECT_EQ(Count(0), SCREEN_W * SCREEN_H - 4 * 1024);
  ASSERT_NE(ArtifactsImage(), nullptr);
  EXPECT_EQ(ArtifactsImage()->w, 12 * 32);
  show_artifacts = 0;
  ClearScreen(0);
  DrawArtifacts();
  EXPECT_EQ(Count(0), SCREEN_W * SCREEN_H);
}

}  // namespace
