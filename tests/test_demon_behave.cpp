// Monster behaviour: volleys, wandering and chasing, the stun and death of a circuit
// hit, the volley sounds, and the opening of a cleared artifact room.
#include <math.h>

#include "platform.h"
#include "test_demon_fixture.h"
#include "rng.h"

class DemonBehave : public DemonWorld {
 protected:
  // Room 1 is the player's; room 2 (normal) east of it, room 3 (weapon) west of it,
  // room 4 (artifact) north of it.
  void SetUp() override {
    DemonWorld::SetUp();
    MakeRoom(1, 100, 100, 10, 8);
    MakeRoom(2, 110, 100, 10, 8);
    MakeRoom(3, 90, 100, 10, 8, ROOM_WEAPON);
    MakeRoom(4, 100, 92, 10, 8, ROOM_ARTIFACT);
    Connect(1, 2, 109, 103, 1, 0);
    Connect(1, 3, 100, 103, -1, 0);
    Connect(1, 4, 104, 100, 0, -1);
    PlacePlayer(103 * 32 + 16, 104 * 32 + 16);
  }
  static int Px(int c) { return c * 32 + 16; }
  Monster* Awake(int cx, int cy, int room, int kind) {
    Monster* m = SpawnMonster(Px(cx), Px(cy), room, kind);
    deepest_visit = 50;
    ActivateMonster(m);
    return m;
  }
  // Shots made by one volley, by kind (index 9 counts beams, kind 2).
  struct Census {
    int total = 0, by_kind[9] = {0};
  };
  Census Fire(Monster* m, int k) {
    Shot* before = shots;
    FireVolley(m, k);
    Census c;
    for (Shot* s = shots; s != before; s = s->next) {
      c.total++;
      c.by_kind[s->type]++;
    }
    return c;
  }
  // Kills m with one hit, or wakes it one row more damaged.
  void HitAndWait(Monster* m) {
    HitMonster(m);
    for (int i = 0; i < 19; i++) UpdateMonster(m);
  }
};

TEST_F(DemonBehave, FirstVolleyOfAKindZeroMonster) {
  struct Case {
    int wuss;
    float speed;
  } cases[] = {{0, 1.5f}, {1, 1.2f}};
  for (const Case& c : cases) {
    wuss_mode = c.wuss;
    Monster* m = Awake(106, 102, 1, 0);
    m->timer = 39;
    m->fire_period = 20;
    m->move_period = 7;  // 40 is no step frame
    UpdateMonster(m);
    SCOPED_TRACE(testing::Message() << "wuss " << c.wuss);
    ASSERT_EQ(CountShots(), 1);
    Shot* s = shots;
    EXPECT_EQ(s->type, 0);
    EXPECT_EQ(s->owner, m);
    EXPECT_EQ(s->room, 1);
    EXPECT_EQ(s->x, (float)m->x);
    EXPECT_EQ(s->y, (float)m->y);
    EXPECT_EQ(s->speed, c.speed);
    float aim = (float)atan2((double)(player_y + 12 - m->y), (double)(player_x + 8 - m->x));
    EXPECT_EQ(s->angle, aim);
    EXPECT_EQ(s->sturdy, 0);
    EXPECT_EQ(s->dying, 0);
    ReleaseEntities();
  }
}

TEST_F(DemonBehave, NoVolleyOutsideThePlayersRoomOrWhileStunned) {
  Monster* away = Awake(115, 102, 2, 0);
  Monster* stunned = Awake(106, 102, 1, 0);
  stunned->hit_timer = 5;
  for (Monster* m : {away, stunned}) {
    m->timer = 39;
    m->fire_period = 20;
    UpdateMonster(m);
  }
  EXPECT_EQ(CountShots(), 0);
}

