// Room features: the message box and its texts, the event-message timer, the help hint,
// B at stations, chests, checkpoints (the teleport search), the crystal device, and the
// compass.
#include <gtest/gtest.h>
#include <SDL_mixer.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "audio.h"
#include "automap.h"
#include "boss.h"
#include "demon.h"
#include "features.h"
#include "game.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "player.h"
#include "save.h"
#include "test_shell_fixture.h"
#include "test_world_fixture.h"
#include "test_game_fixture.h"
#include "rng.h"

namespace {

const int BACKGROUND = 7;

class Features : public GameTest {
 protected:
  // Room 0 is a 15x9 room at (250, 250) with a checkpoint; the player stands in it with
  // the centre on cell (PX, PY).
  static constexpr int PX = 255, PY = 254;

  void SetUp() override {
    GameTest::SetUp();
    LoadFont();
    Clear(Screen);
    ResetBosses();
    ResetGameState();
    fresh_game = 0;
    MakeTestRoom(0, 250, 250, 15, 9, ROOM_NORMAL, 0, 0);
    rooms[0].visited = 1;
    PlaceCentreOn(PX, PY);
    current_room = 0;
    scroll_x = player_x - 156;
    scroll_y = player_y - 116;

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    OpenAudio();
    ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1) << "the mixer did not open";
    volume_offset = 0;
    SetMasterVolume(128);
    for (const char* f : {"dat/a/crystal.wav", "dat/a/crystal2.wav", "dat/a/tone.wav"}) {
      Mix_Chunk* c = Mix_LoadWAV(f);
      ASSERT_NE(c, nullptr) << f;
      sound_lengths.push_back({f, c->alen});
      Mix_FreeChunk(c);
    }
  }

  void TearDown() override {
    CloseAudio();
    GameTest::TearDown();
  }

  static SDL_Surface* NewSurface() {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 8, 0, 0, 0, 0);
    if (!s) return nullptr;
    SDL_Color grey[256];
    for (int j = 0; j < 256; j++) grey[j] = SDL_Color{(Uint8)j, (Uint8)j, (Uint8)j, 0};
    SDL_SetPalette(s, SDL_LOGPAL, grey, 0, 256);
    return s;
  }
  static void Clear(SDL_Surface* s) {
    for (int y = 0; y < s->h; y++) memset((Uint8*)s->pixels + y * s->pitch, BACKGROUND, s->w);
  }
  static std::vector<Uint8> Pixels(SDL_Surface* s) {
    std::vector<Uint8> v;
    for (int y = 0; y < s->h; y++) {
      const Uint8* row = (const Uint8*)s->pixels + y * s->pitch;
      v.insert(v.end(), row, row + s->w);
    }
    return v;
  }
  int At(int x, int y) { return *Pixel(x, y); }
  // The Screen against an expected picture, naming the first pixel that differs.
  static ::testing::AssertionResult Shows(const std::vector<Uint8>& expected) {
    std::vector<Uint8> got = Pixels(Screen);
    for (size_t i = 0; i < got.size(); i++)
      if (got[i] != expected[i])
        return ::testing::AssertionFailure() << "pixel (" << i % SCREEN_W << ", " << i / SCREEN_W
                                             << ") is " << (int)got[i] << ", expected "
                                             << (int)expected[i];
    return ::testing::AssertionSuccess();
  }

  // The player's centre (player_x + 8, player_y + 12) on the middle of a cell.
  static void PlaceCentreOn(int column, int row) {
    player_x = column * 32 + 16 - 8;
    player_y = row * 32 + 16 - 12;
  }
  static void SetTile(int column, int row, int code) {
    set_cell(column, row, code, room_at(column, row));
  }

  // What the screen holds after the box with `drawn` at x in colour: the three frames
  // and the text as DrawText lays it out.
  static std::vector<Uint8> Box(const char* drawn, int x, int colour) {
    SDL_Surface* real = Screen;
    Screen = NewSurface();
    Clear(Screen);
    FillRect(0, 100, 320, 54, 200);
    FillRect(5, 105, 310, 44, 32);
    FillRect(10, 110, 300, 34, 64);
    std::vector<Uint8> frames_only = Pixels(Screen);
    DrawText(x, 120, drawn, colour);
    std::vector<Uint8> v = Pixels(Screen);
    EXPECT_TRUE(drawn[0] == 0 || v != frames_only) << "the font draws nothing of \"" << drawn << "\"";
    SDL_FreeSurface(Screen);
    Screen = real;
    return v;
  }
  // The box for a game text: up to 35 characters end at x = 280; 36..70 break after the
  // 35th at x = 20; longer ones are drawn as they are at x = 20.
  static std::vector<Uint8> BoxFor(const std::string& text, int colour = 255) {
    if (text.size() <= 35) return Box(text.c_str(), 280 - 8 * (int)text.size(), colour);
    if (text.size() <= 70) return Box((text.substr(0, 35) + "\n" + text.substr(35)).c_str(), 20, colour);
    return Box(text.c_str(), 20, colour);
  }
  static std::vector<Uint8> Blank() {
    SDL_Surface* s = NewSurface();
    Clear(s);
    std::vector<Uint8> v = Pixels(s);
    SDL_FreeSurface(s);
    return v;
  }

  // One frame of the feature module for the player's cell, on a fresh screen.
  static void Frame() {
    Clear(Screen);
    UpdateFeature((player_x + 8) / 32, (player_y + 12) / 32);
  }

  struct Heard {
    std::string file;
    int volume;
    bool operator==(const Heard& o) const { return file == o.file && volume == o.volume; }
  };
  // The effects sounding now, by file (told apart by their lengths) and volume.
  std::vector<Heard> Sounds() {
    std::vector<Heard> v;
    for (int c = 8; c < 16; c++) {
      if (!Mix_Playing(c)) continue;
      Mix_Chunk* chunk = Mix_GetChunk(c);
      std::string name = "?";
      for (auto& s : sound_lengths)
        if (chunk && chunk->alen == s.second) name = s.first;
      v.push_back({name, Mix_Volume(c, -1)});
    }
    return v;
  }
  static void Hush() { Mix_HaltChannel(-1); }

  std::vector<std::pair<std::string, Uint32>> sound_lengths;
};

// ---- the message box -------------------------------------------------------------

