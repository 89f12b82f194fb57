// The console backend's buttons: on devices other than the GP2X the keyboard and the
// gamepad through the key table (and vantorel.ini), the d-pad made of held directions;
// on the GP2X joystick 0's own numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_console_local.h"
#include "test_file_fixture.h"

namespace {

SDL_Event Key(int type, SDLKey sym) {
  SDL_Event e{};
  e.type = (Uint8)type;
  e.key.keysym.sym = sym;
  return e;
}
SDL_Event PadButton(int type, int button) {
  SDL_Event e{};
  e.type = (Uint8)type;
  e.jbutton.button = (Uint8)button;
  return e;
}
SDL_Event Hat(int value) {
  SDL_Event e{};
  e.type = SDL_JOYHATMOTION;
  e.jhat.value = (Uint8)value;
  return e;
}
SDL_Event Axis(int axis, int value) {
  SDL_Event e{};
  e.type = SDL_JOYAXISMOTION;
  e.jaxis.axis = (Uint8)axis;
  e.jaxis.value = (Sint16)value;
  return e;
}

// "+N" a press of button N, "-N" a release, in order.
std::string Feed(const SDL_Event& e) {
  PlatformEvent ev[2];
  int n = ConsoleInputTranslate(e, ev);
  std::string out;
  for (int i = 0; i < n; i++) {
    if (!out.empty()) out += ' ';
    out += (ev[i].type == PEV_PRESS ? "+" : ev[i].type == PEV_RELEASE ? "-" : "q") + std::to_string(ev[i].button);
  }
  return out;
}

Bindings Defaults() {
  Bindings b;
  DefaultBindings(&b);
  return b;
}

struct Step {
  SDL_Event event;
  const char* events;  // what the game is told
  int held;            // a button held after the step
};

void Play(const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); i++) {
    EXPECT_EQ(Feed(steps[i].event), steps[i].events) << "step " << i;
    if (steps[i].held >= 0) {
      EXPECT_TRUE(ConsoleInputHeld(steps[i].held)) << "step " << i;
    }
  }
}

TEST(ConsoleInput, KeysMakeTheDpadAndHoldButtonsUntilTheLastKeyLetsGo) {
  ConsoleInputStart(0, Defaults());
  Play({
      {Key(SDL_KEYDOWN, SDLK_UP), "+0", BTN_UP},
      {Key(SDL_KEYDOWN, SDLK_RIGHT), "-0 +7", BTN_UPRIGHT},  // neighbours: the diagonal
      {Key(SDL_KEYUP, SDLK_UP), "-7 +6", BTN_RIGHT},
      {Key(SDL_KEYDOWN, SDLK_LEFT), "-6", -1},              // opposites cancel
      {Key(SDL_KEYUP, SDLK_RIGHT), "+2", BTN_LEFT},
      {Key(SDL_KEYUP, SDLK_LEFT), "-2", -1},
      {Key(SDL_KEYDOWN, SDLK_x), "+14", BTN_X},
      {Key(SDL_KEYDOWN, SDLK_SPACE), "", BTN_X},            // a second key of the same button
      {Key(SDL_KEYUP, SDLK_x), "", BTN_X},
      {Key(SDL_KEYUP, SDLK_SPACE), "-14", -1},
      {Key(SDL_KEYDOWN, SDLK_ESCAPE), "+8", BTN_START},
      {Key(SDL_KEYDOWN, SDLK_F5), "", -1},                  // bound to nothing
      {Key(SDL_KEYUP, SDLK_F5), "", -1},
      {Key(SDL_KEYUP, SDLK_q), "", -1},                     // a release never pressed
  });
  EXPECT_FALSE(ConsoleInputHeld(BTN_X));
  EXPECT_FALSE(ConsoleInputHeld(BTN_UP));
  EXPECT_FALSE(ConsoleInputHeld(BTN_COUNT));
  EXPECT_FALSE(ConsoleInputHeld(-1));
}

