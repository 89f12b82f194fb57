// The audio module: which track plays where, effect volumes with the distance fade, the
// channel pool, the circuit hum and the master volume.
#include <gtest/gtest.h>
#include <SDL_mixer.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio.h"
#include "audio_local.h"
#include "music.h"
#include "boss.h"
#include "demon.h"
#include "input.h"
#include "mapgen.h"
#include "player.h"
#include "test_game_fixture.h"
#include "test_file_fixture.h"
#include "test_shell_fixture.h"
#include "test_world_fixture.h"

namespace {

// The game's square root approximation, written out from its definition: the float's
// bit pattern shifted right by one, plus 0x1fc00000.
float ReferenceFastSqrt(float v) {
  int32_t bits;
  memcpy(&bits, &v, sizeof bits);
  bits = (bits >> 1) + 0x1fc00000;
  float r;
  memcpy(&r, &bits, sizeof r);
  return r;
}

void ResetWorldState() {
  current_track = -1;
  current_room = 5;
  for (int i = 0; i < 12; i++) artifacts[i] = 0;
  boss_state = BOSS_NONE;
  boss_progress = 0;
  boss_lives = 3;
  shield_level = 0;
  for (int r : {0, 5, 6}) {
    rooms[r].depth = 0;
    rooms[r].kind = ROOM_NORMAL;
  }
}

// ---- ChooseTrack: a table over the world state, no mixer needed --------------------

struct TrackCase {
  const char* what;
  int playing;  // current_track before
  int room, depth, kind;
  int seal;
  int state, progress, shield, lives;
  int expected;
};

TEST(AudioChooseTrack, TracksByPlaceAndFight) {
  const TrackCase cases[] = {
    // Depth bands from silence.
    {"depth 0", -1, 5, 0, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 0},
    {"depth 15", -1, 5, 15, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 0},
    {"depth 16", -1, 5, 16, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 1},
    {"depth 30", -1, 5, 30, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 1},
    {"depth 31", -1, 5, 31, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 2},
    {"depth 39", -1, 5, 39, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 2},
    {"depth 40", -1, 5, 40, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 3},
    {"depth 90", -1, 5, 90, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 3},
    // Hysteresis: track 1 holds over 10..30, track 2 over 25..45.
    {"1 holds at 10", 1, 5, 10, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 1},
    {"1 gives way at 9", 1, 5, 9, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 0},
    {"1 gives way at 31", 1, 5, 31, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 2},
    {"2 holds at 25", 2, 5, 25, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 2},
    {"2 gives way at 24", 2, 5, 24, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 1},
    {"2 holds at 45", 2, 5, 45, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 2},
    {"2 gives way at 46", 2, 5, 46, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 3},
    {"0 has no hold", 0, 5, 16, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 1},
    {"3 has no hold", 3, 5, 39, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 2},
    {"artifact music never holds", 4, 5, 12, ROOM_NORMAL, 0, BOSS_NONE, 0, 0, 3, 0},
    // Artifact rooms and the seal.
    {"artifact room", 1, 5, 20, ROOM_ARTIFACT, 0, BOSS_NONE, 0, 0, 3, 4},
    {"seal anywhere", 0, 5, 3, ROOM_NORMAL, 1, BOSS_NONE, 0, 0, 3, 6},
    {"seal beats artifact room", 0, 5, 3, ROOM_ARTIFACT, 1, BOSS_NONE, 0, 0, 3, 6},
    // Boss rooms: silent until the fight, then the boss's own track.
    {"boss room before the fight", 1, 5, 20, ROOM_BOSS, 0, BOSS_NONE, 0, 0, 3, -1},
    {"boss room in the intro", 1, 5, 20, ROOM_BOSS, 0, BOSS_INTRO, 0, 0, 3, -1},
    {"first boss", -1, 5, 20, ROOM_BOSS, 0, BOSS_FIGHT, 0, 0, 3, 7},
    {"second boss", -1, 5, 20, ROOM_BOSS, 0, BOSS_FIGHT, 1, 0, 3, 8},
    {"third boss", -1, 5, 20, ROOM_BOSS, 0, BOSS_FIGHT, 2, 0, 3, 9},
    {"boss beaten", 9, 5, 20, ROOM_BOSS, 0, BOSS_BEATEN, 2, 0, 3, -1},
    {"final boss", -1, 0, 0, ROOM_BOSS, 1, BOSS_FIGHT, 3, 25, 3, 10},
    {"final boss, shield 29", -1, 0, 0, ROOM_BOSS, 1, BOSS_FIGHT, 3, 29, 3, 10},
    {"knife, two lives", -1, 0, 0, ROOM_BOSS, 1, BOSS_FIGHT, 3, 30, 2, 12},
    {"knife, last life", 12, 0, 0, ROOM_BOSS, 1, BOSS_FIGHT, 3, 30, 1, 7},
    {"final boss room before its fight", 6, 0, 0, ROOM_BOSS, 1, BOSS_INTRO, 3, 0, 3, -1},
    // The final sequence in room 0.
    {"final sequence, beaten", 10, 0, 0, ROOM_BOSS, 1, BOSS_BEATEN, 3, 0, 0, 11},
    {"final sequence, step 4", -1, 0, 0, ROOM_BOSS, 1, 4, 3, 0, 0, 11},
    {"final sequence, ending", 11, 0, 0, ROOM_BOSS, 1, BOSS_ENDING, 3, 30, 0, 11},
    {"room 0 before the last boss", -1, 0, 0, ROOM_NORMAL, 0, BOSS_BEATEN, 2, 0, 0, 0},
    {"another room after the end", 11, 6, 20, ROOM_NORMAL, 0, BOSS_ENDING, 3, 0, 0, 1},
  };
  for (const TrackCase& c : cases) {
    ResetWorldState();
    current_track = c.playing;
    current_room = c.room;
    rooms[c.room].depth = c.depth;
    rooms[c.room].kind = c.kind;
    artifacts[11] = c.seal;
    boss_state = c.state;
    boss_progress = c.progress;
    shield_level = c.shield;
    boss_lives = c.lives;
    EXPECT_EQ(ChooseTrack(), c.expected) << c.what;
  }
}

// Walks from room to room the way UpdateMusic does: each choice becomes current_track.
TEST(AudioChooseTrack, DepthWalksKeepTheirTrackInsideTheHold) {
  struct Walk {
    const char* what;
    int start;
    std::vector<int> depths, tracks;
  } walks[] = {
    {"down through 30 and 31 and back", -1, {29, 30, 31, 30, 26, 25, 24}, {1, 1, 2, 2, 2, 2, 1}},
    {"up through 16 and 15", -1, {17, 16, 15, 12, 10, 9, 15, 16}, {1, 1, 1, 1, 1, 0, 0, 1}},
    {"deep and back", -1, {38, 40, 45, 46, 40, 39, 45}, {2, 2, 2, 3, 3, 2, 2}},
  };
  for (const Walk& w : walks) {
    ResetWorldState();
    current_track = w.start;
    for (size_t i = 0; i < w.depths.size(); i++) {
      rooms[5].depth = w.depths[i];
      current_track = ChooseTrack();
      EXPECT_EQ(current_track, w.tracks[i]) << w.what << ", step " << i;
    }
  }
}

TEST(AudioChooseTrack, NoRoomKeepsTheMusic) {
  ResetWorldState();
  for (int room : {-1, MAX_ROOMS, 1 << 30}) {
    current_room = room;
    current_track = 5;
    EXPECT_EQ(ChooseTrack(), 5) << room;
    current_track = -1;
    EXPECT_EQ(ChooseTrack(), -1) << room;
  }
}

// ---- ExpectedTrack: the track to load ahead -----------------------------------------

// Room 5 (cells 10..19 square) has a door east to room 6 at (19, 12) and one south to
// room 7 at (12, 19); the checkpoint is in room 0, far off. The player stands next to
// one of the two doors.
struct AheadCase {
  const char* what;
  int room, playing;
  int depth5, kind5, depth6, kind6, depth7;
  int near;  // the room whose door the player stands by
  int state, progress, shield, lives, hp;
  int depth0;
  int expected;
};

TEST(AudioExpectedTrack, TheTrackBehindTheNearestDoorTheFightOrTheRespawn) {
  const int N = ROOM_NORMAL, B = ROOM_BOSS, A = ROOM_ARTIFACT;
  const AheadCase cases[] = {
    {"the nearer door's other track", 5, 0, 5, N, 20, N, 45, 7, BOSS_NONE, 0, 0, 3, 3, 0, 3},
    {"the other door nearer", 5, 0, 5, N, 20, N, 45, 6, BOSS_NONE, 0, 0, 3, 3, 0, 1},
    {"a door to the same track is passed over", 5, 0, 5, N, 5, N, 20, 6, BOSS_NONE, 0, 0, 3, 3, 0, 1},
    {"every door the same track: none", 5, 0, 5, N, 3, N, 12, 6, BOSS_NONE, 0, 0, 3, 3, 0, -1},
    {"the middle track's hold counts", 5, 1, 20, N, 12, N, 25, 6, BOSS_NONE, 0, 0, 3, 3, 0, -1},
    {"an artifact room behind a door", 5, 0, 5, N, 5, A, 5, 6, BOSS_NONE, 0, 0, 3, 3, 0, 4},
    {"a boss room behind a door: its fight", 5, 0, 5, N, 5, B, 5, 6, BOSS_NONE, 1, 0, 3, 3, 0, 8},
    {"in a boss room before the fight", 5, -1, 20, B, 5, N, 45, 7, BOSS_INTRO, 2, 0, 3, 3, 0, 9},
    {"in a fight: nothing, not even the doors", 5, 7, 20, B, 5, N, 45, 7, BOSS_FIGHT, 0, 0, 3, 3, 0, -1},
    {"the boss's last life: the room's own track", 5, 7, 20, B, 5, N, 45, 7, BOSS_FIGHT, 0, 0, 1, 3, 0, 1},
    {"the boss's last life at depth 12: no hold", 5, 8, 12, B, 5, N, 45, 7, BOSS_FIGHT, 1, 0, 1, 3, 0, 0},
    {"the final boss's last life: the aftermath", 5, 10, 0, B, 5, N, 45, 7, BOSS_FIGHT, 3, 0, 1, 3, 0, 11},
    {"the seal's pedestal (no kills asked for)", 5, 0, 5, ROOM_FINAL, 5, N, 45, 7, BOSS_NONE, 3, 0, 3, 3, 0, 6},
    {"in a fight at one hit point: the checkpoint's", 5, 7, 20, B, 5, N, 45, 7, BOSS_FIGHT, 0, 0, 3, 1, 20, 1},
    {"one hit point: the checkpoint's before the doors", 5, 0, 5, N, 20, N, 45, 7, BOSS_NONE, 0, 0, 3, 1, 35, 2},
    {"one hit point, the checkpoint plays this track: the doors", 5, 0, 5, N, 20, N, 45, 7, BOSS_NONE, 0, 0, 3, 1, 0, 3},
    {"the final fight with the knife: its last life's", 5, 12, 0, B, 5, N, 45, 7, BOSS_FIGHT, 3, 30, 2, 3, 0, 7},
    {"the final fight's last life at one hit point: it starts over in its arena, so the aftermath",
     5, 7, 0, B, 5, N, 45, 7, BOSS_FIGHT, 3, 30, 1, 1, 20, 11},
    {"after the final boss: the aftermath", 5, 0, 5, N, 20, N, 45, 7, BOSS_BEATEN, 3, 0, 0, 3, 0, 11},
    {"in room 0 after it: the ending comes, nothing", 0, 11, 5, N, 20, N, 45, 7, BOSS_SEQUENCE, 3, 0, 0, 3, 0, -1},
    {"no room yet", -1, 5, 5, N, 20, N, 45, 7, BOSS_NONE, 0, 0, 3, 3, 0, -1},
  };
  MapAlloc();
  for (const AheadCase& c : cases) {
    ResetWorldState();
    MakeTestRoom(0, 40, 40, 6, 6, ROOM_NORMAL, 0, c.depth0);
    MakeTestRoom(5, 10, 10, 10, 10, c.kind5, 0, c.depth5);
    MakeTestRoom(6, 20, 10, 6, 6, c.kind6, 0, c.depth6);
    MakeTestRoom(7, 10, 20, 6, 6, ROOM_NORMAL, 0, c.depth7);
    AddDoor(5, 19, 12, 20, 12, 6);
    AddDoor(5, 12, 19, 12, 20, 7);
    checkpoint_x = 43 * CELL;
    checkpoint_y = 43 * CELL;
    const int cx = c.near == 6 ? 18 : 12, cy = c.near == 6 ? 12 : 18;
    player_x = cx * CELL + CELL / 2 - PLAYER_CENTRE_X;
    player_y = cy * CELL + CELL / 2 - PLAYER_CENTRE_Y;
    current_room = c.room;
    current_track = c.playing;
    boss_state = c.state;
    boss_progress = c.progress;
    shield_level = c.shield;
    boss_lives = c.lives;
    hp = c.hp;
    EXPECT_EQ(ExpectedTrack(), c.expected) << c.what;
    if (c.kind5 == ROOM_FINAL) {
      // Short of the kills the pedestal asks for, the doors are what counts.
      const int total = monster_total, killed = monsters_killed;
      monster_total = 1000;
      monsters_killed = 0;
      EXPECT_EQ(ExpectedTrack(), 3) << c.what << ", the kills not yet enough";
      monster_total = total;
      monsters_killed = killed;
    }
    MapFreeDoors();
  }
  // One room further on: room 8 (depth 45) behind room 6, whose track is this room's.
  ResetWorldState();
  MakeTestRoom(5, 10, 10, 10, 10, ROOM_NORMAL, 0, 5);
  MakeTestRoom(6, 20, 10, 6, 6, ROOM_NORMAL, 0, 3);
  MakeTestRoom(7, 10, 20, 6, 6, ROOM_NORMAL, 0, 12);
  MakeTestRoom(8, 26, 10, 6, 6, ROOM_NORMAL, 0, 45);
  AddDoor(5, 19, 12, 20, 12, 6);
  AddDoor(5, 12, 19, 12, 20, 7);
  AddDoor(6, 25, 12, 26, 12, 8);
  player_x = 18 * CELL;
  player_y = 12 * CELL;
  current_room = 5;
  current_track = 0;
  EXPECT_EQ(ExpectedTrack(), 3) << "a room one further on";
  rooms[7].depth = 20;
  EXPECT_EQ(ExpectedTrack(), 1) << "a door's own other track comes first, even farther off";
  MapFreeDoors();
  hp = 3;
  ResetWorldState();
}

// ---- with the mixer on the dummy driver --------------------------------------------

class AudioMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    // No sound card needed: the dummy driver plays in real time into nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ResetWorldState();
    circuit_charge = 0;
    circuit_max = 250;
    circuit_sound = 0;
    OpenAudio();
    ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1) << "the mixer did not open";
    SetMaster(128);
  }
  void TearDown() override {
    CloseAudio();
  }
  // The master volume as the game keeps it: the mixer's volumes and volume_offset.
  void SetMaster(int v) {
    volume = v;
    SetMasterVolume(v);
    volume_offset = 128 - v;
  }
  int Busy() {
    int n = 0;
    for (int c = 8; c < 16; c++) n += Mix_Playing(c) != 0;
    return n;
  }
  // A five-second tone, long enough to keep a channel busy for the whole test.
  std::string LongWav() {
    if (!long_wav.empty()) return long_wav;
    dir.reset(new TempDir("audio"));
    long_wav = dir->path + "/long.wav";
    const int rate = 22050, n = rate * 5;
    std::vector<uint8_t> b;
    auto put = [&](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; i++) b.push_back((uint8_t)(v >> (8 * i)));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(36 + n * 2, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4); put(1, 2); put(1, 2); put(rate, 4); put(rate * 2, 4); put(2, 2); put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(n * 2, 4);
    for (int i = 0; i < n; i++) put((uint16_t)(int16_t)((i / 25) % 2 ? 8000 : -8000), 2);
    FILE* f = fopen(long_wav.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      fwrite(b.data(), 1, b.size(), f);
      fclose(f);
    }
    return long_wav;
  }
  std::unique_ptr<TempDir> dir;
  std::string long_wav;
};

