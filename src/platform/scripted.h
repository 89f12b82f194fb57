// Controls of the scripted backend: a virtual clock that every wait advances at once,
// and buttons that follow a script (or a test's direct calls).
#ifndef VANTOREL_SCRIPTED_H
#define VANTOREL_SCRIPTED_H

#include <stdint.h>
#include <string>

// Script text, one command a line ('#' starts a comment):
//   N [BUTTON ...]   run N steps with exactly these buttons held
//   shot PATH        write the Screen as last presented (PNG, physical palette)
//   dump PATH        write the state as JSON (through the dump hook)
//   quit             send the window system's quit request
// Returns 0, or 2 after printing "LINE: message" for an unknown command or button.
int ScriptLoadFile(const char* path);
int ScriptLoadText(const std::string& text, const char* name = "script");

// What happens when the script has run out at a step boundary: by default the process
// exits with status 0. Tests may install their own handler (which must not return
// into the game if it wants the game to stop, e.g. it throws).
void ScriptSetEndHandler(void (*handler)());
void ScriptSetDumpHook(void (*hook)(const char* path));
void ScriptSetSeed(unsigned seed);

// Steps taken so far (calls of PlatformFrameDone).
int ScriptStep();
// Virtual milliseconds since start.
uint32_t ScriptClock();

// Direct control for in-process tests. Held state changes queue the matching press
// and release events, as the script does.
void ScriptSetHeld(uint32_t button_mask);
void ScriptPress(int button);    // held from now on, press event queued
void ScriptRelease(int button);  // no longer held, release event queued
void ScriptQueueQuit();
void ScriptClearEvents();

// PNG of the Screen as last presented, through the physical palette of that moment.
int ScriptWriteShot(const char* path);
// The last presented frame as 8-bit indices (76800 bytes) and its palette (768 bytes).
const uint8_t* ScriptLastFrame();
const uint8_t* ScriptLastPalette();
int ScriptPresentCount();

// Name of a button as scripts spell it ("UP", "B", ...), or -1 / nullptr.
int ScriptButtonFromName(const char* name);
const char* ScriptButtonName(int button);

#endif
