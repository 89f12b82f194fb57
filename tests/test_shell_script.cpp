// The scripted backend: script parsing, when held buttons turn into events, the
// virtual clock, shots and dumps.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"
#include "scripted.h"
#include "test_shell_fixture.h"

namespace {

// Holds just the two fields of a PlatformEvent that the tests compare; EXPECT_EQ on vectors of
// these needs the operator==.
struct Ev {
  int type, button;
  bool operator==(const Ev& o) const { return type == o.type && button == o.button; }
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Ev; without it a failed comparison would print raw bytes. A quit prints as "event".
std::ostream& operator<<(std::ostream& os, const Ev& e) {
  return os << (e.type == PEV_PRESS ? "press " : e.type == PEV_RELEASE ? "release " : "event ")
            << e.type << "/" << e.button;
}

// Polls until the queue is empty, so each call returns what arrived since the previous one. A test
// that skips a call finds the older events at the front of its next comparison.
std::vector<Ev> Drain() {
  std::vector<Ev> out;
  PlatformEvent ev;
  while (PlatformPollEvent(&ev)) out.push_back({ev.type, ev.button});
  return out;
}

// A count rather than a flag, so a test can tell that the end handler ran exactly once.
int script_ended;
void NoteEnd() { script_ended++; }

// Each entry pairs the step at which the hook was called with the path it was handed, which shows
// both when a dump ran and how its name was resolved.
std::vector<std::pair<int, std::string>> dumps;
int NoteDump(const char* path) {
  dumps.push_back({ScriptStep(), path});
  return 0;
}

// The notes start empty for every test.
class ShellScript : public ::testing::Test {
 protected:
  // The notes live at file scope and would otherwise carry over from one test to the next in the
  // same process.
  void SetUp() override {
    script_ended = 0;
    dumps.clear();
  }
};

TEST_F(ShellScript, HeldButtonsBecomeEventsAtStepBoundaries) {
  shell_test::UseDummyDrivers();
  ASSERT_EQ(PlatformInit(), 0);
  ScriptSetEndHandler(NoteEnd);
  // The step counts add up to 2 + 1 + 0 + 1 = 4, the value ScriptStep() must show at the end.
  ASSERT_EQ(ScriptLoadText("2 A\n1 A B   # A stays held\n0\n1 x\nquit\n"), 0);
  // The first command starts at once: A is pressed for the first step.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{PEV_PRESS, BTN_A}}));
  EXPECT_TRUE(PlatformButtonHeld(BTN_A));
  PlatformFrameDone();
  // A is still down in its second step, but holding a button gives no further press.
  EXPECT_TRUE(Drain().empty());
  PlatformFrameDone();
  // A is named by both commands, so it gets neither a release nor a second press in between.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{PEV_PRESS, BTN_B}}));
  EXPECT_TRUE(PlatformButtonHeld(BTN_A) && PlatformButtonHeld(BTN_B));
  PlatformFrameDone();
  // "0" lets go of everything without a step; X (any case) follows at once.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{PEV_RELEASE, BTN_A}, {PEV_RELEASE, BTN_B}, {PEV_PRESS, BTN_X}}));
  EXPECT_FALSE(PlatformButtonHeld(BTN_A));
  EXPECT_EQ(script_ended, 0);
  PlatformFrameDone();
  // The last step's end runs "quit" in the same PlatformFrameDone() call; the quit event comes
  // without a release of X before it.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{PEV_QUIT, 0}}));
  EXPECT_EQ(script_ended, 1);
  EXPECT_EQ(ScriptStep(), 4);
  EXPECT_FALSE(ScriptRunning());
}

TEST_F(ShellScript, DumpsAndShotsRunBetweenSteps) {
  shell_test::TempWorkdir dir(false);
  shell_test::OpenTestScreen();
  ScriptSetEndHandler(NoteEnd);
  ScriptSetDumpHook(NoteDump);
  ScriptSetPathBase(dir.path);
  // The first dump runs inside this call, before any frame, so the hook and the path base must be
  // set beforehand. The shot follows after 1 + 2 = 3 finished frames.
  ASSERT_EQ(ScriptLoadText("dump first.json\n1\ndump /abs/second.json\n2\nshot out.png\n"), 0);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0], (std::pair<int, std::string>{0, dir.path + "/first.json"}));

  // Present a frame with a known palette between the steps.
  ((uint8_t*)Screen->pixels)[0] = 7;
  ((uint8_t*)Screen->pixels)[Screen->pitch * 239 + 319] = 200;
  SDL_Color pal[256];
  // Red equals the palette index, so a shot's red value tells which index was drawn: pixel 7
  // becomes (7, 248, 9).
  for (int j = 0; j < 256; j++) pal[j] = SDL_Color{(Uint8)j, (Uint8)(255 - j), 9, 0};
  PlatformSetPhysicalPalette(pal, 0, 256);
  PlatformPresent();
  ((uint8_t*)Screen->pixels)[0] = 8;  // drawn after the present: not in the shot

