// What the two halves of the desktop backend (window and input) share.
#ifndef VANTOREL_PLATFORM_DESKTOP_LOCAL_H
#define VANTOREL_PLATFORM_DESKTOP_LOCAL_H

#include <SDL.h>

#include "desktop.h"
#include "platform.h"

extern DesktopOptions desktop_options;
extern DesktopHooks desktop_hooks;

int DesktopContext();

// Window side.
void ToggleFullscreen();
void ResizeWindow(int w, int h);
void TakeScreenshot();
void ShowVolumeBar();
void RedrawWindow();

// Input side.
void InputInit();
void InputQuit();
void InputStepDone();
unsigned InputSeed(unsigned clock_seed);

#endif
