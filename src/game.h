// The in-game loop and its flags.
#ifndef VANTOREL_GAME_H
#define VANTOREL_GAME_H

#include <SDL.h>

// Loop flags.
extern int game_running;
extern int paused;
extern int quit_confirm;
extern int map_open;
extern int teleport_view;
extern int show_upgrades;
extern int show_artifacts;       // 1 at program start, not reset between games
extern int upgrades_were_shown;
extern int ending_pending;
extern int loading_save;
extern int fresh_game;

// Event message shown by the feature module while its timer runs.
extern int message_id;
extern int message_timer;

// Loop state of the running game.
extern int max_depth;    // greatest room depth of the world
extern int frame_count;  // frames in which the world view was drawn
extern int last_kills;   // monsters_killed at the last palette refresh

// Before every game: each module's state of the last game goes (the kept preferences
// and counters stay, see game.cpp).
void ResetGame();
// The loop's flags and counters as at program start, the HUD toggles included.
void ResetGameLoop();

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
