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

// Each case parses one small text on its own and checks three things: how many problems were
// counted, how the message reads, and what the settings hold afterwards.
TEST(Settings, LinesAreTakenOrNamedOnceWithTheirDefaultKept) {
  struct Case {
    std::string text;
    // Counted from 1, with section headers, comments and blank lines included: the empty gamepad
    // start sits below a header, a comment and a blank line, so it is reported at 4. Not looked at
    // when message is "".
    int line;             // of the message
    const char* message;  // "" when the line is good
    // Run for bad lines too, where it shows that the default survived or that a later good line
    // still took effect.
    std::function<bool(const Settings&)> holds;
  } cases[] = {
      {"[window]\nscale = 3\n", 0, "", [](const Settings& s) { return s.scale == 3; }},
      {"[Window]\nSCALE = auto\n", 0, "", [](const Settings& s) { return s.scale == 0; }},
      {"[window]\nscale = 9\n", 2, "window.scale = 9: not 1 to 8 or auto; using auto",
       [](const Settings& s) { return s.scale == 0; }},
      {"[window]\nscale = 2x\n", 2, "not 1 to 8 or auto", [](const Settings& s) { return s.scale == 0; }},
      {"[window]\nfullscreen = yes ; inline comment\n", 0, "", [](const Settings& s) { return s.fullscreen == 1; }},
      {"[window]\nfullscreen = maybe\n", 2, "window.fullscreen = maybe: not yes or no; using no",
       [](const Settings& s) { return s.fullscreen == 0; }},
      {"[sound]\nvolume = 0\n", 0, "", [](const Settings& s) { return s.volume == 0; }},
      {"[sound]\nvolume = 129\n", 2, "sound.volume = 129: not 0 to 128; using 64",
       [](const Settings& s) { return s.volume == 64; }},
      {"[sound]\nvolume =\n", 2, "not 0 to 128", [](const Settings& s) { return s.volume == 64; }},
      {"[game]\npause_on_focus_loss = off\n", 0, "", [](const Settings& s) { return s.pause_on_focus_loss == 0; }},
      {"[keyboard]\nb = K, Enter\n", 0, "",
       [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_k) == BTN_B && ButtonForKey(s.bindings, SDLK_z) < 0; }},
      {"[keyboard]\nb = Kay\n", 2, "keyboard.b = Kay: unknown key 'Kay'; using B, Z, C, Enter, NumpadEnter",
       [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_z) == BTN_B; }},
      {"[gamepad]\nstart = button9\n", 0, "",
       [](const Settings& s) { return ButtonForPadButton(s.bindings, 9) == BTN_START; }},
      {"[gamepad]\nstart = button99\n", 2, "unknown gamepad input 'button99'; using button7",
       [](const Settings& s) { return ButtonForPadButton(s.bindings, 7) == BTN_START; }},
      {"[keyboard]\nupleft = Q\n", 2, "unknown setting keyboard.upleft; ignored",
       [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_q) < 0; }},
      {"[window]\nzoom = 2\n", 2, "unknown setting window.zoom; ignored", [](const Settings& s) { return s.scale == 0; }},
      {"scale = 3\n", 1, "unknown setting scale; ignored", [](const Settings& s) { return s.scale == 0; }},
      {"[window]\njust words\nscale = 2\n", 2, "not 'name = value' or '[section]'; ignored",
       [](const Settings& s) { return s.scale == 2; }},
      // An empty binding is named, not taken as unbinding; "none" unbinds.
      {"[keyboard]\na =\n", 2, "keyboard.a has no value (write none to unbind it); ignored, using A",
       [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_a) == BTN_A; }},
      {"[gamepad]\n# a comment\n\nstart =   \n", 4, "gamepad.start has no value",
       [](const Settings& s) { return ButtonForPadButton(s.bindings, 7) == BTN_START; }},
      {"[keyboard]\na = none\n", 0, "", [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_a) < 0; }},
      // A line longer than the reader's buffer is one line, ignored, not several.
      {"# " + std::string(300, 'x') + "\n[window]\nscale = 3\n", 1, "longer than 198 characters; ignored",
       [](const Settings& s) { return s.scale == 3; }},
  };
  for (const Case& c : cases) {
    // Settings and messages are made anew for each case, so a value taken in one cannot satisfy
    // the next.
    Settings s;
    std::string messages;
    int problems = ParseSettings(c.text, "settings.ini", &s, &messages);
    // A bad case must count exactly one problem, so a line that is both refused and reported again
    // under another rule fails here.
    EXPECT_EQ(problems, c.message[0] ? 1 : 0) << c.text << messages;
    if (c.message[0]) {
      // Searching backwards from position 0 can match only at the very start, so the text must
      // open with file and line, such as "settings.ini:2: " for volume = 129.
      EXPECT_EQ(messages.rfind("settings.ini:" + std::to_string(c.line) + ": ", 0), 0u) << messages;
      // Looked for anywhere in the text, which lets a case give just the telling part of a
      // message.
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
  // A default that the parser refuses would be counted here, and the failure prints its message.
  EXPECT_EQ(ParseSettings(DefaultSettingsText(), "settings.ini", &s, &messages), 0) << messages;
  Settings d;
  EXPECT_EQ(s.scale, d.scale);
  // Compared with plain numbers rather than with d, so changing the default in both places still
  // shows up.
  EXPECT_EQ(s.volume, 64);
  EXPECT_EQ(s.pause_on_focus_loss, 1);
  // Compares raw bytes, so the bindings must stay plain data: a pointer or uninitialised padding
  // in them could make equal bindings differ.
  EXPECT_EQ(memcmp(&s.bindings, &d.bindings, sizeof s.bindings), 0);
}

TEST(Settings, LoadWritesTheDefaultsAndTheVolumeIsKeptInPlace) {
  shell_test::TempWorkdir dir(false);
  std::string path = dir.path + "/settings.ini";
  Settings s;
  // The directory starts without a settings.ini, so this call has to create it.
  LoadSettings(path, &s);
  std::string written = save_test::ReadFile(path);
  EXPECT_EQ(written, DefaultSettingsText());

  // The cases cover replacing the line, adding it at the end of an existing [sound], leaving a
  // volume of another section alone, rewriting odd spacing and capitals, and appending a whole
  // section, after a blank line, when there is none.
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
    // 96 differs from every volume in the before texts, so a file left unwritten cannot pass.
    EXPECT_EQ(SaveVolumeSetting(path, 96), 1);
    EXPECT_EQ(save_test::ReadFile(path), c.after) << c.before;
  }
  // The directory does not exist, so the file cannot be written and the call must report 0.
  EXPECT_EQ(SaveVolumeSetting("/nonexistent/dir/settings.ini", 96), 0);
  // A file too long to be read whole is left as it is rather than cut short.
  std::string huge = "[sound]\nvolume = 1\n" + std::string(2u << 20, '#') + "\n";
  // The comment line alone is 2 x 1048576 = 2097152 characters, while the volume line near the top
  // is an ordinary one that could otherwise be replaced.
  dir.Write("settings.ini", huge);
  EXPECT_EQ(SaveVolumeSetting(path, 96), 0);
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of over 2 MB.
  EXPECT_TRUE(save_test::ReadFile(path) == huge);
}

}  // namespace