TEST_F(AudioMixer, DistanceFadesTheEffectVolume) {
  SetMaster(100);  // volume_offset 28
  // Far sounds fade out, scaled by the master volume: one whose channel volume would
  // come out at zero or below is not played at all (the mixer would ignore that volume
  // and play it at full volume).
  struct Case {
    int distance;
    bool plays;
  } cases[] = {{0, true}, {400, true}, {900, true}, {1000, true}, {1600, false}, {1601, false}, {5000, false}};
  for (const Case& c : cases) {
    Mix_HaltChannel(-1);
    Mix_Volume(-1, volume);
    PlaySound(LongWav().c_str(), 128, c.distance);
    int expected = (int)(128.0f * (40.0f - ReferenceFastSqrt((float)c.distance)) / 40.0f);
    int level = expected * 100 / 128;
    EXPECT_EQ(level > 0, c.plays) << c.distance;
    if (!c.plays) {
      EXPECT_EQ(Busy(), 0) << c.distance;
      continue;
    }
    ASSERT_EQ(Busy(), 1) << c.distance;
    ASSERT_TRUE(Mix_Playing(8)) << "effects take the first free channel from 8";
    EXPECT_EQ(Mix_Volume(8, -1), level) << c.distance;
  }
  // The figures the formula gives at the quoted distances.
  EXPECT_EQ((int)(128.0f * (40.0f - ReferenceFastSqrt(0.0f)) / 40.0f), 128);
  EXPECT_EQ((int)(128.0f * (40.0f - ReferenceFastSqrt(400.0f)) / 40.0f), 62);
  EXPECT_EQ((int)(128.0f * (40.0f - ReferenceFastSqrt(1600.0f)) / 40.0f), -3);
}

