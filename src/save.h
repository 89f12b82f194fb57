// The save file "SaveFile.sav": a gzip stream of scrambled bytes holding the marker,
// the map, the entities and the game state, each written by its own module through
// the primitives below.
#ifndef VANTOREL_SAVE_H
#define VANTOREL_SAVE_H

#include <stddef.h>

struct Room;

// The scripted and console builds; the desktop keeps it in the player's data folder
// (PlatformSaveFile).
#define SAVE_PATH "SaveFile.sav"
// The first content byte of every save, and the mask every stored byte is XORed with
// (together with the byte's position modulo 256).
#define SAVE_MARKER 0xA7
#define SAVE_MASK 0x5C

// Content bytes written or read so far in the open stream.
extern int save_counter;
// Set by OpenSaveFile when the file could not be used although its marker was right
// (cut short, altered, unreadable); save_problem then says why. Such a file is left on
// disk exactly as it is.
extern int save_damaged;
extern char save_problem[200];

// B on a save point; returns 1 when the game was recorded.
int SaveGame();
// Writes a complete save next to path and only then puts it in place of path; on any
// failure the file at path is left as it was. Returns 1 when the new save is in place.
int WriteSaveFile(const char* path);
// Reads the whole save into memory and checks every record before anything of the game
// is touched; a sound save sets loading_save. A wrong marker ends the program (status 2).
void OpenSaveFile(const char* path);
void CloseSaveFile();
// 1 when "SaveFile.sav" is a regular file (or a link to one) that can be read.
int SaveFileExists();
// Shown on the loading screen when the chosen save is damaged: the player returns to
// the title menu and the file stays as it is.
void ShowDamagedSave();

// The primitives. With no stream open, writes are dropped and reads give -1 (bytes)
// or 0 (integers).
void WriteByte(int value);
int ReadByte();
void WriteInt(int value);
int ReadInt();
void WriteMap();
void ReadMap();
void WriteRoom(const Room& room);
void ReadRoom(Room& room);

// The streams under the primitives. BeginSaveStream creates path as a new gzip file
// (level 9; a file or link left under that name is removed, never written through) and
// returns 0 when it cannot; EndSaveStream closes it and returns 1 only
// when every byte reached the file. BeginLoadStream reads from a copy of bytes already
// decompressed (the contents of a save); CloseSaveFile ends it.
int BeginSaveStream(const char* path);
int EndSaveStream();
int BeginLoadStream(const unsigned char* bytes, size_t size);

#endif
