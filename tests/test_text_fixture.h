// Reading text back off the Screen: a font whose glyphs carry their own code, so a test
// can tell which characters were drawn where.
#ifndef VANTOREL_TEST_TEXT_FIXTURE_H
#define VANTOREL_TEST_TEXT_FIXTURE_H

#include <string.h>

#include <string>

#include "gfx.h"

// Glyph g carries g in the bits of its first column (row r = bit r).
inline void CodeFont() {
  memset(font, 0, sizeof font);
  for (int g = 1; g < 128; g++)
    for (int r = 0; r < 7; r++) font[g * 64 + 0 * 8 + r] = (g >> r) & 1 ? 255 : 0;
}

// The codes drawn in colour at (x, y) by DrawText with CodeFont, up to the first cell
// that holds none.
inline std::string ReadText(int x, int y, int colour) {
  std::string s;
  for (int cx = x; cx + 8 <= SCREEN_W; cx += 8) {
    int g = 0;
    for (int r = 0; r < 7 && y + r < SCREEN_H; r++)
      if (((const Uint8*)Screen->pixels)[(y + r) * Screen->pitch + cx] == colour) g |= 1 << r;
    if (g == 0) break;
    s += (char)g;
  }
  return s;
}

#endif
