// Monster kinds and spawning: the kind table with its adjustments, world population,
// activation, and the population changes of the boss fights.
#include "test_demon_fixture.h"
#include "player.h"
#include "rng.h"

#include <math.h>

#include <vector>

class DemonSpawn : public DemonWorld {
 protected:
  void SetUp() override {
    DemonWorld::SetUp();
    MakeRoom(0, 240, 240, 10, 10);
    MakeRoom(1, 250, 240, 10, 10, ROOM_NORMAL, 3);
    MakeRoom(2, 260, 240, 10, 10, ROOM_WEAPON, 12);
    MakeRoom(3, 250, 230, 10, 10, ROOM_ARTIFACT, 6);
    MakeRoom(4, 250, 250, 10, 10, ROOM_BOSS, 9);
    Connect(0, 1, 249, 244, 1, 0);
    Connect(1, 2, 259, 244, 1, 0);
    Connect(1, 3, 254, 240, 0, -1);
    Connect(1, 4, 254, 249, 0, 1);
  }
  static int Cx(int r) { return (2 * rooms[r].x + rooms[r].w) * 16; }
  static int Cy(int r) { return (2 * rooms[r].y + rooms[r].h) * 16; }
  Monster* In(int r, int kind) { return SpawnMonster(Cx(r), Cy(r), r, kind); }
};

TEST_F(DemonSpawn, KindValuesWithWussAndWeaponRoomAdjustments) {
  MakeRoom(5, 270, 240, 10, 10, ROOM_WEAPON, 60);
  struct Case {
    int kind, room, wuss;
    int resist, fire, move, hits, dmin, dmax, cost;
  } cases[] = {
      {0, 1, 0, 20, 20, 3, 1, 0, 3, 1},
      {0, 1, 1, 16, 30, 6, 1, 0, 3, 1},
      {5, 2, 0, 675, 1, 3, 1, 32, 64, 2},
      {5, 2, 1, 540, 2, 6, 1, 32, 64, 2},
      {8, 1, 0, 500, 8, 2, 4, 200, 400, 4},
      {8, 2, 0, 750, 7, 2, 4, 200, 400, 4},
      {10, 2, 0, 750, 3, 1, 8, 5000, 6000, 6},
      // Kind 9 takes 20 per depth of its room; the weapon room's cap is 1500.
      {9, 1, 0, 60, 21, 3, 1, 300, 600, 3},
      {9, 2, 0, 360, 20, 3, 1, 300, 600, 3},
      {9, 5, 0, 1500, 20, 3, 1, 300, 600, 3},  // 1200 x 3/2 = 1800, capped
      {6, 1, 1, 360, 15, 8, 2, 50, 100, 2},
  };
  for (const Case& c : cases) {
    wuss_mode = c.wuss;
    Monster* m = In(c.room, c.kind);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " room " << c.room << " wuss " << c.wuss);
    EXPECT_EQ(m->type, c.kind);
    EXPECT_EQ(m->resist, c.resist);
    EXPECT_EQ(m->fire_period, c.fire);
    EXPECT_EQ(m->move_period, c.move);
    EXPECT_EQ(m->max_hits, c.hits);
    EXPECT_EQ(m->drop_min, c.dmin);
    EXPECT_EQ(m->drop_max, c.dmax);
    EXPECT_EQ(m->cost, c.cost);
    EXPECT_EQ(m->hits, 0);
    EXPECT_EQ(m->active, 0);
    EXPECT_EQ(m->delay, 0);
    EXPECT_EQ(m->target_door, nullptr);
    EXPECT_GE(m->timer, 0);
    EXPECT_LT(m->timer, 65536);
  }
  EXPECT_EQ(monster_total, 11);
  EXPECT_EQ(rooms[1].enemy_count, 5);
  EXPECT_EQ(rooms[2].enemy_count, 5);
  EXPECT_EQ(monsters->type, 6);  // newest first
}

TEST_F(DemonSpawn, StartingFrameIsAColumnOfTheSheetEvenWithoutOne) {
  // Kind 3: two rows, so a 96x64 sheet has 32x32 frames in three columns.
  monster_sprites[3] = Surface(96, 64, 40);
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 60; i++) {
    Monster* m = In(1, 3);
    ASSERT_EQ(m->frame_x % 32, 0);
    ASSERT_GE(m->frame_x, 0);
    ASSERT_LT(m->frame_x, 96);
    seen[m->frame_x / 32]++;
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  // No sheet, or one too small for a frame: column 0, no division by zero.
  monster_sprites[4] = nullptr;
  EXPECT_EQ(In(1, 4)->frame_x, 0);
  monster_sprites[8] = Surface(2, 2, 40);  // four rows of a 2-pixel sheet: frame side 0
  EXPECT_EQ(In(1, 8)->frame_x, 0);
}

