// One game after another in one run of the program: a second game, or a Continue after
// a game, must play exactly as the same game played first in a fresh program with the
// same random state and clock. The program runs on the scripted backend from the title
// menu; every frame of the later game and the dump of the state behind it are compared.
//
// What the program keeps from one game to the next on purpose is carried over into
// the fresh run: the volume, the HUD toggles, the message blink and help hint counts
// (the menu's selection needs no carrying, and the loaded images none either; the help
// text, loaded like them on first use, is loaded in the fresh run too).
#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "boss.h"
#include "boss_local.h"
#include "dump.h"
#include "features.h"
#include "game.h"
#include "help.h"
#include "input.h"
#include "main.h"
#include "mapgen.h"
#include "player.h"
#include "rng.h"
#include "save.h"
#include "scripted.h"
#include "test_shell_fixture.h"

namespace {

using namespace shell_test;

// What the program hands from one game to the next, taken when the menu item is chosen.
struct Carried {
  RandomState random;
  uint32_t clock;
  int last_frame;
  int kept_volume, kept_show_artifacts, kept_show_upgrades, kept_blink, kept_hint;
  bool help_loaded;  // a loaded file, kept like the images

  static Carried Take() {
    return {GetRandomState(), ScriptClock(), last_frame_ms, volume, show_artifacts, show_upgrades,
            message_blink, help_hint_frames, help_sections != nullptr};
  }
  void Give() const {
    SetRandomState(random);
    ScriptAdvanceClock(clock - ScriptClock());
    last_frame_ms = last_frame;
    volume = kept_volume;
    show_artifacts = kept_show_artifacts;
    show_upgrades = kept_show_upgrades;
    message_blink = kept_blink;
    help_hint_frames = kept_hint;
    if (help_loaded) LoadHelp();
  }
};

// One step of the game being compared: the frame as presented and the state dump,
// without the lines that count the whole run (steps, presents, the title's wave).
struct Step {
  std::vector<uint8_t> frame;
  std::string dump;
};

std::string GameDump() {
  std::istringstream in(DumpState());
  std::string line, out;
  while (std::getline(in, line))
    if (line.find("\"step\"") == std::string::npos && line.find("\"presents\"") == std::string::npos &&
        line.find("\"wave_phase\"") == std::string::npos)
      out += line + "\n";
  return out;
}

Step TakeStep() {
  Step s;
  s.frame.assign(ScriptLastFrame(), ScriptLastFrame() + 320 * 240);
  s.frame.insert(s.frame.end(), ScriptLastPalette(), ScriptLastPalette() + 768);
  s.dump = GameDump();
  return s;
}

// Holds or lets go of one button, leaving the others as they are.
void Hold(int button, bool on) {
  uint32_t bit = 1u << button;
  ScriptSetHeld(on ? ScriptHeld() | bit : ScriptHeld() & ~bit);
}

// The buttons of one game, by its frame number g: walk, charge and release the circuit,
// open the help viewer and the map, then (as if the three bosses were beaten and the
// seal taken) the final fight in room 0 through its dialogue. The player is kept alive.
void PlayFrame(int g) {
  hp = 3;
  const int walk[] = {BTN_RIGHT, BTN_DOWN, BTN_LEFT, BTN_UP};
  uint32_t held = 0;
  if (g < 120) {
    held = 1u << walk[(g / 30) % 4];
    if (g % 40 < 25) held |= 1u << BTN_X;
  }
  if (g == 125) held |= 1u << BTN_L;  // the help viewer: SELECT closes it
  if (g == 130 || g == 140) held |= 1u << BTN_R;  // the map, and closed again
  if (g > 150 && dialogue_step != 0 && g % 2 == 0) held |= 1u << BTN_B;
  ScriptSetHeld(held);
  if (g == 150) {
    boss_progress = FINAL_BOSS;
    artifacts[ART_CURSED_SEAL] = 1;
    SetUpFinalRoom();
    TeleportToRoom(0);
    last_room = -1;
  }
}

// A save point of the world, with the player put on it; B there saves.
void StandOnSavePoint() {
  for (int i = 0; i < MAP_CELLS * MAP_CELLS; i++)
    if (map.tiles[i] == TILE_SAVE_POINT) {
      player_x = CellStart(i % MAP_CELLS) + 8;
      player_y = CellStart(i / MAP_CELLS) + 4;
      return;
    }
  ADD_FAILURE() << "no save point";
}

enum { A_FRAMES = 520, B_FRAMES = 480, SAVE_FRAMES = 8 };

// Drives the program: in each menu cycle it moves `item` places down and chooses; it
// plays game A for A_FRAMES frames (saving first when asked) and leaves it by the quit
// prompt; it records game B. at_choice runs when game B's item has been chosen.
struct Driver {
  int first_item = 0, second_item = 0;
  bool play_first = true;  // false: the first menu cycle already chooses game B
  bool save_first = false;
  std::function<void()> at_choice;
  std::vector<Step> steps;
  int cycle = 0, g = 0;
  bool in_menu = false;

