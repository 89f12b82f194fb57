// The frame step of the entities: gem pickup, hearts and lives, the flight of shots
// and their hits on the shield and the player, beams, drops, circuit hits, cancelled
// shots and the crystal device.
#include <limits.h>
#include <math.h>

#include "test_demon_fixture.h"
#include "rng.h"

class DemonUpdate : public DemonWorld {
 protected:
  // Room 1, 12x10, is the player's; room 2 east of it; room 3 (boss) and room 4
  // (artifact) elsewhere.
  void SetUp() override {
    DemonWorld::SetUp();
    MakeRoom(1, 100, 100, 12, 10);
    MakeRoom(2, 112, 100, 10, 10);
    MakeRoom(3, 130, 100, 8, 8, ROOM_BOSS);
    MakeRoom(4, 140, 100, 8, 8, ROOM_ARTIFACT);
    Connect(1, 2, 111, 104, 1, 0);
    PlacePlayer(cx, cy);
  }
  static int Px(int c) { return c * 32 + 16; }
  // The player's centre.
  const int cx = Px(105), cy = Px(105);
  Shot* Fly(float x, float y, int kind, float angle, float speed, Monster* owner = nullptr) {
    Shot* s = SpawnShot((int)x, (int)y, owner, kind, angle, speed);
    s->x = x;
    s->y = y;
    return s;
  }
};

TEST_F(DemonUpdate, CrystalIsTakenWithinNineteenPixels) {
  struct Case {
    int dx;
    bool taken;
  } cases[] = {{19, true}, {20, false}, {0, true}, {-19, true}};
  for (const Case& c : cases) {
    crystals = 0;
    CreateGem(cx + c.dx, cy, 1, 5);
    MoveEntities();
    EXPECT_EQ(crystals, c.taken ? 5 : 0) << "distance " << c.dx;
    EXPECT_EQ(gem_count, c.taken ? 0 : 1);
    EXPECT_EQ(room_gems[1] == nullptr, c.taken);
    ReleaseEntities();
    gem_count = 0;
  }
}

TEST_F(DemonUpdate, AFullPurseStaysFull) {
  crystals = INT_MAX - 3;
  CreateGem(cx, cy, 1, 5);
  MoveEntities();
  EXPECT_EQ(crystals, INT_MAX);
}

TEST_F(DemonUpdate, GemsOfBossAndArtifactRoomsStayPut) {
  for (int r : {3, 4}) {
    MakeRoom(5, 100, 100, 12, 10, r == 3 ? ROOM_BOSS : ROOM_ARTIFACT);  // room 1's cells, now room 5
    PlacePlayer(cx, cy);
    artifacts[7] = 1;
    CreateGem(cx + 3, cy, 5, 5);
    CreateGem(cx + 50, cy, 5, 5);
    MoveEntities();
    EXPECT_EQ(crystals, 0);
    EXPECT_EQ(gem_count, 2);
    EXPECT_EQ(room_gems[5]->x, cx + 50);  // not pulled
    ReleaseEntities();
    gem_count = 0;
  }
}

TEST_F(DemonUpdate, TheGathererPullsGemsToThePlayer) {
  artifacts[7] = 1;
  CreateGem(cx + 60, cy - 40, 1, 5);
  Gem* g = gems;
  MoveEntities();
  // x += (player_x - x + 4) / 10, y += (player_y - y + 12) / 10 from the box corner.
  EXPECT_EQ(g->x, cx + 60 + (player_x - (cx + 60) + 4) / 10);
  EXPECT_EQ(g->y, cy - 40 + (player_y - (cy - 40) + 12) / 10);
  for (int i = 0; i < 40 && gem_count; i++) MoveEntities();
  EXPECT_EQ(crystals, 5);
}

