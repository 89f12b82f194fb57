// The include-layer check (tests/check_layers) on small trees of its own: each kind of
// include against the layers is refused with its reason, and a tree that keeps to them
// passes. (CTest runs the check on the game's own sources as IncludeLayers.)
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "test_shell_fixture.h"

namespace {

using shell_test::TempWorkdir;

struct CheckRun {
  int status;
  std::string out;
};

CheckRun Check(const std::string& dir) {
  std::string cmd = std::string(VANTOREL_SOURCE_DIR "/tests/check_layers ") + dir + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  CheckRun r{-1, ""};
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

// A tree of a few modules: the files and their includes.
void Tree(const TempWorkdir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  mkdir((dir.path + "/src").c_str(), 0755);
  mkdir((dir.path + "/src/platform").c_str(), 0755);
  for (const auto& f : files) dir.Write(f.first, f.second);
}

TEST(IncludeLayers, UpwardIncludesAreRefusedWithTheirReason) {
  const std::string sound =
      "#include \"platform.h\"\n#include \"gfx.h\"\n#include \"mapgen.h\"\n";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* reason;  // nullptr: the tree passes
  } cases[] = {
      {"downward only", {{"src/boss.cpp", sound}}, nullptr},
      {"the kit reaches up", {{"src/gfx.cpp", "#include \"boss.h\"\n"}}, "gfx (layer 1) reaches up to boss"},
      {"a split file reaches up", {{"src/demon_draw.cpp", "#include \"game.h\"\n"}}, "demon (layer 3) reaches up to game"},
      {"the world model takes the kit",
       {{"src/mapgen.cpp", "#include \"gfx.h\"\n"}},
       "mapgen includes only the platform layer, not gfx"},
      {"a module without a layer", {{"src/newthing.cpp", "#include \"rules.h\"\n"}}, "module 'newthing' has no layer"},
      {"a tool reaches past its layers",
       {{"tools/assetgen/x.cpp", "#include \"player.h\"\n"}},
       "tools/assetgen uses only layers up to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkdir dir(false);
    mkdir("tools", 0755);
    mkdir("tools/assetgen", 0755);
    Tree(dir, c.files);
    // Every header the files name exists, so that the includes count as the game's.
    for (const char* h : {"platform.h", "gfx.h", "mapgen.h", "boss.h", "game.h", "player.h", "rules.h"})
      dir.Write(std::string(h) == "platform.h" ? "src/platform/platform.h" : std::string("src/") + h, "");
    CheckRun r = Check(dir.path);
    if (!c.reason) {
      EXPECT_EQ(r.status, 0) << r.out;
    } else {
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    }
  }
}

}  // namespace
