// Platform backend: desktop. The Screen is an off-screen 8-bit surface; presenting
// shows it through the physical palette in a window scaled by a whole factor (or
// full-screen, letterboxed, with F11 or Alt+Enter). The keyboard and joystick 0 are
// mapped onto the console's button numbers:
//   arrows = d-pad (two held together = the diagonal), Space/X = X, Z/C = B, A = A,
//   S = Y, Q/F1 = L, Tab = R, Enter/Escape = START, Backspace/P = SELECT,
//   +/- (main row and keypad) = volume up/down.
//   Joystick: hat 0 and axes 0/1 = d-pad; buttons in the common pad layout: 0 bottom
//   face = B, 1 right = A, 2 left = X, 3 top = Y, 4/5 shoulders = L/R, 6 back = SELECT,
//   7 start = START.
// No command is ever run here: the kernel-module step reports success and the
// hand-over to the console menu simply returns.
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "platform.h"

namespace {

SDL_Surface* screen;  // the game's 8-bit Screen
SDL_Surface* window;  // the real video surface, created on first need
SDL_Color physical[256];
int window_tried;
int fullscreen;
int desktop_w, desktop_h;
int window_scale = 2;
SDL_Joystick* joystick;

// Directions as the events have reported them.
int arrow_up, arrow_down, arrow_left, arrow_right;
int hat_state;
int axis_x, axis_y;
int dpad = -1;  // the d-pad button currently reported held, -1 for none

// Sources holding each non-d-pad button; a press is reported when the first starts.
int holders[BTN_COUNT];
unsigned char key_counted[SDLK_LAST];
unsigned char joy_counted[32];

const int AXIS_DEADZONE = 16000;

PlatformEvent pending[64];
int pending_head, pending_count;

void Push(int type, int button) {
  if (pending_count >= 64) return;
  pending[(pending_head + pending_count) % 64] = PlatformEvent{type, button};
  pending_count++;
}

int KeyButton(SDLKey k) {
  switch (k) {
    case SDLK_SPACE:
    case SDLK_x: return BTN_X;
    case SDLK_z:
    case SDLK_c: return BTN_B;
    case SDLK_a: return BTN_A;
    case SDLK_s: return BTN_Y;
    case SDLK_q:
    case SDLK_F1: return BTN_L;
    case SDLK_TAB: return BTN_R;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE: return BTN_START;
    case SDLK_BACKSPACE:
    case SDLK_p: return BTN_SELECT;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return BTN_VOLUP;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return BTN_VOLDOWN;
    default: return -1;
  }
}

int JoyButton(int b) {
  static const int map[8] = {BTN_B, BTN_A, BTN_X, BTN_Y, BTN_L, BTN_R, BTN_SELECT, BTN_START};
  return b >= 0 && b < 8 ? map[b] : -1;
}

// Two opposite directions cancel; two neighbouring ones make the diagonal button.
int DpadButton(int up, int down, int left, int right) {
  if (up && down) up = down = 0;
  if (left && right) left = right = 0;
  if (up) return left ? BTN_UPLEFT : right ? BTN_UPRIGHT : BTN_UP;
  if (down) return left ? BTN_DOWNLEFT : right ? BTN_DOWNRIGHT : BTN_DOWN;
  if (left) return BTN_LEFT;
  if (right) return BTN_RIGHT;
  return -1;
}

void UpdateDpad() {
  int d = DpadButton(arrow_up || (hat_state & SDL_HAT_UP) || axis_y < -AXIS_DEADZONE,
                     arrow_down || (hat_state & SDL_HAT_DOWN) || axis_y > AXIS_DEADZONE,
                     arrow_left || (hat_state & SDL_HAT_LEFT) || axis_x < -AXIS_DEADZONE,
                     arrow_right || (hat_state & SDL_HAT_RIGHT) || axis_x > AXIS_DEADZONE);
  if (d == dpad) return;
  if (dpad >= 0) Push(PEV_RELEASE, dpad);
  if (d >= 0) Push(PEV_PRESS, d);
  dpad = d;
}

void Hold(int button) {
  if (button >= 0 && holders[button]++ == 0) Push(PEV_PRESS, button);
}

void Unhold(int button) {
  if (button >= 0 && holders[button] > 0 && --holders[button] == 0) Push(PEV_RELEASE, button);
}

// Focus lost: the window no longer hears releases, so everything lets go now.
void ReleaseAll() {
  arrow_up = arrow_down = arrow_left = arrow_right = 0;
  hat_state = axis_x = axis_y = 0;
  UpdateDpad();
  for (int b = 0; b < BTN_COUNT; b++) {
    if (holders[b] > 0) Push(PEV_RELEASE, b);
    holders[b] = 0;
  }
  memset(key_counted, 0, sizeof key_counted);
  memset(joy_counted, 0, sizeof joy_counted);
}

void SetMode(int full) {
  window = nullptr;
  if (full && desktop_w >= 320 && desktop_h >= 240)
    window = SDL_SetVideoMode(desktop_w, desktop_h, 32, SDL_SWSURFACE | SDL_FULLSCREEN);
  if (!window) {
    full = 0;
    window = SDL_SetVideoMode(320 * window_scale, 240 * window_scale, 32, SDL_SWSURFACE);
  }
  if (!window) {
    fprintf(stderr, "vantorel: cannot open the window: %s\n", SDL_GetError());
    return;
  }
  fullscreen = full;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_FillRect(window, nullptr, 0);  // the letterbox borders stay black
}

void EnsureWindow() {
  if (window || window_tried) return;
  window_tried = 1;
  SetMode(0);
}

void ToggleFullscreen() {
  EnsureWindow();
  if (!window) return;
  SetMode(!fullscreen);
  PlatformPresent();
}

void KeyEvent(const SDL_KeyboardEvent& k, int down) {
  SDLKey sym = k.keysym.sym;
  if (sym < 0 || sym >= SDLK_LAST) return;
  if (down && (sym == SDLK_F11 ||
               ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT)))) {
    ToggleFullscreen();
    return;
  }
  switch (sym) {
    case SDLK_UP: arrow_up = down; UpdateDpad(); return;
    case SDLK_DOWN: arrow_down = down; UpdateDpad(); return;
    case SDLK_LEFT: arrow_left = down; UpdateDpad(); return;
    case SDLK_RIGHT: arrow_right = down; UpdateDpad(); return;
    default: break;
  }
  int b = KeyButton(sym);
  if (b < 0) return;
  if (down && !key_counted[sym]) {
    key_counted[sym] = 1;
    Hold(b);
  } else if (!down && key_counted[sym]) {
    key_counted[sym] = 0;
    Unhold(b);
  }
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: KeyEvent(e.key, 1); break;
    case SDL_KEYUP: KeyEvent(e.key, 0); break;
    case SDL_JOYHATMOTION:
      if (e.jhat.which == 0 && e.jhat.hat == 0) {
        hat_state = e.jhat.value;
        UpdateDpad();
      }
      break;
    case SDL_JOYAXISMOTION:
      if (e.jaxis.which == 0 && e.jaxis.axis < 2) {
        (e.jaxis.axis == 0 ? axis_x : axis_y) = e.jaxis.value;
        UpdateDpad();
      }
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      int n = e.jbutton.button;
      if (e.jbutton.which != 0 || n >= 32) break;
      int down = e.type == SDL_JOYBUTTONDOWN;
      if (down && !joy_counted[n]) {
        joy_counted[n] = 1;
        Hold(JoyButton(n));
      } else if (!down && joy_counted[n]) {
        joy_counted[n] = 0;
        Unhold(JoyButton(n));
      }
      break;
    }
    case SDL_ACTIVEEVENT:
      if ((e.active.state & SDL_APPINPUTFOCUS) && !e.active.gain) ReleaseAll();
      break;
    case SDL_VIDEOEXPOSE:
      if (window) SDL_UpdateRect(window, 0, 0, 0, 0);
      break;
    case SDL_QUIT: Push(PEV_QUIT, 0); break;
    default: break;
  }
}

