// settings.ini: the options table, the defaults with comments, the reader (libinih, fed
// one line at a time in the form the volume writer reads too) and the volume kept at exit.
#include "settings.h"

#include <errno.h>
#include <fcntl.h>
#include <ini.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform.h"

const SettingOption setting_options[] = {
    {"window", "scale", &Settings::scale, SETTING_SCALE, 1, 8, 0,
     "Window size as a whole factor of 320x240: 1 to 8, or auto (the largest that fits).\n"
     "The command line's --scale N wins over this; a factor too large for the screen\n"
     "is lowered to the largest that fits.",
     "1 to 8, or `auto`: the largest whole factor that fits the screen"},
    {"window", "fullscreen", &Settings::fullscreen, SETTING_YESNO, 0, 1, 0,
     "Start in full screen: yes or no. F11 or Alt+Enter switches at any time.", "yes or no"},
    {"sound", "volume", &Settings::volume, SETTING_NUMBER, 0, 128, 64,
     "Music and effects volume, 0 to 128. The volume keys change it; it is kept at exit.",
     "0 to 128; the volume keys change it and it is kept at exit"},
    {"game", "pause_on_focus_loss", &Settings::pause_on_focus_loss, SETTING_YESNO, 0, 1, 1,
     "Pause when the window loses the keyboard focus during play: yes or no.", "yes or no"},
};
const int setting_option_count = (int)(sizeof setting_options / sizeof setting_options[0]);

Settings::Settings() {
  for (const SettingOption& o : setting_options) this->*o.field = o.def;
  DefaultBindings(&bindings);
}

std::string SettingWord(const SettingOption& o, int value) {
  if (o.kind == SETTING_SCALE && value == 0) return "auto";
  if (o.kind == SETTING_YESNO) return value ? "yes" : "no";
  return std::to_string(value);
}

