// The buttons' state and the display: what every screen loop of the program uses. Part
// of the platform layer; the reader that fills the state from the events, and the frame
// pacing, are the game loop's (game.h: ReadInput, FrameDelay).
#ifndef VANTOREL_INPUT_H
#define VANTOREL_INPUT_H

// Held directions (polled every ReadInput), X held, B pressed during this ReadInput.
extern int key_up, key_down, key_left, key_right, key_circuit, key_b;

// Music and effects volume, 0..128, steps of 8.
extern int volume;

// Which screen loop runs, for replays and tests: "splash", "menu", "help", "loading",
// "game", "gameover" or "ending".
extern const char* screen_mode;

// The module as at program start: no key held, the volume 64.
void ResetInput();

void PresentScreen();
// Screens shown by PresentScreen so far: a screen that presented the last one knows the
// display still holds its frame.
unsigned long PresentedFrames();
void PumpEvents();
void ClearDirections();

#endif