TEST_F(DemonBehave, VolleyCompositions) {
  struct Case {
    int volley, total, k0, k1, beams, k3, k4, k5, k6;
  } cases[] = {
      {0, 1, 1, 0, 0, 0, 0, 0, 0},   {1, 4, 2, 0, 0, 2, 0, 0, 0},
      {2, 46, 46, 0, 0, 0, 0, 0, 0}, {3, 6, 5, 1, 0, 0, 0, 0, 0},
      {4, 23, 22, 0, 1, 0, 0, 0, 0}, {5, 1, 1, 0, 0, 0, 0, 0, 0},
      {6, 7, 4, 0, 0, 0, 0, 3, 0},   {7, 88, 42, 0, 4, 42, 0, 0, 0},
      {8, 31, 30, 0, 0, 0, 0, 0, 1},
  };
  Monster* m = Awake(106, 102, 1, 0);
  for (const Case& c : cases) {
    Census n = Fire(m, c.volley);
    SCOPED_TRACE(testing::Message() << "volley " << c.volley);
    EXPECT_EQ(n.total, c.total);
    EXPECT_EQ(n.by_kind[0], c.k0);
    EXPECT_EQ(n.by_kind[1], c.k1);
    EXPECT_EQ(n.by_kind[2], c.beams);
    EXPECT_EQ(n.by_kind[3], c.k3);
    EXPECT_EQ(n.by_kind[4], c.k4);
    EXPECT_EQ(n.by_kind[5], c.k5);
    EXPECT_EQ(n.by_kind[6], c.k6);
  }
}

TEST_F(DemonBehave, VolleyAnglesAndSpeeds) {
  Monster* m = Awake(106, 102, 1, 0);
  m->timer = 100;
  m->fire_period = 8;
  const float aim = AimAtPlayer(m->x, m->y);
  // Shots are pushed on the front, so the last one made is the head.
  auto nth_made = [](Shot* before, int n) {
    std::vector<Shot*> v;
    for (Shot* s = shots; s != before; s = s->next) v.push_back(s);
    return v[v.size() - 1 - n];
  };
  Shot* before = shots;
  FireVolley(m, 1);
  EXPECT_EQ(nth_made(before, 0)->angle, (float)(aim + 0.1));
  EXPECT_FLOAT_EQ(nth_made(before, 0)->speed, 2.1f);
  EXPECT_EQ(nth_made(before, 2)->angle, (float)(aim - 0.1));
  before = shots;
  FireVolley(m, 4);
  // Scissors: the first pair at 1.8, the eleventh at 1.8 + 2.0 / 2; then the beam.
  EXPECT_EQ(nth_made(before, 0)->angle, (float)(aim + 0.5));
  EXPECT_EQ(nth_made(before, 1)->angle, (float)(aim - 0.4));
  EXPECT_FLOAT_EQ(nth_made(before, 0)->speed, 1.8f);
  EXPECT_NEAR(nth_made(before, 21)->speed, 2.8f, 1e-5);
  Shot* beam = nth_made(before, 22);
  EXPECT_EQ(beam->type, 2);
  EXPECT_EQ(beam->angle, aim);
  EXPECT_EQ(beam->beam_start, 24);
  EXPECT_EQ(beam->beam_length, 4);
  EXPECT_EQ(beam->turn, 20.0f);
  EXPECT_EQ(beam->shield_cost, 6);
  EXPECT_EQ(beam->speed, 0.0f);
  EXPECT_EQ(beam->age, 0);
  EXPECT_EQ(beam->owner, m);
  before = shots;
  m->timer = 110;
  FireVolley(m, 7);
  m->timer = 100;
  // Four rotating beams at t/25 + j pi/2, t/25 in integers (t = 110: 4).
  for (int j = 0; j < 4; j++) {
    Shot* b = nth_made(before, 84 + j);
    EXPECT_EQ(b->type, 2);
    EXPECT_EQ(b->angle, (float)(4 + j * (M_PI / 2)));
    EXPECT_EQ(b->beam_start, 16);
    EXPECT_EQ(b->beam_length, 10);
    EXPECT_EQ(b->turn, 0.08f);
    EXPECT_EQ(b->shield_cost, 4);
  }
  before = shots;
  FireVolley(m, 8);
  // The star: 0.7 x (100 / 8) with the division in integers.
  Shot* star = nth_made(before, 30);
  EXPECT_EQ(star->type, 6);
  EXPECT_EQ(star->angle, (float)(0.7 * 12));
  EXPECT_EQ(star->speed, 2.0f);
  EXPECT_EQ(star->sturdy, 1);
}

