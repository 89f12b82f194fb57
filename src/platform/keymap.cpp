// The key table: names, labels and default bindings of the keyboard and the gamepad,
// and the list syntax of settings.ini.
#include "keymap.h"

#include <SDL_keysym.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <vector>

#include "platform.h"

namespace {

// Translates between the words of a settings file, SDL 1.2 key symbols, gamepad inputs and console
// button numbers, working on a Bindings table that the caller owns. DefaultBindings fills the
// table; ParseKeyList and ParsePadList then replace one button's list at a time, and the Format
// functions turn a list back into text that parses to the same inputs. ButtonForKey and
// ButtonForPadButton search the table the other way, from input to button. Order within a list
// matters, because the label functions show the first entry. The only state kept here is the text
// buffer for numbered gamepad buttons.
struct KeyEntry {
  const char* name;   // as settings.ini and the DOM's KeyboardEvent.code spell it
  int key;            // SDLKey
  const char* label;  // as the screen shows it
};

// Letters and digits are added by KeyFromName/KeyName themselves ("A", "KeyA", "1").
const KeyEntry named_keys[] = {
    {"ArrowUp", SDLK_UP, "Up"},
    {"ArrowDown", SDLK_DOWN, "Down"},
    {"ArrowLeft", SDLK_LEFT, "Left"},
    {"ArrowRight", SDLK_RIGHT, "Right"},
    {"Enter", SDLK_RETURN, "Enter"},
    {"Escape", SDLK_ESCAPE, "Esc"},
    {"Space", SDLK_SPACE, "Space"},
    {"Backspace", SDLK_BACKSPACE, "Backspace"},
    {"Tab", SDLK_TAB, "Tab"},
    {"Minus", SDLK_MINUS, "-"},
    {"Equal", SDLK_EQUALS, "="},
    {"Plus", SDLK_PLUS, "+"},
    {"BracketLeft", SDLK_LEFTBRACKET, "["},
    {"BracketRight", SDLK_RIGHTBRACKET, "]"},
    {"Backslash", SDLK_BACKSLASH, "\\"},
    {"Semicolon", SDLK_SEMICOLON, ";"},
    {"Quote", SDLK_QUOTE, "'"},
    {"Backquote", SDLK_BACKQUOTE, "`"},
    {"Comma", SDLK_COMMA, ","},
    {"Period", SDLK_PERIOD, "."},
    {"Slash", SDLK_SLASH, "/"},
    {"Insert", SDLK_INSERT, "Ins"},
    {"Delete", SDLK_DELETE, "Del"},
    {"Home", SDLK_HOME, "Home"},
    {"End", SDLK_END, "End"},
    {"PageUp", SDLK_PAGEUP, "PgUp"},
    {"PageDown", SDLK_PAGEDOWN, "PgDn"},
    {"ShiftLeft", SDLK_LSHIFT, "Shift"},
    {"ShiftRight", SDLK_RSHIFT, "Shift"},
    {"ControlLeft", SDLK_LCTRL, "Ctrl"},
    {"ControlRight", SDLK_RCTRL, "Ctrl"},
    {"AltLeft", SDLK_LALT, "Alt"},
    {"AltRight", SDLK_RALT, "Alt"},
    {"Numpad0", SDLK_KP0, "Num0"},
    {"Numpad1", SDLK_KP1, "Num1"},
    {"Numpad2", SDLK_KP2, "Num2"},
    {"Numpad3", SDLK_KP3, "Num3"},
    {"Numpad4", SDLK_KP4, "Num4"},
    {"Numpad5", SDLK_KP5, "Num5"},
    {"Numpad6", SDLK_KP6, "Num6"},
    {"Numpad7", SDLK_KP7, "Num7"},
    {"Numpad8", SDLK_KP8, "Num8"},
    {"Numpad9", SDLK_KP9, "Num9"},
    {"NumpadAdd", SDLK_KP_PLUS, "Num+"},
    {"NumpadSubtract", SDLK_KP_MINUS, "Num-"},
    {"NumpadMultiply", SDLK_KP_MULTIPLY, "Num*"},
    {"NumpadDivide", SDLK_KP_DIVIDE, "Num/"},
    {"NumpadDecimal", SDLK_KP_PERIOD, "Num."},
    {"NumpadEnter", SDLK_KP_ENTER, "Enter"},
    {"F1", SDLK_F1, "F1"},
    {"F2", SDLK_F2, "F2"},
    {"F3", SDLK_F3, "F3"},
    {"F4", SDLK_F4, "F4"},
    {"F5", SDLK_F5, "F5"},
    {"F6", SDLK_F6, "F6"},
    {"F7", SDLK_F7, "F7"},
    {"F8", SDLK_F8, "F8"},
    {"F9", SDLK_F9, "F9"},
    {"F10", SDLK_F10, "F10"},
};

// Binding names, by console button number; the diagonals have none.
const char* const binding_names[KEYMAP_BUTTONS] = {
    "up",    nullptr, "left", nullptr, "down", nullptr, "right", nullptr, "start",
    "select", "l",    "r",    "a",     "b",    "x",     "y",     "volume_up", "volume_down"};

// Unlike binding_names this has a text for the diagonals too, so an index in range never gives a
// null pointer. Both tables are indexed by BTN_* and must keep that order.
const char* const console_labels[KEYMAP_BUTTONS] = {
    "UP",    "UPLEFT", "LEFT", "DOWNLEFT", "DOWN", "DOWNRIGHT", "RIGHT", "UPRIGHT", "START",
    "SELECT", "L",     "R",    "A",        "B",    "X",         "Y",     "VOLUP",   "VOLDOWN"};

// Compares without regard to case; both pointers must be non-null. The casts to unsigned char are
// needed because tolower is undefined for negative values, which plain char can hold.
int EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return 0;
  // The loop also ends when one string runs out, so this is 1 only if both did: "up" against
  // "upper" compares '\0' with 'p' and gives 0.
  return *a == *b;
}

