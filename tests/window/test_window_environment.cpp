// The games these tests start inherit this environment: under the sanitizers, Xlib's
// own leftovers at exit are not the game's leaks.
#include <stdlib.h>

namespace {
struct WindowTestEnvironment {
  WindowTestEnvironment() {
    setenv("LSAN_OPTIONS", "suppressions=" VANTOREL_SOURCE_DIR "/tests/window/lsan.supp:print_suppressions=0", 0);
  }
} window_test_environment;
}  // namespace