TEST_F(Features, EveryFeatureShowsItsText) {
  struct Case {
    const char* what;
    int code;
    void (*setup)();
    const char* text;  // nullptr: no box
  } cases[] = {
    {"checkpoint, none found yet", TILE_CHECKPOINT, [] {},
     "This is a checkpoint. You will return here when you die."},
    {"checkpoint, one found", TILE_CHECKPOINT, [] { checkpoints_found = 1; },
     "This is a checkpoint. You will return here when you die."},
    {"checkpoint, two found", TILE_CHECKPOINT, [] { checkpoints_found = 2; },
     "Press B to teleport between checkpoints."},
    {"checkpoint after the seal", TILE_CHECKPOINT, [] { checkpoints_found = 5; artifacts[11] = 1; },
     "This is a checkpoint, but it doesn't seem to be working"},
    {"chest", TILE_CHEST, [] {}, "Press B to open the storage chest"},
    {"opened chest", TILE_CHEST_OPEN, [] {}, nullptr},
    {"shield 0", TILE_UPGRADE_SHIELD, [] {}, "Press B to upgrade shields (25 crystals)"},
    {"shield 0, wuss", TILE_UPGRADE_SHIELD, [] { wuss_mode = 1; }, "Press B to upgrade shields (15 crystals)"},
    {"shield 1", TILE_UPGRADE_SHIELD, [] { shield_level = 1; }, "Press B to upgrade shields (150 crystals)"},
    {"shield 24", TILE_UPGRADE_SHIELD, [] { shield_level = 24; },
     "Press B to upgrade shields (419432800 crystals)"},
    {"shield 25", TILE_UPGRADE_SHIELD, [] { shield_level = 25; }, "Your shield is already at full efficiency"},
    {"shield 30 (Agate Knife)", TILE_UPGRADE_SHIELD, [] { shield_level = 30; },
     "Your shield is already at full efficiency"},
    {"charge 2", TILE_UPGRADE_CHARGE, [] { charge_level = 2; },
     "Press B to upgrade circuit charge (240 crystals)"},
    {"charge 2, wuss", TILE_UPGRADE_CHARGE, [] { charge_level = 2; wuss_mode = 1; },
     "Press B to upgrade circuit charge (120 crystals)"},
    {"charge 25", TILE_UPGRADE_CHARGE, [] { charge_level = 25; },
     "Your circuit charge rate is already at its highest"},
    {"refill 3", TILE_UPGRADE_REFILL, [] { refill_level = 3; },
     "Press B to upgrade circuit refill (400 crystals)"},
    {"refill 30", TILE_UPGRADE_REFILL, [] { refill_level = 30; },
     "Your circuit refill rate is already at its highest"},
    {"save point", TILE_SAVE_POINT, [] {}, "Press B to record your progress"},
    {"save point, the save held by another game", TILE_SAVE_POINT, [] { save_in_use = 1; },
     "The saved game is in use by another vantorel."},
    {"crystal device, no loose crystals", TILE_CRYSTAL_DEVICE, [] {},
     "This is a crystal device. It isn't working at the moment."},
    {"crystal device, a crystal about", TILE_CRYSTAL_DEVICE, [] { gem_count = 1; },
     "Press B to activate the crystal device"},
    {"floor", TILE_FLOOR, [] {}, nullptr},
    {"compass with nothing to point at", TILE_COMPASS, [] {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGameState();
    fresh_game = 0;
    gem_count = 0;
    wuss_mode = 0;
    message_blink = 0;
    save_in_use = 0;
    c.setup();
    SetTile(PX, PY, c.code);
    Frame();
    EXPECT_TRUE(Shows(c.text ? BoxFor(c.text) : Blank()));
  }
}

TEST_F(Features, PedestalTextOnlyInAWeaponRoomShortOfTheQuota) {
  // Room 1 east of room 0; its pedestal in the middle.
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_WEAPON, 0, 3);
  const char* tainted =
      "The artifact is tainted with shadow. \nYou must slay more of the shadow \nfirst.";
  ASSERT_GT(strlen(tainted), 70u);
  struct Case {
    int kind, killed;
    bool text;
  } cases[] = {{ROOM_WEAPON, 0, true}, {ROOM_WEAPON, 14, true}, {ROOM_WEAPON, 15, false},
               {ROOM_NORMAL, 0, false}, {ROOM_FINAL, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", killed " << c.killed);
    rooms[1].kind = c.kind;
    monster_total = 100;  // the first quota is 15 of them
    monsters_killed = c.killed;
    SetTile(269, 254, TILE_PEDESTAL);
    PlaceCentreOn(269, 254);
    message_blink = 0;
    Frame();
    // Drawn as it is: its own line breaks, from x = 20.
    EXPECT_TRUE(Shows(c.text ? Box(tainted, 20, 255) : Blank()));
  }
}

TEST_F(Features, TextPlacementByLength) {
  struct Case {
    std::string text, drawn;
    int x;
  } cases[] = {
    {"X", "X", 272},
    {"Enhancement: Circuit charge upgrade", "Enhancement: Circuit charge upgrade", 0},  // 35
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678\n9", 20},  // 36
    {std::string(35, 'a') + std::string(35, 'b'), std::string(35, 'a') + "\n" + std::string(35, 'b'), 20},
    {std::string(71, 'c'), std::string(71, 'c'), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    message_blink = 0;
    Clear(Screen);
    DrawMessageBox(c.text.c_str());
    EXPECT_TRUE(Shows(Box(c.drawn.c_str(), c.x, 255)));
  }
}

TEST_F(Features, TextBlinksEveryEightBoxes) {
  struct Case {
    int blink, colour;
  } cases[] = {{0, 255}, {7, 255}, {8, 192}, {15, 192}, {16, 255}, {24, 192}, {INT_MAX, 192}};
  SetTile(PX, PY, TILE_CHEST);
  for (const Case& c : cases) {
    message_blink = c.blink;
    Frame();
    EXPECT_TRUE(Shows(BoxFor("Press B to open the storage chest", c.colour))) << c.blink;
  }
  // After the largest count the next box goes on with the bright half.
  EXPECT_EQ(message_blink, 0);
  // The counter moves only with a box on the screen.
  message_blink = 3;
  Frame();
  EXPECT_EQ(message_blink, 4);
  SetTile(PX, PY, TILE_FLOOR);
  Frame();
  EXPECT_EQ(message_blink, 4);
}

// ---- event messages and the help hint ----------------------------------------------

TEST_F(Features, EventMessageShowsForItsFrames) {
  struct Case {
    int id, frames, shown;
    const char* text;
  } cases[] = {
    {20, 3, 3, "Reward: Psi crystals"},
    {1, 1, 1, "Ancient artifact: Complete Map"},
    {7, 0, 1, "Ancient artifact: Ethereal Monocle"},  // a spent timer still shows once
    {50, 150, 150, ". . . . . .   retrieved 'Agate Knife'"},
    {99, 2, 2, "ERROR: NO MESSAGE VALUE GIVEN"},
    {9, 1, 1, "ERROR: NO MESSAGE VALUE GIVEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    message_id = c.id;
    message_timer = c.frames;
    message_blink = 0;
    int shown = 0;
    for (int f = 0; f < c.shown + 5; f++) {
      Frame();
      if (Pixels(Screen) == Blank()) break;
      message_blink -= 1;  // the same colour every frame
      EXPECT_TRUE(Shows(BoxFor(c.text))) << "frame " << f;
      shown++;
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(message_id, 0);
  }
  // Text placement of the event texts (two lines from 36 characters on).
  message_id = 31;
  message_timer = 1;
  message_blink = 0;
  Frame();
  EXPECT_TRUE(Shows(Box("Mystic Halberd 'Amenonuhoko' answer\ns your call", 20, 255)));
}

TEST_F(Features, FeatureTextHoldsTheEventMessage) {
  message_id = 20;
  message_timer = 2;
  SetTile(PX, PY, TILE_CHEST);
  for (int f = 0; f < 10; f++) {
    message_blink = 0;
    Frame();
    EXPECT_TRUE(Shows(BoxFor("Press B to open the storage chest")));
  }
  EXPECT_EQ(message_id, 20);
  EXPECT_EQ(message_timer, 2);
  // Off the feature the message shows its two frames.
  SetTile(PX, PY, TILE_FLOOR);
  for (int f = 0; f < 2; f++) {
    message_blink = 0;
    Frame();
    EXPECT_TRUE(Shows(BoxFor("Reward: Psi crystals")));
  }
  Frame();
  EXPECT_TRUE(Shows(Blank()));
  // A feature without a text of its own (the compass, the pedestal once the quota is
  // met) lets the event message through.
  message_id = 30;
  message_timer = 120;
  message_blink = 0;
  SetTile(PX, PY, TILE_COMPASS);
  Frame();
  EXPECT_TRUE(Shows(BoxFor("Holy Sword 'Balmung' answers your call")));
  EXPECT_EQ(message_timer, 119);
}

TEST_F(Features, HelpHintShowsSixtyFramesInAFreshGame) {
  fresh_game = 1;
  message_id = 20;
  message_timer = 5;
  int shown = 0;
  for (int f = 0; f < 80; f++) {
    message_blink = 0;
    Frame();
    if (Pixels(Screen) == BoxFor("Press L to read the help file")) shown++;
  }
  EXPECT_EQ(shown, 60);
  EXPECT_EQ(help_hint_frames, 60);
  // The hint held the event message back; it showed its five frames after it.
  EXPECT_EQ(message_id, 0);
  // It never comes back in this run, not even for a new game.
  Frame();
  EXPECT_TRUE(Shows(Blank()));
  // A loaded game shows no hint at all.
  help_hint_frames = 0;
  fresh_game = 0;
  Frame();
  EXPECT_TRUE(Shows(Blank()));
  EXPECT_EQ(help_hint_frames, 0);
  // On a feature its own text shows and the hint is not counted.
  fresh_game = 1;
  SetTile(PX, PY, TILE_SAVE_POINT);
  Frame();
  EXPECT_EQ(help_hint_frames, 0);
}

TEST_F(Features, BWithoutABoxDoesNothing) {
  // Plain floor, no event message: no box, and B is left for whoever reads it next.
  SetTile(PX, PY, TILE_FLOOR);
  key_b = 1;
  Frame();
  EXPECT_TRUE(Shows(Blank()));
  EXPECT_EQ(key_b, 1);
  // With an event message on the floor, B is taken and nothing happens.
  message_id = 20;
  message_timer = 10;
  Frame();
  EXPECT_EQ(key_b, 0);
  EXPECT_EQ(tile_at(PX, PY), TILE_FLOOR);
  // A pedestal without its text takes no B either.
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_WEAPON, 0, 3);
  SetTile(269, 254, TILE_PEDESTAL);
  PlaceCentreOn(269, 254);
  message_id = 0;
  key_b = 1;
  Frame();
  EXPECT_EQ(key_b, 1);
}

// ---- upgrade stations ----------------------------------------------------------------

TEST_F(Features, StationsSellOneLevelForItsPrice) {
  struct Case {
    const char* what;
    int code, level, crystals, wuss;
    int level_after, crystals_after;
  } cases[] = {
    {"shield 0 for 25", TILE_UPGRADE_SHIELD, 0, 25, 0, 1, 0},
    {"shield 0, one short", TILE_UPGRADE_SHIELD, 0, 24, 0, 0, 24},
    {"shield 1 for 150 of 1000", TILE_UPGRADE_SHIELD, 1, 1000, 0, 2, 850},
    {"shield 0 wuss for 15", TILE_UPGRADE_SHIELD, 0, 15, 1, 1, 0},
    {"shield 24 to the top", TILE_UPGRADE_SHIELD, 24, 419432800, 0, 25, 0},
    {"shield 25 stays", TILE_UPGRADE_SHIELD, 25, INT_MAX, 0, 25, INT_MAX},
    {"shield 30 stays", TILE_UPGRADE_SHIELD, 30, INT_MAX, 0, 30, INT_MAX},
    {"charge 2 for 240", TILE_UPGRADE_CHARGE, 2, 240, 0, 3, 0},
    {"charge 2 wuss for 120", TILE_UPGRADE_CHARGE, 2, 200, 1, 3, 80},
    {"charge 25 stays", TILE_UPGRADE_CHARGE, 25, INT_MAX, 0, 25, INT_MAX},
    {"refill 3 for 400", TILE_UPGRADE_REFILL, 3, 401, 0, 4, 1},
    {"refill 3, one short", TILE_UPGRADE_REFILL, 3, 399, 0, 3, 399},
    {"refill 30 stays", TILE_UPGRADE_REFILL, 30, INT_MAX, 0, 30, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGameState();
    fresh_game = 0;
    int* level = c.code == TILE_UPGRADE_SHIELD ? &shield_level
               : c.code == TILE_UPGRADE_CHARGE ? &charge_level : &refill_level;
    int shield = shield_level, charge = charge_level, refill = refill_level;
    *level = c.level;
    crystals = c.crystals;
    wuss_mode = c.wuss;
    SetTile(PX, PY, c.code);
    Hush();
    key_b = 1;
    Frame();
    EXPECT_EQ(key_b, 0);
    EXPECT_EQ(*level, c.level_after);
    EXPECT_EQ(crystals, c.crystals_after);
    // The other two levels are untouched.
    if (level != &shield_level) { EXPECT_EQ(shield_level, shield); }
    if (level != &charge_level) { EXPECT_EQ(charge_level, charge); }
    if (level != &refill_level) { EXPECT_EQ(refill_level, refill); }
    std::vector<Heard> expected;
    if (c.level_after != c.level) expected.push_back({"dat/a/crystal.wav", 128});
    EXPECT_EQ(Sounds(), expected);
  }
}

// ---- chests ---------------------------------------------------------------------------

TEST_F(Features, EvenChestHoldsTheRoomsArtifact) {
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_CLEARED, 5, 12);
  const int cx = 268, cy = 254;  // column + row even
  SetTile(cx, cy, TILE_CHEST);
  PlaceCentreOn(cx, cy);
  key_b = 1;
  Frame();
  EXPECT_EQ(artifacts[5], 1);
  for (int i = 0; i < 12; i++)
    if (i != 5) { EXPECT_EQ(artifacts[i], 0) << i; }
  EXPECT_EQ(message_id, 6);
  EXPECT_EQ(message_timer, 30);
  EXPECT_EQ(tile_at(cx, cy), TILE_CHEST_OPEN);
  EXPECT_EQ(room_at(cx, cy), 1);
  EXPECT_EQ(Sounds(), (std::vector<Heard>{{"dat/a/crystal2.wav", 128}}));
  // The opened chest says nothing and B there does nothing.
  message_id = 0;
  key_b = 1;
  Frame();
  EXPECT_TRUE(Shows(Blank()));
  EXPECT_EQ(key_b, 1);
}

TEST_F(Features, OddChestGivesARandomReward) {
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_CLEARED, 5, 12);
  const int cx = 269, cy = 254;  // column + row odd
  SetTile(cx, cy, TILE_CHEST);
  PlaceCentreOn(cx, cy);
  shield_level = charge_level = refill_level = 25;  // only crystals are left to give
  SeedRandom(11);
  key_b = 1;
  Frame();
  EXPECT_EQ(artifacts[5], 0);
  EXPECT_EQ(message_id, 20);
  EXPECT_EQ(message_timer, 30);
  EXPECT_GT(crystals, 0);
  EXPECT_EQ(tile_at(cx, cy), TILE_CHEST_OPEN);
  EXPECT_EQ(room_at(cx, cy), 1);
  EXPECT_EQ(Sounds(), (std::vector<Heard>{{"dat/a/tone.wav", 128}}));
}

TEST_F(Features, RandomRewardNeverRaisesALevelPast25) {
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_CLEARED, 0, 0);
  struct Case {
    int shield, charge, refill;
  } cases[] = {{24, 24, 24}, {25, 24, 30}, {30, 30, 24}, {25, 25, 25}, {30, 30, 30}, {0, 25, 25}};
  SeedRandom(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shield << " " << c.charge << " " << c.refill);
    int gifts[4] = {0, 0, 0, 0};  // crystals, shield, charge, refill
    for (int n = 0; n < 200; n++) {
      shield_level = c.shield;
      charge_level = c.charge;
      refill_level = c.refill;
      crystals = 0;
      message_id = 0;
      OpenChest(1, 1);
      // A level either stays or, from 24 or below, goes up by one with its message.
      const int before[3] = {c.shield, c.charge, c.refill};
      const int after[3] = {shield_level, charge_level, refill_level};
      int raised = 0;
      for (int k = 0; k < 3; k++) {
        if (after[k] == before[k]) continue;
        EXPECT_LE(before[k], 24) << "level " << k;
        EXPECT_EQ(after[k], before[k] + 1) << "level " << k;
        EXPECT_EQ(message_id, 10 + k);
        gifts[1 + k]++;
        raised++;
      }
      if (message_id == 20) gifts[0]++;
      EXPECT_EQ(raised + (message_id == 20), 1) << "exactly one reward";
      EXPECT_EQ(message_timer, 30);
    }
    // Every reward still open comes up; the ones at the top never do.
    EXPECT_GT(gifts[0], 0);
    EXPECT_EQ(gifts[1] > 0, c.shield <= 24);
    EXPECT_EQ(gifts[2] > 0, c.charge <= 24);
    EXPECT_EQ(gifts[3] > 0, c.refill <= 24);
  }
}

