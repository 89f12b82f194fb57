// The game's generator against the C library's rand() it reproduces, and its state
// carried from one point of the sequence to another.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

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


// Far words and leaps against the sequence written out word by word and against Rand(),
// from states at every offset of the table (the number of draws before them).
TEST(Random, ReachesAndLeapsAgreeWithDrawing) {
  const long lengths[] = {0, 1, 2, 3, 27, 28, 29, 30, 31, 32, 33, 58, 61, 62, 63, 64, 1000, 10477};
  for (int before = 0; before < 40; before += 3) {
    SeedRandom(4242u + (unsigned)before);
    for (int i = 0; i < before; i++) Rand();
    const RandomState s = GetRandomState();
    ASSERT_TRUE(RandomStateIsRegular(s));
    // The sequence from the oldest word on: each word the sum of those 31 and 3 back.
    const RandomWords words = OldestFirst(s);
    std::vector<uint32_t> x(words.w, words.w + 31);
    for (long k = 31; k < 10477 + 31 + 40; k++) x.push_back(x[k - 31] + x[k - 3]);
    RandomReach reach = ReachStart();
    for (long n : lengths) {
      SCOPED_TRACE(testing::Message() << before << " draws before, " << n << " on");
      while (reach.n < n) ReachStep(reach);
      EXPECT_EQ(RandomWordAt(words, reach), x[n]);
      RandomLeap leap;
      MakeLeap(leap, reach);
      SetRandomState(s);
      SkipRandom(n);
      const RandomState walked = GetRandomState();
      const RandomState leapt = LeapFrom(s, leap);
      EXPECT_EQ(leapt.front, walked.front);
      EXPECT_EQ(leapt.rear, walked.rear);
      EXPECT_EQ(std::vector<int32_t>(leapt.table, leapt.table + 31),
                std::vector<int32_t>(walked.table, walked.table + 31));
      // Draw i from s is word 31 + i.
      if (n < 40) {
        SetRandomState(s);
        for (long i = 0; i < n; i++) Rand();
        EXPECT_EQ(Rand(), (int)(x[31 + n] >> 1));
      }
    }
  }
  // A hand-set state whose indexes are not three apart draws by another rule.
  RandomState odd = GetRandomState();
  odd.rear = (odd.front + 5) % 31;
  EXPECT_FALSE(RandomStateIsRegular(odd));
}
}  // namespace
