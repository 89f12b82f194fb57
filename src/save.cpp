// The save file: the scrambled byte and integer primitives, the map record, writing a
// save without ever putting the previous one at risk, and reading one back only after
// every record in it has been checked.
#include "save.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "audio.h"
#include "boss.h"
#include "demon.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"

int save_damaged;
char save_problem[200];
int loading_save;

// Limits of what a save may hold. A real world has 3000 rooms of at most 20x15 cells
// with a few dozen doors each, and well under 200000 monsters. Crystals are another
// matter: every kind-10 monster of the final wave drops 5000 to 6000 of them, and up to
// a quarter of a world's monsters are still alive for the wave to turn one in five of
// them, so a game of ten thousand monsters can leave a few million lying about; the
// limit leaves room for several times that. The limits keep a hostile file from making
// us allocate without end.
static const int MAX_MONSTERS = 1000000;
static const int MAX_GEMS = 1 << 24;
// The largest save the limits allow (about 360 MiB): the marker, the map's four
// figures and its cells, every room with its most doors (MAX_ROOM_DOORS), the monster
// counters and records, the crystals, the game state. No file is read past it.
static const size_t MAX_SAVE_BYTES =
    1 + 4 * SAVED_INT_BYTES + (size_t)MAP_CELLS * MAP_CELLS * (1 + SAVED_INT_BYTES) +
    (size_t)MAX_ROOMS * (ROOM_RECORD_BYTES + MAX_ROOM_DOORS * DOOR_RECORD_BYTES) + 3 * SAVED_INT_BYTES +
    (size_t)MAX_MONSTERS * MONSTER_RECORD_BYTES + SAVED_INT_BYTES + (size_t)MAX_GEMS * GEM_RECORD_BYTES +
    PLAYER_RECORD_BYTES;

// ---------------------------------------------------------------- the map record

void WriteMap() {
  WriteInt(map.w);
  WriteInt(map.h);
  WriteInt(map.total_rooms);
  WriteInt(room_table.final_room);
  int cells = map.w * map.h;
  for (int i = 0; i < cells && map.tiles && map.room_ids; i++) {
    WriteByte(map.tiles[i]);
    WriteInt(map.room_ids[i]);
    if (i % 7447 == 7446) ShowSaving(0, (float)i / (float)cells);
  }
  int total = map.total_rooms;
  if (total > MAX_ROOMS) total = MAX_ROOMS;
  for (int i = 0; i < total; i++) {
    WriteRoom(rooms[i]);
    if (i % 85 == 84) ShowSaving(1, (float)i / (float)total);
  }
}

void ReadMap() {
  int w = ReadInt();
  int h = ReadInt();
  int total = ReadInt();
  int final_room = ReadInt();

  // The world is rebuilt from nothing: doors of an earlier world are freed and every
  // record emptied, so rooms the file does not hold read as unvisited and doorless.
  MapFreeDoors();
  memset(rooms, 0, sizeof(Room) * MAX_ROOMS);
  room_table.room_count = 0;
  map.total_rooms = 0;
  // OpenSaveFile has checked all this; the guard only keeps a reader called on
  // anything else inside the arrays.
  if (w != map.w || h != map.h || !map.tiles || !map.room_ids || total < 0 || total > MAX_ROOMS)
    return;
  map.total_rooms = total;
  room_table.room_count = total;
  room_table.final_room = final_room;

  int cells = w * h;
  for (int i = 0; i < cells; i++) {
    map.tiles[i] = (unsigned char)ReadByte();
    // OpenSaveFile has checked the ids (-1 .. total - 1); one that is not would be
    // narrowed into another room's number, so it is taken as no room instead.
    int id = ReadInt();
    map.room_ids[i] = (int16_t)(id >= -1 && id < total ? id : -1);
    if (i % 7447 == 7446) ShowLoading(0, (float)i / (float)cells);
  }
  ShowLoading(0, 1);
  for (int i = 0; i < total; i++) {
    ReadRoom(rooms[i]);
    if (i % 85 == 84) ShowLoading(1, (float)i / (float)total);
  }
  ShowLoading(1, 1);
}

// ---------------------------------------------------------------- checking a save

// What the check learned that loading needs before the game-state record is read.
struct SaveFacts {
  int boss_progress;
  int wuss_mode;
};

