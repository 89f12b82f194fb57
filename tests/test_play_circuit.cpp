// The PSI circuit (radius, charge, refill, release, blast), the reflect shield and the
// lightning of the charge preview.
#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include <set>
#include <utility>
#include <vector>

#include "test_play_fixture.h"
#include "rng.h"

namespace {

using PlayCircuit = PlayWorld;

std::vector<Uint8> Snapshot() {
  std::vector<Uint8> v;
  for (int y = 0; y < Screen->h; y++) {
    Uint8* row = (Uint8*)Screen->pixels + y * Screen->pitch;
    v.insert(v.end(), row, row + Screen->w);
  }
  return v;
}

// The value Rand() gives after n draws from seed.
int NthRand(unsigned seed, int n) {
  SeedRandom(seed);
  for (int i = 0; i < n; i++) Rand();
  return Rand();
}

TEST_F(PlayCircuit, RadiusFromCharge) {
  struct Case {
    int charge, plain, boosted;
  } cases[] = {
      {1, 14, 19}, {50, 113, 160}, {100, 185, 262}, {500, 318, 450}, {1000, 398, 563},
      {0, -1, -1}, {-300, -1, -1},
  };
  for (const Case& c : cases) {
    for (int booster = 0; booster < 2; booster++) {
      artifacts[3] = booster;
      circuit_charge = c.charge;
      UpdateCircuitStats();
      EXPECT_EQ(circuit_radius, booster ? c.boosted : c.plain) << c.charge << " booster " << booster;
    }
  }
}

TEST_F(PlayCircuit, CapFollowsTheLevels) {
  struct Case {
    int charge_lv, refill_lv, cap;
  } cases[] = {{2, 3, 500}, {25, 25, 2750}, {30, 30, 3250}, {2, 30, 1850}};
  for (const Case& c : cases) {
    charge_level = c.charge_lv;
    refill_level = c.refill_lv;
    UpdateCircuitStats();
    EXPECT_EQ(circuit_max, c.cap);
  }
}

TEST_F(PlayCircuit, ChargeAndRefillPerFrame) {
  struct Case {
    int level, wuss, rate;
  } cases[] = {
      {2, 0, 2}, {2, 1, 2}, {3, 0, 3}, {3, 1, 4}, {30, 0, 40}, {30, 1, 50}, {25, 0, 25}, {25, 1, 33},
  };
  for (const Case& c : cases) {
    wuss_mode = c.wuss;
    circuit_max = 100000;
    charge_level = c.level;
    refill_level = 2;
    key_circuit = 1;
    circuit_charge = 0;
    UpdateCircuit();
    EXPECT_EQ(circuit_charge, c.rate) << "charge level " << c.level << " wuss " << c.wuss;

    charge_level = 2;
    refill_level = c.level;
    key_circuit = 0;
    circuit_charge = -1000;
    UpdateCircuit();
    EXPECT_EQ(circuit_charge, -1000 + c.rate) << "refill level " << c.level << " wuss " << c.wuss;
  }
}

TEST_F(PlayCircuit, TapChargeReleaseAndRefill) {
  BuildThreeRooms();
  player_x = 8100;
  player_y = 8100;
  // One frame with X held builds a charge of 2.
  UpdateCircuitStats();
  key_circuit = 1;
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, 2);
  // Next frame: the radius of the charge is computed first, then X let go fires.
  UpdateCircuitStats();
  key_circuit = 0;
  UpdateCircuit();
  EXPECT_EQ(release_timer, 1);
  EXPECT_EQ(release_radius, 19);
  EXPECT_EQ(release_power, 2);
  EXPECT_EQ(release_x, 8100);
  EXPECT_EQ(release_y, 8100);
  EXPECT_EQ(circuit_charge, -2);
  // The refill of 3 a frame stops at 0.
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, 0);
  EXPECT_EQ(release_timer, 1);  // one release only
}

TEST_F(PlayCircuit, HoldingXThroughTheRefillChargesOnlyOnceReady) {
  UpdateCircuitStats();
  circuit_charge = -5;
  key_circuit = 1;
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, -2);
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, 0);
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, 2);
}

TEST_F(PlayCircuit, ChargeStopsAtTheCap) {
  UpdateCircuitStats();  // cap 500
  key_circuit = 1;
  circuit_charge = 499;
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, 500);
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, 500);
  // A charge above a lower cap is cut at the end of the next update, released or not.
  circuit_charge = 900;
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, 500);
}

TEST_F(PlayCircuit, TopChargeLevelHitsHarder) {
  charge_level = refill_level = 30;
  UpdateCircuitStats();
  circuit_charge = 1000;
  UpdateCircuitStats();
  key_circuit = 0;
  UpdateCircuit();
  EXPECT_EQ(release_power, 1250);
  EXPECT_EQ(circuit_charge, -1000);
  UpdateCircuit();
  EXPECT_EQ(circuit_charge, -960);
}