// At master volume 0 nothing sounds, however loud an effect asks to be; at half the
// master volume an effect plays at half its own volume, the quiet ones included.
TEST_F(AudioMixer, TheMasterVolumeScalesEveryEffect) {
  SetMaster(0);  // volume_offset 128
  for (int v : {128, 129, 140, 1000}) PlayEffect(LongWav().c_str(), v);
  PlaySound(LongWav().c_str(), 140, 0);
  EXPECT_EQ(Busy(), 0) << "nothing is played at master volume 0";
  SetMaster(64);  // the starting volume
  struct Case {
    int v, level;
  } cases[] = {{128, 64}, {64, 32}, {50, 25}, {2, 1}, {200, 100}};
  int channel = 8;
  for (const Case& c : cases) {
    PlayEffect(LongWav().c_str(), c.v);
    ASSERT_TRUE(Mix_Playing(channel)) << c.v;
    EXPECT_EQ(Mix_Volume(channel, -1), c.level) << c.v;
    channel++;
  }
  PlayEffect(LongWav().c_str(), 1);
  EXPECT_EQ(Busy(), 5) << "volume 1 at half the master volume is below hearing";
}

TEST_F(AudioMixer, EightBusyChannelsDropTheNinth) {
  std::string wav = LongWav();
  for (int i = 0; i < 8; i++) {
    PlayEffect(wav.c_str(), 128);
    EXPECT_TRUE(Mix_Playing(8 + i)) << "effect " << i;
  }
  EXPECT_EQ(FindFreeChannel(), -1);
  PlayEffect(wav.c_str(), 128);
  EXPECT_EQ(Busy(), 8) << "the ninth is dropped, the eight go on";
  for (int c = 0; c < 8; c++) EXPECT_FALSE(Mix_Playing(c)) << "channel " << c << " is not for effects";
  Mix_HaltChannel(11);
  EXPECT_EQ(FindFreeChannel(), 11);
  PlayEffect(wav.c_str(), 100);
  EXPECT_TRUE(Mix_Playing(11));
  EXPECT_EQ(Mix_Volume(11, -1), 100);
}

