// The buttons' state and the display: what every screen loop of the program uses. Part
// of the platform layer; the reader that fills the state from the events, and the frame
// pacing, are the game loop's (game.h: ReadInput, FrameDelay).
#ifndef VANTOREL_INPUT_H
#define VANTOREL_INPUT_H

// The module's state: the buttons, the volume and the screen loop.
struct InputState {
  // Held directions (polled every ReadInput), X held, B pressed during this ReadInput.
  int key_up = 0, key_down = 0, key_left = 0, key_right = 0, key_circuit = 0, key_b = 0;
  // Music and effects volume, 0..128, steps of 8.
  int volume = 64;
  // Which screen loop runs, for replays and tests: "splash", "menu", "help", "loading",
  // "game", "gameover" or "ending".
  const char* screen_mode = "splash";
  // Screens presented since the program started (PresentedFrames).
  unsigned long presented = 0;
};
extern InputState input_state;

inline int& key_up = input_state.key_up;
inline int& key_down = input_state.key_down;
inline int& key_left = input_state.key_left;
inline int& key_right = input_state.key_right;
inline int& key_circuit = input_state.key_circuit;
inline int& key_b = input_state.key_b;
inline int& volume = input_state.volume;
inline const char*& screen_mode = input_state.screen_mode;

// The module as at program start: no key held, the volume 64.
void ResetInput();

void PresentScreen();
// Screens shown by PresentScreen so far: a screen that presented the last one knows the
// display still holds its frame.
unsigned long PresentedFrames();
void PumpEvents();
void ClearDirections();

#endif
