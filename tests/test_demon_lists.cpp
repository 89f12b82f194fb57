// Entity lists: gems and their room lists, the sweep and its checks, the grid of monster
// positions, and the release of a game's records.
#include "test_demon_fixture.h"

class DemonLists : public DemonWorld {
 protected:
  void SetUp() override {
    DemonWorld::SetUp();
    MakeRoom(1, 100, 100, 10, 8);
    MakeRoom(2, 110, 100, 10, 8);
  }
  // Room 1's floor cell (cx, cy) as a pixel position.
  static int Px(int c) { return c * 32 + 16; }

  Gem* GemAt(int i) {
    Gem* g = gems;
    while (g && i-- > 0) g = GemNext(g);
    return g;
  }
  // The room list of r as values, head first, checking the back links on the way.
  std::vector<int> RoomList(int r) {
    std::vector<int> v;
    Gem* prev = nullptr;
    for (Gem* g = room_gems[r]; g; g = GemNextInRoom(g)) {
      EXPECT_EQ(GemPrevInRoom(g), prev) << "back link of gem worth " << g->value;
      v.push_back(g->value);
      prev = g;
    }
    return v;
  }
};

TEST_F(DemonLists, CreateGemPushesOnBothListsNewestFirst) {
  CreateGem(Px(102), Px(102), 1, 1);
  CreateGem(Px(103), Px(102), 1, 2);
  CreateGem(Px(112), Px(102), 2, 3);
  CreateGem(Px(104), Px(102), 1, 4);
  EXPECT_EQ(gem_count, 4);
  EXPECT_EQ(GemAt(0)->value, 4);
  EXPECT_EQ(GemAt(3)->value, 1);
  EXPECT_EQ(RoomList(1), (std::vector<int>{4, 2, 1}));
  EXPECT_EQ(RoomList(2), (std::vector<int>{3}));
  EXPECT_EQ(GemAt(0)->x, Px(104));
  EXPECT_EQ(GemAt(0)->room, 1);
  EXPECT_EQ(GemAt(0)->delete_me, 0);
}

TEST_F(DemonLists, CreateGemRefusesBlockedForeignAndWorthless) {
  struct Case {
    int x, y, room, value;
    const char* why;
  } cases[] = {
      {Px(100), Px(102), 1, 5, "wall cell"},
      {Px(112), Px(102), 1, 5, "cell of another room"},
      {Px(102), Px(102), 1, 0, "value 0"},
      {Px(300), Px(300), -1, 5, "no room"},
  };
  for (const Case& c : cases) {
    CreateGem(c.x, c.y, c.room, c.value);
    EXPECT_EQ(gem_count, 0) << c.why;
    EXPECT_EQ(gems, nullptr) << c.why;
  }
}

TEST_F(DemonLists, SweepUnlinksGemsAtHeadMiddleTailAndAlone) {
  for (int v = 1; v <= 4; v++) CreateGem(Px(101 + v), Px(102), 1, v);
  CreateGem(Px(112), Px(102), 2, 9);
  // Room 1's list is 4, 3, 2, 1. Middle first.
  for (Gem* g = gems; g; g = GemNext(g))
    if (g->value == 2) g->delete_me = 1;
  SweepEntities();
  EXPECT_EQ(RoomList(1), (std::vector<int>{4, 3, 1}));
  // The tail: its predecessor ends the list.
  for (Gem* g = gems; g; g = GemNext(g))
    if (g->value == 1) g->delete_me = 1;
  SweepEntities();
  EXPECT_EQ(RoomList(1), (std::vector<int>{4, 3}));
  // Then the head: the new head loses its back link.
  for (Gem* g = gems; g; g = GemNext(g))
    if (g->value == 4) g->delete_me = 1;
  SweepEntities();
  EXPECT_EQ(RoomList(1), (std::vector<int>{3}));
  EXPECT_EQ(GemPrevInRoom(room_gems[1]), nullptr);
  // The only gem of room 2.
  for (Gem* g = gems; g; g = GemNext(g))
    if (g->value == 9) g->delete_me = 1;
  SweepEntities();
  EXPECT_EQ(room_gems[2], nullptr);
  ASSERT_NE(gems, nullptr);
  EXPECT_EQ(gems->value, 3);
  EXPECT_EQ(GemNext(gems), nullptr);
}