// One file sounding on several channels is one chunk; a channel giving up its share
// must not free it, which would halt the others.
TEST_F(AudioMixer, OneFileOnSeveralChannelsIsOneChunk) {
  std::string wav = LongWav();
  std::string other = dir->path + "/other.wav";
  ASSERT_EQ(link(wav.c_str(), other.c_str()), 0);  // the same sound under another name
  for (int i = 0; i < 3; i++) PlayEffect(wav.c_str(), 128);
  ASSERT_NE(Mix_GetChunk(8), nullptr);
  EXPECT_EQ(Mix_GetChunk(9), Mix_GetChunk(8));
  EXPECT_EQ(Mix_GetChunk(10), Mix_GetChunk(8));
  Mix_HaltChannel(8);
  PlayEffect(other.c_str(), 128);  // takes channel 8 again
  EXPECT_NE(Mix_GetChunk(8), Mix_GetChunk(9));
  EXPECT_TRUE(Mix_Playing(9) && Mix_Playing(10)) << "the shared chunk was freed";
  EXPECT_EQ(Busy(), 3);
}

TEST_F(AudioMixer, MissingEffectPlaysNothing) {
  PlaySound("dat/a/no-such-sound.wav", 128, 0);
  PlayEffect("", 128);
  EXPECT_EQ(Busy(), 0);
  PlaySound("dat/a/crystal.wav", 128, 0);
  EXPECT_EQ(Busy(), 1);
}

