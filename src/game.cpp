// The in-game loop.
#include "game.h"

// Defines the loop's flags and counters, all zero at program start except game_running and
// show_artifacts.
int game_running = 1, paused, quit_confirm, map_open, teleport_view, show_upgrades;
int show_artifacts = 1, upgrades_were_shown, ending_pending, loading_save, fresh_game;
int message_id, message_timer;
int max_depth, frame_count, last_kills;

void PlayGame(const char*) {}
void ReleaseAgateImage() {}