TEST_F(DemonBehave, BeamTimingAndCostInWussMode) {
  struct Case {
    int wuss, start, length, cost, e_start, e_length, e_cost;
  } cases[] = {
      {0, 24, 4, 6, 24, 4, 6},
      {1, 24, 4, 6, 26, 2, 3},
      {1, 16, 10, 4, 21, 5, 2},
      {1, 10, 1, 5, 10, 1, 3},
  };
  for (const Case& c : cases) {
    wuss_mode = c.wuss;
    Shot* b = SpawnFreeBeam(Px(104), Px(104), 0, c.start, c.length, 0.5f, c.cost);
    EXPECT_EQ(b->beam_start, c.e_start);
    EXPECT_EQ(b->beam_length, c.e_length);
    EXPECT_EQ(b->shield_cost, c.e_cost);
    EXPECT_EQ(b->owner, nullptr);
    EXPECT_EQ(b->room, 1);
    EXPECT_EQ(b->sturdy, 1);
  }
}

TEST_F(DemonBehave, BossShotsSpeedUpOnlyInTheFinalFightWithAFullShield) {
  struct Case {
    int progress, shield, state, sturdy, kind;
    float speed;
    int e_sturdy;
  } cases[] = {
      {3, 30, BOSS_FIGHT, 0, 0, (float)(2.0f * 1.2), 0},
      {3, 29, BOSS_FIGHT, 0, 0, 2.0f, 0},
      {2, 30, BOSS_FIGHT, 1, 0, 2.0f, 1},
      {3, 30, BOSS_INTRO, 0, 4, 2.0f, 1},
  };
  for (const Case& c : cases) {
    boss_progress = c.progress;
    shield_level = c.shield;
    boss_state = c.state;
    Shot* s = SpawnBossShot(Px(104), Px(104), c.kind, 1.0f, 2.0f, c.sturdy);
    EXPECT_EQ(s->speed, c.speed);
    EXPECT_EQ(s->sturdy, c.e_sturdy);
    EXPECT_EQ(s->owner, nullptr);
    EXPECT_EQ(s->room, 1);
  }
}

// A warping-in monster (its delay) neither fires nor moves; its clock runs on, and it
// acts on the first update after the delay.
TEST_F(DemonBehave, ADelayedMonsterWaitsItsDelayOut) {
  Monster* m = Awake(106, 102, 1, 0);
  m->delay = 2;
  m->timer = 10 * m->fire_period - 3;
  m->move_period = 1;
  const int x = m->x, y = m->y;
  for (int i = 0; i < 2; i++) {
    UpdateMonster(m);
    EXPECT_EQ(CountShots(), 0);
    EXPECT_EQ(m->x, x);
    EXPECT_EQ(m->y, y);
  }
  EXPECT_EQ(m->delay, 0);
  EXPECT_EQ(m->timer, 10 * m->fire_period - 1);
  UpdateMonster(m);
  EXPECT_EQ(CountShots(), 1);
}

// A monster of kind 0..8 fires its own kind's volley, told by the shots it makes and the
// gap its sound sets.
TEST_F(DemonBehave, EachKindFiresItsOwnVolley) {
  static const int shots_of[9] = {1, 4, 46, 6, 23, 1, 7, 88, 31};
  static const Uint32 gap_of[9] = {200, 500, 1000, 500, 900, 60, 1000, 600, 700};
  for (int k = 0; k < 9; k++) {
    Monster* m = Awake(106, 102, 1, k);
    m->timer = 10 * m->fire_period - 1;
    volley_sound_ms = PlatformTicks() - 5000;
    UpdateMonster(m);
    SCOPED_TRACE(testing::Message() << "kind " << k);
    EXPECT_EQ(CountShots(), shots_of[k]);
    EXPECT_EQ(volley_sound_gap, gap_of[k]);
    ReleaseEntities();
  }
}