TEST_F(AudioMixer, AMissingEffectStillSetsItsChannelVolume) {
  // The channel takes the effect's level even when the file did not load; an effect
  // whose level comes out at zero or below is not played and leaves the channel alone.
  SetMaster(100);  // volume_offset 28
  PlayEffect("dat/a/no-such-sound.wav", 90);
  EXPECT_EQ(Busy(), 0);
  EXPECT_EQ(Mix_Volume(8, -1), 70);  // 90 x 100 / 128
  for (int v : {0, 1, -5}) {
    PlayEffect(LongWav().c_str(), v);
    EXPECT_EQ(Busy(), 0) << v;
    EXPECT_EQ(Mix_Volume(8, -1), 70) << v;
  }
  PlayEffect(LongWav().c_str(), 2);
  ASSERT_TRUE(Mix_Playing(8));
  EXPECT_EQ(Mix_Volume(8, -1), 1);
}

TEST_F(AudioMixer, ReleaseSoundGrowsWithPower) {
  struct Case {
    int power, circuit_max;
  } cases[] = {{0, 250}, {10, 250}, {50, 250}, {100, 1000}, {101, 1000}, {400, 2750}, {1000, 250}};
  SetMaster(96);  // volume_offset 32
  for (const Case& c : cases) {
    Mix_HaltChannel(-1);
    Mix_Volume(-1, volume);
    circuit_max = c.circuit_max;
    PlayReleaseSound(c.power, circuit_max);
    int sum = (c.power <= 100 ? 53 * c.power : 5300) + 2 * c.power + 5300 * c.power / c.circuit_max;
    int v = (int)ReferenceFastSqrt((float)sum);
    int level = v * 96 / 128;
    if (level <= 0) {
      EXPECT_EQ(Busy(), 0) << "too weak to be heard: power " << c.power;
      continue;
    }
    ASSERT_EQ(Busy(), 1) << c.power;
    EXPECT_EQ(Mix_Volume(8, -1), level > 128 ? 128 : level) << "power " << c.power << " max " << c.circuit_max;
  }
}

TEST_F(AudioMixer, CircuitHumFollowsTheCharge) {
  struct Case {
    int charge, max, offset;
    int hum;       // circuit_sound after
    int expected;  // channel 0 volume after
  } cases[] = {
    {1, 250, 0, 1, 32},            // (96/250 = 0) x 14 / 36 + 32
    {250, 250, 0, 1, 69},          // 96 x 14 / 36 + 32
    {1000, 1750, 0, 1, 71},        // 54 x 26 / 36 + 32
    {2750, 2750, 0, 1, 122},       // 96 x 34 / 36 + 32
    {1, 250, 32, 1, 24},           // master 96: 32 x 96 / 128
    {250, 250, 64, 1, 34},         // master 64: 69 x 64 / 128, rising with the charge
    {2750, 2750, 64, 1, 61},       // master 64: 122 x 64 / 128
    {2750, 2750, 128, 1, 0},       // master 0: silent
    {-3000, 250, 0, 2, 80},        // refill: 80 x 3000 / 3000
    {-100, 250, 0, 2, 2},
    {-1000, 250, 20, 2, 21},       // 26 x 108 / 128
    {0, 250, 0, 0, 0},
  };
  for (const Case& c : cases) {
    circuit_charge = c.charge;
    circuit_max = c.max;
    volume_offset = c.offset;
    Mix_Volume(0, 77);
    UpdateCircuitSound();
    EXPECT_EQ(circuit_sound, c.hum) << c.charge;
    EXPECT_EQ(Mix_Playing(0) != 0, c.hum != 0) << c.charge;
    EXPECT_EQ(Mix_Volume(0, -1), c.expected) << c.charge << " offset " << c.offset;
  }
}

TEST_F(AudioMixer, CircuitHumSwitchesBetweenChargeAndRefill) {
  circuit_charge = 100;
  UpdateCircuitSound();
  ASSERT_EQ(circuit_sound, 1);
  Mix_Chunk* charge = Mix_GetChunk(0);
  ASSERT_NE(charge, nullptr);
  UpdateCircuitSound();
  EXPECT_EQ(Mix_GetChunk(0), charge) << "a running hum is not restarted";
  circuit_charge = -100;
  UpdateCircuitSound();
  EXPECT_EQ(circuit_sound, 2);
  EXPECT_TRUE(Mix_Playing(0));
  circuit_charge = 0;
  UpdateCircuitSound();
  EXPECT_EQ(circuit_sound, 0);
  EXPECT_FALSE(Mix_Playing(0));
  circuit_charge = 5;
  UpdateCircuitSound();
  EXPECT_EQ(circuit_sound, 1);
  EXPECT_TRUE(Mix_Playing(0));
  // Halting every channel (the title) lets the hum start again.
  HaltAllChannels();
  EXPECT_EQ(circuit_sound, 0);
  UpdateCircuitSound();
  EXPECT_TRUE(Mix_Playing(0));
}

TEST_F(AudioMixer, MasterVolumeSetsMusicAndEveryChannel) {
  SetMasterVolume(40);
  EXPECT_EQ(MusicVolume(), 40);
  for (int c = 0; c < 16; c++) EXPECT_EQ(Mix_Volume(c, -1), 40) << c;
  SetMasterVolume(200);
  EXPECT_EQ(MusicVolume(), 128);
  SetMasterVolume(-5);
  EXPECT_EQ(MusicVolume(), 128) << "a negative volume changes nothing";
  // UpdateAudio puts everything back to `volume` every frame.
  volume = 24;
  circuit_charge = 0;
  UpdateAudio();
  EXPECT_EQ(volume_offset, 104);
  EXPECT_EQ(MusicVolume(), 24);
  for (int c = 1; c < 16; c++) EXPECT_EQ(Mix_Volume(c, -1), 24) << c;
}

