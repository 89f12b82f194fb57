// Damaged save files: every one is refused before the game is touched, none crashes the
// loader or makes it read outside its data, and the file is never changed or removed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "test_save_fixture.h"
#include "rng.h"

namespace {

using namespace save_test;

// A save of the small world, as the writer makes it; the world is gone again after.
struct SavedTinyWorld {
  std::string content;
  Layout l;
  SavedTinyWorld() {
    TinyWorld::Build();
    EXPECT_EQ(WriteSaveFile(SAVE_PATH), 1);
    content = Gunzip(SAVE_PATH);
    l = LayoutOf(TinyWorld::kDoors, 3, TinyWorld::kMonsters, TinyWorld::kGems);
    EXPECT_EQ(content.size(), l.end);
    ReleaseEntities();
    MapRelease();
  }
};

// Opens the file as "Continue" does and expects it refused, with the file as it was.
void ExpectRefused(const std::string& why_contains = "") {
  std::string before = ReadFile(SAVE_PATH);
  loading_save = 0;
  OpenSaveFile(SAVE_PATH);
  EXPECT_TRUE(NothingLoaded()) << "problem: " << save_problem;
  if (!why_contains.empty()) {
    EXPECT_NE(std::string(save_problem).find(why_contains), std::string::npos) << save_problem;
  }
  EXPECT_TRUE(ReadFile(SAVE_PATH) == before);
  EXPECT_TRUE(Exists(SAVE_PATH));
  // Reading now gives nothing at all.
  EXPECT_EQ(ReadByte(), -1);
  CloseSaveFile();
}

TEST(SaveDamage, ValuesNoReaderCouldUseAreRefused) {
  TempWorkdir dir;
  SavedTinyWorld s;
  const Layout& l = s.l;
  auto cell = [](int i) { return SAVE_CELLS_AT + SAVE_CELL_BYTES * (size_t)i; };
  size_t room1 = l.rooms + ROOM_RECORD_BYTES + 2 * DOOR_RECORD_BYTES;
  size_t room2 = room1 + ROOM_RECORD_BYTES + DOOR_RECORD_BYTES;
  size_t door0 = l.rooms + ROOM_RECORD_BYTES;  // room 0's first door
  auto at = [](size_t record, int slot) { return record + SAVED_INT_BYTES * (size_t)slot; };
  struct Edit {
    const char* name;
    size_t pos;
    long long value;
    bool byte;
    const char* why;
  };
  const Edit edits[] = {
      {"width 511", 1, 511, false, "width"},
      {"height 0", 6, 0, false, "height"},
      {"no rooms", 11, 0, false, "number of rooms"},
      {"3001 rooms", 11, 3001, false, "number of rooms"},
      {"final room past the rooms", 16, 3, false, "final room"},
      {"tile code 57", cell(0), 57, true, "tile code"},
      {"tile code 255", cell(100000), 255, true, "tile code"},
      {"cell of room 3", cell(5) + 1, 3, false, "cell's room"},
      {"cell of room -2", cell(262143) + 1, -2, false, "cell's room"},
      {"cell of room 65537 (room 1 in 16 bits)", cell(7) + 1, 65537, false, "cell's room"},
      {"room off the right edge", room1, 508, false, "room's width"},
      {"room of width 2", at(room1, ROOM_SLOT_w), 2, false, "width"},
      {"room of negative row", at(room2, ROOM_SLOT_y), -1, false, "row"},
      {"visited 2", at(room1, ROOM_SLOT_visited), 2, false, "visited"},
      {"negative door count", at(room2, ROOM_SLOT_door_count), -1, false, "door count"},
      {"absurd door count", at(room2, ROOM_SLOT_door_count), 1000000, false, "door count"},
      {"kind 1", at(room1, ROOM_SLOT_kind), 1, false, "kind"},
      {"kind 7", at(room1, ROOM_SLOT_kind), 7, false, "kind"},
      {"artifact room turned boss room", at(room1, ROOM_SLOT_kind), ROOM_BOSS, false, "boss, weapon or artifact"},
      {"door off the map", door0, 512, false, "door's column"},
      {"door to room 3", at(door0, DOOR_SLOT_to_room), 3, false, "door's room"},
      {"door to room -1", at(door0, DOOR_SLOT_to_room), -1, false, "door's room"},
      {"monster in room 3000", at(l.monsters, MONSTER_SLOT_room), 3000, false, "monster's room"},
      {"monster in room 3", at(l.monsters, MONSTER_SLOT_room), 3, false, "monster's room"},
      {"monster in room -1", at(l.monsters + MONSTER_RECORD_BYTES, MONSTER_SLOT_room), -1, false, "monster's room"},
      {"monster kind 11", at(l.monsters, MONSTER_SLOT_type), 11, false, "monster's kind"},
      {"monster off the map", l.monsters, -5, false, "monster's x"},
      {"monster count without monsters", l.monster_count, 0x7fffffff, false, "number of monsters"},
      {"more monsters than stored", l.monster_count, TinyWorld::kMonsters + 1, false, ""},
      {"negative monster count", l.monster_count, -1, false, "number of monsters"},
      {"more monsters than a world holds", l.monster_count, MAX_MONSTERS + 1, false, "number of monsters"},
      {"more monsters made than a world holds", l.entities, MAX_MONSTERS + 1, false, "monsters made"},
      {"crystal count without crystals", l.gem_count, 2000000000, false, "number of crystals"},
      {"crystal in room 4", at(l.gems, GEM_SLOT_room), 4, false, "crystal's room"},
      {"negative crystal value", at(l.gems, GEM_SLOT_value), -5, false, "crystal's value"},
      {"player off the map", l.Slot(PLAYER_SLOT_player_x), 16384, false, "player's x"},
      {"walking speed 0", l.Slot(PLAYER_SLOT_player_speed), 0, false, "walking speed"},
      {"walk animation rate 0", l.Slot(PLAYER_SLOT_walk_div), 0, false, "walk animation"},
      {"charge level 31", l.Slot(PLAYER_SLOT_charge_level), 31, false, "charge level"},
      {"negative refill level", l.Slot(PLAYER_SLOT_refill_level), -10, false, "refill level"},
      {"circuit charge past its maximum", l.Slot(PLAYER_SLOT_circuit_charge), 1500, false, "circuit charge"},
      {"hit points 7", l.Slot(PLAYER_SLOT_hp), 7, false, "hit points"},
      {"negative lives", l.Slot(PLAYER_SLOT_lives), -1, false, "lives"},
      {"extra-life meter 88", l.Slot(PLAYER_SLOT_life_progress), 88, false, "extra-life"},
      {"four bosses beaten", l.Slot(PLAYER_SLOT_boss_progress), 4, false, "bosses"},
      {"wuss mode 2", l.Slot(PLAYER_SLOT_wuss_mode), 2, false, "wuss"},
      {"Agate Knife in room 3", l.Slot(PLAYER_SLOT_agate_room), 3, false, "Agate"},
      {"item flag 2", l.artifacts + 11, 2, true, "item flag"},
      {"sign byte 2", l.Slot(PLAYER_SLOT_rooms_explored) + 4, 2, true, "not a stored integer"},
      {"negative zero", l.Slot(PLAYER_SLOT_player_y), -0x100000000LL, false, "not a stored integer"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    std::string c = s.content;
    if (e.byte)
      PutByte(c, e.pos, (int)e.value);
    else if (e.value == -0x100000000LL) {
      PutInt(c, e.pos, 0);
      PutByte(c, e.pos + 4, 1);
    } else
      PutInt(c, e.pos, e.value);
    Gzip(SAVE_PATH, c);
    ExpectRefused(e.why);
  }
  // Bytes after the game state.
  Gzip(SAVE_PATH, s.content + std::string(3, '\0'));
  ExpectRefused("follow the game state");
  // The same contents untouched load.
  Gzip(SAVE_PATH, s.content);
  loading_save = 0;
  OpenSaveFile(SAVE_PATH);
  EXPECT_EQ(loading_save, 1);
  EXPECT_EQ(save_damaged, 0);
  CloseSaveFile();
}

// The other side of the check: values that play does reach must never make a save
// refused, or the player could neither continue that game nor save it again.
TEST(SaveDamage, ValuesPlayReachesAreAccepted) {
  TempWorkdir dir;
  SavedTinyWorld s;
  const Layout& l = s.l;
  struct Edit {
    const char* name;
    std::vector<std::pair<int, long long>> rows;  // game-state slot, value
  };
  const Edit edits[] = {
      // Wuss mode with the Agate Knife and the shield boost adds 2 * 90 to the
      // accumulator every frame the shield is below full and takes back only 25: a
      // thousand frames under fire leave 155000.
      {"shield accumulator after a long fight", {{PLAYER_SLOT_shield_regen, 155000}}},
      // The Agate Knife sets every level to 30 and the hit points to 6; right after a
      // blast at the full charge the circuit is down by the whole cap, (30 + 30) * 50 + 250.
      {"Agate Knife, just fired",
       {{PLAYER_SLOT_charge_level, 30},
        {PLAYER_SLOT_refill_level, 30},
        {PLAYER_SLOT_shield_level, 30},
        {PLAYER_SLOT_shield_hp, 30},
        {PLAYER_SLOT_hp, 6},
        {PLAYER_SLOT_circuit_charge, -3250}}},
      {"extra-life meter full", {{PLAYER_SLOT_life_progress, 87}}},
      {"no Agate Knife", {{PLAYER_SLOT_agate_room, -1}}},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    std::string c = s.content;
    for (auto row : e.rows) PutInt(c, l.Slot(row.first), row.second);
    Gzip(SAVE_PATH, c);
    loading_save = 0;
    OpenSaveFile(SAVE_PATH);
    EXPECT_EQ(loading_save, 1) << save_problem;
    CloseSaveFile();
  }
}

// A final wave of kind-10 monsters drops 5000 to 6000 crystals for every one killed;
// six hundred of them killed and the crystals left lying make more than three million.
TEST(SaveDamage, ASaveWithMillionsOfCrystalsIsAccepted) {
  TempWorkdir dir;
  SavedTinyWorld s;
  const Layout& l = s.l;
  const int extra = 3200000;
  const int total_gems = TinyWorld::kGems + extra;
  std::string head = s.content.substr(0, l.gems);
  std::string gems = s.content.substr(l.gems, l.player - l.gems);
  // Plain values of the game-state record, to be stored again at its new place.
  std::vector<int> state;
  for (int i = 0; i < PLAYER_SLOTS; i++) state.push_back(GetInt(s.content, l.Slot(i)));
  std::vector<int> items;
  for (int i = 0; i < ARTIFACT_COUNT; i++) items.push_back(Plain(s.content, l.artifacts + i));

  std::string c = head;
  PutInt(c, l.gem_count, total_gems);
  c += gems;
  c.resize(c.size() + (size_t)extra * GEM_RECORD_BYTES);
  for (int k = 0; k < extra; k++) {
    size_t at = l.gems + (size_t)(TinyWorld::kGems + k) * GEM_RECORD_BYTES;
    const int record[4] = {251 * 32 + 9, 253 * 32 + 9, 0, 1 + k % 6};
    for (int i = 0; i < 4; i++) PutInt(c, at + SAVED_INT_BYTES * i, record[i]);
  }
  size_t player = c.size();
  c.resize(player + PLAYER_RECORD_BYTES);
  for (int i = 0; i < PLAYER_SLOTS; i++) PutInt(c, player + SAVED_INT_BYTES * i, state[i]);
  for (int i = 0; i < ARTIFACT_COUNT; i++) PutByte(c, player + PLAYER_SLOTS * SAVED_INT_BYTES + i, items[i]);
  // Stored as it stands: the loader reads a file that is not compressed just the same.
  WriteFile(SAVE_PATH, c);
  loading_save = 0;
  OpenSaveFile(SAVE_PATH);
  EXPECT_EQ(loading_save, 1) << save_problem;
  CloseSaveFile();
}

// The five stored bytes of an integer at content position at.
std::string StoredInt(size_t at, int value) {
  unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  std::string b(SAVED_INT_BYTES, '\0');
  for (int i = 0; i < 4; i++) b[i] = (char)(((magnitude >> (8 * i)) ^ SaveKey(at + (size_t)i)) & 255);
  b[4] = (char)(((value < 0 ? 1 : 0) ^ SaveKey(at + 4)) & 255);
  return b;
}

#if defined(__SANITIZE_ADDRESS__)
#define MEMORY_FIGURES_HOLD 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMORY_FIGURES_HOLD 0
#endif
#endif
#ifndef MEMORY_FIGURES_HOLD
#define MEMORY_FIGURES_HOLD 1
#endif

// Writes a save's content as a gzip stream a megabyte at a time, each integer stored
// for its position.
struct ContentStream {
  gzFile out;
  size_t at = 0;
  std::string chunk;
  explicit ContentStream(const char* path) : out(gzopen(path, "wb1")) {}
  void Raw(const std::string& stored) {
    chunk += stored;
    at += stored.size();
    if (chunk.size() >= (1u << 20)) Flush();
  }
  void Int(int value) { Raw(StoredInt(at, value)); }
  void Byte(int value) { Raw(std::string(1, (char)((value ^ SaveKey(at)) & 255))); }
  void Flush() {
    if (!chunk.empty()) {
      EXPECT_EQ(gzwrite(out, chunk.data(), (unsigned)chunk.size()), (int)chunk.size());
    }
    chunk.clear();
  }
  bool Close() {
    Flush();
    return gzclose(out) == Z_OK;
  }
};

// The largest save the limits accept: every room and every door a save may hold, the
// most monsters and the most crystals, continued by the real program (the replay tool,
// a process of its own) and played for a second: its peak memory stays within 256 MiB.
// The small world is its start; the rooms, monsters and crystals added lie where the
// player is not.
TEST(SaveDamage, TheLargestSaveLoadsWithin256MiB) {
  TempWorkdir dir;
  SavedTinyWorld s;
  const Layout& l = s.l;
  ContentStream w(SAVE_PATH);
  ASSERT_NE(w.out, nullptr);
  std::string head = s.content.substr(0, l.entities);
  PutInt(head, SAVE_CELLS_AT - 2 * SAVED_INT_BYTES, MAX_ROOMS);  // the number of rooms
  w.Raw(head);
  for (int r = 3; r < MAX_ROOMS; r++) {
    const int room[ROOM_SLOTS] = {400, 400, 3, 3, -1, 0, 0, 1, MAX_ROOM_DOORS, ROOM_NORMAL, 0};
    for (int v : room) w.Int(v);
    for (int d = 0; d < MAX_ROOM_DOORS; d++)
      for (int v : {401, 400, 402, 400, r % 3}) w.Int(v);
  }
  w.Int(MAX_MONSTERS);  // made
  w.Int(GetInt(s.content, l.killed));
  w.Int(MAX_MONSTERS);
  for (int i = 0; i < MAX_MONSTERS; i++) {
    if (i < TinyWorld::kMonsters) {
      for (int f = 0; f < MONSTER_SLOTS; f++) w.Int(GetInt(s.content, l.monsters + (size_t)(i * MONSTER_SLOTS + f) * SAVED_INT_BYTES));
      continue;
    }
    // In room 2, which the player has not entered.
    for (int v : {(251 + i % 5) * 32 + 16, (258 + (i / 5) % 5) * 32 + 16, 2, i % 10}) w.Int(v);
  }
  w.Int(MAX_GEMS);
  for (int k = 0; k < MAX_GEMS; k++) {
    if (k < TinyWorld::kGems) {
      for (int f = 0; f < GEM_SLOTS; f++) w.Int(GetInt(s.content, l.gems + (size_t)(k * GEM_SLOTS + f) * SAVED_INT_BYTES));
      continue;
    }
    // In room 0 (the player is in room 1), on its open cells.
    for (int v : {(251 + k % 5) * 32 + 9, (251 + (k / 5) % 5) * 32 + 9, 0, 1 + k % 6}) w.Int(v);
  }
  for (int i = 0; i < PLAYER_SLOTS; i++) w.Int(GetInt(s.content, l.Slot(i)));
  for (int i = 0; i < ARTIFACT_COUNT; i++) w.Byte(Plain(s.content, l.artifacts + i));
  // All of MAX_SAVE_BYTES but the doors the three small rooms do not have.
  const size_t rooms = (l.entities - l.rooms) + (size_t)(MAX_ROOMS - 3) * SavedRoomBytes(MAX_ROOM_DOORS);
  EXPECT_EQ(w.at, SaveLayoutOf(rooms, MAX_MONSTERS, MAX_GEMS).end);
  EXPECT_GT(w.at, MAX_SAVE_BYTES - 3 * SavedRoomBytes(MAX_ROOM_DOORS));
  ASSERT_TRUE(w.Close());
  WriteFile("continue.txt", "206\n1 B\n50\ndump continued.json\n");  // Continue, a second of play

  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("stderr.txt", "w", stderr)) _exit(120);
    std::string tool = VANTOREL_BINARY_DIR "/vantorel-replay";
    execl(tool.c_str(), tool.c_str(), "continue.txt", (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << ReadFile("stderr.txt");
  const std::string dump = ReadFile("continued.json");
  EXPECT_NE(dump.find("\"screen\": \"game\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"gem_count\": " + std::to_string(MAX_GEMS)), std::string::npos) << dump;
  if (MEMORY_FIGURES_HOLD) {
    EXPECT_LE(usage.ru_maxrss, 256L * 1024) << "kilobytes";
  }
}

long PeakKilobytes() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Small files that inflate to 600 MB: concatenated gzip members of a megabyte of zeros
// each behind a start that looks like a save. The loader reads no further than the
// records reach, and so does a save made over such a file, which sets it aside; memory
// stays far below what the whole stream would take.
TEST(SaveDamage, AGzipBombIsRefusedWhereItsRecordsEnd) {
  TempWorkdir dir;
  SavedTinyWorld s;
  Gzip("zeros.gz", std::string(1 << 20, '\0'));
  const std::string zeros = ReadFile("zeros.gz");
  std::string claims_gems = s.content.substr(0, s.l.gems);
  PutInt(claims_gems, s.l.gem_count, MAX_GEMS);
  struct Case {
    const char* name;
    std::string start;
    const char* why;
  };
  const Case cases[] = {
      {"a whole save, then zeros", s.content, "follow the game state"},
      {"a save that claims millions of crystals", claims_gems, "crystal's"},
      {"the map turning into zeros", s.content.substr(0, 5000), "cell's room"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gzip(SAVE_PATH, c.start);
    std::string bomb = ReadFile(SAVE_PATH);
    for (int i = 0; i < 600; i++) bomb += zeros;
    ASSERT_LT(bomb.size(), (size_t)2 << 20);
    WriteFile(SAVE_PATH, bomb);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      if (!freopen("/dev/null", "w", stderr)) _exit(120);
      long before = PeakKilobytes();
      OpenSaveFile(SAVE_PATH);
      FILE* f = fopen("result.txt", "w");
      if (!f) _exit(121);
      fprintf(f, "%d %ld\n%s\n", loading_save, PeakKilobytes() - before, save_problem);
      TinyWorld::Build();
      int saved = WriteSaveFile(SAVE_PATH);
      fprintf(f, "%d %ld\n", saved, PeakKilobytes() - before);
      fclose(f);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    FILE* f = fopen("result.txt", "r");
    ASSERT_NE(f, nullptr);
    int loaded = -1, saved = -1;
    long grown = -1, grown_after_save = -1;
    char problem[300] = "";
    ASSERT_EQ(fscanf(f, "%d %ld\n%299[^\n]\n%d %ld", &loaded, &grown, problem, &saved, &grown_after_save), 5);
    fclose(f);
    EXPECT_EQ(loaded, 0);
    EXPECT_NE(std::string(problem).find(c.why), std::string::npos) << problem;
    EXPECT_LT(grown, 64 * 1024) << "kilobytes";
    EXPECT_EQ(saved, 1);
    EXPECT_LT(grown_after_save, 64 * 1024) << "kilobytes";
    EXPECT_TRUE(ReadFile(SAVE_PATH ".damaged") == bomb);
    unlink(SAVE_PATH ".damaged");
  }
}

TEST(SaveDamage, AStreamCutShortIsRefusedWhereverItEnds) {
  TempWorkdir dir;
  SavedTinyWorld s;
  const Layout& l = s.l;
  const size_t cuts[] = {0,
                         1,
                         3,
                         11,
                         SAVE_CELLS_AT,
                         SAVE_CELLS_AT + 1,
                         700001,
                         l.rooms - 1,
                         l.rooms,
                         l.rooms + SavedRoomBytes(0) + 2,  // inside room 0's first door
                         l.entities,
                         l.killed + 2,
                         l.monsters + 7,
                         l.gems,
                         l.player,
                         l.artifacts - 1,
                         l.artifacts + 5,
                         l.end - 1};
  for (size_t cut : cuts) {
    SCOPED_TRACE(testing::Message() << "contents cut at " << cut);
    Gzip(SAVE_PATH, s.content.substr(0, cut));
    ExpectRefused(cut == 0 ? "empty" : "ends inside");
  }
  // The compressed file itself cut short: the data it still yields, or none.
  Gzip(SAVE_PATH, s.content);
  std::string whole = ReadFile(SAVE_PATH);
  for (size_t cut : {(size_t)0, (size_t)5, (size_t)10, (size_t)40, whole.size() / 2, whole.size() - 8,
                     whole.size() - 4, whole.size() - 1}) {
    SCOPED_TRACE(testing::Message() << "file cut at " << cut << " of " << whole.size());
    WriteFile(SAVE_PATH, whole.substr(0, cut));
    ExpectRefused();
  }
}

TEST(SaveDamage, FilesThatAreNotSavesAreRefused) {
  TempWorkdir dir;
  SavedTinyWorld s;
  std::string marker(1, (char)(SAVE_MARKER ^ SAVE_MASK));
  SeedRandom(99);
  std::string garbage = marker;
  for (int i = 0; i < 5000; i++) garbage += (char)(Rand() & 255);
  std::string gzipped = ReadFile(SAVE_PATH);
  struct Case {
    const char* name;
    std::string bytes;
    bool compress;
    const char* why;
  };
  const Case cases[] = {
      {"empty file", "", false, "it is empty"},
      {"gzip of nothing", "", true, "it is empty"},
      // A save cut off right after its gzip header (or inside it) is not an empty one.
      {"gzip header alone", gzipped.substr(0, 10), false, "cut short before its first byte"},
      {"gzip header cut", gzipped.substr(0, 6), false, "cut short before its first byte"},
      {"marker alone", marker, true, "ends inside the map width"},
      {"marker then garbage", garbage, true, ""},
      {"not gzip: marker then garbage", garbage, false, ""},
      {"not gzip: a save cut short", s.content.substr(0, 1000000), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.compress)
      Gzip(SAVE_PATH, c.bytes);
    else
      WriteFile(SAVE_PATH, c.bytes);
    ExpectRefused(c.why);
  }
  // A directory where the save should be.
  unlink(SAVE_PATH);
  ASSERT_EQ(mkdir(SAVE_PATH, 0755), 0);
  loading_save = 0;
  OpenSaveFile(SAVE_PATH);
  EXPECT_TRUE(NothingLoaded());
  EXPECT_TRUE(Exists(SAVE_PATH));
}

// Bytes of the compressed file changed one at a time, each tried in a child process:
// the child loads the save as a continued game would, or refuses it, or stops over a
// wrong marker; it never dies of anything else, and the file stays as it was.
TEST(SaveDamage, ChangedBytesOfTheCompressedFileNeverCrashTheLoader) {
  TempWorkdir dir;
  SavedTinyWorld s;
  Gzip(SAVE_PATH, s.content);
  const std::string whole = ReadFile(SAVE_PATH);
  int loaded = 0, refused = 0, stopped = 0;
  for (int k = 0; k < 48; k++) {
    size_t pos = k < 24 ? (size_t)k : (size_t)((k - 24) * 7919) % whole.size();
    std::string bytes = whole;
    bytes[pos] = (char)(bytes[pos] ^ (1 << (k % 8)) ^ (k >= 24 ? 0x5a : 0));
    WriteFile(SAVE_PATH, bytes);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      if (!freopen("/dev/null", "w", stderr)) _exit(120);
      OpenSaveFile(SAVE_PATH);
      if (!loading_save) _exit(3);
      BuildWorld();
      ResetBosses();
      ResetGameState();
      ReadPlayerState();
      CloseSaveFile();
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "byte " << pos << ": killed by signal " << WTERMSIG(status);
    int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 2 || code == 3) << "byte " << pos << ": exit status " << code;
    loaded += code == 0;
    stopped += code == 2;
    refused += code == 3;
    EXPECT_TRUE(ReadFile(SAVE_PATH) == bytes) << "byte " << pos;
  }
  // Changes to the stored data are caught (the header's time stamp is not data).
  EXPECT_GE(refused, 30) << loaded << " loaded, " << stopped << " stopped";
}

TEST(SaveDamage, AWrongMarkerStopsTheProgramWithStatus2AndLeavesTheFile) {
  TempWorkdir dir;
  SavedTinyWorld s;
  std::string c = s.content;
  PutByte(c, 0, 0x42);
  Gzip(SAVE_PATH, c);
  std::string before = ReadFile(SAVE_PATH);
  EXPECT_EXIT(OpenSaveFile(SAVE_PATH), testing::ExitedWithCode(2),
              "parity byte in error: read 0x42, expected 0xa7\nAborting");
  EXPECT_TRUE(ReadFile(SAVE_PATH) == before);

  // A plain text file is read as it stands: its first byte is not the marker either.
  WriteFile(SAVE_PATH, "hello");
  EXPECT_EXIT(OpenSaveFile(SAVE_PATH), testing::ExitedWithCode(2),
              "read 0x[0-9a-f][0-9a-f], expected 0xa7\nAborting");
  EXPECT_TRUE(ReadFile(SAVE_PATH) == "hello");
}

// "Continue" on a damaged save: a message, no game, back to the menu; the file stays.
TEST(SaveDamage, ContinuingADamagedSaveStartsNoGame) {
  TempWorkdir dir;
  SavedTinyWorld s;
  Gzip(SAVE_PATH, s.content.substr(0, s.l.entities));
  std::string before = ReadFile(SAVE_PATH);
  lives = 0;  // as left by a lost game: no game-over screen may follow
  wuss_mode = 0;
  game_running = 1;
  loading_save = 0;
  StartGame(SAVE_PATH);
  EXPECT_EQ(loading_save, 0);
  EXPECT_EQ(save_damaged, 1);
  EXPECT_EQ(map.tiles, nullptr);
  EXPECT_EQ(monsters, nullptr);
  EXPECT_EQ(GameFrame(), 0);
  EndGame();
  EXPECT_STRNE(screen_mode, "gameover");
  EXPECT_TRUE(ReadFile(SAVE_PATH) == before);
  EXPECT_EQ(SaveFileExists(), 1);
}

}  // namespace
