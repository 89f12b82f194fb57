// The game's random generator, bit for bit the GNU C library's rand()/srand(): the
// seed fills 31 words by the minimal-standard recurrence 16807 * x mod (2^31 - 1), the
// first 310 outputs are thrown away, and each draw adds the word three places back to
// the current one and returns the sum shifted down by one bit. No lock: the game draws
// from the main thread only.
#include "rng.h"

RandomState rng_state;
static RandomState& state = rng_state;

void SkipRandom(long n) {
  int32_t* t = state.table;
  int f = state.front, r = state.rear;
  while (n > 0) {
    // A run of steps in which neither index wraps.
    long run = 31 - (f > r ? f : r);
    if (run > n) run = n;
    n -= run;
    for (long i = 0; i < run; i++) t[f + i] = (int32_t)((uint32_t)t[f + i] + (uint32_t)t[r + i]);
    f += (int)run;
    r += (int)run;
    if (f == 31) f = 0;
    if (r == 31) r = 0;
  }
  state.front = f;
  state.rear = r;
}

RandomReach ReachStart() {
  RandomReach r = {};
  r.c[0] = 1;
  return r;
}

int RandomStateIsRegular(const RandomState& s) {
  return s.front >= 0 && s.front < 31 && s.rear == (s.front + 28) % 31;
}

RandomWords OldestFirst(const RandomState& s) {
  RandomWords out;
  uint32_t* w = out.w;
  for (int j = 0; j < 31; j++) {
    int i = s.front + j;
    w[j] = (uint32_t)s.table[i >= 31 ? i - 31 : i];
  }
  return out;
}

uint32_t RandomWordAt(const RandomWords& words, const RandomReach& r) {
  const uint32_t* w = words.w;
  // c[(at + j) % 31] pairs with w[j]: two runs without a wrap.
  uint32_t sum = 0;
  int head = 31 - r.at;
  for (int j = 0; j < head; j++) sum += r.c[r.at + j] * w[j];
  for (int j = head; j < 31; j++) sum += r.c[j - head] * w[j];
  return sum;
}

void MakeLeap(RandomLeap& leap, RandomReach r) {
  leap.n = r.n;
  for (int j = 0; j < 31; j++) {
    for (int k = 0; k < 31; k++) {
      int i = r.at + k;
      leap.rows[j][k] = r.c[i >= 31 ? i - 31 : i];
    }
    ReachStep(r);
  }
}

RandomState LeapFrom(const RandomState& s, const RandomLeap& leap) {
  const RandomWords words = OldestFirst(s);
  const uint32_t* w = words.w;
  RandomState out;
  out.front = (int)((s.front + leap.n) % 31);
  out.rear = (out.front + 28) % 31;
  for (int j = 0; j < 31; j++) {
    uint32_t sum = 0;
    const uint32_t* row = leap.rows[j];
#pragma GCC unroll 31
    for (int k = 0; k < 31; k++) sum += row[k] * w[k];
    int i = out.front + j;
    out.table[i >= 31 ? i - 31 : i] = (int32_t)sum;
  }
  return out;
}

void SeedRandom(unsigned seed) {
  if (seed == 0) seed = 1;
  int32_t word = (int32_t)seed;
  state.table[0] = word;
  for (int i = 1; i < 31; i++) {
    // 16807 * word mod (2^31 - 1) without overflowing 32 bits (Schrage's method).
    int32_t hi = word / 127773;
    int32_t lo = word % 127773;
    word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    state.table[i] = word;
  }
  state.front = 3;
  state.rear = 0;
  for (int i = 0; i < 310; i++) Rand();
}

RandomState GetRandomState() { return state; }

void SetRandomState(const RandomState& s) {
  state = s;
  if (state.front < 0 || state.front > 30) state.front = 3;
  if (state.rear < 0 || state.rear > 30) state.rear = 0;
}

// Seeded like the C library's generator before its first srand().
static struct RandomSeeder {
  RandomSeeder() { SeedRandom(1); }
} seeder;
