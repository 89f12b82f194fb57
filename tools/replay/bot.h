// vantorel-replay --bot: a player that presses buttons only (it reads the game's state to
// choose them) and plays a whole game from the splash to the ending, writing its game
// as a replay script.
#ifndef VANTOREL_BOT_H
#define VANTOREL_BOT_H

#include <stdint.h>

#include <string>

struct BotOptions {
  unsigned seed = 1;
  int wuss = 0;
  long long max_frames = 0;  // 0: no limit
  std::string record;        // the replay script of the game ("" for none)
  std::string json;          // the summary as JSON ("" for none)
  std::string from;          // the saved game it continues ("" for a new game)
  std::string keep_saves;    // a folder that keeps a copy of every save ("" for none)
};

// Runs the program with the bot at the buttons from the directory it is in (which must
// hold no save, or the copy of options.from, which it then continues; the recording
// keeps that save beside it as RECORD.sav). Exits the process when the game is over: status 0 when the ending was
// reached, 1 when it was not (frame limit, the program ended), 2 when it cannot start.
int BotRun(const BotOptions& options);

// The choice of one frame's buttons (a mask of BTN_* bits) from the game's state; the
// decision of BotRun, for tests that drive the game themselves.
uint32_t BotButtons();
// What the bot was after at its last decision in play ("monster", "to room 12", ...).
const char* BotDoing();
// The bot's memory of the game as at its start.
void BotReset(int wuss);

#endif
