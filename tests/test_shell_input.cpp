// Frame pacing and the input reader on the scripted backend.
#include <gtest/gtest.h>
#include <limits.h>

#include "audio.h"
#include "automap.h"
#include "game.h"
#include "help.h"
#include "input.h"
#include "platform.h"
#include "player.h"
#include "scripted.h"
#include "test_shell_fixture.h"

namespace {

uint32_t Bit(int b) { return 1u << b; }

void ResetFlags() {
  paused = quit_confirm = map_open = teleport_view = show_upgrades = 0;
  show_artifacts = 1;
  key_up = key_down = key_left = key_right = key_circuit = key_b = 0;
  ScriptClearEvents();
  ScriptSetHeld(0);
  ScriptClearEvents();
}

TEST(ShellInput, DirectionPollingTakesTheFirstHeldButtonInOrder) {
  struct Case {
    uint32_t held;
    int up, down, left, right;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {Bit(BTN_UP), 1, 0, 0, 0},
      {Bit(BTN_DOWNRIGHT), 0, 1, 0, 1},
      // Two diagonals: up-left before up-right before down-left before down-right.
      {Bit(BTN_UPLEFT) | Bit(BTN_UPRIGHT), 1, 0, 1, 0},
      {Bit(BTN_UPRIGHT) | Bit(BTN_DOWNLEFT), 1, 0, 0, 1},
      {Bit(BTN_DOWNLEFT) | Bit(BTN_DOWNRIGHT), 0, 1, 1, 0},
      // Diagonals before straights, left/right before up/down; the rest is ignored.
      {Bit(BTN_DOWNRIGHT) | Bit(BTN_LEFT), 0, 1, 0, 1},
      {Bit(BTN_LEFT) | Bit(BTN_RIGHT), 0, 0, 1, 0},
      {Bit(BTN_RIGHT) | Bit(BTN_UP), 0, 0, 0, 1},
      {Bit(BTN_UP) | Bit(BTN_DOWN), 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ResetFlags();
    key_up = key_down = key_left = key_right = 1;  // stale flags from the last call
    ScriptSetHeld(c.held);
    ScriptClearEvents();
    ReadInput();
    EXPECT_EQ(key_up, c.up) << std::hex << c.held;
    EXPECT_EQ(key_down, c.down) << std::hex << c.held;
    EXPECT_EQ(key_left, c.left) << std::hex << c.held;
    EXPECT_EQ(key_right, c.right) << std::hex << c.held;
  }
}

TEST(ShellInput, GlobalButtons) {
  struct Case {
    const char* what;
    int button;
    int paused, quit_confirm, map_open, teleport_view;  // before
    int want_paused, want_quit, want_map, want_teleport;
  } cases[] = {
      {"START opens the quit prompt", BTN_START, 0, 0, 0, 0, 1, 1, 0, 0},
      {"START again closes it", BTN_START, 1, 1, 0, 0, 0, 0, 0, 0},
      {"START with the map open closes the map", BTN_START, 1, 0, 1, 0, 0, 0, 0, 0},
      {"START in the teleport view closes it", BTN_START, 1, 0, 1, 1, 0, 0, 0, 0},
      {"SELECT pauses", BTN_SELECT, 0, 0, 0, 0, 1, 0, 0, 0},
      {"SELECT unpauses", BTN_SELECT, 1, 0, 0, 0, 0, 0, 0, 0},
      {"SELECT closes the quit prompt", BTN_SELECT, 1, 1, 0, 0, 0, 0, 0, 0},
      {"R opens the map", BTN_R, 0, 0, 0, 0, 1, 0, 1, 0},
      {"R closes the map", BTN_R, 1, 0, 1, 0, 0, 0, 0, 0},
      {"R leaves the teleport view", BTN_R, 1, 0, 1, 1, 0, 0, 0, 0},
      // The map opens, then the prompt's cancel unpauses.
      {"R with the quit prompt", BTN_R, 1, 1, 0, 0, 0, 0, 1, 0},
      {"X closes the quit prompt", BTN_X, 1, 1, 0, 0, 0, 0, 0, 0},
      {"a window close request", -1, 0, 0, 0, 0, 0, 1, 0, 0},
      {"a close request keeps the pause", -1, 1, 0, 0, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    ResetFlags();
    paused = c.paused;
    quit_confirm = c.quit_confirm;
    map_open = c.map_open;
    teleport_view = c.teleport_view;
    if (c.button < 0)
      ScriptQueueQuit();
    else
      ScriptPress(c.button);
    ReadInput();
    EXPECT_EQ(paused, c.want_paused) << c.what;
    EXPECT_EQ(quit_confirm, c.want_quit) << c.what;
    EXPECT_EQ(map_open, c.want_map) << c.what;
    EXPECT_EQ(teleport_view, c.want_teleport) << c.what;
  }
}

TEST(ShellInput, RCentresTheMapViewOnThePlayer) {
  ResetFlags();
  player_x = 8232;
  player_y = 8108;
  automap_cursor_x = automap_cursor_y = 0;
  ScriptPress(BTN_R);
  ReadInput();
  EXPECT_EQ(automap_cursor_x, 8232);
  EXPECT_EQ(automap_cursor_y, 8108);
  // Leaving the teleport view does not move the view.
  teleport_view = 1;
  player_x = 100;
  ScriptRelease(BTN_R);
  ScriptPress(BTN_R);
  ReadInput();
  EXPECT_EQ(automap_cursor_x, 8232);
}

TEST(ShellInput, HeldDirectionClosesThePromptOnTheNextCall) {
  ResetFlags();
  ScriptSetHeld(Bit(BTN_LEFT));
  ScriptClearEvents();
  ScriptPress(BTN_START);
  ReadInput();  // polling comes first, then START opens the prompt
  EXPECT_EQ(quit_confirm, 1);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(key_left, 1);
  ReadInput();  // the direction is still held and cancels it
  EXPECT_EQ(quit_confirm, 0);
  EXPECT_EQ(paused, 0);
}

TEST(ShellInput, HoldDirectionDoesNotUnpauseWithoutPrompt) {
  ResetFlags();
  paused = 1;  // SELECT pause: a direction leaves it alone
  ScriptSetHeld(Bit(BTN_UP));
  ReadInput();
  EXPECT_EQ(paused, 1);
}

TEST(ShellInput, BIsOneShotAndXIsHeldUntilReleased) {
  ResetFlags();
  ScriptPress(BTN_B);
  ScriptPress(BTN_X);
  ReadInput();
  EXPECT_EQ(key_b, 1);
  EXPECT_EQ(key_circuit, 1);
  ReadInput();  // no new events: B is gone, X still held
  EXPECT_EQ(key_b, 0);
  EXPECT_EQ(key_circuit, 1);
  ScriptRelease(BTN_X);
  ScriptRelease(BTN_B);
  ReadInput();
  EXPECT_EQ(key_circuit, 0);

  ScriptPress(BTN_X);
  ScriptPress(BTN_UP);
  ReadInput();
  key_up = 1;
  ClearDirections();
  EXPECT_EQ(key_circuit, 0);
  EXPECT_EQ(key_up, 0);
}

TEST(ShellInput, ToggleButtons) {
  ResetFlags();
  ScriptPress(BTN_A);
  ScriptPress(BTN_Y);
  ReadInput();
  EXPECT_EQ(show_artifacts, 0);
  EXPECT_EQ(show_upgrades, 1);
  ScriptRelease(BTN_A);
  ScriptPress(BTN_A);
  ReadInput();
  EXPECT_EQ(show_artifacts, 1);
  EXPECT_EQ(show_upgrades, 1);
}

TEST(ShellInput, VolumeStepsClamp) {
  struct Case {
    int start, button, want;
  } cases[] = {
      {64, BTN_VOLUP, 72}, {124, BTN_VOLUP, 128}, {128, BTN_VOLUP, 128},
      {64, BTN_VOLDOWN, 56}, {5, BTN_VOLDOWN, 0}, {0, BTN_VOLDOWN, 0},
  };
  for (const Case& c : cases) {
    ResetFlags();
    SetMasterVolume(c.start);
    volume = -1;
    ScriptPress(c.button);
    ReadInput();
    EXPECT_EQ(volume, c.want) << c.start;
    EXPECT_EQ(MusicVolume(), c.want) << "applied to the music, from " << c.start;
  }
}

TEST(ShellInput, FrameDelayPadsShortFramesAndCountsNominalTime) {
  ResetFlags();
  last_frame_ms = (int)ScriptClock();
  play_time_ms = 0;
  int steps = ScriptStep();

  ScriptAdvanceClock(5);  // a quick frame: padded to 33
  FrameDelay(0);
  EXPECT_EQ(ScriptClock() - (uint32_t)last_frame_ms, 0u);
  EXPECT_EQ(play_time_ms, 33);
  uint32_t start = ScriptClock();

  ScriptAdvanceClock(50);  // a long frame is not delayed and still counts 33
  FrameDelay(0);
  EXPECT_EQ(ScriptClock(), start + 50);
  EXPECT_EQ(play_time_ms, 66);

  FrameDelay(10);  // the menu's 10 ms
  EXPECT_EQ(ScriptClock(), start + 60);
  EXPECT_EQ(play_time_ms, 76);

  paused = 1;  // paused: time waits but play time stands still
  FrameDelay(0);
  EXPECT_EQ(ScriptClock(), start + 93);
  EXPECT_EQ(play_time_ms, 76);
  EXPECT_EQ(ScriptStep(), steps + 4);

  paused = 0;  // after 24.8 days of play the clock stands at its largest value
  play_time_ms = INT_MAX - 10;
  FrameDelay(0);
  EXPECT_EQ(play_time_ms, INT_MAX);
  FrameDelay(0);
  EXPECT_EQ(play_time_ms, INT_MAX);
}

TEST(ShellInput, FrameDelayKeepsItsPaceWhereTheTickCounterWraps) {
  // The tick count passes the top of an int after 24.8 days and wraps to 0 after 49.7.
  for (uint32_t edge : {0x80000000u, 0u}) {
    ResetFlags();
    ScriptAdvanceClock(edge - 16 - ScriptClock());
    last_frame_ms = (int)ScriptClock();
    ScriptAdvanceClock(20);  // a 20 ms frame across the edge: 13 ms left to wait
    FrameDelay(0);
    EXPECT_EQ(ScriptClock(), edge + 17) << std::hex << edge;
    ScriptAdvanceClock(40);  // a long frame: no wait
    FrameDelay(0);
    EXPECT_EQ(ScriptClock(), edge + 57) << std::hex << edge;
  }
}

TEST(ShellInput, PumpEventsDropsOneEvent) {
  ResetFlags();
  ScriptPress(BTN_START);
  ScriptPress(BTN_B);
  PumpEvents();
  ReadInput();
  EXPECT_EQ(quit_confirm, 0);  // START was dropped
  EXPECT_EQ(key_b, 1);
}

TEST(ShellInput, LRunsTheHelpViewerInsideTheReader) {
  shell_test::TempWorkdir dir;
  shell_test::OpenTestScreen();
  ResetFlags();
  quit_confirm = paused = 1;
  screen_mode = "menu";
  int steps = ScriptStep();
  ScriptPress(BTN_L);
  ScriptRelease(BTN_L);
  ScriptPress(BTN_SELECT);  // read by the viewer: it closes at once
  ScriptPress(BTN_Y);       // left for the reader
  ReadInput();
  EXPECT_EQ(quit_confirm, 0);
  EXPECT_EQ(paused, 0);  // the viewer took SELECT, so no pause
  EXPECT_EQ(show_upgrades, 1);
  EXPECT_EQ(ScriptStep(), steps + 1);  // one viewer frame
  EXPECT_STREQ(screen_mode, "menu");
  EXPECT_GT(help_section_count, 1);
}

}  // namespace