// Letter and digit names: "A".."Z", "0".."9", and the DOM's "KeyA", "Digit0".
int LetterOrDigit(const char* name) {
  size_t n = strlen(name);
  // The length test keeps the prefix from being cut off longer names. "KeyA" moves on to "A",
  // while a name such as "F1" passes through whole and is turned down by the one-character test
  // below.
  if (n == 4 && strncasecmp(name, "Key", 3) == 0) name += 3;
  else if (n == 6 && strncasecmp(name, "Digit", 5) == 0) name += 5;
  if (strlen(name) != 1) return -1;
  unsigned char c = (unsigned char)tolower((unsigned char)name[0]);
  // SDL 1.2 numbers these keys by their lower-case ASCII codes, so "A", "a" and "KeyA" all give
  // 97, which is SDLK_a.
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;  // SDLK_a.. and SDLK_0..
  return -1;
}

// The common USB layout (the one the default bindings assume).
const char* const pad_button_labels[11] = {"A",  "B",    "X",     "Y",  "LB", "RB",
                                           "Back", "Start", "Guide", "LS", "RS"};

// Appends, so the order of calls is the order in the list. Once a button has BIND_MAX entries, a
// further one is dropped without notice.
void Add(Bindings* b, int button, int key) {
  if (b->key_count[button] < BIND_MAX) b->keys[button][b->key_count[button]++] = key;
}

void AddPad(Bindings* b, int button, int kind, int index, int dir) {
  if (b->pad_count[button] < BIND_MAX) b->pads[button][b->pad_count[button]++] = PadInput{kind, index, dir};
}