// Walks the save record by record as it is decompressed, like the readers, and stops at
// the first value a reader could not safely use: the file is never read further than
// its records reach, so memory stays within what a sound save of that size needs.
struct Checker {
  gzFile file;
  unsigned char* bytes;  // what was decompressed so far
  size_t size, cap;
  size_t pos;            // the next byte to check
  int ended;             // the stream has nothing more
  char stream_error[120];
  char* why;
  size_t why_size;
};

static int Fail(Checker& c, size_t at, const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  snprintf(c.why, c.why_size, "%s (at byte %zu)", text, at);
  return 0;
}

// Makes at least `need` bytes from pos on available, decompressing more as needed.
// Returns 0 when the stream ends first (or fails, or outgrows any save).
static int Fill(Checker& c, size_t need) {
  while (c.size - c.pos < need && !c.ended) {
    if (c.size >= MAX_SAVE_BYTES) {
      snprintf(c.stream_error, sizeof c.stream_error, "it holds more than %zu bytes, more than any save",
               MAX_SAVE_BYTES);
      c.ended = 1;
      break;
    }
    if (c.size == c.cap) {
      size_t grown_cap = c.cap ? c.cap * 2 : (size_t)1 << 16;
      unsigned char* grown = (unsigned char*)realloc(c.bytes, grown_cap);
      if (!grown) {
        snprintf(c.stream_error, sizeof c.stream_error, "there is not enough memory to read it");
        c.ended = 1;
        break;
      }
      c.bytes = grown;
      c.cap = grown_cap;
    }
    size_t want = c.cap - c.size;
    if (want > ((size_t)1 << 16)) want = (size_t)1 << 16;
    int got = gzread(c.file, c.bytes + c.size, (unsigned)want);
    if (got < 0) {
      int code;
      const char* message = gzerror(c.file, &code);
      snprintf(c.stream_error, sizeof c.stream_error, "it cannot be decompressed: %s",
               message ? message : "read error");
      c.ended = 1;
    } else if (got == 0) {
      c.ended = 1;
    } else {
      c.size += (size_t)got;
    }
  }
  return c.size - c.pos >= need;
}

// The stream stopped short of a record: a failure of the stream itself says so.
static int Short(Checker& c, const char* what) {
  if (c.stream_error[0]) {
    snprintf(c.why, c.why_size, "%s", c.stream_error);
    return 0;
  }
  return Fail(c, c.pos, "the file ends inside %s", what);
}

static int CheckByte(Checker& c, const char* what, int lo, int hi, int* out) {
  if (!Fill(c, 1)) return Short(c, what);
  int v = (c.bytes[c.pos] ^ SaveKey(c.pos)) & 255;
  if (v < lo || v > hi) return Fail(c, c.pos, "%s is %d, not in %d..%d", what, v, lo, hi);
  c.pos++;
  if (out) *out = v;
  return 1;
}

// Only what the writer produces passes: a sign byte of 0 or 1, no negative zero and
// no magnitude beyond what an int holds.
static int CheckInt(Checker& c, const char* what, int lo, int hi, int* out) {
  size_t at = c.pos;
  if (!Fill(c, 5)) return Short(c, what);
  unsigned magnitude = 0;
  for (int i = 0; i < 4; i++) magnitude |= (unsigned)((c.bytes[c.pos + i] ^ SaveKey(c.pos + i)) & 255) << (8 * i);
  int sign = (c.bytes[c.pos + 4] ^ SaveKey(c.pos + 4)) & 255;
  if (sign > 1 || (sign == 0 && magnitude > 0x7fffffffu) || (sign == 1 && (magnitude == 0 || magnitude > 0x80000000u)))
    return Fail(c, at, "%s is not a stored integer", what);
  c.pos += 5;
  int v = (int)(sign ? 0u - magnitude : magnitude);
  if (v < lo || v > hi) return Fail(c, at, "%s is %d, not in %d..%d", what, v, lo, hi);
  if (out) *out = v;
  return 1;
}

