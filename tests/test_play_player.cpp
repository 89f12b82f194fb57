// Walking, doors, boss doors, the camera, hurt and death, new-game values.
#include <stdlib.h>

#include <vector>

#include "features.h"
#include "test_play_fixture.h"
#include "rng.h"

namespace {

using PlayPlayer = PlayWorld;

// One frame of walking with the given directions held.
void Step(int up, int down, int left, int right) {
  key_up = up;
  key_down = down;
  key_left = left;
  key_right = right;
  MovePlayer();
}

TEST_F(PlayPlayer, DoorsCarryThePlayerIntoTheNextRoom) {
  BuildThreeRooms();
  struct Case {
    const char* name;
    int x, y;                    // start
    int up, down, left, right;   // held
    int want_x, want_y, want_room, want_dir;
  } cases[] = {
      // East door (256,253): beyond the partner cell, one cell into room 1.
      {"east", 8176, 8100, 0, 0, 0, 1, 255 * 32 + 96, 253 * 32 + 4, 1, 2},
      // West door (257,253) from room 1.
      {"west", 258 * 32 + 2, 8100, 0, 0, 1, 0, 257 * 32 - 48, 253 * 32 + 4, 0, 3},
      // South door (253,256).
      {"south", 8104, 8166, 0, 1, 0, 0, 253 * 32 + 8, 255 * 32 + 96, 2, 1},
      // North door (253,257) from room 2.
      {"north", 8104, 258 * 32 + 2, 1, 0, 0, 0, 253 * 32 + 8, 257 * 32 - 56, 0, 0},
  };
  for (const Case& c : cases) {
    player_x = c.x;
    player_y = c.y;
    walk_step = 0;
    Step(c.up, c.down, c.left, c.right);
    EXPECT_EQ(player_x, c.want_x) << c.name;
    EXPECT_EQ(player_y, c.want_y) << c.name;
    EXPECT_EQ(room_at(player_x / 32, player_y / 32), c.want_room) << c.name;
    // The whole box stands on floor of the new room.
    EXPECT_EQ(room_at((player_x + 15) / 32, (player_y + 23) / 32), c.want_room) << c.name;
    EXPECT_FALSE(is_solid(tile_at(player_x / 32, player_y / 32))) << c.name;
    EXPECT_FALSE(is_solid(tile_at((player_x + 15) / 32, (player_y + 23) / 32))) << c.name;
    EXPECT_EQ(player_dir, c.want_dir) << c.name;
    EXPECT_EQ(walk_step, 1) << c.name;
  }
}

TEST_F(PlayPlayer, ADoorAtAnyCornerWinsOverAWallAtAnother) {
  BuildThreeRooms();
  // The top right corner meets the east wall at row 252, the bottom right one the door
  // at row 253.
  player_x = 8176;
  player_y = 8080;
  EXPECT_EQ(TryMovePlayer(8181, 8080), 1);
  EXPECT_EQ(player_x, 255 * 32 + 96);
  EXPECT_EQ(player_y, 253 * 32 + 4);
}

TEST_F(PlayPlayer, DiagonalIntoAWallSlidesAndSetsTheFacing) {
  BuildThreeRooms();
  struct Case {
    const char* name;
    int x, y;
    int up, down, left, right;
    int want_x, want_y, want_dir;
  } cases[] = {
      // Up-right against the top wall: the horizontal slide faces right.
      {"up-right at top wall", 8100, 8032, 1, 0, 0, 1, 8105, 8032, 2},
      {"up-left at top wall", 8100, 8032, 1, 0, 1, 0, 8095, 8032, 3},
      {"down-right at bottom wall", 8040, 8168, 0, 1, 0, 1, 8045, 8168, 2},
      // Down-right against the east wall: the vertical slide keeps facing down.
      {"down-right at east wall", 8176, 8064, 0, 1, 0, 1, 8176, 8069, 1},
      // Into a corner: nothing moves but the walk goes on on the spot.
      {"up-left into corner", 8032, 8032, 1, 0, 1, 0, 8032, 8032, 0},
      // Straight up or down into a wall: the horizontal slide to the same place is the
      // move that succeeds, and it turns the player to face left.
      {"up into top wall", 8100, 8032, 1, 0, 0, 0, 8100, 8032, 3},
      {"down into bottom wall", 8040, 8168, 0, 1, 0, 0, 8040, 8168, 3},
  };
  for (const Case& c : cases) {
    player_x = c.x;
    player_y = c.y;
    player_dir = 0;
    Step(c.up, c.down, c.left, c.right);
    EXPECT_EQ(player_x, c.want_x) << c.name;
    EXPECT_EQ(player_y, c.want_y) << c.name;
    EXPECT_EQ(player_dir, c.want_dir) << c.name;
  }
}

TEST_F(PlayPlayer, PushingStraightIntoAWallWalksOnTheSpot) {
  BuildThreeRooms();
  player_x = 8176;
  player_y = 8064;
  walk_step = 0;
  Step(0, 0, 0, 1);
  EXPECT_EQ(player_x, 8176);
  EXPECT_EQ(player_dir, 2);
  EXPECT_EQ(walk_step, 1);  // the vertical "slide" to the same place counts as a move
}

TEST_F(PlayPlayer, FastPathSkipsTheCollisionTestWithinTheSameCells) {
  BuildThreeRooms();
  // The player's own cell is made solid: only a move that stays inside it is accepted,
  // because such a move is never tested.
  SetTile(251, 251, 34);
  player_x = 8040;
  player_y = 8040;
  Step(0, 0, 0, 1);
  EXPECT_EQ(player_x, 8045);
  Step(0, 0, 1, 0);
  EXPECT_EQ(player_x, 8040);
  // Right edge would enter column 252: tested, and the own cell blocks it.
  player_x = 8050;
  Step(0, 0, 0, 1);
  EXPECT_EQ(player_x, 8050);
}

TEST_F(PlayPlayer, SpeedAndWalkAnimation) {
  BuildThreeRooms();
  struct Case {
    int metabolism;
    int start_step;
    int want_dx, want_step;
  } cases[] = {
      {0, 0, 5, 1},
      {1, 0, 7, 4},   // 1.4 times as fast, four animation steps per move
      {0, 31, 5, 0},  // wraps below 4 * walk_div
      {1, 30, 7, 2},
  };
  for (const Case& c : cases) {
    artifacts[4] = c.metabolism;
    player_x = 8040;
    player_y = 8100;
    walk_step = c.start_step;
    Step(0, 0, 0, 1);
    EXPECT_EQ(player_x - 8040, c.want_dx) << c.metabolism;
    EXPECT_EQ(walk_step, c.want_step) << c.metabolism << " " << c.start_step;
    // The same back up the screen.
    player_y = 8100;
    Step(1, 0, 0, 0);
    EXPECT_EQ(8100 - player_y, c.want_dx);
  }
}

TEST_F(PlayPlayer, OpposedDirectionsCancel) {
  BuildThreeRooms();
  player_x = 8100;
  player_y = 8100;
  player_dir = 2;
  walk_step = 5;
  Step(1, 1, 1, 1);
  EXPECT_EQ(player_x, 8100);
  EXPECT_EQ(player_y, 8100);
  EXPECT_EQ(player_dir, 2);
  EXPECT_EQ(walk_step, 5);
  // Up and down together with right: moves right, facing unchanged.
  Step(1, 1, 0, 1);
  EXPECT_EQ(player_x, 8105);
  EXPECT_EQ(player_dir, 2);
  player_dir = 0;
  Step(1, 1, 0, 1);
  EXPECT_EQ(player_dir, 0);
}

class PlayBossDoor : public PlayWorld {
 protected:
  void SetUp() override {
    PlayWorld::SetUp();
    // Room 1 is boss room 1; its door in room 0's wall is a boss door.
    BuildThreeRooms(ROOM_BOSS, 1);
    SetTile(256, 253, TILE_BOSS_DOOR_E);
    SetTile(257, 253, TILE_SEALED_W);
    player_x = 8176;
    player_y = 8100;
  }
};

TEST_F(PlayBossDoor, WithoutItsKeyTheDoorOnlyBlocks) {
  artifacts[8] = artifacts[10] = 1;  // the other two weapons
  Step(0, 0, 0, 1);
  EXPECT_EQ(player_x, 8176);
  EXPECT_EQ(seal_timer, 0);
  EXPECT_EQ(tile_at(256, 253), TILE_BOSS_DOOR_E);
}

TEST_F(PlayBossDoor, WithItsKeyItOpensAfter99UnpausedFrames) {
  artifacts[9] = 1;
  Step(0, 0, 0, 1);
  EXPECT_EQ(player_x, 8176);  // the bump itself still blocks
  EXPECT_EQ(seal_timer, 1);
  EXPECT_EQ(seal_key, 1);
  EXPECT_EQ(seal_x, 256);
  EXPECT_EQ(seal_y, 253);
  EXPECT_EQ(MovementAllowed(), 0);

  for (int i = 0; i < 98; i++) AnimateBossDoor();
  paused = 1;
  AnimateBossDoor();  // a paused frame does not count
  paused = 0;
  EXPECT_EQ(seal_timer, 99);
  EXPECT_EQ(tile_at(256, 253), TILE_BOSS_DOOR_E);
  AnimateBossDoor();
  EXPECT_EQ(seal_timer, 0);
  EXPECT_EQ(tile_at(256, 253), TILE_DOOR_E);
  EXPECT_EQ(room_at(256, 253), 0);

  // Now the player walks through it into the boss room.
  Step(0, 0, 0, 1);
  EXPECT_EQ(room_at(player_x / 32, player_y / 32), 1);
}

TEST_F(PlayBossDoor, RingsGrowFiveCellsAFrameInWhite) {
  artifacts[9] = 1;
  TryOpenBossDoor(256, 253);
  scroll_x = player_x - 156;
  scroll_y = player_y - 116;
  // At timer 50 the first ring (k = 0) has r = 0 and the second r = 50: rings sit at the
  // player's top-left corner on the screen (156, 116).
  seal_timer = 50;
  paused = 1;
  ClearScreen(0);
  AnimateBossDoor();
  EXPECT_EQ(*Pixel(156 + 45, 116), 255);  // inside the ring 40..50 of k = 1
  EXPECT_EQ(*Pixel(156 + 30, 116), 0);    // between rings
  EXPECT_EQ(*Pixel(156, 116), 0);         // no ring of r <= 0
  EXPECT_EQ(*Pixel(156 + 95, 116), 255);  // k = 2, r = 100
  EXPECT_EQ(*Pixel(156 + 145, 116), 255); // k = 3, r = 150
}

TEST_F(PlayPlayer, CameraFollowsOrGlides) {
  struct Case {
    int from_x, from_y, tx, ty;
    std::vector<int> xs;  // scroll_x after each update
  } cases[] = {
      {0, 500, 1000, 0, {500, 750, 875, 937, 968, 984, 992, 996, 998, 1000}},
      // Halving truncates toward zero in the other direction too.
      {1000, 0, 0, 500, {500, 250, 125, 63, 32, 16, 8, 4, 2, 0}},
  };
  for (const Case& c : cases) {
    scroll_x = c.from_x;
    scroll_y = c.from_y;
    camera_mode = 1;
    for (size_t i = 0; i < c.xs.size(); i++) {
      UpdateCamera(c.tx, c.ty);
      EXPECT_EQ(scroll_x, c.xs[i]) << i;
      EXPECT_EQ(camera_mode, i + 1 < c.xs.size() ? 2 : 0) << i;
    }
    EXPECT_EQ(scroll_y, c.ty);
  }
  // Following: the scroll is the target at once.
  UpdateCamera(1234, 567);
  EXPECT_EQ(scroll_x, 1234);
  EXPECT_EQ(scroll_y, 567);
}

TEST_F(PlayPlayer, HurtLosesAHeartOnlyAfter30Frames) {
  BuildThreeRooms();
  struct Case {
    int timer, paused, want_hp, want_timer;
  } cases[] = {
      {30, 0, 3, 30},
      {31, 0, 2, 0},
      {31, 1, 3, 31},  // frozen while paused
      {0, 0, 3, 0},
  };
  for (const Case& c : cases) {
    hp = 3;
    hurt_timer = c.timer;
    paused = c.paused;
    ResolveHurt();
    EXPECT_EQ(hp, c.want_hp) << c.timer << " " << c.paused;
    EXPECT_EQ(hurt_timer, c.want_timer) << c.timer << " " << c.paused;
  }
}

class PlayDeath : public PlayWorld {
 protected:
  void SetUp() override {
    PlayWorld::SetUp();
    BuildThreeRooms();
    current_room = 2;
    player_x = 8104;
    player_y = 8300;
    checkpoint_x = 8184;
    checkpoint_y = 8100;
    entry_x = 8200;
    entry_y = 8120;
    hp = 1;
    hurt_timer = 31;
    shield_hp = 7;
    shield_level = 10;
  }
};

TEST_F(PlayDeath, TenCrystalsLoseThreeAndScatterTwo) {
  crystals = 10;
  SeedRandom(1);
  ResolveHurt();
  EXPECT_EQ(crystals, 7);
  EXPECT_EQ(lives, 4);
  // The scattered crystals lie on the floor of the room where the player died.
  int total = 0, hearts = 0;
  const Room& r = rooms[2];
  for (Gem* g = gems; g; g = GemNext(g)) {
    EXPECT_EQ(g->room, 2);
    EXPECT_GE(g->x, r.x * 32 + 32);
    EXPECT_LT(g->x, r.x * 32 + r.w * 32 - 32);
    EXPECT_GE(g->y, r.y * 32 + 32);
    EXPECT_LT(g->y, r.y * 32 + r.h * 32 - 32);
    if (g->value == HEART_VALUE)
      hearts++;
    else
      total += g->value;
  }
  EXPECT_EQ(hearts, 0);  // with this seed every drop stays a crystal
  EXPECT_EQ(total, 2);
}

TEST_F(PlayDeath, ScatterDrawsXThenYThenAmount) {
  // A long, low room: an x drawn where a y belongs would land outside its range.
  MakeRoom(3, 200, 200, 12, 5);
  current_room = 3;
  crystals = 300;  // 100 lost, 95 scattered
  struct Drop {
    int x, y, amount;
  };
  for (unsigned seed : {3u, 9u, 27u}) {
    // The scatter the draws give: x, y, amount; every crystal that is made draws twice
    // more (heart or crystal, then its sparkle phase).
    std::vector<Drop> want;
    SeedRandom(seed);
    for (int drop = 95; drop > 0;) {
      int x = 200 * 32 + Rand() % (12 * 32 - 64) + 32;
      int y = 200 * 32 + Rand() % (5 * 32 - 64) + 32;
      int amount = Rand() % (drop / 4 + 2);
      drop -= amount;
      if (amount == 0) continue;
      Rand();
      Rand();
      want.push_back({x, y, amount});
    }
    ReleaseEntities();
    crystals = 300;
    hp = 1;
    hurt_timer = 31;
    SeedRandom(seed);
    ResolveHurt();
    EXPECT_EQ(crystals, 200);
    std::vector<Drop> got;
    for (Gem* g = gems; g; g = GemNext(g)) got.insert(got.begin(), Drop{g->x, g->y, g->value});
    ASSERT_EQ(got.size(), want.size()) << seed;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].x, want[i].x) << seed << " " << i;
      EXPECT_EQ(got[i].y, want[i].y) << seed << " " << i;
      if (got[i].amount != HEART_VALUE) {
        EXPECT_EQ(got[i].amount, want[i].amount) << seed << " " << i;
      }
    }
  }
}