TEST_F(Features, CrystalRewardDoublesEverySevenDoors) {
  // With every level at the top the draws are Rand() % 4 until a 0, then the amount
  // Rand() % (1500 x 2^(depth / 7)).
  struct Case {
    int depth;
    int64_t bound;
  } cases[] = {{0, 1500}, {6, 1500}, {7, 3000}, {13, 3000}, {20, 6000}, {70, 1500 << 10},
               {146, (int64_t)1500 << 20}, {147, (int64_t)1500 << 21},
               // Any bound above the largest Rand() leaves the draw as it is.
               {400, (int64_t)RAND_LIMIT + 1},
               // An uncomputed depth (-1) counts as 0; so does any other negative one.
               {-1, 1500}, {-30, 1500}};
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_CLEARED, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    rooms[1].depth = c.depth;
    for (unsigned seed : {1u, 2u, 99u}) {
      SeedRandom(seed);
      while (Rand() % 4 != 0) {
      }
      int64_t amount = Rand() % c.bound;
      int after = Rand();
      shield_level = charge_level = refill_level = 30;
      crystals = 7;
      SeedRandom(seed);
      OpenChest(1, 1);
      EXPECT_EQ(crystals, 7 + amount) << seed;
      EXPECT_EQ(Rand(), after) << "no further draws";
    }
  }
  // The purse stops at the largest int.
  rooms[1].depth = 400;
  SeedRandom(5);
  crystals = INT_MAX - 3;
  for (int n = 0; n < 5; n++) OpenChest(1, 1);
  EXPECT_EQ(crystals, INT_MAX);
}

