// HALDOR VOSKEL in the centre room: its phases by life and hit points, the knife
// variant's passes and sweeping form, the edge beams, its look, the defeat sequence,
// and the setting up of the final arena.
#include <stdio.h>

#include <vector>

#include "test_bossfight_fixture.h"
#include "rng.h"

namespace {

class FinalArena : public BossRoom {
 protected:
  // Room 0 as the generator makes it: cells 246..265 x 249..263.
  static constexpr int AX = (2 * 246 + 20) * 16, AY = (2 * 249 + 15) * 16;  // 8192, 8208

  void SetUp() override {
    BossRoom::SetUp();
    MakeTestRoom(0, 246, 249, 20, 15, ROOM_BOSS, 0, 0);
    rooms[0].visited = 1;
    boss_room = 0;
    SetFinal(2, 1000, false);
    PlacePlayer(AX + 150, AY + 60);
  }

  void SetFinal(int lives, int hp, bool knife) {
    shield_level = knife ? 30 : 0;
    boss_progress = 3;
    boss_lives = lives;
    boss_hp = hp;
    boss_x = AX;
    boss_y = AY;
    InitBossPattern();
  }

  // A monster record standing in room r.
  Monster* AddMonster(int r) {
    Monster* m = NewMonsterRecord();
    m->room = r;
    m->x = (2 * rooms[r].x + rooms[r].w) * 16;
    m->y = (2 * rooms[r].y + rooms[r].h) * 16;
    m->max_hits = 1;
    m->next = monsters;
    monsters = m;
    rooms[r].enemy_count++;
    monster_total++;
    return m;
  }
};

using FinalBoss = FinalArena;
using FinalDefeat = FinalArena;
using FinalRoomSetup = FinalArena;

// What one pass of each phase fires at fight frame 2, by shot kind; 6 is the sweeping form.
std::map<int, int> Signature(int phase, int passes) {
  static const std::map<int, int> sig[7] = {
      {{0, 12}}, {{0, 8}, {7, 6}}, {{0, 4}, {8, 2}}, {{8, 3}}, {{8, 2}}, {{0, 7}, {3, 7}},
      {{0, 24}, {7, 20}}};
  std::map<int, int> m;
  for (auto& kv : sig[phase]) m[kv.first] = kv.second * (phase == 6 ? 1 : passes);
  return m;
}

TEST_F(FinalBoss, PhaseFollowsLivesAndHitPoints) {
  struct Case {
    bool knife;
    int lives, hp, phase;
  } cases[] = {
      {false, 2, 1000, 0}, {false, 2, 668, 0}, {false, 2, 667, 1}, {false, 2, 334, 1},
      {false, 2, 333, 2},  {false, 2, 1, 2},   {false, 1, 1000, 3}, {false, 1, 668, 3},
      {false, 1, 667, 4},  {false, 1, 333, 5}, {false, 1, 0, 5},
      {true, 3, 1000, 0},  {true, 3, 668, 0},  {true, 3, 667, 1},  {true, 3, 333, 2},
      {true, 2, 1000, 3},  {true, 2, 667, 4},  {true, 2, 333, 5},
      {true, 1, 1000, 6},  {true, 1, 100, 6},  // the sweeping form
  };
  for (const Case& c : cases) {
    ReleaseEntities();
    SetFinal(c.lives, c.hp, c.knife);
    std::map<int, int> got = ByKind(FightAt(2));
    EXPECT_EQ(got, Signature(c.phase, c.knife ? 3 : 1))
        << (c.knife ? "knife, " : "") << c.lives << " lives, " << c.hp << " hp";
  }
}

TEST_F(FinalBoss, KnifeRunsThreePassesWithThreeHeadings) {
  SetFinal(3, 333, true);  // phase 2
  std::vector<Shot*> v = FightAt(2);
  double spin = M_PI * 2 / 33;
  std::vector<Shot*> sturdy;
  for (Shot* s : v)
    if (s->type == 8) sturdy.push_back(s);
  ASSERT_EQ(sturdy.size(), 6u);
  // Pass p fires (8, H_p + spin) at 10 and at 5 (both x 1.2 in the knife fight).
  EXPECT_FLOAT_EQ(sturdy[0]->angle, (float)(final_heading + spin));
  for (int p = 0; p < 3; p++) {
    EXPECT_FLOAT_EQ(sturdy[2 * p]->speed, (float)(10.0f * 1.2));
    EXPECT_FLOAT_EQ(sturdy[2 * p + 1]->speed, (float)(5.0f * 1.2));
    EXPECT_EQ(sturdy[2 * p]->angle, sturdy[2 * p + 1]->angle);
    EXPECT_EQ(sturdy[2 * p]->sturdy, 1);
  }
  // H grows by (Rand() % 16) * 0.125 - 0.1 after each pass.
  for (int p = 1; p < 3; p++) {
    double step = sturdy[2 * p]->angle - sturdy[2 * p - 2]->angle;
    double k = (step + 0.1) / 0.125;
    EXPECT_NEAR(k, floor(k + 0.5), 1e-4) << p;
    EXPECT_GE(k, -1e-4) << p;
    EXPECT_LE(k, 15 + 1e-4) << p;
  }
}

TEST_F(FinalBoss, PassHeadingIsAnAngleKeptInSinglePrecision) {
  // Phase 2 on the frames with t % 4 == 2: each pass fires (8, H + spin) twice, then four
  // kind-0 shots at H + k pi/6 + spin. H is a float: after each pass it takes the sum
  // H + (Rand() % 16) * 0.125 - 0.1, formed in double and stored back as a float.
  for (int t = 2; t < 200; t += 4) {
    ReleaseEntities();
    SetFinal(3, 333, true);
    std::vector<Shot*> v = FightAt(t);
    ASSERT_EQ(v.size(), 18u) << t;
    double spin = M_PI * t / 33;
    float h = final_heading;
    for (int p = 0; p < 3; p++) {
      const Shot* const* pass = &v[6 * p];
      if (p > 0) {
        // The step drawn after the previous pass, read back from the two headings.
        int k = (int)floor((pass[0]->angle - v[6 * p - 6]->angle + 0.1) / 0.125 + 0.5);
        ASSERT_GE(k, 0) << t;
        ASSERT_LE(k, 15) << t;
        h += k * 0.125 - 0.1;
      }
      EXPECT_EQ(pass[0]->angle, (float)(h + spin)) << "frame " << t << ", pass " << p;
      EXPECT_EQ(pass[1]->angle, (float)(h + spin)) << "frame " << t << ", pass " << p;
      for (int q = 0; q < 4; q++)
        EXPECT_EQ(pass[2 + q]->angle, (float)(h + q * M_PI / 6 + spin))
            << "frame " << t << ", pass " << p << ", shot " << q;
    }
  }
}

TEST_F(FinalBoss, PhaseFiveFirstVolleyDirections) {
  SetFinal(1, 100, false);
  std::vector<Shot*> v = FightAt(2);
  double base = final_heading + M_PI * 2 / 33;
  // Kind 0: two shots on H + spin, H + pi/2 + spin and H + pi + spin, one on H + 3pi/2
  // + spin. Kind 3 the same turned by pi/4.
  for (int kind : {0, 3}) {
    int on[4] = {0, 0, 0, 0};
    for (Shot* s : v) {
      if (s->type != kind) continue;
      int hits = 0;
      for (int q = 0; q < 4; q++)
        if (AngleGap(s->angle, base + (kind == 3 ? M_PI / 4 : 0) + q * M_PI / 2) < 1e-4) {
          on[q]++;
          hits++;
        }
      EXPECT_EQ(hits, 1);
      // Each shot starts 12 pixels out along its own direction.
      EXPECT_EQ((int)s->x, (int)(boss_x + 12 * TableCos(s->angle)));
      EXPECT_EQ((int)s->y, (int)(boss_y + 12 * TableSin(s->angle)));
    }
    EXPECT_EQ(on[0], 2) << kind;
    EXPECT_EQ(on[1], 2) << kind;
    EXPECT_EQ(on[2], 2) << kind;
    EXPECT_EQ(on[3], 1) << kind;
  }
}

TEST_F(FinalBoss, HomingWindows) {
  // The signal goes on a few frames before each ring and off as the ring is fired, so
  // the ring's kind-7 shots start straight.
  struct Case {
    int lives, hp, from, to, ring_at, ring_shots;
    std::vector<int> on;  // frames after which the signal is on
  } cases[] = {
      {2, 500, 86, 94, -1, 0, {88, 89, 90, 91}},                  // phase 1
      {1, 1000, 43, 51, 49, 60, {45, 46, 47, 48}},                // phase 3
      {1, 500, 93, 101, 99, 240, {95, 96, 97, 98}},               // phase 4
  };
  for (const Case& c : cases) {
    ReleaseEntities();
    SetFinal(c.lives, c.hp, false);
    home_signal = 0;
    for (int t = c.from; t <= c.to; t++) {
      std::vector<Shot*> v = FightAt(t);
      bool on = std::find(c.on.begin(), c.on.end(), t) != c.on.end();
      EXPECT_EQ(home_signal, on ? 1 : 0) << c.lives << "/" << c.hp << " frame " << t;
      if (t == c.ring_at) {
        int ring = 0;
        for (Shot* s : v) ring += s->type == 7 && s->sturdy == 1;
        EXPECT_EQ(ring, c.ring_shots) << t;
      }
    }
  }
}

TEST_F(FinalBoss, EdgeBeamsRunAlongTheArenaSides) {
  struct Case {
    int lives, hp, t, x, y, start, length;
    float turn;
    double extra;
  } cases[] = {
      // Phase 4, t % 10 == 3: side (t / 10) % 4.
      {1, 500, 3, (int)(7904 + 576 * (3 / 49.0f)), 8000, 8, 2, 0, 0},
      {1, 500, 13, (int)(8480 - 576 * (13 / 49.0f)), 8416, 8, 2, 0, 0},
      {1, 500, 23, 7904, (int)(8000 + 416 * (23 / 49.0f)), 8, 2, 0, 0},
      {1, 500, 33, 8480, (int)(8416 - 416 * (33 / 49.0f)), 8, 2, 0, 0},
      {1, 500, 43, (int)(7904 + 576 * (43 / 49.0f)), 8000, 8, 2, 0, 0},
      {1, 500, 53, (int)(8480 - 576 * (3 / 49.0f)), 8416, 8, 2, 0, 0},
      // Phase 5, t % 8 == 7: side (t / 8) % 4, turned 0.18 further.
      {1, 100, 7, (int)(7904 + 576 * (7 / 49.0f)), 8000, 5, 5, 0.03f, -0.18},
      {1, 100, 15, (int)(8480 - 576 * (15 / 49.0f)), 8416, 5, 5, 0.03f, -0.18},
  };
  for (const Case& c : cases) {
    for (int shield : {0, 12}) {
      ReleaseEntities();
      SetFinal(c.lives, c.hp, false);
      shield_level = shield;
      std::vector<Shot*> beams;
      for (Shot* s : FightAt(c.t))
        if (s->type == 2) beams.push_back(s);
      ASSERT_EQ(beams.size(), 1u) << c.t;
      Shot* b = beams[0];
      EXPECT_EQ((int)b->x, c.x) << c.t;
      EXPECT_EQ((int)b->y, c.y) << c.t;
      EXPECT_EQ(b->beam_start, c.start);
      EXPECT_EQ(b->beam_length, c.length);
      EXPECT_FLOAT_EQ(b->turn, c.turn);
      EXPECT_EQ(b->shield_cost, c.start == 8 ? shield / 2 + 1 : shield / 3 + 1);
      // Aimed at the player give or take: -0.1 + (0..15) * 0.125.
      double k = (b->angle - c.extra - (AimAtPlayer(c.x, c.y) - 0.1)) / 0.125;
      EXPECT_NEAR(k, floor(k + 0.5), 1e-3) << c.t;
      EXPECT_GE(k, -1e-3);
      EXPECT_LE(k, 15 + 1e-3);
    }
  }
}

TEST_F(FinalBoss, MovesAlongItsHeadingOrTurnsAway) {
  struct Case {
    bool knife;
    int step;
  } cases[] = {{false, 4}, {true, 5}};
  for (const Case& c : cases) {
    SetFinal(2, 1000, c.knife);
    final_heading = 0;
    float aim = AimAtPlayer(AX, AY);
    FightAt(2);
    EXPECT_EQ(boss_x, AX + c.step);
    EXPECT_EQ(boss_y, AY);
    EXPECT_FLOAT_EQ(final_heading, TurnToward(0, aim, 0.3f));
  }
  // A wall just ahead: the boss's box reaches x 8222, four pixels on it would reach the
  // solid cell from 8224. The boss stays and turns.
  SetFinal(2, 1000, false);
  boss_x = 8216;
  Solid(257, AY / 32);
  final_heading = 0;
  FightAt(2);
  EXPECT_EQ(boss_x, 8216);
  EXPECT_EQ(boss_y, AY);
}

TEST_F(FinalBoss, SweepingFormChasesItsFigure) {
  // Where the figure is at frame t with hit points hp, from the room's rectangle.
  auto target = [](int t, int hp, int* x, int* y) {
    const Room& r = rooms[0];
    float T = (float)t / 30.0f;
    float ax = (float)(1.33 - hp / 1200.0), ay = (float)(0.7 + hp / 1500.0);
    *x = (int)((0.5f * TableSin(ax * T) + 0.5f) * (float)(32 * r.w - 128)) + 32 * r.x + 64;
    *y = (int)((0.5f * TableCos(ay * T) + 0.5f) * (float)(32 * r.h - 128)) + 32 * r.y + 64;
  };
  int tx, ty;
  // Close to the target: it jumps there, wall or no wall.
  SetFinal(1, 700, true);
  target(40, 700, &tx, &ty);
  Solid(tx / 32, ty / 32);
  boss_x = tx + 8;
  boss_y = ty;
  FightAt(40);
  EXPECT_EQ(boss_x, tx);
  EXPECT_EQ(boss_y, ty);
  // Far from it: 24 pixels toward it (after its usual step of 5).
  SetFinal(1, 300, true);
  target(300, 300, &tx, &ty);
  boss_x = tx > AX ? tx - 200 : tx + 200;
  boss_y = ty;
  FightAt(300);
  double d = hypot(boss_x - tx, boss_y - ty);
  EXPECT_GE(d, 200 - 24 - 5 - 1);
  EXPECT_LE(d, 200 - 24 + 5 + 1);
  // Its fire: 24 kind-0 shots every frame; 20 slow kind-7 shots except on the last frame
  // of every 50, when the homing goes on; homing throughout every fourth 50-frame block.
  struct Case {
    int t, home, kind7;
  } cases[] = {{2, 0, 20}, {49, 1, 0}, {151, 1, 20}, {199, 1, 0}, {201, 0, 20}};
  for (const Case& c : cases) {
    ReleaseEntities();
    SetFinal(1, 1000, true);
    std::map<int, int> k = ByKind(FightAt(c.t));
    EXPECT_EQ(home_signal, c.home) << c.t;
    EXPECT_EQ(k[7], c.kind7) << c.t;
    EXPECT_EQ(k[0], 24) << c.t;
  }
}

TEST_F(FinalBoss, LookAndFlash) {
  LookAt(AX, AY);
  // Outer disc 192..255 and inner disc 0..63; a flash inverts both.
  struct Case {
    int flash, outer_lo, inner_lo;
  } cases[] = {{0, 192, 0}, {40, 0, 192}};
  for (const Case& c : cases) {
    for (int i = 0; i < 20; i++) {
      boss_flash = c.flash;
      DrawBoss();
      int outer = At(AX + 56, AY), inner = At(AX - 40, AY);
      EXPECT_GE(outer, c.outer_lo);
      EXPECT_LE(outer, c.outer_lo + 63);
      EXPECT_GE(inner, c.inner_lo);
      EXPECT_LE(inner, c.inner_lo + 63);
    }
  }
}

// ---- the defeat ----

TEST_F(FinalDefeat, BlastSealFadeAndEnding) {
  for (int wuss : {0, 1}) {
    ReleaseEntities();
    monsters_killed = monster_total = 0;
    MakeTestRoom(2, 200, 200, 6, 6, ROOM_NORMAL, 0, 3);
    for (int i = 0; i < 3; i++) AddMonster(2);
    Monster* guard = AddMonster(0);  // in the arena, not a normal room
    wuss_mode = wuss;
    circuit_charge = 300;
    boss_state = BOSS_BEATEN;
    ending_pending = 0;
    FinalBossDefeated();
    EXPECT_EQ(boss_state, 4);
    EXPECT_EQ(circuit_charge, 0);
    EXPECT_EQ(ending_timer, wuss ? 2000 : 0);
    // The blast: 128 frames of a thinning black ring.
    int frames = 0;
    while (blast_left > 0 && frames < 1000) {
      FinalBossDefeated();
      frames++;
    }
    EXPECT_EQ(frames, 128) << wuss;
    EXPECT_EQ(blast_radius, 4 + 4 * 128);
    // The Divine Seal: 220 frames, none in wuss mode.
    frames = 0;
    while (ending_timer <= 219 && frames < 1000) {
      int t = ending_timer;
      float before = seal_angle;
      FinalBossDefeated();
      frames++;
      if (t == 110) {
        EXPECT_EQ(circuit_charge, (int)(500 * 0.75 * 110 / 220));
      }
      if (t == 5) {
        EXPECT_NEAR(seal_angle, before - 0.025 + 5 * 0.01 + 0.03, 1e-5);
      }
      // The last cull comes with frame 200.
      int dead = 0;
      for (Monster* m = monsters; m; m = m->next) dead += m->delete_me;
      EXPECT_EQ(dead, t < 200 ? 0 : 3) << t;
    }
    EXPECT_EQ(frames, wuss ? 0 : 220);
    EXPECT_EQ(boss_state, 4);
    EXPECT_EQ(guard->delete_me, 0);
    EXPECT_EQ(monsters_killed, wuss ? 0 : 3);
    // The fade: one state every four frames, 76 frames up to 23.
    frames = 0;
    while (boss_state < 23 && frames < 1000) {
      FinalBossDefeated();
      frames++;
      EXPECT_EQ(circuit_charge, 0);
    }
    EXPECT_EQ(frames, 76) << wuss;
    EXPECT_EQ(ending_pending, 0);
    // The end: the ending sequence, or in wuss mode the closing picture for good.
    ClearScreen(0);
    FinalBossDefeated();
    EXPECT_EQ(ending_pending, wuss ? 0 : 1);
    if (wuss) {
      ASSERT_NE(ending_picture, nullptr);
      SDL_Surface* pic = ending_picture;
      int same = 0;
      for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
          same += *Pixel(x, y) == ((Uint8*)pic->pixels)[y * pic->pitch + x];
      EXPECT_EQ(same, SCREEN_W * SCREEN_H);
      FinalBossDefeated();
      EXPECT_EQ(ending_picture, pic);  // loaded once
      EXPECT_EQ(ending_pending, 0);
    }
    EXPECT_EQ(boss_state, 23);
  }
}

// ---- the final arena ----

TEST_F(FinalRoomSetup, WallsOffUnvisitedRoomsAndFreesTheirDoors) {
  // Room 1 (visited) holds the seal; room 2 (not visited) has doors whose partner cells
  // lie in the top wall of room 0, one for each door code a neighbour can show.
  MakeTestRoom(1, 266, 250, 6, 6, ROOM_NORMAL, 0, 9);
  rooms[1].visited = 1;
  MakeTestRoom(2, 250, 243, 6, 6, ROOM_NORMAL, 0, 1);
  room_table.final_room = 1;
  struct Case {
    int code, wall;
  } cases[] = {
      {TILE_DOOR_S, TILE_WALL_S},        {TILE_DOOR_N, TILE_WALL_N},
      {TILE_DOOR_E, TILE_WALL_E},        {TILE_DOOR_W, TILE_WALL_W},
      {TILE_SEALED_S, TILE_WALL_S},      {TILE_SEALED_N, TILE_WALL_N},
      {TILE_SEALED_E, TILE_WALL_E},      {TILE_SEALED_W, TILE_WALL_W},
      {TILE_BOSS_DOOR_S, TILE_WALL_S},   {TILE_BOSS_DOOR_N, TILE_WALL_N},
      {TILE_BOSS_DOOR_E, TILE_WALL_E},   {TILE_BOSS_DOOR_W, TILE_WALL_W},
  };
  int n = 0;
  for (const Case& c : cases) {
    int x = 248 + n++;
    set_cell(x, 249, c.code, 0);
    AddDoor(2, x, 248, x, 249, 0);
    AddDoor(0, x, 249, x, 248, 2);
  }
  // Visited rooms keep their doors: one between rooms 0 and 1.
  set_cell(265, 252, TILE_DOOR_E, 0);
  set_cell(266, 252, TILE_DOOR_W, 1);
  AddDoor(0, 265, 252, 266, 252, 1);
  AddDoor(1, 266, 252, 265, 252, 0);
  for (int i = 0; i < 5; i++) AddMonster(1);

  SetUpFinalRoom();

  n = 0;
  for (const Case& c : cases) {
    int x = 248 + n++;
    EXPECT_EQ(tile_at(x, 249), c.wall) << c.code;
    EXPECT_EQ(room_at(x, 249), 0) << c.code;
  }
  EXPECT_EQ(rooms[2].doors, nullptr);
  EXPECT_EQ(rooms[2].door_count, 0);
  // The neighbours keep their own records; only their tiles changed.
  EXPECT_EQ(rooms[0].door_count, 13);
  int records = 0;
  for (Door* d = rooms[0].doors; d; d = d->next) records++;
  EXPECT_EQ(records, 13);
  EXPECT_EQ(rooms[1].door_count, 1);
  EXPECT_EQ(tile_at(265, 252), TILE_DOOR_E);
  EXPECT_EQ(tile_at(266, 252), TILE_DOOR_W);
  // The respawn point is where the seal lay; room 0 is the arena.
  EXPECT_EQ(checkpoint_x, (2 * 266 + 6) * 16);
  EXPECT_EQ(checkpoint_y, (2 * 250 + 6) * 16);
  EXPECT_EQ(rooms[0].kind, ROOM_BOSS);
  // The arena's interior is the final template, its walls untouched.
  FILE* f = fopen("dat/d/fbossroom.loc", "rb");
  ASSERT_NE(f, nullptr);
  unsigned char cells[18 * 13];
  ASSERT_EQ(fread(cells, 1, sizeof cells, f), sizeof cells);
  fclose(f);
  int differ = 0;
  for (int i = 0; i < 13; i++)
    for (int j = 0; j < 18; j++) differ += tile_at(247 + j, 250 + i) != cells[i * 18 + j];
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(tile_at(246, 255), TILE_WALL_W);
  // The final wave: of five monsters one is converted, the others die.
  int alive = 0, converted = 0;
  for (Monster* m = monsters; m; m = m->next)
    if (!m->delete_me) {
      alive++;
      converted += m->type == 10;
    }
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(converted, 1);
}

TEST_F(FinalRoomSetup, NoMonsterKeepsAFreedDoor) {
  // A monster on its way to a door of a room that is walled off, and the one of five that
  // the final wave keeps: it moves to a visited room and must not walk toward, or read,
  // the door record that was freed.
  MakeTestRoom(1, 266, 250, 6, 6, ROOM_NORMAL, 0, 9);
  rooms[1].visited = 1;
  MakeTestRoom(2, 250, 243, 6, 6, ROOM_NORMAL, 0, 1);
  room_table.final_room = 1;
  AddDoor(2, 252, 248, 252, 249, 0);
  Door* d = rooms[2].doors;
  set_cell(252, 249, TILE_DOOR_N, 0);
  Monster* chaser = AddMonster(2);  // last in the list: the fifth, the one converted
  chaser->target_door = d;
  for (int i = 0; i < 4; i++) AddMonster(2);

  SetUpFinalRoom();

  ASSERT_EQ(chaser->delete_me, 0);
  ASSERT_EQ(chaser->type, 10);
  EXPECT_EQ(chaser->target_door, nullptr);
  for (Monster* m = monsters; m; m = m->next) EXPECT_EQ(m->target_door, nullptr);
  // Its next step outside the player's room looks for a door of its new room.
  chaser->delay = 0;
  chaser->hit_timer = 0;
  UpdateMonster(chaser);
  EXPECT_TRUE(chaser->target_door == nullptr || chaser->target_door == rooms[chaser->room].doors);
}

}  // namespace
