// The in-game loop and its flags.
#ifndef VANTOREL_GAME_H
#define VANTOREL_GAME_H

#include <SDL.h>

// The flags every module of the game reads (player.h) and loading_save (save.h).
#include "player.h"
#include "save.h"

// The loop's state (the flags of the player module that ResetGameLoop also clears stay
// in PlayerState).
struct GameState {
  int game_running = 1;
  // Loop state of the running game.
  int max_depth = 0;     // greatest room depth of the world
  int last_kills = 0;    // monsters_killed at the last palette refresh
  int last_frame_ms = 0; // tick count at the end of the previous FrameDelay
};
extern GameState game_state;
inline int& game_running = game_state.game_running;
inline int& max_depth = game_state.max_depth;
inline int& last_kills = game_state.last_kills;
inline int& last_frame_ms = game_state.last_frame_ms;

// Before every game: each module's state of the last game goes (the kept preferences
// and counters stay, see game.cpp).
void ResetGame();
// The loop's flags and counters as at program start, the HUD toggles included.
void ResetGameLoop();

// Frame pacing: FrameDelay waits until ms (0: the default 33) have passed since the
// previous call returned, and counts play time while not paused.
extern const int default_frame_ms; // 33
void FrameDelay(int ms);
// The buttons: reads the held directions and every pending event, where the global
// buttons take effect (the title menu reads them too).
void ReadInput();
void CancelQuitPrompt();

// Runs one game: save_path "SaveFile.sav" continues the saved game, "" starts a new one.
void PlayGame(const char* save_path);

// The pieces of PlayGame, for tools and tests that drive a game frame by frame.
// StartGame prepares the world and the player; GameFrame runs one frame and returns 0
// when the loop is to end; EndGame runs a pending ending and the game-over screen.
void StartGame(const char* save_path);
// The world and its population: a new one, or the open save's (loading_save).
void BuildWorld();
int GameFrame();
void EndGame();
// 1 when the player may move (and use the circuit) this frame.
int MovementAllowed();

// The Agate Knife image (loaded on first use, freed at shutdown).
void ReleaseAgateImage();

#endif