// Splits "a, b ,c" into trimmed words; "none" (or nothing) is the empty list.
int SplitList(const char* text, std::string words[], int max, std::string* error) {
  int n = 0;
  // A null text is read as an empty one and gives the empty list.
  const char* p = text ? text : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    while (*p && *p != ',') p++;
    const char* end = p;
    while (end > start && (end[-1] == ' ' || end[-1] == '\t')) end--;
    std::string w(start, (size_t)(end - start));
    // An empty word is accepted only when the whole text is blank. "a,,b", "a," and "," all fail,
    // since either a comma follows the gap or a word came before it.
    if (!w.empty()) {
      // Checked before the write, as words has room for just max strings. On failure the words
      // stored so far stay in the array, so callers must look at the result first.
      if (n >= max) {
        if (error) *error = "more than " + std::to_string(max) + " entries";
        return -1;
      }
      words[n++] = w;
    } else if (*p == ',' || n > 0) {
      if (error) *error = "an empty entry";
      return -1;
    }
    if (!*p) break;
    p++;
  }
  // "none" counts as the empty list only when it stands alone. In "none, A" it stays a word, and
  // the caller's name lookup then rejects it.
  if (n == 1 && EqualNoCase(words[0].c_str(), "none")) return 0;
  return n;
}

// "button3", "axis1-", "axis0+", "hat0up"; 0 when the word is none of these.
int ParsePadWord(const std::string& w, PadInput* out) {
  const char* s = w.c_str();
  const char* digits;
  int kind;
  if (strncasecmp(s, "button", 6) == 0) {
    kind = PAD_BUTTON;
    digits = s + 6;
  } else if (strncasecmp(s, "axis", 4) == 0) {
    kind = PAD_AXIS;
    digits = s + 4;
  } else if (strncasecmp(s, "hat", 3) == 0) {
    kind = PAD_HAT;
    digits = s + 3;
  } else {
    return 0;
  }
  // strtol would skip blanks and take a sign, so without this test "button 3" and "button+3" would
  // pass, and a bare "button" would be read as 0.
  if (!isdigit((unsigned char)digits[0])) return 0;
  char* rest = nullptr;
  long index = strtol(digits, &rest, 10);
  // The range is 0 to 31. A number too long for strtol comes back as LONG_MAX and is turned away
  // here too, so the later cast to int loses nothing.
  if (index < 0 || index > 31) return 0;
  int dir = 0;
  if (kind == PAD_BUTTON) {
    if (*rest) return 0;
  } else if (kind == PAD_AXIS) {
    // What follows the number must match in full: "axis1-" leaves "-" and gives index 1, dir -1,
    // while "axis1" or "axis1-x" fails. On failure out is not written.
    if (strcmp(rest, "+") == 0) dir = 1;
    else if (strcmp(rest, "-") == 0) dir = -1;
    else return 0;
  } else {
    if (EqualNoCase(rest, "up")) dir = PAD_HAT_UP;
    else if (EqualNoCase(rest, "down")) dir = PAD_HAT_DOWN;
    else if (EqualNoCase(rest, "left")) dir = PAD_HAT_LEFT;
    else if (EqualNoCase(rest, "right")) dir = PAD_HAT_RIGHT;
    else return 0;
  }
  *out = PadInput{kind, (int)index, dir};
  return 1;
}

// The reverse of ParsePadWord: {PAD_AXIS, 1, -1} becomes "axis1-". A kind other than button or
// axis is written as a hat, and a hat direction other than up, down or left as "right".
std::string PadWord(const PadInput& p) {
  char buf[32];
  if (p.kind == PAD_BUTTON) {
    snprintf(buf, sizeof buf, "button%d", p.index);
  } else if (p.kind == PAD_AXIS) {
    snprintf(buf, sizeof buf, "axis%d%c", p.index, p.dir > 0 ? '+' : '-');
  } else {
    const char* d = p.dir == PAD_HAT_UP ? "up" : p.dir == PAD_HAT_DOWN ? "down"
                    : p.dir == PAD_HAT_LEFT ? "left" : "right";
    snprintf(buf, sizeof buf, "hat%d%s", p.index, d);
  }
  return buf;
}

}  // namespace

// The diagonals have a null name and so are refused. The parsers rely on this to keep their lists
// empty.
int IsBindableButton(int button) {
  return button >= 0 && button < KEYMAP_BUTTONS && binding_names[button] != nullptr;
}

const char* BindingName(int button) {
  return button >= 0 && button < KEYMAP_BUTTONS ? binding_names[button] : nullptr;
}