TEST_F(DemonUpdate, HeartsHealThenBuildLives) {
  struct Case {
    int shield, hp, lives, progress, wuss, hearts;
    int e_hp, e_lives, e_progress;
  } cases[] = {
      {0, 3, 1, 0, 0, 6, 3, 2, 2},     // 6 x 15 = 90: a life, 2 over
      {0, 3, 1, 0, 0, 5, 3, 1, 75},
      {0, 1, 1, 0, 0, 3, 3, 1, 15},    // two heal, the third counts
      {30, 3, 5, 0, 0, 4, 6, 5, 4},    // heals up to 6
      {0, 3, 5, 86, 0, 1, 3, 6, 2},     // +4 from two lives up
      {0, 3, 10, 87, 0, 1, 3, 11, 0},  // +1 from ten lives up
      {0, 3, 5, 83, 0, 1, 3, 5, 87},   // 87 is not yet a life
      {0, 3, 1, 0, 1, 6, 3, 1, 0},     // wuss mode: nothing at full health
      {0, 2, 1, 0, 1, 1, 3, 1, 0},
  };
  for (const Case& c : cases) {
    shield_level = c.shield;
    hp = c.hp;
    lives = c.lives;
    life_progress = c.progress;
    wuss_mode = c.wuss;
    for (int i = 0; i < c.hearts; i++) {
      CreateGem(cx + 2, cy, 1, HEART_VALUE);
      MoveEntities();
    }
    SCOPED_TRACE(testing::Message() << "hp " << c.hp << " lives " << c.lives << " hearts " << c.hearts);
    EXPECT_EQ(hp, c.e_hp);
    EXPECT_EQ(lives, c.e_lives);
    EXPECT_EQ(life_progress, c.e_progress);
    EXPECT_EQ(gem_count, 0);
    EXPECT_EQ(crystals, 0);
  }
}

TEST_F(DemonUpdate, ShieldReflectsThenTheNextShotHurts) {
  shield_level = 5;
  shield_hp = 1;
  // From the left, 31 pixels away, flying right at 3 pixels a frame.
  Shot* s = Fly((float)(cx - 31), (float)cy, 0, 0.0f, 3.0f);
  MoveEntities();
  EXPECT_EQ(shield_hp, 0);
  EXPECT_EQ(hurt_timer, 0);
  EXPECT_EQ(s->dying, 0);
  EXPECT_GT(DistanceToPlayer((int)s->x, (int)s->y), 29);
  EXPECT_LT(s->x, cx);  // going back the way it came
  EXPECT_NEAR(s->angle, M_PI, 1e-6);
  Shot* t = Fly((float)(cx - 31), (float)cy, 0, 0.0f, 3.0f);
  for (int i = 0; i < 12 && hurt_timer == 0; i++) MoveEntities();
  EXPECT_EQ(hurt_timer, 1);
  EXPECT_EQ(t->dying, 0);  // a hit does not stop a shot
}

TEST_F(DemonUpdate, ShieldAbsorbsKindFourAndDodgeNarrowsHits) {
  shield_level = 5;
  shield_hp = 3;
  Shot* s = Fly((float)(cx - 31), (float)cy, 4, 0.0f, 3.0f);
  MoveEntities();
  EXPECT_EQ(shield_hp, 2);
  EXPECT_EQ(s->dying, 2);
  EXPECT_EQ(s->angle, 0.0f);
  // Without a shield a shot hurts within 6 pixels, 4 with the dodge enhancer.
  shield_level = shield_hp = 0;
  struct Case {
    int dodge, offset;
    bool hurt;
  } cases[] = {{0, 5, true}, {0, 6, false}, {1, 3, true}, {1, 4, false}};
  for (const Case& c : cases) {
    artifacts[5] = c.dodge;
    hurt_timer = 0;
    // Passing the centre c.offset pixels below it, at 1 pixel a frame.
    Fly((float)(cx - 10), (float)(cy + c.offset), 0, 0.0f, 1.0f);
    for (int i = 0; i < 20; i++) MoveEntities();
    EXPECT_EQ(hurt_timer > 0, c.hurt) << "dodge " << c.dodge << " offset " << c.offset;
    ReleaseEntities();
  }
}

TEST_F(DemonUpdate, AStillShotLeavesTheShieldAndTheUpdateEnds) {
  shield_level = 5;
  shield_hp = 5;
  Shot* s = Fly((float)(cx + 3), (float)(cy + 2), 0, 1.0f, 0.0f);
  MoveEntities();
  EXPECT_EQ(shield_hp, 4);
  EXPECT_GT(DistanceToPlayer((int)s->x, (int)s->y), 29);
  EXPECT_EQ(s->delete_me, 0);
}