TEST_F(PlayCircuit, BlastRingGrowsForTwelveFramesAtTheReleasePoint) {
  BuildThreeRooms();
  player_x = release_x = 8100;
  player_y = release_y = 8100;
  release_radius = 100;
  release_timer = 1;
  const float late = sine_table[(int)(1.0f * 256.0f / 3.1415927f)];
  const int late_colour = (int)(unsigned char)(unsigned)(late * 127 + 127);
  std::vector<int> timers;
  int frames = 0;
  while (release_timer > 0 && frames < 50) {
    int t = release_timer;
    timers.push_back(t);
    int r = 100 * t / 20;
    int colour = t / 20 ? late_colour : 127;
    ClearScreen(0);
    EXPECT_EQ(AnimateBlast(), 0);
    // The ring's outer edge on the row of its centre (164, 124).
    int o = (int)FastSqrt((float)(r * r));
    if (164 + o < SCREEN_W) {
      EXPECT_EQ(*Pixel(164 + o - 1, 124), colour) << t;
      EXPECT_EQ(*Pixel(164 + o, 124), 0) << t;
    }
    frames++;
  }
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(timers, (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}));
  EXPECT_EQ(late_colour, 233);  // sin(81 pi / 256) * 127 + 127
}

TEST_F(PlayCircuit, BlastRingStaysInTheWorldAndFreezesWhenPaused) {
  BuildThreeRooms();
  release_x = 8100;
  release_y = 8100;
  player_x = 8130;  // the player walked 30 px right since the release
  player_y = 8100;
  release_radius = 100;
  release_timer = 9;  // r = 45
  paused = 1;
  ClearScreen(0);
  EXPECT_EQ(AnimateBlast(), 1);
  EXPECT_EQ(release_timer, 9);
  EXPECT_EQ(*Pixel(134 + 42, 124), 127);
  EXPECT_EQ(*Pixel(134 - 42, 124), 127);
  EXPECT_EQ(*Pixel(134, 124), 0);
}

