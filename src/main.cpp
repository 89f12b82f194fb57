// Entry point: start-up, splash, title menu and shutdown.
#include "main.h"

int selection, last_dir, wave_phase, program_running, menu_active;
int save_exists, frame_no, cursor_y;
int wave_table[400];
int distance_table[320 * 240];

int VantorelMain() { return 0; }
