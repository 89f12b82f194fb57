// The help viewer: a full-screen reader for dat/d/helpfile.txt.
#ifndef VANTOREL_HELP_H
#define VANTOREL_HELP_H

#define HELP_MAX_SECTIONS 256
#define HELP_MAX_LINES 256   // per section
#define HELP_LINE_CHARS 78   // one read of the file; a longer line becomes several

typedef char HelpText[HELP_LINE_CHARS + 1];

// A section's lines are help_lines[first_line .. first_line + line_count - 1], kept with
// their kind character ('!' title, '?' link, anything else plain).
struct HelpSection {
  HelpText name;
  int first_line;
  int line_count;
};

// The module's state: the loaded text (its blocks freed by ReleaseHelp) and the viewer.
struct HelpState {
  HelpSection* help_sections = nullptr;  // help_section_count records once loaded
  int help_section_count = 0;
  HelpText* help_lines = nullptr;        // the line pool of all sections, in file order
  int help_line_count = 0;
  int help_line_capacity = 0;
  struct View {
    int help_section = 0, help_cursor = 0, help_top = 0, help_follow = 0;
    int help_up_held = 0, help_down_held = 0, help_repeat = 0, help_frames = 0;
  } view;
};
extern HelpState help_state;
inline HelpSection*& help_sections = help_state.help_sections;
inline int& help_section_count = help_state.help_section_count;
inline HelpText*& help_lines = help_state.help_lines;
inline int& help_line_count = help_state.help_line_count;
inline int& help_section = help_state.view.help_section;
inline int& help_cursor = help_state.view.help_cursor;
inline int& help_top = help_state.view.help_top;
inline int& help_follow = help_state.view.help_follow;
inline int& help_up_held = help_state.view.help_up_held;
inline int& help_down_held = help_state.view.help_down_held;
inline int& help_repeat = help_state.view.help_repeat;
inline int& help_frames = help_state.view.help_frames;

void RunHelp();
// The viewer as at program start: first section, no key held, the blink from its start.
// The loaded text is kept.
void ResetHelpView();
// Forgets the loaded text too (it is read again on next use).
void ReleaseHelp();
// Parses the file on first use; later calls do nothing.
void LoadHelp();
// Parses a help file into the tables, replacing what was there (also for tests).
// Returns 0 when the file cannot be read or holds no section; the tables then hold a
// one-section text saying so, so the viewer always has something to show.
int LoadHelpFrom(const char* path);
// Where the player can change the keys (words gives a button's keys, "B, Z or Enter",
// else nullptr), the loaded file's keyboard page is made anew from the keys in force;
// links to "keys" then reach it. 1 when it was made.
int BuildKeysPage(const char* (*words)(int button));
// Line i of section s, or nullptr when there is no such line.
const char* HelpLine(int s, int i);
void DrawHelp();
int HelpInput();

#endif