TEST_F(PlayDeath, RespawnRules) {
  struct Case {
    const char* name;
    int wuss, boss_progress_, boss_state_, shield;
    int want_x, want_y, want_last_room, want_lives, want_hp;
  } cases[] = {
      {"checkpoint", 0, 0, BOSS_NONE, 10, 8184, 8100, -1, 4, 3},
      {"boss fight before the last", 0, 2, BOSS_FIGHT, 10, 8184, 8100, -1, 4, 3},
      {"final fight", 0, 3, BOSS_FIGHT, 10, 8200, 8120, 1, 4, 3},
      {"final fight intro", 0, 3, BOSS_INTRO, 30, 8200, 8120, 1, 4, 6},
      {"wuss mode keeps lives", 1, 0, BOSS_NONE, 30, 8184, 8100, -1, 5, 6},
  };
  for (const Case& c : cases) {
    wuss_mode = c.wuss;
    boss_progress = c.boss_progress_;
    boss_state = c.boss_state_;
    shield_level = c.shield;
    lives = 5;
    hp = 1;
    hurt_timer = 31;
    shield_hp = 7;
    last_room = -1;
    camera_mode = 0;
    crystals = 0;
    ResolveHurt();
    EXPECT_EQ(player_x, c.want_x) << c.name;
    EXPECT_EQ(player_y, c.want_y) << c.name;
    EXPECT_EQ(last_room, c.want_last_room) << c.name;
    EXPECT_EQ(lives, c.want_lives) << c.name;
    EXPECT_EQ(hp, c.want_hp) << c.name;
    EXPECT_EQ(shield_hp, 0) << c.name;
    EXPECT_EQ(hurt_timer, 0) << c.name;
    EXPECT_EQ(camera_mode, 1) << c.name;
  }
}

