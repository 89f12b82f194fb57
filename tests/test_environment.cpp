// Every test runs headless: SDL's dummy video and audio drivers, set before any test
// (and before SDL is initialised by any of them). And every test starts from the
// program's state at start-up, whatever the tests before it left behind, so that the
// suite passes in one process, in any order, as well as one process per test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "main.h"
#include "scripted.h"

namespace {
struct HeadlessDrivers {
  HeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
} headless_drivers;

class FreshProgram : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    ResetProgramState();
    ScriptReset();
  }
};

struct InstallFreshProgram {
  InstallFreshProgram() { ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgram); }
} install_fresh_program;
}  // namespace
