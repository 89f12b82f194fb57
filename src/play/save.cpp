// The save file: the scrambled byte and integer primitives, the map record, writing a
// save without ever putting the previous one at risk, and reading one back only after
// every record in it has been checked.
#include "save.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "audio.h"
#include "boss.h"
#include "demon.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "state.h"

SaveState save_state;
// The save folder's lock: its open file, kept for the life of the program (a new game
// or a reset keeps holding it).
struct SaveLockState {
  int lock_fd = -1;
};
static SaveLockState save_lock_state;
// A file's bytes, a block at a time, for its fingerprint.
struct SaveScratch {
  unsigned char block[1 << 16] = {};
};
static SaveScratch save_scratch;

// ---------------------------------------------------------------- the map record

void WriteMap() {
  WriteInt(map.w);
  WriteInt(map.h);
  WriteInt(map.total_rooms);
  WriteInt(room_table.final_room);
  int cells = map.w * map.h;
  // A row of cells at a time (the map is MAP_CELLS wide): a tile byte and a room integer
  // each, scrambled in place.
  unsigned char* row = nullptr;
  size_t at = 0;
  for (int i = 0; i < cells && map.tiles && map.room_ids; i++) {
    if (i % MAP_CELLS == 0) {
      int left = cells - i < MAP_CELLS ? cells - i : MAP_CELLS;
      at = (unsigned)save_counter;
      row = WriteRaw((size_t)left * SAVE_CELL_BYTES);
    }
    if (row) {
      int id = map.room_ids[i];
      unsigned magnitude = id < 0 ? 0u - (unsigned)id : (unsigned)id;
      unsigned char* cell = row + (i % MAP_CELLS) * SAVE_CELL_BYTES;
      size_t pos = at + (size_t)(i % MAP_CELLS) * SAVE_CELL_BYTES;
      cell[0] = (unsigned char)(map.tiles[i] ^ SaveKey(pos));
      for (int k = 0; k < 4; k++) cell[1 + k] = (unsigned char)((magnitude >> (8 * k)) ^ SaveKey(pos + 1 + k));
      cell[5] = (unsigned char)((id < 0 ? 1 : 0) ^ SaveKey(pos + 5));
    }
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
  // A row of cells at a time (w is MAP_CELLS), unscrambled at once: a tile byte and a
  // room integer each. The progress steps of a row's cells (every 7447th cell) follow it.
  std::vector<unsigned char> row;
  const size_t row_bytes = (size_t)w * SAVE_CELL_BYTES;
  // OpenSaveFile has checked the ids (-1 .. total - 1); one that is not would be narrowed
  // into another room's number, so it is taken as no room instead.
  const unsigned rooms_and_none = (unsigned)total;
  for (int y = 0, step = 7446; y < h; y++) {
    size_t at = (unsigned)save_counter;
    const unsigned char* stored = ReadRaw(row_bytes);
    unsigned char* tiles = map.tiles + (size_t)y * w;
    int16_t* ids = map.room_ids + (size_t)y * w;
    if (stored) {
      const unsigned char* cell = UnscrambledRow(stored, at, row_bytes, row);
      for (int x = 0; x < w; x++, cell += SAVE_CELL_BYTES) {
        tiles[x] = cell[0];
        unsigned magnitude = cell[1] | (unsigned)cell[2] << 8 | (unsigned)cell[3] << 16 | (unsigned)cell[4] << 24;
        int id = (int)(cell[5] ? 0u - magnitude : magnitude);
        ids[x] = (int16_t)((unsigned)(id + 1) <= rooms_and_none ? id : -1);
      }
    } else {
      // The file ends before this row: cells of tile 0 and room 0.
      for (int x = 0; x < w; x++) {
        tiles[x] = 0;
        ids[x] = (int16_t)(1u <= rooms_and_none ? 0 : -1);
      }
    }
    for (int row_end = (y + 1) * w; step < row_end; step += 7447) ShowLoading(0, (float)step / (float)cells);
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
  int cut;               // ... because the compressed file stops inside its stream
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
static int FillMore(Checker& c, size_t need) {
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
    if (want > ((size_t)1 << 20)) want = (size_t)1 << 20;
    int got = gzread(c.file, c.bytes + c.size, (unsigned)want);
    if (got < 0) {
      int code;
      const char* message = gzerror(c.file, &code);
      snprintf(c.stream_error, sizeof c.stream_error, "it cannot be decompressed: %s",
               message ? message : "read error");
      c.ended = 1;
    } else if (got == 0) {
      int code;
      gzerror(c.file, &code);
      c.cut = code == Z_BUF_ERROR;
      c.ended = 1;
    } else {
      c.size += (size_t)got;
    }
  }
  return c.size - c.pos >= need;
}

static inline int Fill(Checker& c, size_t need) { return c.size - c.pos >= need || FillMore(c, need); }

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
static __attribute__((noinline)) int NotAnInt(Checker& c, size_t at, const char* what) {
  return Fail(c, at, "%s is not a stored integer", what);
}

static __attribute__((noinline)) int OutOfRange(Checker& c, size_t at, const char* what, int v, int lo, int hi) {
  return Fail(c, at, "%s is %d, not in %d..%d", what, v, lo, hi);
}

// (Inline: a save holds a hundred thousand of them besides its cells.)
static inline __attribute__((always_inline)) int CheckInt(Checker& c, const char* what, int lo, int hi, int* out) {
  if (!Fill(c, SAVED_INT_BYTES)) return Short(c, what);
  const size_t at = c.pos;
  const unsigned char* p = c.bytes + at;
  unsigned magnitude, sign;
  UnscrambleInt(p, at, &magnitude, &sign);
  if (sign > 1 || (sign == 0 && magnitude > 0x7fffffffu) || (sign == 1 && (magnitude == 0 || magnitude > 0x80000000u)))
    return NotAnInt(c, at, what);
  int v = (int)(sign ? 0u - magnitude : magnitude);
  if (v < lo || v > hi) return OutOfRange(c, at, what, v, lo, hi);
  c.pos += SAVED_INT_BYTES;
  if (out) *out = v;
  return 1;
}

// The records' checks come from their field tables: each saved field in order, held to
// its range, under the field's own name (so that later bounds can use it).
#define SAVED_ROOMS saved_rooms
#define CHECK_FIELD(name, lo, hi, what) \
  int name = 0;                         \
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

// The common case of a cell at once: its six bytes there, a tile code, and a room
// stored as the writer stores -1 .. total - 1. Passes it and returns 1, else leaves pos.
// A row of cells at once, the common case: its bytes there, every tile a tile code and
// every room stored as the writer stores -1 .. total - 1. Passes it and returns 1, else
// leaves pos where it was.
static int RowIsSound(Checker& c, int total, std::vector<unsigned char>& row) {
  const size_t bytes = MAP_CELLS * SAVE_CELL_BYTES;
  if (!Fill(c, bytes)) return 0;
  const unsigned char* p = UnscrambledRow(c.bytes + c.pos, c.pos, bytes, row);
  static_assert(MAX_ROOMS <= 65536, "a room number fits the magnitude's two low bytes");
  for (const unsigned char* end = p + bytes; p < end; p += SAVE_CELL_BYTES) {
    // The magnitude as its two low bytes and whether the high two are clear.
    unsigned low = p[1] | (unsigned)p[2] << 8, high = p[3] | p[4], sign = p[5];
    if (p[0] >= TILE_CODES || high != 0) return 0;
    if (sign == 0 ? low >= (unsigned)total : (sign != 1 || low != 1)) return 0;
  }
  c.pos += bytes;
  return 1;
}

static int CheckMap(Checker& c, int* total_rooms) {
  int total = 0, unused = 0;
  if (!CheckInt(c, "the map width", MAP_CELLS, MAP_CELLS, &unused) ||
      !CheckInt(c, "the map height", MAP_CELLS, MAP_CELLS, &unused) ||
      !CheckInt(c, "the number of rooms", 1, MAX_ROOMS, &total) ||
      !CheckInt(c, "the final room", 0, total - 1, &unused))
    return 0;
  std::vector<unsigned char> row;
  for (int y = 0; y < MAP_CELLS; y++) {
    if (RowIsSound(c, total, row)) continue;
    // The checks one by one, to say what is wrong.
    for (int x = 0; x < MAP_CELLS; x++)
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
  int n = 0;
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

// Whether content (a whole save's, decompressed) would load; why says what is wrong.
static int ContentIsSound(const unsigned char* content, size_t size, char* why, size_t why_size) {
  Checker c = {};
  c.bytes = (unsigned char*)content;  // only read
  c.size = c.cap = size;
  c.ended = 1;
  c.why = why;
  c.why_size = why_size;
  if (size == 0 || ((content[0] ^ SaveKey(0)) & 255) != SAVE_MARKER) {
    snprintf(why, why_size, "its first byte is not the marker");
    return 0;
  }
  SaveFacts facts;
  return CheckSave(c, &facts);
}

// ---------------------------------------------------------------- files

// The file's length and the CRC-32 of its bytes as they lie on the disk; 0 when it
// cannot be read.
static int FileFingerprint(const std::string& path, size_t* size, unsigned long* crc) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  unsigned char (&block)[1 << 16] = save_scratch.block;
  *crc = crc32(0L, Z_NULL, 0);
  *size = 0;
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return n == 0;
    }
    *crc = crc32(*crc, block, (uInt)n);
    *size += (size_t)n;
  }
}

static auto& sound_file = save_state.sound_file;

static void RememberSound(size_t size, unsigned long crc) {
  sound_file.known = 1;
  sound_file.size = size;
  sound_file.crc = crc;
}

static int KnownSound(const std::string& path) {
  size_t size;
  unsigned long crc;
  return sound_file.known && FileFingerprint(path, &size, &crc) && size == sound_file.size && crc == sound_file.crc;
}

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
  gzbuffer(c.file, 1 << 16);
  int ok = 0;
  if (!Fill(c, 1)) {
    if (c.stream_error[0])
      snprintf(why, why_size, "%s", c.stream_error);
    else if (c.cut)
      snprintf(why, why_size, "it is cut short before its first byte");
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
  size_t file_size;
  unsigned long file_crc;
  if (ok && FileFingerprint(path, &file_size, &file_crc)) RememberSound(file_size, file_crc);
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

// The file on the disk holds exactly the bytes the compressor gave: its length and the
// CRC-32 of its bytes as they were written.
static int FileIsAsWritten(const std::string& path) {
  size_t size, got_size;
  unsigned long crc, got_crc;
  SaveStreamFile(&size, &crc);
  return FileFingerprint(path, &got_size, &got_crc) && got_size == size && got_crc == crc;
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
  if (KnownSound(path)) return 1;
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

// ---------------------------------------------------------------- one game per folder

// The new save is written under a name of this process's own, so that two games never
// write, or remove, each other's file.
static std::string TempNameFor(const std::string& target) { return target + ".tmp." + std::to_string((long)getpid()); }

#ifndef __EMSCRIPTEN__
// (The browser build has one page per save store; its tabs are kept apart there.)
static std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process that wrote "NAME.tmp.PID" is gone (a temporary of a live one is its own
// business); "NAME.tmp" is what games before per-process names left.
static int IsStaleTemp(const std::string& entry, const std::string& base) {
  std::string prefix = base + ".tmp";
  if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
  if (entry.size() == prefix.size()) return 1;
  if (entry[prefix.size()] != '.' || entry.size() == prefix.size() + 1 || entry.size() > prefix.size() + 10) return 0;
  long pid = 0;
  for (size_t i = prefix.size() + 1; i < entry.size(); i++) {
    if (entry[i] < '0' || entry[i] > '9') return 0;
    pid = pid * 10 + (entry[i] - '0');
  }
  if (pid <= 0 || pid == (long)getpid()) return pid > 0;
  return kill((pid_t)pid, 0) != 0 && errno == ESRCH;
}

static void RemoveStaleTemps(const std::string& save) {
  std::string folder = DirectoryOf(save), base = BaseNameOf(save);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (!IsStaleTemp(name, base)) continue;
    std::string path = folder + "/" + name;
    struct stat st;
    // Files and links only: a folder under such a name is not ours to clear.
    if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(path.c_str()) == 0)
      fprintf(stderr, "vantorel: removed %s, left by a save that did not finish\n", path.c_str());
  }
  closedir(dir);
}

static int& lock_fd = save_lock_state.lock_fd;

static int HoldsLockAt(const std::string& lock_path) {
  struct stat held, there;
  return lock_fd >= 0 && fstat(lock_fd, &held) == 0 && stat(lock_path.c_str(), &there) == 0 &&
         held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

#endif

void ClaimSaveFolder() {
  save_in_use = 0;
#ifdef __EMSCRIPTEN__
  // The same file as elsewhere, so that a replay leaves the same files on every build;
  // the page keeps its tabs apart itself.
  int fd = open((std::string(PlatformSaveFile()) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
#else
  std::string save = PlatformSaveFile();
  std::string lock_path = save + ".lock";
  if (HoldsLockAt(lock_path)) return;
  if (lock_fd >= 0) close(lock_fd);  // a folder of an earlier run in this process
  lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder where the lock cannot even be made cannot hold a save either: saving
  // says so itself.
  if (lock_fd < 0) return;
  if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      save_in_use = 1;
      fprintf(stderr, "vantorel: %s is in use by another vantorel; this game will not be saved\n", save.c_str());
    }
    close(lock_fd);
    lock_fd = -1;
    return;
  }
  RemoveStaleTemps(save);
  if (char* real = realpath(save.c_str(), nullptr)) {
    if (save != real) RemoveStaleTemps(real);
    free(real);
  }
#endif
}

// ---------------------------------------------------------------- writing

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
  std::string temp = TempNameFor(target);
  char why[240] = "";

  int ok = BeginSaveStream(temp.c_str());
  if (!ok) {
    snprintf(why, sizeof why, "%s cannot be created: %s", temp.c_str(), strerror(errno));
  } else {
    WriteByte(SAVE_MARKER);
    WriteMap();
    WriteEntities();
    WritePlayerState();
    // The new save must load before it may replace anything: its content is checked
    // as the loader would check the file, before it is compressed.
    const unsigned char* content;
    size_t size;
    char problem[200];
    if (!SaveStreamContent(&content, &size)) {
      snprintf(why, sizeof why, "there is not enough memory to write it");
      ok = 0;
    } else if (!ContentIsSound(content, size, problem, sizeof problem)) {
      snprintf(why, sizeof why, "the new save would not load: %s", problem);
      ok = 0;
    }
    if (!ok) {
      AbandonSaveStream();
    } else if (!EndSaveStream()) {
      snprintf(why, sizeof why, "writing %s failed", temp.c_str());
      ok = 0;
    }
  }
  if (ok && !SyncFile(temp)) {
    snprintf(why, sizeof why, "%s could not be flushed to the disk", temp.c_str());
    ok = 0;
  }
  if (ok && !FileIsAsWritten(temp)) {
    snprintf(why, sizeof why, "%s does not read back as it was written", temp.c_str());
    ok = 0;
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
  size_t size;
  unsigned long crc;
  SaveStreamFile(&size, &crc);
  RememberSound(size, crc);
  return 1;
}

void ResetSave() {
  AbandonSaveStream();
  CloseSaveFile();
  ResetState(save_state);
}

int SaveGame() {
  if (save_in_use) return 0;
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