TEST_F(PlayCircuit, ShieldRegeneration) {
  struct Case {
    int level, wuss, boost;
    int first, second;  // frames to the first point, then to the next (0: none)
  } cases[] = {
      {1, 0, 0, 50, 0}, {2, 0, 0, 25, 25}, {5, 0, 0, 10, 10}, {30, 0, 0, 2, 1}, {5, 1, 0, 8, 7}, {5, 0, 1, 5, 5},
      {30, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    shield_level = c.level;
    wuss_mode = c.wuss;
    artifacts[1] = c.boost;
    shield_hp = 0;
    shield_regen = 0;
    int frames[2] = {0, 0};
    for (int p = 0; p < 2 && shield_hp < shield_level; p++) {
      int start = shield_hp;
      while (shield_hp == start && frames[p] < 1000) {
        RegenerateShield();
        frames[p]++;
      }
    }
    EXPECT_EQ(frames[0], c.first) << c.level << " wuss " << c.wuss << " boost " << c.boost;
    EXPECT_EQ(frames[1], c.second) << c.level << " wuss " << c.wuss << " boost " << c.boost;
  }
  // A full shield stays as it is.
  shield_level = 5;
  shield_hp = 5;
  shield_regen = 20;
  RegenerateShield();
  EXPECT_EQ(shield_hp, 5);
  EXPECT_EQ(shield_regen, 20);
  // At the top rate the accumulator only grows (wuss mode with the boost: +180, -25 a
  // frame); after days of play it stops at the largest int instead of overflowing.
  shield_level = 30;
  wuss_mode = 1;
  artifacts[1] = 1;
  shield_hp = 0;
  shield_regen = INT_MAX - 100;
  RegenerateShield();
  EXPECT_EQ(shield_regen, INT_MAX - 25);
  EXPECT_EQ(shield_hp, 1);
}

TEST_F(PlayCircuit, ShieldRings) {
  struct Case {
    const char* name;
    int level, hp_, regen, anim;
    int outer, inner, colour;
    std::vector<std::pair<int, int>> thin;  // (d, colour) of the thin rings
  } cases[] = {
      // 20 points: the outer ring 43/13 and five thin rings at d = 5, 10, 15, 20, 25.
      {"twenty", 20, 20, 0, 0, 43, 13, 225, {{5, 12}, {10, 24}, {15, 36}, {20, 48}, {25, 60}}},
      {"five of ten", 10, 5, 20, 2, 33, 23, (63 - 20 - 50 + 45 + 83) % 256, {}},
      // Regeneration at level 30 runs past 49: the colour wraps below 0.
      {"wrapping", 30, 1, 120, 0, 29, 27, 188, {}},
  };
  for (const Case& c : cases) {
    shield_level = c.level;
    shield_hp = c.hp_;
    shield_regen = c.regen;
    shield_anim = c.anim;
    ClearScreen(0);
    DrawShield();
    EXPECT_EQ(shield_anim, c.anim + 1);
    std::vector<Uint8> got = Snapshot();

    ClearScreen(0);
    DrawRingFast(164, 124, c.outer, c.inner, c.colour);
    for (auto& t : c.thin) DrawRingFast(164, 124, t.first + 14, t.first + 12, t.second);
    EXPECT_TRUE(got == Snapshot()) << c.name;
  }
  // No shield: nothing drawn, but the flicker counter runs on.
  shield_level = 0;
  shield_hp = 0;
  ClearScreen(0);
  DrawShield();
  EXPECT_EQ(Count(0), SCREEN_W * SCREEN_H);
}

TEST_F(PlayCircuit, LineEndPoints) {
  using Points = std::set<std::pair<int, int>>;
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    Points want;
  } cases[] = {
      {"horizontal keeps its end", 10, 10, 13, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}}},
      {"horizontal backwards", 13, 10, 10, 10, {{10, 10}, {11, 10}, {12, 10}, {13, 10}}},
      {"vertical keeps its end", 5, 7, 5, 9, {{5, 7}, {5, 8}, {5, 9}}},
      {"x-major drops its end", 10, 10, 14, 12, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {"x-major backwards", 14, 12, 10, 10, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {"y-major drops its end", 10, 10, 12, 14, {{10, 10}, {10, 11}, {11, 12}, {11, 13}}},
      // |dx| = |dy| counts as y-major; negative slope after the swap.
      {"diagonal up", 10, 13, 13, 10, {{13, 10}, {12, 11}, {11, 12}}},
      {"a point", 10, 10, 10, 10, {}},
  };
  for (const Case& c : cases) {
    ClearScreen(0);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 77);
    Points got;
    for (int y = 0; y < SCREEN_H; y++)
      for (int x = 0; x < SCREEN_W; x++)
        if (*Pixel(x, y) == 77) got.insert({x, y});
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(PlayCircuit, BoltDrawsItsRandomNumbersInOrder) {
  // One link: colour, g1, k1, k2, k3, k4, two colour steps, five sparks of three
  // draws, g2 = 24 draws. Length 0 draws the colour only.
  struct Case {
    int r, draws;
  } cases[] = {{0, 1}, {-5, 1}, {1, 24}, {50, 24}};
  for (const Case& c : cases) {
    SeedRandom(7);
    DrawBolt(160, 120, c.r, 0.0f);
    int next = Rand();
    EXPECT_EQ(next, NthRand(7, c.draws)) << c.r;
  }
  // A link reaches 50 to 58 pixels further: length 100 always takes two.
  SeedRandom(11);
  DrawBolt(160, 120, 100, 0.0f);
  int next = Rand();
  EXPECT_EQ(next, NthRand(11, 47));
}

TEST_F(PlayCircuit, BoltRunsOutAlongItsAngle) {
  for (unsigned seed = 1; seed <= 20; seed++) {
    SeedRandom(seed);
    ClearScreen(0);
    DrawBolt(100, 120, 100, 0.0f);  // along +x
    int drawn = 0;
    for (int y = 0; y < SCREEN_H; y++)
      for (int x = 0; x < SCREEN_W; x++) {
        if (*Pixel(x, y) == 0) continue;
        drawn++;
        // Every link and spark lies within 22.5 degrees of the axis and 2 * 58 px.
        EXPECT_GE(x, 100) << seed;
        EXPECT_LE(x, 100 + 116) << seed;
        EXPECT_LE(abs(y - 120), (x - 100) * 0.42 + 2) << seed << " " << x << "," << y;
      }
    EXPECT_GT(drawn, 40) << seed;
  }
  // Pointing down (pi/2) the bolt goes down the screen.
  SeedRandom(3);
  ClearScreen(0);
  DrawBolt(160, 20, 100, (float)(M_PI / 2));
  EXPECT_EQ(CountIn(0, 0, SCREEN_W, 20, 0), SCREEN_W * 20);
  EXPECT_LT(CountIn(0, 60, SCREEN_W, 60, 0), SCREEN_W * 60);
}

TEST_F(PlayCircuit, PreviewBoltsGrowWithTheCharge) {
  // With radius 1 every bolt is one link (24 draws) and one more draw turns the angle.
  struct Case {
    int charge, max, bolts;
  } cases[] = {{1, 500, 1}, {250, 500, 4}, {500, 500, 8}, {3250, 3250, 35}};
  for (const Case& c : cases) {
    circuit_charge = c.charge;
    circuit_max = c.max;
    circuit_radius = 1;
    SeedRandom(5);
    DrawChargePreview();
    int next = Rand();
    EXPECT_EQ(next, NthRand(5, 1 + c.bolts * 25)) << c.charge;
  }
}

}  // namespace
