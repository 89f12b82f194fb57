// Console backend, input: the GP2X's joystick buttons as they are, or on other devices
// every key and gamepad input that vantorel.ini (or the desktop's default table) binds,
// each holding its console button until it lets go. The four directions make the d-pad
// button (two neighbours a diagonal), as on the console's own stick.
#include <string.h>

#include "platform_console_local.h"
#include "settings.h"

namespace {

const int AXIS_DEADZONE = 16000;
const int PAD_BUTTONS = 32, HATS = 4, AXES = 8;
// Every input that can hold a button, numbered: keys, pad buttons, hat directions,
// axis halves.
enum {
  SOURCE_KEY = 0,
  SOURCE_PAD = SDLK_LAST,
  SOURCE_HAT = SOURCE_PAD + PAD_BUTTONS,
  SOURCE_AXIS = SOURCE_HAT + HATS * 4,
  SOURCE_COUNT = SOURCE_AXIS + AXES * 2
};

// The buttons' state from ConsoleInputStart to ConsoleInputStop.
struct ConsoleInputState {
  int raw_buttons = 0;
  Bindings binds{};
  SDL_Joystick* joystick = nullptr;
  unsigned char holding[SOURCE_COUNT] = {};  // the button a source holds, + 1
  int holders[BTN_COUNT] = {};
  int dpad = -1;
  int hat_value[HATS] = {};
  int axis_half[AXES] = {};
} platform_console_input_state;
int& raw_buttons = platform_console_input_state.raw_buttons;
Bindings& binds = platform_console_input_state.binds;
SDL_Joystick*& joystick = platform_console_input_state.joystick;
auto& holding = platform_console_input_state.holding;
auto& holders = platform_console_input_state.holders;
int& dpad = platform_console_input_state.dpad;
auto& hat_value = platform_console_input_state.hat_value;
auto& axis_half = platform_console_input_state.axis_half;

int IsDirection(int b) { return b == BTN_UP || b == BTN_DOWN || b == BTN_LEFT || b == BTN_RIGHT; }

int HeldDpad() {
  return DpadFromDirections(holders[BTN_UP] > 0, holders[BTN_DOWN] > 0, holders[BTN_LEFT] > 0,
                            holders[BTN_RIGHT] > 0);
}

struct Out {
  PlatformEvent* ev;
  int n;
  void Add(int type, int button) {
    if (n < 2) ev[n++] = PlatformEvent{type, button};
  }
};

// The d-pad after an event's directions changed (a hat may change two at once): the old
// one lets go, the new one is pressed.
void DpadChanged(Out* out) {
  int d = HeldDpad();
  if (d == dpad) return;
  if (dpad >= 0) out->Add(PEV_RELEASE, dpad);
  if (d >= 0) out->Add(PEV_PRESS, d);
  dpad = d;
}

void Hold(int source, int button, Out* out) {
  if (button < 0 || button >= BTN_COUNT || holding[source]) return;
  holding[source] = (unsigned char)(button + 1);
  if (holders[button]++ == 0 && !IsDirection(button)) out->Add(PEV_PRESS, button);
}

void LetGo(int source, Out* out) {
  if (!holding[source]) return;
  int button = holding[source] - 1;
  holding[source] = 0;
  if (--holders[button] == 0 && !IsDirection(button)) out->Add(PEV_RELEASE, button);
}

int PadButton(int kind, int index, int dir) {
  for (int button = 0; button < KEYMAP_BUTTONS; button++)
    for (int i = 0; i < binds.pad_count[button]; i++) {
      const PadInput& p = binds.pads[button][i];
      if (p.kind == kind && p.index == index && p.dir == dir) return button;
    }
  return -1;
}

void Hat(int hat, int value, Out* out) {
  if (hat < 0 || hat >= HATS) return;
  static const int dirs[4] = {PAD_HAT_UP, PAD_HAT_RIGHT, PAD_HAT_DOWN, PAD_HAT_LEFT};
  for (int i = 0; i < 4; i++) {
    int source = SOURCE_HAT + hat * 4 + i;
    if ((value & dirs[i]) && !(hat_value[hat] & dirs[i])) Hold(source, PadButton(PAD_HAT, hat, dirs[i]), out);
    if (!(value & dirs[i]) && (hat_value[hat] & dirs[i])) LetGo(source, out);
  }
  hat_value[hat] = value;
}

void Axis(int axis, int value, Out* out) {
  if (axis < 0 || axis >= AXES) return;
  int half = value < -AXIS_DEADZONE ? -1 : value > AXIS_DEADZONE ? 1 : 0;
  if (half == axis_half[axis]) return;
  LetGo(SOURCE_AXIS + axis * 2, out);
  LetGo(SOURCE_AXIS + axis * 2 + 1, out);
  if (half) Hold(SOURCE_AXIS + axis * 2 + (half > 0), PadButton(PAD_AXIS, axis, half), out);
  axis_half[axis] = half;
}

int RawButton(const SDL_Event& e, Out* out) {
  int b = e.jbutton.button;
  if (b >= BTN_COUNT) return 0;
  out->Add(e.type == SDL_JOYBUTTONDOWN ? PEV_PRESS : PEV_RELEASE, b);
  return 1;
}

}  // namespace

void ConsoleInputStart(int gp2x, const Bindings& bindings) {
  platform_console_input_state = {};
  raw_buttons = gp2x;
  binds = bindings;
  joystick = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
}

void ConsoleInputStop() { joystick = nullptr; }  // SDL_Quit closes it

int ConsoleInputHeld(int button) {
  if (button < 0 || button >= BTN_COUNT) return 0;
  if (raw_buttons) return joystick ? SDL_JoystickGetButton(joystick, button) : 0;
  if (button < BTN_START) return dpad == button;
  return holders[button] > 0;
}

int ConsoleInputTranslate(const SDL_Event& e, PlatformEvent ev[2]) {
  Out out{ev, 0};
  switch (e.type) {
    case SDL_QUIT: out.Add(PEV_QUIT, 0); break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (raw_buttons) {
        RawButton(e, &out);
      } else if (e.jbutton.button < PAD_BUTTONS) {
        int source = SOURCE_PAD + e.jbutton.button;
        if (e.type == SDL_JOYBUTTONDOWN)
          Hold(source, PadButton(PAD_BUTTON, e.jbutton.button, 0), &out);
        else
          LetGo(source, &out);
      }
      break;
    case SDL_JOYHATMOTION:
      if (!raw_buttons) Hat(e.jhat.hat, e.jhat.value, &out);
      break;
    case SDL_JOYAXISMOTION:
      if (!raw_buttons) Axis(e.jaxis.axis, e.jaxis.value, &out);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int key = e.key.keysym.sym;
      if (raw_buttons || key <= 0 || key >= SDLK_LAST) break;
      if (e.type == SDL_KEYDOWN)
        Hold(SOURCE_KEY + key, ButtonForKey(binds, key), &out);
      else
        LetGo(SOURCE_KEY + key, &out);
      break;
    }
    default: break;
  }
  DpadChanged(&out);
  return out.n;
}

void ConsoleReadSettings(const std::string& text, Bindings* bindings, std::string* messages) {
  Settings s;
  ParseSettings(text, "vantorel.ini", &s, messages);
  *bindings = s.bindings;
}
