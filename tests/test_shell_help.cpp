// The help viewer: parsing (also of hostile files), drawing, scrolling, links, buttons.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx.h"
#include "help.h"
#include "input.h"
#include "keymap.h"
#include "platform.h"
#include "scripted.h"
#include "test_shell_fixture.h"
#include "test_text_fixture.h"

namespace {

using shell_test::PixelAt;
using shell_test::TempWorkdir;

int Load(const TempWorkdir& dir, const std::string& text) {
  dir.Write("help.txt", text);
  return LoadHelpFrom((dir.path + "/help.txt").c_str());
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// A section "long" of n numbered lines "line 0" ...
std::string NumberedSection(const char* name, int n) {
  std::string s = std::string(":") + name + "\n";
  for (int i = 0; i < n; i++) s += "line " + std::to_string(i) + "\n";
  return s;
}

TEST(ShellHelp, ParsesSectionsKindsAndComments) {
  TempWorkdir dir(false);
  ASSERT_EQ(Load(dir,
                 "before any section\n"
                 ":first\n"
                 "!Title\n"
                 "'a comment, not a line\n"
                 "\n"
                 "?second?Go on\n"
                 "plain ' text\n"
                 ":second\r\n"
                 "crlf line\r\n"
                 "last line without break"),
            1);
  ASSERT_EQ(help_section_count, 2);
  EXPECT_STREQ(help_sections[0].name, "first");
  EXPECT_STREQ(help_sections[1].name, "second");
  ASSERT_EQ(help_sections[0].line_count, 4);
  EXPECT_STREQ(HelpLine(0, 0), "!Title");
  EXPECT_STREQ(HelpLine(0, 1), "");
  EXPECT_STREQ(HelpLine(0, 2), "?second?Go on");
  EXPECT_STREQ(HelpLine(0, 3), "plain ' text");
  ASSERT_EQ(help_sections[1].line_count, 2);
  EXPECT_STREQ(HelpLine(1, 0), "crlf line");
  EXPECT_STREQ(HelpLine(1, 1), "last line without break");
  EXPECT_EQ(HelpLine(1, 2), nullptr);
  EXPECT_EQ(HelpLine(2, 0), nullptr);
  EXPECT_EQ(HelpLine(-1, 0), nullptr);
}

TEST(ShellHelp, LongLinesAreReadInPiecesOf78) {
  TempWorkdir dir(false);
  std::string exact = Repeat("e", 78);
  std::string long_line = Repeat("abcdefghij", 50);  // 500 characters
  ASSERT_EQ(Load(dir, ":s\n" + exact + "\n" + long_line + "\nafter\n"), 1);
  // 78 characters are one line; 500 are six full pieces and one of 32.
  ASSERT_EQ(help_sections[0].line_count, 1 + 7 + 1);
  EXPECT_EQ(std::string(HelpLine(0, 0)), exact);
  EXPECT_EQ(std::string(HelpLine(0, 1)), long_line.substr(0, 78));
  EXPECT_EQ(std::string(HelpLine(0, 7)), long_line.substr(468));
  EXPECT_STREQ(HelpLine(0, 8), "after");
}

TEST(ShellHelp, ExcessSectionsAndLinesAreIgnored) {
  TempWorkdir dir(false);
  std::string text;
  for (int s = 0; s < 300; s++) text += ":s" + std::to_string(s) + "\nonly line\n";
  ASSERT_EQ(Load(dir, text), 1);
  EXPECT_EQ(help_section_count, 256);
  EXPECT_STREQ(help_sections[255].name, "s255");
  EXPECT_EQ(help_sections[255].line_count, 1);  // the dropped sections' lines go nowhere

  ASSERT_EQ(Load(dir, NumberedSection("big", 300) + ":next\nx\n"), 1);
  ASSERT_EQ(help_section_count, 2);
  EXPECT_EQ(help_sections[0].line_count, 256);
  EXPECT_STREQ(HelpLine(0, 255), "line 255");
  EXPECT_EQ(help_sections[1].line_count, 1);
  EXPECT_STREQ(HelpLine(1, 0), "x");
}

TEST(ShellHelp, MissingOrEmptyFileShowsAHelpFileMissingPage) {
  TempWorkdir dir(false);
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file at all
  } cases[] = {{"missing", nullptr}, {"empty", ""}, {"no section", "just text\n"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    int r = c.text ? Load(dir, c.text) : LoadHelpFrom((dir.path + "/none.txt").c_str());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 0) << c.what;
    // Named once on the error output too.
    EXPECT_EQ(said.rfind("vantorel: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(c.text ? "has no sections" : "none.txt: No such file or directory"), std::string::npos) << said;
    ASSERT_EQ(help_section_count, 1) << c.what;
    EXPECT_STREQ(HelpLine(0, 0), "!Help file missing") << c.what;
    // Every line stays inside the viewer's column (29 characters), clear of its border.
    for (int i = 0; HelpLine(0, i); i++) EXPECT_LE(strlen(HelpLine(0, i)), 29u) << HelpLine(0, i);
  }
}

// The keys a fake desktop has in force, for the keyboard page.
Bindings page_keys;
const char* PageWords(int button) {
  static std::string words[BTN_COUNT];
  return (words[button] = KeyWords(page_keys, button)).c_str();
}

// The lines of the section a link to "keys" reaches.
std::vector<std::string> KeysPage() {
  std::vector<std::string> lines;
  for (int s = 0; s < help_section_count; s++)
    if (!strcmp(help_sections[s].name, "keys")) {
      lines.clear();
      for (int i = 0; HelpLine(s, i); i++) lines.push_back(HelpLine(s, i));
      break;
    }
  return lines;
}

// Where the keys can be changed, the keyboard page names those in force, within the
// viewer's column; elsewhere the file's page stays.
TEST(ShellHelp, TheKeyboardPageNamesTheKeysInForce) {
  TempWorkdir dir(false);
  struct Case {
    const char* settings;  // key lists of settings.ini: button = keys
    std::vector<std::string> shows;
  } cases[] = {
      {"", {"Arrow keys   walk (two keys", "B, Z, C or   use, open and", "Enter        confirm", "L or F1      this help",
            "Esc          quit prompt, or", "P or         pause", "Backspace", "+ and -      volume"}},
      {"b=K\nl=H\nup=W\nleft=A\ndown=S\nright=D\nselect=none",
       {"W/A/S/D      walk (two keys", "K            use, open and", "H            this help", "none         pause"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LoadHelpFrom(VANTOREL_BUILD_DAT "/d/helpfile.txt"), 1);
    std::vector<std::string> file_page = KeysPage();
    DefaultBindings(&page_keys);
    std::string settings = c.settings;
    for (size_t at = 0; at < settings.size();) {
      size_t end = std::min(settings.find('\n', at), settings.size());
      std::string line = settings.substr(at, end - at);
      std::string error;
      size_t eq = line.find('=');
      ASSERT_TRUE(ParseKeyList(&page_keys, BindingFromName(line.substr(0, eq).c_str()), line.substr(eq + 1).c_str(), &error)) << error;
      at = end + 1;
    }
    ASSERT_EQ(BuildKeysPage(PageWords), 1);
    std::vector<std::string> page = KeysPage();
    EXPECT_NE(page, file_page);
    for (const std::string& line : c.shows)
      EXPECT_NE(std::find(page.begin(), page.end(), line), page.end()) << line;
    for (const std::string& line : page)  // as shown: a link by its label
      EXPECT_LE(line[0] == '?' ? line.size() - line.find('?', 1) - 1 : line.size(), 29u) << line;
    EXPECT_EQ(page.back(), "?contents?Back to the contents");
  }
  // The console and the scripted runs keep the file's page.
  ASSERT_EQ(LoadHelpFrom(VANTOREL_BUILD_DAT "/d/helpfile.txt"), 1);
  std::vector<std::string> file_page = KeysPage();
  EXPECT_EQ(BuildKeysPage(PlatformButtonKeys), 0);
  EXPECT_EQ(KeysPage(), file_page);
}

TEST(ShellHelp, OddBytesAreShownSafely) {
  TempWorkdir dir(false);
  ASSERT_EQ(Load(dir, std::string(":s\na\tb\xe9z\n", 9) + std::string("n\0ul\n", 5)), 1);
  EXPECT_STREQ(HelpLine(0, 0), "a b\xe9z");  // kept as read: only the viewer stands in for it
  EXPECT_STREQ(HelpLine(0, 1), "n ul");
}

class ShellHelpView : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_test::OpenTestScreen();
    LoadFont();
    help_section = help_cursor = help_top = help_follow = 0;
    help_up_held = help_down_held = help_repeat = 0;
    ScriptClearEvents();
  }
  TempWorkdir dir{true};
};

// Is anything but the panel's colour drawn in the 8x8 cell at (x, y)?
bool CellDrawn(int x, int y) {
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++)
      if (PixelAt(x + c, y + r) != 60) return true;
  return false;
}

int FirstDrawnColumn(int y) {
  for (int x = 38; x < 285; x++)  // right of the "->" mark
    for (int r = 0; r < 8; r++)
      if (PixelAt(x, y + r) != 60) return x;
  return -1;
}

TEST_F(ShellHelpView, ScrollsSoTheCursorStaysOnScreen) {
  ASSERT_EQ(Load(dir, NumberedSection("long", 40)), 1);
  help_cursor = 30;
  DrawHelp();
  EXPECT_EQ(help_top, 15);  // lines 15..30, the cursor on the bottom row
  EXPECT_TRUE(CellDrawn(40, 40));       // "line 15" on the first row
  EXPECT_TRUE(CellDrawn(40, 190));      // "line 30" on the last row
  for (int y = 200; y < 205; y++)       // and no seventeenth row
    for (int x = 40; x < 48; x++) EXPECT_EQ(PixelAt(x, y), 60);
  EXPECT_EQ(PixelAt(28, 193), 255);     // the "->" mark on the cursor row
  EXPECT_EQ(PixelAt(28, 183), 100);

  help_cursor = 5;
  DrawHelp();
  EXPECT_EQ(help_top, 0);
}

// A button in braces is shown as the screen's word for it: the console's names here.
TEST_F(ShellHelpView, ButtonsInBracesShowTheirNames) {
  ASSERT_EQ(Load(dir, ":t\n!{START} menu\n{SELECT} or {L} closes\n{Q} {b} {B\n?t?{B} back\n"), 1);
  CodeFont();
  help_cursor = 3;
  DrawHelp();
  EXPECT_EQ(ReadText(120, 40, 255), "START menu");  // centred by its shown width
  EXPECT_EQ(ReadText(40, 50, 200), "SELECT or L closes");
  EXPECT_EQ(ReadText(40, 60, 200), "{Q} {b} {B");     // not buttons: as written
  help_cursor = 0;
  DrawHelp();
  EXPECT_EQ(ReadText(40, 70, 150), "B back");
}

TEST_F(ShellHelpView, TitlesAreCentredAndLongOnesStartAtTheColumn) {
  struct Case {
    std::string title;
    int x;
  } cases[] = {
      {Repeat("H", 10), 120},  // 40 + (240 - 80) / 2
      {Repeat("H", 30), 40},
      {Repeat("H", 60), 40},   // the formula would go far left of the panel
      {Repeat("H", 77), 40},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(dir, ":t\n!" + c.title + "\n"), 1);
    SDL_FillRect(Screen, nullptr, 0);
    DrawHelp();
    EXPECT_EQ(FirstDrawnColumn(40), c.x) << c.title.size();
    EXPECT_EQ(PixelAt(22, 44), 0) << "nothing left of the panel";
  }
}

