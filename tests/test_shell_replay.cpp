// The vantorel-replay tool as a user runs it: exit statuses, dumps and screenshots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pngio.h"
#include "test_file_fixture.h"
#include "test_shell_fixture.h"
#include "rng.h"

namespace {

using shell_test::TempWorkdir;

struct ToolRun {
  int status;
  std::string err;
};

// Runs the built tool with these arguments; its error stream is collected.
// in_child runs in the tool's process before it starts (limits, signals).
ToolRun Replay(const TempWorkdir& dir, std::vector<std::string> args, void (*in_child)() = nullptr) {
  std::string tool = VANTOREL_BINARY_DIR "/vantorel-replay";
  std::string err_path = dir.path + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    if (in_child) in_child();
    std::vector<char*> argv{(char*)tool.c_str()};
    for (std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ToolRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ""};
  FILE* f = fopen(err_path.c_str(), "rb");
  if (f) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.err.append(buf, n);
    fclose(f);
  }
  return r;
}

std::string ReadAll(const std::string& path) { return file_test::ReadFile(path); }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(ShellReplay, WaitsIntoTheMenuAndWritesShotAndDump) {
  TempWorkdir dir(false);
  dir.Write("menu.txt", "175  # the splash\n31\nshot menu.png\ndump menu.json\n");
  ToolRun r = Replay(dir, {"--seed", "7", "--workdir", dir.path + "/work", dir.path + "/menu.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string dump = ReadAll(dir.path + "/menu.json");
  EXPECT_NE(dump.find("\"screen\": \"menu\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"step\": 206"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"save_exists\": 0"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"volume\": 64"), std::string::npos) << dump;
  EXPECT_TRUE(Exists(dir.path + "/work/dat/d/font.dat"));  // the build's dat/ linked in
  IndexedImage unused;
  PngInfo info;
  ReadPng8(dir.path + "/menu.png", &unused, &info);  // RGB: only the header is of use
  EXPECT_EQ(info.color_type, 2);
}

TEST(ShellReplay, StartInTheMenuEndsTheProgram) {
  TempWorkdir dir(false);
  dir.Write("quit.txt", "206\n1 START\n100\ndump never.json\n");
  ToolRun r = Replay(dir, {"--workdir", dir.path, "quit.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Exists(dir.path + "/never.json"));  // the program left before
}

TEST(ShellReplay, RelativePathsAreTakenFromTheStartingDirectory) {
  TempWorkdir dir(false);
  ASSERT_EQ(mkdir("work", 0755), 0);
  dir.Write("s.txt", "1\ndump out.json\n");
  ToolRun r = Replay(dir, {"--workdir", "work", "s.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Exists(dir.path + "/out.json"));
  EXPECT_NE(ReadAll(dir.path + "/out.json").find("\"screen\": \"splash\""), std::string::npos);
}

// A recording that began with a saved game has it beside it (SCRIPT.sav): the tool
// starts from a copy of it, never from or over the save of the folder it runs in.
TEST(ShellReplay, ARecordingStartsFromTheSaveBesideIt) {
  TempWorkdir dir(false);
  std::string save = dir.path + "/rec.txt.sav";
  ASSERT_EQ(system(("cd " VANTOREL_BINARY_DIR " && ./vantorel-stage --seed 4242 --save-point --out " + save +
                    " >/dev/null")
                       .c_str()),
            0);
  const std::string script = "seed 4242\n206\n1 B\n60\n";  // Continue, then a few frames
  dir.Write("rec.txt", script + "dump rec.json\n");
  // The same run with the save put in its working directory by hand.
  ASSERT_EQ(mkdir("by_hand", 0755), 0);
  dir.Write("by_hand/SaveFile.sav", ReadAll(save));
  dir.Write("plain.txt", script + "dump plain.json\n");
  ToolRun plain = Replay(dir, {"--workdir", "by_hand", "plain.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_NE(ReadAll("plain.json").find("\"screen\": \"game\""), std::string::npos);

  dir.Write("SaveFile.sav", "the player's game");
  ToolRun r = Replay(dir, {"rec.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll("rec.json"), ReadAll("plain.json"));
  EXPECT_EQ(ReadAll("SaveFile.sav"), "the player's game");

  ToolRun fresh = Replay(dir, {"--workdir", "fresh", "rec.txt"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_TRUE(Exists("fresh/SaveFile.sav"));
  ToolRun taken = Replay(dir, {"--workdir", "by_hand", "rec.txt"});
  EXPECT_EQ(taken.status, 2);
  EXPECT_NE(taken.err.find("by_hand already holds a saved game"), std::string::npos) << taken.err;
}

TEST(ShellReplay, BadScriptsAndArgumentsExitWithStatusTwo) {
  TempWorkdir dir(false);
  dir.Write("bad.txt", "dump early.json\n5\n3 UP JUMP\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"bad.txt"}, "bad.txt:3: unknown button 'JUMP'"},
      {{}, "usage"},
      {{"--seed", "x1", "bad.txt"}, "usage"},
      {{"--seed"}, "usage"},
      {{"--fast", "bad.txt"}, "usage"},
      {{"bad.txt", "other.txt"}, "usage"},
      {{"missing.txt"}, "missing.txt"},
      {{"--monkey"}, "--monkey needs a number of frames"},
      {{"--monkey", "0"}, "--monkey needs a number of frames"},
      {{"--monkey", "10", "bad.txt"}, "--monkey runs without a script"},
      {{"--out", "x.txt", "bad.txt"}, "--out belongs to --monkey"},
  };
  for (const Case& c : cases) {
    ToolRun r = Replay(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(Exists(dir.path + "/early.json"));  // nothing of a rejected script runs
  EXPECT_FALSE(Exists(dir.path + "/dat"));
}

TEST(ShellReplay, QuitCommandAndUnwritableShot) {
  TempWorkdir dir(false);
  dir.Write("q.txt", "206\nquit\n5\ndump never.json\n");
  ToolRun r = Replay(dir, {"--workdir", dir.path, "q.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Exists(dir.path + "/never.json"));

  dir.Write("shot.txt", "3\nshot /nonexistent/x.png\n2\n");
  r = Replay(dir, {"--allow-outside", "--workdir", dir.path, "shot.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("/nonexistent/x.png"), std::string::npos) << r.err;
}

// Scripts that are not text files: a folder, a device that never ends, a file of NULs.
TEST(ShellReplay, ScriptsThatAreNoTextAreRefused) {
  TempWorkdir dir(false);
  ASSERT_EQ(mkdir("folder", 0755), 0);
  dir.Write("nul.txt", std::string("5\n5\0 UP\n", 8));
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"folder", "folder: cannot read the script: it is a directory"},
      {"/dev/zero", "/dev/zero: the script is longer than 16 MiB"},
      {"nul.txt", "nul.txt:2: a NUL byte"},
  };
  for (const Case& c : cases) {
    ToolRun r = Replay(dir, {c.script});
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// A shot or dump that did not reach the disk is a failure (exit status 1) and leaves no
// part of a file behind. A small PNG sits in the stdio buffer until it is closed, so
// only the close can tell.
TEST(ShellReplay, ShotsAndDumpsThatCannotBeWrittenFail) {
  TempWorkdir dir(false);
  dir.Write("full.txt", "3\nshot /dev/full\n");
  dir.Write("dumpfull.txt", "3\ndump /dev/full\n");
  for (const char* script : {"full.txt", "dumpfull.txt"}) {
    ToolRun r = Replay(dir, {"--allow-outside", "--workdir", dir.path, script});
    EXPECT_EQ(r.status, 1) << script;
    EXPECT_NE(r.err.find("/dev/full: No space left on device"), std::string::npos) << r.err;
  }
  // A disk that fills up: the file-size limit turns every write past it into an error.
  dir.Write("shot.txt", "3\nshot big.png\ndump big.json\n");
  ToolRun r = Replay(dir, {"--workdir", dir.path, "shot.txt"}, [] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(Exists(dir.path + "/big.png"));
  EXPECT_FALSE(Exists(dir.path + "/big.json"));
}

// Shots and dumps go below the directory the tool was started in: one outside it
// (absolute, through .., through a link) stops the script before it runs, unless
// --allow-outside is given.
TEST(ShellReplay, WritesOutsideTheStartingDirectoryAreRefused) {
  TempWorkdir other(false);
  TempWorkdir dir(false);  // the tool starts here
  ASSERT_EQ(mkdir("sub", 0755), 0);
  ASSERT_EQ(symlink(other.path.c_str(), "out"), 0);
  struct Case {
    std::string line;
    bool inside;
  } cases[] = {
      {"shot " + other.path + "/a.png", false},
      {"dump ../" + other.path.substr(other.path.rfind('/') + 1) + "/a.json", false},
      {"shot out/a.png", false},
      {"dump sub/../sub/a.json", true},
      {"shot " + dir.path + "/sub/a.png", true},
  };
  for (const Case& c : cases) {
    dir.Write("s.txt", "2\n" + c.line + "\n");
    ToolRun r = Replay(dir, {"--workdir", "sub", "s.txt"});
    EXPECT_EQ(r.status, c.inside ? 0 : 2) << c.line << r.err;
    if (!c.inside) {
      EXPECT_NE(r.err.find("writes outside " + dir.path + "; give --allow-outside"), std::string::npos) << r.err;
      EXPECT_EQ(Replay(dir, {"--allow-outside", "--workdir", "sub", "s.txt"}).status, 0) << c.line;
    }
  }
  EXPECT_TRUE(Exists(other.path + "/a.png"));
  EXPECT_TRUE(Exists(other.path + "/a.json"));
}

// A recorded game replays to the same state: the world, the monsters and every Rand()
// draw depend only on the seed and the buttons, even while the music plays (its
// tracker player must not draw from the game's random source).
TEST(ShellReplay, TheSameSeedAndButtonsGiveTheSameGame) {
  const char* script =
      "180\n40\n1 B\n120\n"
      "90 RIGHT\n60 X\n40\n90 DOWN\n60 X\n40 UPLEFT\n"
      "dump end.json\n";
  std::string dumps[2];
  for (std::string& dump : dumps) {
    TempWorkdir dir(false);
    dir.Write("walk.txt", script);
    ToolRun r = Replay(dir, {"--seed", "4242", "--workdir", dir.path, "walk.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    dump = ReadAll(dir.path + "/end.json");
    ASSERT_NE(dump.find("\"screen\": \"game\""), std::string::npos) << dump;
  }
  EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace
