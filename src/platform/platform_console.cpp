// Platform backend: the hand-held console. The video surface is the Screen itself, the
// physical palette goes straight to the display, and every button is a button of
// joystick 0. At start the mmuhack kernel module is loaded; at exit the console's menu
// program takes over the process.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "keymap.h"
#include "platform.h"
#include "physical_palette.h"

namespace {
SDL_Surface* screen;
SDL_Joystick* joystick;
SDL_Color physical[256];
}  // namespace

int PlatformInit() { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK); }

void PlatformQuit() {
  SDL_Quit();
  screen = nullptr;
  joystick = nullptr;
}

unsigned PlatformSeed() { return (unsigned)time(nullptr); }

uint32_t PlatformTicks() { return SDL_GetTicks(); }
void PlatformSleep(uint32_t ms) { SDL_Delay(ms); }
void PlatformFrameDone() {}

SDL_Surface* PlatformOpenScreen() {
  screen = SDL_SetVideoMode(320, 240, 8, 0);
  joystick = SDL_JoystickOpen(0);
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

int PlatformButtonHeld(int button) {
  return joystick ? SDL_JoystickGetButton(joystick, button) : 0;
}

int PlatformPollEvent(PlatformEvent* ev) {
  SDL_Event e;
  if (!SDL_PollEvent(&e)) return 0;
  ev->button = 0;
  switch (e.type) {
    case SDL_JOYBUTTONDOWN:
      ev->type = PEV_PRESS;
      ev->button = e.jbutton.button;
      break;
    case SDL_JOYBUTTONUP:
      ev->type = PEV_RELEASE;
      ev->button = e.jbutton.button;
      break;
    case SDL_QUIT: ev->type = PEV_QUIT; break;
    default: ev->type = PEV_OTHER; break;
  }
  return 1;
}

int PlatformLoadKernelModule() {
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
  if (system("/sbin/rmmod mmuhack") == -1) {
  }
}

void PlatformHandOver() {
  if (chdir("/usr/gp2x") != 0) {
  }
  execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", (char*)nullptr);
}

const char* PlatformButtonLabel(int button) { return ConsoleButtonLabel(button); }
const char* PlatformSaveFile() { return "SaveFile.sav"; }

int PlatformKeepSave(const char*) { return 1; }
