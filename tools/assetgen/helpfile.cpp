// "dat/d/helpfile.txt": the text of the in-game help viewer. Sections start with ':'
// and their name, '!' lines are centred titles, '?name?label' lines are links and
// lines starting with an apostrophe are comments. The viewer shows 16 lines of up to
// 30 characters; lines here stay within 29 so they clear the cursor marks. A button
// in braces ({B}, {START}) is shown as the word the screen uses for it: the console's
// name, or on the desktop the key or gamepad button. Lines marked '~' name what only
// the desktop window has (full screen, screenshots, settings.ini): the browser's copy of
// the file leaves them out, the game's own keeps them without the mark.
#include <stdio.h>
#include <string.h>

#include "assetgen.h"

namespace {

const char* const help_text = R"(' vantorel help file
' Sections start with ':', titles with '!', links are ?section?label.
:contents
!VANTOREL
!How to play
?about?The world below
?keys?Keyboard controls
?pad?Gamepad controls
?console?Console controls
?circuit?The PSI circuit
?shield?The reflect shield
?crystals?Crystals and upgrades
?checkpoints?Checkpoints and lives
?savepoints?Save points
?chests?Storage chests
?artifacts?Ancient artifacts
?weapons?The PSI weapons
?bosses?Bosses
?map?The map
?screen?What the screen shows
?wuss?Wuss mode
?devices?Other devices

Up and down pick a line,
{B} follows a link,
{SELECT} or {L} closes help.
:about
!The world below
You wake in the entrance of an
underground complex of 3000
rooms, made anew for every new
game. Rooms lie deeper the
more doors away they are from
the entrance, and the deeper
you go, the fiercer the
shadows that live there.

Fight the shadows, gather PSI
crystals, find the ancient
artifacts, take the three PSI
weapons, defeat the guardians
and take the Cursed Seal from
the deepest room of all.

?contents?Back to the contents
:keys
!Keyboard controls
Arrow keys   walk (two arrows
             walk diagonally)
X or Space   charge the PSI
             circuit, let go
             to release it
B, Z, C or   use, open and
Enter        confirm
A            artifacts bar
Y            upgrade levels
R or Tab     map
L or F1      this help
Esc          quit prompt, or
             close the map
             or this help
P, Backspace pause
+ and -      volume
~F11 or       full screen
~Alt+Enter
~F12          screenshot
~settings.ini can change the
~keys of every button.

?contents?Back to the contents
:pad
!Gamepad controls
The first gamepad plays too.
D-pad or left stick: walk
A, bottom:  use, confirm
X, left:    the circuit
B, right:   artifacts bar
Y, top:     upgrade levels
LB:         this help
RB:         map
Back:       pause
Start:      quit prompt

Other pads may number their
buttons differently.

?contents?Back to the contents
:console
!Console controls
D-pad     walk, eight ways
X         charge the circuit,
          let go to release
B         use, open, confirm
A         artifacts bar
Y         upgrade levels
R         map
START     quit prompt, or
          close the map
SELECT    pause
L         this help
Vol + -   volume

?contents?Back to the contents
:circuit
!The PSI circuit
Hold {X} to charge the
circuit. Let go and it bursts
out in a ring around you: the
longer you charged, the wider
and the stronger the blast.
Lightning around you shows
how far it will reach.

The blast hurts every shadow
it touches and wipes out
their shots as well.

After a blast the circuit has
to refill before you can
charge it again.

?crystals?Upgrading the circuit
?contents?Back to the contents
:shield
!The reflect shield
The reflect shield is a ring
of strength around you. Each
shot that reaches you spends
some of that strength, and
the shield grows back over
time. Shots that get through
cost you hit points.

You start without a shield:
buy it at an upgrade station.
Every upgrade makes it hold
more and grow back faster.

?crystals?Crystals and upgrades
?contents?Back to the contents
:crystals
!Crystals and upgrades
Defeated shadows leave PSI
crystals behind. Walk over
them to collect them.

Upgrade stations improve one
ability each: the shield, the
circuit charge (how fast and
how far it charges) and the
circuit refill. Stand on a
station and press {B} to buy
the next level; each level
costs more than the last.

Hearts left by shadows heal.

?contents?Back to the contents
:checkpoints
!Checkpoints and lives
Entering a room that holds a
checkpoint makes it your
return point: lose all your
hit points and you wake there
again, at the cost of a life.
When the last life is gone
the game is over.

Once you know two or more
checkpoints, stand on one and
press {B} to travel: pick a
checkpoint on the map with
the d-pad and press {B}.
{START} or {R} leaves the map.

?contents?Back to the contents
:savepoints
!Save points
Stand on a save point and
press {B} to record your
progress. Continue on the
title screen goes on with the
saved game from the last
checkpoint you reached.

There is one saved game; a
new save replaces it.

?contents?Back to the contents
:chests
!Storage chests
Stand on a chest and press {B}
to open it. Chests hold PSI
crystals or an enhancement
of the shield or the circuit.

In a guarded artifact room
the doors seal behind you.
Defeat every shadow inside to
open them again; one of the
room's chests then holds the
ancient artifact.

?artifacts?Ancient artifacts
?contents?Back to the contents
:artifacts
!Ancient artifacts
Eight artifacts lie hidden in
guarded rooms:
Complete Map
Shield boost
Extra crystal efficiency
Circuit booster
Metabolism increase
Dodge enhancer
Ethereal Monocle
Crystal gatherer

Each helps in its own way.
Press {A} to show or hide the
artifacts you carry.

?contents?Back to the contents
:weapons
!The PSI weapons
Three PSI weapons rest on
pedestals deep in the
complex: Balmung, Amenonuhoko
and Gandiva.

A weapon is tainted with
shadow until enough shadows
of the whole complex have
been slain, and can only be
taken while no shadow lives
in its room.

Each weapon is the key to the
door of one guardian's room.

?bosses?Bosses
?contents?Back to the contents
:bosses
!Bosses
Three guardians wait behind
doors that only a PSI weapon
opens. Once you enter, the
doors seal until the fight is
over. The bar at the top of
the screen shows the strength
the guardian has left.

When all three have fallen,
the Cursed Seal can be taken
from the deepest room.
Bring it back to the entrance
to face what waits there.

?contents?Back to the contents
:map
!The map
Press {R} to open the map. The
left side shows the rooms
around you up close; move the
view with the d-pad, faster
while {X} is held. The right
side shows every room you
have explored; the room you
are in is drawn black.

The game is paused while the
map is open. {R} or {START}
closes it.

?contents?Back to the contents
:screen
!What the screen shows
Top: crystals, rooms explored
and shadows defeated, and
with {Y} your upgrade levels.
Top right: your lives and,
below them, hearts for hit
points. Bottom: the charge
of the PSI circuit.

{SELECT} pauses the game and
shows the time played. {START}
asks whether to quit: {B}
confirms, {START} again goes
back to the game.

?contents?Back to the contents
:wuss
!Wuss mode
New Game (Wuss mode) starts
an easier game: dying costs
no lives, upgrades are
cheaper and the shadows are
weaker.

?contents?Back to the contents
:devices
!Other devices
Crystal device: press {B} on
it to bring the crystals that
were left lying around into
the room you are in.

Compass: standing on it shows
the way to your next goal and
to the nearest artifact room.

?contents?Back to the contents
)";

