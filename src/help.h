// The help viewer: a full-screen reader for dat/d/helpfile.txt.
#ifndef VANTOREL_HELP_H
#define VANTOREL_HELP_H

#define HELP_MAX_SECTIONS 256
#define HELP_MAX_LINES 256
#define HELP_LINE_CHARS 78

struct HelpSection {
  char name[HELP_LINE_CHARS + 1];
  int line_count;
  char lines[HELP_MAX_LINES][HELP_LINE_CHARS + 1];
};

extern HelpSection* help_sections;  // HELP_MAX_SECTIONS records once loaded
extern int help_section_count;
extern int help_section, help_cursor, help_top, help_follow;
extern int help_up_held, help_down_held, help_repeat, help_frames;

void RunHelp();
// Parses the file on first use; later calls do nothing.
void LoadHelp();
// Parses a help file into the tables (for tests); returns 0 when it cannot be read.
int LoadHelpFrom(const char* path);
void DrawHelp();
int HelpInput();

#endif
