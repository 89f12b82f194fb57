// Entry point: start-up, splash, title menu, shutdown.
#ifndef VANTOREL_MAIN_H
#define VANTOREL_MAIN_H

extern int selection, last_dir, wave_phase, program_running, menu_active;
extern int save_exists, frame_no, cursor_y;
extern int wave_table[400];
extern int distance_table[320 * 240];

// The whole program; returns its exit status.
int VantorelMain();

#endif
