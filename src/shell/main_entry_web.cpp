// The browser launcher around VantorelMain: tells the browser backend when the help
// viewer is open, so that Esc closes it as the help's text says, what the volume is, so
// that the page shows a change, and what the game is doing, for the page's hooks and
// the pause of a hidden page; the volume starts as the page kept it. The program's end leads to the page's "Play again".
#include <string.h>
#include <zlib.h>

#include "input.h"
#include "main.h"
#include "player.h"
#include "record.h"
#include "web.h"

static const char* const SAVE_IN_GAME = "/vantorel/SaveFile.sav";

static int HelpOpen() { return strcmp(screen_mode, "help") == 0; }
static int Volume() { return volume; }
static const char* Screen() { return screen_mode; }
static int Paused() { return paused ? 1 : 0; }
static int Playing() { return !strcmp(screen_mode, "game") && !paused && !quit_confirm; }

// A save whose first byte is not the marker ends the native program at Continue; the
// page is no place to stop, so such a save is not offered and the page says it is
// damaged (it stays in the browser's store untouched).
static void RefuseUnreadableSave() {
  gzFile f = gzopen(SAVE_IN_GAME, "rb");
  if (!f) return;
  unsigned char first;
  int n = gzread(f, &first, 1);
  gzclose(f);
  if (n == 1 && ((first ^ SaveKey(0)) & 255) != SAVE_MARKER) WebRefuseSave(SAVE_IN_GAME);
}

int main() {
  WebSetHelpCheck(HelpOpen);
  WebSetVolumeCheck(Volume);
  WebSetGameState(Screen, Paused, Playing);
  for (;;) {
    int kept = WebKeptVolume();
    if (kept >= 0 && kept <= 128) volume = kept;
    RefuseUnreadableSave();
    VantorelMain();
    WebAwaitPlayAgain();
    ResetProgramState();  // the next run starts as the first did
  }
}