TEST_F(ShellHelpView, LinksJumpToTheFirstSectionOfThatName) {
  ASSERT_EQ(Load(dir,
                 ":a\n?b?to b\n?nowhere?broken\n?unterminated link\n"
                 ":b\none\ntwo\n:b\nshadowed\n"),
            1);
  // A link to a name that no section has: nothing changes.
  help_cursor = 1;
  help_follow = 1;
  DrawHelp();
  EXPECT_EQ(help_section, 0);
  EXPECT_EQ(help_cursor, 1);
  EXPECT_EQ(help_follow, 0);
  // A link line without its closing '?' is plain text, shown whole, and goes nowhere.
  help_cursor = 2;
  help_follow = 1;
  DrawHelp();
  EXPECT_EQ(help_section, 0);
  EXPECT_TRUE(CellDrawn(40, 60));  // the '?' itself is shown at x = 40
  // A working link.
  help_cursor = 0;
  help_follow = 1;
  DrawHelp();
  EXPECT_EQ(help_section, 1);
  EXPECT_EQ(help_cursor, 0);
  // Without B the cursor line is only highlighted.
  help_section = 0;
  DrawHelp();
  EXPECT_EQ(help_section, 0);
}

TEST_F(ShellHelpView, BytesBeyondTheFontKeepTheLineKindAndTheLinkName) {
  ASSERT_EQ(Load(dir, ":a\n\xe9\xe9 plain\n?na\xe9me?label\n:na\xe9me\nin it\n"), 1);
  ASSERT_EQ(help_section_count, 2);
  help_cursor = 1;
  DrawHelp();
  // A plain line: a '?' stands in for each byte the font lacks, in the plain colour.
  int brightest = 0;
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) brightest = std::max(brightest, (int)PixelAt(40 + c, 40 + r));
  EXPECT_EQ(brightest, 200);
  // The link's name matches the section's byte for byte.
  help_follow = 1;
  DrawHelp();
  EXPECT_EQ(help_section, 1);
  EXPECT_EQ(help_cursor, 0);
}