// The records' checks come from their field tables: each saved field in order, held to
// its range, under the field's own name (so that later bounds can use it).
#define SAVED_ROOMS saved_rooms
#define CHECK_FIELD(name, lo, hi, what) \
  int name;                             \
  size_t name##_at = c.pos;             \
  (void)name##_at;                      \
  if (!CheckInt(c, what, lo, hi, &name)) return 0;
#define CHECK_AS_SAVED(name, lo, hi, what) CHECK_FIELD(name, lo, hi, what)
#define CHECK_AS_SELF(name, lo, hi, what) CHECK_FIELD(name, lo, hi, what)
#define CHECK_AS_AT_RESPAWN_X(name, lo, hi, what) CHECK_FIELD(name, lo, hi, what)
#define CHECK_AS_AT_RESPAWN_Y(name, lo, hi, what) CHECK_FIELD(name, lo, hi, what)
#define CHECK_AS_DOOR_LIST(name, lo, hi, what) CHECK_FIELD(name, lo, hi, what)
#define CHECK_AS_ROOM_KIND(name, lo, hi, what) \
  CHECK_FIELD(name, lo, hi, what)              \
  if (name == 1) return Fail(c, name##_at, "a room's kind is 1, which no room has");
#define CHECK_AS_NOT_SAVED(name, lo, hi, what)
#define CHECK_WORLD(type, name, start, saved, lo, hi, what) CHECK_AS_##saved(name, lo, hi, what)
#define CHECK_ENTITY(type, name, saved, lo, hi, what) CHECK_AS_##saved(name, lo, hi, what)
#define CHECK_PLAYER(name, start, reset, saved, lo, hi, what) CHECK_AS_##saved(name, lo, hi, what)

static int CheckDoor(Checker& c, int saved_rooms) {
  DOOR_FIELDS(CHECK_WORLD)
  return 1;
}

static int CheckRoom(Checker& c, int saved_rooms) {
  ROOM_FIELDS(CHECK_WORLD)
  for (int k = 0; k < door_count; k++)
    if (!CheckDoor(c, saved_rooms)) return 0;
  return 1;
}

static int CheckMonster(Checker& c, int saved_rooms) {
  MONSTER_FIELDS(CHECK_ENTITY)
  return 1;
}

static int CheckGem(Checker& c, int saved_rooms) {
  GEM_FIELDS(CHECK_ENTITY)
  return 1;
}

static int CheckMap(Checker& c, int* total_rooms) {
  int total, unused;
  if (!CheckInt(c, "the map width", MAP_CELLS, MAP_CELLS, &unused) ||
      !CheckInt(c, "the map height", MAP_CELLS, MAP_CELLS, &unused) ||
      !CheckInt(c, "the number of rooms", 1, MAX_ROOMS, &total) ||
      !CheckInt(c, "the final room", 0, total - 1, &unused))
    return 0;
  for (int i = 0; i < MAP_CELLS * MAP_CELLS; i++) {
    if (!CheckByte(c, "a tile code", 0, TILE_CODES - 1, nullptr) ||
        !CheckInt(c, "a cell's room", -1, total - 1, nullptr))
      return 0;
  }
  for (int i = 0; i < total; i++)
    if (!CheckRoom(c, total)) return 0;
  *total_rooms = total;
  return 1;
}

static int CheckEntities(Checker& c, int total_rooms) {
  int n;
  if (!CheckInt(c, "the number of monsters made", 0, MAX_MONSTERS, nullptr) ||
      !CheckInt(c, "the number of monsters killed", 0, MAX_MONSTERS, nullptr) ||
      !CheckInt(c, "the number of monsters", 0, MAX_MONSTERS, &n))
    return 0;
  for (int i = 0; i < n; i++)
    if (!CheckMonster(c, total_rooms)) return 0;
  if (!CheckInt(c, "the number of crystals", 0, MAX_GEMS, &n)) return 0;
  for (int i = 0; i < n; i++)
    if (!CheckGem(c, total_rooms)) return 0;
  return 1;
}

// The game state: values other code divides by or indexes with are held to what play
// can produce.
static int CheckPlayer(Checker& c, int saved_rooms, SaveFacts* facts) {
  PLAYER_FIELDS(CHECK_PLAYER)
  int circuit_max = CircuitMaxFor(charge_level, refill_level);
  if (circuit_charge < -circuit_max || circuit_charge > circuit_max)
    return Fail(c, circuit_charge_at, "the circuit charge %d is beyond its maximum %d", circuit_charge,
                circuit_max);
  facts->boss_progress = boss_progress;
  facts->wuss_mode = wuss_mode;
  for (int i = 0; i < ARTIFACT_COUNT; i++)
    if (!CheckByte(c, "an item flag", 0, 1, nullptr)) return 0;
  return 1;
}

// The whole file after its marker. Returns 1 when every reader will find what it
// expects, and nothing follows the last record.
static int CheckSave(Checker& c, SaveFacts* facts) {
  c.pos = 1;
  int total_rooms = 0;
  if (!CheckMap(c, &total_rooms) || !CheckEntities(c, total_rooms) || !CheckPlayer(c, total_rooms, facts))
    return 0;
  if (Fill(c, 1)) return Fail(c, c.pos, "bytes follow the game state that no record holds");
  if (c.stream_error[0]) return Short(c, "the end");
  return 1;
}

// ---------------------------------------------------------------- files

// Opens the save at path and checks it as it is decompressed (a file that is not gzip
// is taken as it is). *first is its first content byte, -1 when it has none. Returns 1
// for a sound save; its contents are then in *out when out is given (the caller frees
// them). Otherwise why says what is wrong.
static int ReadCheckedSave(const char* path, int* first, unsigned char** out, size_t* out_size, SaveFacts* facts,
                           char* why, size_t why_size) {
  *first = -1;
  errno = 0;
  Checker c = {};
  c.why = why;
  c.why_size = why_size;
  c.file = gzopen(path, "rb");
  if (!c.file) {
    snprintf(why, why_size, "it cannot be opened: %s", errno ? strerror(errno) : "out of memory");
    return 0;
  }
  int ok = 0;
  if (!Fill(c, 1)) {
    if (c.stream_error[0])
      snprintf(why, why_size, "%s", c.stream_error);
    else
      snprintf(why, why_size, "it is empty");
  } else {
    *first = (c.bytes[0] ^ SaveKey(0)) & 255;
    if (*first != SAVE_MARKER)
      snprintf(why, why_size, "its first byte is not the marker");
    else
      ok = CheckSave(c, facts);
  }
  if (gzclose(c.file) != Z_OK && ok) {
    snprintf(why, why_size, "it cannot be decompressed to its end");
    ok = 0;
  }
  if (ok && out) {
    *out = c.bytes;
    *out_size = c.pos;
  } else {
    free(c.bytes);
  }
  return ok;
}

// Whether the file at path is a save that would load. A wrong marker counts as a bad
// file here; only OpenSaveFile ends the program over it.
static int SaveIsSound(const char* path, char* why, size_t why_size) {
  int first;
  SaveFacts facts;
  return ReadCheckedSave(path, &first, nullptr, nullptr, &facts, why, why_size);
}

static std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file's contents on the disk before it takes the save's name, so a crash right
// after the rename cannot leave an empty save behind.
static int SyncFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  int ok = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return ok;
}

