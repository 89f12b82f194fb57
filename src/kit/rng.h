// The game's one source of random numbers: the additive-feedback generator of the GNU C
// library's rand() (TYPE_3: 31 words, separation 3), reproduced draw for draw inside the
// program. Worlds, fights and replays then depend on the seed alone, whichever C library
// a device ships and whatever a shared library draws from it.
#ifndef VANTOREL_RNG_H
#define VANTOREL_RNG_H

#include <stdint.h>

#define RAND_LIMIT 2147483647  // largest value Rand() returns (the C library's RAND_MAX)

// The whole state: enough to save a point in the sequence and come back to it.
struct RandomState {
  int32_t table[31];
  int front;  // index of the word that receives the sum
  int rear;   // index of the word added to it
};

// As srand(seed): 0 seeds like 1.
void SeedRandom(unsigned seed);

// The generator's state; only Rand below and rng.cpp touch it (Rand is inline: the game
// draws thousands of times a frame).
extern RandomState random_state;

// As rand(): 0 .. RAND_LIMIT.
inline int Rand() {
  RandomState& s = random_state;
  uint32_t sum = (uint32_t)s.table[s.front] + (uint32_t)s.table[s.rear];
  s.table[s.front] = (int32_t)sum;
  if (++s.front == 31) s.front = 0;
  if (++s.rear == 31) s.rear = 0;
  return (int)(sum >> 1);
}

// As n calls of Rand() whose results are not needed, only faster.
void SkipRandom(long n);

RandomState GetRandomState();
void SetRandomState(const RandomState& state);

#endif