TEST_F(ShellHelpView, EmptySectionDrawsNoLine) {
  ASSERT_EQ(Load(dir, ":empty\n:other\nx\n"), 1);
  DrawHelp();
  EXPECT_EQ(help_top, -1);
  for (int i = 0; i < 16; i++) EXPECT_FALSE(CellDrawn(40, 40 + 10 * i)) << i;
  ScriptPress(BTN_DOWN);
  EXPECT_EQ(HelpInput(), 1);
  EXPECT_EQ(help_cursor, 0);
}

TEST_F(ShellHelpView, HeldDirectionMovesOnceThenRepeatsAfterTenFrames) {
  ASSERT_EQ(Load(dir, NumberedSection("long", 40)), 1);
  ScriptPress(BTN_DOWN);
  EXPECT_EQ(HelpInput(), 1);
  EXPECT_EQ(help_cursor, 1);
  for (int frame = 0; frame < 9; frame++) EXPECT_EQ(HelpInput(), 1);
  EXPECT_EQ(help_cursor, 1);  // still waiting
  HelpInput();
  EXPECT_EQ(help_cursor, 2);  // tenth frame: repeat starts
  HelpInput();
  EXPECT_EQ(help_cursor, 3);
  ScriptRelease(BTN_DOWN);
  HelpInput();
  EXPECT_EQ(help_cursor, 3);
  ScriptPress(BTN_UP);
  HelpInput();
  EXPECT_EQ(help_cursor, 2);
  ScriptRelease(BTN_UP);
  ScriptPress(BTN_DOWNRIGHT);  // diagonals do nothing here
  HelpInput();
  EXPECT_EQ(help_cursor, 2);

  // The cursor stops at both ends.
  help_cursor = 39;
  ScriptPress(BTN_DOWN);
  HelpInput();
  EXPECT_EQ(help_cursor, 39);
  ScriptRelease(BTN_DOWN);
  help_cursor = 0;
  ScriptPress(BTN_UP);
  HelpInput();
  EXPECT_EQ(help_cursor, 0);
}

