// Every test runs headless: SDL's dummy video and audio drivers, set before any test
// (and before SDL is initialised by any of them).
#include <stdlib.h>

namespace {
struct HeadlessDrivers {
  HeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
} headless_drivers;
}  // namespace
