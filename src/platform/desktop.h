// The desktop backend's own controls, for the launcher around VantorelMain: the
// options from settings.ini and the command line, what the game is doing (for the
// window's close button, focus loss and the help viewer's Esc), and the exit.
#ifndef VANTOREL_DESKTOP_H
#define VANTOREL_DESKTOP_H

#include <string>

#include "settings.h"

struct DesktopOptions {
  Settings settings;           // settings.ini, with the command line's scale and full screen
  std::string save_file;       // the saved game ("" = SaveFile.sav in the working directory)
  std::string screenshot_dir;  // where F12 writes
  std::string record_path;     // --record: the session as a replay script
  std::string play_path;       // --play: a replay script instead of the buttons
};

// What the game is doing, as the launcher reads it from the game's flags.
enum {
  DESKTOP_SHELL = 0,   // splash, title, loading, game over, ending: a close ends the program
  DESKTOP_PLAY,        // in play, not paused
  DESKTOP_PAUSED,      // in play, paused (SELECT, map, prompt from a close request...)
  DESKTOP_PROMPT,      // in play with the quit prompt up: a close ends the program
  DESKTOP_HELP,        // the help viewer
  DESKTOP_MAP          // in play with the map open: a close shuts it and opens the prompt
};

struct DesktopHooks {
  int (*context)();      // DESKTOP_*
  int (*volume)();       // 0..128, for the volume bar
  void (*exit_now)();    // ends the program at once (status 0); does not return
  void (*end_program)(); // what exit_now does before exiting: for SIGINT, SIGTERM, SIGHUP
};

// Before PlatformInit. PlatformInit also takes SIGINT, SIGTERM and SIGHUP: at the next
// look at the input the program ends as the quit prompt's B ends it (nothing saved),
// then dies of the signal; a second signal before that ends it at once.
void DesktopConfigure(const DesktopOptions& options, const DesktopHooks& hooks);
// Reads a --play script (a recording: "seed N", "N [BUTTON ...]" and "quit" lines;
// "shot" and "dump" lines are left to the headless tool). Returns 0 with a message on
// stderr ("FILE:LINE: ...") when the script cannot be used. Before PlatformInit.
int DesktopLoadPlayback(const char* path);
// Writes what is still pending of a --record file; PlatformQuit does it too.
void DesktopFinishRecording();

#endif
