// Fuzz target: the replay script parser.
#include <string>

#include "fuzz_common.h"
#include "monkey.h"
#include "platform.h"
#include "scripted.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string seeds = FuzzStart(argc, argv);
  // Only the parser: a script loaded with the platform down is not started, so no
  // shot or dump it names is ever written.
  PlatformQuit();
  if (!seeds.empty()) {
    const MonkeyHold holds[] = {{175, 0}, {31, 0}, {1, 1u << BTN_B}, {40, 1u << BTN_RIGHT | 1u << BTN_X},
                                {3, 1u << BTN_START}, {2, 1u << BTN_VOLDOWN | 1u << BTN_UPLEFT}};
    FuzzSeed(seeds, "script-monkey", MonkeyScript(holds, 6, 7, "a seed"));
    FuzzSeed(seeds, "script-commands", "# a script\n10\nshot a.png\ndump b.json  # state\n2 L\nquit\n");
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScriptLoadText(std::string((const char*)data, size), "fuzz");
  return 0;
}
