// The buttons' state and the display: what every screen of the program uses, on the
// platform's side of the game (the reader that turns events into it is the game loop's).
#include "input.h"

#include "platform.h"

int key_up, key_down, key_left, key_right, key_circuit, key_b;
int volume = 64;
const char* screen_mode = "splash";

void ResetInput() {
  key_up = key_down = key_left = key_right = key_circuit = key_b = 0;
  volume = 64;
  screen_mode = "splash";
}

static unsigned long presented;

void PresentScreen() {
  presented++;
  PlatformPresent();
}

unsigned long PresentedFrames() { return presented; }

void PumpEvents() {
  PlatformEvent ev;
  PlatformPollEvent(&ev);
}

void ClearDirections() { key_up = key_down = key_left = key_right = key_circuit = 0; }
