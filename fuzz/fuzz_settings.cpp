// Fuzz target: settings.ini as the desktop game reads it, and the volume written back
// at exit: the file read back must give the new volume and every other setting as
// before, and only the volume's own line may change or be added.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_common.h"
#include "settings.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string seeds = FuzzStart(argc, argv);
  if (!seeds.empty()) {
    FuzzSeed(seeds, "settings-defaults", DefaultSettingsText());
    FuzzSeed(seeds, "settings-odd",
             "\xEF\xBB\xBF[Sound]\r\n  Volume : 5 ; mine\r\n[keyboard]\nup = W\n  down = S, none\n[window\n"
             "scale = 9\nscale=auto\n[sound]\nvolume =\n[gamepad]\nstart = hat0up, axis1-\n");
    exit(0);
  }
  return 0;
}

static void Same(const Settings& a, const Settings& b, const std::string& text) {
  if (a.scale == b.scale && a.fullscreen == b.fullscreen && a.pause_on_focus_loss == b.pause_on_focus_loss &&
      memcmp(&a.bindings, &b.bindings, sizeof a.bindings) == 0)
    return;
  fprintf(stderr, "the volume's write-back changed another setting of:\n%s\n", text.c_str());
  abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  std::string text((const char*)data, size), messages;
  Settings before;
  ParseSettings(text, "fuzz", &before, &messages);
  int volume = size ? data[0] % 129 : 7;
  std::string after = WithVolume(text, volume);
  Settings read;
  ParseSettings(after, "fuzz", &read, &messages);
  if (read.volume != volume) {
    fprintf(stderr, "the volume %d was not read back from:\n%s\n", volume, after.c_str());
    abort();
  }
  Same(before, read, text);
  // Every byte before the first difference and after it, bar one line, is kept.
  size_t head = 0;
  while (head < text.size() && head < after.size() && text[head] == after[head]) head++;
  size_t tail = 0;
  while (tail < text.size() - head && tail < after.size() - head &&
         text[text.size() - 1 - tail] == after[after.size() - 1 - tail])
    tail++;
  std::string removed = text.substr(head, text.size() - head - tail);
  if (removed.find('\n') != std::string::npos) {
    fprintf(stderr, "the write-back changed more than one line of:\n%s\n", text.c_str());
    abort();
  }
  return 0;
}