// Skips the null names of the diagonals, which EqualNoCase could not read.
int BindingFromName(const char* name) {
  if (!name) return -1;
  for (int b = 0; b < KEYMAP_BUTTONS; b++)
    if (binding_names[b] && EqualNoCase(name, binding_names[b])) return b;
  return -1;
}

int KeyFromName(const char* name) {
  if (!name || !*name) return -1;
  int k = LetterOrDigit(name);
  // Letters and digits are settled first, as named_keys has no rows for them; the other names are
  // looked up in the table without regard to case.
  if (k >= 0) return k;
  for (const KeyEntry& e : named_keys)
    if (EqualNoCase(name, e.name)) return e.key;
  return -1;
}

// Table names are spelled like the DOM codes, so one lookup serves both. It therefore also takes
// the short forms such as "A".
int KeyFromDomCode(const char* code) { return KeyFromName(code); }

const char* KeyName(int key) {
  static const char* const letters[36] = {
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
      "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  if (key >= 'a' && key <= 'z') return letters[key - 'a'];
  // The digits follow the 26 letters in the array: '3' gives index 26 + 3 = 29, which is "3".
  if (key >= '0' && key <= '9') return letters[26 + key - '0'];
  for (const KeyEntry& e : named_keys)
    if (e.key == key) return e.name;
  return nullptr;
}

// Gives the short text for the screen where KeyName gives the name for the settings. Labels need
// not be unique: SDLK_RETURN and SDLK_KP_ENTER both show "Enter". An unknown key gives "?", never
// null.
static const char* KeyLabel(int key) {
  if ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9')) return KeyName(key);
  for (const KeyEntry& e : named_keys)
    if (e.key == key) return e.label;
  return "?";
}

void DefaultBindings(Bindings* b) {
  // Clears the counts that Add and AddPad append by, so earlier contents do not matter. The
  // diagonals are left with no bindings.
  memset(b, 0, sizeof *b);
  Add(b, BTN_UP, SDLK_UP);
  Add(b, BTN_DOWN, SDLK_DOWN);
  Add(b, BTN_LEFT, SDLK_LEFT);
  Add(b, BTN_RIGHT, SDLK_RIGHT);
  Add(b, BTN_START, SDLK_ESCAPE);
  // The first key added is the one ButtonLabel shows, so SELECT appears as "P" and not as
  // "Backspace".
  Add(b, BTN_SELECT, SDLK_p);
  Add(b, BTN_SELECT, SDLK_BACKSPACE);
  Add(b, BTN_L, SDLK_l);
  Add(b, BTN_L, SDLK_F1);
  Add(b, BTN_R, SDLK_r);
  Add(b, BTN_R, SDLK_TAB);
  Add(b, BTN_A, SDLK_a);
  // Enter confirms, as players expect; it is never START.
  Add(b, BTN_B, SDLK_b);
  Add(b, BTN_B, SDLK_z);
  Add(b, BTN_B, SDLK_c);
  Add(b, BTN_B, SDLK_RETURN);
  Add(b, BTN_B, SDLK_KP_ENTER);
  Add(b, BTN_X, SDLK_x);
  Add(b, BTN_X, SDLK_SPACE);
  Add(b, BTN_Y, SDLK_y);
  Add(b, BTN_VOLUP, SDLK_PLUS);
  // SDL 1.2 reports the key without Shift, so on a US keyboard the plus key arrives as
  // SDLK_EQUALS.
  Add(b, BTN_VOLUP, SDLK_EQUALS);
  Add(b, BTN_VOLUP, SDLK_KP_PLUS);
  Add(b, BTN_VOLDOWN, SDLK_MINUS);
  Add(b, BTN_VOLDOWN, SDLK_KP_MINUS);

  // The hat goes in before the axis, so the label for a direction is "D-pad" and not "Stick".
  AddPad(b, BTN_UP, PAD_HAT, 0, PAD_HAT_UP);
  AddPad(b, BTN_UP, PAD_AXIS, 1, -1);
  AddPad(b, BTN_DOWN, PAD_HAT, 0, PAD_HAT_DOWN);
  AddPad(b, BTN_DOWN, PAD_AXIS, 1, 1);
  AddPad(b, BTN_LEFT, PAD_HAT, 0, PAD_HAT_LEFT);
  AddPad(b, BTN_LEFT, PAD_AXIS, 0, -1);
  AddPad(b, BTN_RIGHT, PAD_HAT, 0, PAD_HAT_RIGHT);
  AddPad(b, BTN_RIGHT, PAD_AXIS, 0, 1);
  // The common USB layout: 0 bottom face, 1 right, 2 left, 3 top, 4/5 shoulders,
  // 6 back, 7 start.
  AddPad(b, BTN_B, PAD_BUTTON, 0, 0);
  AddPad(b, BTN_A, PAD_BUTTON, 1, 0);
  AddPad(b, BTN_X, PAD_BUTTON, 2, 0);
  AddPad(b, BTN_Y, PAD_BUTTON, 3, 0);
  AddPad(b, BTN_L, PAD_BUTTON, 4, 0);
  AddPad(b, BTN_R, PAD_BUTTON, 5, 0);
  AddPad(b, BTN_SELECT, PAD_BUTTON, 6, 0);
  AddPad(b, BTN_START, PAD_BUTTON, 7, 0);
}

int ParseKeyList(Bindings* b, int button, const char* text, std::string* error) {
  // A button that cannot be bound returns 0 with error left as it was.
  if (!IsBindableButton(button)) return 0;
  std::string words[BIND_MAX];
  int n = SplitList(text, words, BIND_MAX, error);
  if (n < 0) return 0;
  // The keys are gathered here first and copied into b only when every word is known, so a bad
  // word in the middle leaves the old list whole.
  int keys[BIND_MAX];
  for (int i = 0; i < n; i++) {
    keys[i] = KeyFromName(words[i].c_str());
    if (keys[i] < 0) {
      if (error) *error = "unknown key '" + words[i] + "'";
      return 0;
    }
  }
  // With n at 0, from "none" or a blank text, the button ends up with no keys. Nothing here checks
  // whether another button has the same key.
  b->key_count[button] = n;
  for (int i = 0; i < n; i++) b->keys[button][i] = keys[i];
  return 1;
}

int ParsePadList(Bindings* b, int button, const char* text, std::string* error) {
  if (!IsBindableButton(button)) return 0;
  std::string words[BIND_MAX];
  int n = SplitList(text, words, BIND_MAX, error);
  if (n < 0) return 0;
  PadInput pads[BIND_MAX];
  for (int i = 0; i < n; i++) {
    if (!ParsePadWord(words[i], &pads[i])) {
      if (error) *error = "unknown gamepad input '" + words[i] + "'";
      return 0;
    }
  }
  b->pad_count[button] = n;
  for (int i = 0; i < n; i++) b->pads[button][i] = pads[i];
  return 1;
}

std::string FormatKeyList(const Bindings& b, int button) {
  if (!IsBindableButton(button) || b.key_count[button] == 0) return "none";
  std::string s;
  for (int i = 0; i < b.key_count[button]; i++) {
    const char* n = KeyName(b.keys[button][i]);
    // A key without a name could not be read back, so it is left out. The separator depends on s
    // and not on i, so a skipped first key leaves no leading comma.
    if (!n) continue;
    if (!s.empty()) s += ", ";
    s += n;
  }
  return s.empty() ? "none" : s;
}

std::string FormatPadList(const Bindings& b, int button) {
  if (!IsBindableButton(button) || b.pad_count[button] == 0) return "none";
  std::string s;
  for (int i = 0; i < b.pad_count[button]; i++) {
    if (!s.empty()) s += ", ";
    s += PadWord(b.pads[button][i]);
  }
  return s;
}

// Searches by rising button number, so a key bound to both BTN_UP (0) and BTN_A (12) counts as
// BTN_UP.
int ButtonForKey(const Bindings& b, int key) {
  for (int button = 0; button < KEYMAP_BUTTONS; button++)
    for (int i = 0; i < b.key_count[button]; i++)
      if (b.keys[button][i] == key) return button;
  return -1;
}

// Looks at PAD_BUTTON entries only. Axis and hat entries have index numbers of their own that may
// equal pad_button, hence the test of kind.
int ButtonForPadButton(const Bindings& b, int pad_button) {
  for (int button = 0; button < KEYMAP_BUTTONS; button++)
    for (int i = 0; i < b.pad_count[button]; i++)
      if (b.pads[button][i].kind == PAD_BUTTON && b.pads[button][i].index == pad_button) return button;
  return -1;
}

int DpadFromDirections(int up, int down, int left, int right) {
  // Opposites are cancelled before anything is chosen, so up, down and left held together give
  // BTN_LEFT, and all four give -1.
  if (up && down) up = down = 0;
  if (left && right) left = right = 0;
  if (up) return left ? BTN_UPLEFT : right ? BTN_UPRIGHT : BTN_UP;
  if (down) return left ? BTN_DOWNLEFT : right ? BTN_DOWNRIGHT : BTN_DOWN;
  if (left) return BTN_LEFT;
  if (right) return BTN_RIGHT;
  return -1;
}

const char* ConsoleButtonLabel(int button) {
  return button >= 0 && button < KEYMAP_BUTTONS ? console_labels[button] : "?";
}

namespace {
// The texts ButtonLabel returns for numbered gamepad buttons: one per button, so that two
// labels shown side by side stay apart.
struct KeymapScratch {
  // "Button " and the longest int take 18 characters and the terminator, so 24 is enough.
  char numbered[KEYMAP_BUTTONS][24] = {};
} keymap_scratch;
}  // namespace

const char* ButtonLabel(const Bindings& b, int button, int source) {
  if (button < 0 || button >= KEYMAP_BUTTONS) return "?";
  if (source == LABEL_KEYBOARD && b.key_count[button] > 0) return KeyLabel(b.keys[button][0]);
  if (source == LABEL_GAMEPAD && b.pad_count[button] > 0) {
    const PadInput& p = b.pads[button][0];
    if (p.kind == PAD_HAT) return "D-pad";
    if (p.kind == PAD_AXIS) return "Stick";
    // Numbers past the end of pad_button_labels get a text made from the number: index 12 gives
    // "Button 12".
    if (p.index < 11) return pad_button_labels[p.index];
    auto& numbered = keymap_scratch.numbered;
    snprintf(numbered[button], sizeof numbered[button], "Button %d", p.index);
    // This points into the shared buffer and is overwritten by the next numbered label for the
    // same button. Copy it if it must last longer.
    return numbered[button];
  }
  // Nothing bound on that device: the other one's label, else the console's name.
  if (source == LABEL_GAMEPAD && b.key_count[button] > 0) return KeyLabel(b.keys[button][0]);
  // This goes one call deep at most: pad_count is above 0, so the gamepad branch above returns.
  if (source == LABEL_KEYBOARD && b.pad_count[button] > 0) return ButtonLabel(b, button, LABEL_GAMEPAD);
  return console_labels[button];
}

std::string KeyWords(const Bindings& b, int button) {
  if (!IsBindableButton(button) || b.key_count[button] == 0) return "none";
  std::vector<std::string> labels;
  for (int i = 0; i < b.key_count[button]; i++) {
    std::string l = KeyLabel(b.keys[button][i]);
    // Compares labels, not keys, so the two Enter keys of the default B binding appear once.
    if (std::find(labels.begin(), labels.end(), l) == labels.end()) labels.push_back(l);
  }
  // There is at least one label, as a button without keys has already returned "none".
  std::string s = labels[0];
  // Only the last label is joined with " or ": four labels give "B, Z, C or Enter", and two give
  // "P or Backspace".
  for (size_t i = 1; i < labels.size(); i++) s += (i + 1 == labels.size() ? " or " : ", ") + labels[i];
  return s;
}