TEST_F(PlayPlayer, FirstVisitCountsCheckpointsAndSealsArtifactRooms) {
  BuildThreeRooms();
  rooms[1].kind = ROOM_ARTIFACT;
  rooms[1].enemy_count = 1;  // its guardian
  rooms[2].checkpoint = 1;
  FirstVisit(2);
  EXPECT_EQ(checkpoints_found, 1);
  EXPECT_EQ(tile_at(253, 257), TILE_DOOR_N);  // a plain room keeps its doors
  FirstVisit(1);
  EXPECT_EQ(checkpoints_found, 1);
  EXPECT_EQ(tile_at(257, 253), TILE_SEALED_W);
  EXPECT_EQ(tile_at(256, 253), TILE_DOOR_E);  // the door in room 0's wall stays
}

TEST_F(PlayPlayer, ResetGameStateSetsNewGameValuesAndLeavesTheRest) {
  // Everything set to something else first.
  player_x = 111;
  player_y = 222;
  camera_mode = 2;
  current_room = 7;
  last_room = 7;
  player_dir = 3;
  walk_step = 9;
  walk_div = 2;
  player_speed = 9;
  hp = 1;
  lives = 1;
  life_progress = 50;
  hurt_timer = 12;
  crystals = 99;
  rooms_explored = 40;
  checkpoints_found = 4;
  circuit_charge = -40;
  circuit_max = 7;
  circuit_radius = 7;
  charge_level = 9;
  refill_level = 9;
  shield_level = 9;
  shield_hp = 9;
  shield_regen = 9;
  release_timer = 5;
  release_radius = 5;
  for (int i = 0; i < 12; i++) artifacts[i] = 1;
  seal_timer = 4;
  seal_x = seal_y = seal_key = 4;
  key_b = paused = quit_confirm = map_open = ending_pending = 1;
  message_id = 50;
  message_timer = 9;
  fresh_game = 0;
  wuss_mode = 1;
  agate_room = 17;
  agate_phase = 2.5f;
  show_upgrades = 1;
  show_artifacts = 0;
  play_time_ms = 5000;

  ResetGameState();

  const struct {
    const char* name;
    int value, want;
  } fields[] = {
      {"camera_mode", camera_mode, 0},     {"current_room", current_room, 0},
      {"last_room", last_room, -1},        {"player_dir", player_dir, 0},
      {"walk_step", walk_step, 0},         {"walk_div", walk_div, 8},
      {"player_speed", player_speed, 5},   {"hp", hp, 3},
      {"lives", lives, 5},                 {"life_progress", life_progress, 0},
      {"hurt_timer", hurt_timer, 0},       {"crystals", crystals, 0},
      {"rooms_explored", rooms_explored, 0}, {"checkpoints_found", checkpoints_found, 0},
      {"circuit_charge", circuit_charge, 0}, {"circuit_max", circuit_max, 1000},
      {"circuit_radius", circuit_radius, 100}, {"charge_level", charge_level, 2},
      {"refill_level", refill_level, 3},   {"shield_level", shield_level, 0},
      {"shield_hp", shield_hp, 0},         {"shield_regen", shield_regen, 0},
      {"release_timer", release_timer, 0}, {"release_radius", release_radius, 100},
      {"seal_timer", seal_timer, 0},       {"seal_x", seal_x, 0},
      {"seal_y", seal_y, 0},               {"seal_key", seal_key, 0},
      {"key_b", key_b, 0},                 {"paused", paused, 0},
      {"quit_confirm", quit_confirm, 0},   {"map_open", map_open, 0},
      {"ending_pending", ending_pending, 0}, {"message_id", message_id, 0},
      {"message_timer", message_timer, 0}, {"fresh_game", fresh_game, 1},
      // A knife the last game left lying is not this game's.
      {"agate_room", agate_room, -1},
      // Not touched:
      {"player_x", player_x, 111},         {"player_y", player_y, 222},
      {"wuss_mode", wuss_mode, 1},
      {"show_upgrades", show_upgrades, 1}, {"show_artifacts", show_artifacts, 0},
      {"play_time_ms", play_time_ms, 5000},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, f.want) << f.name;
  for (int i = 0; i < 12; i++) EXPECT_EQ(artifacts[i], 0) << i;
  EXPECT_EQ(agate_phase, 0.0f);
}

