// Each boss in a real fight: the player walks into the boss room and the game loop runs
// the intro and the fight frame by frame, with screenshots of the fight. The player is
// kept from harm so that the fight is not abandoned.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "features.h"
#include "scripted.h"
#include "test_play_fixture.h"

namespace {

class BossFightFrames : public PlayWorld {
 protected:
  BossFightFrames() { platform_screen = true; }
  void SetUp() override {
    PlayWorld::SetUp();
    max_depth = 10;
    game_running = 1;
    frame_count = 0;
    last_kills = 0;
    help_hint_frames = 60;
    ScriptSetHeld(0);
    ScriptClearEvents();
    const char* keep = getenv("VANTOREL_BOSS_SHOT_DIR");
    shot_dir = keep ? keep : dir.path;
    std::filesystem::create_directories(shot_dir);
  }
  void TearDown() override {
    ScriptSetHeld(0);
    ScriptClearEvents();
    PlayWorld::TearDown();
  }

  // Frames with the player unhurt; returns the largest number of shots seen in flight.
  int Frames(int n) {
    int most = 0;
    for (int i = 0; i < n; i++) {
      hp = 6;
      hurt_timer = 0;
      GameFrame();
      int live = 0;
      for (Shot* s = shots; s; s = s->next) live += !s->delete_me;
      most = std::max(most, live);
    }
    return most;
  }
  void Shoot(const std::string& name) {
    EXPECT_EQ(ScriptWriteShot((shot_dir + "/" + name + ".png").c_str()), 0) << name;
  }

  TempDir dir{"bossfight"};
  std::string shot_dir;
};

TEST_F(BossFightFrames, EachBossInARealFight) {
  struct Case {
    int progress, shield;
    const char* name;
  } cases[] = {{0, 6, "meridian"}, {1, 6, "ataraxia"}, {2, 6, "merodach"},
               {3, 12, "voskel"},  {3, 30, "voskel_knife"}};
  for (const Case& c : cases) {
    ReleaseEntities();
    MapRelease();
    MapAlloc();
    memset(&room_table, 0, sizeof room_table);
    ResetBosses();
    // The arena: room 0 with the final template for the last boss, a boss room for the
    // others, with the room templates the game stamps there.
    bool final = c.progress == 3;
    int rx = final ? 246 : 100, ry = final ? 249 : 100, r = final ? 0 : 1;
    MakeRoom(r, rx, ry, 20, 15, ROOM_BOSS, 0, 8);
    rooms[r].visited = 1;
    LoadTemplate(rx + 1, ry + 1, 18, 13, final ? "dat/d/fbossroom.loc" : "dat/d/bossroom.loc");
    boss_progress = c.progress;
    dialogue_seen = 1;
    shield_level = c.shield;
    int cx = (2 * rx + 20) * 16, cy = (2 * ry + 15) * 16;
    player_x = cx + 150 - 8;
    player_y = cy + 90 - 12;
    last_room = -1;
    circuit_charge = 0;

    Frames(180);  // the intro
    ASSERT_EQ(boss_state, BOSS_FIGHT) << c.name;
    int bx = boss_x, by = boss_y;
    int most = Frames(60);
    Shoot(std::string(c.name) + "_1");
    most = std::max(most, Frames(90));
    Shoot(std::string(c.name) + "_2");
    EXPECT_EQ(boss_state, BOSS_FIGHT) << c.name;
    EXPECT_GT(most, 20) << c.name;
    if (c.progress != 2) {
      EXPECT_TRUE(bx != boss_x || by != boss_y) << c.name;
    }
    // The last life: what changes when lives run out.
    boss_lives = 1;
    most = Frames(80);
    Shoot(std::string(c.name) + "_last");
    EXPECT_EQ(boss_state, BOSS_FIGHT) << c.name;
    EXPECT_GT(most, 20) << c.name;
  }
}

}  // namespace
