// The save file "SaveFile.sav": a gzip stream of scrambled bytes holding the marker,
// the map, the entities and the game state, each written by its own module through
// the primitives below.
#ifndef VANTOREL_SAVE_H
#define VANTOREL_SAVE_H

#include <stddef.h>

#include "demon.h"
#include "mapgen.h"
#include "player.h"
#include "record.h"

struct Room;

// ---------------------------------------------------------------- the layout
// Where each part of a save begins, from the records' field tables and the counts the
// file holds: the marker byte, the map's four figures, its cells (a tile byte and a
// room integer each), the rooms with their doors, the three monster counters, the
// monsters, the crystal count, the crystals, the game state with its item flags.
enum { SAVE_MAP_FIGURES = 4, SAVE_MONSTER_COUNTERS = 3 };
constexpr size_t SAVE_CELL_BYTES = 1 + SAVED_INT_BYTES;
constexpr size_t SAVE_CELLS_AT = 1 + SAVE_MAP_FIGURES * SAVED_INT_BYTES;
constexpr size_t SAVE_ROOMS_AT = SAVE_CELLS_AT + (size_t)MAP_CELLS * MAP_CELLS * SAVE_CELL_BYTES;

struct SaveLayout {
  size_t rooms;          // the first room record
  size_t entities;       // the monster counters: made, killed, then the number saved
  size_t killed;
  size_t monster_count;
  size_t monsters;       // the first monster record
  size_t gem_count;
  size_t gems;           // the first crystal record
  size_t player;         // the game-state record
  size_t artifacts;      // its item flags
  size_t end;
  // A saved field of the game-state record (PLAYER_SLOT_<name>).
  constexpr size_t Slot(int slot) const { return player + SAVED_INT_BYTES * (size_t)slot; }
};

// A room record with door_count doors.
constexpr size_t SavedRoomBytes(size_t door_count) { return ROOM_RECORD_BYTES + door_count * DOOR_RECORD_BYTES; }

// room_bytes: all room records together (SavedRoomBytes of each).
constexpr SaveLayout SaveLayoutOf(size_t room_bytes, size_t n_monsters, size_t n_gems) {
  SaveLayout l{};
  l.rooms = SAVE_ROOMS_AT;
  l.entities = l.rooms + room_bytes;
  l.killed = l.entities + SAVED_INT_BYTES;
  l.monster_count = l.killed + SAVED_INT_BYTES;
  l.monsters = l.entities + SAVE_MONSTER_COUNTERS * SAVED_INT_BYTES;
  l.gem_count = l.monsters + n_monsters * MONSTER_RECORD_BYTES;
  l.gems = l.gem_count + SAVED_INT_BYTES;
  l.player = l.gems + n_gems * GEM_RECORD_BYTES;
  l.artifacts = l.player + PLAYER_SLOTS * SAVED_INT_BYTES;
  l.end = l.player + PLAYER_RECORD_BYTES;
  return l;
}

// Limits of what a save may hold (the check refuses more). A real world has 3000 rooms
// of at most 20x15 cells with a few dozen doors each. Its monsters are made once, when it
// is filled, and never during play: 2999 rooms' random budgets make 10462 on average,
// with a spread of 236 (225 worlds measured, the most 11182); the limit is three times
// the largest.
// Crystals come only from monsters (a death drops drop_min..drop_max of them, a stun
// turns each of the monster's flying shots into one) and from the player's own crystals
// scattered at a death (a few dozen pieces each time). A monster either dies before the
// final wave or meets it; there one in five of those alive becomes a kind that drops
// 5000 to 6000, and the rest vanish without a drop. Three culls of every fourth monster
// of the normal rooms come first, so at most about 1400 of the largest world's monsters
// become that kind: 8.4 million crystals. The deaths before the wave give at most the
// kinds' drop_max times 40/9 (the three bosses' strengthening), 2.1 million for a whole
// world; but each such death takes a fifth of a wave monster (1200 crystals) away, which
// is more than any kind below 8 drops even so, so the two together stay near 9 million,
// well under their sum. The stuns add a few hundred thousand more. A bot's whole game
// (seed 6, wuss mode) never had more than 79213 lying at once. The limit is 9 Mi
// (9437184): at 20 bytes a record its crystals take 180 MiB, and with every room and
// door a save may hold (35 MiB of doors) and the most monsters, the largest save loads
// in less than 256 MiB; the save's content is given back as it is read. A game past the
// limit plays on, but cannot be saved. The limits keep a hostile file from making us
// allocate without end.
constexpr int MAX_MONSTERS = 1 << 15;
constexpr int MAX_GEMS = 9 << 20;
// The largest save the limits allow (about 201 MiB): every room with its most doors.
// No file is read past it.
constexpr size_t MAX_SAVE_BYTES =
    SaveLayoutOf((size_t)MAX_ROOMS * SavedRoomBytes(MAX_ROOM_DOORS), MAX_MONSTERS, MAX_GEMS).end;
// The scripted and console builds; the desktop keeps it in the player's data folder
// (PlatformSaveFile).
#define SAVE_PATH "SaveFile.sav"
// Set by OpenSaveFile when the file could not be used although its marker was right
// (cut short, altered, unreadable); save_problem then says why. Such a file is left on
// disk exactly as it is.
struct SaveState {
  int save_damaged = 0;
  char save_problem[200] = {};
  // Set by OpenSaveFile when a sound save is open: the game being started continues it.
  int loading_save = 0;
  // Set by ClaimSaveFolder when another running game holds the save folder: this game
  // then plays without saving, and says so on the title and at save points.
  int save_in_use = 0;
  // The last save file this program found sound (the one just written, or the one
  // continued), by its fingerprint: a save that is still those very bytes needs no
  // second check before a new save replaces it.
  struct {
    int known = 0;
    size_t size = 0;
    unsigned long crc = 0;
  } sound_file;
};
extern SaveState save_state;
inline int& save_damaged = save_state.save_damaged;
inline char (&save_problem)[200] = save_state.save_problem;
inline int& loading_save = save_state.loading_save;
inline int& save_in_use = save_state.save_in_use;
#define SAVE_IN_USE_TEXT "The saved game is in use by another vantorel."

// No stream open, no damage reported, nothing being loaded: as at program start.
void ResetSave();
// One game per save folder: takes an advisory lock (flock) on "SaveFile.sav.lock"
// beside the save, held until the program ends, and sets save_in_use when another game
// has it. The holder removes the temporary files of saves whose process is gone.
// Called again (a new run in the same process) it keeps a lock it already holds.
void ClaimSaveFolder();

// B on a save point; returns 1 when the game was recorded (never while save_in_use).
int SaveGame();
// Writes a complete save next to path and only then puts it in place of path; on any
// failure the file at path is left as it was. Returns 1 when the new save is in place.
int WriteSaveFile(const char* path);
// Reads the whole save into memory and checks every record before anything of the game
// is touched; a sound save sets loading_save. A wrong marker ends the program (status 2).
void OpenSaveFile(const char* path);
// 1 when "SaveFile.sav" is a regular file (or a link to one) that can be read.
int SaveFileExists();
// Shown on the loading screen when the chosen save is damaged: the player returns to
// the title menu and the file stays as it is.
void ShowDamagedSave();

// The map record (the primitives are in record.h).
void WriteMap();
void ReadMap();

#endif