TEST_F(DemonSpawn, RandomKindFollowsDepthBands) {
  struct Case {
    int depth, kind, lo, hi;
    bool nine;
  } cases[] = {
      {0, ROOM_NORMAL, 0, 0, false},
      {4, ROOM_NORMAL, 0, 0, false},
      {5, ROOM_NORMAL, 0, 1, false},
      {14, ROOM_NORMAL, 0, 2, false},
      {14, ROOM_WEAPON, 0, 4, false},
      {44, ROOM_NORMAL, 0, 8, true},
      // Beyond kind 8, kinds 6..8 stand in.
      {90, ROOM_NORMAL, 0, 8, true},
  };
  for (const Case& c : cases) {
    rooms[5].depth = c.depth;
    rooms[5].kind = c.kind;
    int low = 99, high = -1, nines = 0;
    for (int i = 0; i < 3000; i++) {
      Monster* m = SpawnRandomMonster(100, 100, 5);
      if (m->type == 9) {
        nines++;
        continue;
      }
      low = std::min(low, m->type);
      high = std::max(high, m->type);
    }
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " kind " << c.kind);
    EXPECT_EQ(low, c.lo);
    EXPECT_EQ(high, c.hi);
    EXPECT_EQ(nines > 0, c.nine);
    ReleaseEntities();
  }
}

// How often each kind comes at a depth, worked out from the kind draws: one of d / 5 + 1
// bands, plus one of three in a weapon room; draws past kind 8 spread evenly over 6..8;
// below depth 15 no kind 9, deeper one in 64. Shares are out of `of`, kind 9's apart, so
// a band that starts a depth early or late, or a changed fold, moves a share.
TEST_F(DemonSpawn, RandomKindSharesFollowTheDepthBands) {
  struct Case {
    int depth, kind, of;
    int share[9];
    bool nine;
  } cases[] = {
      {4, ROOM_NORMAL, 1, {1}, false},
      {9, ROOM_NORMAL, 2, {1, 1}, false},
      {14, ROOM_WEAPON, 9, {1, 2, 3, 2, 1}, false},
      {19, ROOM_NORMAL, 4, {1, 1, 1, 1}, true},
      {44, ROOM_NORMAL, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1}, true},
      {40, ROOM_WEAPON, 27, {1, 2, 3, 3, 3, 3, 4, 4, 4}, true},
      // 19 bands: 0..5 once each, 6..8 once and a third of the ten past 8.
      {90, ROOM_NORMAL, 57, {3, 3, 3, 3, 3, 3, 13, 13, 13}, true},
  };
  const int N = 20000;
  for (const Case& c : cases) {
    rooms[5].depth = c.depth;
    rooms[5].kind = c.kind;
    int count[MONSTER_KINDS] = {0};
    for (int i = 0; i < N; i++) count[SpawnRandomMonster(100, 100, 5)->type]++;
    ReleaseEntities();
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " room kind " << c.kind);
    int others = N - count[MONSTER_INVISIBLE];
    for (int k = 0; k < 9; k++) {
      double p = (double)c.share[k] / c.of;
      double slack = 5 * sqrt(others * p * (1 - p)) + 1;
      EXPECT_NEAR(count[k], others * p, slack) << "kind " << k;
    }
    EXPECT_EQ(count[MONSTER_FINAL_WAVE], 0);
    double nines = c.nine ? N / 64.0 : 0;
    EXPECT_NEAR(count[MONSTER_INVISIBLE], nines, 5 * sqrt(nines) + 0.5);
  }
}

TEST_F(DemonSpawn, PopulateWorldFillsByBudgetAndKeepsSpecialRoomsApart) {
  // Room 5 has no spot with four free cells: its budget must not stall the population.
  MakeRoom(5, 270, 240, 8, 8, ROOM_NORMAL, 2);
  for (int y = 241; y < 247; y++)
    for (int x = 271; x < 277; x++) set_cell(x, y, 34, 5);
  for (int seed = 1; seed <= 20; seed++) {
    SeedRandom(seed);
    for (int r = 0; r < 6; r++) rooms[r].enemy_count = 0;
    PopulateWorld();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    int count[6] = {0}, cost[6] = {0}, total = 0;
    for (Monster* m = monsters; m; m = m->next) {
      ASSERT_GE(m->room, 1);
      ASSERT_LE(m->room, 4);
      count[m->room]++;
      cost[m->room] += m->cost;
      total++;
      // Every monster stands on floor with room for its body.
      for (int dx : {-16, 16})
        for (int dy : {-16, 16}) ASSERT_FALSE(is_solid(tile_at((m->x + dx) / 32, (m->y + dy) / 32)));
    }
    EXPECT_EQ(total, monster_total);
    EXPECT_EQ(count[0], 0);
    EXPECT_EQ(count[4], 0);  // boss room
    EXPECT_EQ(count[5], 0);
    EXPECT_GE(cost[2], 50);  // weapon room
    // An artifact room of 8x8 inside gets at least half its area.
    EXPECT_GE(cost[3], 32);
    for (int r = 0; r < 6; r++) EXPECT_EQ(rooms[r].enemy_count, count[r]);
    EXPECT_EQ(active_monsters, nullptr);
    EXPECT_EQ(deepest_visit, 0);
    ReleaseEntities();
  }
}

