// The help viewer: dat/d/helpfile.txt, split into named sections of plain lines,
// centred titles ('!') and links ('?name?label'), read on first use and kept.
#include "assets.h"
#include "help.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio.h"
#include "gfx.h"
#include "input.h"
#include "platform.h"
#include "state.h"

HelpState help_state;

static int& help_line_capacity = help_state.help_line_capacity;

// Nothing beyond this is read: it could never be shown within the table limits.
static const long HELP_MAX_FILE_BYTES = 16L << 20;

static void FreeHelp() {
  free(help_sections);
  free(help_lines);
  help_sections = nullptr;
  help_lines = nullptr;
  help_section_count = help_line_count = help_line_capacity = 0;
}

static void CopyText(HelpText out, const char* text) {
  size_t n = strlen(text);
  if (n > HELP_LINE_CHARS) n = HELP_LINE_CHARS;
  memcpy(out, text, n);
  out[n] = 0;
}

static int AddSection(const char* name) {
  if (help_section_count >= HELP_MAX_SECTIONS) return -1;
  HelpSection* s = &help_sections[help_section_count];
  CopyText(s->name, name);
  s->first_line = help_line_count;
  s->line_count = 0;
  return help_section_count++;
}

// Appends a line to section s (the newest one, so its lines stay contiguous).
static void AddLine(int s, const char* text) {
  if (s < 0 || help_sections[s].line_count >= HELP_MAX_LINES) return;
  if (help_line_count >= help_line_capacity) {
    int capacity = help_line_capacity ? help_line_capacity * 2 : 256;
    HelpText* grown = (HelpText*)realloc(help_lines, sizeof(HelpText) * (size_t)capacity);
    if (!grown) return;
    help_lines = grown;
    help_line_capacity = capacity;
  }
  CopyText(help_lines[help_line_count++], text);
  help_sections[s].line_count++;
}

// The page shown instead of the file; its reason in two lines, as every line of the
// page stays within the viewer's 29 characters.
static void InstallFallback(const char* reason, const char* reason_end) {
  FreeHelp();
  help_sections = (HelpSection*)calloc(HELP_MAX_SECTIONS, sizeof(HelpSection));
  if (!help_sections) return;
  int s = AddSection("help");
  AddLine(s, "!Help file missing");
  AddLine(s, "");
  AddLine(s, reason);
  AddLine(s, reason_end);
  AddLine(s, "so there is no help to show.");
  AddLine(s, "");
  HelpText close;
  snprintf(close, sizeof close, "Press %s or %s to close.", PlatformButtonLabel(BTN_SELECT),
           PlatformButtonLabel(BTN_L));
  AddLine(s, close);
}

// Byte as stored: tabs and zero bytes become spaces. Bytes beyond the font are kept as
// read, so they cannot change a line's kind or a link's name; the viewer draws a '?'
// for them.
static char StoredByte(unsigned char c) {
  if (c == '\t' || c == 0) return ' ';
  return (char)c;
}

// A button in braces ("{B}", "{START}") becomes the word the screen uses for it.
static void ExpandButtons(const char* text, HelpText out) {
  static const struct {
    const char* token;
    int button;
  } tokens[] = {{"{START}", BTN_START}, {"{SELECT}", BTN_SELECT}, {"{L}", BTN_L}, {"{R}", BTN_R},
                {"{A}", BTN_A},         {"{B}", BTN_B},           {"{X}", BTN_X}, {"{Y}", BTN_Y}};
  size_t n = 0;
  while (*text && n < HELP_LINE_CHARS) {
    const char* word = nullptr;
    for (const auto& t : tokens) {
      size_t len = strlen(t.token);
      if (strncmp(text, t.token, len) == 0) {
        word = PlatformButtonLabel(t.button);
        text += len;
        break;
      }
    }
    if (!word) {
      out[n++] = *text++;
      continue;
    }
    for (; *word && n < HELP_LINE_CHARS; word++) out[n++] = *word;
  }
  out[n] = 0;
}

static void DrawHelpText(int x, int y, const char* text, int colour) {
  HelpText shown;
  ExpandButtons(text, shown);
  for (char* p = shown; *p; p++)
    if ((unsigned char)*p >= 128) *p = '?';
  DrawText(x, y, shown, colour);
}

// The keyboard page's rows: what a button does, beside its keys.
struct KeysRow {
  int button;
  const char* what[3];
};
static const KeysRow keys_rows[] = {
    {BTN_X, {"charge the PSI", "circuit, let go", "to release it"}},
    {BTN_B, {"use, open and", "confirm"}},
    {BTN_A, {"artifacts bar"}},
    {BTN_Y, {"upgrade levels"}},
    {BTN_R, {"map"}},
    {BTN_L, {"this help"}},
    {BTN_START, {"quit prompt, or", "close the map", "or this help"}},
    {BTN_SELECT, {"pause"}},
};
static const int KEYS_COLUMN = 13;  // the keys' column, then up to 16 characters of what

