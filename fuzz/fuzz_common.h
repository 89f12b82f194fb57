// Shared pieces of the fuzz targets: a working directory with the game's data where a
// target may put its own version of one data file, the scripted backend on SDL's
// dummy drivers with the Screen and the font, a small world, and seed writing.
#ifndef VANTOREL_FUZZ_COMMON_H
#define VANTOREL_FUZZ_COMMON_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// Once per process: enters a new directory holding dat/ (its files linked to the
// build's data, so any of them can be replaced by a file of the target's own), opens
// the Screen and loads the font. Returns the directory seeds are to be written to
// when the command line holds --seeds=DIR (the target then writes them and exits).
std::string FuzzStart(int* argc, char*** argv);

// Writes bytes to path in place of whatever is there (a link to the build's data).
void FuzzWrite(const std::string& path, const uint8_t* data, size_t size);
void FuzzWrite(const std::string& path, const std::string& bytes);
std::string FuzzRead(const std::string& path);
// Puts one seed into dir under a name of its own.
void FuzzSeed(const std::string& dir, const std::string& name, const std::string& bytes);

// Three rooms joined by doors, monsters of every kind and crystals in them, the player
// in room 0, as a game in progress.
void FuzzSmallWorld();
// Frees the world and the entities, as the title menu does after a game.
void FuzzEndWorld();
// Runs up to n frames of play with a fixed pattern of buttons (walking, charging and
// releasing the circuit, the map); stops early when the game ends.
void FuzzPlay(int n);

#endif
