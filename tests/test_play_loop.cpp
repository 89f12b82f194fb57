// The game loop frame by frame: the start of a new game, room entry, hurt and death
// through the frames, the automap and the overlays, the end of the loop.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform.h"
#include "scripted.h"
#include "dump.h"
#include "features.h"
#include "test_play_fixture.h"
#include "rng.h"

namespace {

class PlayFrame : public PlayWorld {
 protected:
  PlayFrame() { platform_screen = true; }
  void SetUp() override {
    PlayWorld::SetUp();
    BuildThreeRooms();
    max_depth = 1;
    player_x = 8100;
    player_y = 8100;
    game_running = 1;
    frame_count = 0;
    last_kills = 0;
    help_hint_frames = 60;  // the new game's help hint would cover the player
    ScriptSetHeld(0);
    ScriptClearEvents();
  }
  void TearDown() override {
    ScriptSetHeld(0);
    ScriptClearEvents();
    PlayWorld::TearDown();
  }
  // Runs n frames; returns how many of them asked for more.
  int Frames(int n) {
    int going = 0;
    for (int i = 0; i < n; i++) going += GameFrame();
    return going;
  }
  int Shown(int x, int y) { return ScriptLastFrame()[x + y * SCREEN_W]; }
};

TEST(PlayNewGame, FirstFrameEntersTheCentreRoom) {
  BuildSineTable();
  Screen = PlatformOpenScreen();
  ASSERT_NE(Screen, nullptr);
  SeedRandom(1);
  wuss_mode = 0;
  StartGame("");
  EXPECT_EQ(player_x, 8184);
  EXPECT_EQ(player_y, 8180);
  EXPECT_EQ(last_room, -1);
  EXPECT_EQ(rooms_explored, 0);
  int deepest = 0;
  for (int i = 0; i < MAX_ROOMS; i++) deepest = rooms[i].depth > deepest ? rooms[i].depth : deepest;
  EXPECT_EQ(max_depth, deepest);
  EXPECT_GT(max_depth, 0);
  EXPECT_STREQ(screen_mode, "game");

  EXPECT_EQ(GameFrame(), 1);
  EXPECT_EQ(current_room, 0);
  EXPECT_EQ(last_room, 0);
  EXPECT_EQ(rooms_explored, 1);
  EXPECT_EQ(rooms[0].visited, 1);
  const Room& r0 = rooms[0];
  EXPECT_EQ(checkpoint_x, (r0.x + r0.w / 2) * 32 + 8);
  EXPECT_EQ(checkpoint_y, (r0.y + r0.h / 2) * 32 + 4);
  EXPECT_EQ(entry_x, 8184);
  EXPECT_EQ(entry_y, 8180);
  EXPECT_EQ(scroll_x, 8184 - 156);
  EXPECT_EQ(scroll_y, 8180 - 116);
  EXPECT_EQ(frame_count, 1);
  EXPECT_EQ(circuit_max, 500);
  EXPECT_EQ(circuit_radius, -1);
  EXPECT_EQ(fresh_game, 1);
  // Room 0 has depth 0: the shallow palette is on the display.
  SDL_Color want[256];
  RoomColours(0.0f, want);
  const SDL_Color* phys = PlatformPhysicalPalette();
  for (int j = 0; j < 256; j += 17) EXPECT_EQ(phys[j].b, want[j].b) << j;
  MapRelease();
  ReleaseEntities();
}

TEST_F(PlayFrame, WalkingThroughADoorEntersTheNextRoom) {
  rooms[0].visited = 1;
  last_room = 0;
  rooms_explored = 1;
  checkpoint_x = 1;
  checkpoint_y = 2;
  player_x = 8176;
  player_y = 8100;
  ScriptSetHeld(1u << BTN_RIGHT);
  Frames(1);  // the button is read and the player walks through the door
  EXPECT_EQ(player_x, 255 * 32 + 96);
  EXPECT_EQ(rooms_explored, 1);
  ScriptSetHeld(0);
  Frames(1);
  EXPECT_EQ(current_room, 1);
  EXPECT_EQ(last_room, 1);
  EXPECT_EQ(rooms[1].visited, 1);
  EXPECT_EQ(rooms_explored, 2);
  EXPECT_EQ(entry_x, 255 * 32 + 96);
  EXPECT_EQ(entry_y, 253 * 32 + 4);
  // Room 1 has no checkpoint: the respawn point stays.
  EXPECT_EQ(checkpoint_x, 1);
  EXPECT_EQ(checkpoint_y, 2);
  // Its depth ratio is 1/1.
  SDL_Color want[256];
  RoomColours(1.0f, want);
  const SDL_Color* phys = PlatformPhysicalPalette();
  for (int j = 0; j < 256; j += 15) EXPECT_EQ(phys[j].r, want[j].r) << j;
}

TEST_F(PlayFrame, TheThreeThousandthRoomHoldsTheAgateKnife) {
  rooms[0].visited = 1;
  last_room = 0;
  rooms_explored = 2999;
  player_x = 8176;
  player_y = 8100;
  ScriptSetHeld(1u << BTN_RIGHT);
  Frames(3);
  EXPECT_EQ(rooms_explored, 3000);
  EXPECT_EQ(agate_room, 1);
}

TEST_F(PlayFrame, AgateKnifeIsPickedUpWithinTwentyPixels) {
  rooms[0].visited = 1;
  last_room = 0;
  agate_room = 0;
  agate_phase = 0;
  // Phase 0: the knife stands at (x + 32 + 80, y + 32 + 160) of room 0.
  player_x = 250 * 32 + 112;
  player_y = 250 * 32 + 192 - 12;
  Frames(1);
  EXPECT_EQ(agate_room, -1);
  EXPECT_EQ(message_id, 50);
  EXPECT_EQ(message_timer, 149);  // set to 150; the same frame's message box shows it once
  EXPECT_EQ(charge_level, 30);
  EXPECT_EQ(refill_level, 30);
  EXPECT_EQ(shield_level, 30);
  EXPECT_EQ(hp, 6);
  EXPECT_EQ(agate_phase, (float)(0.0f + 0.05));
  // Far from it nothing happens; the knife moves on.
  agate_room = 0;
  charge_level = 2;
  player_x = 8040;
  player_y = 8040;
  Frames(1);
  EXPECT_EQ(agate_room, 0);
  EXPECT_EQ(charge_level, 2);
  EXPECT_EQ(agate_phase, (float)((float)(0.0f + 0.05) + 0.05));
}

TEST_F(PlayFrame, HitResolvesAfter31Frames) {
  hurt_timer = 1;
  Frames(30);
  EXPECT_EQ(hp, 3);
  EXPECT_EQ(hurt_timer, 31);
  Frames(1);
  EXPECT_EQ(hp, 2);
  EXPECT_EQ(hurt_timer, 0);
  // Paused frames do not count.
  hurt_timer = 1;
  paused = 1;
  Frames(40);
  EXPECT_EQ(hurt_timer, 1);
  EXPECT_EQ(hp, 2);
}

TEST_F(PlayFrame, HurtWithOneHeartFreezesWalkingAndTheCircuit) {
  hp = 1;
  hurt_timer = 1;
  ScriptSetHeld((1u << BTN_RIGHT) | (1u << BTN_X));
  Frames(10);
  EXPECT_EQ(player_x, 8100);
  EXPECT_EQ(circuit_charge, 0);
  // With two hearts the player walks and charges while blinking.
  hp = 2;
  Frames(2);
  EXPECT_GT(player_x, 8100);
  EXPECT_GT(circuit_charge, 0);
}

// Whether the player may walk and use the circuit is settled before the frame's buttons
// are read: the frame that pauses or opens the automap still walks and charges, the one
// that resumes still stands.
TEST_F(PlayFrame, MovementIsSettledBeforeTheButtonsAreRead) {
  last_room = 0;
  ScriptSetHeld((1u << BTN_RIGHT) | (1u << BTN_X));
  Frames(1);
  ASSERT_EQ(player_x, 8105);
  ASSERT_EQ(circuit_charge, 2);
  const struct {
    const char* name;
    int button;
  } cases[] = {{"pause", BTN_SELECT}, {"automap", BTN_R}};
  for (const auto& c : cases) {
    int x = player_x, charge = circuit_charge;
    ScriptPress(c.button);
    Frames(1);
    EXPECT_EQ(paused, 1) << c.name;
    EXPECT_EQ(player_x, x + 5) << c.name;
    EXPECT_EQ(circuit_charge, charge + 2) << c.name;
    ScriptRelease(c.button);
    Frames(2);
    EXPECT_EQ(player_x, x + 5) << c.name;
    EXPECT_EQ(circuit_charge, charge + 2) << c.name;
    ScriptPress(c.button);
    Frames(1);
    EXPECT_EQ(paused, 0) << c.name;
    EXPECT_EQ(map_open, 0) << c.name;
    EXPECT_EQ(player_x, x + 5) << c.name;
    ScriptRelease(c.button);
    Frames(1);
    EXPECT_EQ(player_x, x + 10) << c.name;
    EXPECT_EQ(circuit_charge, charge + 4) << c.name;
  }
}

TEST_F(PlayFrame, TheHurtPlayerBlinks) {
  last_room = 0;
  Frames(1);
  auto sprite = [&]() {
    std::vector<int> v;
    for (int y = 114; y < 138; y++)
      for (int x = 156; x < 172; x++) v.push_back(Shown(x, y));
    return v;
  };
  std::vector<int> normal = sprite();
  hurt_timer = 1;
  std::vector<int> seen[4];
  for (int i = 0; i < 4; i++) {
    int even = frame_count % 2 == 0;
    Frames(1);
    seen[i] = sprite();
    EXPECT_EQ(seen[i] == normal, even) << i;
  }
  EXPECT_EQ(hurt_timer, 5);
}

TEST_F(PlayFrame, DeathInTheFinalFightRestartsTheEncounter) {
  rooms[0].kind = ROOM_BOSS;
  rooms[0].visited = 1;
  last_room = 0;
  boss_progress = 3;
  boss_state = BOSS_FIGHT;
  entry_x = 8180;
  entry_y = 8160;
  checkpoint_x = 8040;
  checkpoint_y = 8040;
  hp = 1;
  hurt_timer = 31;
  Frames(1);
  EXPECT_EQ(player_x, 8180);
  EXPECT_EQ(player_y, 8160);
  // Entered again in the same frame: doors sealed, the entry point taken anew.
  EXPECT_EQ(last_room, 0);
  EXPECT_EQ(tile_at(256, 253), TILE_SEALED_E);
  EXPECT_EQ(tile_at(253, 256), TILE_SEALED_S);
  EXPECT_EQ(entry_x, 8180);
  EXPECT_EQ(rooms_explored, 0);  // already visited: not counted again
}

TEST_F(PlayFrame, DeathElsewhereGoesToTheCheckpointAndTheCameraGlides) {
  rooms[0].visited = 1;
  last_room = 0;
  checkpoint_x = 8040;
  checkpoint_y = 8040;
  Frames(1);
  EXPECT_EQ(camera_mode, 0);
  int sx = scroll_x, sy = scroll_y;
  hp = 1;
  hurt_timer = 31;
  Frames(1);
  EXPECT_EQ(player_x, 8040);
  EXPECT_EQ(player_y, 8040);
  EXPECT_EQ(lives, 4);
  EXPECT_EQ(tile_at(256, 253), TILE_DOOR_E);
  // The camera glides (halving the distance each frame) and the player waits for it.
  EXPECT_EQ(camera_mode, 2);
  EXPECT_EQ(scroll_x, sx + (8040 - 156 - sx) / 2);
  EXPECT_EQ(scroll_y, sy + (8040 - 116 - sy) / 2);
  ScriptSetHeld(1u << BTN_DOWN);
  int frames = 1;
  while (camera_mode != 0 && frames < 50) {
    Frames(1);
    frames++;
    if (camera_mode != 0) {
      EXPECT_EQ(player_y, 8040);
    }
  }
  // 60 px to go: 30 on the death frame, then 15, 8, 4, 2, and within 1 it snaps.
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(scroll_x, 8040 - 156);
  EXPECT_EQ(scroll_y, 8040 - 116);
  // The frame that ends the glide lets the player walk again.
  EXPECT_EQ(player_y, 8045);
}

TEST_F(PlayFrame, LosingTheLastLifeShowsGameOver) {
  LoadFont();
  RoomPalette(0.0f);  // what the display shows of it
  last_room = 0;
  lives = 1;
  hp = 1;
  hurt_timer = 31;
  EXPECT_EQ(GameFrame(), 0);
  EXPECT_EQ(lives, 0);
  uint32_t before = ScriptClock();
  EndGame();
  EXPECT_STREQ(screen_mode, "gameover");
  EXPECT_EQ(ScriptClock() - before, 2000u);
  // All black but the white text at (92, 116).
  int white = 0, other = 0;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) {
      int v = Shown(x, y);
      if (v == 0) continue;
      if (x >= 92 && x < 92 + 17 * 8 && y >= 116 && y < 124)
        white++;
      else
        other++;
    }
  EXPECT_EQ(other, 0);
  EXPECT_GT(white, 0);  // the game's font draws the letters
  // Kept for looking at when the walk test's directory is named.
  if (const char* keep = getenv("VANTOREL_WALK_DIR")) {
    EXPECT_EQ(ScriptWriteShot((std::string(keep) + "/game_over.png").c_str()), 0);
  }
}