TEST_F(ShellHelpView, SelectLAndQuitClose) {
  ASSERT_EQ(Load(dir, ":s\nx\n"), 1);
  struct Case {
    int button;  // -1: quit request
  } cases[] = {{BTN_SELECT}, {BTN_L}, {-1}};
  for (const Case& c : cases) {
    ScriptClearEvents();
    if (c.button < 0)
      ScriptQueueQuit();
    else
      ScriptPress(c.button);
    EXPECT_EQ(HelpInput(), 0) << c.button;
  }
  ScriptClearEvents();
  ScriptPress(BTN_B);
  EXPECT_EQ(HelpInput(), 1);
  EXPECT_EQ(help_follow, 1);
}

TEST_F(ShellHelpView, RunHelpStartsAtTheTopAndRunsUntilClosed) {
  ASSERT_EQ(Load(dir, ":a\n?b?to b\n:b\nin b\n" + NumberedSection("c", 3)), 1);
  help_section = 2;  // where the last opening was left
  help_cursor = 2;
  screen_mode = "game";
  int steps = ScriptStep();
  int presents = ScriptPresentCount();
  // Frame 1 reads B on the first line of the first section, frame 2 follows the link,
  // SELECT given after frame 2 closes the viewer in frame 3.
  ScriptPress(BTN_B);
  ScriptRelease(BTN_B);
  int frames = 0;
  shell_test::FrameHook() = [&] {
    if (++frames == 2) ScriptPress(BTN_SELECT);
  };
  ScriptSetStepHook(shell_test::CallFrameHook);
  RunHelp();
  ScriptSetStepHook(nullptr);
  EXPECT_EQ(help_section, 1);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(ScriptStep(), steps + 3);
  EXPECT_EQ(ScriptPresentCount(), presents + 3);
  EXPECT_STREQ(screen_mode, "game");
  EXPECT_EQ(help_section_count, 3);  // kept, not reloaded from dat/d/helpfile.txt
}