namespace {

const size_t MAX_SETTINGS_BYTES = 1u << 20;
// Longer lines are named and ignored, by the reader and the writer alike (the INI
// library's buffer holds 198 characters, the line break and the end).
const size_t MAX_LINE_CHARS = 198;
const char BOM[] = "\xEF\xBB\xBF";

// One line as both the reader and the volume writer see it. Leading blanks are not a
// continuation of the line above (as the INI library would have it): every line
// stands for itself. Comments start with ';' or '#', inline ones with " ;".
enum { LINE_BLANK = 0, LINE_SECTION, LINE_PAIR, LINE_BAD };
struct IniLine {
  int kind = LINE_BLANK;
  std::string section;  // LINE_SECTION
  std::string name;     // LINE_PAIR
  size_t value_begin = 0, value_end = 0;  // LINE_PAIR: the value's bytes in the line
};

int IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Where an inline comment (';' after a blank) or the end of the line cuts [from, to).
size_t CommentCut(const std::string& l, size_t from, size_t to) {
  for (size_t i = from; i < to; i++)
    if (l[i] == ';' && i > 0 && IsBlank(l[i - 1])) return i;
  return to;
}

size_t TrimEnd(const std::string& l, size_t from, size_t to) {
  while (to > from && IsBlank(l[to - 1])) to--;
  return to;
}

IniLine ClassifyLine(const std::string& l, size_t start) {
  IniLine r;
  size_t a = start;
  while (a < l.size() && IsBlank(l[a])) a++;
  size_t end = TrimEnd(l, a, l.size());
  if (a == end || l[a] == ';' || l[a] == '#') return r;
  if (l[a] == '[') {
    // The INI reader looks for the ']' only before an inline comment: "[a ; b]" is no
    // section for it, so it is none here either (the write-back must see the sections
    // the reader sees).
    size_t close = l.find(']', a);
    if (close == std::string::npos || close >= CommentCut(l, a, end)) {
      r.kind = LINE_BAD;
      return r;
    }
    r.kind = LINE_SECTION;
    r.section = l.substr(a + 1, close - a - 1);
    return r;
  }
  size_t cut = CommentCut(l, a, end);
  size_t eq = l.find_first_of("=:", a);
  if (eq == std::string::npos || eq >= cut) {
    r.kind = LINE_BAD;
    return r;
  }
  r.kind = LINE_PAIR;
  r.name = l.substr(a, TrimEnd(l, a, eq) - a);
  size_t v = eq + 1;
  while (v < cut && IsBlank(l[v])) v++;
  r.value_begin = v;
  r.value_end = TrimEnd(l, v, CommentCut(l, v, end));
  return r;
}

std::string Lower(std::string s) {
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

struct ParseState {
  Settings* s;
  const char* name;
  std::string* messages;
  int problems;
  std::set<std::string> seen;  // each problem once
  const std::string* text;
  size_t next;                 // the text not yet given to the INI reader
  int line;                    // the line it was given last
};

// Named with the file and the line being read: "settings.ini:12: what". A bad setting
// is named once; a line that cannot be read at all, on each line.
void Problem(ParseState* st, const std::string& what, int each_line = 0) {
  if (!st->seen.insert(each_line ? what + std::to_string(st->line) : what).second) return;
  st->problems++;
  *st->messages += std::string(st->name) + ":" + std::to_string(st->line) + ": " + what + "\n";
}

// The line as the INI reader is given it: "[section]", "name=value" or nothing. A bad
// line, one with a NUL byte and one longer than the reader's buffer are named here, in
// line order, and given as empty lines.
std::string ReaderLine(ParseState* st, const std::string& raw, size_t limit) {
  if (raw.find('\0') != std::string::npos) {
    Problem(st, "holds a NUL byte; ignored", 1);
    return "";
  }
  if (raw.size() > limit) {
    Problem(st, "longer than " + std::to_string(limit) + " characters; ignored", 1);
    return "";
  }
  IniLine l = ClassifyLine(raw, st->line == 1 && raw.compare(0, 3, BOM) == 0 ? 3 : 0);
  if (l.kind == LINE_BAD) Problem(st, "not 'name = value' or '[section]'; ignored", 1);
  if (l.kind == LINE_SECTION) return "[" + l.section + "]";
  if (l.kind == LINE_PAIR) return l.name + "=" + raw.substr(l.value_begin, l.value_end - l.value_begin);
  return "";
}

// The INI reader's source: one line of the text at a time, so that the handler knows
// which line it is given.
char* NextLine(char* str, int num, void* stream) {
  ParseState* st = (ParseState*)stream;
  const std::string& text = *st->text;
  if (st->next >= text.size() || num < 3) return nullptr;
  st->line++;
  size_t end = text.find('\n', st->next);
  if (end == std::string::npos) end = text.size();
  std::string raw = text.substr(st->next, end - st->next);
  st->next = end + 1;
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  std::string given = ReaderLine(st, raw, (size_t)num - 2 < MAX_LINE_CHARS ? (size_t)num - 2 : MAX_LINE_CHARS) + "\n";
  memcpy(str, given.c_str(), given.size() + 1);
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

int ParseValue(const SettingOption& o, const char* v) {
  if (o.kind == SETTING_YESNO) return ParseBool(v);
  if (o.kind == SETTING_SCALE && !strcasecmp(v, "auto")) return 0;
  return ParseNumber(v, o.lo, o.hi);
}

std::string Expected(const SettingOption& o) {
  if (o.kind == SETTING_YESNO) return "not yes or no";
  std::string range = "not " + std::to_string(o.lo) + " to " + std::to_string(o.hi);
  return o.kind == SETTING_SCALE ? range + " or auto" : range;
}

// A bad value puts the option back to its default, so that of two lines the later
// one always decides.
int SetOption(ParseState* st, const std::string& section, const std::string& name, const char* value) {
  for (const SettingOption& o : setting_options) {
    if (section != o.section || name != o.name) continue;
    int n = ParseValue(o, value);
    st->s->*o.field = n < 0 ? o.def : n;
    if (n < 0)
      Problem(st, section + "." + name + " = " + value + ": " + Expected(o) + "; using " + SettingWord(o, o.def));
    return 1;
  }
  return 0;
}

// The button's bindings of one device back to their defaults.
std::string DefaultBinding(Bindings* b, int pad, int button) {
  Bindings d;
  DefaultBindings(&d);
  if (pad) {
    b->pad_count[button] = d.pad_count[button];
    memcpy(b->pads[button], d.pads[button], sizeof d.pads[button]);
    return FormatPadList(d, button);
  }
  b->key_count[button] = d.key_count[button];
  memcpy(b->keys[button], d.keys[button], sizeof d.keys[button]);
  return FormatKeyList(d, button);
}

int SetBinding(ParseState* st, const std::string& section, const std::string& name, const char* value) {
  if (section != "keyboard" && section != "gamepad") return 0;
  int button = BindingFromName(name.c_str());
  if (button < 0) return 0;
  int pad = section == "gamepad";
  std::string error;
  if (!*value) {
    // Unbinding is written "none"; an empty value is more likely a slip.
    Problem(st, section + "." + name + " has no value (write none to unbind it); ignored, using " +
                    DefaultBinding(&st->s->bindings, pad, button));
  } else if (!(pad ? ParsePadList : ParseKeyList)(&st->s->bindings, button, value, &error)) {
    Problem(st, section + "." + name + " = " + value + ": " + error + "; using " +
                    DefaultBinding(&st->s->bindings, pad, button));
  }
  return 1;
}

int Handler(void* user, const char* section, const char* name, const char* value) {
  ParseState* st = (ParseState*)user;
  std::string sec = Lower(section), key = Lower(name);
  if (!SetOption(st, sec, key, value) && !SetBinding(st, sec, key, value))
    Problem(st, "unknown setting " + (sec.empty() ? key : sec + "." + key) + "; ignored");
  return 1;
}

std::string Commented(const char* comment) {
  std::string out = "# ";
  for (const char* p = comment; *p; p++) out += *p == '\n' ? std::string("\n# ") : std::string(1, *p);
  return out + "\n";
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

// The real file behind a link, so that writing keeps the link (and the file's mode).
std::string Target(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  // A dangling link: its target is made where it points.
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return path;
  buf[n] = 0;
  if (buf[0] == '/') return buf;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(buf) : path.substr(0, slash + 1) + buf;
}

// Writes text over path by a temporary file of this process renamed over it: a full
// disk or a crash leaves the old file (or none) whole, never a cut one.
int WriteWhole(const std::string& path, const std::string& text, std::string* why) {
  std::string target = Target(path);
  struct stat old;
  mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  std::string temp = target + ".tmp." + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = strerror(errno);
    return 0;
  }
  int error = 0;
  for (size_t done = 0; done < text.size() && !error;) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += (size_t)n;
  }
  if (!error && fchmod(fd, mode) != 0) error = errno;
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    unlink(temp.c_str());
    *why = strerror(error);
    return 0;
  }
  return 1;
}

}  // namespace

