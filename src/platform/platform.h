// The only door to the machine: clock, buttons, window and the console's own services.
// Three backends implement it: desktop (SDL window, keyboard, joystick), console (the
// hand-held) and scripted (virtual clock and scripted buttons, for tests and replays).
// Game code draws with SDL surfaces and plays sound with SDL_mixer, but asks this layer
// for time, input and the display.
#ifndef VANTOREL_PLATFORM_H
#define VANTOREL_PLATFORM_H

#include <SDL.h>
#include <stdint.h>

// Button numbers of the console's joystick device.
enum {
  BTN_UP = 0, BTN_UPLEFT = 1, BTN_LEFT = 2, BTN_DOWNLEFT = 3, BTN_DOWN = 4,
  BTN_DOWNRIGHT = 5, BTN_RIGHT = 6, BTN_UPRIGHT = 7, BTN_START = 8, BTN_SELECT = 9,
  BTN_L = 10, BTN_R = 11, BTN_A = 12, BTN_B = 13, BTN_X = 14, BTN_Y = 15,
  BTN_VOLUP = 16, BTN_VOLDOWN = 17, BTN_COUNT = 18
};

enum { PEV_NONE = 0, PEV_PRESS, PEV_RELEASE, PEV_QUIT, PEV_OTHER };

struct PlatformEvent {
  int type;    // PEV_*
  int button;  // BTN_* for PEV_PRESS / PEV_RELEASE
};

// Start-up: initialises SDL with video, audio and joystick (the backend may choose its
// drivers first). Returns 0 on success.
int PlatformInit();
void PlatformQuit();

// Seed for the game's random generator at start-up: the clock in seconds, or the scripted seed.
unsigned PlatformSeed();

// Milliseconds since start-up.
uint32_t PlatformTicks();
// A plain wait.
void PlatformSleep(uint32_t ms);
// Marks the end of one frame of a screen loop (after its wait). The scripted backend
// advances its script here; the others do nothing.
void PlatformFrameDone();

// The 320x240, 8 bits per pixel software surface every drawing routine writes.
SDL_Surface* PlatformOpenScreen();
void PlatformSetCaption(const char* title, const char* icon_title);
void PlatformSetIcon(SDL_Surface* icon, uint8_t* mask);
// The physical palette: what the display shows for each index of the Screen.
void PlatformSetPhysicalPalette(const SDL_Color* colours, int first, int count);
const SDL_Color* PlatformPhysicalPalette();
// Shows the whole Screen through the physical palette.
void PlatformPresent();

// 1 while the button is down.
int PlatformButtonHeld(int button);
// Takes one pending event; returns 0 when there is none.
int PlatformPollEvent(PlatformEvent* ev);

// The word a text on screen uses for a console button ("Press B to confirm"): the
// console's own name ("START", "SELECT", "L", "B") on the console and in the scripted
// runs; on the desktop the key bound to it, or the gamepad's button when the gamepad
// was used last.
const char* PlatformButtonLabel(int button);
// Every key of a button where the player can change them (the desktop: "B, Z, C or
// Enter"), for the help's keyboard page; nullptr elsewhere, where the help file's own
// page holds.
const char* PlatformButtonKeys(int button);

// The saved game's file: "SaveFile.sav" in the working directory, or on the desktop the
// one in the player's data folder (the working directory is then the game's data).
const char* PlatformSaveFile();
// Called once a new save has replaced the file at path: whether the machine keeps it.
// The browser stores it in its own storage first; when that is refused it puts the
// previous save back and returns 0. The other backends keep what is on disk (1).
int PlatformKeepSave(const char* path);
// A count that grows whenever a data file arrives while the game runs (the browser
// fetches the music after the first frame); 0 where every file is there from the start.
int PlatformDataGeneration();

// The console's kernel module and hand-over to its menu. Only the console backend runs
// commands; the others report success and return.
int PlatformLoadKernelModule();
void PlatformUnloadKernelModule();
void PlatformHandOver();

#endif
