// Entry point: start-up, splash, title menu, shutdown.
#ifndef VANTOREL_MAIN_H
#define VANTOREL_MAIN_H

#include <stdint.h>

extern int selection, last_dir, wave_phase, program_running, menu_active;
extern int save_exists, frame_no, cursor_y;
extern int wave_table[400];
extern uint8_t distance_table[320 * 240];

// The whole program; returns its exit status.
int VantorelMain();

// Every module as at program start: images and loaded texts freed, the world and the
// entities released, all state at its first value (the random generator apart). For
// tools and tests that run the program, or parts of it, more than once in a process.
void ResetProgramState();

#endif
