// The key table of the desktop builds: key names and their SDL 1.2 key symbols, the
// default bindings of every console button (keyboard and gamepad), the binding syntax
// of settings.ini, and the on-screen labels of the buttons. No window code: the browser
// backend uses it too (key names follow the DOM's KeyboardEvent.code values, letters
// and digits also by themselves: "A", "KeyA", "1", "Digit1").
#ifndef VANTOREL_KEYMAP_H
#define VANTOREL_KEYMAP_H

#include <string>

// The console buttons that can be bound: the four directions (the diagonals come from
// two held together), START, SELECT, L, R, A, B, X, Y and the volume keys, by their
// console button numbers (BTN_* of platform.h).
enum { KEYMAP_BUTTONS = 18 };
int IsBindableButton(int button);
// The binding's name in settings.ini ("up", "start", "volume_up") and back; -1 if none.
const char* BindingName(int button);
int BindingFromName(const char* name);

// Keys are SDL 1.2 key symbols (SDLKey values). -1 when the name is unknown.
int KeyFromName(const char* name);
// The table's name of a key ("Escape", "A", "ArrowUp"), or nullptr.
const char* KeyName(int key);
// A key of the DOM's KeyboardEvent.code ("KeyA", "Escape", "NumpadAdd"), or -1.
int KeyFromDomCode(const char* code);

// One gamepad input: a button, one half of an axis, or one direction of a hat.
enum { PAD_NONE = 0, PAD_BUTTON, PAD_AXIS, PAD_HAT };
enum { PAD_HAT_UP = 1, PAD_HAT_RIGHT = 2, PAD_HAT_DOWN = 4, PAD_HAT_LEFT = 8 };
struct PadInput {
  int kind;   // PAD_*
  int index;  // button, axis or hat number
  int dir;    // axis: +1 or -1; hat: PAD_HAT_*
};

enum { BIND_MAX = 6 };  // keys (and gamepad inputs) per button
struct Bindings {
  int keys[KEYMAP_BUTTONS][BIND_MAX];
  int key_count[KEYMAP_BUTTONS];
  PadInput pads[KEYMAP_BUTTONS][BIND_MAX];
  int pad_count[KEYMAP_BUTTONS];
};

void DefaultBindings(Bindings* b);

// Lists as settings.ini writes them: names separated by commas, "none" for an empty
// list. Keys: "B, Z, C, Enter". Gamepad: "button0", "axis1-", "hat0up".
// On success the list replaces the button's and 1 is returned; on a bad name 0, with
// the offending word in *error, and the bindings stay as they were.
int ParseKeyList(Bindings* b, int button, const char* text, std::string* error);
int ParsePadList(Bindings* b, int button, const char* text, std::string* error);
std::string FormatKeyList(const Bindings& b, int button);
std::string FormatPadList(const Bindings& b, int button);

// The console button a key or gamepad input is bound to, or -1. A key bound to several
// buttons counts for the first.
int ButtonForKey(const Bindings& b, int key);
int ButtonForPadButton(const Bindings& b, int pad_button);

// The d-pad button of the held directions: two opposite ones cancel, two neighbouring
// ones make the diagonal (BTN_UPLEFT...); -1 for none.
int DpadFromDirections(int up, int down, int left, int right);

// On-screen labels. The console's own names ("START", "SELECT", "L", "B", ...), and the
// label a desktop text shows: the first key bound ("Esc", "P", "B"), or with a gamepad
// in use the first gamepad input ("Start", "A", "LB", "D-pad").
enum { LABEL_CONSOLE = 0, LABEL_KEYBOARD, LABEL_GAMEPAD };
const char* ConsoleButtonLabel(int button);
const char* ButtonLabel(const Bindings& b, int button, int source);
// Every key of a button as the help's keyboard page names them: "B, Z, C or Enter"
// (labels, each once), "none" when it has no key.
std::string KeyWords(const Bindings& b, int button);

#endif
