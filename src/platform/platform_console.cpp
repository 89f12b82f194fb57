// Platform backend: the hand-held console. On a GP2X (its menu program is installed),
// and on any display that is exactly 320x240 at 8 bits, the video surface is the Screen
// itself and the physical palette goes straight to the display. Elsewhere the display
// keeps its own mode and depth (8, 16 or 32 bits) and the Screen is shown centred on it
// through the physical palette, as the desktop does. On a GP2X every button is a button
// of joystick 0, the mmuhack kernel module is loaded at start and the console's menu
// program takes over the process at exit. On any other device no command is run and
// the program simply ends; the buttons come from the keyboard and joystick 0 as bound
// by vantorel.ini in the working directory (else the desktop's default keys).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "physical_palette.h"
#include "platform_console_local.h"

namespace {
const char* const MENU_PROGRAM = "/usr/gp2x/gp2xmenu";
const char* const SETTINGS_FILE = "vantorel.ini";
const long SETTINGS_MAX = 64 * 1024;

// The display and the events waiting to be handed out, from PlatformInit to PlatformQuit.
struct ConsoleState {
  SDL_Surface* screen = nullptr;
  SDL_Surface* video = nullptr;  // the display: screen itself when direct
  int direct = 0;
  Uint32 shown[256] = {};  // the physical palette in the display's pixel format
  SDL_Color physical[256] = {};
  int gp2x = 0;
  PlatformEvent pending[2] = {};
  int pending_count = 0, pending_next = 0;
} platform_console_state;
SDL_Surface*& screen = platform_console_state.screen;
SDL_Surface*& video = platform_console_state.video;
int& direct = platform_console_state.direct;
auto& shown = platform_console_state.shown;
auto& physical = platform_console_state.physical;
int& gp2x = platform_console_state.gp2x;
auto& pending = platform_console_state.pending;
int& pending_count = platform_console_state.pending_count;
int& pending_next = platform_console_state.pending_next;

// vantorel.ini, when there is one and it is of a sane size; else the default bindings.
Bindings DeviceBindings() {
  Bindings b;
  DefaultBindings(&b);
  FILE* f = fopen(SETTINGS_FILE, "rb");
  if (!f) return b;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0 && (long)text.size() <= SETTINGS_MAX)
    text.append(chunk, n);
  int failed = ferror(f);
  fclose(f);
  if (failed || (long)text.size() > SETTINGS_MAX) {
    fprintf(stderr, "%s: %s; the default keys are used\n", SETTINGS_FILE,
            failed ? "cannot be read" : "larger than 64 KiB");
    return b;
  }
  std::string messages;
  ConsoleReadSettings(text, &b, &messages);
  if (!messages.empty()) fputs(messages.c_str(), stderr);
  return b;
}
}  // namespace

int PlatformInit() {
  gp2x = access(MENU_PROGRAM, X_OK) == 0;
  // The framebuffer driver gives up without a mouse unless told it needs none.
  setenv("SDL_NOMOUSE", "1", 0);
  return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK);
}

void PlatformQuit() {
  ConsoleInputStop();
  if (screen && !direct) SDL_FreeSurface(screen);
  SDL_Quit();
  screen = video = nullptr;
}

unsigned PlatformSeed() { return (unsigned)time(nullptr); }

uint32_t PlatformTicks() { return SDL_GetTicks(); }
void PlatformSleep(uint32_t ms) { SDL_Delay(ms); }
void PlatformFrameDone() {}

namespace {
// The display in the mode it has (a framebuffer may not change it), at least 320x240.
SDL_Surface* OpenDisplay() {
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  int w = info ? info->current_w : 0, h = info ? info->current_h : 0;
  int bpp = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
  if (gp2x || (w == 320 && h == 240 && bpp == 8) || w < 320 || h < 240) {
    direct = 1;
    return SDL_SetVideoMode(320, 240, 8, 0);
  }
  if (bpp != 8 && bpp != 16 && bpp != 32) bpp = 16;
  SDL_Surface* v = SDL_SetVideoMode(w, h, bpp, SDL_SWSURFACE);
  if (v && v->format->BitsPerPixel == bpp) return v;
  direct = 1;
  return SDL_SetVideoMode(320, 240, 8, 0);
}
}  // namespace