TEST_F(PlayPlayer, MovementPermission) {
  BuildThreeRooms();
  MakeRoom(3, 200, 200, 7, 7, ROOM_WEAPON, 0);
  SetTile(203, 203, TILE_PEDESTAL);
  MakeRoom(4, 220, 200, 7, 7, ROOM_FINAL, 0);
  struct Case {
    const char* name;
    int room, x, y;
    int hurt, hp_, camera, boss, seal, pause, enemies, progress;
    int want;
  } cases[] = {
      {"free", 0, 8100, 8100, 0, 3, 0, 0, 0, 0, 0, 0, 1},
      {"hurt with one heart", 0, 8100, 8100, 5, 1, 0, 0, 0, 0, 0, 0, 0},
      {"hurt with two hearts", 0, 8100, 8100, 5, 2, 0, 0, 0, 0, 0, 0, 1},
      {"camera gliding", 0, 8100, 8100, 0, 3, 1, 0, 0, 0, 0, 0, 0},
      {"boss intro", 0, 8100, 8100, 0, 3, 0, BOSS_INTRO, 0, 0, 0, 0, 0},
      {"boss fight", 0, 8100, 8100, 0, 3, 0, BOSS_FIGHT, 0, 0, 0, 0, 1},
      {"boss beaten", 0, 8100, 8100, 0, 3, 0, BOSS_BEATEN, 0, 0, 0, 0, 0},
      {"final sequence", 0, 8100, 8100, 0, 3, 0, 12, 0, 0, 0, 0, 0},
      {"door opening", 0, 8100, 8100, 0, 3, 0, 0, 5, 0, 0, 0, 0},
      {"paused", 0, 8100, 8100, 0, 3, 0, 0, 0, 1, 0, 0, 0},
      // Centre of the player on the pedestal of a cleared weapon room.
      {"on the pedestal", 3, 203 * 32 + 4, 203 * 32 + 2, 0, 3, 0, 0, 0, 0, 0, 0, 0},
      {"pedestal, monsters left", 3, 203 * 32 + 4, 203 * 32 + 2, 0, 3, 0, 0, 0, 0, 1, 0, 1},
      {"beside the pedestal", 3, 202 * 32, 203 * 32 + 2, 0, 3, 0, 0, 0, 0, 0, 0, 1},
      // The final room's centre, with all three bosses beaten.
      {"seal room centre", 4, 223 * 32, 203 * 32, 0, 3, 0, 0, 0, 0, 0, 3, 0},
      {"seal room, bosses left", 4, 223 * 32, 203 * 32, 0, 3, 0, 0, 0, 0, 0, 2, 1},
  };
  for (const Case& c : cases) {
    current_room = c.room;
    player_x = c.x;
    player_y = c.y;
    hurt_timer = c.hurt;
    hp = c.hp_;
    camera_mode = c.camera;
    boss_state = c.boss;
    seal_timer = c.seal;
    paused = c.pause;
    rooms[c.room].enemy_count = c.enemies;
    boss_progress = c.progress;
    EXPECT_EQ(MovementAllowed(), c.want) << c.name;
  }
}

}  // namespace
