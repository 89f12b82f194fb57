// The desktop key table: names, default bindings, the list syntax and the labels.
#include <SDL_keysym.h>
#include <gtest/gtest.h>

#include "keymap.h"
#include "platform.h"

namespace {

// Each name goes through both lookups and must give one result, so the short names and the DOM
// codes are accepted by either. Case doesn't matter ("keyz", "enter"), but the whole word has to
// match: a bare "Key" or "Digit", two letters after "Key", or a trailing blank gives -1.
TEST(Keymap, KeyNamesReadBackAndFollowTheDomCodes) {
  struct Case {
    const char* name;
    int key;
  } cases[] = {
      {"A", SDLK_a},          {"a", SDLK_a},           {"KeyA", SDLK_a},
      {"keyz", SDLK_z},       {"7", SDLK_7},           {"Digit7", SDLK_7},
      {"Escape", SDLK_ESCAPE}, {"enter", SDLK_RETURN}, {"NumpadEnter", SDLK_KP_ENTER},
      {"ArrowLeft", SDLK_LEFT}, {"Space", SDLK_SPACE}, {"Backspace", SDLK_BACKSPACE},
      {"NumpadAdd", SDLK_KP_PLUS}, {"Equal", SDLK_EQUALS}, {"F10", SDLK_F10},
      {"", -1}, {"Key", -1}, {"KeyAB", -1}, {"Digit", -1}, {"Esc ", -1}, {"F12", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
    EXPECT_EQ(KeyFromDomCode(c.name), c.key) << c.name;
    // Every known key writes a name that reads back as itself.
    if (c.key >= 0) {
      // Key codes are compared, not text, because several spellings share a key: "a", "A" and
      // "KeyA" all mean SDLK_a, and KeyName writes just one of them.
      EXPECT_EQ(KeyFromName(KeyName(c.key)), c.key) << c.name;
    }
  }
}

// Looks the bindings up in reverse, from key to button. Several keys may press one button: five of
// those below lead to BTN_B, close to the 6 entries ParseKeyList accepts for a list. A key bound
// to nothing gives -1.
TEST(Keymap, DefaultKeysAreTheButtonsLetters) {
  Bindings b;
  DefaultBindings(&b);
  struct Case {
    int key;
    int button;
  } cases[] = {
      {SDLK_a, BTN_A},          {SDLK_b, BTN_B},          {SDLK_x, BTN_X},
      {SDLK_y, BTN_Y},          {SDLK_l, BTN_L},          {SDLK_r, BTN_R},
      {SDLK_SPACE, BTN_X},      {SDLK_z, BTN_B},          {SDLK_c, BTN_B},
      {SDLK_TAB, BTN_R},        {SDLK_F1, BTN_L},         {SDLK_ESCAPE, BTN_START},
      {SDLK_p, BTN_SELECT},     {SDLK_BACKSPACE, BTN_SELECT},
      // Enter confirms and never quits.
      {SDLK_RETURN, BTN_B},     {SDLK_KP_ENTER, BTN_B},
      {SDLK_PLUS, BTN_VOLUP},   {SDLK_EQUALS, BTN_VOLUP}, {SDLK_KP_PLUS, BTN_VOLUP},
      {SDLK_MINUS, BTN_VOLDOWN}, {SDLK_KP_MINUS, BTN_VOLDOWN},
      {SDLK_UP, BTN_UP},        {SDLK_RIGHT, BTN_RIGHT},
      {SDLK_q, -1},             {SDLK_s, -1},             {SDLK_F12, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonForKey(b, c.key), c.button) << KeyName(c.key);
  // Pad buttons are looked up by number. Number 0 presses BTN_B, whose gamepad label in the labels
  // test is "A", so the letters on the pad and the console's differ here.
  EXPECT_EQ(ButtonForPadButton(b, 0), BTN_B);
  EXPECT_EQ(ButtonForPadButton(b, 7), BTN_START);
  EXPECT_EQ(ButtonForPadButton(b, 6), BTN_SELECT);
  EXPECT_EQ(ButtonForPadButton(b, 8), -1);
}

// A list is taken whole or not at all: in "Enter, Banana" the first word is good, yet the button
// must keep its former list.
TEST(Keymap, ListsParseOrNameTheBadWordAndKeepTheOldBinding) {
  struct Case {
    int button;
    int pad;  // 0 keys, 1 gamepad
    const char* text;
    const char* written;  // nullptr: rejected
    // Compared for rejected lists only.
    const char* error;
  } cases[] = {
      {BTN_B, 0, "Enter, Z", "Enter, Z", ""},
      {BTN_B, 0, "  keyq ,Digit1  ", "Q, 1", ""},
      {BTN_B, 0, "none", "none", ""},
      {BTN_B, 0, "", "none", ""},
      {BTN_B, 0, "Enter, Banana", nullptr, "unknown key 'Banana'"},
      {BTN_B, 0, "A,,B", nullptr, "an empty entry"},
      {BTN_B, 0, "A,", nullptr, "an empty entry"},
      {BTN_B, 0, "A,B,C,D,E,F,G", nullptr, "more than 6 entries"},
      {BTN_UP, 1, "hat0up, axis1-, button11", "hat0up, axis1-, button11", ""},
      {BTN_UP, 1, "HAT1LEFT,Axis0+", "hat1left, axis0+", ""},
      {BTN_UP, 1, "axis1", nullptr, "unknown gamepad input 'axis1'"},
      {BTN_UP, 1, "button32", nullptr, "unknown gamepad input 'button32'"},
      {BTN_UP, 1, "hat0north", nullptr, "unknown gamepad input 'hat0north'"},
      {BTN_UP, 1, "button-1", nullptr, "unknown gamepad input 'button-1'"},
  };
  for (const Case& c : cases) {
    Bindings b;
    DefaultBindings(&b);
    // Taken before parsing, since a rejected list must leave exactly this text behind.
    std::string before = c.pad ? FormatPadList(b, c.button) : FormatKeyList(b, c.button);
    std::string error;
    int ok = c.pad ? ParsePadList(&b, c.button, c.text, &error)
                   : ParseKeyList(&b, c.button, c.text, &error);
    std::string after = c.pad ? FormatPadList(b, c.button) : FormatKeyList(b, c.button);
    EXPECT_EQ(ok, c.written != nullptr) << c.text;
    // The list is read back in its written form, which drops blanks and settles spelling: "  keyq
    // ,Digit1  " becomes "Q, 1", and an empty text becomes "none".
    EXPECT_EQ(after, c.written ? c.written : before) << c.text;
    if (!c.written) {
      EXPECT_EQ(error, c.error) << c.text;
    }
  }
  // The diagonals and unknown numbers cannot be bound.
  Bindings b;
  DefaultBindings(&b);
  // A null error pointer is allowed; the refusal then shows in the return value alone.
  EXPECT_FALSE(ParseKeyList(&b, BTN_UPLEFT, "A", nullptr));
  EXPECT_FALSE(ParseKeyList(&b, 40, "A", nullptr));
  EXPECT_EQ(BindingFromName("volume_up"), BTN_VOLUP);
  EXPECT_EQ(BindingFromName("upleft"), -1);
}

TEST(Keymap, LabelsFollowTheDeviceInUse) {
  Bindings b;
  DefaultBindings(&b);
  struct Case {
    int button;
    const char* console;
    const char* keyboard;
    const char* gamepad;
  } cases[] = {
      {BTN_START, "START", "Esc", "Start"}, {BTN_SELECT, "SELECT", "P", "Back"},
      {BTN_L, "L", "L", "LB"},              {BTN_R, "R", "R", "RB"},
      {BTN_B, "B", "B", "A"},               {BTN_A, "A", "A", "B"},
      {BTN_X, "X", "X", "X"},               {BTN_UP, "UP", "Up", "D-pad"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(ConsoleButtonLabel(c.button), c.console);
    EXPECT_STREQ(ButtonLabel(b, c.button, LABEL_CONSOLE), c.console);
    // The first key in the list gives the label, so the order of the defaults matters: BTN_SELECT
    // has both P and Backspace and shows "P".
    EXPECT_STREQ(ButtonLabel(b, c.button, LABEL_KEYBOARD), c.keyboard);
    EXPECT_STREQ(ButtonLabel(b, c.button, LABEL_GAMEPAD), c.gamepad);
  }
  // A rebound button shows its new first key; one without any binding on the device in
  // use shows the other device's, and with none at all the console's name.
  ParseKeyList(&b, BTN_START, "Backspace", nullptr);
  // The steps from here on change the same bindings, so their order counts.
  EXPECT_STREQ(ButtonLabel(b, BTN_START, LABEL_KEYBOARD), "Backspace");
  ParsePadList(&b, BTN_L, "button12", nullptr);
  EXPECT_STREQ(ButtonLabel(b, BTN_L, LABEL_GAMEPAD), "Button 12");
  ParsePadList(&b, BTN_R, "none", nullptr);
  // This "R" is the keyboard's key, as the pad list is now empty; the one after the key list is
  // emptied too is the console's name.
  EXPECT_STREQ(ButtonLabel(b, BTN_R, LABEL_GAMEPAD), "R");
  ParseKeyList(&b, BTN_R, "none", nullptr);
  EXPECT_STREQ(ButtonLabel(b, BTN_R, LABEL_KEYBOARD), "R");
}

}  // namespace
