// The monkey soak of vantorel-replay: its checks catch each broken invariant of a small
// world, a run keeps going through the program, and a broken invariant leaves a script
// that replays the run to the very step where it broke.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "input.h"
#include "main.h"
#include "monkey.h"
#include "scripted.h"
#include "test_save_fixture.h"

namespace {

using namespace save_test;

Monster* FirstLiving() {
  for (Monster* m = monsters; m; m = m->next)
    if (!m->delete_me) return m;
  return nullptr;
}

Gem* SecondGem() { return gems ? GemNext(gems) : nullptr; }

TEST(MonkeyChecks, EachBrokenInvariantIsNamed) {
  static Monster stray;
  static Shot loop_shot;
  struct Case {
    const char* name;
    std::function<void()> breaks;
    const char* why;
  };
  const Case cases[] = {
      {"a room's monster counter off by one", [] { rooms[2].enemy_count += 1; }, "room 2 counts"},
      {"a monster in no room", [] { FirstLiving()->room = MAX_ROOMS; }, "a monster is in room 3000"},
      {"an active monster left off the active list", [] { FirstLiving()->active = 1; }, "marked active"},
      {"a dead monster kept on the active list",
       [] {
         Monster* m = FirstLiving();
         m->active = 1;
         m->next_active = active_monsters;
         active_monsters = m;
         m->delete_me = 1;
         rooms[m->room].enemy_count -= 1;
       },
       "dead monster is on the active list"},
      {"a stranger on the active list",
       [] {
         stray = Monster();
         stray.active = 1;
         stray.next_active = active_monsters;
         active_monsters = &stray;
       },
       "not in the monster list"},
      {"a shot list that runs in a circle",
       [] {
         loop_shot = Shot();
         loop_shot.next = &loop_shot;
         shots = &loop_shot;
       },
       "shot list does not end"},
      {"gem_count off by one", [] { gem_count += 1; }, "gem_count is"},
      {"a gem left out of its room's list",
       [] {
         Gem* g = SecondGem();
         for (int r = 0; r < MAX_ROOMS; r++)
           if (room_gems[r] == g) {
             room_gems[r] = GemNextInRoom(g);
             if (GemNextInRoom(g)) SetGemPrevInRoom(GemNextInRoom(g), nullptr);
           }
         for (int r = 0; r < MAX_ROOMS; r++)
           for (Gem* h = room_gems[r]; h; h = GemNextInRoom(h))
             if (GemNextInRoom(h) == g) {
               SetGemNextInRoom(h, GemNextInRoom(g));
               if (GemNextInRoom(g)) SetGemPrevInRoom(GemNextInRoom(g), h);
             }
       },
       "in no room's list"},
      {"a gem whose back link is wrong", [] { SetGemPrevInRoom(room_gems[gems->room], GemNext(gems)); }, "not linked back"},
      {"a gem lying in another room", [] { gems->x = (rooms[1].x + 2) * 32; gems->y = (rooms[1].y + 2) * 32; },
       "lies at"},
      {"the player in the space between rooms", [] { player_x = 100 * 32; }, "in no room"},
      {"hit points past the maximum", [] { hp = 4; }, "hp is 4, not in 0..3"},
      {"negative lives", [] { lives = -1; }, "lives is -1"},
      {"a level of 26", [] { refill_level = 26; }, "the levels are"},
      {"a charge past the circuit's maximum", [] { circuit_charge = -1051; }, "circuit charge is -1051 of 1050"},
      {"four bosses beaten", [] { boss_progress = 4; }, "4 bosses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinyWorld::Build();
    UpdateCircuitStats();
    ASSERT_EQ(BrokenInvariant(), nullptr) << BrokenInvariant();
    c.breaks();
    const char* why = BrokenInvariant();
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
    shots = nullptr;
    active_monsters = nullptr;
    ReleaseEntities();
    MapRelease();
  }
}

// Holds that repeat are merged, a hold of nothing is a bare count, and the script
// carries its seed.
TEST(MonkeyChecks, TheScriptMergesRepeatedHolds) {
  const MonkeyHold holds[] = {{3, 0}, {2, 0}, {5, 1u << BTN_UP | 1u << BTN_X}, {1, 1u << BTN_UP | 1u << BTN_X},
                              {4, 1u << BTN_START}};
  std::string s = MonkeyScript(holds, 5, 42, "why");
  EXPECT_EQ(s,
            "# vantorel-replay --monkey, seed 42: why\n"
            "# Replays the run: vantorel-replay --workdir EMPTY_NEW_DIR THIS_FILE\n"
            "seed 42\n"
            "5\n6 UP X\n4 START\n");
  EXPECT_EQ(ScriptLoadText(s), 0);
}

int RunTool(const std::vector<std::string>& args, const std::string& out_path) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen((out_path + ".err").c_str(), "w", stderr)) _exit(120);
    std::string tool = VANTOREL_BINARY_DIR "/vantorel-replay";
    std::vector<char*> argv{(char*)tool.c_str()};
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The real program under the monkey, with one room's counter put wrong after 150
// frames of play: the run stops with status 3, and its script (which carries the seed),
// replayed in an empty directory, comes to the same state at the same step.
TEST(Monkey, ABrokenInvariantLeavesTheScriptThatReplaysTheRun) {
  shell_test::TempWorkdir dir;
  const std::string script = dir.path + "/broken.txt";
  ASSERT_EXIT(
      {
        shell_test::UseDummyDrivers();
        MonkeyStart(2000000, 31, script);
        ScriptSetStepHook([] {
          static int play;
          if (strcmp(screen_mode, "game") == 0 && map.tiles && ++play == 150) rooms[2999].enemy_count = 7;
          MonkeyAfterStep();
        });
        VantorelMain();
        exit(0);
      },
      testing::ExitedWithCode(3), "BROKEN: room 2999 counts 7 monsters, 0 live in it");
  std::string text = ReadFile(script);
  ASSERT_EQ(text.rfind("# vantorel-replay --monkey, seed 31: after step ", 0), 0u) << text;
  std::string state = ReadFile(script + ".json");
  ASSERT_NE(state.find("\"screen\": \"game\""), std::string::npos) << state;

  ASSERT_EQ(mkdir("again", 0755), 0);
  FILE* f = fopen((script + "2").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs((text + "dump again.json\n").c_str(), f);
  fclose(f);
  ASSERT_EQ(RunTool({"--workdir", "again", script + "2"}, dir.path + "/out.txt"), 0)
      << ReadFile(dir.path + "/out.txt.err");
  EXPECT_EQ(ReadFile(dir.path + "/again.json"), state);
}

// A short soak from the command line: it goes from the splash into games and ends with
// its summary; without a seed it picks one and says which.
TEST(Monkey, AShortRunEndsWithItsSummary) {
  shell_test::TempWorkdir dir(false);
  ASSERT_EQ(RunTool({"--monkey", "6000", "--seed", "5"}, dir.path + "/out.txt"), 0)
      << ReadFile(dir.path + "/out.txt.err");
  std::string out = ReadFile(dir.path + "/out.txt");
  EXPECT_NE(out.find("monkey: seed 5, 6000 frames"), std::string::npos) << out;
  EXPECT_NE(out.find("every invariant held"), std::string::npos) << out;
  EXPECT_EQ(out.find(" 0 of them in play"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dir.path + "/monkey-5.txt"), "") << "no script after a sound run";
}

}  // namespace
