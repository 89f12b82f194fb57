// The kill quota, the weapon and seal pedestals, the floating weapon of a cleared boss
// room, and the held-item icon.
#include "test_boss_fixture.h"
#include "rng.h"

class BossQuota : public BossWorld {};
class BossPedestal : public BossWorld {
 protected:
  // The player stands on the weapon room's pedestal, in the middle of the room.
  void StandOnPedestal(int kind_index) {
    rooms[WEAPON_ROOM].kind = ROOM_WEAPON;
    rooms[WEAPON_ROOM].kind_index = kind_index;
    set_cell(WX + 4, WY + 4, TILE_PEDESTAL, WEAPON_ROOM);
    PlacePlayer(CentreX(WEAPON_ROOM), CentreY(WEAPON_ROOM));
  }
  // Frames of UpdatePedestal until the room is cleared, at most `limit`.
  int FramesToTake(int limit) {
    int r = current_room;
    for (int frame = 1; frame <= limit; frame++) {
      UpdatePedestal();
      if (rooms[r].kind == ROOM_CLEARED) return frame;
    }
    return -1;
  }
};
class BossHeldItem : public BossWorld {};

TEST_F(BossQuota, FifteenFortySixtySeventyFivePercent) {
  struct Case {
    int weapons[3], progress, total, killed, met;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, 1000, 149, 0}, {{0, 0, 0}, 0, 1000, 150, 1},
      {{1, 0, 0}, 0, 1000, 399, 0}, {{0, 0, 1}, 0, 1000, 400, 1},
      {{0, 1, 0}, 1, 1000, 599, 0}, {{0, 0, 0}, 2, 1000, 600, 1},
      {{1, 1, 1}, 0, 1000, 749, 0}, {{0, 0, 0}, 3, 1000, 750, 1},
      {{0, 0, 0}, 0, 7, 0, 0},      {{0, 0, 0}, 0, 7, 1, 1},  // 15 * 7 / 100 = 1
      // No monsters at all: every quota is met.
      {{0, 0, 0}, 0, 0, 0, 1},      {{1, 1, 1}, 0, 0, 0, 1},  {{0, 0, 0}, 3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weapons " << c.weapons[0] << c.weapons[1]
                                    << c.weapons[2] << " progress " << c.progress
                                    << " killed " << c.killed << "/" << c.total);
    for (int k = 0; k < 3; k++) artifacts[8 + k] = c.weapons[k];
    boss_progress = c.progress;
    monster_total = c.total;
    monsters_killed = c.killed;
    EXPECT_EQ(KillQuotaMet(), c.met);
  }
}

TEST_F(BossPedestal, AWeaponIsTakenAfter101FramesOnItsPedestal) {
  // Two pickups one after the other: the second starts from the beginning again.
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    StandOnPedestal(k);
    message_id = 0;
    EXPECT_EQ(FramesToTake(200), 101);
    EXPECT_EQ(artifacts[8 + k], 1);
    EXPECT_EQ(message_id, 30 + k);
    EXPECT_EQ(message_timer, 120);
  }
  EXPECT_EQ(artifacts[8], 0);
  EXPECT_EQ(artifacts[11], 0);
}

TEST_F(BossPedestal, NoPickupWithoutTheQuotaWithAMonsterInTheRoomWhilePausedOrAway) {
  enum { QUOTA, MONSTER, PAUSED, AWAY };
  for (int why : {QUOTA, MONSTER, PAUSED, AWAY}) {
    SCOPED_TRACE(why);
    StandOnPedestal(0);
    monster_total = why == QUOTA ? 100 : 0;
    monsters_killed = 0;
    rooms[WEAPON_ROOM].enemy_count = why == MONSTER ? 1 : 0;
    paused = why == PAUSED;
    if (why == AWAY) PlacePlayer(CentreX(WEAPON_ROOM) + 70, CentreY(WEAPON_ROOM));
    EXPECT_EQ(FramesToTake(300), -1);
    EXPECT_EQ(artifacts[8], 0);
    EXPECT_EQ(rooms[WEAPON_ROOM].kind, ROOM_WEAPON);
  }
  // Once the way is clear the pickup runs its whole course.
  paused = 0;
  rooms[WEAPON_ROOM].enemy_count = 0;
  monster_total = 0;
  StandOnPedestal(0);
  EXPECT_EQ(FramesToTake(300), 101);
}

