// Shared helpers of the shell tests: a fresh working directory, the Screen on the
// scripted backend, and a way to run the whole program with a per-frame hook.
#ifndef VANTOREL_TEST_SHELL_FIXTURE_H
#define VANTOREL_TEST_SHELL_FIXTURE_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "game.h"
#include "gfx.h"
#include "input.h"
#include "main.h"
#include "platform.h"
#include "scripted.h"
#include "test_game_fixture.h"

namespace shell_test {

// A fresh directory that becomes the working directory (with the build's dat/ linked in
// unless asked not to); removed afterwards.
struct TempWorkdir : TempDir {
  explicit TempWorkdir(bool link_dat = true) : TempDir("shell") { Enter(link_dat ? BUILD_DATA : NO_DATA); }
};

inline void UseDummyDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The Screen on the scripted backend, black, with the font loaded from the build's dat/.
inline void OpenTestScreen() {
  UseDummyDrivers();
  ASSERT_EQ(PlatformInit(), 0);
  BuildSineTable();
  Screen = PlatformOpenScreen();
  ASSERT_TRUE(Screen != nullptr);
  SDL_FillRect(Screen, nullptr, 0);
}

inline uint8_t PixelAt(int x, int y) {
  return ((const uint8_t*)Screen->pixels)[y * Screen->pitch + x];
}

// Thrown from a frame hook to leave the running program.
struct StopProgram {};

inline std::function<void()>& FrameHook() {
  static std::function<void()> hook;
  return hook;
}

inline void CallFrameHook() {
  if (FrameHook()) FrameHook()();
}

// Runs VantorelMain with hook() called at the end of every step. Returns 1 when the
// program returned by itself (its status in *status), 0 when the hook stopped it.
inline int RunProgram(std::function<void()> hook, int* status = nullptr) {
  UseDummyDrivers();
  FrameHook() = hook;
  ScriptSetStepHook(CallFrameHook);
  int returned = 0;
  try {
    int s = VantorelMain();
    if (status) *status = s;
    returned = 1;
  } catch (const StopProgram&) {
  }
  ScriptSetStepHook(nullptr);
  FrameHook() = nullptr;
  return returned;
}

inline bool Showing(const char* mode) { return strcmp(screen_mode, mode) == 0; }
inline bool InMenu() { return Showing("menu"); }

}  // namespace shell_test

#endif