TEST_F(DemonSpawn, AHallWithOneFreeSpotStillTakesItsWholeBudget) {
  // An artifact hall of 18 x 13 inside cells (budget at least 117) cluttered but for one
  // 2x2 patch: the spot is hit about once in 180 picks, and the picking goes on until
  // it is.
  MakeRoom(5, 270, 240, 20, 15, ROOM_ARTIFACT, 2);
  for (int y = 241; y < 254; y++)
    for (int x = 271; x < 289; x++)
      if ((x != 280 && x != 281) || (y != 247 && y != 248)) set_cell(x, y, 34, 5);
  for (int seed = 1; seed <= 20; seed++) {
    for (int r = 0; r < 6; r++) rooms[r].enemy_count = 0;
    SeedRandom(seed);
    PopulateWorld();
    int cost = 0;
    for (Monster* m = monsters; m; m = m->next)
      if (m->room == 5) cost += m->cost;
    EXPECT_GE(cost, 117) << "seed " << seed;
    ReleaseEntities();
  }
}

TEST_F(DemonSpawn, EveryRoomDrawsItsBudgetEvenWhenNothingCanStandInIt) {
  // Room 5 is either one cell wide inside (no monster fits) or a boss room (none
  // wanted): both take the one budget draw, so room 6 is filled alike.
  MakeRoom(6, 280, 240, 10, 10, ROOM_NORMAL, 2);
  std::vector<int> fill[2];
  for (int variant = 0; variant < 2; variant++) {
    if (variant == 0)
      MakeRoom(5, 270, 240, 3, 10, ROOM_NORMAL, 2);
    else
      MakeRoom(5, 290, 240, 10, 10, ROOM_BOSS, 2);
    for (int r = 0; r < 7; r++) rooms[r].enemy_count = 0;
    SeedRandom(7);
    PopulateWorld();
    for (Monster* m = monsters; m; m = m->next) {
      EXPECT_NE(m->room, 5);
      if (m->room == 6) fill[variant].insert(fill[variant].end(), {m->x, m->y, m->type});
    }
    ReleaseEntities();
  }
  EXPECT_FALSE(fill[0].empty());
  EXPECT_EQ(fill[0], fill[1]);
}

TEST_F(DemonSpawn, PopulateWorldResetsTheCountersOfTheLastGame) {
  monsters_killed = 12;
  monster_total = 40;
  gem_count = 3;
  deepest_visit = 17;
  spread_marks[7] = 1;
  Monster stale{};
  stale.x = 100;
  GridInsert(&stale);
  PopulateWorld();
  EXPECT_EQ(monsters_killed, 0);
  EXPECT_EQ(deepest_visit, 0);
  EXPECT_EQ(gem_count, 0);
  EXPECT_EQ(spread_marks[7], 0);
  int n = 0;
  for (Monster* m = monsters; m; m = m->next) n++;
  EXPECT_EQ(monster_total, n);
  for (GridNode* g = GridCell(0, 0); g; g = g->next) EXPECT_NE(g->monster, &stale);
}

TEST_F(DemonSpawn, ActivationUnlocksKindsByDeepestVisit) {
  struct Case {
    int deepest, kind;
    bool active;
  } cases[] = {
      {0, 0, true},  {0, 2, true},   {0, 3, false}, {5, 3, true},  {5, 4, false},
      {30, 8, true}, {9, 9, false},  {10, 9, true}, {0, 10, true}, {29, 8, false},
  };
  for (const Case& c : cases) {
    deepest_visit = c.deepest;
    Monster* m = In(1, c.kind);
    ActivateMonster(m);
    EXPECT_EQ(m->active == 1, c.active) << "kind " << c.kind << " at deepest " << c.deepest;
    EXPECT_EQ(active_monsters == m, c.active);
  }
  // Activating twice links once.
  Monster* m = active_monsters;
  int before = CountActive();
  ActivateMonster(m);
  EXPECT_EQ(CountActive(), before);
}