SDL_Surface* PlatformOpenScreen() {
  if (!screen) {
    direct = 0;
    video = OpenDisplay();
    if (!video) return nullptr;
    screen = direct ? video : SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 8, 0, 0, 0, 0);
    if (!direct && video) SDL_FillRect(video, nullptr, 0);
  }
  ConsoleInputStart(gp2x, gp2x ? Bindings{} : DeviceBindings());
  SDL_ShowCursor(SDL_DISABLE);
  return screen;
}

void PlatformSetCaption(const char* title, const char* icon_title) {
  SDL_WM_SetCaption(title, icon_title);
}

void PlatformSetIcon(SDL_Surface* icon, uint8_t* mask) {
  if (icon) SDL_WM_SetIcon(icon, mask);
}

void PlatformSetPhysicalPalette(const SDL_Color* colours, int first, int count) {
  count = StorePhysicalColours(physical, colours, first, count);
  if (!video || !count) return;
  if (video->format->BitsPerPixel == 8) {
    SDL_SetPalette(video, SDL_PHYSPAL, physical + first, first, count);
    return;
  }
  for (int i = first; i < first + count; i++)
    shown[i] = SDL_MapRGB(video->format, physical[i].r, physical[i].g, physical[i].b);
}

const SDL_Color* PlatformPhysicalPalette() { return physical; }

namespace {
// The Screen into the middle of the display: rows as they are on an 8-bit one, else
// every pixel through the physical palette.
void ShowCentred() {
  int x0 = (video->w - 320) / 2, y0 = (video->h - 240) / 2;
  if (SDL_MUSTLOCK(video) && SDL_LockSurface(video) != 0) return;
  const int bytes = video->format->BytesPerPixel;
  for (int y = 0; y < 240; y++) {
    const Uint8* from = (const Uint8*)screen->pixels + y * screen->pitch;
    Uint8* to = (Uint8*)video->pixels + (y0 + y) * video->pitch + x0 * bytes;
    if (bytes == 1) {
      memcpy(to, from, 320);
    } else if (bytes == 2) {
      Uint16* p = (Uint16*)to;
      for (int x = 0; x < 320; x++) p[x] = (Uint16)shown[from[x]];
    } else {
      Uint32* p = (Uint32*)to;
      for (int x = 0; x < 320; x++) p[x] = shown[from[x]];
    }
  }
  if (SDL_MUSTLOCK(video)) SDL_UnlockSurface(video);
  SDL_UpdateRect(video, x0, y0, 320, 240);
}
}  // namespace

void PlatformPresent() {
  if (!screen) return;
  if (direct)
    SDL_UpdateRect(screen, 0, 0, 0, 0);
  else
    ShowCentred();
}

int PlatformButtonHeld(int button) { return ConsoleInputHeld(button); }

int PlatformPollEvent(PlatformEvent* ev) {
  if (pending_next < pending_count) {
    *ev = pending[pending_next++];
    return 1;
  }
  SDL_Event e;
  if (!SDL_PollEvent(&e)) return 0;
  pending_count = ConsoleInputTranslate(e, pending);
  pending_next = 0;
  if (pending_count == 0) {
    *ev = PlatformEvent{PEV_OTHER, 0};
    return 1;
  }
  *ev = pending[pending_next++];
  return 1;
}

int PlatformLoadKernelModule() {
  if (!gp2x) return 1;
  // Results of the two commands do not matter: the device tells whether it worked.
  if (system("/sbin/rmmod mmuhack") == -1) {
  }
  if (system("/sbin/insmod mmuhack.o") == -1) {
  }
  int fd = open("/dev/mmuhack", O_RDWR);
  if (fd < 0) return 0;
  close(fd);
  return 1;
}

void PlatformUnloadKernelModule() {
  if (!gp2x) return;
  if (system("/sbin/rmmod mmuhack") == -1) {
  }
}

void PlatformHandOver() {
  if (!gp2x) return;
  if (chdir("/usr/gp2x") != 0) {
  }
  execl(MENU_PROGRAM, MENU_PROGRAM, (char*)nullptr);
}

const char* PlatformButtonLabel(int button) { return ConsoleButtonLabel(button); }
const char* PlatformButtonKeys(int) { return nullptr; }
const char* PlatformSaveFile() { return "SaveFile.sav"; }

int PlatformKeepSave(const char*) { return 1; }
int PlatformDataGeneration() { return 0; }