// The first key of a list of key words ("B" of "B, Z or C").
static std::string FirstKey(const char* words) {
  std::string w = words ? words : "";
  size_t end = w.find(',');
  if (w.find(" or ") < end) end = w.find(" or ");
  return w.substr(0, end);
}

// Keys beside what they do: the keys wrapped at spaces within the column.
static void AddKeysRow(int s, const std::string& keys, const char* const* what, int what_count) {
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < keys.size()) {
    size_t end = keys.find(' ', at);
    if (end == std::string::npos) end = keys.size();
    std::string word = keys.substr(at, end - at);
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > KEYS_COLUMN - 1) lines.emplace_back();
    lines.back() += (lines.back().empty() ? "" : " ") + word;
    at = end + 1;
  }
  for (int i = 0; i < (int)lines.size() || (i < what_count && what[i]); i++) {
    std::string line = i < (int)lines.size() ? lines[i] : "";
    if (i < what_count && what[i]) line += std::string(KEYS_COLUMN - line.size(), ' ') + what[i];
    AddLine(s, line.c_str());
  }
}

int BuildKeysPage(const char* (*words)(int button)) {
  if (!words || !words(BTN_B)) return 0;
  int old = -1;
  for (int i = 0; i < help_section_count; i++)
    if (!strcmp(help_sections[i].name, "keys")) old = i;
  if (old < 0 || help_section_count >= HELP_MAX_SECTIONS) return 0;
  help_sections[old].name[0] = 0;  // links now reach the new page
  int s = AddSection("keys");
  AddLine(s, "!Keyboard controls");
  std::string up = FirstKey(words(BTN_UP)), left = FirstKey(words(BTN_LEFT)), down = FirstKey(words(BTN_DOWN)),
              right = FirstKey(words(BTN_RIGHT));
  std::string walk = up == "Up" && left == "Left" && down == "Down" && right == "Right"
                         ? "Arrow keys" : up + "/" + left + "/" + down + "/" + right;
  const char* walking[] = {"walk (two keys", "walk diagonally)"};
  AddKeysRow(s, walk, walking, 2);
  for (const KeysRow& r : keys_rows) AddKeysRow(s, words(r.button), r.what, 3);
  const char* volume[] = {"volume"};
  AddKeysRow(s, FirstKey(words(BTN_VOLUP)) + " and " + FirstKey(words(BTN_VOLDOWN)), volume, 1);
  for (const char* line : {"F11 or       full screen", "Alt+Enter", "F12          screenshot",
                           "settings.ini can change the", "keys of every button.", "",
                           "?contents?Back to the contents"})
    AddLine(s, line);
  return 1;
}

int LoadHelpFrom(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "vantorel: cannot read the help file %s: %s\n", path, strerror(errno));
    InstallFallback("dat/d/helpfile.txt", "cannot be read,");
    return 0;
  }
  long length = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
  if (length < 0 || length > HELP_MAX_FILE_BYTES) length = HELP_MAX_FILE_BYTES;
  rewind(f);
  char* data = (char*)malloc((size_t)length + 1);
  size_t size = data ? fread(data, 1, (size_t)length, f) : 0;
  fclose(f);
  FreeHelp();
  help_sections = (HelpSection*)calloc(HELP_MAX_SECTIONS, sizeof(HelpSection));
  if (!data || !help_sections) {
    free(data);
    InstallFallback("there was no memory for", "dat/d/helpfile.txt,");
    return 0;
  }

  int current = -1;  // lines before the first section, and of ignored sections, go nowhere
  size_t pos = 0;
  while (pos < size) {
    // One read: up to HELP_LINE_CHARS characters or the end of the line.
    char piece[HELP_LINE_CHARS + 1];
    int n = 0;
    while (pos < size && n < HELP_LINE_CHARS) {
      unsigned char c = (unsigned char)data[pos];
      if (c == '\n') break;
      if (c == '\r' && pos + 1 < size && data[pos + 1] == '\n') {
        pos++;
        break;
      }
      piece[n++] = StoredByte(c);
      pos++;
    }
    if (pos < size && data[pos] == '\n') {
      pos++;
    } else if (n == HELP_LINE_CHARS && pos + 1 < size && data[pos] == '\r' &&
               data[pos + 1] == '\n') {
      pos += 2;  // a line of exactly the limit keeps its own line break
    }
    piece[n] = 0;

    if (piece[0] == '\'') continue;
    if (piece[0] == ':') {
      current = AddSection(piece + 1);  // -1 beyond the table: the section is dropped
      continue;
    }
    if (current >= 0) AddLine(current, piece);
  }
  free(data);
  if (help_section_count == 0) {
    fprintf(stderr, "vantorel: the help file %s has no sections\n", path);
    InstallFallback("dat/d/helpfile.txt", "has no sections,");
    return 0;
  }
  BuildKeysPage(PlatformButtonKeys);
  return 1;
}

