// A new program run starts from every module's state at its first value: after the
// program has played a game into the final fight (images, world, entities, music and
// the fights' patterns all in use), ResetProgramState leaves each module's state as a
// value-initialised one of its type, byte for byte. A state a reset forgets, or a
// member it misses, fails here by name.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "audio.h"
#include "automap.h"
#include "boss.h"
#include "boss_local.h"
#include "demon.h"
#include "ending.h"
#include "features.h"
#include "game.h"
#include "gfx.h"
#include "help.h"
#include "input.h"
#include "main.h"
#include "mapgen.h"
#include "player.h"
#include "record.h"
#include "save.h"
#include "test_shell_fixture.h"
#include "view.h"
#include "worldgen.h"

namespace {

using namespace shell_test;

// The state against a value-initialised one: empty when equal, else the first byte
// that differs.
template <class T>
std::string DiffersFromStart(const T& state) {
  static_assert(std::is_trivially_copyable<T>::value, "compared byte for byte");
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[sizeof(T)]());
  T* fresh = new (bytes.get()) T();
  const unsigned char* a = (const unsigned char*)&state;
  for (size_t i = 0; i < sizeof(T); i++)
    if (a[i] != bytes[i]) return "byte " + std::to_string(i) + " of " + std::to_string(sizeof(T));
  fresh->~T();
  return "";
}

// A game from the title menu: walk and charge, then the final fight in room 0 through
// its dialogue, the player kept alive; stopped in the fight.
void PlayIntoTheFinalFight() {
  int g = 0;
  RunProgram([&] {
    if (InMenu()) {
      ScriptSetHeld(frame_no == 31 ? 1u << BTN_B : 0);
      return;
    }
    if (!Showing("game")) return;
    hp = 3;
    uint32_t held = 0;
    if (g < 100) held = 1u << (g / 25 % 2 ? BTN_RIGHT : BTN_DOWN) | (g % 40 < 25 ? 1u << BTN_X : 0);
    if (g == 100) {
      boss_progress = FINAL_BOSS;
      artifacts[ART_CURSED_SEAL] = 1;
      SetUpFinalRoom();
      TeleportToRoom(0);
      last_room = -1;
    }
    if (g > 100 && dialogue_step != 0 && g % 2 == 0) held |= 1u << BTN_B;
    ScriptSetHeld(held);
    if (++g == 400) throw StopProgram();
  });
}

TEST(ProgramReset, EveryModuleStateIsAsAtProgramStartAfterAGame) {
  TempWorkdir dir;
  ScriptSetSeed(5);
  PlayIntoTheFinalFight();
  ASSERT_EQ(boss_state, BOSS_FIGHT) << "the game reached the final fight";
  ASSERT_GT(monster_total, 0);
  ASSERT_NE(map.tiles, nullptr);

  ResetProgramState();
#define EXPECT_AT_START(state) EXPECT_EQ(DiffersFromStart(state), "") << #state " after ResetProgramState"
  EXPECT_AT_START(input_state);
  EXPECT_AT_START(record_state);
  EXPECT_AT_START(gfx_state);
  EXPECT_AT_START(gfx_colour_state);
  EXPECT_AT_START(mapgen_state);
  EXPECT_AT_START(audio_state);
  EXPECT_AT_START(demon_state);
  EXPECT_AT_START(demon_images_state);
  EXPECT_AT_START(player_state);
  EXPECT_AT_START(boss_encounter_state);
  EXPECT_AT_START(boss_fight_state);
  EXPECT_AT_START(boss_final_state);
  EXPECT_AT_START(boss_sprite_state);
  EXPECT_AT_START(features_state);
  EXPECT_AT_START(automap_state);
  EXPECT_AT_START(view_palette_state);
  EXPECT_AT_START(help_state);
  EXPECT_AT_START(save_state);
  EXPECT_AT_START(game_state);
  EXPECT_AT_START(ending_state);
  EXPECT_AT_START(main_state);
#undef EXPECT_AT_START
}

}  // namespace