  PlatformFrameDone();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[1], (std::pair<int, std::string>{1, "/abs/second.json"}));
  PlatformFrameDone();
  EXPECT_EQ(script_ended, 0);
  PlatformFrameDone();
  EXPECT_EQ(script_ended, 1);
  EXPECT_EQ(ScriptExitStatus(), 0);

  SDL_Surface* shot = IMG_Load((dir.path + "/out.png").c_str());
  ASSERT_TRUE(shot != nullptr);
  EXPECT_EQ(shot->w, 320);
  EXPECT_EQ(shot->h, 240);
  ASSERT_EQ(shot->format->BytesPerPixel, 3);
  const uint8_t* p = (const uint8_t*)shot->pixels;
  Uint8 r, g, b;
  // Puts the three bytes together lowest first; SDL_GetRGB then applies the surface's own masks,
  // so the test does not depend on RGB or BGR order.
  SDL_GetRGB(p[0] | p[1] << 8 | p[2] << 16, shot->format, &r, &g, &b);
  EXPECT_EQ((int)r, 7);
  EXPECT_EQ((int)g, 248);
  EXPECT_EQ((int)b, 9);
  // The bottom right pixel, found through the pitch because rows may be padded.
  const uint8_t* q = p + 239 * shot->pitch + 319 * 3;
  SDL_GetRGB(q[0] | q[1] << 8 | q[2] << 16, shot->format, &r, &g, &b);
  EXPECT_EQ((int)r, 200);
  SDL_FreeSurface(shot);
}

TEST_F(ShellScript, AFailedShotMakesTheExitStatusOne) {
  shell_test::UseDummyDrivers();
  ASSERT_EQ(PlatformInit(), 0);
  ScriptSetEndHandler(NoteEnd);
  // One line each, with the write's own reason: /dev/full is a full disk.
  struct Case {
    const char* path;
    const char* said;
  } cases[] = {{"/nonexistent/dir/x.png", "cannot write screenshot /nonexistent/dir/x.png: No such file or directory\n"},
               {"/dev/full", "cannot write screenshot /dev/full: No space left on device\n"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // The shot is the first command and fails during the load, yet the load returns 0 because the
    // text itself parsed; the failure shows in ScriptExitStatus().
    ASSERT_EQ(ScriptLoadText(std::string("shot ") + c.path + "\n1\n"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(ScriptExitStatus(), 1);
  }
}

TEST_F(ShellScript, BadLinesAreRejectedWithTheirLineNumber) {
  struct Case {
    // A std::string, not a char pointer, because the NUL case needs its explicit length of 8 to
    // keep what follows the NUL.
    std::string text;
    const char* message;
  } cases[] = {
      {"10\n\n5 UP FOO\n", "s:3: unknown button 'FOO'"},
      {"# fine\njump 3\n", "s:2: unknown command 'jump'"},
      {"shot\n", "s:1: 'shot' needs a file name"},
      {"dump   # only a comment\n", "s:1: 'dump' needs a file name"},
      {"2x\n", "s:1: bad step count '2x'"},
      {"quit now\n", "s:1: 'quit' takes nothing after it"},
      {"-1\n", "s:1: bad step count '-1'"},
      {"+5 UP\n", "s:1: bad step count '+5'"},
      {std::string("5\n5\0 UP\n", 8), "s:2: a NUL byte"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "5\n", "s:1: unknown command"},  // one mark is dropped, not two
      {"seed\n", "s:1: 'seed' needs a number"},
      {"seed -4\n", "s:1: 'seed' needs a number"},
      {"seed 4294967296\n", "s:1: 'seed' needs a number"},
      {"seed 12 13\n", "s:1: 'seed' needs a number"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScriptLoadText(c.text, "s"), 2) << c.text;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_FALSE(ScriptRunning());
  // Accepted together: leading blanks, button names and commands in any case, a file name with a
  // space, and a last line without a newline. No frame is finished here, so the shot is not taken.
  EXPECT_EQ(ScriptLoadText("  # comment\n\n5 up DownLeft VOLUP # trailing\nQUIT\nshot a b.png"), 0);
  // An editor's byte-order mark before the first line, and Windows line ends.
  EXPECT_EQ(ScriptLoadText("\xEF\xBB\xBF" "5 UP\r\n2\r\nquit\r\n"), 0);
}

TEST_F(ShellScript, ButtonNamesRoundTrip) {
  for (int b = 0; b < BTN_COUNT; b++) EXPECT_EQ(ScriptButtonFromName(ScriptButtonName(b)), b);
  EXPECT_EQ(ScriptButtonFromName("UP"), BTN_UP);
  EXPECT_EQ(ScriptButtonFromName("volDown"), BTN_VOLDOWN);
  // The whole name must match; a known name with something after it is no button.
  EXPECT_EQ(ScriptButtonFromName("UP2"), -1);
  EXPECT_EQ(ScriptButtonFromName(""), -1);
  EXPECT_EQ(ScriptButtonName(BTN_COUNT), nullptr);
}

// A recording names its seed; the seed of a rejected script is not taken.
TEST_F(ShellScript, SeedLineSetsTheSeed) {
  ScriptSetSeed(5);
  testing::internal::CaptureStderr();
  // The seed line is valid and comes before the bad one, so the seed may only take effect once the
  // whole text has parsed.
  EXPECT_EQ(ScriptLoadText("seed 77\n3 JUMP\n", "s"), 2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PlatformSeed(), 5u);
  EXPECT_EQ(ScriptLoadText("# recorded\nseed 4294967295\n3 B\n", "s"), 0);
  // The largest value 32 bits can hold; one more is refused as a bad line.
  EXPECT_EQ(PlatformSeed(), 4294967295u);
}

TEST_F(ShellScript, ClockAndSeed) {
  // Compared relative to this reading, since the clock need not start at zero here.
  uint32_t t = PlatformTicks();
  PlatformSleep(500);  // waits pass at once and are not steps
  EXPECT_EQ(PlatformTicks(), t + 500);
  EXPECT_EQ(ScriptStep(), 0);
  ScriptSetSeed(1234);
  EXPECT_EQ(PlatformSeed(), 1234u);
  // Zero is a seed like any other and replaces the earlier one.
  ScriptSetSeed(0);
  EXPECT_EQ(PlatformSeed(), 0u);
}

}  // namespace
