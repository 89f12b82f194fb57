// settings.ini of the desktop game: good and bad lines, the defaults file, the options
// table against the README and the man page, the volume kept at exit, and files that
// are links, pipes, folders, empty, cut or too long.
#include <SDL_keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "keymap.h"
#include "platform.h"
#include "settings.h"
#include "test_save_fixture.h"

namespace {

TEST(Settings, LinesAreTakenOrNamedOnceWithTheirDefaultKept) {
  struct Case {
    std::string text;
    int line;             // of the message
    const char* message;  // "" when the line is good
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
      // An indented line is a line of its own, not the continuation of the one above.
      {"[keyboard]\nup = W\n  down = S\n\tleft = Q ; mine\n", 0, "",
       [](const Settings& s) {
         return ButtonForKey(s.bindings, SDLK_w) == BTN_UP && ButtonForKey(s.bindings, SDLK_s) == BTN_DOWN &&
                ButtonForKey(s.bindings, SDLK_q) == BTN_LEFT;
       }},
      // Of two lines the later decides, even when it is bad: its default is used.
      {"[window]\nscale = 3\nscale = 9\n", 3, "not 1 to 8 or auto; using auto",
       [](const Settings& s) { return s.scale == 0; }},
      {"[window]\nscale = 9\nscale = 3\n", 2, "not 1 to 8 or auto; using auto",
       [](const Settings& s) { return s.scale == 3; }},
      {"[keyboard]\nb = K\nb = Kay\n", 3, "using B, Z, C, Enter, NumpadEnter",
       [](const Settings& s) { return ButtonForKey(s.bindings, SDLK_z) == BTN_B && ButtonForKey(s.bindings, SDLK_k) < 0; }},
      {"[sound]\nvolume = 3\n[sound]\nvolume = 5\n", 0, "", [](const Settings& s) { return s.volume == 5; }},
      // A NUL byte takes its line, not the rest of the file.
      {std::string("[window]\nscale = 3\nfull\0screen = yes\n[sound]\nvolume = 5\n", 56), 3,
       "holds a NUL byte; ignored", [](const Settings& s) { return s.scale == 3 && s.volume == 5 && !s.fullscreen; }},
      {"\xEF\xBB\xBF[sound]\r\nvolume = 7\r\n", 0, "", [](const Settings& s) { return s.volume == 7; }},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string messages;
    int problems = ParseSettings(c.text, "settings.ini", &s, &messages);
    EXPECT_EQ(problems, c.message[0] ? 1 : 0) << c.text << messages;
    if (c.message[0]) {
      EXPECT_EQ(messages.rfind("settings.ini:" + std::to_string(c.line) + ": ", 0), 0u) << messages;
      EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
    EXPECT_TRUE(c.holds(s)) << c.text;
  }
  // The same bad line twice is named once.
  Settings s;
  std::string messages;
  EXPECT_EQ(ParseSettings("[sound]\nvolume = x\nvolume = x\n", "s", &s, &messages), 1);
}

TEST(Settings, EverySyntaxErrorIsNamedInLineOrder) {
  Settings s;
  std::string messages;
  EXPECT_EQ(ParseSettings("words\n[window\nscale = 9\n[sound]\nmore words\nvolume = 9\n", "s", &s, &messages), 4);
  EXPECT_EQ(messages,
            "s:1: not 'name = value' or '[section]'; ignored\n"
            "s:2: not 'name = value' or '[section]'; ignored\n"
            "s:3: unknown setting scale; ignored\n"
            "s:5: not 'name = value' or '[section]'; ignored\n");
  EXPECT_EQ(s.volume, 9);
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
  // Every option is in the file with its default.
  for (int i = 0; i < setting_option_count; i++) {
    const SettingOption& o = setting_options[i];
    EXPECT_NE(DefaultSettingsText().find(std::string(o.name) + " = " + SettingWord(o, o.def) + "\n"),
              std::string::npos) << o.name;
  }
}

// The README's table and the man page name each option of the table, with its values
// and default, and no other.
TEST(Settings, TheReadmeAndTheManPageShowTheOptionsTable) {
  std::string readme = save_test::ReadFile(VANTOREL_SOURCE_DIR "/README.md");
  std::string man = save_test::ReadFile(VANTOREL_SOURCE_DIR "/packaging/vantorel.6");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(man.empty());
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  };
  int rows = 0;
  for (int i = 0; i < setting_option_count; i++) {
    const SettingOption& o = setting_options[i];
    std::string def = SettingWord(o, o.def);
    std::string row = std::string("| `[") + o.section + "]` | `" + o.name + "` | " + o.values + " (" + def + ") |\n";
    EXPECT_EQ(count(readme, row), 1) << row;
    std::string words;
    for (const char* p = o.values; *p; p++)
      if (*p != '`') words += *p == '-' ? std::string("\\-") : std::string(1, *p);
    std::string entry = std::string(".B [") + o.section + "] " + o.name + "\n" + words + " (default " + def + ").\n";
    EXPECT_EQ(count(man, entry), 1) << entry;
    rows++;
  }
  // The rows of options (the binding sections aside) and the man page's entries.
  EXPECT_EQ(count(readme, "| `[") - count(readme, "| `[keyboard]`") - count(readme, "| `[gamepad]`"), rows);
  EXPECT_EQ(count(man, "\n.B [") - count(man, "\n.B [keyboard]") - count(man, "\n.B [gamepad]"), rows);
}

// The volume goes on the line the reader takes; every other byte stays.
TEST(Settings, TheVolumeIsWrittenOnTheLineTheReaderUses) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {"# mine\n[sound]\nvolume = 64\n[window]\nscale = 2\n", "# mine\n[sound]\nvolume = 96\n[window]\nscale = 2\n"},
      {"[sound]\n# no volume yet\n[game]\n", "[sound]\n# no volume yet\nvolume = 96\n[game]\n"},
      {"[window]\nvolume = 3\n", "[window]\nvolume = 3\n\n[sound]\nvolume = 96\n"},
      {"[sound]\n  Volume=1 ; quiet\n", "[sound]\n  Volume=96 ; quiet\n"},
      {"[sound]\r\nvolume = 1\r\n[game]\r\n", "[sound]\r\nvolume = 96\r\n[game]\r\n"},
      {"[sound]\nvolume = 1\nvolume = 2\n", "[sound]\nvolume = 1\nvolume = 96\n"},
      {"[sound]\nvolume = 1\n[game]\n[sound]\nvolume = 2\n[game]\n",
       "[sound]\nvolume = 1\n[game]\n[sound]\nvolume = 96\n[game]\n"},
      {"[sound]\nvolume =\n", "[sound]\nvolume = 96\n"},
      {"[sound]\nvolume : ; none yet\n", "[sound]\nvolume : 96 ; none yet\n"},
      {"[sound]\nvolume = 1\n" + std::string(188, ' ') + "volume=1\n",
       "[sound]\nvolume = 1\n" + std::string(188, ' ') + "volume=1\nvolume = 96\n"},
      {"[sound]", "[sound]\nvolume = 96\n"},
      {"[keyboard]\nup = W\n  down = S\n[sound]\n    volume = 5\n", "[keyboard]\nup = W\n  down = S\n[sound]\n    volume = 96\n"},
      {"", "\n[sound]\nvolume = 96\n"},
      // A ']' after an inline comment closes no section: the reader stays in [sound].
      {"[sound]\n[game ; x]\nvolume = 5\n", "[sound]\n[game ; x]\nvolume = 96\n"},
  };
  for (const Case& c : cases) {
    std::string after = WithVolume(c.before, 96);
    EXPECT_EQ(after, c.after) << c.before;
    // Read back, it is the volume and nothing else changed.
    Settings a, b;
    std::string ma, mb;
    ParseSettings(c.before, "s", &a, &ma);
    ParseSettings(after, "s", &b, &mb);
    EXPECT_EQ(b.volume, 96) << c.before;
    b.volume = a.volume;
    EXPECT_EQ(memcmp(&a.bindings, &b.bindings, sizeof a.bindings), 0) << c.before;
    EXPECT_EQ(a.scale, b.scale);
  }
}

