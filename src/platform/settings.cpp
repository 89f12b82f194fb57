// settings.ini: defaults with comments, read through libinih, the volume kept at exit.
#include "settings.h"

#include <errno.h>
#include <ini.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <set>

#include "platform.h"

namespace {

struct ParseState {
  Settings* s;
  const char* name;
  std::string* messages;
  int problems;
  std::set<std::string> seen;  // each problem once
  const char* next;            // the text not yet given to the INI reader
  int line;                    // the line it was given last
};

// Named with the file and the line being read: "settings.ini:12: what".
void Problem(ParseState* st, const std::string& what, int line = 0) {
  if (!st->seen.insert(what).second) return;
  st->problems++;
  *st->messages += std::string(st->name) + ":" + std::to_string(line ? line : st->line) + ": " + what + "\n";
}

// The INI reader's source: one line of the text at a time, so that the handler knows
// which line it is given. A line longer than the reader's buffer (num - 1 bytes) is
// named and given as an empty one, never cut into pieces read as lines of their own.
char* NextLine(char* str, int num, void* stream) {
  ParseState* st = (ParseState*)stream;
  if (!*st->next || num < 2) return nullptr;
  st->line++;
  size_t n = strcspn(st->next, "\n");
  if (st->next[n] == '\n') n++;
  if (n > (size_t)num - 1) {
    Problem(st, "longer than " + std::to_string(num - 2) + " characters; ignored");
    strcpy(str, "\n");
  } else {
    memcpy(str, st->next, n);
    str[n] = 0;
  }
  st->next += n;
  return str;
}

// yes/no, on/off, true/false, 1/0; -1 for anything else.
int ParseBool(const char* v) {
  static const char* const yes[] = {"yes", "on", "true", "1"};
  static const char* const no[] = {"no", "off", "false", "0"};
  for (const char* y : yes)
    if (!strcasecmp(v, y)) return 1;
  for (const char* n : no)
    if (!strcasecmp(v, n)) return 0;
  return -1;
}

// A whole number within [lo, hi], or -1.
int ParseNumber(const char* v, int lo, int hi) {
  if (!*v) return -1;
  char* end = nullptr;
  long n = strtol(v, &end, 10);
  if (*end || n < lo || n > hi) return -1;
  return (int)n;
}

int SetOption(ParseState* st, const std::string& key, const char* value) {
  Settings* s = st->s;
  if (key == "window.scale") {
    int n = !strcasecmp(value, "auto") ? 0 : ParseNumber(value, 1, 8);
    if (n < 0) return Problem(st, key + " = " + value + ": not 1 to 8 or auto; using auto"), 1;
    s->scale = n;
  } else if (key == "window.fullscreen" || key == "game.pause_on_focus_loss") {
    int b = ParseBool(value);
    int& field = key == "window.fullscreen" ? s->fullscreen : s->pause_on_focus_loss;
    if (b < 0) {
      Problem(st, key + " = " + value + ": not yes or no; using " + (field ? "yes" : "no"));
      return 1;
    }
    field = b;
  } else if (key == "sound.volume") {
    int n = ParseNumber(value, 0, 128);
    if (n < 0) return Problem(st, key + " = " + value + ": not 0 to 128; using 64"), 1;
    s->volume = n;
  } else {
    return 0;
  }
  return 1;
}

int SetBinding(ParseState* st, const std::string& section, const char* name, const char* value) {
  if (section != "keyboard" && section != "gamepad") return 0;
  int button = BindingFromName(name);
  if (button < 0) return 0;
  std::string def = section == "keyboard" ? FormatKeyList(st->s->bindings, button)
                                          : FormatPadList(st->s->bindings, button);
  if (!*value) {
    // Unbinding is written "none"; an empty value is more likely a slip.
    Problem(st, section + "." + name + " has no value (write none to unbind it); ignored, using " + def);
    return 1;
  }
  std::string error;
  int ok = section == "keyboard" ? ParseKeyList(&st->s->bindings, button, value, &error)
                                 : ParsePadList(&st->s->bindings, button, value, &error);
  if (!ok) {
    Problem(st, section + "." + name + " = " + value + ": " + error + "; using " + def);
  }
  return 1;
}

int Handler(void* user, const char* section, const char* name, const char* value) {
  ParseState* st = (ParseState*)user;
  std::string sec = section;
  for (char& c : sec) c = (char)tolower((unsigned char)c);
  std::string key = sec + "." + name;
  for (char& c : key) c = (char)tolower((unsigned char)c);
  if (!SetOption(st, key, value) && !SetBinding(st, sec, key.c_str() + sec.size() + 1, value))
    Problem(st, "unknown setting " + (sec.empty() ? std::string(name) : key) + "; ignored");
  return 1;
}

std::string BindingLines(int pad) {
  Bindings b;
  DefaultBindings(&b);
  std::string out;
  for (int button = 0; button < KEYMAP_BUTTONS; button++) {
    if (!IsBindableButton(button)) continue;
    out += std::string(BindingName(button)) + " = " +
           (pad ? FormatPadList(b, button) : FormatKeyList(b, button)) + "\n";
  }
  return out;
}

}  // namespace