TEST_F(PlayFrame, WussModeNeverRunsOutOfLives) {
  wuss_mode = 1;
  last_room = 0;
  lives = 1;
  hp = 1;
  hurt_timer = 31;
  EXPECT_EQ(GameFrame(), 1);
  EXPECT_EQ(lives, 1);
  EXPECT_EQ(hp, 3);
}

TEST_F(PlayFrame, ConfirmedQuitEndsWithoutGameOver) {
  last_room = 0;
  Frames(1);
  ScriptPress(BTN_START);
  EXPECT_EQ(GameFrame(), 1);
  EXPECT_EQ(quit_confirm, 1);
  EXPECT_EQ(paused, 1);
  // The prompt is drawn while it is open.
  Frames(1);
  EXPECT_EQ(Shown(4, 80), 128);
  EXPECT_EQ(Shown(20, 88), 64);
  ScriptRelease(BTN_START);
  ScriptPress(BTN_B);
  EXPECT_EQ(GameFrame(), 1);  // step 1 of the next frame leaves
  EXPECT_EQ(game_running, 0);
  EXPECT_EQ(quit_confirm, 0);
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(GameFrame(), 0);
  const char* mode = screen_mode;
  EndGame();
  EXPECT_EQ(screen_mode, mode);
  EXPECT_EQ(lives, 5);
}