int ParseSettings(const std::string& text, const char* name, Settings* s, std::string* messages) {
  ParseState st{s, name, messages, 0, {}, &text, 0, 0};
  ini_parse_stream(NextLine, &st, Handler, &st);
  return st.problems;
}

std::string DefaultSettingsText() {
  std::string out =
      "# vantorel settings. Lines starting with # are comments; a setting left out or\n"
      "# deleted takes its default.\n";
  std::string section;
  for (const SettingOption& o : setting_options) {
    if (section != o.section) out += "\n[" + (section = o.section) + "]\n";
    out += Commented(o.comment) + o.name + " = " + SettingWord(o, o.def) + "\n";
  }
  return out +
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

int ReadConfigFile(const std::string& path, size_t max, std::string* text, int* cut, std::string* why) {
  text->clear();
  *cut = 0;
  // Non-blocking, so that a FIFO never waits for a writer; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return CONFIG_MISSING;
    *why = strerror(errno);
    return CONFIG_FAILED;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? "it is a folder" : S_ISFIFO(st.st_mode) ? "it is a pipe" : "it is not a regular file";
    close(fd);
    return CONFIG_FAILED;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = strerror(errno);
      close(fd);
      return CONFIG_FAILED;
    }
    if (n == 0) break;
    size_t room = max - text->size();
    text->append(buf, (size_t)n < room ? (size_t)n : room);
    if ((size_t)n > room) {
      *cut = 1;
      break;
    }
  }
  close(fd);
  return CONFIG_READ;
}

