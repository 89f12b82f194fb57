// The browser launcher around VantorelMain: tells the browser backend when the help
// viewer is open, so that Esc closes it as the help's text says, and what the volume is,
// so that the page shows a change.
#include <string.h>

#include "input.h"
#include "main.h"
#include "web.h"

static int HelpOpen() { return strcmp(screen_mode, "help") == 0; }
static int Volume() { return volume; }

int main() {
  WebSetHelpCheck(HelpOpen);
  WebSetVolumeCheck(Volume);
  return VantorelMain();
}