static void SyncDirectory(const std::string& path) {
  int fd = open(DirectoryOf(path).c_str(), O_RDONLY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A file at path that would not load is never replaced: it is renamed to a name of its
// own first. A sound save there is simply the one the new save replaces.
static int KeepDamagedSave(const std::string& path, char* why, size_t why_size) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return 1;
    snprintf(why, why_size, "%s cannot be examined: %s", path.c_str(), strerror(errno));
    return 0;
  }
  if (!S_ISREG(st.st_mode)) {
    snprintf(why, why_size, "%s is not a plain file", path.c_str());
    return 0;
  }
  char problem[200];
  if (SaveIsSound(path.c_str(), problem, sizeof problem)) return 1;
  for (int n = 1; n <= 99; n++) {
    std::string aside = path + ".damaged";
    if (n > 1) aside += "." + std::to_string(n);
    if (lstat(aside.c_str(), &st) == 0 || errno != ENOENT) continue;
    if (rename(path.c_str(), aside.c_str()) != 0) break;
    fprintf(stderr, "vantorel: %s would not load (%s); it was kept as %s\n", path.c_str(), problem,
            aside.c_str());
    return 1;
  }
  snprintf(why, why_size, "%s would not load and could not be moved aside", path.c_str());
  return 0;
}

int WriteSaveFile(const char* path) {
  HaltAllChannels();
  save_counter = 0;
  if (!path || !path[0]) return 0;
  // A save that is a link to a file elsewhere is replaced where it really lies, so
  // the link stays.
  std::string target = path;
  if (char* real = realpath(path, nullptr)) {
    target = real;
    free(real);
  }
  std::string temp = target + ".tmp";
  char why[240] = "";

  int ok = BeginSaveStream(temp.c_str());
  if (!ok) {
    snprintf(why, sizeof why, "%s cannot be created: %s", temp.c_str(), strerror(errno));
  } else {
    WriteByte(SAVE_MARKER);
    WriteMap();
    WriteEntities();
    WritePlayerState();
    ok = EndSaveStream();
    if (!ok) snprintf(why, sizeof why, "writing %s failed", temp.c_str());
  }
  if (ok && !SyncFile(temp)) {
    snprintf(why, sizeof why, "%s could not be flushed to the disk", temp.c_str());
    ok = 0;
  }
  // The new file must load before it may replace anything.
  if (ok) {
    char problem[200];
    if (!SaveIsSound(temp.c_str(), problem, sizeof problem)) {
      snprintf(why, sizeof why, "the new save would not load: %s", problem);
      ok = 0;
    }
  }
  if (ok) ok = KeepDamagedSave(target, why, sizeof why);
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    snprintf(why, sizeof why, "%s cannot be replaced: %s", path, strerror(errno));
    ok = 0;
  }
  if (!ok) {
    unlink(temp.c_str());
    fprintf(stderr, "vantorel: the game was not saved (%s); %s was left as it was\n", why, path);
    return 0;
  }
  SyncDirectory(target);
  if (!PlatformKeepSave(target.c_str())) {
    fprintf(stderr, "vantorel: the game was not saved (the save could not be kept); %s was left as it was\n", path);
    return 0;
  }
  return 1;
}