void LoadSettings(const std::string& path, Settings* s) {
  std::string text, why;
  int cut = 0;
  int r = ReadConfigFile(path, MAX_SETTINGS_BYTES, &text, &cut, &why);
  if (r == CONFIG_FAILED) {
    // A file that is there but cannot be read is the player's, and stays as it is.
    fprintf(stderr, "vantorel: cannot read the settings %s: %s; using the defaults\n", path.c_str(), why.c_str());
    return;
  }
  std::string defaults = DefaultSettingsText();
  // Missing, empty, or a first run's file cut short: written with the defaults.
  if (r == CONFIG_MISSING || (!cut && text.size() < defaults.size() && defaults.compare(0, text.size(), text) == 0)) {
    if (!WriteWhole(path, defaults, &why))
      fprintf(stderr, "vantorel: cannot write the settings %s: %s; using the defaults\n", path.c_str(), why.c_str());
    return;
  }
  std::string messages;
  int lines = 0;
  if (cut) {
    // Only whole lines of the first MiB are read; the first line left out is named.
    text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    for (char c : text) lines += c == '\n';
  }
  ParseSettings(text, path.c_str(), s, &messages);
  if (cut)
    messages += path + ":" + std::to_string(lines + 1) + ": the file goes on past 1 MiB; the rest is ignored\n";
  fputs(messages.c_str(), stderr);
}

std::string WithVolume(const std::string& text, int volume) {
  std::string number = std::to_string(volume);
  // The last volume line of a [sound] section (the one the reader keeps), and where
  // the last [sound] section ends (for a file without one).
  size_t value_at = std::string::npos, value_end = 0, sound_end = std::string::npos;
  std::string section;
  for (size_t pos = 0, line = 1; pos < text.size(); line++) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string raw = text.substr(pos, next - pos - (end == std::string::npos ? 0 : 1));
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    int readable = raw.find('\0') == std::string::npos && raw.size() <= MAX_LINE_CHARS;
    IniLine l = readable ? ClassifyLine(raw, line == 1 && raw.compare(0, 3, BOM) == 0 ? 3 : 0) : IniLine();
    if (l.kind == LINE_SECTION) section = Lower(l.section);
    if (l.kind == LINE_PAIR && section == "sound" && Lower(l.name) == "volume") {
      // A line the new number would make too long is left; a new one follows the section.
      int fits = raw.size() - (l.value_end - l.value_begin) + number.size() + 2 <= MAX_LINE_CHARS;
      value_at = fits ? pos + l.value_begin : std::string::npos;
      value_end = pos + l.value_end;
    }
    if (section == "sound") sound_end = next;
    pos = next;
  }
  std::string out = text;
  if (value_at != std::string::npos) {
    if (value_at == value_end && value_at > 0 && !IsBlank(text[value_at - 1])) number = " " + number;
    if (value_end < text.size() && text[value_end] == ';') number += " ";  // an inline comment stays one
    return out.replace(value_at, value_end - value_at, number);
  }
  std::string line = "volume = " + number + "\n";
  if (sound_end != std::string::npos) {
    if (sound_end > 0 && text[sound_end - 1] != '\n') line = "\n" + line;
    return out.insert(sound_end, line);
  }
  if (!out.empty() && out.back() != '\n') out += "\n";
  return out + "\n[sound]\n" + line;
}

int SaveVolumeSetting(const std::string& path, int volume, std::string* why) {
  std::string text;
  int cut = 0;
  int r = ReadConfigFile(path, MAX_SETTINGS_BYTES, &text, &cut, why);
  // A file that cannot be read whole is the player's: never replaced by what was read.
  if (r == CONFIG_FAILED) return 0;
  if (cut) {
    *why = "the file is over 1 MiB";
    return 0;
  }
  return WriteWhole(path, WithVolume(text, volume), why);
}
