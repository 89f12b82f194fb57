// The game's generator against the C library's rand() it reproduces, and its state
// carried from one point of the sequence to another.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "rng.h"

namespace {

#ifdef __GLIBC__
// A million draws for each seed, the edge seeds included: 0 behaves as 1, the largest
// int and seeds above it (negative as the first word) go through the same recurrence.
TEST(Random, DrawsEqualTheCLibraryRandForEverySeed) {
  const unsigned seeds[] = {0u, 1u, 2u, 5u, 4242u, 2147483647u, 2147483648u, 4294967295u};
  for (unsigned seed : seeds) {
    srand(seed);
    SeedRandom(seed);
    for (int i = 0; i < 1000000; i++) {
      int expected = rand();
      int got = Rand();
      if (got != expected) {
        ADD_FAILURE() << "seed " << seed << ", draw " << i << ": " << got << " instead of "
                      << expected;
        break;
      }
    }
  }
}
#endif

// The first draws after srand(1), srand(5) and srand(0) as the GNU C library gives them.
TEST(Random, FirstDrawsOfKnownSeeds) {
  SeedRandom(1);
  EXPECT_EQ(Rand(), 1804289383);
  EXPECT_EQ(Rand(), 846930886);
  SeedRandom(0);
  EXPECT_EQ(Rand(), 1804289383);
  SeedRandom(5);
  EXPECT_EQ(Rand(), 590011675);
}

TEST(Random, AStateTakenAndSetAgainRepeatsTheSequence) {
  SeedRandom(99);
  for (int i = 0; i < 40; i++) Rand();  // past a wrap of both indexes
  RandomState saved = GetRandomState();
  int first[100];
  for (int& v : first) v = Rand();
  SeedRandom(7);
  Rand();
  SetRandomState(saved);
  for (int i = 0; i < 100; i++) ASSERT_EQ(Rand(), first[i]) << "draw " << i;

  // Indexes out of range (a hand-made state) are put back where seeding leaves them.
  RandomState bad = saved;
  bad.front = 31;
  bad.rear = -1;
  SetRandomState(bad);
  EXPECT_EQ(GetRandomState().front, 3);
  EXPECT_EQ(GetRandomState().rear, 0);
}

}  // namespace