TEST_F(AudioMixer, MusicFollowsTheRoom) {
  volume = 64;
  rooms[5].depth = 20;
  UpdateAudio();
  EXPECT_EQ(current_track, 1);
  EXPECT_TRUE(Mix_PlayingMusic());
  rooms[5].kind = ROOM_BOSS;
  UpdateAudio();
  EXPECT_EQ(current_track, -1);
  EXPECT_FALSE(Mix_PlayingMusic()) << "a boss room is silent before the fight";
  boss_state = BOSS_FIGHT;
  boss_progress = 1;
  UpdateAudio();
  EXPECT_EQ(current_track, 8);
  EXPECT_TRUE(Mix_PlayingMusic());
  PlayEffect(LongWav().c_str(), 128);
  PlayTitleMusic();
  EXPECT_EQ(current_track, 5);
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_EQ(Busy(), 0) << "the title halts every channel";
  PlayTitleMusic();
  EXPECT_EQ(current_track, 5);
  EXPECT_TRUE(Mix_PlayingMusic());
}

// An effect whose file will not load (missing, empty, cut, not a wave, a folder) is
// named once on the error output and stays silent; the others still play.
TEST_F(AudioMixer, AnEffectThatWillNotLoadIsNamedOnce) {
  std::string build_dat = VANTOREL_BUILD_DAT;
  std::string good = file_test::ReadFile(build_dat + "/a/tone.wav");
  ASSERT_GT(good.size(), 100u);
  shell_test::TempWorkdir work(false);
  ASSERT_EQ(mkdir("dat", 0755), 0);
  ASSERT_EQ(mkdir("dat/a", 0755), 0);
  ASSERT_EQ(mkdir("dat/a/crystal.wav", 0755), 0);
  work.Write("dat/a/tone.wav", good);
  work.Write("dat/a/crystal2.wav", "");
  work.Write("dat/a/enemyhit.wav", good.substr(0, 40));
  work.Write("dat/a/shieldhit.wav", "RIFF, but not a wave at all");
  const char* bad[] = {"dat/a/crystal.wav", "dat/a/crystal2.wav", "dat/a/enemyhit.wav", "dat/a/shieldhit.wav",
                       "dat/a/playerhurt.wav"};
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; i++)
    for (const char* path : bad) PlaySound(path, 64, 0);
  PlaySound("dat/a/tone.wav", 64, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5) << err;
  for (const char* path : bad) {
    std::string line = std::string("vantorel: cannot load the sound effect ") + path + ": ";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line), err.rfind(line)) << err;
  }
  EXPECT_EQ(Busy(), 1) << "the good one plays";
}

// A track whose file will not load is tried once: choosing it again stays silent (the
// mixer keeps a little memory for every failed load), even after the file is mended,
// until the mixer is opened anew.
TEST_F(AudioMixer, AFailedTrackIsNotTriedAgainUntilTheNextStart) {
  std::string build_dat = VANTOREL_BUILD_DAT;
  shell_test::TempWorkdir work(false);
  ASSERT_EQ(mkdir("dat", 0755), 0);
  ASSERT_EQ(mkdir("dat/m", 0755), 0);
  auto put = [](const char* track, const std::string& from) {
    FILE* out = fopen(track, "wb");
    ASSERT_NE(out, nullptr);
    if (!from.empty()) {
      FILE* in = fopen(from.c_str(), "rb");
      ASSERT_NE(in, nullptr);
      for (int c; (c = fgetc(in)) != EOF;) fputc(c, out);
      fclose(in);
    }
    fclose(out);
  };
  put(music_tracks[0], "");  // empty: no tracker module at all
  put(music_tracks[1], build_dat + "/m/cavern.xm");
  volume = 64;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20; i++) {
    rooms[5].depth = i % 2 ? 20 : 0;
    UpdateAudio();
    EXPECT_EQ(current_track, i % 2 ? 1 : 0);
    EXPECT_EQ(Mix_PlayingMusic() != 0, i % 2 == 1);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("cannot load the music"), err.rfind("cannot load the music")) << err;
  EXPECT_NE(err.find(music_tracks[0]), std::string::npos) << err;

  put(music_tracks[0], build_dat + "/m/ICEFRONT.S3M");
  rooms[5].depth = 0;
  UpdateAudio();
  EXPECT_EQ(current_track, 0);
  EXPECT_FALSE(Mix_PlayingMusic());
  CloseAudio();
  OpenAudio();
  UpdateAudio();
  EXPECT_EQ(current_track, 0);
  EXPECT_TRUE(Mix_PlayingMusic());
}

