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

extern HelpSection* help_sections;  // help_section_count records once loaded
extern int help_section_count;
extern HelpText* help_lines;        // the line pool of all sections, in file order
extern int help_line_count;
extern int help_section, help_cursor, help_top, help_follow;
extern int help_up_held, help_down_held, help_repeat, help_frames;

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
