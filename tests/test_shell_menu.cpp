// Start-up, splash, title menu and shutdown: the whole program on the scripted backend,
// watched and steered by a hook at the end of every frame.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <math.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gfx.h"
#include "help.h"
#include "input.h"
#include "main.h"
#include "player.h"
#include "pngio.h"
#include "scripted.h"
#include "test_shell_fixture.h"

namespace {

using shell_test::InMenu;
using shell_test::RunProgram;
using shell_test::StopProgram;
using shell_test::TempWorkdir;

// Entry j of the palette presented last: r, g, b.
int PresentedRed(int j) { return ScriptLastPalette()[3 * j]; }

TEST(ShellStartup, SplashFadesInThreePhasesThenTheMenuStarts) {
  TempWorkdir dir;
  struct Seen {
    int step;
    std::string mode;
    uint32_t clock;
    int red0, red250, red252, red255;
  };
  std::vector<Seen> seen;
  RunProgram([&] {
    seen.push_back({ScriptStep(), screen_mode, ScriptClock(), PresentedRed(0), PresentedRed(250),
                    PresentedRed(252), PresentedRed(255)});
    if (ScriptStep() == 176) throw StopProgram();
  });
  ASSERT_EQ(seen.size(), 176u);
  for (int i = 0; i < 175; i++) ASSERT_EQ(seen[i].mode, "splash") << i;
  EXPECT_EQ(seen[175].mode, "menu");
  // 20 ms steps; the first step after each 500 ms wait needs no further sleep.
  EXPECT_EQ(seen[0].clock, 20u);
  EXPECT_EQ(seen[174].clock, 75u * 20 + 500 + 49 * 20 + 500 + 49 * 20);
  // Phase 1: (a, a + 255) from a = -375 (all white) to a = -5.
  EXPECT_EQ(seen[0].red0, 255);
  EXPECT_EQ(seen[74].red0, 5);
  EXPECT_EQ(seen[74].red250, 255);
  // Phase 2: (a, 255 - a) from the plain ramp to (245, 10), inverted.
  EXPECT_EQ(seen[75].red0, 0);
  EXPECT_EQ(seen[75].red250, 250);
  EXPECT_EQ(seen[124].red0, 255);
  EXPECT_EQ(seen[124].red255, 0);  // (10 * 255) / -235 truncates to -10, clamped
  // Phase 3: (255, b) up to b = 250: the inverted image burns out.
  EXPECT_EQ(seen[174].red0, 255);
  EXPECT_EQ(seen[174].red252, 153);  // (-3 * 255) / -5
  EXPECT_EQ(seen[174].red255, 0);
}

TEST(ShellStartup, CaptionIconAndShutdownOrder) {
  TempWorkdir dir;
  int status = -1;
  ASSERT_EQ(RunProgram([&] {
              if (InMenu() && frame_no == 31) ScriptPress(BTN_START);
            },
                       &status),
            1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ScriptCaption(), "~ v a n t o r e l ~");
  EXPECT_EQ(ScriptIconCaption(), "VR");
  EXPECT_EQ(ScriptPlatformLog(),
            "init,screen,caption,icon,present,module-load,module-unload,quit,handover");
  EXPECT_EQ(Screen, nullptr);
  struct stat st;
  if (stat("dat/i/icon.png", &st) == 0 && stat("dat/d/icon_bitmask.dat", &st) == 0) {
    EXPECT_TRUE(ScriptIconGiven());
    EXPECT_TRUE(ScriptIconMaskGiven());
  }
}

TEST(ShellStartup, WindowCloseInTheMenuQuits) {
  TempWorkdir dir;
  int status = -1;
  ASSERT_EQ(RunProgram([&] {
              if (InMenu() && frame_no == 40) ScriptQueueQuit();
            },
                       &status),
            1);
  EXPECT_EQ(status, 0);
}

TEST(ShellStartup, WithoutTheKernelModuleItEndsAfterTheSplash) {
  TempWorkdir dir;
  ScriptSetKernelModuleResult(0);
  int status = -1;
  ASSERT_EQ(RunProgram([] {
              if (InMenu()) throw StopProgram();
            },
                       &status),
            1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ScriptPresentCount(), 175);
  EXPECT_EQ(ScriptPlatformLog(), "init,screen,caption,icon,present,module-load");
}

// The font and the room templates, linked from the build's data; the rest of dat/ is
// missing.
void LinkFontAndTemplates() {
  ASSERT_EQ(mkdir("dat", 0755), 0);
  ASSERT_EQ(mkdir("dat/d", 0755), 0);
  for (const char* name : {"font.dat", "centre.loc", "weapon.loc", "bossroom.loc", "fbossroom.loc", "cstream.loc"})
    ASSERT_EQ(symlink((std::string(VANTOREL_BUILD_DAT "/d/") + name).c_str(), (std::string("dat/d/") + name).c_str()), 0);
}

TEST(ShellStartup, MissingImagesAndDataDoNotStopTheProgram) {
  // Only the font and the templates: no images, no icon mask, no sounds, no help file.
  TempWorkdir dir(false);
  LinkFontAndTemplates();
  int status = -1;
  int help_frames_seen = 0;
  ASSERT_EQ(RunProgram([&] {
              if (strcmp(screen_mode, "help") == 0 && ++help_frames_seen == 3)
                ScriptPress(BTN_SELECT);
              if (!InMenu()) return;
              if (frame_no == 31) ScriptPress(BTN_L);
              if (frame_no == 40) ScriptPress(BTN_START);
            },
                       &status),
            1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(help_frames_seen, 4);  // the frame that reads SELECT is a viewer frame too
  EXPECT_FALSE(ScriptIconGiven());
  EXPECT_FALSE(ScriptIconMaskGiven());
  EXPECT_STREQ(HelpLine(0, 0), "!Help file missing");
  // Without the title the menu text stands on black.
  EXPECT_EQ(ScriptLastFrame()[5 * 320 + 5], 0);
}

// What the menu should do, frame by frame.
struct MenuStep {
  int frame;      // menu frame after which the action happens / the check is made
  int press;      // button to press, -1 none
  int release;    // button to release, -1 none
  int selection;  // expected selection at that frame, -1 no check
};

void RunMenuSteps(bool with_save, const std::vector<MenuStep>& steps) {
  TempWorkdir dir;
  if (with_save) dir.Write("SaveFile.sav", "x");
  size_t next = 0;
  RunProgram([&] {
    if (!InMenu()) return;
    while (next < steps.size() && steps[next].frame == frame_no) {
      const MenuStep& s = steps[next++];
      if (s.selection >= 0) {
        EXPECT_EQ(selection, s.selection) << "frame " << frame_no << " save " << with_save;
        EXPECT_EQ(cursor_y, 155 + 10 * selection) << "frame " << frame_no;
      }
      if (s.press >= 0) ScriptPress(s.press);
      if (s.release >= 0) ScriptRelease(s.release);
    }
    if (next == steps.size()) throw StopProgram();
  });
  EXPECT_EQ(next, steps.size());
  EXPECT_EQ(save_exists, with_save ? 1 : 0);
}

TEST(ShellStartup, ABadFontOrTemplateStopsTheProgramBeforeItStarts) {
  for (const char* spoiled : {"dat/d/font.dat", "dat/d/weapon.loc"}) {
    ScriptReset();
    TempWorkdir dir(false);
    LinkFontAndTemplates();
    ASSERT_EQ(unlink(spoiled), 0);
    dir.Write(spoiled, "short");
    testing::internal::CaptureStderr();
    int status = -1;
    ASSERT_EQ(RunProgram([] { throw StopProgram(); }, &status), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find(std::string(spoiled) + " is too short (5 of"), std::string::npos) << err;
    EXPECT_EQ(ScriptPlatformLog(), "init,quit");  // no window, no sound, no world
  }
}

TEST(ShellMenu, NavigationWithoutASaveHasTwoItems) {
  RunMenuSteps(false, {
                          {29, BTN_DOWN, -1, 0},
                          {30, -1, -1, 0},   // input is read from frame 31 on
                          {31, -1, -1, 1},
                          {34, -1, BTN_DOWN, 1},  // held: one step only
                          {35, BTN_DOWN, -1, 1},
                          {36, -1, BTN_DOWN, 1},  // already on the last item
                          {37, BTN_UP, -1, 1},
                          {38, -1, BTN_UP, 0},
                          {39, BTN_UP, -1, 0},
                          {40, -1, BTN_UP, 0},  // first item: up does nothing
                          {41, -1, -1, 0},
                      });
}

TEST(ShellMenu, NavigationWithASaveHasThreeItems) {
  RunMenuSteps(true, {
                         {30, BTN_DOWN, -1, 0},
                         {31, -1, BTN_DOWN, 1},
                         {32, BTN_DOWN, -1, 1},  // released for a frame: moves again
                         {33, -1, BTN_DOWN, 2},
                         {34, BTN_DOWN, -1, 2},
                         {35, -1, BTN_DOWN, 2},  // last item: down does nothing
                         {36, -1, -1, 2},
                     });
}

TEST(ShellMenu, DirectionSwitchMovesAgainWithoutARelease) {
  RunMenuSteps(true, {
                         {30, BTN_DOWN, -1, 0},
                         {31, BTN_UP, BTN_DOWN, 1},
                         {32, -1, -1, 0},  // last_dir was down, so up acts at once
                     });
}

TEST(ShellMenu, XAndBDoNothingBeforeFrame31) {
  TempWorkdir dir;
  int last_active_frame = -1;
  RunProgram([&] {
    if (!InMenu()) return;
    if (frame_no == 2) ScriptPress(BTN_X);
    if (frame_no == 10) ScriptPress(BTN_B);
    if (frame_no == 11) ScriptRelease(BTN_B);
    if (menu_active) last_active_frame = frame_no;
    if (frame_no == 36) throw StopProgram();
  });
  // The presses made during the fade-in are dropped, not acted on at frame 31.
  EXPECT_EQ(last_active_frame, 36);
}

TEST(ShellMenu, WindowCloseDuringTheFadeInQuitsEvenWithADirectionHeld) {
  // The request is taken with the first read, after the d-pad polling: the held
  // direction must not cancel it as it would cancel the quit prompt.
  TempWorkdir dir;
  int status = -1;
  ASSERT_EQ(RunProgram([&] {
              if (!InMenu()) return;
              if (frame_no == 5) ScriptQueueQuit();
              if (frame_no == 20) ScriptPress(BTN_DOWN);
              if (frame_no == 40) throw StopProgram();
            },
                       &status),
            1);
  EXPECT_EQ(status, 0);
}

TEST(ShellMenu, SelectionAndWavePhaseSurviveAGame) {
  TempWorkdir dir;
  int cycle = 0;
  int game_frames = 0;
  int last_phase = 0;
  int second_cycle_phase = 0, second_cycle_selection = -1, second_cycle_cursor = -1;
  wuss_mode = 0;
  RunProgram([&] {
    if (strcmp(screen_mode, "game") == 0) {
      // Leave the game through the quit prompt: START, then B.
      game_frames++;
      if (game_frames == 5) ScriptPress(BTN_START);
      if (game_frames == 6) ScriptRelease(BTN_START);
      if (game_frames == 7) ScriptPress(BTN_B);
      return;
    }
    if (!InMenu()) return;
    if (frame_no == 0) cycle++;
    if (cycle == 1) {
      EXPECT_EQ(wave_phase, 10000000 - 2 * frame_no);
      if (frame_no == 31) ScriptPress(BTN_DOWN);
      if (frame_no == 32) ScriptRelease(BTN_DOWN);
      if (frame_no == 33) ScriptPress(BTN_B);  // "New Game (Wuss mode)"
      last_phase = wave_phase;
    } else {
      second_cycle_phase = wave_phase;
      second_cycle_selection = selection;
      second_cycle_cursor = cursor_y;
      throw StopProgram();
    }
  });
  EXPECT_EQ(cycle, 2);
  EXPECT_GE(game_frames, 7);
  EXPECT_EQ(wuss_mode, 1);
  EXPECT_EQ(second_cycle_selection, 1);
  EXPECT_EQ(second_cycle_cursor, 165);
  EXPECT_EQ(second_cycle_phase, last_phase - 2);  // never reset
}

TEST(ShellMenu, StaleSelectionPastTheLastItemStaysUntilMoved) {
  // Three items, the last chosen; then the save disappears before the next cycle.
  TempWorkdir dir;
  dir.Write("SaveFile.sav", "x");
  int cycle = 0, game_frames = 0;
  std::vector<int> selections;
  RunProgram([&] {
    if (strcmp(screen_mode, "game") == 0) {
      if (++game_frames == 3) {
        remove("SaveFile.sav");
        ScriptPress(BTN_START);
      }
      if (game_frames == 4) ScriptRelease(BTN_START);
      if (game_frames == 5) ScriptPress(BTN_B);
      return;
    }
    if (!InMenu()) return;
    if (frame_no == 0) cycle++;
    if (cycle == 1) {
      if (frame_no == 31 || frame_no == 33) ScriptPress(BTN_DOWN);
      if (frame_no == 32 || frame_no == 34) ScriptRelease(BTN_DOWN);
      if (frame_no == 35) ScriptPress(BTN_B);
      return;
    }
    if (frame_no == 31) {
      selections.push_back(selection);
      ScriptRelease(BTN_B);
      ScriptPress(BTN_DOWN);
    }
    if (frame_no == 32) {
      selections.push_back(selection);
      ScriptRelease(BTN_DOWN);
      ScriptPress(BTN_UP);
    }
    if (frame_no == 33) {
      selections.push_back(selection);
      throw StopProgram();
    }
  });
  EXPECT_EQ(wuss_mode, 1);  // selection 2 with a save is the Wuss-mode game
  EXPECT_EQ(selections, (std::vector<int>{2, 2, 1}));
}

// The pristine title, as the program loaded it.
bool LoadTitle(IndexedImage* title) {
  return ReadPng8("dat/i/title.png", title) && title->w == 320 && title->h == 240;
}

// The title pixel l after the ring effect at wave phase p.
int ExpectedTitlePixel(const IndexedImage& title, int l, int p) {
  int i = (Distance(l % 320, l / 320, 160, 120) + p) % 400;
  double arg = ((float)i / 400.0) * M_PI * 2;
  int wave = (int)(TableSin((float)arg) * 24.0f + 24.0f);
  return ClampByte(title.pixels[l] + wave);
}

TEST(ShellMenu, TitleRingsFollowThePhaseEveryFifthFrame) {
  TempWorkdir dir;
  IndexedImage title;
  if (!LoadTitle(&title)) GTEST_SKIP() << "no 320x240 title image";
  std::vector<std::vector<uint8_t>> frames;
  RunProgram([&] {
    if (!InMenu()) return;
    frames.emplace_back(ScriptLastFrame(), ScriptLastFrame() + 320 * 240);
    if (frame_no == 5) throw StopProgram();
  });
  ASSERT_EQ(frames.size(), 6u);
  for (int i = 0; i < 400; i++) {
    EXPECT_GE(wave_table[i], 0);
    EXPECT_LE(wave_table[i], 48);
  }
  EXPECT_EQ(wave_table[0], 24);
  EXPECT_EQ(distance_table[120 * 320 + 160], 0);
  // Rows 0..69 carry no menu text. Frames 0..4 show the rings of phase 10 000 000,
  // frame 5 (phase 9 999 990) the next ones.
  int wrong0 = 0, wrong4 = 0, wrong5 = 0;
  for (int l = 0; l < 70 * 320; l++) {
    wrong0 += frames[0][l] != ExpectedTitlePixel(title, l, 10000000);
    wrong4 += frames[4][l] != ExpectedTitlePixel(title, l, 10000000);
    wrong5 += frames[5][l] != ExpectedTitlePixel(title, l, 9999990);
  }
  EXPECT_EQ(wrong0, 0);
  EXPECT_EQ(wrong4, 0);
  EXPECT_EQ(wrong5, 0);
}

// The title images are freed while a game runs and made again when it ends: the first
// menu frame after the game shows the rings it showed before (a frame of a phase the
// rings are not redrawn at).
TEST(ShellMenu, TheTitleRingsAreBackAfterAGame) {
  TempWorkdir dir;
  IndexedImage title;
  if (!LoadTitle(&title)) GTEST_SKIP() << "no 320x240 title image";
  int game_frames = 0, phase_back = -1, wrong = -1;
  RunProgram([&] {
    if (shell_test::Showing("game")) {
      game_frames++;
      ScriptSetHeld(game_frames == 5 ? 1u << BTN_START : game_frames == 6 ? 1u << BTN_B : 0);
      return;
    }
    if (!InMenu()) return;
    if (game_frames == 0) {
      ScriptSetHeld(frame_no == 32 ? 1u << BTN_B : 0);
      return;
    }
    phase_back = wave_phase;
    wrong = 0;
    int rings = wave_phase + (10 - wave_phase % 10) % 10;  // the last phase drawn
    for (int l = 0; l < 70 * 320; l++) wrong += ScriptLastFrame()[l] != ExpectedTitlePixel(title, l, rings);
    throw StopProgram();
  });
  ASSERT_GE(game_frames, 6) << "the game was not played";
  ASSERT_NE(phase_back % 10, 0) << "the first frame back would draw the rings anew";
  EXPECT_EQ(wrong, 0);
}

// The menu frame built from scratch: rings, then the texts and the cursor strokes at
// their places and colours, in their order (glyph edges blend with what lies beneath).
void ComposeMenuFrame(const IndexedImage& title, int frame, int phase, int save, int cursor, bool in_use) {
  for (int l = 0; l < 320 * 240; l++)
    ((uint8_t*)Screen->pixels)[(l / 320) * Screen->pitch + l % 320] =
        (uint8_t)ExpectedTitlePixel(title, l, phase);
  auto byte = [](float v) { return (int)((unsigned)v & 255u); };
  DrawText(17, 78, "v 1.2", byte(TableSin((float)frame / 15.0f) * 30.0f + 112.0f));
  if (save) DrawText(104, 155, "Continue", 255);
  DrawText(104, 155 + 10 * save, "New Game", 255);
  DrawText(104, 165 + 10 * save, "New Game (Wuss mode)", 255);
  if (in_use) {  // another game holds the save folder
    DrawText(64, 196, "The saved game is in use", 255);
    DrawText(80, 206, "by another vantorel.", 255);
  }
  DrawText(84, 230, "press start to quit", 255);
  if (frame < 30) return;
  float s = TableSin((float)frame / 5.0f) * 24.0f;
  DrawText(87, cursor, "-", byte(s + 205.0f));
  DrawText(84, cursor, " >", byte(s + 205.0f));
  DrawText(85, cursor, " >", byte(s + 190.0f));
  DrawText(83, cursor, " >", byte(s + 190.0f));
  DrawText(86, cursor, " >", byte(s + 165.0f));
  DrawText(82, cursor, " >", byte(s + 165.0f));
}

// One program run per case (each run loads its own images): without a save, with one,
// and with one whose folder another game holds; frames before the cursor, with it on the
// first item, and after each of two downs.
class ShellMenuFrame : public ::testing::TestWithParam<int> {};

TEST_P(ShellMenuFrame, ShowsVersionItemsAndCursorAsLaidOut) {
  const int save = GetParam() ? 1 : 0;
  const bool in_use = GetParam() == 2;
  TempWorkdir dir;
  if (save) dir.Write("SaveFile.sav", "x");
  int other_game = -1;
  if (in_use) {
    other_game = open("SaveFile.sav.lock", O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(flock(other_game, LOCK_EX | LOCK_NB), 0);
  }
  IndexedImage title;
  if (!LoadTitle(&title)) GTEST_SKIP() << "no 320x240 title image";
  struct Check {
    int frame, item;
  } checks[] = {{29, 0}, {33, 0}, {44, 1}, {52, save ? 2 : 1}};
  size_t next = 0;
  RunProgram([&] {
    if (!InMenu()) return;
    if (frame_no == 34 || frame_no == 45) ScriptPress(BTN_DOWN);
    if (frame_no == 35 || frame_no == 46) ScriptRelease(BTN_DOWN);
    if (frame_no != checks[next].frame) return;
    const Check& c = checks[next];
    std::vector<uint8_t> shown(ScriptLastFrame(), ScriptLastFrame() + 320 * 240);
    EXPECT_EQ(cursor_y, 155 + 10 * c.item) << "frame " << c.frame;
    // The Screen is drawn over from scratch next frame, so it can hold the expectation.
    ComposeMenuFrame(title, c.frame, wave_phase + (10 - wave_phase % 10) % 10, save,
                     155 + 10 * c.item, in_use);
    int wrong = 0, first = -1;
    for (int l = 0; l < 320 * 240; l++) {
      if (shown[l] == ((uint8_t*)Screen->pixels)[(l / 320) * Screen->pitch + l % 320]) continue;
      if (first < 0) first = l;
      wrong++;
    }
    EXPECT_EQ(wrong, 0) << "frame " << c.frame << ", first at (" << first % 320 << ", "
                        << first / 320 << ")";
    if (++next == sizeof checks / sizeof checks[0]) throw StopProgram();
  });
  EXPECT_EQ(next, sizeof checks / sizeof checks[0]);
  if (other_game >= 0) close(other_game);
}

INSTANTIATE_TEST_SUITE_P(ShellMenu, ShellMenuFrame, ::testing::Values(0, 1, 2));

TEST(ShellMenu, CursorAppearsAtFrame30) {
  TempWorkdir dir;
  IndexedImage title;
  if (!LoadTitle(&title)) GTEST_SKIP() << "no 320x240 title image";
  int differing29 = -1, differing30 = -1;
  RunProgram([&] {
    if (!InMenu() || frame_no < 29) return;
    int phase = wave_phase + (10 - wave_phase % 10) % 10;  // the last phase drawn
    int differing = 0;
    for (int y = 155; y < 163; y++)
      for (int x = 82; x < 100; x++)
        differing += ScriptLastFrame()[y * 320 + x] != ExpectedTitlePixel(title, y * 320 + x, phase);
    (frame_no == 29 ? differing29 : differing30) = differing;
    if (frame_no == 30) throw StopProgram();
  });
  EXPECT_EQ(differing29, 0);
  EXPECT_GT(differing30, 10);
}

}  // namespace