TEST_F(DemonBehave, KindTenTakesThePeriodOfTheVolleyItFired) {
  static const int next_period[10] = {20, 25, 40, 24, 32, 2, 10, 27, 8, 21};
  PlacePlayer(Px(106), Px(102));  // on top of it: volley 9 always fires
  bool seen[10] = {false};
  for (unsigned seed = 1; seed < 200; seed++) {
    Monster* m = Awake(106, 102, 1, 10);
    m->timer = 11;
    m->fire_period = 4;
    SeedRandom(seed);
    int k = Rand() % 10;
    SeedRandom(seed);
    UpdateMonster(m);
    ASSERT_EQ(m->fire_period, next_period[k]) << "volley " << k;
    seen[k] = true;
    ReleaseEntities();
  }
  for (int k = 0; k < 10; k++) EXPECT_TRUE(seen[k]) << k;
}

TEST_F(DemonBehave, KindNineFiresAlwaysWhenCloseAndRarelyFromAfar) {
  Monster* m = Awake(106, 102, 1, 9);
  PlacePlayer(m->x, m->y);
  int fired = 0;
  for (int i = 0; i < 300; i++) {
    Shot* before = shots;
    FireVolley(m, 9);
    fired += shots != before;
  }
  EXPECT_EQ(fired, 300);
  // 2000 pixels away the odds are about 15 ln(2000) / 2000, some 6 in 100.
  m->x += 2000;
  fired = 0;
  for (int i = 0; i < 3000; i++) {
    Shot* before = shots;
    FireVolley(m, 9);
    fired += shots != before;
  }
  EXPECT_GT(fired, 0);
  EXPECT_LT(fired, 3000 * 15 / 100);
}

TEST_F(DemonBehave, KindNineBurstRowsByResist) {
  struct Case {
    int resist, shots;
  } cases[] = {
      {500, 12},   // steps of 0.6: rows 0 and 0.6
      {1500, 30},  // steps of 0.2: five rows
      {2000, 6},   // no step left: the first row alone
      {2600, 6},
  };
  Monster* m = Awake(106, 102, 1, 9);
  PlacePlayer(m->x, m->y);
  for (const Case& c : cases) {
    m->resist = c.resist;
    Census n = Fire(m, 9);
    EXPECT_EQ(n.total, c.shots) << "resist " << c.resist;
    EXPECT_EQ(n.by_kind[4], c.shots / 2);
  }
  // The first row: kind 0 at 3.5, kind 4 at 7.
  m->resist = 2000;
  Shot* before = shots;
  FireVolley(m, 9);
  std::vector<float> speeds;
  for (Shot* s = shots; s != before; s = s->next) speeds.push_back(s->speed);
  std::sort(speeds.begin(), speeds.end());
  EXPECT_EQ(speeds, (std::vector<float>{3.5f, 3.5f, 3.5f, 7.0f, 7.0f, 7.0f}));
}

TEST_F(DemonBehave, VolleySoundsShareOneGapClock) {
  Monster* a = Awake(106, 102, 1, 0);
  Monster* b = Awake(107, 102, 1, 0);
  Uint32 t0 = PlatformTicks();
  volley_sound_ms = t0 - 1000;
  FireVolley(a, 0);
  EXPECT_EQ(volley_sound_ms, t0);  // played
  EXPECT_EQ(volley_sound_gap, 200u);
  PlatformSleep(100);
  FireVolley(b, 0);
  EXPECT_EQ(volley_sound_ms, t0);  // 100 ms later: silent
  PlatformSleep(100);
  FireVolley(b, 0);
  EXPECT_EQ(volley_sound_ms, t0 + 200);  // the gap has passed
  // The gap is that of the sound played last: after volley 2, a second later only.
  FireVolley(a, 2);
  EXPECT_EQ(volley_sound_gap, 200u);  // still within 200 ms of the last sound
  PlatformSleep(200);
  FireVolley(a, 2);
  EXPECT_EQ(volley_sound_gap, 1000u);
  Uint32 t2 = volley_sound_ms;
  PlatformSleep(600);
  FireVolley(b, 5);
  EXPECT_EQ(volley_sound_ms, t2);
  PlatformSleep(400);
  FireVolley(b, 5);
  EXPECT_EQ(volley_sound_ms, t2 + 1000);
  EXPECT_EQ(volley_sound_gap, 60u);
}

