// The replay script language read from a file: the headless replay tool's scripted
// backend and the desktop's --play share one reader, with the same limits and messages,
// and the saved game a recording starts from.
#ifndef VANTOREL_SCRIPT_TEXT_H
#define VANTOREL_SCRIPT_TEXT_H

#include <stdint.h>
#include <string>
#include <vector>

// One command a line ('#' starts a comment):
//   N [BUTTON ...]   run N steps with exactly these buttons held (console button names)
//   shot PATH        write the screen as a PNG
//   dump PATH        write the state as JSON
//   quit             send the window system's quit request
//   seed N           seed the game's random generator with N (for the whole run)
enum { SCRIPT_RUN, SCRIPT_SHOT, SCRIPT_DUMP, SCRIPT_QUIT };
struct ScriptLine {
  int kind;
  int steps;      // SCRIPT_RUN
  uint32_t held;  // SCRIPT_RUN: 1 << BTN_*
  std::string path;  // SCRIPT_SHOT, SCRIPT_DUMP: as written
};
struct ScriptText {
  std::vector<ScriptLine> lines;
  unsigned seed = 0;
  int has_seed = 0;
};

// A recording played back in a window or a page: its holds and quit requests in order
// (shots and dumps are for the headless tool), and how far the playback has come.
struct PlayCommand {
  int steps;  // -1: a quit request
  uint32_t held;
};
// The holds and quit requests of a parsed script; one empty hold when it has none, so
// that a playback always has a first command.
std::vector<PlayCommand> PlayCommandsOf(const ScriptText& script);
// Plays on from commands[*next]: every hold is handed to hold(held, quit requests since
// the one before) up to the first that lasts frames, whose count is returned. At the
// end 0, with the quit requests after the last hold in *quits_left.
template <class Hold>
int NextPlayHold(const std::vector<PlayCommand>& commands, size_t* next, Hold hold, int* quits_left) {
  int quits = 0;
  while (*next < commands.size()) {
    const PlayCommand& c = commands[(*next)++];
    if (c.steps < 0) {
      quits++;
      continue;
    }
    hold(c.held, quits);
    quits = 0;
    if (c.steps > 0) return c.steps;
  }
  *quits_left = quits;
  return 0;
}

// 0, or 2 after printing "NAME:LINE: message" for a line it cannot use (an unknown
// command or button, a bad count, a NUL byte); a byte-order mark in front is skipped.
int ParseScriptText(const std::string& text, const char* name, ScriptText* out);
// The whole file; 0, or 2 after printing why not (unreadable, a folder, above 16 MiB).
int ReadScriptFile(const char* path, std::string* text);
// A console button by its script name ("UP", "start", "VOLDOWN"), or -1.
int ScriptButtonFromWord(const char* name);

// A recording of a session that began with a saved game keeps that save beside it as
// SCRIPT.sav; a replay of the script starts from a copy of it, so that the title offers
// the same items and Continue finds the same game.
std::string StartingSavePath(const std::string& script);
// Whether path names a regular file (links followed).
int IsRegularFile(const std::string& path);
// Copies the regular file from to to. to is made anew: a file or link under that name is
// taken away first, never written through. 1 when every byte arrived; else 0 with errno
// set, and nothing left at to.
int CopyWholeFile(const std::string& from, const std::string& to);

#endif