TEST_F(DemonSpawn, TryActivateLeavesBossAndArtifactRoomsAlone) {
  Monster* art = In(3, 0);
  Monster* boss = In(4, 0);
  Monster* weapon = In(2, 0);
  for (Monster* m : {art, boss, weapon}) TryActivate(m);
  EXPECT_EQ(art->active, 0);
  EXPECT_EQ(boss->active, 0);
  EXPECT_EQ(weapon->active, 1);
}

TEST_F(DemonSpawn, RandomActivationWaitsForALockedKind) {
  Monster* m = In(1, 3);
  for (int i = 0; i < 5; i++) ActivateRandomMonster();
  EXPECT_EQ(m->active, 0);
  deepest_visit = 5;
  ActivateRandomMonster();
  EXPECT_EQ(m->active, 1);
  EXPECT_EQ(active_monsters, m);
  // Nothing left to pick: no draw, nothing happens.
  SeedRandom(5);
  int expected = Rand();
  SeedRandom(5);
  ActivateRandomMonster();
  EXPECT_EQ(Rand(), expected);
}

TEST_F(DemonSpawn, RandomActivationReachesBeyondTwentyThousandCandidates) {
  const int N = 20010;
  for (int i = 0; i < N; i++) SpawnMonster(Cx(1), Cy(1), 1, 0);
  // A seed whose pick falls among the oldest ten records (index 20000 and up).
  unsigned seed = 1;
  int pick = 0;
  for (;; seed++) {
    SeedRandom(seed);
    pick = Rand() % N;
    if (pick >= 20000) break;
  }
  SeedRandom(seed);
  ActivateRandomMonster();
  ASSERT_EQ(CountActive(), 1);
  int index = 0;
  for (Monster* m = monsters; m != active_monsters; m = m->next) index++;
  EXPECT_EQ(index, pick);
}

TEST_F(DemonSpawn, FirstVisitWakesTheRoomAndArtifactGuardiansWarpInLater) {
  deepest_visit = 0;
  Monster* a = In(3, 0);
  Monster* locked = In(3, 4);
  Monster* other = In(0, 0);
  EnterRoomMonsters(3);
  EXPECT_EQ(deepest_visit, 6);
  EXPECT_EQ(a->active, 1);
  EXPECT_EQ(locked->active, 0);  // kind 4 needs deepest 10
  for (Monster* m : {a, locked}) {
    EXPECT_GE(m->delay, 50);
    EXPECT_LT(m->delay, 1550);
  }
  EXPECT_EQ(other->active, 0);
  EXPECT_EQ(other->delay, 0);
  // A normal room's monsters wake at once.
  Monster* b = In(1, 1);
  EnterRoomMonsters(1);
  EXPECT_EQ(b->active, 1);
  EXPECT_EQ(b->delay, 0);
  EXPECT_EQ(deepest_visit, 6);  // room 1 is shallower
}

TEST_F(DemonSpawn, SpreadReachesNeighboursOnceAndNeverSpecialRooms) {
  // Many monsters in rooms 0 and 2 so that some draws are multiples of 4.
  for (int i = 0; i < 40; i++) In(0, 0);
  for (int i = 0; i < 40; i++) In(4, 0);
  bool spread = false;
  for (int seed = 1; seed < 40 && !spread; seed++) {
    SeedRandom(seed);
    memset(spread_marks, 0, sizeof spread_marks);
    EnterRoomMonsters(1);
    spread = spread_marks[0];
  }
  ASSERT_TRUE(spread);
  int woke0 = 0, woke4 = 0;
  for (Monster* m = monsters; m; m = m->next) {
    if (m->room == 0) woke0 += m->active;
    if (m->room == 4) woke4 += m->active;
  }
  EXPECT_GT(woke0, 0);
  EXPECT_LT(woke0, 40);  // about one in four
  EXPECT_EQ(woke4, 0);
  EXPECT_EQ(spread_marks[4], 0);
  // A marked room takes no part in a second spread: no draws at all.
  SeedRandom(9);
  int expected = Rand();
  SeedRandom(9);
  SpreadActivation(0);
  EXPECT_EQ(Rand(), expected);
}