TEST_F(PlayFrame, PausedFramesShowTheOverlayAndFreezeTheWorld) {
  last_room = 0;
  Frames(1);
  ScriptPress(BTN_SELECT);
  Frames(1);
  EXPECT_EQ(paused, 1);
  play_time_ms = 59000;
  ScriptRelease(BTN_SELECT);
  ScriptSetHeld(1u << BTN_RIGHT);
  int x = player_x, count = frame_count;
  Frames(3);
  EXPECT_EQ(player_x, x);
  EXPECT_EQ(frame_count, count + 3);  // the world is still drawn
  EXPECT_EQ(play_time_ms, 59000);     // and the clock stands still
  EXPECT_EQ(Shown(127, 107), 19);
  EXPECT_EQ(Shown(192, 132), 19);
}

TEST_F(PlayFrame, AutomapHidesTheUpgradePanelUntilItCloses) {
  last_room = 0;
  Frames(1);
  show_upgrades = 1;
  int count = frame_count;
  ScriptPress(BTN_R);
  Frames(1);
  EXPECT_EQ(map_open, 1);
  EXPECT_EQ(paused, 1);
  ScriptRelease(BTN_R);
  Frames(2);
  EXPECT_EQ(show_upgrades, 0);
  EXPECT_EQ(upgrades_were_shown, 1);
  EXPECT_EQ(frame_count, count + 1);  // no world frames while the map is open
  ScriptPress(BTN_R);
  Frames(1);
  EXPECT_EQ(map_open, 0);
  Frames(1);
  EXPECT_EQ(show_upgrades, 1);
  EXPECT_EQ(upgrades_were_shown, 0);
}