int ParseSettings(const std::string& text, const char* name, Settings* s, std::string* messages) {
  ParseState st{s, name, messages, 0, {}, text.c_str(), 0};
  int line = ini_parse_stream(NextLine, &st, Handler, &st);
  if (line > 0) Problem(&st, "not 'name = value' or '[section]'; ignored", line);
  return st.problems;
}

std::string DefaultSettingsText() {
  return
      "# vantorel settings. Lines starting with # are comments; a setting left out or\n"
      "# deleted takes its default.\n"
      "\n"
      "[window]\n"
      "# Window size as a whole factor of 320x240: 1 to 8, or auto (the largest that fits).\n"
      "# The command line's --scale N wins over this.\n"
      "scale = auto\n"
      "# Start in full screen: yes or no. F11 or Alt+Enter switches at any time.\n"
      "fullscreen = no\n"
      "\n"
      "[sound]\n"
      "# Music and effects volume, 0 to 128. The volume keys change it; it is kept at exit.\n"
      "volume = 64\n"
      "\n"
      "[game]\n"
      "# Pause when the window loses the keyboard focus during play: yes or no.\n"
      "pause_on_focus_loss = yes\n"
      "\n"
      "[keyboard]\n"
      "# The keys of each console button, separated by commas, or none. Names: A to Z,\n"
      "# 0 to 9, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Enter, Escape, Space, Tab,\n"
      "# Backspace, Insert, Delete, Home, End, PageUp, PageDown, Minus, Equal, Plus,\n"
      "# Comma, Period, Slash, Semicolon, Quote, Backquote, Backslash, BracketLeft,\n"
      "# BracketRight, ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft,\n"
      "# AltRight, Numpad0 to Numpad9, NumpadAdd, NumpadSubtract, NumpadMultiply,\n"
      "# NumpadDivide, NumpadDecimal, NumpadEnter, F1 to F10 (F11 and F12 are taken:\n"
      "# full screen and screenshot). The screen names the first key of each button.\n" +
      BindingLines(0) +
      "\n"
      "[gamepad]\n"
      "# The inputs of joystick 0: buttonN, axisN+ or axisN-, hatNup, hatNdown, hatNleft,\n"
      "# hatNright (N from 0). The defaults follow the common USB pad layout.\n" +
      BindingLines(1);
}

// Reads f into text: a settings file is small, so anything past 1 MiB is not read.
// 1 when the whole file was read.
static int ReadSettingsText(FILE* f, std::string* text) {
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text->size() < (1u << 20)) text->append(buf, n);
  return !ferror(f) && text->size() < (1u << 20);
}

void LoadSettings(const std::string& path, Settings* s) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    // Only a missing file is written anew: one that is there but unreadable is the
    // player's, and stays as it is.
    if (errno != ENOENT) {
      fprintf(stderr, "vantorel: cannot read the settings %s: %s; using the defaults\n", path.c_str(),
              strerror(errno));
      return;
    }
    FILE* out = fopen(path.c_str(), "wb");
    int ok = out && fputs(DefaultSettingsText().c_str(), out) >= 0;
    if (out && fclose(out) != 0) ok = 0;
    if (!ok)
      fprintf(stderr, "vantorel: cannot write the settings %s: %s; using the defaults\n", path.c_str(),
              strerror(errno));
    return;
  }
  std::string text;
  ReadSettingsText(f, &text);
  fclose(f);
  std::string messages;
  ParseSettings(text, path.c_str(), s, &messages);
  fputs(messages.c_str(), stderr);
}

int SaveVolumeSetting(const std::string& path, int volume) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  // A file that is there but cannot be read (whole) is the player's: never replaced by
  // the volume line and what was read.
  if (!f && errno != ENOENT) return 0;
  if (f) {
    int whole = ReadSettingsText(f, &text);
    fclose(f);
    if (!whole) return 0;  // a file not read whole stays too
  }
  std::string line = "volume = " + std::to_string(volume);
  std::string out, section;
  int done = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(pos, end - pos);
    pos = end + 1;
    size_t a = l.find_first_not_of(" \t");
    std::string t = a == std::string::npos ? "" : l.substr(a);
    if (!t.empty() && t[0] == '[') {
      if (!done && section == "sound") {
        out += line + "\n";  // the sound section had no volume line
        done = 1;
      }
      size_t close = t.find(']');
      section = t.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      for (char& c : section) c = (char)tolower((unsigned char)c);
    } else if (!done && section == "sound" && strncasecmp(t.c_str(), "volume", 6) == 0 &&
               t.find_first_not_of(" \t", 6) != std::string::npos && t[t.find_first_not_of(" \t", 6)] == '=') {
      out += line + "\n";
      done = 1;
      continue;
    }
    out += l + "\n";
  }
  if (!done) out += section == "sound" ? line + "\n" : "\n[sound]\n" + line + "\n";
  std::string temp = path + ".tmp";
  FILE* w = fopen(temp.c_str(), "wb");
  if (!w) return 0;
  int ok = fputs(out.c_str(), w) >= 0;
  ok = (fclose(w) == 0) && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    remove(temp.c_str());
    return 0;
  }
  return 1;
}
