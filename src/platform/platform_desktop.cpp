// Platform backend: desktop (to be filled in).
#include "platform.h"

int PlatformInit() { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK); }
void PlatformQuit() { SDL_Quit(); }
unsigned PlatformSeed() { return 0; }
uint32_t PlatformTicks() { return 0; }
void PlatformSleep(uint32_t) {}
void PlatformFrameDone() {}
SDL_Surface* PlatformOpenScreen() { return SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 8, 0, 0, 0, 0); }
void PlatformSetCaption(const char*, const char*) {}
void PlatformSetIcon(SDL_Surface*, uint8_t*) {}
static SDL_Color physical[256];
void PlatformSetPhysicalPalette(const SDL_Color* c, int first, int count) { for (int i = 0; i < count; i++) physical[first + i] = c[i]; }
const SDL_Color* PlatformPhysicalPalette() { return physical; }
void PlatformPresent() {}
int PlatformButtonHeld(int) { return 0; }
int PlatformPollEvent(PlatformEvent*) { return 0; }
int PlatformLoadKernelModule() { return 1; }
void PlatformUnloadKernelModule() {}
void PlatformHandOver() {}