// The help text with the '~' lines kept (unmarked) or, for the browser, left out.
std::string HelpText(bool browser) {
  // Copies the literal line by line. Both outputs come from this one text, so a change to an
  // unmarked line reaches the game and the browser alike.
  std::string out;
  for (const char* p = help_text; *p;) {
    const char* e = strchr(p, '\n');
    // The length includes the newline, so a blank line counts 1 and is copied as it is. If no
    // newline follows, the rest of the text is the last line. Either way the length is at least 1,
    // which keeps the loop moving.
    size_t n = e ? (size_t)(e - p + 1) : strlen(p);
    // The mark counts only as the first character of a line. For the game, "~Alt+Enter" is 11
    // characters with its newline and the 10 after the mark are copied. For the browser the
    // newline goes too, so no blank line is left behind.
    if (*p != '~')
      out.append(p, n);
    else if (!browser)
      out.append(p + 1, n - 1);
    p += n;
  }
  return out;
}

// Whether every line fits one read of the viewer and its panel (named on stderr if not).
bool HelpFits(const std::string& text) {
  // Expects the finished text from HelpText, where the '~' marks are already gone and cannot add
  // to a width. It stops at the first line that fails, so a second one shows up only on the next
  // run.
  int line_no = 0;
  for (const char* p = text.c_str(); *p;) {
    const char* e = strchr(p, '\n');
    // Unlike in HelpText, the newline is not part of the length here, since it takes no room on
    // the screen.
    size_t n = e ? (size_t)(e - p) : strlen(p);
    // Comments, section names and blank lines are counted too, so a message gives the line of the
    // generated text. In the browser's copy the left-out '~' lines shift that number against the
    // literal.
    line_no++;
    // Comments and section names are exempt from the width limit. A blank line has length 0 and is
    // skipped before its first character is looked at.
    if (n > 0 && p[0] != '\'' && p[0] != ':') {
      size_t width = n;
      if (p[0] == '!') {
        // The '!' only marks the line as a title and is not counted.
        width = n - 1;
      } else if (p[0] == '?') {
        // The search covers just the n - 1 characters after the first '?'. Without that bound, a
        // link lacking its second '?' would find the one that starts the next link.
        const char* second = (const char*)memchr(p + 1, '?', n - 1);
        if (!second) {
          fprintf(stderr, "assetgen: help line %d: link without its closing '?'\n", line_no);
          return false;
        }
        // Only the label counts: "?keys?Keyboard controls" has 23 characters and its second '?' at
        // index 5, so the width is 23 - 6 = 17.
        width = n - (size_t)(second + 1 - p);
      }
      // A button word as wide as the widest default: "SELECT", "Start", "LB".
      for (const char* t = p; t < p + n; t++) {
        // The search for the closing brace ends with the line, so an opening brace without a
        // partner stays ordinary text.
        const char* close = *t == '{' ? (const char*)memchr(t, '}', (size_t)(p + n - t)) : nullptr;
        // In "{SELECT}", the longest button word, the closing brace comes 7 characters after the
        // opening one. Anything longer in braces is counted as plain text at its full width.
        if (!close || close - t > 7) continue;
        size_t shown = !strncmp(t, "{SELECT}", 8) ? 6 : !strncmp(t, "{START}", 7) ? 5 : 2;
        // Swaps the braced word's length for the shown one. "{SELECT} or {L} closes help." has 28
        // characters: 28 - 8 + 6 = 26 after the first button, then 26 - 3 + 2 = 25. A short button
        // can therefore be counted narrower than it is written.
        width = width - (size_t)(close + 1 - t) + shown;
      }
      // A width of 30 still passes and 31 fails, so the stricter 29 that the text keeps to is not
      // enforced here.
      if (width > 30) {
        fprintf(stderr, "assetgen: help line %d is wider than the viewer\n", line_no);
        return false;
      }
    }
    // A last line without a newline leaves e null, so there is no next line to step to.
    if (!e) break;
    p = e + 1;
  }
  return true;
}

}  // namespace

// The check comes first, so a text that does not fit leaves any earlier file untouched and the
// result is false.
bool GenerateHelpFile(const std::string& dat) {
  std::string text = HelpText(false);
  return HelpFits(text) && WriteText(dat + "/d/helpfile.txt", text);
}

// Takes the complete path of the file, where GenerateHelpFile adds its own below the data
// directory. The browser's text is checked separately, as it is a different text.
bool GenerateBrowserHelpFile(const std::string& path) {
  std::string text = HelpText(true);
  return HelpFits(text) && WriteText(path, text);
}
