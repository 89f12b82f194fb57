// The console backend's input, shared by its two files: on a GP2X the buttons of
// joystick 0 are the console's buttons 0-17; on any other device the keyboard and
// joystick 0 through the key table's bindings (vantorel.ini's [keyboard] and [gamepad]).
#ifndef VANTOREL_PLATFORM_CONSOLE_LOCAL_H
#define VANTOREL_PLATFORM_CONSOLE_LOCAL_H

#include <SDL.h>

#include <string>

#include "keymap.h"
#include "platform.h"

// gp2x: 1 for the GP2X's own numbering of joystick 0. Opens joystick 0 when present.
void ConsoleInputStart(int gp2x, const Bindings& bindings);
void ConsoleInputStop();
// 1 while the console button is held (a d-pad button: while it is the held direction).
int ConsoleInputHeld(int button);
// What one SDL event means: appends the console events it makes (none, one, or a
// d-pad release and press) to out, at most 2; returns how many.
int ConsoleInputTranslate(const SDL_Event& e, PlatformEvent out[2]);

// vantorel.ini's text over the default bindings; problems are lines in *messages.
void ConsoleReadSettings(const std::string& text, Bindings* bindings, std::string* messages);

#endif
