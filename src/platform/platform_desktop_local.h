// What the two halves of the desktop backend (window and input) share.
#ifndef VANTOREL_PLATFORM_DESKTOP_LOCAL_H
#define VANTOREL_PLATFORM_DESKTOP_LOCAL_H

#include <SDL.h>

#include <string>

#include "desktop.h"
#include "platform.h"

// What the game configured (DesktopConfigure), read by both halves.
struct DesktopSharedState {
  DesktopOptions desktop_options;
  DesktopHooks desktop_hooks{};
};
extern DesktopSharedState platform_desktop_shared_state;
inline DesktopOptions& desktop_options = platform_desktop_shared_state.desktop_options;
inline DesktopHooks& desktop_hooks = platform_desktop_shared_state.desktop_hooks;

int DesktopContext();
// Ends the program here when a signal asked for it (see DesktopConfigure).
void DesktopCheckSignal();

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
// A --record file notes presents and screenshots, so its replay writes the same frame.
void InputNotePresent();
void InputNoteScreenshot(const std::string& name);
// 1 when a recording takes the screenshot at the end of this frame instead (frames
// presented in this step may follow, and the replay's shot is the step's last).
int InputDeferScreenshot();

#endif
