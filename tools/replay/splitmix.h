// splitmix64: the replay tool's own numbers (the monkey's and the bot's), apart from the
// game's random sequence, so that their choices never draw from the game's.
#ifndef VANTOREL_SPLITMIX_H
#define VANTOREL_SPLITMIX_H

#include <stdint.h>

inline uint64_t SplitMix64(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

#endif