TEST_F(DemonUpdate, BeamAgainstAWeakShieldStillHurts) {
  struct Case {
    int shield_hp, cost, offset, dodge;
    int e_shield;
    bool hurt;
    bool fizzles;
  } cases[] = {
      {4, 6, 0, 0, 0, true, true},    // shield emptied, the ray goes on
      {10, 6, 0, 0, 4, false, true},  // the shield holds
      {6, 6, 0, 0, 0, false, true},   // ... also when it is spent exactly
      {4, 6, 3, 0, 0, true, true},    // passes 3 pixels from the centre
      {4, 6, 3, 1, 0, false, false},  // closer than 2 needed with the dodge enhancer
  };
  for (const Case& c : cases) {
    shield_level = 10;
    shield_hp = c.shield_hp;
    artifacts[5] = c.dodge;
    hurt_timer = 0;
    // A free beam from the left wall, aimed right, burning from its next update.
    Shot* b = SpawnFreeBeam(Px(101), cy + c.offset, 0.0f, 0, 5, 0.0f, c.cost);
    MoveEntities();
    SCOPED_TRACE(testing::Message() << "shield " << c.shield_hp << " offset " << c.offset
                                    << " dodge " << c.dodge);
    EXPECT_EQ(shield_hp, c.e_shield);
    EXPECT_EQ(hurt_timer > 0, c.hurt);
    EXPECT_EQ(b->dying > 0, c.fizzles);
    ReleaseEntities();
  }
}

TEST_F(DemonUpdate, BeamWarnsBurnsAndFades) {
  // start 3, length 2: burns in the updates that bring age to 4 and 5.
  Shot* b = SpawnFreeBeam(Px(101), cy, 0.0f, 3, 2, 0.0f, 1);
  int burned_at = -1;
  for (int i = 1; i <= 8 && burned_at < 0; i++) {
    hurt_timer = 0;
    MoveEntities();
    if (hurt_timer) burned_at = b->age;
  }
  EXPECT_EQ(burned_at, 4);
  // A beam whose time is over starts to fizzle.
  Shot* old = SpawnFreeBeam(Px(101), Px(102), 0.0f, 1, 1, 0.0f, 1);
  for (int i = 0; i < 3; i++) MoveEntities();
  EXPECT_GT(old->dying, 0);
}

TEST_F(DemonUpdate, BeamsTurnAndHome) {
  Shot* spin = SpawnFreeBeam(Px(102), Px(102), 0.5f, 100, 1, 0.25f, 1);
  UpdateShot(spin);
  EXPECT_EQ(spin->angle, 0.75f);
  // Homing (turn above 10): k = turn - 9 = 11; from above the aim two steps, from
  // below one.
  Shot* h = SpawnFreeBeam(Px(102), Px(102), 2.0f, 100, 1, 20.0f, 1);
  float aim = AimAtPlayer((int)h->x, (int)h->y);
  ASSERT_LT(aim, 2.0f);
  UpdateShot(h);
  float once = (float)(2.0 - (2.0 - aim) / 11.0);
  EXPECT_EQ(h->angle, (float)(once - ((double)once - aim) / 11.0));
  Shot* l = SpawnFreeBeam(Px(102), Px(102), -1.0f, 100, 1, 20.0f, 1);
  UpdateShot(l);
  EXPECT_EQ(l->angle, (float)(-1.0 + (aim + 1.0) / 11.0));
}

TEST_F(DemonUpdate, BeamsRideTheirCarrierAndStayWhenItIsGone) {
  Monster* m = SpawnMonster(Px(103), Px(103), 1, 0);
  Shot* star = Fly((float)Px(102), (float)Px(107), 6, 0.0f, 2.0f, m);
  star->age = 38;  // sheds its beams in this update
  MoveEntities();
  ASSERT_EQ(CountShots(2), 3);
  std::vector<Shot*> beams;
  for (Shot* s = shots; s; s = s->next)
    if (s->type == 2) beams.push_back(s);
  // At age 39 the three start from 39/30 = 1 (in integers), a third of a turn apart.
  std::vector<float> angles;
  for (Shot* b : beams) {
    EXPECT_EQ(b->parent, star);
    EXPECT_EQ(b->owner, m);
    EXPECT_EQ(b->turn, 0.05f);
    EXPECT_EQ(b->beam_start, 20);
    EXPECT_EQ(b->beam_length, 10);
    EXPECT_EQ(b->shield_cost, 2);
    angles.push_back(b->angle);
  }
  std::sort(angles.begin(), angles.end());
  EXPECT_EQ(angles, (std::vector<float>{1.0f, (float)(1 + 2 * M_PI / 3), (float)(1 + 4 * M_PI / 3)}));
  // Beams are newer, so they are updated before their carrier moves on.
  float sx = star->x, sy = star->y;
  MoveEntities();
  for (Shot* b : beams) {
    EXPECT_EQ(b->x, sx);
    EXPECT_EQ(b->y, sy);
  }
  // The carrier leaves the room: it is freed, its beams stay where they were.
  float lx = star->x, ly = star->y;
  star->delete_me = 1;
  MoveEntities();
  for (Shot* b : beams) {
    ASSERT_FALSE(b->delete_me);
    EXPECT_EQ(b->x, lx);
    EXPECT_EQ(b->y, ly);
  }
  for (int i = 0; i < 5; i++) MoveEntities();
  for (Shot* b : beams) EXPECT_EQ(b->x, lx);
}

