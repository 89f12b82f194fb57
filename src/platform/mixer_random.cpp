// The tracker player inside the mixer draws random numbers with random() on the audio
// thread, and glibc's random() shares its state with rand(). The game's worlds, fights
// and replays depend on the exact sequence of rand(), so the program provides its own
// random() (exported from the executable, it takes precedence over the C library's for
// every shared library) with a separate state. rand() itself stays the C library's.
#include <stdint.h>
#include <stdlib.h>

#include <atomic>

static std::atomic<uint32_t> mixer_random_state{0x2545F491u};

extern "C" long random(void) noexcept {
  uint32_t s = mixer_random_state.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = s;
    next ^= next << 13;
    next ^= next >> 17;
    next ^= next << 5;
  } while (!mixer_random_state.compare_exchange_weak(s, next, std::memory_order_relaxed));
  return (long)(next >> 1);  // 0 .. 2^31 - 1, like the C library's
}