TEST_F(Features, EvenChestOfARoomWithoutAnArtifactNumber) {
  // A chest's room numbers its artifact 0..7; any other number (a boss room's, a damaged
  // save's) gives a random reward rather than a weapon or the seal.
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_CLEARED, 9, 0);
  shield_level = charge_level = refill_level = 30;
  OpenChest(1, 0);
  for (int i = 0; i < 12; i++) EXPECT_EQ(artifacts[i], 0) << i;
  EXPECT_EQ(message_id, 20);
  rooms[1].kind_index = -1;
  OpenChest(1, 0);
  EXPECT_EQ(message_id, 20);
  OpenChest(-1, 0);  // no room: nothing
  OpenChest(MAX_ROOMS, 1);
  for (int i = 0; i < 12; i++) EXPECT_EQ(artifacts[i], 0) << i;
}

// ---- sealing a room ----------------------------------------------------------------------

TEST_F(Features, SealingTurnsTheRoomsDoorsIntoSealedDoors) {
  // Room 1 (265..273 x 250..258) with a door of each side in its walls, and other codes
  // that must stay: a boss door, an already sealed door, a floor cell. Room 0's east
  // door next to it lies outside room 1's rectangle.
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_ARTIFACT, 2, 5);
  struct Cell {
    int x, y, code, sealed;
  } cells[] = {
      {269, 258, TILE_DOOR_S, TILE_SEALED_S},   {269, 250, TILE_DOOR_N, TILE_SEALED_N},
      {273, 254, TILE_DOOR_E, TILE_SEALED_E},   {265, 254, TILE_DOOR_W, TILE_SEALED_W},
      {265, 252, TILE_BOSS_DOOR_W, TILE_BOSS_DOOR_W}, {273, 252, TILE_SEALED_E, TILE_SEALED_E},
      {268, 253, TILE_FLOOR, TILE_FLOOR},       {264, 254, TILE_DOOR_E, TILE_DOOR_E},
  };
  for (const Cell& c : cells) SetTile(c.x, c.y, c.code);
  SealRoomDoors(1);
  for (const Cell& c : cells) {
    EXPECT_EQ(tile_at(c.x, c.y), c.sealed) << c.x << ", " << c.y;
    EXPECT_EQ(room_at(c.x, c.y), c.x == 264 ? 0 : 1) << c.x << ", " << c.y;
  }
  // Sealing again changes nothing; no room, nothing at all.
  SealRoomDoors(1);
  SealRoomDoors(-1);
  SealRoomDoors(MAX_ROOMS);
  for (const Cell& c : cells) EXPECT_EQ(tile_at(c.x, c.y), c.sealed) << c.x << ", " << c.y;
}

