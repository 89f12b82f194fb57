// The colours a backend shows the Screen through: every backend keeps the same table
// and takes the same range checks on a change.
#ifndef VANTOREL_PHYSICAL_PALETTE_H
#define VANTOREL_PHYSICAL_PALETTE_H

#include <SDL.h>

// Copies colours[0..count) to table[first..], cut to the table's 256 entries; a range
// that starts outside it or is empty changes nothing. Returns how many were copied.
inline int StorePhysicalColours(SDL_Color (&table)[256], const SDL_Color* colours, int first, int count) {
  if (!colours || first < 0 || count <= 0 || first >= 256) return 0;
  if (count > 256 - first) count = 256 - first;
  for (int i = 0; i < count; i++) table[first + i] = colours[i];
  return count;
}

#endif
