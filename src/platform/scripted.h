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
//   seed N           seed the game's random generator with N (for the whole run)
// Returns 0, or 2 after printing "NAME:LINE: message" for an unknown command or button.
// Nothing of a rejected script runs. A script starts at PlatformInit (or at once when it
// is loaded after PlatformInit); a button that becomes held queues its press event at
// the start of the first step of its command, one that stops being held its release.
// Relative PATHs are used as written: the caller may rewrite them with
// ScriptSetPathBase before loading.
int ScriptLoadFile(const char* path);
int ScriptLoadText(const std::string& text, const char* name = "script");
// Relative shot and dump paths of scripts loaded from now on are taken below this
// directory ("" to use them as written).
void ScriptSetPathBase(const std::string& dir);

// What happens when the script has run out at a step boundary: by default the process
// exits with status ScriptExitStatus(). Tests may install their own handler (which must
// not return into the game if it wants the game to stop, e.g. it throws).
void ScriptSetEndHandler(void (*handler)());
// The hook writes the dump and returns 0 on success.
void ScriptSetDumpHook(int (*hook)(const char* path));
// Called at every step boundary (after the step is counted, before the script moves on).
void ScriptSetStepHook(void (*hook)());
void ScriptSetSeed(unsigned seed);
// 0 while every shot and dump of the script was written, else 1.
int ScriptExitStatus();
// 1 while a loaded script still has commands to run.
int ScriptRunning();

// The backend as when the process started: SDL shut down, no script, hooks or events,
// no button held, clock and step count at 0, the logs and the last frame cleared. For
// tests that run the program many times in one process.
void ScriptReset();

// Steps taken so far (calls of PlatformFrameDone).
int ScriptStep();
// Virtual milliseconds since start.
uint32_t ScriptClock();
// Lets virtual time pass without a wait, as if the program had been busy (a long frame).
void ScriptAdvanceClock(uint32_t ms);

// Direct control for in-process tests. Held state changes queue the matching press
// and release events, as the script does.
void ScriptSetHeld(uint32_t button_mask);
uint32_t ScriptHeld();
void ScriptPress(int button);    // held from now on, press event queued
void ScriptRelease(int button);  // no longer held, release event queued
void ScriptQueueQuit();
void ScriptQueueOther();         // an event the game ignores
void ScriptClearEvents();
int ScriptPendingEvents();

// Result of PlatformLoadKernelModule (1 = success, the default).
void ScriptSetKernelModuleResult(int ok);
// The platform calls of the run so far, in order, comma separated: init, screen,
// caption, icon, present (first only), module-load, module-unload, quit, handover.
const std::string& ScriptPlatformLog();
// Caption and icon caption as last set; 1 if PlatformSetIcon got an icon / a mask.
const std::string& ScriptCaption();
const std::string& ScriptIconCaption();
int ScriptIconGiven();
int ScriptIconMaskGiven();

// PNG of the Screen as last presented, through the physical palette of that moment.
// Returns 0 on success.
int ScriptWriteShot(const char* path);
// The last presented frame as 8-bit indices (76800 bytes) and its palette (768 bytes:
// r, g, b per entry).
const uint8_t* ScriptLastFrame();
const uint8_t* ScriptLastPalette();
int ScriptPresentCount();

// Name of a button as scripts spell it ("UP", "B", ...), or -1 / nullptr.
int ScriptButtonFromName(const char* name);
const char* ScriptButtonName(int button);

#endif
