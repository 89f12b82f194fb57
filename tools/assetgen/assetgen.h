// assetgen: makes every file of dat/ from code. The same build writes the same bytes:
// generators use their own seeded random source, never the clock.
#ifndef VANTOREL_ASSETGEN_H
#define VANTOREL_ASSETGEN_H

#include <stdint.h>
#include <string>
#include <vector>

#include "pngio.h"

// Each generator writes its files below dat (the dat/ folder, which exists with its
// subfolders i, a, m, d) and returns false after printing what went wrong.
bool GenerateFont(const std::string& dat);       // d/font.dat
bool GenerateHelpFile(const std::string& dat);   // d/helpfile.txt
// The help file the browser's page packs in place of d/helpfile.txt: without the lines
// about what only the desktop window has.
bool GenerateBrowserHelpFile(const std::string& path);
bool GenerateTemplates(const std::string& dat);  // d/*.loc
bool GenerateImages(const std::string& dat);     // i/*.png, d/icon_bitmask.dat
bool GenerateSounds(const std::string& dat);     // a/*.wav
bool GenerateMusic(const std::string& dat);      // m/*
// The desktop icons vantorel-32.png ... vantorel-256.png into dir (not part of dat/).
bool GenerateIcons(const std::string& dir);
// Every image on one labelled sheet, through the base palette and a deep room's palette.
bool WriteContactSheet(const std::string& dat, const std::string& path);

// Shared helpers.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteText(const std::string& path, const std::string& text);

// Small deterministic random source (xorshift32); never 0.
struct AssetRandom {
  uint32_t state;
  explicit AssetRandom(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int Below(int n) { return n > 0 ? (int)(Next() % (uint32_t)n) : 0; }
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
};

#endif