// ---- save point -----------------------------------------------------------------------

TEST_F(Features, BAtASavePointRecordsTheGame) {
  shell_test::TempWorkdir dir;
  map.total_rooms = room_table.room_count;  // a finished world of one room
  SetTile(PX, PY, TILE_SAVE_POINT);
  Frame();
  EXPECT_NE(access("SaveFile.sav", F_OK), 0) << "only B saves";
  key_b = 1;
  Frame();
  EXPECT_EQ(key_b, 0);
  EXPECT_EQ(access("SaveFile.sav", F_OK), 0);
  EXPECT_EQ(SaveFileExists(), 1);
}

// While another game holds the save folder, B on a save point writes nothing (and
// reports no failure): the point's text has said why.
TEST_F(Features, BAtASavePointOfAFolderInUseWritesNothing) {
  shell_test::TempWorkdir dir;
  map.total_rooms = room_table.room_count;
  SetTile(PX, PY, TILE_SAVE_POINT);
  save_in_use = 1;
  key_b = 1;
  testing::internal::CaptureStderr();
  Frame();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  save_in_use = 0;
  EXPECT_NE(access("SaveFile.sav", F_OK), 0);
  EXPECT_NE(message_id, MESSAGE_SAVE_FAILED);
}

// A save that cannot be written is told in the box at once, over the save point's own
// text, for its frames; the save already on disk stays as it was.
TEST_F(Features, AFailedSaveIsToldInTheBoxAndKeepsTheOldSave) {
  shell_test::TempWorkdir dir;
  map.total_rooms = room_table.room_count;
  SetTile(PX, PY, TILE_SAVE_POINT);
  key_b = 1;
  Frame();
  ASSERT_EQ(SaveFileExists(), 1);
  FILE* f = fopen("SaveFile.sav", "rb");
  ASSERT_NE(f, nullptr);
  std::string before;
  for (int c; (c = fgetc(f)) != EOF;) before += (char)c;
  fclose(f);
  // The temporary file's name taken by a folder: even root cannot write the new save.
  ASSERT_EQ(mkdir(("SaveFile.sav.tmp." + std::to_string((long)getpid())).c_str(), 0755), 0);
  key_b = 1;
  testing::internal::CaptureStderr();
  Frame();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
  int shown = 0;
  for (int i = 0; i < SAVE_FAILED_FRAMES + 5; i++) {
    message_blink = 0;
    Frame();
    if (!Shows(BoxFor("The game could not be saved."))) break;
    shown++;
  }
  EXPECT_EQ(shown, SAVE_FAILED_FRAMES);
  message_blink = 0;
  Frame();
  EXPECT_TRUE(Shows(BoxFor("Press B to record your progress")));
  f = fopen("SaveFile.sav", "rb");
  ASSERT_NE(f, nullptr);
  std::string after;
  for (int c; (c = fgetc(f)) != EOF;) after += (char)c;
  fclose(f);
  EXPECT_TRUE(after == before);
}

// ---- crystal device --------------------------------------------------------------------

TEST_F(Features, CrystalDeviceSoundsWithOrWithoutCrystals) {
  MakeTestRoom(1, 265, 250, 9, 9, ROOM_NORMAL, 0, 4);
  SetTile(PX, PY, TILE_CRYSTAL_DEVICE);
  // None about: the box says so, and B still hums the device.
  key_b = 1;
  Frame();
  EXPECT_TRUE(Shows(BoxFor("This is a crystal device. It isn't working at the moment.")));
  EXPECT_EQ(key_b, 0);
  EXPECT_EQ(Sounds(), (std::vector<Heard>{{"dat/a/crystal.wav", 80}}));
  // A crystal in room 1 comes into the player's room.
  Hush();
  CreateGem(269 * 32 + 16, 254 * 32 + 16, 1, 5);
  ASSERT_EQ(gem_count, 1);
  key_b = 1;
  message_blink = 0;
  Frame();
  EXPECT_TRUE(Shows(BoxFor("Press B to activate the crystal device")));
  EXPECT_EQ(gems->room, 0);
  EXPECT_EQ(room_at(gems->x / 32, gems->y / 32), 0);
  EXPECT_EQ(Sounds(), (std::vector<Heard>{{"dat/a/crystal.wav", 80}}));
}

// ---- checkpoints and the teleport ---------------------------------------------------

