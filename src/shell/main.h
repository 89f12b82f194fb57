// Entry point: start-up, splash, title menu, shutdown.
#ifndef VANTOREL_MAIN_H
#define VANTOREL_MAIN_H

#include <stdint.h>

// The title menu's state.
struct MainState {
  int selection = 0, last_dir = 0, wave_phase = 0, program_running = 0, menu_active = 0;
  int save_exists = 0, frame_no = 0, cursor_y = 0;
  int early_quit = 0;  // a quit request that arrived during the fade-in
};
extern MainState main_state;
inline int& selection = main_state.selection;
inline int& last_dir = main_state.last_dir;
inline int& wave_phase = main_state.wave_phase;
inline int& program_running = main_state.program_running;
inline int& menu_active = main_state.menu_active;
inline int& save_exists = main_state.save_exists;
inline int& frame_no = main_state.frame_no;
inline int& cursor_y = main_state.cursor_y;

// The title's tables, made once at start (BuildTitleTables) and never reset.
struct MainTables {
  int wave_table[400] = {};
  uint8_t distance_table[320 * 240] = {};  // the farthest pixel is 200 from the centre
};
extern MainTables main_tables;
inline int (&wave_table)[400] = main_tables.wave_table;
inline uint8_t (&distance_table)[320 * 240] = main_tables.distance_table;

// The whole program; returns its exit status.
int VantorelMain();

// Every module as at program start: images and loaded texts freed, the world and the
// entities released, all state at its first value (the random generator apart). For
// tools and tests that run the program, or parts of it, more than once in a process.
void ResetProgramState();

#endif
