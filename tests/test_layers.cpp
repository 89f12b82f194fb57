// The include-layer check (tests/check_layers) on small trees of its own under the
// game's layer table: each kind of include against the layers (upward, a circle within
// a layer, a tool past its layers) is refused with its reason, and a tree that keeps to
// them passes. (CTest runs the check on the game's own sources as IncludeLayers.)
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "test_shell_fixture.h"

namespace {

using shell_test::TempWorkdir;

// What one run of the check leaves behind. A status of -1 means the command could not be started
// or did not exit normally, so it can match neither the 0 nor the 1 that the cases expect.
struct CheckRun {
  int status;
  std::string out;
};

// Runs the check from the source directory with the tree's root as its argument, and returns only
// once the command has ended.
CheckRun Check(const std::string& dir) {
  // popen hands back standard output alone, so standard error is joined to it and a reason is
  // found whichever stream carries it.
  std::string cmd = std::string(VANTOREL_SOURCE_DIR "/tests/check_layers ") + dir + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  CheckRun r{-1, ""};
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  // Closed only after reading to the end: a child still writing to a closed pipe could be killed
  // by SIGPIPE, and its exit code would be lost.
  int s = pclose(p);
  // pclose gives a wait status, not the exit code, so the code has to be unpacked; a child ended
  // by a signal has none and counts as -1.
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

// Reads the whole file as bytes. One that cannot be opened gives the same empty string as an empty
// file, so callers cannot tell the two apart.
std::string ReadText(const std::string& path) {
  std::string text;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
  }
  return text;
}

// A tree of a few modules under the game's layer table: the files and their includes.
void Tree(const TempWorkdir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  // Parents stand before their subfolders because mkdir makes one level at a time.
  for (const char* sub : {"/src", "/src/platform", "/src/kit", "/src/world", "/src/actors", "/src/play", "/src/game",
                          "/src/shell", "/tools", "/tools/assetgen", "/fuzz"})
    mkdir((dir.path + sub).c_str(), 0755);
  // The cases run under a copy of the real layer table, so moving a folder to another layer there
  // can change their outcome.
  dir.Write("src/layers.txt", ReadText(VANTOREL_SOURCE_DIR "/src/layers.txt"));
  for (const auto& f : files) {
    // Makes the folder of a case that brings its own: src/extras/newthing.cpp gives src/extras.
    // For folders made above, mkdir fails and the result is ignored. Each path needs a slash, and
    // only its last folder may be new.
    mkdir((dir.path + "/" + f.first.substr(0, f.first.rfind('/'))).c_str(), 0755);
    dir.Write(f.first, f.second);
  }
}

TEST(IncludeLayers, IncludesAgainstTheLayersAreRefusedWithTheirReason) {
  const std::string sound =
      "#include \"platform.h\"\n#include \"gfx.h\"\n#include \"mapgen.h\"\n";
  struct Case {
    const char* name;
    // Path from the tree's root, then the file's text. A module's name stops before the
    // underscore: src/actors/demon_draw.cpp is reported as demon, and src/play/boss_hud.cpp counts
    // as a second folder for boss.
    std::vector<std::pair<std::string, std::string>> files;
    const char* reason;  // nullptr: the tree passes
  } cases[] = {
      {"downward only", {{"src/actors/boss.cpp", sound}}, nullptr},
      {"the kit reaches up", {{"src/kit/gfx.cpp", "#include \"boss.h\"\n"}}, "gfx (kit/) reaches up to boss (actors/)"},
      {"a split file reaches up",
       {{"src/actors/demon_draw.cpp", "#include \"game.h\"\n"}},
       "demon (actors/) reaches up to game (game/)"},
      {"the world model takes the kit",
       {{"src/kit/mapgen.cpp", "#include \"gfx.h\"\n"}},
       "mapgen stands on the kit's base modules"},
      {"a base module takes the kit above it",
       {{"src/kit/rng.cpp", "#include \"mapgen.h\"\n"}},
       "rng is one of the kit's base modules"},
      {"base modules take each other", {{"src/kit/record.cpp", "#include \"rng.h\"\n"}}, nullptr},
      {"a file outside the layers",
       {{"src/newthing.cpp", "#include \"rules.h\"\n"}},
       "src/newthing.cpp: a source file outside the layers' folders"},
      {"a folder without a layer",
       {{"src/extras/newthing.cpp", "#include \"rules.h\"\n"}},
       "src/extras: a folder of src/ without a line in src/layers.txt"},
      {"a module in two folders",
       {{"src/play/boss_hud.cpp", "#include \"boss.h\"\n"}},
       "module 'boss' has files in two folders: actors play"},
      {"a tool reaches past its layers",
       {{"tools/assetgen/x.cpp", "#include \"player.h\"\n"}},
       "tools/assetgen uses only layers up to kit/"},
      {"a fuzz target takes a private header",
       {{"fuzz/fuzz_x.cpp", "#include \"boss_local.h\"\n"}},
       "the private header of boss"},
      {"a folder of tools without a layer",
       {{"tools/newtool/x.cpp", "#include \"rules.h\"\n"}},
       "tools/newtool: a folder of tools without a layer"},
      {"two modules of a layer include each other",
       {{"src/play/view.cpp", "#include \"help.h\"\n"}, {"src/play/help_text.cpp", "#include \"view.h\"\n"}},
       "help and view (play/) include each other"},
      {"a listed pair",
       {{"src/actors/boss.cpp", "#include \"demon.h\"\n"}, {"src/actors/demon_draw.cpp", "#include \"boss.h\"\n"}},
       nullptr},
      {"a circle of three in a layer",
       {{"src/play/features.cpp", "#include \"help.h\"\n"},
        {"src/play/help.cpp", "#include \"save.h\"\n"},
        {"src/play/save.cpp", "#include \"features.h\"\n"}},
       "a circle of includes within one layer"},
      {"one way within a layer", {{"src/play/features.cpp", "#include \"help.h\"\n#include \"save.h\"\n"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree for each case, so no file of an earlier one can add an include or a module.
    TempWorkdir dir(false);
    // Has to come before the headers below, which are written into the folders it makes.
    Tree(dir, c.files);
    // Every header the files name exists, so that the includes count as the game's.
    for (const char* h : {"platform/platform.h", "kit/gfx.h", "kit/mapgen.h", "kit/rules.h", "kit/rng.h",
                          "actors/boss.h", "actors/player.h", "actors/demon.h", "actors/boss_local.h", "game/game.h",
                          "play/help.h", "play/view.h", "play/features.h", "play/save.h"})
      dir.Write(std::string("src/") + h, "");
    CheckRun r = Check(dir.path);
    if (!c.reason) {
      EXPECT_EQ(r.status, 0) << r.out;
    } else {
      // Exactly 1, not just any failure: a shell that cannot find the script exits with 127, which
      // must not pass as a refusal.
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    }
  }
}

}  // namespace