TEST_F(BossPedestal, TheTaintedMessageShowsUntilTheQuotaIsMet) {
  CodeFont();
  message_blink = 0;
  message_id = 0;
  StandOnPedestal(0);
  monster_total = 100;
  monsters_killed = 14;
  int column = (player_x + 8) / 32, row = (player_y + 12) / 32;
  UpdateFeature(column, row);
  EXPECT_EQ(ReadText(20, 120, 255), "The artifact is tainted with shadow. ");
  monsters_killed = 15;
  ClearScreen(BACKGROUND);
  message_blink = 0;
  UpdateFeature(column, row);
  EXPECT_EQ(At(0, 100), BACKGROUND) << "no box once the shadow is gone";
}

TEST_F(BossPedestal, TheSealIsTakenNearTheFinalRoomCentreAndSetsUpTheArena) {
  boss_progress = 3;
  monster_total = 0;
  PlacePlayer(CentreX(FINAL_ROOM) + 20, CentreY(FINAL_ROOM) - 5);
  ASSERT_NE(tile_at((player_x + 8) / 32, (player_y + 12) / 32), TILE_PEDESTAL);
  message_id = 0;
  EXPECT_EQ(FramesToTake(200), 101);
  EXPECT_EQ(artifacts[11], 1);
  EXPECT_EQ(message_id, 33);
  EXPECT_EQ(message_timer, 120);
  EXPECT_EQ(rooms[0].kind, ROOM_BOSS) << "the centre room became the final arena";
  for (int k = 0; k < 3; k++) EXPECT_EQ(artifacts[8 + k], 0);
}

TEST_F(BossPedestal, AClearedBossRoomShowsItsWeaponButKeepsIt) {
  UseMarkedArtifacts();
  rooms[BOSS_ROOM].kind = ROOM_CLEARED;
  rooms[BOSS_ROOM].kind_index = 1;
  boss_progress = 1;
  monster_total = 1000;  // far from any quota: a cleared room asks for none
  PlacePlayer(CentreX(BOSS_ROOM), CentreY(BOSS_ROOM));
  for (int i = 0; i < 200; i++) {
    ClearScreen(BACKGROUND);
    UpdatePedestal();
  }
  EXPECT_EQ(artifacts[9], 0);
  EXPECT_EQ(rooms[BOSS_ROOM].kind, ROOM_CLEARED);
  // Weapon 1's icon floats 48 pixels over the centre, bobbing by up to 16.
  int x, y;
  FindIcon(9, &x, &y);
  EXPECT_EQ(x, CentreX(BOSS_ROOM) - 16 - scroll_x);
  EXPECT_GE(y, CentreY(BOSS_ROOM) - 48 - 16 - 16 - scroll_y);
  EXPECT_LE(y, CentreY(BOSS_ROOM) - 48 - 16 + 16 - scroll_y);
}

// The Rand() draws of one UpdatePedestal call, counted by replaying the sequence.
static int DrawsOfOneFrame() {
  SeedRandom(12345);
  UpdatePedestal();
  int next = Rand();
  SeedRandom(12345);
  for (int n = 0; n < 1000; n++)
    if (Rand() == next) return n;
  return -1;
}

TEST_F(BossPedestal, ShadowMotesGrowWithTheMissingKills) {
  // A mote takes four draws (angle, distance, two radii), the glow two, the pickup
  // ring one.
  struct Case {
    int room, total, killed, draws;
  };
  const Case cases[] = {
      {BOSS_ROOM, 1000, 0, 2 + 5 * 4},   // cleared: glow and five motes
      {WEAPON_ROOM, 1000, 50, 15 * 4},   // 100 short: sqrt 10.25 + 5 motes, no glow
      {WEAPON_ROOM, 1000, 149, 6 * 4},   // 1 short: six motes
      {WEAPON_ROOM, 1000, 150, 1 + 2 + 5 * 4},  // met, on the pedestal: the pickup ring too
  };
  rooms[BOSS_ROOM].kind = ROOM_CLEARED;
  set_cell(WX + 4, WY + 4, TILE_PEDESTAL, WEAPON_ROOM);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "room " << c.room << " killed " << c.killed);
    monster_total = c.total;
    monsters_killed = c.killed;
    PlacePlayer(CentreX(c.room), CentreY(c.room));
    EXPECT_EQ(DrawsOfOneFrame(), c.draws);
  }
}

TEST_F(BossPedestal, TheItemSinksToTheCentreAsThePickupRuns) {
  UseMarkedArtifacts();
  StandOnPedestal(2);
  int cx = CentreX(WEAPON_ROOM) - scroll_x, cy = CentreY(WEAPON_ROOM) - scroll_y;
  for (int frame = 1; frame <= 101; frame++) {
    ClearScreen(BACKGROUND);
    UpdatePedestal();
    int x, y;
    FindIcon(10, &x, &y);
    ASSERT_EQ(x, cx - 16) << frame;
    // Height 48 - 48t/100 above the centre, bob 16 - 16t/100, t = frame - 1.
    int t = frame - 1;
    int height = 48 - t * 48 / 100, bob = 16 - t * 16 / 100;
    ASSERT_GE(y, cy - height - 16 - bob) << frame;
    ASSERT_LE(y, cy - height - 16 + bob) << frame;
  }
  EXPECT_EQ(artifacts[10], 1);
}

TEST_F(BossPedestal, ThePickupRingClosesInWhileTheGlowWidens) {
  // The pickup ring around the player shrinks by 4 a frame from 401; the glow around
  // the item grows by 4 a frame from 35 (plus up to 4 of flicker). Rings are 10 thick.
  UseMarkedArtifacts();
  StandOnPedestal(0);
  const int bg = 1;  // below every ring colour
  int px = player_x + 8 - scroll_x, py = player_y + 12 - scroll_y;
  for (int frame = 1; frame <= 80; frame++) {
    ClearScreen(bg);
    UpdatePedestal();
    int ix, iy;
    FindIcon(8, &ix, &iy);
    ASSERT_NE(ix, -1) << frame;
    int gx = ix + 16, gy = iy + 16;  // the glow's centre
    if (frame == 1) {
      // Glow radius 39..43; the pickup ring (397) lies off the screen.
      EXPECT_GE(At(gx + 36, gy), 128);
      EXPECT_EQ(At(gx + 72, gy), bg);
      EXPECT_EQ(At(px + 80, py), bg);
    }
    if (frame == 10) {
      // Glow radius 75..79.
      EXPECT_EQ(At(gx + 62, gy), bg);
      EXPECT_GE(At(gx + 72, gy), 128);
      EXPECT_EQ(At(gx + 86, gy), bg);
    }
    if (frame == 80) {
      // Pickup ring radius 85 around the player's centre; the glow (355..359) is gone.
      EXPECT_EQ(At(px + 65, py), bg);
      EXPECT_GE(At(px + 80, py), 64);
      EXPECT_EQ(At(px + 95, py), bg);
      EXPECT_EQ(At(gx + 72, gy), bg);
    }
  }
}

TEST_F(BossPedestal, ANewGameStartsAPickupFromTheBeginning) {
  // The player quit from the prompt half-way through taking a weapon.
  StandOnPedestal(0);
  for (int i = 0; i < 60; i++) UpdatePedestal();
  ASSERT_EQ(artifacts[8], 0);
  ResetBosses();
  ResetGameState();
  StandOnPedestal(1);
  EXPECT_EQ(FramesToTake(200), 101);
}

TEST_F(BossHeldItem, TheItemBobsOverThePlayersHead) {
  UseMarkedArtifacts();
  PlacePlayer(CentreX(1), CentreY(1));
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    for (int i = 0; i < 60; i++) {
      ClearScreen(BACKGROUND);
      DrawHeldItem(k);
      int x, y;
      FindIcon(8 + k, &x, &y);
      ASSERT_EQ(x, player_x - 8 - scroll_x);
      ASSERT_GE(y, player_y - 36 - 4 - scroll_y);
      ASSERT_LE(y, player_y - 36 + 4 - scroll_y);
    }
    // Every other icon of the sheet stays off the screen.
    for (int j = 0; j < 12; j++) {
      int x, y;
      FindIcon(j, &x, &y);
      if (j != 8 + k) {
        EXPECT_EQ(x, -1) << j;
      }
    }
  }
}
