// The desktop program's start where it cannot go on: no display (one line, status 1,
// never the terminal taken over), a recording that cannot be written (status 2 before
// any window), a bad --play file (named as the program's own message).
#include <algorithm>
#include <string>
#include <vector>

#include "desktop_fixture.h"

namespace {

TEST(DesktopStart, WithoutADisplayOrAWritableRecordingItSaysSoAndStops) {
  const std::string no_window = "vantorel: cannot start the video, audio and joystick library: ";
  struct Case {
    const char* display;  // "" unsets it
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole error output; a leading '~' matches its end only
  } cases[] = {
      {"", {}, 1, no_window + "no display to open a window on (DISPLAY is not set)\n"},
      // A display number no server of this machine has.
      {":59999", {}, 1, no_window + "cannot open the display :59999\n"},
      {"", {"--record", "/nonexistent/dir/r.txt"}, 2,
       "vantorel: cannot write the recording /nonexistent/dir/r.txt: No such file or directory\n"},
      {"", {"--play", "bad.txt"}, 2, "~/bad.txt:1: unknown command 'junk'\n"},
      {"", {"--play", "none.txt"}, 2, "~/none.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    desk::Game g;
    g.program_display = c.display;
    desk::WriteFile(g.dir + "/bad.txt", "junk\n");
    unsetenv("SDL_VIDEODRIVER");
    g.Start(c.args);
    EXPECT_EQ(g.WaitExit(20), c.status) << c.err;
    EXPECT_EQ(desk::ReadAll(g.dir + "/stdout.txt"), "") << "the terminal was written to: " << c.err;
    std::string err = desk::ReadAll(g.dir + "/stderr.txt");
    if (c.err[0] == '~') {
      EXPECT_EQ(err.rfind("vantorel: ", 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_TRUE(err.size() >= c.err.size() - 1 &&
                  err.compare(err.size() - (c.err.size() - 1), std::string::npos, c.err, 1) == 0)
          << err;
    } else {
      EXPECT_EQ(err, c.err);
    }
  }
}

}  // namespace