TEST_F(DemonUpdate, AShotOnACellOfAnotherRoomVanishesAtOnce) {
  // Open room 1's east wall cell (111, 106) into room 2's floor.
  set_cell(111, 106, TILE_FLOOR, 2);
  set_cell(112, 106, TILE_FLOOR, 2);
  Shot* s = Fly((float)(111 * 32 - 2), (float)Px(106), 0, 0.0f, 4.0f);
  UpdateShot(s);
  EXPECT_EQ(s->delete_me, 1);
  EXPECT_EQ(s->dying, 0);
  MoveEntities();
  EXPECT_EQ(shots, nullptr);
}

TEST_F(DemonUpdate, AShotFizzlesOnAWallForNineFrames) {
  Shot* s = Fly((float)(101 * 32 + 2), (float)Px(103), 0, (float)M_PI, 3.0f);
  MoveEntities();
  EXPECT_EQ(s->dying, 2);
  int frames = 1;
  while (shots && frames < 30) {
    MoveEntities();
    frames++;
  }
  EXPECT_EQ(frames, 9);
}

TEST_F(DemonUpdate, ShotKindsOnTheirWay) {
  // Kind 1 sheds a kind-3 side shot at three quarters of its speed.
  Shot* star = Fly((float)Px(102), (float)Px(102), 1, 0.0f, 2.0f);
  star->age = 18;
  UpdateShot(star);
  ASSERT_EQ(shots->type, 3);
  EXPECT_EQ(shots->angle, (float)(0.0 - M_PI / 2));
  EXPECT_EQ(shots->speed, 1.5f);
  // Kind 7 turns into a fast kind 4 on the boss signal.
  home_signal = 1;
  Shot* h = Fly((float)Px(102), (float)Px(108), 7, 1.0f, 1.0f);
  float aim = AimAtPlayer((int)h->x, (int)h->y);
  UpdateShot(h);
  EXPECT_EQ(h->type, 4);
  EXPECT_EQ(h->speed, 10.0f);
  EXPECT_EQ(h->angle, (1.0f + aim) / 2);
  home_signal = 0;
  // Kind 8 leaves a free beam behind where it dies, costing a sixth of the shield.
  shield_level = 12;
  Shot* bomb = Fly((float)(101 * 32 + 2), (float)Px(103), 8, (float)M_PI, 3.0f);
  UpdateShot(bomb);
  ASSERT_EQ(bomb->dying, 2);
  ASSERT_EQ(shots->type, 2);
  EXPECT_EQ(shots->owner, nullptr);
  EXPECT_EQ(shots->shield_cost, 2);
  EXPECT_EQ(shots->beam_start, 10);
  EXPECT_EQ(shots->beam_length, 10);
  UpdateShot(bomb);
  EXPECT_EQ(CountShots(2), 1);
}

TEST_F(DemonUpdate, KindThreeReaimsAtTheWallOfThePlayersRoom) {
  // Against the north wall, the player below: the re-aimed way is free.
  Shot* s = Fly((float)Px(105), (float)(101 * 32 + 2), 3, (float)(-M_PI / 2), 4.0f);
  UpdateShot(s);
  EXPECT_EQ(s->dying, 0);
  EXPECT_EQ(s->angle, AimAtPlayer((int)s->x, (int)s->y));
  // The same outside the player's room fizzles.
  Shot* t = Fly((float)Px(116), (float)(101 * 32 + 2), 3, (float)(-M_PI / 2), 4.0f);
  UpdateShot(t);
  EXPECT_GT(t->dying, 0);
}