TEST_F(DemonSpawn, ActivationDrawsFollowTheDoorsAndEveryRecord) {
  // Room 1's doors, newest first: to 4 (boss), 3 (artifact), 2 (weapon), 0. Each takes
  // a draw, the special ones too, so the spread into room 2 follows the third draw.
  bool seen[2] = {false, false};
  for (unsigned seed = 1; seed <= 24; seed++) {
    memset(spread_marks, 0, sizeof spread_marks);
    SeedRandom(seed);
    Rand();
    Rand();
    bool even = (Rand() & 1) == 0;
    SeedRandom(seed);
    EnterRoomMonsters(1);
    EXPECT_EQ(spread_marks[2] != 0, even) << "seed " << seed;
    seen[even] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);

  // A spread draws once for every record of the whole list, in list order: the
  // middle one of three, the only one in room 2, wakes on the second draw.
  Monster* oldest = In(0, 0);
  Monster* mid = In(2, 0);
  Monster* newest = In(0, 0);
  bool woke[2] = {false, false};
  for (unsigned seed = 1; seed <= 40; seed++) {
    for (Monster* m : {oldest, mid, newest}) m->active = 0;
    active_monsters = nullptr;
    memset(spread_marks, 0, sizeof spread_marks);
    SeedRandom(seed);
    Rand();
    bool wake = Rand() % 4 == 0;
    SeedRandom(seed);
    SpreadActivation(2);
    EXPECT_EQ(mid->active == 1, wake) << "seed " << seed;
    woke[wake] = true;
  }
  EXPECT_TRUE(woke[0] && woke[1]);
}

TEST_F(DemonSpawn, ScaleMonstersAfterTheFirstBoss) {
  struct Case {
    int kind, resist, fire, move, dmin, dmax;
    int e_resist, e_fire, e_move, e_dmin, e_dmax;
  } cases[] = {
      {0, 600, 20, 3, 3, 6, 800, 13, 2, 4, 8},
      {0, 750, 8, 2, 0, 0, 1500, 5, 2, 0, 0},
      {0, 1499, 2, 1, 0, 0, 1500, 2, 1, 0, 0},
      {0, 1600, 1, 1, 0, 0, 1600, 1, 1, 0, 0},
      {10, 500, 4, 1, 5000, 6000, 500, 4, 1, 5000, 6000},
  };
  std::vector<Monster*> ms;
  for (const Case& c : cases) {
    Monster* m = In(1, c.kind);
    m->resist = c.resist;
    m->fire_period = c.fire;
    m->move_period = c.move;
    m->drop_min = c.dmin;
    m->drop_max = c.dmax;
    ms.push_back(m);
  }
  Monster* dead = In(1, 0);
  dead->delete_me = 1;
  boss_progress = 1;
  ScaleMonsters();
  for (size_t i = 0; i < ms.size(); i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "resist " << c.resist << " kind " << c.kind);
    EXPECT_EQ(ms[i]->resist, c.e_resist);
    EXPECT_EQ(ms[i]->fire_period, c.e_fire);
    EXPECT_EQ(ms[i]->move_period, c.e_move);
    EXPECT_EQ(ms[i]->drop_min, c.e_dmin);
    EXPECT_EQ(ms[i]->drop_max, c.e_dmax);
  }
  EXPECT_EQ(dead->resist, 20);
}

TEST_F(DemonSpawn, ScalingCompoundsOverTheBossesInSinglePrecision) {
  // A kind-2 monster (resist 180, fire 40, move 5, drops 8..15). The factors are
  // 4/3 and 5/3 after the first boss, 5/3 and 7/3 after the second, 2 and 3 after the
  // third, each rounded to float: 240 x 5/3 and 180 x 5/3 land on 400 and 300, where
  // double factors would fall just short and give 399 and 299.
  struct Stage {
    int progress;
    int resist, fire, move, dmin, dmax;
  };
  // A game played through: each boss scales the values the last one left.
  const Stage played[] = {
      {1, 240, 25, 4, 10, 20},
      {2, 400, 11, 2, 16, 33},
      {3, 800, 4, 1, 32, 66},
  };
  Monster* m = In(1, 2);
  for (const Stage& s : played) {
    boss_progress = s.progress;
    ScaleMonsters();
    SCOPED_TRACE(testing::Message() << "after boss " << s.progress);
    EXPECT_EQ(m->resist, s.resist);
    EXPECT_EQ(m->fire_period, s.fire);
    EXPECT_EQ(m->move_period, s.move);
    EXPECT_EQ(m->drop_min, s.dmin);
    EXPECT_EQ(m->drop_max, s.dmax);
  }
  // A game loaded after the second boss: one scaling of the kind's own values.
  m->delete_me = 1;
  Monster* loaded = In(1, 2);
  boss_progress = 2;
  ScaleMonsters();
  EXPECT_EQ(loaded->resist, 300);
  EXPECT_EQ(loaded->fire_period, 18);
  EXPECT_EQ(loaded->move_period, 3);
  EXPECT_EQ(loaded->drop_min, 13);
  EXPECT_EQ(loaded->drop_max, 25);
  EXPECT_EQ(m->resist, 800);  // the dead are left alone
}

