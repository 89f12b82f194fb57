// Frame pacing with the play-time clock, and the button reader: where the global buttons
// (pause, quit prompt, automap, help, volume, HUD toggles) take effect, in the title
// menu as well as in the game. Both reach the game's state, so they stand with the game
// loop; the buttons' state itself is the input module's.
#include <limits.h>

#include "audio.h"
#include "automap.h"
#include "game.h"
#include "help.h"
#include "input.h"
#include "platform.h"
#include "player.h"

const int default_frame_ms = 33;

void FrameDelay(int ms) {
  uint32_t now = PlatformTicks();
  if (ms == 0) ms = default_frame_ms;
  // Worked out on the unsigned tick count, so the difference stays right where the
  // counter passes the top of an int or wraps.
  uint32_t elapsed = now - (uint32_t)last_frame_ms;
  // A frame that used less than half its time loads a slice of the next music track.
  if (ms > 0 && elapsed < (uint32_t)ms / 2 && PrepareTrackSlice())
    elapsed = PlatformTicks() - (uint32_t)last_frame_ms;
  if (ms > 0 && elapsed < (uint32_t)ms) PlatformSleep((uint32_t)ms - elapsed);
  // Play time counts nominal frames: a long frame still adds exactly ms. It stops at
  // the largest int (after 24.8 days of play) instead of overflowing.
  if (!paused && ms > 0) play_time_ms = play_time_ms > INT_MAX - ms ? INT_MAX : play_time_ms + ms;
  last_frame_ms = (int)PlatformTicks();
  KeepMusicLooping();  // the frames of play and of the menus pass here (the help viewer calls it too)
  PlatformFrameDone();
}

void CancelQuitPrompt() {
  if (quit_confirm) {
    quit_confirm = 0;
    paused = 0;
  }
}

static void StepVolume(int delta) {
  int v = MusicVolume() + delta;
  if (v > 128) v = 128;
  if (v < 0) v = 0;
  volume = v;
  SetMasterVolume(volume);
}

// The d-pad in polling order: the first held one wins, the rest are ignored.
static void PollDirections() {
  static const int order[8] = {BTN_UPLEFT, BTN_UPRIGHT, BTN_DOWNLEFT, BTN_DOWNRIGHT,
                               BTN_LEFT,   BTN_RIGHT,   BTN_UP,       BTN_DOWN};
  for (int b : order) {
    if (!PlatformButtonHeld(b)) continue;
    switch (b) {
      case BTN_UPLEFT: key_left = key_up = 1; break;
      case BTN_UPRIGHT: key_right = key_up = 1; break;
      case BTN_DOWNLEFT: key_left = key_down = 1; break;
      case BTN_DOWNRIGHT: key_right = key_down = 1; break;
      case BTN_LEFT: key_left = 1; break;
      case BTN_RIGHT: key_right = 1; break;
      case BTN_UP: key_up = 1; break;
      case BTN_DOWN: key_down = 1; break;
    }
    CancelQuitPrompt();
    return;
  }
}

static void ButtonPressed(int button) {
  switch (button) {
    case BTN_START:
      if (map_open) {
        map_open = 0;
        teleport_view = 0;
        paused = 0;
      } else {
        quit_confirm = !quit_confirm;
        paused = quit_confirm;
      }
      break;
    case BTN_SELECT:
      paused = !paused;
      CancelQuitPrompt();
      break;
    case BTN_L:
      CancelQuitPrompt();
      RunHelp();
      break;
    case BTN_R:
      if (teleport_view) {
        teleport_view = 0;
        map_open = 0;
        paused = 0;
      } else {
        automap_cursor_x = player_x;
        automap_cursor_y = player_y;
        map_open = !map_open;
        paused = map_open;
      }
      CancelQuitPrompt();
      break;
    case BTN_A: show_artifacts = !show_artifacts; break;
    case BTN_B: key_b = 1; break;
    case BTN_X:
      key_circuit = 1;
      CancelQuitPrompt();
      break;
    case BTN_Y: show_upgrades = !show_upgrades; break;
    case BTN_VOLUP: StepVolume(8); break;
    case BTN_VOLDOWN: StepVolume(-8); break;
    default: break;
  }
}

void ReadInput() {
  key_up = key_down = key_left = key_right = 0;
  PollDirections();
  key_b = 0;
  PlatformEvent ev;
  while (PlatformPollEvent(&ev)) {
    switch (ev.type) {
      case PEV_PRESS: ButtonPressed(ev.button); break;
      case PEV_RELEASE:
        if (ev.button == BTN_X) key_circuit = 0;
        break;
      case PEV_QUIT: quit_confirm = 1; break;
      default: break;
    }
  }
}