TEST_F(DemonUpdate, KindFiveBecomesThirtyTwoShotsThatTurnOnThePlayer) {
  // A hall wide enough for a hundred frames of flight.
  MakeRoom(6, 200, 200, 60, 60);
  PlacePlayer(Px(229), Px(255));
  Fly((float)Px(229), (float)Px(204), 5, (float)(M_PI / 2), 4.0f);
  for (int i = 0; i < 100; i++) MoveEntities();
  EXPECT_EQ(CountShots(5), 32);
  for (Shot* s = shots; s; s = s->next) {
    EXPECT_EQ(s->age, 100);
    EXPECT_EQ(s->speed, 6.0f);
    EXPECT_EQ(s->angle, AimAtPlayer((int)s->x, (int)s->y));
  }
}

TEST_F(DemonUpdate, BossScenesMakeEveryShotFizzle) {
  Shot* s = Fly((float)Px(102), (float)Px(102), 4, 0.0f, 1.0f);
  boss_state = BOSS_INTRO;
  UpdateShot(s);
  EXPECT_EQ(s->dying, 2);
  boss_state = BOSS_FIGHT;
  Shot* t = Fly((float)Px(102), (float)Px(103), 4, 0.0f, 1.0f);
  UpdateShot(t);
  EXPECT_EQ(t->dying, 0);
}

TEST_F(DemonUpdate, CancelShotsSparesSturdyKinds) {
  struct Case {
    int kind, sturdy_boss;
    bool cancelled;
  } cases[] = {
      {0, 0, true}, {3, 0, true}, {5, 0, true}, {1, 0, false}, {2, 0, false}, {4, 0, false},
      {6, 0, false}, {7, 0, false}, {8, 0, false}, {0, 1, false},
  };
  std::vector<Shot*> made;
  for (const Case& c : cases) made.push_back(SpawnBossShot(cx + 20, cy, c.kind, 0, 1, c.sturdy_boss));
  Shot* far = SpawnShot(cx + 101, cy, nullptr, 0, 0, 1);
  CancelShots(cx, cy, 100);
  for (size_t i = 0; i < made.size(); i++)
    EXPECT_EQ(made[i]->dying == 1, cases[i].cancelled) << "kind " << cases[i].kind;
  EXPECT_EQ(far->dying, 0);
}

TEST_F(DemonUpdate, HitMonstersChoosesByRadiusResistAndRoom) {
  deepest_visit = 50;
  Monster* near = SpawnMonster(cx + 50, cy, 1, 0);      // resist 20
  Monster* tough = SpawnMonster(cx - 50, cy, 1, 2);     // resist 180
  Monster* outside = SpawnMonster(cx, cy + 101, 1, 0);  // beyond the radius
  Monster* next_door = SpawnMonster(cx + 30, cy + 30, 2, 0);  // counted in room 2
  Monster* asleep = SpawnMonster(cx + 10, cy, 1, 0);
  Monster* waiting = SpawnMonster(cx + 20, cy, 1, 0);
  for (Monster* m : {near, tough, outside, next_door, waiting}) ActivateMonster(m);
  waiting->delay = 5;
  HitMonsters(cx, cy, 100, 100);
  EXPECT_EQ(near->hit_timer, 1);
  EXPECT_EQ(tough->hit_timer, 0);
  EXPECT_EQ(outside->hit_timer, 0);
  EXPECT_EQ(next_door->hit_timer, 0);
  EXPECT_EQ(asleep->hit_timer, 0);
  EXPECT_EQ(waiting->hit_timer, 0);
  // A second blast while stunned changes nothing.
  near->hit_timer = 7;
  HitMonsters(cx, cy, 100, 1000);
  EXPECT_EQ(near->hit_timer, 7);
  EXPECT_EQ(tough->hit_timer, 1);
}

TEST_F(DemonUpdate, HeartOddsOfADrop) {
  struct Case {
    int hp, value, lo, hi;
  } cases[] = {
      {3, 1, 140, 260},    // 2 in 1000
      {1, 1, 580, 820},    // 7 in 1000
      {3, 100, 230, 370},  // ln 100 = 4.6: 3 in 1000
  };
  for (const Case& c : cases) {
    hp = c.hp;
    SeedRandom(11);
    int hearts = 0;
    for (int i = 0; i < 100000; i++) {
      DropCrystal(cx, cy, 1, c.value);
      if (gems->value == HEART_VALUE) hearts++;
    }
    EXPECT_GE(hearts, c.lo) << "hp " << c.hp << " value " << c.value;
    EXPECT_LE(hearts, c.hi) << "hp " << c.hp << " value " << c.value;
    ReleaseEntities();
  }
  gem_count = 0;
  DropCrystal(cx, cy, 1, 0);
  EXPECT_EQ(gems, nullptr);
  EXPECT_EQ(gem_count, 0);
}