TEST_F(DemonSpawn, CullEveryFourthOfSevenKillsOnlyTheFourth) {
  In(3, 0);  // not in a normal room: not counted
  std::vector<Monster*> seven;
  for (int i = 0; i < 7; i++) seven.push_back(In(1, 0));
  In(2, 0);  // weapon room: not counted
  // List order is newest first.
  std::reverse(seven.begin(), seven.end());
  CullMonsters(4);
  for (int i = 0; i < 7; i++) EXPECT_EQ(seven[i]->delete_me, i == 3) << "monster " << i + 1;
  EXPECT_EQ(monsters_killed, 1);
  EXPECT_EQ(rooms[1].enemy_count, 6);
  EXPECT_EQ(rooms[3].enemy_count, 1);
  // n = 1 clears the normal rooms.
  CullMonsters(1);
  EXPECT_EQ(rooms[1].enemy_count, 0);
  EXPECT_EQ(rooms[2].enemy_count, 1);
  EXPECT_EQ(monsters_killed, 7);
}

TEST_F(DemonSpawn, FinalWaveConvertsOneInFiveIntoVisitedRooms) {
  rooms[1].visited = 1;
  std::vector<Monster*> ten;
  for (int i = 0; i < 10; i++) ten.push_back(In(i % 2 ? 2 : 0, 1));
  std::reverse(ten.begin(), ten.end());
  FinalWaveMonsters();
  for (int i = 0; i < 10; i++) {
    Monster* m = ten[i];
    if (i % 5 == 4) {
      EXPECT_EQ(m->delete_me, 0);
      EXPECT_EQ(m->type, 10);
      EXPECT_EQ(m->room, 1);  // the only visited normal room
      EXPECT_EQ(m->x, Cx(1));
      EXPECT_EQ(m->y, Cy(1));
      EXPECT_EQ(m->max_hits, 8);
      EXPECT_EQ(m->resist, 500);
      EXPECT_EQ(m->move_period, 1);
      EXPECT_GE(m->fire_period, 1);
      EXPECT_LE(m->fire_period, 4);
      EXPECT_EQ(m->drop_min, 5000);
      EXPECT_EQ(m->drop_max, 6000);
      EXPECT_EQ(m->cost, 6);
      EXPECT_EQ(m->active, 1);
    } else {
      EXPECT_EQ(m->delete_me, 1);
    }
  }
  EXPECT_EQ(monsters_killed, 8);
  EXPECT_EQ(rooms[1].enemy_count, 2);
  EXPECT_EQ(rooms[0].enemy_count + rooms[2].enemy_count, 0);
}

// An artifact room's sealed doors, as a count of each kind of door tile in it.
static void DoorsOf(int r, int* sealed, int* plain) {
  *sealed = *plain = 0;
  for (int y = rooms[r].y; y < rooms[r].y + rooms[r].h; y++)
    for (int x = rooms[r].x; x < rooms[r].x + rooms[r].w; x++) {
      int t = tile_at(x, y);
      *sealed += t >= TILE_SEALED_S && t <= TILE_SEALED_W;
      *plain += t >= TILE_DOOR_S && t <= TILE_DOOR_W;
    }
}

// A player who left an artifact room before its guardians fell finds it sealed with
// nobody left to kill once the final wave has taken them: the wave opens it, and a first
// visit after the wave does not seal it. Neither draws a number.
TEST_F(DemonSpawn, NoArtifactRoomStaysSealedWithoutGuardians) {
  int sealed, plain;
  DoorsOf(3, &sealed, &plain);
  ASSERT_GT(plain, 0);
  In(3, 0);
  SealRoomDoors(3);  // entered, then left with its guardian alive
  DoorsOf(3, &sealed, &plain);
  ASSERT_GT(sealed, 0);
  const int doors = sealed;
  SeedRandom(11);
  FinalWaveMonsters();  // one monster: it dies quietly, no draw
  const int after = Rand();
  SeedRandom(11);
  EXPECT_EQ(after, Rand());
  EXPECT_EQ(rooms[3].enemy_count, 0);
  DoorsOf(3, &sealed, &plain);
  EXPECT_EQ(sealed, 0);
  EXPECT_EQ(plain, doors);
  EXPECT_EQ(rooms[3].kind, ROOM_ARTIFACT);
  FirstVisit(3);  // never entered before the wave
  DoorsOf(3, &sealed, &plain);
  EXPECT_EQ(sealed, 0);
  // With a guardian, a first visit seals it as before.
  In(3, 0);
  FirstVisit(3);
  DoorsOf(3, &sealed, &plain);
  EXPECT_EQ(sealed, doors);
}