// A track whose file is not there yet (the browser fetches the music after the first
// frame) is silent, and plays from its beginning once the platform's data generation
// has moved on: only the track the game still wants, only a file that was missing (one
// that is there but broken stays failed), and a file still missing is named once.
TEST_F(AudioMixer, AMissingTrackPlaysOnceItsFileArrives) {
  const std::string build_dat = VANTOREL_BUILD_DAT;
  const std::string title = file_test::ReadFile(build_dat + "/m/tovra_knarkloader_final.xm");
  const std::string ice = file_test::ReadFile(build_dat + "/m/ICEFRONT.S3M");
  ASSERT_GT(title.size(), 1000u);
  shell_test::TempWorkdir work(false);
  ASSERT_EQ(mkdir("dat", 0755), 0);
  ASSERT_EQ(mkdir("dat/m", 0755), 0);
  work.Write(music_tracks[1], "");  // there, but no module
  volume = 64;
  testing::internal::CaptureStderr();
  PlayTitleMusic();
  EXPECT_FALSE(Mix_PlayingMusic());
  RetryMissingTrack(1);
  EXPECT_FALSE(Mix_PlayingMusic()) << "still missing";
  work.Write(music_tracks[TRACK_TITLE], title);
  RetryMissingTrack(1);
  EXPECT_FALSE(Mix_PlayingMusic()) << "no file arrived since the last try";
  RetryMissingTrack(2);
  EXPECT_EQ(current_track, TRACK_TITLE);
  EXPECT_TRUE(Mix_PlayingMusic()) << "the title plays once its file is there";
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string named = std::string("cannot load the music ") + music_tracks[TRACK_TITLE];
  EXPECT_NE(err.find(named), std::string::npos) << err;
  EXPECT_EQ(err.find(named), err.rfind(named)) << err;

  // A missing track the game has left is not loaded; wanted again, it plays once a
  // later frame sees a new generation.
  PlayTrack(0);
  EXPECT_FALSE(Mix_PlayingMusic());
  PlayTrack(TRACK_TITLE);
  EXPECT_TRUE(Mix_PlayingMusic());
  work.Write(music_tracks[0], ice);
  RetryMissingTrack(3);
  EXPECT_EQ(current_track, TRACK_TITLE);
  EXPECT_TRUE(Mix_PlayingMusic());
  PlayTrack(0);
  EXPECT_FALSE(Mix_PlayingMusic()) << "a failed track is not tried when chosen";
  RetryMissingTrack(3);
  EXPECT_EQ(current_track, 0);
  EXPECT_TRUE(Mix_PlayingMusic());

  // A file that is there but will not load stays silent whatever arrives.
  PlayTrack(1);
  EXPECT_FALSE(Mix_PlayingMusic());
  RetryMissingTrack(5);
  RetryMissingTrack(6);
  EXPECT_FALSE(Mix_PlayingMusic());
  // With no audio device nothing is tried.
  CloseAudio();
  RetryMissingTrack(7);
  EXPECT_FALSE(Mix_PlayingMusic());
}

// ---- the buffered file the music is read through -----------------------------------

int pauses;
void CountPause() { pauses++; }

// Reads and seeks, each done on the buffered file and on SDL's plain one: the same
// results, the same bytes, the same position after. The file is larger than the buffer
// (8 KiB) and not a whole number of the objects read, so reads cross the buffer's end
// and stop part-way through an object at the end of the file.
TEST(AudioBufferedFile, ReadsAndSeeksAsThePlainFile) {
  shell_test::TempWorkdir work(false);
  const int size = 20011;
  {
    FILE* f = fopen("data.bin", "wb");
    ASSERT_NE(f, nullptr);
    uint32_t v = 12345;
    for (int i = 0; i < size; i++) fputc((int)((v = v * 1103515245u + 12345u) >> 24), f);
    fclose(f);
  }
  struct Op {
    char kind;  // 'r' read size x count, 's' seek offset from whence
    int a, b;
  };
  const std::vector<std::vector<Op>> scripts = {
      // small reads across the buffer's end, a seek back into it and one past it
      {{'r', 1, 1}, {'r', 2, 3}, {'r', 4, 2040}, {'r', 1, 40}, {'s', -50, SEEK_CUR}, {'r', 4, 30},
       {'s', 15000, SEEK_SET}, {'r', 1, 7}, {'s', 100, SEEK_SET}, {'r', 2, 2}},
      // a read larger than the buffer, after a part of it was handed out, up to the end
      {{'r', 3, 5}, {'r', 1, 12000}, {'r', 4, 3000}, {'r', 1, 1}, {'s', 0, SEEK_CUR}},
      // from the end: a partial object at the end, then past the end
      {{'s', -10, SEEK_END}, {'r', 4, 5}, {'r', 1, 1}, {'s', 0, SEEK_END}, {'r', 1, 4},
       {'s', size + 100, SEEK_SET}, {'r', 1, 4}, {'s', 5, SEEK_SET}, {'r', 8, 2}},
      // refused seeks leave the position alone; nothing read for empty requests
      {{'r', 1, 300}, {'s', -1, SEEK_SET}, {'r', 1, 3}, {'s', -100000, SEEK_CUR}, {'r', 1, 3},
       {'s', -(size + 1), SEEK_END}, {'r', 2, 3}, {'r', 0, 5}, {'r', 5, 0}, {'r', 1, 2}},
  };
  // Also through the file that pauses for a load ahead (every 7 and every 1000 bytes).
  for (size_t n = 0; n < 3 * scripts.size(); n++) {
    const size_t way = n / scripts.size();
    SDL_RWops* plain = SDL_RWFromFile("data.bin", "rb");
    SDL_RWops* ours = way == 0 ? OpenBufferedFile("data.bin")
                               : OpenSlicedFile("data.bin", way == 1 ? 7 : 1000, CountPause);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(ours, nullptr);
    for (size_t k = 0; k < scripts[n % scripts.size()].size(); k++) {
      const Op& op = scripts[n % scripts.size()][k];
      if (op.kind == 'r') {
        std::vector<unsigned char> want((size_t)(op.a * op.b) + 1, 0xee), got(want);
        EXPECT_EQ(SDL_RWread(ours, got.data(), op.a, op.b), SDL_RWread(plain, want.data(), op.a, op.b))
            << "script " << n << " step " << k;
        EXPECT_EQ(got, want) << "script " << n << " step " << k;
      } else {
        EXPECT_EQ(SDL_RWseek(ours, op.a, op.b), SDL_RWseek(plain, op.a, op.b)) << "script " << n << " step " << k;
      }
      EXPECT_EQ(SDL_RWtell(ours), SDL_RWtell(plain)) << "script " << n << " step " << k;
    }
    EXPECT_EQ(SDL_RWclose(ours), 0);
    SDL_RWclose(plain);
  }
  // Byte by byte through the whole file and past its end, with no other call between.
  SDL_RWops* ours = OpenBufferedFile("data.bin");
  FILE* f = fopen("data.bin", "rb");
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i <= size; i++) {
    unsigned char c = 0;
    int want = fgetc(f);
    ASSERT_EQ(SDL_RWread(ours, &c, 1, 1), want == EOF ? 0 : 1) << i;
    if (want != EOF) {
      ASSERT_EQ(c, want) << i;
    }
  }
  fclose(f);
  SDL_RWclose(ours);
  EXPECT_EQ(OpenBufferedFile("missing.bin"), nullptr);
}