TEST_F(DemonUpdate, GatherCrystalsBringsLooseGemsHere) {
  CreateGem(Px(114), Px(103), 2, 7);
  CreateGem(Px(142), Px(102), 4, 9);  // artifact room: stays
  CreateGem(Px(132), Px(102), 3, 4);  // boss room: comes along
  CreateGem(Px(103), Px(103), 1, 1);
  Gem* dead = gems;
  dead->delete_me = 1;
  gem_count--;
  GatherCrystals();
  for (Gem* g = gems; g; g = GemNext(g)) {
    if (g->value == 9) {
      EXPECT_EQ(g->room, 4);
      continue;
    }
    EXPECT_EQ(g->room, 1) << "gem worth " << g->value;
    EXPECT_FALSE(is_solid(tile_at(g->x / 32, g->y / 32)));
    EXPECT_EQ(room_at(g->x / 32, g->y / 32), 1);
  }
  // Every gem, the dead one included, sits in the list of its room.
  int in1 = 0;
  for (Gem* g = room_gems[1]; g; g = GemNextInRoom(g)) in1++;
  EXPECT_EQ(in1, 3);
  EXPECT_EQ(room_gems[2], nullptr);
  EXPECT_EQ(room_gems[4]->value, 9);
  SweepEntities();
  in1 = 0;
  for (Gem* g = room_gems[1]; g; g = GemNextInRoom(g)) in1++;
  EXPECT_EQ(in1, 2);
  EXPECT_EQ(gem_count, 3);
}

TEST_F(DemonUpdate, MonstersOfAnArtifactRoomActOnlyWithThePlayerThere) {
  deepest_visit = 50;
  Monster* guard = SpawnMonster(Px(143), Px(103), 4, 0);
  ActivateMonster(guard);
  int t = guard->timer;
  MoveEntities();
  EXPECT_EQ(guard->timer, t);
  PlacePlayer(Px(142), Px(104));
  MoveEntities();
  EXPECT_EQ(guard->timer, t + 1);
}

TEST_F(DemonUpdate, GatheredGemsLandWhereTheRoomsDrawsFall) {
  // A 60x60 hall of blocks with two free cells (the draws run on as long as it takes),
  // and the centre room, whose spot comes from a second pair of draws made after the
  // usual pair.
  MakeRoom(6, 200, 200, 60, 60);
  for (int y = 201; y < 259; y++)
    for (int x = 201; x < 259; x++) set_cell(x, y, 34, 6);
  set_cell(213, 240, TILE_FLOOR, 6);
  set_cell(251, 209, TILE_FLOOR, 6);
  MakeRoom(0, 300, 300, 20, 16);
  for (int y = 301; y < 315; y++)
    for (int x = 301; x < 319; x++)
      if ((x + y) % 3) set_cell(x, y, 34, 0);
  struct Case {
    int room;
  } cases[] = {{6}, {0}};
  for (const Case& c : cases) {
    ReleaseEntities();
    CreateGem(Px(114), Px(103), 2, 7);
    CreateGem(Px(115), Px(106), 2, 3);
    CreateGem(Px(103), Px(103), 1, 1);
    current_room = c.room;
    const Room& r = rooms[c.room];
    // The rule's draws, gem by gem in list order.
    SeedRandom(9);
    std::vector<std::pair<int, int>> want;
    for (Gem* g = gems; g; g = GemNext(g)) {
      int px, py;
      do {
        px = r.x * 32 + 32 + Rand() % (r.w * 32 - 64);
        py = r.y * 32 + 32 + Rand() % (r.h * 32 - 64);
        if (c.room == 0) {
          px = r.x * 32 + 192 + Rand() % 256;
          py = r.y * 32 + 192 + Rand() % 160;
        }
      } while (is_solid(tile_at(px / 32, py / 32)));
      want.push_back({px, py});
    }
    int next = Rand();
    SeedRandom(9);
    GatherCrystals();
    SCOPED_TRACE(testing::Message() << "room " << c.room);
    size_t i = 0;
    for (Gem* g = gems; g; g = GemNext(g), i++) {
      EXPECT_EQ(g->room, c.room);
      EXPECT_EQ(g->x, want[i].first);
      EXPECT_EQ(g->y, want[i].second);
    }
    EXPECT_EQ(Rand(), next);
  }
}