  bool Recording() const { return !play_first || cycle == 2; }

  void Menu() {
    if (!in_menu) {
      in_menu = true;
      cycle++;
      g = 0;
    }
    int item = (play_first && cycle == 1) ? first_item : second_item;
    int f = frame_no - 31;
    ScriptSetHeld(f >= 0 && f < 2 * item && f % 2 == 0 ? 1u << BTN_DOWN : f == 2 * item ? 1u << BTN_B : 0);
    if (!menu_active && Recording() && at_choice) at_choice();
  }

  void GameA() {
    if (save_first && g <= SAVE_FRAMES) {
      if (g == 1) StandOnSavePoint();
      ScriptSetHeld(g == 3 ? 1u << BTN_B : 0);
      return;
    }
    if (g < A_FRAMES) PlayFrame(g);
    if (g == A_FRAMES) ScriptSetHeld(1u << BTN_START);
    if (g == A_FRAMES + 1) ScriptSetHeld(1u << BTN_B);
    if (g > A_FRAMES + 1) ScriptSetHeld(0);
  }

  void Hook() {
    if (InMenu()) {
      Menu();
      return;
    }
    in_menu = false;
    if (Showing("help")) {
      Hold(BTN_SELECT, true);
      return;
    }
    if (!Showing("game")) return;
    g++;
    if (!Recording()) {
      GameA();
      return;
    }
    steps.push_back(TakeStep());
    if (g >= B_FRAMES) throw StopProgram();
    PlayFrame(g);
  }

  void Run() {
    RunProgram([this] { Hook(); });
  }
};

void ExpectSameGame(const std::vector<Step>& after, const std::vector<Step>& alone) {
  ASSERT_EQ(after.size(), (size_t)B_FRAMES);
  ASSERT_EQ(alone.size(), (size_t)B_FRAMES);
  for (size_t i = 0; i < after.size(); i++) {
    ASSERT_EQ(after[i].dump, alone[i].dump) << "frame " << i + 1 << " of the later game";
    ASSERT_TRUE(after[i].frame == alone[i].frame) << "frame " << i + 1 << " looks different";
  }
}

struct Case {
  const char* name;
  int first_item, second_item;  // places down from the item the menu shows at first
  bool save_first;              // game A saves at a save point, and B continues it
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GameAfterGame : public ::testing::TestWithParam<Case> {};

TEST_P(GameAfterGame, PlaysAsTheSameGameInAFreshProgram) {
  const Case c = GetParam();
  TempWorkdir dir;
  ScriptSetSeed(77);
  Driver after;
  after.first_item = c.first_item;
  after.second_item = c.second_item;
  after.save_first = c.save_first;
  Carried carried{};
  after.at_choice = [&] { carried = Carried::Take(); };
  after.Run();
  ASSERT_EQ(after.cycle, 2);
  ASSERT_EQ(boss_state, BOSS_FIGHT) << "game B reached the final fight";
  ASSERT_GT(fight_frames, 100);
  ASSERT_EQ(SaveFileExists(), c.save_first ? 1 : 0);

  // The same game B as the first game of a fresh program (the save, if any, on disk).
  ResetProgramState();
  ScriptReset();
  ScriptSetSeed(1234);  // the carried state takes over once the game is chosen
  Driver alone;
  alone.play_first = false;
  alone.second_item = c.second_item;
  alone.at_choice = [&] { carried.Give(); };
  alone.Run();
  ASSERT_EQ(alone.cycle, 1);

  ExpectSameGame(after.steps, alone.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Games, GameAfterGame,
    ::testing::Values(Case{"NewGameAfterANewGame", 0, 0, false},
                      Case{"WussGameAfterANewGame", 0, 1, false},
                      Case{"ContinueAfterTheGameThatSaved", 0, 0, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
