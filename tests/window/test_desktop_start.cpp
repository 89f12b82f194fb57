// The desktop program's start where it cannot go on: no display (one line, status 1,
// never the terminal taken over), a recording that cannot be written (status 2 before
// any window), a bad --play file (named as the program's own message).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../test_file_fixture.h"

namespace {

struct Outcome {
  int status = -1;  // the exit status, -1 when it had to be killed
  std::string out, err;
};

// The program in a fresh home with DISPLAY as given ("" unsets it), at most 20 s.
Outcome Start(const std::string& display, std::vector<std::string> args) {
  char tmpl[] = "/tmp/vantorel_start_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  FILE* bad = fopen((dir + "/bad.txt").c_str(), "w");
  if (bad) {
    fputs("junk\n", bad);
    fclose(bad);
  }
  pid_t child = fork();
  if (child == 0) {
    int out = open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    if (display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv{(char*)"vantorel"};
    for (std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    execv(VANTOREL_BINARY_DIR "/vantorel", argv.data());
    _exit(127);
  }
  Outcome r;
  int status = 0;
  for (int i = 0; i < 2000 && waitpid(child, &status, WNOHANG) != child; i++) usleep(10000);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  } else if (WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  }
  r.out = file_test::ReadFile(dir + "/stdout.txt");
  r.err = file_test::ReadFile(dir + "/stderr.txt");
  std::string dirs = dir;
  for (const char* f : {"/stdout.txt", "/stderr.txt", "/bad.txt", "/config/vantorel/settings.ini"})
    unlink((dir + f).c_str());
  for (const char* d : {"/config/vantorel", "/config", "/data/vantorel", "/data", ""}) rmdir((dir + d).c_str());
  return r;
}

TEST(DesktopStart, WithoutADisplayOrAWritableRecordingItSaysSoAndStops) {
  const std::string no_window = "vantorel: cannot start the video, audio and joystick library: ";
  struct Case {
    std::string display;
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
    Outcome r = Start(c.display, c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.out, "") << "the terminal was written to: " << c.err;
    if (c.err[0] == '~') {
      EXPECT_EQ(r.err.rfind("vantorel: ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_TRUE(r.err.size() >= c.err.size() - 1 && r.err.compare(r.err.size() - (c.err.size() - 1), std::string::npos, c.err, 1) == 0) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
  }
}

}  // namespace
