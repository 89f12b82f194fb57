// settings.ini of the desktop game: window, sound, pause on focus loss and the button
// bindings. Written with defaults and comments on first run; read defensively (an
// unknown key or a bad value is named once on stderr and its default used).
#ifndef VANTOREL_SETTINGS_H
#define VANTOREL_SETTINGS_H

#include <string>

#include "keymap.h"

struct Settings {
  int scale = 0;  // 1..8, 0 = auto (the largest whole factor that fits)
  int fullscreen = 0;
  int volume = 64;
  int pause_on_focus_loss = 1;
  Bindings bindings;
  Settings() { DefaultBindings(&bindings); }
};

// Reads settings text over the defaults in *s. Every problem is one line appended to
// *messages ("settings.ini: ..."). Returns the number of problems.
int ParseSettings(const std::string& text, const char* name, Settings* s, std::string* messages);
// The text of a new settings.ini: every option with its default and a comment.
std::string DefaultSettingsText();
// Reads path into *s, first writing the defaults there when it does not exist. The
// messages go to stderr. Never fails: without a readable file the defaults hold.
void LoadSettings(const std::string& path, Settings* s);
// Puts "volume = N" into the file, keeping everything else as it is. 0 on failure.
int SaveVolumeSetting(const std::string& path, int volume);

#endif
