// Frame pacing, display and buttons.
#include "input.h"

int key_up, key_down, key_left, key_right, key_circuit, key_b;
int last_frame_ms;
const int default_frame_ms = 33;
int volume = 64;
const char* screen_mode = "splash";

void PresentScreen() {}
void FrameDelay(int) {}
void PumpEvents() {}
void ClearDirections() {}
void CancelQuitPrompt() {}
void ReadInput() {}
