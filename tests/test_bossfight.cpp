// The fights of MERIDIAN, ATARAXIA and MERODACH frame by frame: what they fire and when,
// how they move, how they are drawn, and the box they keep free of walls.
#include "test_bossfight_fixture.h"
#include "rng.h"

namespace {

using BossSpot = BossRoom;
using Meridian = BossRoom;
using Ataraxia = BossRoom;
using Merodach = BossRoom;
using BossAttack = BossRoom;

// ---- the box a boss keeps clear ----

TEST_F(BossSpot, OnlyTheFourCornersOfTheBoxAreProbed) {
  // One solid cell, pixels 3520..3551 x 3424..3455.
  Solid(110, 107);
  struct Case {
    int progress, x, y, free;
  } cases[] = {
      // 24x24 box of bosses 0..2: each corner in turn touches the cell by one pixel.
      {0, 3507, 3411, 1}, {0, 3508, 3412, 0},  // bottom-right corner
      {0, 3564, 3412, 1}, {0, 3563, 3412, 0},  // bottom-left
      {0, 3508, 3468, 1}, {0, 3508, 3467, 0},  // top-right
      {0, 3564, 3468, 1}, {2, 3563, 3467, 0},  // top-left
      // The cell overlaps the middle of the box's right edge: the corners on that
      // edge lie in it, since a cell is wider than the box.
      {1, 3510, 3440, 0},
      // The final boss's 12x16 box: where the big box is blocked, the small one is free.
      {3, 3508, 3412, 1}, {3, 3514, 3416, 0}, {3, 3514, 3415, 1}, {3, 3513, 3416, 1},
  };
  for (const Case& c : cases) {
    boss_progress = c.progress;
    EXPECT_EQ(BossSpotFree(c.x, c.y), c.free) << c.progress << " at " << c.x << "," << c.y;
  }
}

// ---- a new fight ----

TEST_F(Merodach, NewFightPutsFourOrbsOnTheDiagonals) {
  SetBoss(2, 4);
  // Orb i at i pi/2 + pi/4, 128 pixels out (y grows downwards).
  const int sx[4] = {1, -1, -1, 1}, sy[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; i++) {
    EXPECT_FLOAT_EQ(orb_angle[i], (float)(i * M_PI / 2 + M_PI / 4)) << i;
    EXPECT_EQ((orb_x[i] - CX) * sx[i] > 80, true) << i;
    EXPECT_EQ((orb_y[i] - CY) * sy[i] > 80, true) << i;
    EXPECT_NEAR(Distance(CX, CY, orb_x[i], orb_y[i]), 128, 4) << i;
  }
  SetBoss(3, 2);
  EXPECT_FLOAT_EQ(final_heading, (float)(3 * M_PI / 2));
}

// ---- MERIDIAN ----

TEST_F(Meridian, FirstLifeVolleyWithNoShield) {
  SetBoss(0, 3);
  float aim = AimAtPlayer(CX, CY);
  std::vector<Shot*> v = FightAt(8);
  ASSERT_EQ(v.size(), 4u);
  float ca = TableCos(aim), sa = TableSin(aim);
  // A kind-3 shot at aim + pi/4 and a kind-0 shot at the player, each somewhere
  // between the boss and 47 pixels toward the player.
  EXPECT_EQ(v[0]->type, 3);
  EXPECT_FLOAT_EQ(v[0]->angle, (float)(aim + M_PI / 4));
  EXPECT_FLOAT_EQ(v[0]->speed, 2.0f);
  EXPECT_EQ(v[1]->type, 0);
  EXPECT_FLOAT_EQ(v[1]->angle, aim);
  EXPECT_FLOAT_EQ(v[1]->speed, 4.5f);
  for (int i = 0; i < 2; i++) {
    EXPECT_GE(v[i]->x, boss_x);
    EXPECT_LE(v[i]->x, boss_x + ca * 47 + 1);
    EXPECT_GE(v[i]->y, boss_y);
    EXPECT_LE(v[i]->y, boss_y + sa * 47 + 1);
    EXPECT_EQ(v[i]->sturdy, 0);
  }
  // Two one-frame beams at aim +/- 0.3, swept together by 0.2 sin(t / 8), free of cost.
  float sweep = 0.2f * TableSin(1.0f);
  const float want[2] = {(float)(aim + 0.3) + sweep, (float)(aim - 0.3) + sweep};
  for (int i = 0; i < 2; i++) {
    Shot* b = v[2 + i];
    EXPECT_EQ(b->type, 2);
    EXPECT_FLOAT_EQ(b->angle, want[i]);
    EXPECT_EQ(b->beam_start, 0);
    EXPECT_EQ(b->beam_length, 1);
    EXPECT_EQ(b->shield_cost, 0);
    EXPECT_FLOAT_EQ(b->turn, 0.0f);
    EXPECT_EQ((int)b->x, (int)(boss_x + 24 * ca));
    EXPECT_EQ((int)b->y, (int)(boss_y + 8 * sa));
  }
}

TEST_F(Meridian, VolleysByLifeAndShieldLevel) {
  struct Case {
    int lives, shield, t;
    int kind0, kind3, kind5, beams;
  } cases[] = {
      {3, 0, 1, 1, 1, 0, 2},
      {3, 10, 1, 3, 3, 0, 2},  // S/5 + 1 = 3 pairs
      {3, 0, 60, 1, 1, 0, 2},  // no periodic fire on the first life
      {2, 0, 13, 1, 1, 0, 2},
      {2, 9, 13, 4, 4, 0, 2},  // S/3 + 1 = 4 pairs
      {2, 0, 12, 1, 1, 0, 3},  // every 12th frame a random beam
      {1, 0, 7, 2, 1, 0, 2},   // kind 3, kind 0 at the player, kind 0 at random
      {1, 8, 7, 6, 3, 0, 2},   // S/4 + 1 = 3 triples
      {1, 0, 5, 2, 1, 0, 3},   // every 5th frame a beam
      {1, 0, 10, 2, 1, 1, 3},  // every 10th a splitting shot as well
  };
  for (const Case& c : cases) {
    ReleaseEntities();
    SetBoss(0, c.lives);
    shield_level = c.shield;
    std::vector<Shot*> v = FightAt(c.t);
    std::map<int, int> k = ByKind(v);
    EXPECT_EQ(k[0], c.kind0) << c.lives << "/" << c.shield << "/" << c.t;
    EXPECT_EQ(k[3], c.kind3) << c.lives << "/" << c.shield << "/" << c.t;
    EXPECT_EQ(k[5], c.kind5) << c.lives << "/" << c.shield << "/" << c.t;
    EXPECT_EQ(k[2], c.beams) << c.lives << "/" << c.shield << "/" << c.t;
  }
}

TEST_F(Meridian, PeriodicBeamsAndTheirCost) {
  // Two lives: a beam warning 24 frames and burning 8; the last life: 16 and 16. Both
  // cost four times the frame's twin-beam cost.
  struct Case {
    int lives, t, start, length;
  } cases[] = {{2, 24, 24, 8}, {1, 15, 16, 16}};
  for (const Case& c : cases) {
    ReleaseEntities();
    SetBoss(0, c.lives);
    shield_level = 30;
    std::vector<Shot*> v = FightAt(c.t);
    std::vector<Shot*> beams;
    for (Shot* s : v)
      if (s->type == 2) beams.push_back(s);
    ASSERT_EQ(beams.size(), 3u) << c.lives;
    EXPECT_EQ(beams[2]->beam_start, c.start);
    EXPECT_EQ(beams[2]->beam_length, c.length);
    EXPECT_EQ(beams[2]->shield_cost, 4 * beams[0]->shield_cost);
    EXPECT_EQ(beams[0]->shield_cost, beams[1]->shield_cost);
    EXPECT_LE(beams[0]->shield_cost, 7);  // (Rand() % 16) / 2
  }
}

TEST_F(Meridian, SpeedRisesOnlyOnTheLastLife) {
  // The player straight east and the heading east: the boss wanders c + 4 and is pulled
  // c + 2, all along x.
  PlacePlayer(CX + 200, CY);
  struct Case {
    int lives, step;
  } cases[] = {{3, 6}, {2, 6}, {1, 8}};
  for (const Case& c : cases) {
    SetBoss(0, c.lives);
    meridian_heading = 0;
    Fight();
    EXPECT_EQ(boss_x - CX, c.step) << c.lives;
    EXPECT_EQ(boss_y, CY) << c.lives;
  }
}

TEST_F(Meridian, HeadingIntoAWallTurnsUntilTheWayIsFree) {
  // The boss against the east wall (cells 118 inside, 119 wall), heading east.
  boss_x = 118 * 32 + 19;
  boss_y = CY;
  PlacePlayer(CX, CY);  // the pull goes west
  const int start_x = boss_x;
  int moved = 0;
  for (int frame = 0; frame < 200; frame++) {
    meridian_heading = 0;
    boss_x = start_x;
    boss_y = CY;
    Fight();
    ASSERT_EQ(BossSpotFree(boss_x, boss_y), 1) << frame;
    // The heading drifted by a whole number of 256ths of a radian, 0..63 of them a draw,
    // until it let the boss go.
    double drift = fabs(meridian_heading) * 256;
    EXPECT_NEAR(drift, floor(drift + 0.5), 1e-3) << frame;
    EXPECT_GT(drift, 0.5) << frame;
    moved += boss_x != start_x || boss_y != CY;
  }
  EXPECT_EQ(moved, 200);
}

TEST_F(Meridian, BoxedInOnEverySideStaysPut) {
  // No free spot anywhere: the search for a heading gives up and the boss stays.
  for (int cy = RY + 1; cy < RY + RH - 1; cy++)
    for (int cx = RX + 1; cx < RX + RW - 1; cx++) Solid(cx, cy);
  boss_x = 110 * 32 + 16;
  boss_y = 107 * 32 + 16;
  Fight();
  EXPECT_EQ(boss_x, 110 * 32 + 16);
  EXPECT_EQ(boss_y, 107 * 32 + 16);
}

TEST_F(Meridian, TrailGrowsWithTheBossAndQuiversWhileItStays) {
  SetBoss(0, 3);
  LookAt(CX, CY);
  DrawBoss();
  EXPECT_EQ(trail_len, 1);
  EXPECT_EQ(trail_x[0], CX);
  // Steps of 30 pixels push a new point each time, up to ten.
  for (int i = 1; i <= 12; i++) {
    boss_x = CX - 30 * i;
    DrawBoss();
    EXPECT_EQ(trail_len, std::min(i + 1, 10)) << i;
  }
  for (int k = 0; k < 10; k++) EXPECT_EQ(trail_x[k], CX - 30 * (12 - k)) << k;
  // A boss that stays near the newest point: the points only quiver.
  int ox[10], oy[10];
  memcpy(ox, trail_x, sizeof ox);
  memcpy(oy, trail_y, sizeof oy);
  boss_x += 16;
  DrawBoss();
  EXPECT_EQ(trail_len, 10);
  for (int k = 0; k < 10; k++) {
    EXPECT_LE(abs(trail_x[k] - ox[k]), 1) << k;
    EXPECT_LE(abs(trail_y[k] - oy[k]), 1) << k;
  }
}

TEST_F(Meridian, FlashTurnsTheHalosInsideOut) {
  SetBoss(0, 3);
  LookAt(CX, CY);
  // F = 255 when boss_flash / 3 is odd; the outer halo is F ^ 96, the inner one F.
  struct Case {
    int flash, outer, inner, after;
  } cases[] = {{40, 159, 255, 39}, {36, 96, 0, 35}, {0, 96, 0, 0}};
  for (const Case& c : cases) {
    ClearScreen(7);
    trail_len = 0;
    boss_x = CX;
    boss_flash = c.flash;
    int drawn = draw_count;
    DrawBoss();
    EXPECT_EQ(At(CX + 46, CY), c.outer) << c.flash;
    EXPECT_EQ(At(CX + 30, CY), c.inner) << c.flash;
    EXPECT_EQ(At(CX + 60, CY), 7) << c.flash;
    EXPECT_EQ(boss_flash, c.after) << c.flash;
    EXPECT_EQ(draw_count, drawn + 1);
  }
}

// ---- the pause after a hit ----

TEST_F(BossAttack, PauseAfterAHitAndMovingOn) {
  // boss_flash is 40 after a damaging hit and counts down once a frame. MERIDIAN
  // holds its fire until it is down to 15, ATARAXIA and MERODACH until 30; the
  // final boss never pauses.
  struct Case {
    int progress, lives, silent;
  } cases[] = {{0, 3, 24}, {1, 3, 9}, {2, 4, 9}, {3, 2, 0}};
  for (const Case& c : cases) {
    ReleaseEntities();
    SetBoss(c.progress, c.lives);
    fight_frames = 100;
    boss_flash = 40;
    int silent = 0, moved = 0;
    while (silent < 60) {
      int bx = boss_x, by = boss_y, ox = orb_x[0], oy = orb_y[0];
      if (!Fight().empty()) break;
      silent++;
      moved += bx != boss_x || by != boss_y || ox != orb_x[0] || oy != orb_y[0];
    }
    EXPECT_EQ(silent, c.silent) << c.progress;
    if (c.silent > 0) {
      EXPECT_GT(moved, 0) << c.progress;
    }
  }
}

// ---- ATARAXIA ----

TEST_F(Ataraxia, SatellitesGoTwoThreeFourAsLivesRunOut) {
  struct Case {
    int lives, satellites;
  } cases[] = {{3, 2}, {2, 3}, {1, 4}};
  for (const Case& c : cases) {
    SetBoss(1, c.lives);
    LookAt(CX, CY);
    // A one-pixel sheet marks where each satellite is drawn.
    SwapSprite(MarkerSheet(1, 1, 7, -1));
    DrawBoss();
    std::vector<std::pair<int, int>> sats = Find(7);
    ASSERT_EQ((int)sats.size(), c.satellites) << c.lives;
    for (auto& p : sats) EXPECT_NEAR(Distance(CX, CY, p.first, p.second), ring_radius, 2);
    if (c.satellites == 2) {
      // Opposite each other: their chain runs through the invisible centre.
      EXPECT_NEAR((sats[0].first + sats[1].first) / 2, CX, 1);
      EXPECT_NEAR((sats[0].second + sats[1].second) / 2, CY, 1);
    }
    ReleaseBossFightImages();
  }
}

TEST_F(Ataraxia, RingStaysWhenItWouldTouchAWall) {
  SetBoss(1, 3);
  LookAt(CX, CY);
  draw_count = 200;  // the breathing radius is well away from 64 here
  // A wall everywhere 32 pixels or more from the boss, except the boss's own cells.
  for (int cy = RY + 1; cy < RY + RH - 1; cy++)
    for (int cx = RX + 1; cx < RX + RW - 1; cx++)
      if (abs(cx * 32 + 16 - CX) > 48 || abs(cy * 32 + 16 - CY) > 48) Solid(cx, cy);
  ring_radius = 64;
  ring_angle = 0.5f;
  DrawBoss();
  EXPECT_EQ(ring_radius, 64);
  EXPECT_FLOAT_EQ(ring_angle, 0.5f);
}

TEST_F(Ataraxia, RingBreathesWithTheDrawCount) {
  // Radius 64 + 24 sin(draw_count / 80) over a free room, the quotient a real one;
  // the angle wobbles by at most 15/128 either way.
  SetBoss(1, 3);
  LookAt(CX, CY);
  struct Case {
    int draws;  // draw_count once this drawing has counted itself
  } cases[] = {{1}, {40}, {126}, {200}, {377}, {440}};
  for (const Case& c : cases) {
    draw_count = c.draws - 1;
    ring_angle = 1.0f;
    DrawBoss();
    EXPECT_EQ(ring_radius, (int)(64 + 24 * TableSin((float)c.draws / 80))) << c.draws;
    EXPECT_LE(fabs(ring_angle - 1.0), 15 / 128.0 + 1e-6) << c.draws;
  }
}

TEST_F(Ataraxia, SpeedsOfTheSprayAndTheScatter) {
  // The satellite's spray flies at (Rand() % 16) / 10 + 7, the centre's scatter at
  // (Rand() % 16) / 10 + 3: tenths, not whole numbers.
  SetBoss(1, 3);
  shield_level = 30;
  float aim = AimAtPlayer(CX, CY);
  std::vector<Shot*> v = FightAt(28 * 3 + 1);  // A1 on frame 1 of its 28
  int spray = 0, scatter = 0, tenths = 0;
  for (Shot* s : v) {
    if (s->type != 0) continue;
    bool from_spray = s->angle == aim && s->speed >= 7.0f;
    float base = from_spray ? 7.0f : 3.0f;
    bool found = false;
    for (int r = 0; r < 16; r++) {
      float want = from_spray ? (float)(r / 10.0 + 7) : (float)r / 10.0f + 3.0f;
      if (s->speed == want) found = true;
    }
    EXPECT_TRUE(found) << s->speed;
    tenths += s->speed != floorf(s->speed);
    (from_spray ? spray : scatter)++;
    EXPECT_GE(s->speed, base);
  }
  EXPECT_EQ(spray, 30 / 2 + 1);
  EXPECT_EQ(scatter, 2 + 30 / 4);
  EXPECT_GT(tenths, (spray + scatter) / 2);
}

TEST_F(Ataraxia, WallOfBeamsComesOnTheLastFrameOfItsPeriod) {
  struct Case {
    int lives, shield, t, beams;
  } cases[] = {
      {3, 0, 249, 2}, {3, 0, 248, 0}, {3, 0, 499, 2}, {3, 0, 250, 0},
      {2, 0, 199, 2}, {2, 0, 249, 0}, {1, 0, 149, 2}, {1, 0, 199, 0},
      {1, 30, 149, 12},  // S/3 + 2
  };
  for (const Case& c : cases) {
    ReleaseEntities();
    SetBoss(1, c.lives);
    shield_level = c.shield;
    float aim = AimAtPlayer(CX, CY);
    std::vector<Shot*> v = FightAt(c.t);
    int wall = 0;
    for (Shot* s : v) {
      if (s->type != 2 || s->beam_length != 5) continue;
      wall++;
      EXPECT_FLOAT_EQ(s->angle, aim);
      EXPECT_GE(s->beam_start, 15);
      EXPECT_LE(s->beam_start, 30);
      EXPECT_EQ(s->shield_cost, c.shield / 3 + 1);
      EXPECT_NEAR(Distance(boss_x, boss_y, (int)s->x, (int)s->y), 20, 2);
    }
    EXPECT_EQ(wall, c.beams) << c.lives << " lives, frame " << c.t;
  }
}

TEST_F(Ataraxia, RowsThatComeWithFewerLives) {
  // The centre's scatter (E + S/4 kind-0 shots), the second life's splitting shot every
  // 20th frame and its kind-3 spray from every satellite, the beams from every satellite
  // on two lives or fewer.
  struct Case {
    int lives, shield, t;
    int kind0, kind3, kind5, beams;
  } cases[] = {
      {3, 0, 2, 2, 0, 0, 0},   {3, 8, 2, 4, 0, 0, 0},  {2, 0, 2, 3, 3, 0, 0},
      {2, 0, 21, 3, 3, 1, 0},  {2, 6, 3, 4, 6, 0, 0},  {2, 0, 51, 3, 3, 0, 3},
      {1, 0, 21, 4, 0, 0, 4},  {1, 0, 22, 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ReleaseEntities();
    SetBoss(1, c.lives);
    shield_level = c.shield;
    std::map<int, int> k = ByKind(FightAt(c.t));
    EXPECT_EQ(k[0], c.kind0) << c.lives << "/" << c.shield << "/" << c.t;
    EXPECT_EQ(k[3], c.kind3) << c.lives << "/" << c.shield << "/" << c.t;
    EXPECT_EQ(k[5], c.kind5) << c.lives << "/" << c.shield << "/" << c.t;
    EXPECT_EQ(k[2], c.beams) << c.lives << "/" << c.shield << "/" << c.t;
  }
}

TEST_F(Ataraxia, SprayFromOneSatelliteInTurn) {
  // Every 6L + 10 frames, one satellite after the other: S/2 + 1 kind-0 shots toward
  // the player and one kind-4 shot from the satellite itself.
  SetBoss(1, 2);
  shield_level = 4;
  float aim = AimAtPlayer(CX, CY);
  std::vector<Shot*> v = FightAt(22 * 2 + 1);
  std::vector<Shot*> spray;
  Shot* core = nullptr;
  for (Shot* s : v) {
    if (s->type == 0 && s->angle == aim) spray.push_back(s);
    if (s->type == 4) core = s;
  }
  ASSERT_EQ(spray.size(), 3u);
  ASSERT_NE(core, nullptr);
  EXPECT_FLOAT_EQ(core->speed, 10.0f);
  for (Shot* s : spray) {
    EXPECT_GE(s->speed, 7.0f);
    EXPECT_LE(s->speed, 8.5f);
    EXPECT_LE(Distance((int)core->x, (int)core->y, (int)s->x, (int)s->y), 50);
  }
  // Satellite (45 / 22) % 3 = 2.
  int sx = (int)(boss_x + TableCos((float)(2 * (2 * M_PI / 3) + ring_angle)) * ring_radius);
  EXPECT_NEAR(core->x, sx, 1);
}

// ---- MERODACH ----

TEST_F(Merodach, BodyNeverMoves) {
  SetBoss(2, 4);
  for (int i = 0; i < 80; i++) {
    if (i == 40) boss_lives = 1;
    Fight();
    ASSERT_EQ(boss_x, CX);
    ASSERT_EQ(boss_y, CY);
  }
}

TEST_F(Merodach, EachOrbStepsEveryNthFrame) {
  // Orbs more than 199 pixels apart do not push each other.
  const int px[4] = {CX - 220, CX + 220, CX - 220, CX + 220};
  const int py[4] = {CY - 140, CY - 140, CY + 140, CY + 140};
  for (int n = 2; n <= 4; n++) {
    SetBoss(2, n);
    for (int i = 0; i < 4; i++) {
      orb_x[i] = px[i];
      orb_y[i] = py[i];
    }
    for (int t = 9; t < 9 + 2 * n; t++) {
      int ox[4], oy[4];
      memcpy(ox, orb_x, sizeof ox);
      memcpy(oy, orb_y, sizeof oy);
      FightAt(t);
      for (int j = 0; j < n; j++) {
        int d = Distance(ox[j], oy[j], orb_x[j], orb_y[j]);
        if (t % n == j) {
          EXPECT_GE(d, 2) << n << " orbs, frame " << t << ", orb " << j;
          EXPECT_LE(d, 5) << n << " orbs, frame " << t << ", orb " << j;
        } else {
          EXPECT_EQ(d, 0) << n << " orbs, frame " << t << ", orb " << j;
        }
      }
    }
  }
}

TEST_F(Merodach, LastOrbStepsEveryFrameAndDriftsDownRight) {
  SetBoss(2, 1);
  orb_x[0] = CX - 150;
  orb_y[0] = CY - 100;
  for (int t = 1; t <= 6; t++) {
    int ox = orb_x[0], oy = orb_y[0];
    FightAt(t);
    // Four pixels along the heading it has after this frame's turns, plus (+2, +2).
    EXPECT_EQ(orb_x[0], (int)(ox + 4 * TableCos(orb_angle[0]) + 2.0f)) << t;
    EXPECT_EQ(orb_y[0], (int)(oy + 4 * TableSin(orb_angle[0]) + 2.0f)) << t;
  }
}

TEST_F(Merodach, OrbsCloseTogetherPushApartEveryFrame) {
  SetBoss(2, 2);
  orb_x[0] = CX - 50;
  orb_x[1] = CX + 50;
  orb_y[0] = orb_y[1] = CY;
  // Frame 1: orb 0 does not step, but is pushed 2 pixels away from orb 1.
  FightAt(1);
  EXPECT_EQ(orb_x[0], CX - 52);
  EXPECT_EQ(orb_y[0], CY);
  // Orbs at Distance 199 still push; at 200 they do not.
  int near = 0, far = 0;
  for (int g = 150; g < 250; g++) {
    if (Distance(0, 0, g, 0) <= 199) near = g;
    if (Distance(0, 0, g, 0) >= 200 && far == 0) far = g;
  }
  ASSERT_EQ(Distance(0, 0, near, 0), 199);
  struct Case {
    int gap, moved;
  } cases[] = {{near, 1}, {far, 0}};
  for (const Case& c : cases) {
    orb_x[0] = CX - 100;
    orb_x[1] = CX - 100 + c.gap;
    orb_y[0] = orb_y[1] = CY;
    FightAt(3);
    EXPECT_EQ(orb_x[0] != CX - 100, c.moved == 1) << c.gap;
  }
}

TEST_F(Merodach, OrbNeverEntersAWall) {
  SetBoss(2, 1);
  // The lone orb tucked into the north-west corner, the player beyond the wall.
  orb_x[0] = (RX + 1) * 32 + 13;
  orb_y[0] = (RY + 1) * 32 + 13;
  PlacePlayer(CX, CY);
  player_x = (RX - 5) * 32;
  player_y = (RY - 5) * 32;
  for (int t = 1; t <= 100; t++) {
    FightAt(t);
    ASSERT_EQ(BossSpotFree(orb_x[0], orb_y[0]), 1) << t;
  }
}

TEST_F(Merodach, OrbWithNoFreeSpotStaysAfterItsTries) {
  // Walls all round: every candidate fails, and after the tenth failure the orb stays.
  for (int cy = RY + 1; cy < RY + RH - 1; cy++)
    for (int cx = RX + 1; cx < RX + RW - 1; cx++) Solid(cx, cy);
  for (int n : {1, 2}) {
    SetBoss(2, n);
    int ox[4], oy[4];
    memcpy(ox, orb_x, sizeof ox);
    memcpy(oy, orb_y, sizeof oy);
    for (int t = 1; t <= 4; t++) FightAt(t);
    for (int j = 0; j < n; j++) {
      EXPECT_EQ(orb_x[j], ox[j]) << n << " orbs, orb " << j;
      EXPECT_EQ(orb_y[j], oy[j]) << n << " orbs, orb " << j;
    }
  }
}

TEST_F(Merodach, BodyVolleyCounts) {
  // Every step with volley_count % (n - S/6 + 6) == 0 fires: 24 steps a frame.
  struct Case {
    int orbs, shield, start, shots, kind, reach;
  } cases[] = {
      {4, 0, 0, 3, 0, 8},    // % 10: steps 0, 10, 20
      {4, 0, 5, 2, 0, 8},    // 10, 20
      {3, 0, 0, 3, 0, 8},    // % 9
      {2, 0, 0, 3, 4, 24},   // % 8, kind 4 from 24 pixels out
      {1, 30, 0, 12, 4, 24}, // % 2: every other step
      {1, 30, 1, 12, 4, 24},
      {4, 30, 0, 5, 0, 8},   // % 5: 0, 5, ..., 20
  };
  for (const Case& c : cases) {
    ReleaseEntities();
    SetBoss(2, c.orbs);
    shield_level = c.shield;
    volley_count = c.start;
    std::vector<Shot*> v = FightAt(1);
    EXPECT_EQ(volley_count, c.start + 24);
    float speed = c.kind == 0 ? 5.0f : 12.0f;
    int n = 0;
    for (Shot* s : v) {
      if (s->type != c.kind || s->speed != speed) continue;
      n++;
      EXPECT_NEAR(Distance(CX, CY, (int)s->x, (int)s->y), c.reach, 2);
    }
    EXPECT_EQ(n, c.shots) << c.orbs << " orbs, S " << c.shield << ", from " << c.start;
  }
}

TEST_F(Merodach, CrossBeamsOnlyFromThreeOrbsDown) {
  struct Case {
    int orbs, beams;
  } cases[] = {{4, 0}, {3, 4}, {2, 4}, {1, 4}};
  for (const Case& c : cases) {
    ReleaseEntities();
    SetBoss(2, c.orbs);
    shield_level = 14;
    std::vector<Shot*> v = FightAt(5);
    std::vector<Shot*> beams;
    for (Shot* s : v)
      if (s->type == 2) beams.push_back(s);
    ASSERT_EQ((int)beams.size(), c.beams) << c.orbs;
    int i = 1 % c.orbs;  // (t / 5) % n
    float a = orb_angle[i];
    for (int k = 0; k < c.beams; k++) {
      EXPECT_EQ((int)beams[k]->x, orb_x[i]);
      EXPECT_EQ((int)beams[k]->y, orb_y[i]);
      EXPECT_NEAR(AngleGap(beams[k]->angle, a + k * M_PI / 2), 0, 1e-5) << k;
      EXPECT_EQ(beams[k]->beam_start, 1);
      EXPECT_EQ(beams[k]->beam_length, 10);
      EXPECT_FLOAT_EQ(beams[k]->turn, 0.05f);
      EXPECT_EQ(beams[k]->shield_cost, 14 / 7 - c.orbs + 3);
    }
  }
  // Not on the frames between.
  ReleaseEntities();
  SetBoss(2, 3);
  EXPECT_EQ(CountKind(FightAt(6), 2), 0);
}

TEST_F(Merodach, OrbShots) {
  // Even frames: orb t % n along its heading; odd frames: orb (t + 2) % n at the player.
  // Each from 8 pixels along the orb's heading, kind 0, speed 10.
  SetBoss(2, 3);
  for (int t = 4; t <= 5; t++) {
    std::vector<Shot*> v = FightAt(t);
    ASSERT_FALSE(v.empty());
    Shot* s = v[0];
    int i = t % 2 == 0 ? t % 3 : (t + 2) % 3;
    EXPECT_EQ(s->type, 0);
    EXPECT_FLOAT_EQ(s->speed, 10.0f);
    EXPECT_FLOAT_EQ(s->angle, t % 2 == 0 ? orb_angle[i] : AimAtPlayer(orb_x[i], orb_y[i])) << t;
    EXPECT_EQ((int)s->x, (int)(orb_x[i] + 8 * TableCos(orb_angle[i]))) << t;
  }
  // The last orb: kind-3 shots at frames with t % 30 < S.
  ReleaseEntities();
  SetBoss(2, 1);
  shield_level = 5;
  EXPECT_EQ(CountKind(FightAt(34), 3), 1);
  EXPECT_EQ(CountKind(FightAt(35), 3), 0);
}

TEST_F(Merodach, TentacleWalksEndWithinTwelvePixelsOfTheirOrbs) {
  SetBoss(2, 4);
  LookAt(CX, CY);
  // The centre of the tentacle cell (column 32) marks every step of a walk.
  SDL_Surface* sheet = MarkerSheet(64, 64, 0, 0);
  Poke(sheet, 48, 16, 7);
  SwapSprite(sheet);
  struct Case {
    int dx[4], dy[4];
  } cases[] = {
      {{90, -90, -90, 90}, {90, 90, -90, -90}},      // where a fight starts
      {{-90, 90, 90, -90}, {-90, -90, 90, 90}},      // each behind its start heading
      {{0, -13, 140, 20}, {-13, 0, 100, -100}},      // right beside the body, and far
      {{14, 30, -140, 0}, {0, 0, 0, 100}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; i++) {
      orb_x[i] = CX + c.dx[i];
      orb_y[i] = CY + c.dy[i];
    }
    ClearScreen(0);
    DrawBoss();
    std::vector<std::pair<int, int>> steps = Find(7);
    for (int i = 0; i < 4; i++) {
      int nearest = 1 << 30;
      for (auto& p : steps)
        nearest = std::min(nearest, Distance(p.first, p.second, orb_x[i], orb_y[i]));
      if (Distance(CX, CY, orb_x[i], orb_y[i]) > 12) {
        EXPECT_LE(nearest, 12) << "orb at " << c.dx[i] << "," << c.dy[i];
      }
    }
  }
}

TEST_F(Merodach, FlashShowsTheSecondRowOfTheSheet) {
  SetBoss(2, 1);
  LookAt(CX, CY);
  // The body cell's centre is 5 in row 0 and 6 in row 32.
  SDL_Surface* sheet = MarkerSheet(64, 64, 0, 0);
  Poke(sheet, 16, 16, 5);
  Poke(sheet, 16, 48, 6);
  SwapSprite(sheet);
  struct Case {
    int flash, shown;
  } cases[] = {{0, 5}, {40, 6}, {37, 5}};
  for (const Case& c : cases) {
    boss_flash = c.flash;
    DrawBoss();
    EXPECT_EQ(At(CX, CY), c.shown) << c.flash;
  }
}

}  // namespace