// What the hardware holds right now (the input reader polls before it drains events).
int LiveDpad() {
  const Uint8* keys = SDL_GetKeyState(nullptr);
  int hat = 0, ax = 0, ay = 0;
  if (joystick) {
    if (SDL_JoystickNumHats(joystick) > 0) hat = SDL_JoystickGetHat(joystick, 0);
    if (SDL_JoystickNumAxes(joystick) > 1) {
      ax = SDL_JoystickGetAxis(joystick, 0);
      ay = SDL_JoystickGetAxis(joystick, 1);
    }
  }
  return DpadButton(keys[SDLK_UP] || (hat & SDL_HAT_UP) || ay < -AXIS_DEADZONE,
                    keys[SDLK_DOWN] || (hat & SDL_HAT_DOWN) || ay > AXIS_DEADZONE,
                    keys[SDLK_LEFT] || (hat & SDL_HAT_LEFT) || ax < -AXIS_DEADZONE,
                    keys[SDLK_RIGHT] || (hat & SDL_HAT_RIGHT) || ax > AXIS_DEADZONE);
}

}  // namespace

int PlatformInit() {
  int r = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK);
  if (r != 0) return r;
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  if (info) {
    desktop_w = info->current_w;
    desktop_h = info->current_h;
  }
  // The largest whole scale that fits the desktop (with room for the window frame).
  int s = desktop_w / 320;
  int t = (desktop_h - 48) / 240;
  if (t < s) s = t;
  window_scale = s < 2 ? 2 : s;
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  return 0;
}