void LoadHelp() {
  if (!help_sections) LoadHelpFrom(DAT_D_HELPFILE);
}

const char* HelpLine(int s, int i) {
  if (!help_sections || s < 0 || s >= help_section_count) return nullptr;
  const HelpSection* sec = &help_sections[s];
  if (i < 0 || i >= sec->line_count) return nullptr;
  return help_lines[sec->first_line + i];
}

static int SectionLines() {
  if (!help_sections || help_section < 0 || help_section >= help_section_count) return 0;
  return help_sections[help_section].line_count;
}

void DrawHelp() {
  FillRect(23, 23, 274, 194, 0);
  FillRect(24, 24, 272, 192, 200);
  FillRect(25, 25, 270, 190, 255);
  FillRect(26, 26, 268, 188, 200);
  FillRect(27, 27, 266, 186, 100);
  FillRect(30, 30, 260, 180, 20);
  FillRect(35, 35, 250, 170, 60);

  int count = SectionLines();
  help_top = help_cursor - 15;
  if (help_top < 0) help_top = 0;
  if (help_top >= count) help_top = count - 1;

  int mark_y = 40 + 10 * (help_cursor - help_top);
  DrawText(23, mark_y, "->", 255);
  DrawText(24, mark_y, "->", 255);
  DrawText(279, mark_y, "<-", 255);
  DrawText(280, mark_y, "<-", 255);

  HelpText target;
  int jump = 0;
  for (int i = 0; i < 16; i++) {
    int index = help_top + i;
    const char* text = HelpLine(help_section, index);
    if (!text) continue;
    int y = 40 + 10 * i;
    const char* second = text[0] == '?' ? strchr(text + 1, '?') : nullptr;
    if (text[0] == '!') {
      HelpText title;
      ExpandButtons(text + 1, title);
      int x = 40 + (240 - 8 * (int)strlen(title)) / 2;
      if (x < 40) x = 40;  // longer than the column: starts where plain text does
      DrawHelpText(x, y, text + 1, 255);
    } else if (second) {
      int colour = index == help_cursor ? ((help_frames % 16) * 3 - 56) & 255 : 150;
      DrawHelpText(40, y, second + 1, colour);
      if (help_follow && index == help_cursor) {
        size_t n = (size_t)(second - (text + 1));
        memcpy(target, text + 1, n);
        target[n] = 0;
        jump = 1;
      }
    } else {
      // Plain text, and a link without its closing '?', shown as written.
      DrawHelpText(40, y, text, 200);
    }
  }

  help_frames++;
  PlatformPresent();

  if (jump) {
    for (int s = 0; s < help_section_count; s++) {
      if (strcmp(help_sections[s].name, target) == 0) {
        help_section = s;
        help_cursor = 0;
        break;
      }
    }
  }
  help_follow = 0;
}

int HelpInput() {
  if (help_repeat > 0) help_repeat--;
  help_follow = 0;
  int last = SectionLines() - 1;
  PlatformEvent ev;
  while (PlatformPollEvent(&ev)) {
    if (ev.type == PEV_QUIT) return 0;
    if (ev.type == PEV_PRESS) {
      switch (ev.button) {
        case BTN_UP:
          help_up_held = 1;
          help_repeat = 10;
          if (help_cursor > 0) help_cursor--;
          break;
        case BTN_DOWN:
          help_down_held = 1;
          help_repeat = 10;
          if (help_cursor < last) help_cursor++;
          break;
        case BTN_SELECT:
        case BTN_L: return 0;
        case BTN_B: help_follow = 1; break;
        default: break;
      }
    } else if (ev.type == PEV_RELEASE) {
      if (ev.button == BTN_UP) help_up_held = 0;
      if (ev.button == BTN_DOWN) help_down_held = 0;
    }
  }
  if (help_repeat > 0) return 1;
  if (help_up_held && help_cursor > 0) help_cursor--;
  if (help_down_held && help_cursor < last) help_cursor++;
  return 1;
}

void ResetHelpView() { ResetState(help_state.view); }

void ReleaseHelp() {
  FreeHelp();
  ResetState(help_state);
}

void RunHelp() {
  LoadHelp();
  help_follow = help_top = help_section = help_cursor = 0;
  const char* previous_mode = screen_mode;
  screen_mode = "help";
  for (;;) {
    DrawHelp();
    int stay = HelpInput();
    PlatformSleep(30);
    KeepMusicLooping();
    PlatformFrameDone();
    if (!stay) break;
  }
  screen_mode = previous_mode;
}