TEST_F(DemonBehave, ChasesThroughTheDoorNearestThePlayer) {
  PlacePlayer(Px(107), Px(103));
  Monster* m = Awake(116, 105, 2, 0);
  int steps = 0;
  while (m->room == 2 && steps < 600) {
    UpdateMonster(m);
    steps++;
  }
  ASSERT_EQ(m->room, 1) << "still in room 2 after " << steps << " updates";
  // One cell inside the player's room, behind the partner door (109, 103).
  EXPECT_EQ(m->x, Px(108));
  EXPECT_EQ(m->y, Px(103));
  EXPECT_EQ(m->target_door, nullptr);
  EXPECT_EQ(rooms[2].enemy_count, 0);
  EXPECT_EQ(rooms[1].enemy_count, 1);
}

TEST_F(DemonBehave, MonstersOfSpecialRoomsStayAndSealedPlayersAreSpared) {
  PlacePlayer(Px(101), Px(103));
  Monster* weapon = Awake(95, 103, 3, 0);
  int wx = weapon->x, wy = weapon->y;
  for (int i = 0; i < 600; i++) UpdateMonster(weapon);
  EXPECT_EQ(weapon->room, 3);
  EXPECT_EQ(weapon->x, wx);
  EXPECT_EQ(weapon->y, wy);
  // With the cursed seal nobody follows into a room that holds four or more.
  artifacts[11] = 1;
  for (int i = 0; i < 4; i++) SpawnMonster(Px(102), Px(105), 1, 0);
  PlacePlayer(Px(107), Px(103));
  Monster* chaser = Awake(116, 105, 2, 0);
  for (int i = 0; i < 600; i++) UpdateMonster(chaser);
  EXPECT_EQ(chaser->room, 2);
}