// A file of the player's: through a link, with its mode; never cut short.
TEST(Settings, TheVolumeIsKeptThroughALinkAndNeverCutsTheFile) {
  shell_test::TempWorkdir dir(false);
  std::string path = dir.path + "/settings.ini", target = dir.path + "/real.ini", why;
  dir.Write("real.ini", "[sound]\nvolume = 1\n");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(symlink("real.ini", path.c_str()), 0);
  EXPECT_EQ(SaveVolumeSetting(path, 96, &why), 1) << why;
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(save_test::ReadFile(target), "[sound]\nvolume = 96\n");

  EXPECT_EQ(SaveVolumeSetting(dir.path + "/none/settings.ini", 96, &why), 0);
  EXPECT_EQ(why, "No such file or directory");
  // A file too long to be read whole is left as it is, with the reason.
  std::string huge = "[sound]\nvolume = 1\n" + std::string(2u << 20, '#') + "\n";
  dir.Write("real.ini", huge);
  EXPECT_EQ(SaveVolumeSetting(path, 96, &why), 0);
  EXPECT_EQ(why, "the file is over 1 MiB");
  EXPECT_TRUE(save_test::ReadFile(target) == huge);
  mkfifo((dir.path + "/pipe").c_str(), 0644);
  EXPECT_EQ(SaveVolumeSetting(dir.path + "/pipe", 96, &why), 0);
  EXPECT_EQ(why, "it is a pipe");
}