void PlatformQuit() {
  if (joystick) SDL_JoystickClose(joystick);
  joystick = nullptr;
  if (screen) SDL_FreeSurface(screen);
  screen = nullptr;
  SDL_Quit();
  window = nullptr;
}

unsigned PlatformSeed() { return (unsigned)time(nullptr); }

uint32_t PlatformTicks() { return SDL_GetTicks(); }
void PlatformSleep(uint32_t ms) { SDL_Delay(ms); }
void PlatformFrameDone() {}

SDL_Surface* PlatformOpenScreen() {
  if (!screen) screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 8, 0, 0, 0, 0);
  if (!joystick && SDL_NumJoysticks() > 0) {
    joystick = SDL_JoystickOpen(0);
    SDL_JoystickEventState(SDL_ENABLE);
  }
  SDL_ShowCursor(SDL_DISABLE);
  return screen;
}

void PlatformSetCaption(const char* title, const char* icon_title) {
  SDL_WM_SetCaption(title, icon_title);
}

// The window system takes the icon only before the first video mode, so the window
// is opened right after it.
void PlatformSetIcon(SDL_Surface* icon, uint8_t* mask) {
  if (icon && !window) SDL_WM_SetIcon(icon, mask);
  EnsureWindow();
}

void PlatformSetPhysicalPalette(const SDL_Color* colours, int first, int count) {
  if (!colours || first < 0 || count <= 0 || first >= 256) return;
  if (count > 256 - first) count = 256 - first;
  for (int i = 0; i < count; i++) physical[first + i] = colours[i];
}

const SDL_Color* PlatformPhysicalPalette() { return physical; }

void PlatformPresent() {
  EnsureWindow();
  if (!window || !screen || window->format->BytesPerPixel != 4) return;
  int s = window->w / 320;
  if (window->h / 240 < s) s = window->h / 240;
  if (s < 1) return;
  int ox = (window->w - 320 * s) / 2, oy = (window->h - 240 * s) / 2;
  Uint32 map[256];
  for (int j = 0; j < 256; j++) map[j] = SDL_MapRGB(window->format, physical[j].r, physical[j].g, physical[j].b);
  if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) != 0) return;
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  for (int y = 0; y < 240; y++) {
    const Uint8* src = (const Uint8*)screen->pixels + y * screen->pitch;
    Uint8* first_row = (Uint8*)window->pixels + (oy + y * s) * window->pitch + ox * 4;
    Uint32* out = (Uint32*)first_row;
    for (int x = 0; x < 320; x++) {
      Uint32 c = map[src[x]];
      for (int k = 0; k < s; k++) *out++ = c;
    }
    for (int k = 1; k < s; k++) memcpy(first_row + k * window->pitch, first_row, (size_t)320 * s * 4);
  }
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
  SDL_UpdateRect(window, 0, 0, 0, 0);
}

int PlatformButtonHeld(int button) {
  if (button < 0 || button >= BTN_COUNT) return 0;
  SDL_PumpEvents();
  if (button < 8) return LiveDpad() == button;
  const Uint8* keys = SDL_GetKeyState(nullptr);
  int alt = (SDL_GetModState() & KMOD_ALT) != 0;
  for (int k = 0; k < SDLK_LAST; k++) {
    if (!keys[k] || KeyButton((SDLKey)k) != button) continue;
    if (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)) continue;  // Alt+Enter: full screen
    return 1;
  }
  if (joystick) {
    int n = SDL_JoystickNumButtons(joystick);
    for (int j = 0; j < n && j < 32; j++)
      if (JoyButton(j) == button && SDL_JoystickGetButton(joystick, j)) return 1;
  }
  return 0;
}

int PlatformPollEvent(PlatformEvent* ev) {
  if (pending_count == 0) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return 0;
    Translate(e);
    if (pending_count == 0) {
      // One call takes one event, even one that means nothing to the game.
      ev->type = PEV_OTHER;
      ev->button = 0;
      return 1;
    }
  }
  *ev = pending[pending_head];
  pending_head = (pending_head + 1) % 64;
  pending_count--;
  return 1;
}

int PlatformLoadKernelModule() { return 1; }
void PlatformUnloadKernelModule() {}
void PlatformHandOver() {}
