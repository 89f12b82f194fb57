// The help viewer.
#include "help.h"

// The viewer's state sits in globals that no function here changes; LoadHelpFrom returns 0 for
// every path.
HelpSection* help_sections = nullptr;
int help_section_count;
int help_section, help_cursor, help_top, help_follow;
int help_up_held, help_down_held, help_repeat, help_frames;

void RunHelp() {}
void LoadHelp() {}
int LoadHelpFrom(const char*) { return 0; }
void DrawHelp() {}
int HelpInput() { return 0; }
