// settings.ini of the desktop game: good and bad lines, the defaults file, the volume
// kept at exit.
#include <SDL_keysym.h>
#include <gtest/gtest.h>
#include <string.h>

#include <functional>

#include "keymap.h"
#include "platform.h"
#include "settings.h"
#include "test_save_fixture.h"

namespace {

TEST(Settings, LinesAreTakenOrNamedOnceWithTheirDefaultKept) {
  struct Case {
    const char* text;
    const char* message;  // "" when the line is good
    std::function<bool(const Settings&)> holds;
  } cases[] = {
      {"[window]\nscale = 3\n", "", [](const Settings& s) { return s.scale == 3; }},
      {"[Window]\nSCALE = auto\n", "", [](const Settings& s) { return s.scale == 0; }},
      {"[window]\nscale = 9\n", "window.scale = 9: not 1 to 8 or auto; using auto",
       [](const Settings& s) { return s.scale == 0; }},
      {"[window]\nscale = 2x\n", "not 1 to 8 or auto", [](const Settings& s) { return s.scale == 0; }},
      {"[window]\nfullscreen = yes ; inline comment\n", "", [](const Settings& s) { return s.fullscreen == 1; }},
      {"[window]\nfullscreen = maybe\n", "window.fullscreen = maybe: not yes or no; using no",
       [](const Settings& s) { return s.fullscreen == 0; }},
      {"[sound]\nvolume = 0\n", "", [](const Settings& s) { return s.volume == 0; }},
      {"[sound]\nvolume = 129\n", "sound.volume = 129: not 0 to 128; using 64",
       [](const Settings& s) { return s.volume == 64; }},
      {"[sound]\nvolume =\n", "not 0 to 128", [](const Settings& s) { return s.volume == 64; }},
      {"[game]\npause_on_focus_loss = off\n", "", [](const Settings& s) { return s.pause_on_focus_loss == 0; }},
      {"[keyboard]\nb = K, Enter\n", "",
       [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_k) == BTN_B && ButtonForKey(s.bindings, SDLK_z) < 0; }},
      {"[keyboard]\nb = Kay\n", "keyboard.b = Kay: unknown key 'Kay'; using B, Z, C, Enter, NumpadEnter",
       [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_z) == BTN_B; }},
      {"[gamepad]\nstart = button9\n", "",
       [](const Settings& s) { return ButtonForPadButton(s.bindings, 9) == BTN_START; }},
      {"[gamepad]\nstart = button99\n", "unknown gamepad input 'button99'; using button7",
       [](const Settings& s) { return ButtonForPadButton(s.bindings, 7) == BTN_START; }},
      {"[keyboard]\nupleft = Q\n", "unknown setting keyboard.upleft; ignored",
       [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_q) < 0; }},
      {"[window]\nzoom = 2\n", "unknown setting window.zoom; ignored", [](const Settings& s) { return s.scale == 0; }},
      {"scale = 3\n", "unknown setting scale; ignored", [](const Settings& s) { return s.scale == 0; }},
      {"[window]\njust words\nscale = 2\n", "line 2 is not 'name = value' or '[section]'; ignored",
       [](const Settings& s) { return s.scale == 2; }},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string messages;
    int problems = ParseSettings(c.text, "settings.ini", &s, &messages);
    EXPECT_EQ(problems, c.message[0] ? 1 : 0) << c.text << messages;
    if (c.message[0]) {
      EXPECT_EQ(messages.rfind("settings.ini: ", 0), 0u) << messages;
      EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
    EXPECT_TRUE(c.holds(s)) << c.text;
  }
  // The same bad line twice is named once.
  Settings s;
  std::string messages;
  EXPECT_EQ(ParseSettings("[sound]\nvolume = x\nvolume = x\n", "s", &s, &messages), 1);
}

TEST(Settings, TheDefaultsFileReadsBackAsTheDefaults) {
  Settings s;
  std::string messages;
  EXPECT_EQ(ParseSettings(DefaultSettingsText(), "settings.ini", &s, &messages), 0) << messages;
  Settings d;
  EXPECT_EQ(s.scale, d.scale);
  EXPECT_EQ(s.volume, 64);
  EXPECT_EQ(s.pause_on_focus_loss, 1);
  EXPECT_EQ(memcmp(&s.bindings, &d.bindings, sizeof s.bindings), 0);
}

TEST(Settings, LoadWritesTheDefaultsAndTheVolumeIsKeptInPlace) {
  shell_test::TempWorkdir dir(false);
  std::string path = dir.path + "/settings.ini";
  Settings s;
  LoadSettings(path, &s);
  std::string written = save_test::ReadFile(path);
  EXPECT_EQ(written, DefaultSettingsText());

  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"# mine\n[sound]\nvolume = 64\n[window]\nscale = 2\n", "# mine\n[sound]\nvolume = 96\n[window]\nscale = 2\n"},
      {"[sound]\n# no volume yet\n[game]\n", "[sound]\n# no volume yet\nvolume = 96\n[game]\n"},
      {"[window]\nvolume = 3\n", "[window]\nvolume = 3\n\n[sound]\nvolume = 96\n"},
      {"[sound]\n  Volume=1\n", "[sound]\nvolume = 96\n"},
      {"", "\n[sound]\nvolume = 96\n"},
  };
  for (const Case& c : cases) {
    dir.Write("settings.ini", c.before);
    EXPECT_EQ(SaveVolumeSetting(path, 96), 1);
    EXPECT_EQ(save_test::ReadFile(path), c.after) << c.before;
  }
  EXPECT_EQ(SaveVolumeSetting("/nonexistent/dir/settings.ini", 96), 0);
}

}  // namespace
