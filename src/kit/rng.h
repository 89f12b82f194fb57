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

// The generator's state, the module's own; only Rand below and rng.cpp change it (Rand is
// inline: the game draws thousands of times a frame).
extern RandomState rng_state;
inline RandomState& random_state = rng_state;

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

// Far points of the sequence without the draws between. Each word is the sum of the words
// 31 and 3 places back (mod 2^32), so the word n places after a state's oldest is a fixed
// combination of its 31 words: the coefficients of x^n mod (x^31 - x^28 - 1), which one
// rotation and one add step on to x^(n+1). Exact on every build.
struct RandomReach {
  uint32_t c[31];  // coefficient of the state's word j (oldest first) at c[(at + j) % 31]
  int at;
  long n;
};
RandomReach ReachStart();                           // x^0: the oldest word itself
inline void ReachStep(RandomReach& r) {
  r.at = r.at == 0 ? 30 : r.at - 1;
  int t = r.at + 28;
  r.c[t >= 31 ? t - 31 : t] += r.c[r.at];
  r.n++;
}
// Whether a state draws by the recurrence above (front and rear three apart, as seeding
// leaves them); a hand-set state that does not must be walked.
int RandomStateIsRegular(const RandomState& s);
struct RandomWords {
  uint32_t w[31];
};
RandomWords OldestFirst(const RandomState& s);
// The word r.n places after the oldest of a regular state's words: draw i from the state
// is RandomWordAt(its words, reach of 31 + i) >> 1.
uint32_t RandomWordAt(const RandomWords& words, const RandomReach& r);

// The state n draws after another, from the reaches x^n .. x^(n+30) taken once.
struct RandomLeap {
  uint32_t rows[31][31];  // row j: coefficients of x^(n+j), unrotated
  long n;
};
void MakeLeap(RandomLeap& leap, RandomReach at_n);  // at_n.n is the leap's length
RandomState LeapFrom(const RandomState& s, const RandomLeap& leap);  // s regular

RandomState GetRandomState();
void SetRandomState(const RandomState& state);

#endif