TEST_F(DemonBehave, CanChaseAndCanEnterRoom) {
  MakeRoom(5, 130, 100, 8, 8, ROOM_FINAL);
  MakeRoom(6, 140, 100, 8, 8, ROOM_BOSS);
  MakeRoom(7, 150, 100, 8, 8, ROOM_CLEARED);
  MakeRoom(0, 160, 100, 8, 8);
  struct Case {
    int room, seal, enemies, chase, enter;
  } cases[] = {
      {1, 0, 0, 1, 1}, {1, 1, 3, 1, 1}, {1, 1, 4, 1, 0}, {1, 0, 9, 1, 1},
      {2, 0, 0, 1, 1}, {3, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {5, 0, 0, 0, 0},
      {6, 0, 0, 0, 0}, {7, 0, 0, 1, 1}, {0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    artifacts[11] = c.seal;
    if (c.room >= 0) rooms[c.room].enemy_count = c.enemies;
    EXPECT_EQ(CanChase(c.room), c.chase) << "room " << c.room;
    EXPECT_EQ(CanEnterRoom(c.room), c.enter) << "room " << c.room << " seal " << c.seal;
  }
}

TEST_F(DemonBehave, MovesOnlyWhereItsBodyFits) {
  Monster* m = Awake(101, 103, 1, 0);
  struct Case {
    int x, y;
    bool moves;
  } cases[] = {
      {Px(101) - 4, Px(103), true},    // box 17..41 px into the floor column
      {Px(101) - 5, Px(103), false},   // its left edge reaches the wall at x = 3231
      {Px(101), Px(101) - 4, true},
      {Px(101), Px(101) - 5, false},
  };
  for (const Case& c : cases) {
    m->x = Px(101);
    m->y = Px(103);
    TryMoveMonster(m, c.x, c.y);
    EXPECT_EQ(m->x == c.x && m->y == c.y, c.moves) << c.x << "," << c.y;
  }
}

TEST_F(DemonBehave, HitsNeededToKillInBothModes) {
  struct Case {
    int kind, wuss, hits;
  } cases[] = {
      {0, 0, 1}, {0, 1, 1}, {3, 0, 2}, {3, 1, 2}, {8, 0, 4}, {8, 1, 3}, {10, 0, 8}, {10, 1, 6},
  };
  for (const Case& c : cases) {
    wuss_mode = c.wuss;
    Monster* m = Awake(95, 103, 3, c.kind);
    int hits = 0;
    while (!m->delete_me && hits < 20) {
      HitAndWait(m);
      hits++;
      if (!m->delete_me) {
        EXPECT_EQ(m->hits, hits);
      }
    }
    EXPECT_EQ(hits, c.hits) << "kind " << c.kind << " wuss " << c.wuss;
    ReleaseEntities();
    rooms[3].enemy_count = 0;
  }
}

TEST_F(DemonBehave, DeathCountsDropsAndLeavesTheRoom) {
  Monster* m = Awake(95, 103, 3, 1);  // drops 2..6 crystals
  monsters_killed = 0;
  HitAndWait(m);
  EXPECT_EQ(m->delete_me, 1);
  EXPECT_EQ(m->hit_timer, 0);
  EXPECT_EQ(monsters_killed, 1);
  EXPECT_EQ(rooms[3].enemy_count, 0);
  EXPECT_GE(gem_count, 2);
  EXPECT_LE(gem_count, 6);
  for (Gem* g = gems; g; g = GemNext(g)) {
    EXPECT_EQ(g->room, 3);
    EXPECT_LE(abs(g->x - m->x), 16);
    EXPECT_LE(abs(g->y - m->y), 16);
    if (g->value != HEART_VALUE) {
      EXPECT_GE(g->value, 1);
      EXPECT_LE(g->value, 4);
    }
  }
}

TEST_F(DemonBehave, AStunnedMonstersShotsTurnToCrystalsOnItsSecondUpdate) {
  struct Case {
    int efficiency, value;
  } cases[] = {{0, 23 / 5}, {1, 23 / 5 + 23 / 4}};  // kind 2 drops 8..15: S = 23
  for (const Case& c : cases) {
    artifacts[2] = c.efficiency;
    Monster* m = Awake(95, 103, 3, 2);
    Monster* other = Awake(96, 104, 3, 0);
    Shot* own1 = SpawnShot(Px(93) + 5, Px(102) + 7, m, 0, 0, 1);
    Shot* own2 = SpawnShot(Px(94), Px(105), m, 4, 0, 1);
    Shot* foreign = SpawnShot(Px(93), Px(104), other, 0, 0, 1);
    SeedRandom(3);
    HitMonster(m);
    UpdateMonster(m);
    EXPECT_EQ(CountShots(), 3);
    UpdateMonster(m);
    EXPECT_EQ(own1->delete_me, 1);
    EXPECT_EQ(own2->delete_me, 1);
    EXPECT_EQ(foreign->delete_me, 0);
    ASSERT_EQ(CountGems(), 2);
    for (Gem* g = gems; g; g = GemNext(g)) EXPECT_EQ(g->value, c.value);
    // own1 was reached last (the list is newest first), so its gem heads the list.
    EXPECT_EQ(gems->x, Px(93) + 5);
    EXPECT_EQ(gems->y, Px(102) + 7);
    EXPECT_EQ(GemNext(gems)->x, Px(94));
    ReleaseEntities();
    gem_count = 0;
  }
}

TEST_F(DemonBehave, ArtifactRoomOpensWhenItsLastGuardianDies) {
  for (int x = 100; x < 110; x++)
    for (int y = 92; y < 100; y++) {
      int t = tile_at(x, y);
      if (t >= TILE_DOOR_S && t <= TILE_DOOR_W) set_cell(x, y, t + 8, 4);
    }
  ASSERT_EQ(tile_at(104, 99), TILE_SEALED_S);
  PlacePlayer(Px(104), Px(96));
  Monster* a = Awake(102, 95, 4, 0);
  Monster* waiting = Awake(106, 95, 4, 0);
  waiting->delay = 300;
  HitAndWait(a);
  ASSERT_EQ(a->delete_me, 1);
  EXPECT_EQ(rooms[4].kind, ROOM_ARTIFACT);  // a waiting guardian keeps it shut
  EXPECT_EQ(tile_at(104, 99), TILE_SEALED_S);
  waiting->delay = 0;
  HitAndWait(waiting);
  ASSERT_EQ(waiting->delete_me, 1);
  EXPECT_EQ(rooms[4].kind, ROOM_CLEARED);
  EXPECT_EQ(tile_at(104, 99), TILE_DOOR_S);
  EXPECT_EQ(room_at(104, 99), 4);
  // Depth 0: exactly two chests, the first on an even cell, the other on an odd one.
  int even = 0, odd = 0;
  for (int x = 100; x < 110; x++)
    for (int y = 92; y < 100; y++)
      if (tile_at(x, y) == TILE_CHEST) {
        ((x + y) % 2 ? odd : even)++;
        EXPECT_EQ(room_at(x, y), 4);
      }
  EXPECT_EQ(even, 1);
  EXPECT_EQ(odd, 1);
}

TEST_F(DemonBehave, ChestsFindAPlaceOrGiveUpInCrampedRooms) {
  // Room 5: only one free cell, an even one. Room 6: no free cell at all.
  MakeRoom(5, 130, 100, 6, 6, ROOM_ARTIFACT, 40);
  MakeRoom(6, 140, 100, 6, 6, ROOM_ARTIFACT, 40);
  for (int r : {5, 6})
    for (int y = 101; y < 105; y++)
      for (int x = rooms[r].x + 1; x < rooms[r].x + 5; x++) set_cell(x, y, 34, r);
  set_cell(132, 102, TILE_FLOOR, 5);
  set_cell(130, 102, TILE_SEALED_W, 5);
  for (int r : {5, 6}) {
    SeedRandom(7);
    ClearArtifactRoom(r);
    EXPECT_EQ(rooms[r].kind, ROOM_CLEARED);
  }
  EXPECT_EQ(tile_at(132, 102), TILE_CHEST);
  EXPECT_EQ(tile_at(130, 102), TILE_DOOR_W);
  int chests = 0;
  for (int x = 140; x < 146; x++)
    for (int y = 100; y < 106; y++) chests += tile_at(x, y) == TILE_CHEST;
  EXPECT_EQ(chests, 0);
}

TEST_F(DemonBehave, ChestsInAHallWithFewFreeCellsGoWhereTheDrawsFallFirst) {
  // A 60x60 hall of blocks with three free cells: the draws run on, however long it
  // takes, until one falls on a free cell of the needed parity.
  MakeRoom(5, 200, 200, 60, 60, ROOM_ARTIFACT, 0);
  for (int y = 201; y < 259; y++)
    for (int x = 201; x < 259; x++) set_cell(x, y, 34, 5);
  const int free_cells[3][2] = {{210, 230}, {240, 212}, {231, 250}};  // even, even, odd
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    for (const auto& c : free_cells) set_cell(c[0], c[1], TILE_FLOOR, 5);
    rooms[5].kind = ROOM_ARTIFACT;
    // The draws of the room's rule: the chest count (depth 0: two), then cells.
    SeedRandom(seed);
    ASSERT_EQ(2 + Rand() % 1, 2);
    int want[2][2];
    for (int i = 0; i < 2; i++)
      do {
        want[i][0] = 200 + Rand() % 58;
        want[i][1] = 200 + Rand() % 58;
      } while ((want[i][0] + want[i][1]) % 2 != i || is_solid(tile_at(want[i][0], want[i][1])));
    int next = Rand();
    SeedRandom(seed);
    ClearArtifactRoom(5);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    for (const auto& w : want) EXPECT_EQ(tile_at(w[0], w[1]), TILE_CHEST) << w[0] << "," << w[1];
    EXPECT_EQ(Rand(), next);  // and no draw more or less
  }
}