// A monster taken to another room forgets the door it was walking to: that door lies
// in the room it left, and the final room's setup may free the doors of that room.
TEST_F(DemonSpawn, AConvertedMonsterForgetsTheDoorOfItsOldRoom) {
  rooms[1].visited = 1;
  Door far_door = {0, 0, 0, 0, 0, nullptr};
  Monster* m = In(2, 0);
  m->target_door = &far_door;
  ConvertToFinalMonster(m);
  ASSERT_EQ(m->delete_me, 0);
  EXPECT_EQ(m->room, 1);
  EXPECT_EQ(m->target_door, nullptr);
}

TEST_F(DemonSpawn, FinalMonsterWithoutAFittingRoomLeavesQuietly) {
  // No visited room at all.
  Monster* m = In(1, 0);
  ConvertToFinalMonster(m);
  EXPECT_EQ(m->delete_me, 1);
  EXPECT_EQ(monsters_killed, 1);
  EXPECT_EQ(rooms[1].enemy_count, 0);
  // A visited room that is full (four monsters) does not fit either.
  rooms[0].visited = 1;
  for (int i = 0; i < 4; i++) In(0, 0);
  Monster* n = In(1, 0);
  ConvertToFinalMonster(n);
  EXPECT_EQ(n->delete_me, 1);
  EXPECT_EQ(rooms[0].enemy_count, 4);
}

TEST_F(DemonSpawn, FinalRoomsAreChosenAmongTheRoomsOfTheCurrentWorld) {
  rooms[1].visited = 1;
  ConvertToFinalMonster(In(0, 0));  // builds the candidate list with room 1 in it
  // The next world: room 1 is a boss room now, room 0 an ordinary visited one.
  PopulateWorld();
  ReleaseEntities();
  for (int r = 0; r < 5; r++) rooms[r].enemy_count = 0;
  rooms[1].kind = ROOM_BOSS;
  rooms[0].visited = 1;
  for (int i = 0; i < 12; i++) {
    Monster* m = In(2, 0);
    ConvertToFinalMonster(m);
    ASSERT_EQ(m->delete_me, 0);
    EXPECT_EQ(m->room, 0);
    if (rooms[0].enemy_count > 3) rooms[0].enemy_count = 0;  // keep room for the next
  }
}

TEST_F(DemonSpawn, FinalRoomIsDrawnAtRandomAmongTheFittingOnes) {
  // Two visited rooms with space among some three thousand candidates (every unused
  // record is an ordinary room): each must be drawn about as often as the other, not
  // the lower index whenever fitting rooms are few.
  MakeRoom(2900, 100, 100, 8, 8);
  rooms[1].visited = rooms[2900].visited = 1;
  int to_low = 0, to_high = 0;
  for (int i = 0; i < 200; i++) {
    Monster* m = In(0, 0);
    ConvertToFinalMonster(m);
    ASSERT_EQ(m->delete_me, 0);
    to_low += m->room == 1;
    to_high += m->room == 2900;
    rooms[1].enemy_count = rooms[2900].enemy_count = 0;
  }
  EXPECT_EQ(to_low + to_high, 200);
  EXPECT_GT(to_low, 70);
  EXPECT_GT(to_high, 70);
}

// The activation skips the draws that decide nothing in bulk; it must leave every
// monster, the active list and the random sequence exactly as the plain walk over the
// whole list with one draw per record does. The plain form is written out here.
namespace plain {

void Spread(int r) {
  if (r < 0 || r >= MAX_ROOMS || spread_marks[r]) return;
  spread_marks[r] = 1;
  for (Monster* m = monsters; m; m = m->next) {
    int draw = Rand();
    if (m->delete_me || m->room != r || draw % 4 != 0 || m->active) continue;
    TryActivate(m);
  }
  for (Door* d = rooms[r].doors; d; d = d->next)
    if (Rand() % 3 == 0) Spread(d->to_room);
}

void Enter(int r) {
  Room* rm = &rooms[r];
  if (rm->depth > deepest_visit) deepest_visit = rm->depth;
  for (Monster* m = monsters; m; m = m->next) {
    if (m->delete_me || m->room != r || m->active) continue;
    ActivateMonster(m);
    if (rm->kind == ROOM_ARTIFACT) m->delay = 50 + Rand() % 1500;
  }
  for (Door* d = rm->doors; d; d = d->next) {
    int even = (Rand() & 1) == 0;
    Room* to = &rooms[d->to_room];
    if (even && to->kind != ROOM_BOSS && to->kind != ROOM_ARTIFACT) Spread(d->to_room);
  }
}

}  // namespace plain

