// The whole program from the title menu through a game's last fight, the ending and
// the credits, back to the menu and out. The fight is shortened (the boss's lives are
// taken away as soon as the fight begins) but every screen in between is the real one.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "boss.h"
#include "ending.h"
#include "mapgen.h"
#include "player.h"
#include "test_shell_fixture.h"

namespace {

using shell_test::InMenu;
using shell_test::RunProgram;
using shell_test::Showing;
using shell_test::StopProgram;
using shell_test::TempWorkdir;

struct Variant {
  bool knife;           // the Agate Knife found: shield level 30
  int dialogue_pages;   // messages of the final dialogue
  int boss_lives;
  int credits_from;     // ending frames before the credits
  int true_ending;
};

class FullGame : public ::testing::TestWithParam<Variant> {};

TEST_P(FullGame, FromTheTitleThroughTheFinalFightAndTheCreditsBackToTheMenu) {
  const Variant v = GetParam();
  TempWorkdir dir;
  int menu_cycles = 0, game_frames = 0, ending_frames = 0, steps = 0;
  int dialogue_pages = 0, lives_taken = 0, deepest_state = 0, credits_seen = 0;
  bool arena_ready = false, intro_seen = false;
  int status = -1;
  int returned = RunProgram(
      [&] {
        if (++steps > 40000) throw StopProgram();  // a stuck sequence fails, never hangs
        if (InMenu()) {
          if (frame_no == 0) menu_cycles++;
          int button = menu_cycles == 1 ? BTN_B : BTN_START;  // a new game, then quit
          if (frame_no == 31) ScriptPress(button);
          if (frame_no == 32) ScriptRelease(button);
          return;
        }
        if (Showing("game")) {
          game_frames++;
          hp = 3;  // the player survives whatever the boss fires
          if (game_frames == 2) {
            // As if the three bosses were beaten and the seal taken: room 0 becomes the
            // final arena, and the player enters it anew.
            boss_progress = 3;
            artifacts[11] = 1;
            if (v.knife) shield_level = 30;
            SetUpFinalRoom();
            last_room = -1;
            arena_ready = true;
          }
          if (boss_state == BOSS_INTRO && dialogue_step == 0) intro_seen = true;
          // Through the dialogue, one B press a page.
          if (dialogue_step != 0) {
            if (game_frames % 2 == 0) {
              ScriptPress(BTN_B);
              dialogue_pages++;
            } else {
              ScriptRelease(BTN_B);
            }
          } else {
            ScriptRelease(BTN_B);
          }
          if (boss_state == BOSS_FIGHT && boss_down == 0) {
            boss_hp = 0;  // a blast that ends this life
            boss_down = 1;
            lives_taken++;
          }
          if (boss_state > deepest_state) deepest_state = boss_state;
          return;
        }
        if (Showing("ending")) {
          ending_frames++;
          if (credits_frame > 0) credits_seen = credits_frame;
          if (credits_frame == 100) ScriptPress(BTN_SELECT);
          if (credits_frame == 101) ScriptRelease(BTN_SELECT);
        }
      },
      &status);

  ASSERT_EQ(returned, 1) << "the program stopped at step " << steps << " in " << screen_mode;
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(arena_ready);
  EXPECT_EQ(rooms_explored, 1);
  EXPECT_TRUE(intro_seen);
  EXPECT_GE(dialogue_pages, v.dialogue_pages);
  EXPECT_LE(dialogue_pages, v.dialogue_pages + 1);
  EXPECT_EQ(dialogue_seen, 1);
  EXPECT_EQ(lives_taken, v.boss_lives);
  EXPECT_EQ(deepest_state, BOSS_ENDING);
  // The ending runs its scenes into the credits; SELECT there leaves it.
  EXPECT_GT(ending_frames, v.credits_from);
  EXPECT_GE(credits_seen, 100);
  EXPECT_EQ(true_ending, v.true_ending);
  EXPECT_EQ(menu_cycles, 2) << "back to the title menu after the credits";
  EXPECT_GT(lives, 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, FullGame,
                         ::testing::Values(Variant{false, 11, 2, 2261, 0},
                                           Variant{true, 8, 3, 1631, 1}),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           return std::string(info.param.knife ? "TrueEnding" : "NormalEnding");
                         });

}  // namespace
