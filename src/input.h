// Frame pacing, display and buttons: what every screen loop of the program uses.
#ifndef VANTOREL_INPUT_H
#define VANTOREL_INPUT_H

// Held directions (polled every ReadInput), X held, B pressed during this ReadInput.
extern int key_up, key_down, key_left, key_right, key_circuit, key_b;

extern int last_frame_ms;          // tick count at the end of the previous FrameDelay
extern const int default_frame_ms; // 33

// Music and effects volume, 0..128, steps of 8.
extern int volume;

// Which screen loop runs, for replays and tests: "splash", "menu", "help", "loading",
// "game", "gameover" or "ending".
extern const char* screen_mode;

// The module as at program start: no key held, the first frame clock, the volume 64.
void ResetInput();

void PresentScreen();
void FrameDelay(int ms);
void PumpEvents();
void ClearDirections();
void CancelQuitPrompt();
void ReadInput();

#endif
