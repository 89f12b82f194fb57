// vantorel-replay --monkey: the real program driven by random holds of random buttons,
// with the world's invariants checked after every frame of play.
#ifndef VANTOREL_MONKEY_H
#define VANTOREL_MONKEY_H

#include <stdint.h>

#include <string>

// What is broken in the world of the running game, or nullptr when everything holds:
// the entity lists end and are linked both ways where they should be, their counts
// match the rooms' counters, gems lie in their rooms, the player stands in a room,
// and the player's figures are within their ranges.
const char* BrokenInvariant();

// One hold: these buttons (a mask of BTN_* bits) for this many steps.
struct MonkeyHold {
  int steps;
  uint32_t held;
};

// The script that replays holds as given (merged where they repeat): a comment on how
// to run it, the seed, the holds.
std::string MonkeyScript(const MonkeyHold* holds, size_t count, unsigned seed, const std::string& why);

// Sets the run up: the seed, the first hold, and the hooks that choose every next hold
// (ScriptSetEndHandler) and check the world (ScriptSetStepHook with MonkeyAfterStep).
// After `frames` steps the process exits with status 0; a broken invariant writes the
// script to script_path, the state to script_path + ".json", and exits with status 3.
void MonkeyStart(long long frames, unsigned seed, const std::string& script_path);
void MonkeyAfterStep();

// Runs the program for `frames` steps from the directory it is in (which must hold no
// save, unless continued: then it holds the saved game the run starts from). Returns 0 at the end, or 3 after writing the reproducing script to
// script_path when an invariant broke. A run that cannot start returns 2.
int MonkeyRun(long long frames, unsigned seed, const std::string& script_path, bool continued = false);

#endif
