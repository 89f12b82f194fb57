// settings.ini of the desktop game: window, sound, pause on focus loss and the button
// bindings. The options are one table (section, name, values, default, comment), from
// which the parser and the default file are made; the README's and the man page's rows
// are checked against it. Written with defaults and comments on first run; read
// defensively (a bad line is named once on stderr and its default used).
#ifndef VANTOREL_SETTINGS_H
#define VANTOREL_SETTINGS_H

#include <stddef.h>

#include <string>

#include "keymap.h"

struct Settings {
  int scale;  // 1..8, 0 = auto (the largest whole factor that fits)
  int fullscreen;
  int volume;
  int pause_on_focus_loss;
  Bindings bindings;
  Settings();  // every option at its table default
};

// The kinds of option values.
enum { SETTING_SCALE = 0, SETTING_YESNO, SETTING_NUMBER };

struct SettingOption {
  const char* section;
  const char* name;
  int Settings::*field;
  int kind;             // SETTING_*
  int lo, hi;           // the range of a number or a scale
  int def;              // the default (a scale's 0 is auto)
  const char* comment;  // settings.ini's comment above the option (lines without '#')
  const char* values;   // the README's and man page's words on the values (`auto` in backticks)
};
extern const SettingOption setting_options[];
extern const int setting_option_count;
// An option's value as settings.ini writes it ("auto", "yes", "64").
std::string SettingWord(const SettingOption& o, int value);

// Reads settings text over the defaults in *s. Every problem is one line appended to
// *messages ("settings.ini:LINE: ..."), in line order. Returns the number of problems.
int ParseSettings(const std::string& text, const char* name, Settings* s, std::string* messages);
// The text of a new settings.ini: every option with its default and a comment.
std::string DefaultSettingsText();

// Reads a small configuration file whole: only a regular file (a FIFO, a device or a
// folder is refused at once), at most max bytes (*cut says whether it went on).
enum { CONFIG_READ = 0, CONFIG_MISSING, CONFIG_FAILED };
int ReadConfigFile(const std::string& path, size_t max, std::string* text, int* cut, std::string* why);

// Reads path into *s, first writing the defaults there when it does not exist, is
// empty or is a cut copy of the defaults. The messages go to stderr. Never fails:
// without a readable file the defaults hold.
void LoadSettings(const std::string& path, Settings* s);
// The settings text with the volume set on the line the reader takes (the last
// "volume" of a [sound] section), every other byte kept.
std::string WithVolume(const std::string& text, int volume);
// Puts the volume into the file (through a link, keeping the file's mode). 0 on
// failure, with the reason in *why.
int SaveVolumeSetting(const std::string& path, int volume, std::string* why);

#endif