TEST(ConsoleInput, TheGamepadHoldsThroughTheUsbLayoutBesideTheKeys) {
  ConsoleInputStart(0, Defaults());
  Play({
      {PadButton(SDL_JOYBUTTONDOWN, 0), "+13", BTN_B},
      {Key(SDL_KEYDOWN, SDLK_b), "", BTN_B},  // keyboard and pad hold the same button
      {PadButton(SDL_JOYBUTTONUP, 0), "", BTN_B},
      {Key(SDL_KEYUP, SDLK_b), "-13", -1},
      {Hat(SDL_HAT_UP | SDL_HAT_LEFT), "+1", BTN_UPLEFT},
      {Hat(SDL_HAT_LEFT), "-1 +2", BTN_LEFT},
      {Hat(SDL_HAT_CENTERED), "-2", -1},
      {Axis(0, 30000), "+6", BTN_RIGHT},
      {Axis(0, 10000), "-6", -1},  // inside the dead zone
      {Axis(1, -30000), "+0", BTN_UP},
      {Axis(1, 30000), "-0 +4", BTN_DOWN},
      {Axis(1, 0), "-4", -1},
      {PadButton(SDL_JOYBUTTONDOWN, 31), "", -1},  // unbound
      {PadButton(SDL_JOYBUTTONDOWN, 200), "", -1},
  });
}

TEST(ConsoleInput, TheGp2xNumbersAreTheButtonsAndKeysAreNotRead) {
  ConsoleInputStart(1, Defaults());
  Play({
      {PadButton(SDL_JOYBUTTONDOWN, BTN_B), "+13", -1},
      {PadButton(SDL_JOYBUTTONUP, BTN_B), "-13", -1},
      {PadButton(SDL_JOYBUTTONDOWN, BTN_UPRIGHT), "+7", -1},
      {PadButton(SDL_JOYBUTTONDOWN, BTN_VOLDOWN), "+17", -1},
      {PadButton(SDL_JOYBUTTONDOWN, BTN_COUNT), "", -1},  // no such console button
      {Key(SDL_KEYDOWN, SDLK_ESCAPE), "", -1},
      {Hat(SDL_HAT_UP), "", -1},
  });
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(Feed(quit), "q0");
}

TEST(ConsoleInput, VantorelIniBindsTheDevicesKeysAndNamesItsBadLines) {
  Bindings b;
  DefaultBindings(&b);
  std::string messages;
  ConsoleReadSettings("[keyboard]\nb = ControlLeft\nx = NoSuchKey\n[gamepad]\nstart = button9\n", &b,
                      &messages);
  EXPECT_NE(messages.find("vantorel.ini:3"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("vantorel.ini:2"), std::string::npos) << messages;
  ConsoleInputStart(0, b);
  Play({
      {Key(SDL_KEYDOWN, SDLK_LCTRL), "+13", BTN_B},
      {Key(SDL_KEYDOWN, SDLK_b), "", BTN_B},  // the old key no longer binds B
      {Key(SDL_KEYUP, SDLK_LCTRL), "-13", -1},
      {Key(SDL_KEYDOWN, SDLK_x), "+14", BTN_X},  // the bad line kept the default
      {PadButton(SDL_JOYBUTTONDOWN, 9), "+8", BTN_START},
      {PadButton(SDL_JOYBUTTONDOWN, 7), "", -1},
  });
}

}  // namespace

namespace {

// The package's vantorel.ini changes nothing as shipped, and each of its commented
// example lines is one the settings code takes.
TEST(ConsoleInput, ThePackagedIniKeepsTheDefaultsAndItsExamplesAreValid) {
  std::string text = file_test::ReadFile(VANTOREL_SOURCE_DIR "/packaging/console/vantorel.ini");
  ASSERT_FALSE(text.empty());
  Bindings shipped, defaults;
  DefaultBindings(&defaults);
  std::string messages;
  ConsoleReadSettings(text, &shipped, &messages);
  EXPECT_EQ(messages, "");
  for (int b = 0; b < KEYMAP_BUTTONS; b++) {
    EXPECT_EQ(FormatKeyList(shipped, b), FormatKeyList(defaults, b)) << b;
    EXPECT_EQ(FormatPadList(shipped, b), FormatPadList(defaults, b)) << b;
  }
  std::string uncommented;
  int examples = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.rfind("# ", 0) == 0 && line.find(" = ") != std::string::npos) {
      line = line.substr(2);
      examples++;
    }
    uncommented += line + "\n";
  }
  EXPECT_EQ(examples, 26);
  Bindings example;
  ConsoleReadSettings(uncommented, &example, &messages);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(FormatKeyList(example, BTN_B), "ControlLeft");
}

}  // namespace
