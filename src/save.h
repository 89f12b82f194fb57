// The save file "SaveFile.sav": a gzip stream of scrambled bytes holding the marker,
// the map, the entities and the game state, each written by its own module through
// the primitives below.
#ifndef VANTOREL_SAVE_H
#define VANTOREL_SAVE_H

#include <stddef.h>

#include "record.h"

struct Room;

// The scripted and console builds; the desktop keeps it in the player's data folder
// (PlatformSaveFile).
#define SAVE_PATH "SaveFile.sav"
// Set by OpenSaveFile when the file could not be used although its marker was right
// (cut short, altered, unreadable); save_problem then says why. Such a file is left on
// disk exactly as it is.
extern int save_damaged;
extern char save_problem[200];
// Set by OpenSaveFile when a sound save is open: the game being started continues it.
extern int loading_save;
// Set by ClaimSaveFolder when another running game holds the save folder: this game
// then plays without saving, and says so on the title and at save points.
extern int save_in_use;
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