TEST_F(PlayFrame, PaletteFollowsKillsInTheRoom) {
  Frames(1);  // enters room 0
  rooms[0].enemy_count = 50;
  Frames(1);  // no kill: the palette stays
  SDL_Color shallow[256];
  rooms[0].enemy_count = 0;
  RoomColours(0.0f, shallow);
  EXPECT_EQ(PlatformPhysicalPalette()[200].g, shallow[200].g);
  rooms[0].enemy_count = 50;
  monsters_killed = 1;
  Frames(1);
  EXPECT_EQ(last_kills, 1);
  EXPECT_EQ(PlatformPhysicalPalette()[200].g, (Uint8)(unsigned)((RampC(200) + 1.0) * 255.0));
}

}  // namespace

namespace {

// The replay dump carries the player and loop state, so scripted games can be checked
// from outside.
int DumpInt(const std::string& json, const std::string& key) {
  std::string k = "\"" + key + "\": ";
  size_t p = json.find(k);
  if (p == std::string::npos) return -12345;
  return atoi(json.c_str() + p + k.size());
}

TEST_F(PlayFrame, DumpCarriesThePlayerAndLoopState) {
  rooms[1].depth = 7;
  rooms[1].kind = ROOM_WEAPON;
  player_x = 258 * 32;
  player_y = 253 * 32;
  max_depth = 9;
  Frames(1);
  message_id = 50;
  message_timer = 77;
  circuit_charge = -123;
  shield_hp = 4;
  camera_mode = 2;
  std::string j = DumpState();
  const struct {
    const char* key;
    int want;
  } fields[] = {
      {"current_room", 1}, {"depth", 7},           {"kind", ROOM_WEAPON},
      {"frame_count", 1},  {"max_depth", 9},       {"scroll_x", 258 * 32 - 156},
      {"scroll_y", 253 * 32 - 116}, {"camera_mode", 2}, {"circuit_charge", -123},
      {"circuit_max", 500}, {"shield_hp", 4},      {"message_id", 50},
      {"message_timer", 77}, {"rooms_explored", 1}, {"lives", 5},
  };
  for (const auto& f : fields) EXPECT_EQ(DumpInt(j, f.key), f.want) << f.key;
}

}  // namespace