TEST_F(DemonLists, SweepStopsOnABrokenRoomList) {
  CreateGem(Px(102), Px(102), 1, 1);
  CreateGem(Px(103), Px(102), 1, 2);
  // The older gem (second in gems) loses its back link without being the head.
  Gem* older = GemNext(gems);
  SetGemPrevInRoom(older, nullptr);
  older->delete_me = 1;
  EXPECT_DEATH(SweepEntities(),
               "src\\\\demon.*MoveEntities.*\\(g->next->prv_in_room != \\(\\(void \\*\\)0\\)\\) \\|\\| "
               "\\(room_gems\\[g->next->room\\] == g->next\\)");
}

TEST_F(DemonLists, SweepFreesDeadShotsAndTakesDeadMonstersOffTheActiveList) {
  Monster* a = SpawnMonster(Px(102), Px(102), 1, 0);
  Monster* b = SpawnMonster(Px(103), Px(102), 1, 0);
  Monster* c = SpawnMonster(Px(104), Px(102), 1, 0);
  for (Monster* m : {a, b, c}) ActivateMonster(m);
  Shot* s1 = SpawnShot(Px(102), Px(103), a, 0, 0, 1);
  Shot* s2 = SpawnShot(Px(102), Px(104), a, 0, 0, 1);
  s1->delete_me = 1;
  c->delete_me = 1;  // the head of active_monsters
  a->delete_me = 1;  // its tail
  SweepEntities();
  EXPECT_EQ(shots, s2);
  EXPECT_EQ(s2->next, nullptr);
  EXPECT_EQ(active_monsters, b);
  EXPECT_EQ(b->next_active, nullptr);
  // Dead monsters stay in the full list until the game ends.
  int n = 0;
  for (Monster* m = monsters; m; m = m->next) n++;
  EXPECT_EQ(n, 3);
}

TEST_F(DemonLists, GridFindsAMonsterFromCamerasUpToOneScreenUpAndLeft) {
  // x/1100 = 1, (x - 320)/1100 = 0; y/1100 = 2, (y - 240)/1100 = 1.
  Monster m{};
  m.x = 1200;
  m.y = 2300;
  GridInsert(&m);
  struct Case {
    int cx, cy;
    bool found;
  } cases[] = {
      {1100, 2200, true}, {1000, 2200, true}, {1100, 2100, true}, {900, 2100, true},
      {2300, 2300, false}, {1100, 3400, false}, {0, 0, false},
  };
  for (const Case& c : cases) {
    bool found = false;
    for (GridNode* n = GridCell(c.cx, c.cy); n; n = n->next) found |= n->monster == &m;
    EXPECT_EQ(found, c.found) << "camera " << c.cx << "," << c.cy;
  }
  // Positions off the grid are clamped into it rather than read out of bounds.
  Monster edge{};
  edge.x = 100;
  edge.y = 30000;
  GridInsert(&edge);
  bool found = false;
  for (GridNode* n = GridCell(-500, 99999); n; n = n->next) found |= n->monster == &edge;
  EXPECT_TRUE(found);
  ClearMonsterGrid();
  for (int a = 0; a < 20; a++)
    for (int b = 0; b < 20; b++) EXPECT_EQ(monster_grid[a][b], nullptr);
}

TEST_F(DemonLists, ReleaseEntitiesEmptiesEverythingAndMayRunTwice) {
  Monster* m = SpawnMonster(Px(102), Px(102), 1, 0);
  ActivateMonster(m);
  SpawnShot(Px(102), Px(102), m, 0, 0, 1);
  CreateGem(Px(103), Px(103), 1, 3);
  ReleaseEntities();
  EXPECT_EQ(monsters, nullptr);
  EXPECT_EQ(active_monsters, nullptr);
  EXPECT_EQ(shots, nullptr);
  EXPECT_EQ(gems, nullptr);
  EXPECT_EQ(room_gems[1], nullptr);
  EXPECT_EQ(GridCell(Px(102), Px(102)), nullptr);
  ReleaseEntities();
  EXPECT_EQ(monsters, nullptr);
}
