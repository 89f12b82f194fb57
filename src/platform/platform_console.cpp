// Platform backend: the hand-held console. The video surface is the Screen itself, the
// physical palette goes straight to the display (SDL converts for a 16-bit framebuffer
// and centres the picture on a larger one). On a GP2X (its menu program is installed)
// every button is a button of joystick 0, the mmuhack kernel module is loaded at start
// and the console's menu program takes over the process at exit. On any other device no
// command is run and the program simply ends; the buttons come from the keyboard and
// joystick 0 as bound by vantorel.ini in the working directory (else the desktop's
// default keys).
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "physical_palette.h"
#include "platform_console_local.h"

namespace {
const char* const MENU_PROGRAM = "/usr/gp2x/gp2xmenu";
const char* const SETTINGS_FILE = "vantorel.ini";
const long SETTINGS_MAX = 64 * 1024;

SDL_Surface* screen;
SDL_Color physical[256];
int gp2x;
PlatformEvent pending[2];
int pending_count, pending_next;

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
  SDL_Quit();
  screen = nullptr;
}

unsigned PlatformSeed() { return (unsigned)time(nullptr); }

uint32_t PlatformTicks() { return SDL_GetTicks(); }
void PlatformSleep(uint32_t ms) { SDL_Delay(ms); }
void PlatformFrameDone() {}

SDL_Surface* PlatformOpenScreen() {
  screen = SDL_SetVideoMode(320, 240, 8, 0);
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
  if (screen && count) SDL_SetPalette(screen, SDL_PHYSPAL, physical + first, first, count);
}

const SDL_Color* PlatformPhysicalPalette() { return physical; }

void PlatformPresent() {
  if (screen) SDL_UpdateRect(screen, 0, 0, 0, 0);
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
const char* PlatformSaveFile() { return "SaveFile.sav"; }