class Teleport : public Features {
 protected:
  void SetUp() override {
    Features::SetUp();
    // Usable: rooms 0, 3 and 6 (checkpoint and visited). Room 4 has a checkpoint but
    // was never entered; room 5 was entered but has none.
    Room(3, 270, 250, 7, 7, 1, 1);
    Room(4, 230, 250, 7, 7, 1, 0);
    Room(5, 250, 235, 7, 7, 0, 1);
    Room(6, 250, 262, 9, 7, 1, 1);
  }
  static void Room(int i, int x, int y, int w, int h, int checkpoint, int visited) {
    MakeTestRoom(i, x, y, w, h, ROOM_NORMAL, 0, 1);
    rooms[i].checkpoint = checkpoint;
    rooms[i].visited = visited;
  }
  static int CentreX(int r) { return (2 * rooms[r].x + rooms[r].w) * 16; }
  static int CentreY(int r) { return (2 * rooms[r].y + rooms[r].h) * 16; }
};

TEST_F(Teleport, NearestUsableCheckpointRoom) {
  struct Case {
    const char* what;
    int px, py, expected;
  } cases[] = {
    {"in a usable room: that room", 271 * 32, 251 * 32, 3},
    {"in room 0", 257 * 32, 253 * 32, 0},
    {"in an unvisited checkpoint room: the nearest usable", 233 * 32, 253 * 32, 0},
    {"in a room without a checkpoint: the nearest usable", 253 * 32, 238 * 32, 0},
    {"between rooms 0 and 3: room 3's centre is nearer", 265 * 32 + 20, 253 * 32, 3},
    {"below room 6", 254 * 32, 275 * 32, 6},
    {"far from everything", 100 * 32, 100 * 32, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestCheckpointRoom(c.px, c.py), c.expected) << c.what;
  // The search reads no state of its own between calls.
  EXPECT_EQ(NearestCheckpointRoom(271 * 32, 251 * 32), 3);
  EXPECT_EQ(NearestCheckpointRoom(233 * 32, 253 * 32), 0);
}

TEST(TeleportSearch, SampleWindowAndTies) {
  // Usable rooms (5x5 unless said) around a cursor on cell (300, 300) in an empty world.
  struct Placed {
    int index, x, y, w = 5, h = 5;
  };
  struct Case {
    const char* what;
    std::vector<Placed> rooms;
    int expected;
  } cases[] = {
    // The samples run from 27 cells before the cursor to 25 after it, every second cell.
    {"left edge at -27 is sampled", {{1, 269, 298}}, 1},
    {"room reaching only -28 is not", {{1, 268, 298}}, -1},
    {"right: a room from +26 on is not sampled", {{1, 326, 298}}, -1},
    {"right: a room from +25 is", {{1, 325, 298}}, 1},
    {"top at -27 is sampled", {{1, 298, 269}}, 1},
    {"bottom from +26 is not", {{1, 298, 326}}, -1},
    // Equal distances: the room met first by the scan (rows from the top, then
    // columns from the left) wins, whatever its index.
    {"tie above and below, upper has the higher index", {{7, 298, 280}, {8, 298, 316}}, 7},
    {"tie above and below, upper has the higher index (swapped)", {{8, 298, 280}, {7, 298, 316}}, 8},
    {"tie left and right", {{9, 280, 298}, {2, 316, 298}}, 9},
    {"the nearer centre wins over the lower index", {{2, 280, 298}, {9, 312, 298}}, 9},
    // The cursor's own room wins even when another centre is nearer.
    {"own room first", {{1, 286, 286, 15, 15}, {2, 302, 298}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapAlloc();
    memset(&room_table, 0, sizeof room_table);
    for (const Placed& p : c.rooms) {
      MakeTestRoom(p.index, p.x, p.y, p.w, p.h, ROOM_NORMAL, 0, 1);
      rooms[p.index].checkpoint = rooms[p.index].visited = 1;
    }
    EXPECT_EQ(NearestCheckpointRoom(300 * 32 + 16, 300 * 32 + 16), c.expected);
    MapRelease();
  }
}

TEST_F(Teleport, TeleportLandsOnTheCheckpointTile) {
  struct Case {
    int room, x, y;
  } cases[] = {
    {0, 8232, 8108},                           // the fixed point in the start room
    {3, (270 + 3) * 32 + 8, (250 + 3) * 32 + 4},
    {6, (250 + 4) * 32 + 8, (262 + 3) * 32 + 4},  // halves truncate
  };
  for (const Case& c : cases) {
    camera_mode = 0;
    TeleportToRoom(c.room);
    EXPECT_EQ(player_x, c.x) << c.room;
    EXPECT_EQ(player_y, c.y) << c.room;
    EXPECT_EQ(automap_cursor_x, c.x);
    EXPECT_EQ(automap_cursor_y, c.y);
    EXPECT_EQ(camera_mode, 1);
  }
  // The start room's point stands the player's centre on cell (257, 253).
  TeleportToRoom(0);
  EXPECT_EQ((player_x + 8) / 32, 257);
  EXPECT_EQ((player_y + 12) / 32, 253);
}

TEST_F(Teleport, NextCheckpointGoesRoundTheRoomsInOrder) {
  struct Case {
    int from, to;
  } cases[] = {{0, 3}, {3, 6}, {6, 0}, {4, 6}, {-1, 0}};
  for (const Case& c : cases) {
    current_room = c.from;
    TeleportToNextCheckpoint();
    EXPECT_EQ(player_x, c.to == 0 ? 8232 : (rooms[c.to].x + rooms[c.to].w / 2) * 32 + 8) << c.from;
    EXPECT_EQ(room_at(player_x / 32, player_y / 32), c.to) << c.from;
  }
  // The only usable room: back to itself.
  rooms[0].visited = rooms[6].visited = 0;
  current_room = 3;
  PlaceCentreOn(271, 251);
  TeleportToNextCheckpoint();
  EXPECT_EQ(player_x, (270 + 3) * 32 + 8);
  // None usable: the search ends and the player stays.
  rooms[3].visited = 0;
  PlaceCentreOn(271, 251);
  int x = player_x, y = player_y;
  camera_mode = 0;
  TeleportToNextCheckpoint();
  EXPECT_EQ(player_x, x);
  EXPECT_EQ(player_y, y);
  EXPECT_EQ(camera_mode, 0);
}

TEST_F(Teleport, BAtACheckpointOpensTheViewThenTeleports) {
  SetTile(PX, PY, TILE_CHECKPOINT);
  // Fewer than two checkpoints found: the text says so, but B opens the view anyway.
  key_b = 1;
  Frame();
  EXPECT_EQ(key_b, 0);
  EXPECT_EQ(teleport_view, 1);
  EXPECT_EQ(map_open, 1);
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(automap_cursor_x, player_x);
  EXPECT_EQ(automap_cursor_y, player_y);
  // The cursor moved near room 3: B takes the player there.
  automap_cursor_x = 268 * 32;
  automap_cursor_y = 253 * 32;
  key_b = 1;
  Frame();
  EXPECT_EQ(player_x, (270 + 3) * 32 + 8);
  EXPECT_EQ(player_y, (250 + 3) * 32 + 4);
  EXPECT_EQ(camera_mode, 1);
  EXPECT_EQ(teleport_view, 1) << "the view stays open";
  // Standing in room 3 with the cursor on it: on to the next usable room, 6.
  SetTile(273, 253, TILE_CHECKPOINT);
  current_room = 3;
  key_b = 1;
  Frame();
  EXPECT_EQ(player_x, (250 + 4) * 32 + 8);
  EXPECT_EQ(player_y, (262 + 3) * 32 + 4);
  // Cursor far from every usable room: nothing.
  SetTile(254, 265, TILE_CHECKPOINT);
  current_room = 6;
  automap_cursor_x = 100 * 32;
  automap_cursor_y = 100 * 32;
  int x = player_x, y = player_y;
  Hush();
  key_b = 1;
  Frame();
  EXPECT_EQ(key_b, 0);
  EXPECT_EQ(player_x, x);
  EXPECT_EQ(player_y, y);
  EXPECT_EQ(automap_cursor_x, 100 * 32);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(Teleport, TheSealSilencesCheckpoints) {
  SetTile(PX, PY, TILE_CHECKPOINT);
  artifacts[11] = 1;
  checkpoints_found = 4;
  key_b = 1;
  Frame();
  EXPECT_TRUE(Shows(BoxFor("This is a checkpoint, but it doesn't seem to be working")));
  EXPECT_EQ(teleport_view, 0);
  EXPECT_EQ(map_open, 0);
  EXPECT_EQ(paused, 0);
  // Even from inside an open view B no longer teleports.
  teleport_view = map_open = paused = 1;
  automap_cursor_x = 271 * 32;
  automap_cursor_y = 251 * 32;
  int x = player_x;
  key_b = 1;
  Frame();
  EXPECT_EQ(player_x, x);
}

// ---- the compass ------------------------------------------------------------------------

class Compass : public Features {
 protected:
  void SetUp() override {
    Features::SetUp();
    // The player's centre is at cell (255, 254) of room 0. Weapon and boss rooms lie
    // at known distances; room 2999 completes the table of 3000 rooms.
    // Centre cells, counted from the player's (255, 254): 499 37 east, 999 23 west,
    // 1499 20 north, 1999 48 south, 2499 28 south, 2999 67 east.
    Special(499, 290, 252, ROOM_WEAPON, 0);   // east, far
    Special(999, 230, 252, ROOM_BOSS, 0);     // west, near
    Special(1499, 253, 232, ROOM_WEAPON, 1);  // north, nearest
    Special(1999, 253, 300, ROOM_BOSS, 1);    // south, far
    Special(2499, 253, 280, ROOM_WEAPON, 2);  // south, near
    Special(2999, 320, 252, ROOM_BOSS, 2);    // east, farthest
    monster_total = 100;
  }
  static void Special(int i, int x, int y, int kind, int k) {
    MakeTestRoom(i, x, y, 5, 5, kind, k, 10);
  }
};

TEST_F(Compass, GoalByProgress) {
  struct Case {
    const char* what;
    int progress, killed;
    int weapon[3];
    int cleared[3];  // boss room k no longer a boss room
    int seal, final_room;
    int expected;
  } cases[] = {
    {"nothing held, quota not met", 0, 0, {0, 0, 0}, {0, 0, 0}, 0, 0, -1},
    {"quota met: nearest weapon room", 0, 15, {0, 0, 0}, {0, 0, 0}, 0, 0, 1499},
    {"weapon 1 held: its boss room or the other weapon rooms", 0, 40, {0, 1, 0}, {0, 0, 0}, 0, 0, 2499},
    {"weapon 1 held, quota not met: only its boss room", 0, 0, {0, 1, 0}, {0, 0, 0}, 0, 0, 1999},
    {"boss 1 beaten: neither its room nor weapon", 1, 60, {0, 1, 0}, {0, 1, 0}, 0, 0, 2499},
    {"weapon 0 held: its near boss room", 1, 0, {1, 1, 0}, {0, 1, 0}, 0, 0, 999},
    {"all three bosses cleared before progress 3", 2, 75, {1, 1, 1}, {1, 1, 1}, 0, 0, -1},
    {"progress 3 with the seal: the centre room", 3, 0, {1, 1, 1}, {1, 1, 1}, 1, 77, 0},
    {"progress 3, quota met: the final room", 3, 75, {1, 1, 1}, {1, 1, 1}, 0, 77, 77},
    {"progress 3, quota not met", 3, 74, {1, 1, 1}, {1, 1, 1}, 0, 77, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boss_progress = c.progress;
    monsters_killed = c.killed;
    for (int k = 0; k < 3; k++) {
      artifacts[8 + k] = c.weapon[k];
      rooms[999 + 1000 * k].kind = c.cleared[k] ? ROOM_CLEARED : ROOM_BOSS;
    }
    artifacts[11] = c.seal;
    room_table.final_room = c.final_room;
    EXPECT_EQ(CompassGoalRoom(), c.expected);
  }
}

TEST_F(Compass, EqualDistancesKeepTheEarlierCandidate) {
  // Boss rooms 0 and 2 moved to 20 cells west and east: as far as weapon room 1 north.
  MakeTestRoom(999, 233, 252, 5, 5, ROOM_BOSS, 0, 10);
  MakeTestRoom(2999, 273, 252, 5, 5, ROOM_BOSS, 2, 10);
  artifacts[8] = artifacts[10] = 1;
  EXPECT_EQ(CompassGoalRoom(), 999);
  // Weapon 0 given back and the quota met: weapon rooms 0 (far) and 1 (20 cells) join;
  // weapon room 1 comes before boss room 2 and keeps the tie.
  artifacts[8] = 0;
  monsters_killed = 100;
  EXPECT_EQ(CompassGoalRoom(), 1499);
}

TEST_F(Features, CompassFindsTheNearestArtifactRoom) {
  // Distances in cells between centre cells, from the player's (255, 254).
  EXPECT_EQ(CompassArtifactRoom(), -1);
  MakeTestRoom(40, 300, 252, 5, 5, ROOM_ARTIFACT, 3, 10);  // 47 east
  MakeTestRoom(20, 267, 252, 5, 5, ROOM_CLEARED, 1, 10);   // 14 east, but cleared
  EXPECT_EQ(CompassArtifactRoom(), 40);
  MakeTestRoom(30, 206, 252, 5, 5, ROOM_ARTIFACT, 2, 10);  // 47 west: a tie, lower index
  EXPECT_EQ(CompassArtifactRoom(), 30);
  MakeTestRoom(50, 253, 212, 5, 5, ROOM_ARTIFACT, 4, 10);  // 40 north
  EXPECT_EQ(CompassArtifactRoom(), 50);
  MakeTestRoom(60, 253, 292, 5, 5, ROOM_ARTIFACT, 5, 10);  // 40 south: the tie stays with 50
  EXPECT_EQ(CompassArtifactRoom(), 50);
  MakeTestRoom(10, 293, 252, 5, 5, ROOM_ARTIFACT, 6, 10);  // 40 east: a tie, lower index
  EXPECT_EQ(CompassArtifactRoom(), 10);
}

TEST_F(Compass, DrawsTowardsGoalAndArtifactRoom) {
  // Nothing to point at: nothing drawn.
  DrawCompass();
  EXPECT_TRUE(Shows(Blank()));
  // The goal due east (weapon 2 held: boss room 2999), an artifact room due west.
  for (int k = 0; k < 3; k++) rooms[999 + 1000 * k].kind = ROOM_NORMAL;
  rooms[2999].kind = ROOM_BOSS;
  artifacts[10] = 1;
  MakeTestRoom(70, 210, 252, 5, 5, ROOM_ARTIFACT, 0, 10);
  ASSERT_EQ(CompassGoalRoom(), 2999);
  ASSERT_EQ(CompassArtifactRoom(), 70);
  DrawCompass();
  const int cx = 156 + 8, cy = 116 + 12;  // the player's centre on the screen
  // The outer ring: 95..100 bright, its inlay 96..98 in 128.
  EXPECT_EQ(At(cx, cy + 99), 255);
  EXPECT_EQ(At(cx, cy + 97), 128);
  EXPECT_EQ(At(cx, cy - 97), 128);
  EXPECT_EQ(At(cx, cy + 94), BACKGROUND);
  // The markers 85 pixels out: goal in 128, artifact room in 78 (their inlays).
  EXPECT_EQ(At(cx + 85, cy + 11), 128);
  EXPECT_EQ(At(cx - 85, cy + 11), 78);
  EXPECT_EQ(At(cx + 85, cy - 14), 255);
  EXPECT_EQ(At(cx - 85, cy - 14), 195);
  // Dots on the line 4 pixels above the centre, every 2 pixels out from 12.
  EXPECT_EQ(At(cx + 50, cy - 4), 128);
  EXPECT_EQ(At(cx - 50, cy - 4), 78);
  EXPECT_EQ(At(cx + 50, cy + 10), BACKGROUND);
  // The hub around the sprite.
  EXPECT_EQ(At(cx, cy - 4 + 12), 128);
  EXPECT_EQ(At(cx, cy - 4 + 14), 255);
  EXPECT_EQ(At(cx, cy - 4), BACKGROUND);
}


// The compass drawn from its rules: the bearing a single-precision angle, every position
// worked out in double precision and truncated; for each step out the goal's dot and
// then the artifact room's.
static void ReferenceCompass(int goal, int art) {
  const int cx = player_x + 8 - scroll_x, cy = player_y + 12 - scroll_y;
  auto bearing = [](int r) {
    const Room& rm = rooms[r];
    return (float)(AimAtPlayer((2 * rm.x + rm.w) * 16, (2 * rm.y + rm.h) * 16) + 3.14159265358979323846);
  };
  const double ga = goal != -1 ? bearing(goal) : 0.0, aa = art != -1 ? bearing(art) : 0.0;
  struct Pass {
    int out, in, colour, m_out, m_in, goal, art, dot;
  } passes[] = {{100, 95, 255, 15, 10, 255, 195, 3}, {98, 96, 128, 13, 11, 128, 78, 2}};
  for (const Pass& p : passes) {
    DrawRingExact(cx, cy, p.out, p.in, p.colour);
    if (goal != -1)
      DrawRingFast((int)(cx + cos(ga) * 85), (int)(cy + sin(ga) * 85), p.m_out, p.m_in, p.goal);
    if (art != -1)
      DrawRingFast((int)(cx + cos(aa) * 85), (int)(cy + sin(aa) * 85), p.m_out, p.m_in, p.art);
    for (int t = 25; t <= 221; t += 4) {
      if (goal != -1)
        DrawRing((int)(cx + cos(ga) * t / 2.0), (int)(cy - 4 + sin(ga) * t / 2.0), p.dot, p.goal);
      if (art != -1)
        DrawRing((int)(cx + cos(aa) * t / 2.0), (int)(cy - 4 + sin(aa) * t / 2.0), p.dot, p.art);
    }
    DrawRingFast(cx, cy - 4, p.m_out, p.m_in, p.colour);
  }
}

TEST_F(Compass, DrawingMatchesItsRules) {
  // Straight west and straight south the bearing's sine or cosine is a hair below zero,
  // which moves a dot or a marker by a pixel when the positions are worked out in
  // double precision; two rooms in nearly the same direction show the order of the dots.
  struct Case {
    const char* what;
    int goal_k;        // the boss room the held weapon opens, -1 for no goal
    int art_x, art_y;  // the artifact room's corner, -1 for none
  } cases[] = {
    {"goal east, artifact room west", 2, 210, 252},
    {"goal south, no artifact room", 1, -1, -1},
    {"goal south, artifact room north", 1, 253, 200},
    {"goal east, artifact room a little north of east", 2, 330, 249},
    {"no goal, artifact room south-west", -1, 230, 280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 0; k < 3; k++) {
      rooms[999 + 1000 * k].kind = k == c.goal_k ? ROOM_BOSS : ROOM_NORMAL;
      artifacts[8 + k] = k == c.goal_k;
    }
    rooms[70].kind = ROOM_NORMAL;
    if (c.art_x != -1) MakeTestRoom(70, c.art_x, c.art_y, 5, 5, ROOM_ARTIFACT, 0, 10);
    const int goal = c.goal_k == -1 ? -1 : 999 + 1000 * c.goal_k, art = c.art_x == -1 ? -1 : 70;
    ASSERT_EQ(CompassGoalRoom(), goal);
    ASSERT_EQ(CompassArtifactRoom(), art);

    SDL_Surface* real = Screen;
    Screen = NewSurface();
    Clear(Screen);
    ReferenceCompass(goal, art);
    std::vector<Uint8> expected = Pixels(Screen);
    SDL_FreeSurface(Screen);
    Screen = real;

    Clear(Screen);
    DrawCompass();
    EXPECT_TRUE(Shows(expected));
  }
}

}  // namespace