// LoadSettings with stderr caught: what it said.
std::string Load(const std::string& path, Settings* s) {
  testing::internal::CaptureStderr();
  LoadSettings(path, s);
  return testing::internal::GetCapturedStderr();
}

TEST(Settings, LoadWritesTheDefaultsWhereThereAreNoneYet) {
  shell_test::TempWorkdir dir(false);
  std::string path = dir.path + "/settings.ini", defaults = DefaultSettingsText();
  // Missing, empty, or a first run's file cut short: the defaults are written.
  for (const std::string& before : {std::string("-"), std::string(), defaults.substr(0, 100)}) {
    unlink(path.c_str());
    if (before != "-") dir.Write("settings.ini", before);
    Settings s;
    EXPECT_EQ(Load(path, &s), "");
    EXPECT_EQ(save_test::ReadFile(path), defaults);
  }
  // The player's own file stays as it is.
  dir.Write("settings.ini", "[window]\nscale = 2\n");
  Settings s;
  Load(path, &s);
  EXPECT_EQ(s.scale, 2);
  EXPECT_EQ(save_test::ReadFile(path), "[window]\nscale = 2\n");

  // A disk too full for the first write leaves no file, so a later run writes it.
  unlink(path.c_str());
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = {512, 512};
    setrlimit(RLIMIT_FSIZE, &small);
    Settings t;
    LoadSettings(path, &t);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(access(path.c_str(), F_OK) != 0);
  Load(path, &s);
  EXPECT_EQ(save_test::ReadFile(path), defaults);
}

TEST(Settings, OnlyARegularFileIsReadAndALongOneUpToItsFirstMiB) {
  shell_test::TempWorkdir dir(false);
  std::string pipe = dir.path + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  struct Case {
    std::string path, said;
  } cases[] = {
      {pipe, "it is a pipe"},
      {dir.path, "it is a folder"},
      {"/dev/null", "it is not a regular file"},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string said = Load(c.path, &s);
    EXPECT_EQ(said, "vantorel: cannot read the settings " + c.path + ": " + c.said + "; using the defaults\n");
    EXPECT_EQ(s.volume, 64);
  }
  struct stat st;
  ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // Past 1 MiB: the lines before are read, the first one after is named.
  std::string text = "[sound]\nvolume = 7\n";
  std::string comment = "# " + std::string(97, 'x') + "\n";
  while (text.size() < (1u << 20)) text += comment;
  text += "[window]\nscale = 3\n";
  int whole_lines = (int)((1u << 20) - 19) / 100 + 2;
  dir.Write("long.ini", text);
  Settings s;
  std::string said = Load(dir.path + "/long.ini", &s);
  EXPECT_EQ(s.volume, 7);
  EXPECT_EQ(s.scale, 0);
  EXPECT_EQ(said, dir.path + "/long.ini:" + std::to_string(whole_lines + 1) +
                      ": the file goes on past 1 MiB; the rest is ignored\n");
}

}  // namespace