TEST_F(DemonSpawn, ActivationEqualsOneDrawPerRecordOverManyWorlds) {
  // Rooms 5..29 in a ring, with chords, beside the fixture's five.
  for (int r = 5; r < 30; r++) MakeRoom(r, 100 + 10 * (r % 5), 100 + 10 * (r / 5), 10, 10, ROOM_NORMAL, r);
  for (int r = 5; r < 30; r++) {
    int to = r == 29 ? 5 : r + 1;
    Connect(r, to, 300 + r, 300, 1, 0);
    if (r % 4 == 0) Connect(r, (r * 7) % 25 + 5, 300 + r, 310, 1, 0);
  }
  Connect(0, 5, 340, 320, 1, 0);
  SeedRandom(77);
  for (int i = 0; i < 500; i++) {
    int r = Rand() % 31 - 1;  // -1: a record of no room
    Monster* m = SpawnMonster(Cx(r < 0 ? 0 : r), Cy(r < 0 ? 0 : r), r, Rand() % 10);
    m->delete_me = Rand() % 9 == 0;
    if (Rand() % 7 == 0) ActivateMonster(m);
  }
  std::vector<Monster*> all;
  for (Monster* m = monsters; m; m = m->next) all.push_back(m);
  struct Saved {
    int active, delay;
    Monster* next_active;
  };
  auto save = [&] {
    std::vector<Saved> v;
    for (Monster* m : all) v.push_back({m->active, m->delay, m->next_active});
    return v;
  };
  auto restore = [&](const std::vector<Saved>& v) {
    for (size_t i = 0; i < all.size(); i++) {
      all[i]->active = v[i].active;
      all[i]->delay = v[i].delay;
      all[i]->next_active = v[i].next_active;
    }
  };
  const std::vector<Saved> start = save();
  Monster* const start_list = active_monsters;
  for (int trial = 0; trial < 60; trial++) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    int visited[30];
    for (int r = 0; r < 30; r++) visited[r] = (trial * 13 + r * 7) % 3 != 0;
    int entry = trial % 30;
    for (int way = 0; way < 2; way++) {
      restore(start);
      active_monsters = start_list;
      memset(spread_marks, 0, sizeof spread_marks);
      deepest_visit = trial % 12;
      SeedRandom(1000 + trial);
      if (trial % 2 == 0) {
        // One room entry, or every visited room as a continued game does.
        way == 0 ? plain::Enter(entry) : EnterRoomMonsters(entry);
      } else {
        for (int r = 0; r < MAX_ROOMS; r++) rooms[r].visited = r < 30 && visited[r];
        if (way == 0) {
          for (int r = 0; r < MAX_ROOMS; r++)
            if (rooms[r].visited) plain::Enter(r);
        } else {
          EnterVisitedRoomsMonsters(nullptr);
        }
      }
      static std::vector<Saved> plain_after;
      static std::vector<int> plain_marks;
      static Monster* plain_list;
      static int plain_next, plain_deepest;
      if (way == 0) {
        plain_after = save();
        plain_marks.assign(spread_marks, spread_marks + 30);
        plain_list = active_monsters;
        plain_next = Rand();
        plain_deepest = deepest_visit;
        continue;
      }
      std::vector<Saved> after = save();
      for (size_t i = 0; i < all.size(); i++) {
        ASSERT_EQ(after[i].active, plain_after[i].active) << "monster " << i;
        ASSERT_EQ(after[i].delay, plain_after[i].delay) << "monster " << i;
        ASSERT_EQ(after[i].next_active, plain_after[i].next_active) << "monster " << i;
      }
      EXPECT_EQ(std::vector<int>(spread_marks, spread_marks + 30), plain_marks);
      EXPECT_EQ(active_monsters, plain_list);
      EXPECT_EQ(deepest_visit, plain_deepest);
      EXPECT_EQ(Rand(), plain_next);  // the same point of the sequence
    }
  }
}

TEST(Random, SkipIsTheSameAsDrawing) {
  for (long n : {0L, 1L, 2L, 3L, 27L, 28L, 30L, 31L, 32L, 62L, 1000L, 10477L}) {
    SeedRandom(5);
    for (long i = 0; i < n; i++) Rand();
    int expected = Rand();
    SeedRandom(5);
    SkipRandom(n);
    EXPECT_EQ(Rand(), expected) << n;
  }
}