void ResetSave() {
  AbandonSaveStream();
  CloseSaveFile();
  save_damaged = 0;
  save_problem[0] = 0;
  loading_save = 0;
}

int SaveGame() {
  ShowSaving(0, 0);
  return WriteSaveFile(PlatformSaveFile());
}

static void Damaged(const char* path, const char* why) {
  save_damaged = 1;
  snprintf(save_problem, sizeof save_problem, "%s", why);
  fprintf(stderr, "vantorel: the saved game %s is damaged and was not loaded: %s. The file was left as it is.\n",
          path, why);
}

void OpenSaveFile(const char* path) {
  CloseSaveFile();
  save_counter = 0;
  save_damaged = 0;
  save_problem[0] = 0;
  char why[200] = "";
  unsigned char* bytes = nullptr;
  size_t size = 0;
  int first;
  SaveFacts facts;
  int sound = ReadCheckedSave(path, &first, &bytes, &size, &facts, why, sizeof why);
  // The marker is judged on the first byte alone, as the stream delivers it.
  if (first >= 0 && first != SAVE_MARKER) {
    fprintf(stderr, "Save file parity byte in error: read 0x%02x, expected 0x%02x\n", first, SAVE_MARKER);
    fprintf(stderr, "Aborting.\n");
    exit(2);
  }
  if (!sound) {
    Damaged(path, why);
    return;
  }
  AdoptLoadStream(bytes, size);
  ReadByte();  // the marker
  loading_save = 1;
  // The monsters are rebuilt before the game state is read; they are made for the
  // saved game's mode and strengthened for its beaten bosses, not the last game's.
  boss_progress = facts.boss_progress;
  wuss_mode = facts.wuss_mode;
}

int SaveFileExists() {
  // A directory, a device or a pipe under the name is no save (and opening a pipe
  // would wait for a writer).
  struct stat st;
  if (stat(PlatformSaveFile(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  FILE* f = fopen(PlatformSaveFile(), "rb");
  if (!f) return 0;
  fclose(f);
  return 1;
}

void ShowDamagedSave() {
  DrawText(56, 148, "The saved game is damaged.", 255);
  DrawText(48, 160, "The file was left untouched.", 255);
  PresentScreen();
  PlatformSleep(3000);
  ClearDirections();
}