TEST(ShellHelpFile, GeneratedFileIsConsistent) {
  // The build's dat/d/helpfile.txt: every link finds its section, and every line fits.
  ASSERT_EQ(LoadHelpFrom("dat/d/helpfile.txt"), 1);
  ASSERT_GT(help_section_count, 10);
  EXPECT_STREQ(help_sections[0].name, "contents");
  for (int s = 0; s < help_section_count; s++) {
    EXPECT_LE(help_sections[s].line_count, 40) << help_sections[s].name;
    for (int i = 0; i < help_sections[s].line_count; i++) {
      const char* line = HelpLine(s, i);
      std::string shown = line;
      if (line[0] == '!') shown = line + 1;
      if (line[0] == '?') {
        const char* second = strchr(line + 1, '?');
        ASSERT_TRUE(second != nullptr) << line;
        std::string target(line + 1, second);
        int found = 0;
        for (int t = 0; t < help_section_count; t++) found |= target == help_sections[t].name;
        EXPECT_TRUE(found) << "link to " << target << " in " << help_sections[s].name;
        shown = second + 1;
      }
      EXPECT_LE(shown.size(), 30u) << line;
    }
  }
  // Every section can be reached from the contents.
  for (int t = 1; t < help_section_count; t++) {
    int linked = 0;
    for (int i = 0; i < help_sections[0].line_count; i++) {
      std::string l = HelpLine(0, i);
      linked |= l.rfind("?" + std::string(help_sections[t].name) + "?", 0) == 0;
    }
    EXPECT_TRUE(linked) << help_sections[t].name;
  }
}

}  // namespace