// A load ahead pauses before the read that follows each slice of bytes handed out; a
// seek keeps what was left of the slice (the loader reads the headers, then goes back
// for the samples: counting by position alone let that be one slice of the whole file).
TEST(AudioBufferedFile, ASlicedFilePausesAfterEachSliceOfBytesHandedOut) {
  shell_test::TempWorkdir work(false);
  {
    FILE* f = fopen("data.bin", "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 20011; i++) fputc(i & 0xff, f);
    fclose(f);
  }
  struct Step {
    int read;  // bytes read one at a time, or with seek a seek
    int seek, whence;
    int pauses;  // counted after the step
  };
  const int S = SEEK_SET, C = SEEK_CUR, NONE = -1;
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"byte by byte", {{1000, 0, NONE, 0}, {1, 0, NONE, 1}, {999, 0, NONE, 1}, {1, 0, NONE, 2},
                        {18010, 0, NONE, 20}, {5, 0, NONE, 20}}},
      {"back to the start keeps the rest of the slice",
       {{600, 0, NONE, 0}, {0, 0, S, 0}, {400, 0, NONE, 0}, {1, 0, NONE, 1}, {0, 50, S, 1}, {999, 0, NONE, 1},
        {1, 0, NONE, 2}}},
      {"skipped bytes do not count", {{500, 0, NONE, 0}, {0, 5000, C, 0}, {500, 0, NONE, 0}, {1, 0, NONE, 1}}},
      {"nothing handed out past the end", {{300, 0, NONE, 0}, {0, 30000, S, 0}, {1000, 0, NONE, 0}}},
  };
  for (const auto& c : cases) {
    pauses = 0;
    SDL_RWops* rw = OpenSlicedFile("data.bin", 1000, CountPause);
    ASSERT_NE(rw, nullptr);
    for (size_t k = 0; k < c.steps.size(); k++) {
      const Step& st = c.steps[k];
      if (st.whence != NONE) {
        SDL_RWseek(rw, st.seek, st.whence);
      } else {
        for (int i = 0; i < st.read; i++) {
          unsigned char b;
          const long at = SDL_RWtell(rw);
          if (SDL_RWread(rw, &b, 1, 1) == 1) ASSERT_EQ(b, at & 0xff) << c.what << " step " << k;
        }
      }
      EXPECT_EQ(pauses, st.pauses) << c.what << " step " << k;
    }
    SDL_RWclose(rw);
  }
  // A read of many bytes at once pauses once before it.
  pauses = 0;
  SDL_RWops* rw = OpenSlicedFile("data.bin", 1000, CountPause);
  std::vector<unsigned char> buf(2500);
  EXPECT_EQ(SDL_RWread(rw, buf.data(), 1, 2500), 2500);
  EXPECT_EQ(SDL_RWread(rw, buf.data(), 1, 2500), 2500);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(buf[0], 2500 & 0xff);
  SDL_RWclose(rw);
  // No pause without a slice or without a pause to call.
  for (int slice : {0, 1000}) {
    pauses = 0;
    rw = OpenSlicedFile("data.bin", slice, slice ? nullptr : CountPause);
    for (int i = 0; i < 5000; i++) SDL_RWread(rw, buf.data(), 1, 1);
    EXPECT_EQ(pauses, 0) << slice;
    SDL_RWclose(rw);
  }
}

// ---- without an audio device -------------------------------------------------------

TEST(AudioSilent, EveryEntryPointDoesNothingWhenTheMixerIsClosed) {
  ResetWorldState();
  CloseAudio();
  ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
  rooms[5].depth = 20;
  volume = 64;
  circuit_charge = 100;
  circuit_max = 250;
  UpdateAudio();
  EXPECT_EQ(current_track, -1);
  EXPECT_EQ(circuit_sound, 0);
  PlayTitleMusic();
  EXPECT_EQ(current_track, -1);
  PlaySound("dat/a/crystal.wav", 128, 0);
  PlayReleaseSound(500, circuit_max);
  PlayEffect("dat/a/crystal.wav", 128);
  EXPECT_EQ(FindFreeChannel(), -1);
  HaltAllChannels();
  SetMasterVolume(72);
  EXPECT_EQ(MusicVolume(), 72) << "the volume keys still work";
  SetMasterVolume(300);
  EXPECT_EQ(MusicVolume(), 128);
  CloseAudio();
}

}  // namespace
