// A new game walked through twenty rooms by the autopilot inside the real program (on the
// scripted backend, as vantorel-replay runs it), with screenshots of the play screens.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boss.h"
#include "demon.h"
#include "game.h"
#include "input.h"
#include "main.h"
#include "scripted.h"
#include "test_game_fixture.h"
#include "test_play_autopilot.h"

namespace {

const unsigned SEED = 4242;
const int ROOMS = 21;

struct Walk {
  std::vector<std::pair<int, std::string>> shots;  // (after step, name)
  int menu_steps = 0, game_steps = 0, done_at = -1;
  int rooms = 0, x = 0, y = 0;
  autopilot::State pilot;
  bool y_shown = false, paused_shown = false, prompt_shown = false;
  bool charge_shot = false, blast_shot = false, dimmed_shot = false;
};
Walk walk;

struct Stop {};

std::string shot_dir;

void Shot(const char* name) {
  walk.shots.push_back({ScriptStep(), name});
  EXPECT_EQ(ScriptWriteShot((shot_dir + "/" + name + ".png").c_str()), 0) << name;
}

void Hook() {
  uint32_t mask = 0;
  int step = ScriptStep();
  // Back at the title: after the quit, or (a failure) after a lost game.
  if ((walk.done_at >= 0 || walk.game_steps > 0) && !strcmp(screen_mode, "menu")) throw Stop();
  if (!strcmp(screen_mode, "menu")) {
    // Pick "New Game" once the menu reads its buttons.
    if (++walk.menu_steps == 40) mask = 1u << BTN_B;
  } else if (!strcmp(screen_mode, "game")) {
    walk.game_steps++;
    if (walk.game_steps == 2) Shot("start");
    if (walk.done_at < 0) {
      mask = autopilot::Buttons(walk.pilot);
      if (!walk.charge_shot && circuit_charge > 60) {
        walk.charge_shot = true;
        Shot("charge_preview");
      }
      if (!walk.blast_shot && release_timer > 10) {
        walk.blast_shot = true;
        Shot("blast_ring");
      }
      if (!walk.dimmed_shot && rooms_explored >= 6) {
        walk.dimmed_shot = true;
        Shot("dimmed_neighbours");
      }
      if (rooms_explored >= ROOMS) {
        walk.done_at = step;
        Shot("twenty_rooms");
      }
    } else {
      // The overlays, one after the other, then back to the menu.
      int t = step - walk.done_at;
      if (t == 1) mask = 1u << BTN_Y;
      if (t == 3) Shot("upgrade_panel");
      if (t == 4) mask = 1u << BTN_SELECT;
      if (t == 6) Shot("pause_overlay");
      if (t == 7) mask = 1u << BTN_SELECT;
      if (t == 9) mask = 1u << BTN_START;
      if (t == 11) Shot("quit_prompt");
      if (t == 12) {
        walk.rooms = rooms_explored;
        walk.x = player_x;
        walk.y = player_y;
        mask = 1u << BTN_B;
      }
    }
    if (walk.game_steps > 30000) throw Stop();
  }
  ScriptSetHeld(mask);
}

TEST(PlayWalk, TwentyRoomsOfANewGame) {
  TempDir temp("walk");
  std::string dir = temp.path;
  // A run kept for looking at: VANTOREL_WALK_DIR names where its shots go.
  const char* keep = getenv("VANTOREL_WALK_DIR");
  shot_dir = keep ? keep : dir + "/shots";
  std::filesystem::create_directories(shot_dir);

  std::string cwd = std::filesystem::current_path();
  std::filesystem::create_directories(dir + "/run");
  std::filesystem::create_symlink(cwd + "/dat", dir + "/run/dat");
  ASSERT_EQ(chdir((dir + "/run").c_str()), 0);
  ScriptSetSeed(SEED);
  ScriptSetStepHook(Hook);
  try {
    VantorelMain();
  } catch (Stop&) {
  }
  ScriptSetStepHook(nullptr);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  ASSERT_GE(walk.done_at, 0) << "the autopilot got stuck in room " << current_room << " after "
                             << rooms_explored << " rooms and " << walk.game_steps << " frames";
  EXPECT_GE(walk.rooms, ROOMS);
  // Quitting from the prompt leads back to the title, the player record intact.
  EXPECT_STREQ(screen_mode, "menu");
  EXPECT_EQ(rooms_explored, walk.rooms);
  EXPECT_EQ(player_x, walk.x);
  EXPECT_EQ(player_y, walk.y);
  EXPECT_EQ(walk.shots.size(), 8u);
  for (auto& s : walk.shots)
    EXPECT_TRUE(std::filesystem::exists(shot_dir + "/" + s.second + ".png")) << s.second;

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
