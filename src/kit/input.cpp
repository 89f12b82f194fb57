// The buttons' state and the display: what every screen of the program uses, on the
// platform's side of the game (the reader that turns events into it is the game loop's).
#include "input.h"

#include "platform.h"

#include "state.h"

InputState input_state;

void ResetInput() { ResetState(input_state); }

void PresentScreen() {
  input_state.presented++;
  PlatformPresent();
}

unsigned long PresentedFrames() { return input_state.presented; }

void PumpEvents() {
  PlatformEvent ev;
  PlatformPollEvent(&ev);
}

void ClearDirections() { key_up = key_down = key_left = key_right = key_circuit = 0; }
