// Fuzz target: the help-file reader, and the viewer drawing and following the links of
// every section it made.
#include "assets.h"
#include "fuzz_common.h"
#include "help.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string seeds = FuzzStart(argc, argv);
  if (!seeds.empty()) {
    std::string help = FuzzRead(DAT_D_HELPFILE);
    FuzzSeed(seeds, "helpfile", help);
    FuzzSeed(seeds, "helpfile-start", help.substr(0, 2000));
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWrite("help.txt", data, size);
  LoadHelpFrom("help.txt");
  // Drawing is what costs: the first sections, each with the cursor on a middle line
  // (B pressed there, so a link is followed) and past its end.
  int sections = help_section_count < 8 ? help_section_count : 8;
  for (int s = 0; s < sections; s++) {
    int lines = help_sections[s].line_count;
    for (int cursor : {lines / 2, lines + 3}) {
      help_section = s;
      help_cursor = cursor;
      help_follow = 1;
      DrawHelp();
    }
  }
  return 0;
}
