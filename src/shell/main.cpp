// Entry point: start-up, splash, title menu and shutdown.
#include "assets.h"
#include "main.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio.h"
#include "automap.h"
#include "boss.h"
#include "demon.h"
#include "ending.h"
#include "game.h"
#include "features.h"
#include "gfx.h"
#include "view.h"
#include "help.h"
#include "input.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "save.h"
#include "rng.h"
#include "state.h"

MainState main_state;
MainTables main_tables;

// The title's pictures, freed by ReleaseTitleImages.
struct MainTitleState {
  // Loaded once; the splash is freed once shown, the icon kept for the whole run.
  SDL_Surface* splash_image = nullptr;
  SDL_Surface* icon_image = nullptr;
  uint8_t icon_mask[128] = {};
  // The pristine title and the working copy the ring effect writes, and the phase of
  // the rings it holds (-1 for none yet). Both are freed while a game is played and
  // made again, rings and all, when it ends.
  SDL_Surface* title_source = nullptr;
  SDL_Surface* title_work = nullptr;
  int title_rings_phase = -1;
};
static MainTitleState main_title_state;
static SDL_Surface*& splash_image = main_title_state.splash_image;
static SDL_Surface*& icon_image = main_title_state.icon_image;
static uint8_t (&icon_mask)[128] = main_title_state.icon_mask;
static SDL_Surface*& title_source = main_title_state.title_source;
static SDL_Surface*& title_work = main_title_state.title_work;
static int& title_rings_phase = main_title_state.title_rings_phase;

// The window icon's mask: 32 rows of 4 bytes. Only a whole mask for a 32x32 icon is
// handed on; anything else would make the icon call read past the mask.
// A mask that cannot be read is named; the icon then goes without it.
static uint8_t* ReadIconMask() {
  const char* path = DAT_D_ICON_BITMASK;
  FILE* f = fopen(path, "rb");
  size_t n = 0;
  int error = f ? 0 : errno;
  if (f) {
    n = fread(icon_mask, 1, sizeof icon_mask, f);
    if (ferror(f)) error = errno;
    fclose(f);
  }
  if (error) fprintf(stderr, "vantorel: cannot read %s: %s\n", path, strerror(error));
  else if (n != sizeof icon_mask) fprintf(stderr, "vantorel: %s is %zu bytes, not %zu\n", path, n, sizeof icon_mask);
  if (error || n != sizeof icon_mask || !icon_image || icon_image->w != 32 || icon_image->h != 32)
    return nullptr;
  return icon_mask;
}

static void BuildTitleTables() {
  for (int i = 0; i < 400; i++) {
    double arg = ((float)i / 400.0) * M_PI;
    arg = arg * 2;
    wave_table[i] = (int)(TableSin((float)arg) * 24.0f + 24.0f);
  }
  for (int j = 0; j < 320 * 240; j++)
    distance_table[j] = (uint8_t)Distance(j % 320, j / 320, 160, 120);
}

static void SplashStep(int a, int b) {
  RampPalette(a, b);
  PresentScreen();
  PumpEvents();
  FrameDelay(20);
}

static int IsTitleImage(const SDL_Surface* s) {
  return s && s->format->BitsPerPixel == 8 && s->w == 320 && s->h == 240;
}

// Rings of brightness around the screen centre: working = source + wave, clamped.
static void TitleEffect(int phase) {
  if (!IsTitleImage(title_source) || !IsTitleImage(title_work)) return;
  title_rings_phase = phase;
  if (SDL_MUSTLOCK(title_source)) SDL_LockSurface(title_source);
  if (SDL_MUSTLOCK(title_work)) SDL_LockSurface(title_work);
  const uint8_t* src = (const uint8_t*)title_source->pixels;
  uint8_t* dst = (uint8_t*)title_work->pixels;
  for (int y = 0; y < 240; y++) {
    const uint8_t* s = src + y * title_source->pitch;
    uint8_t* d = dst + y * title_work->pitch;
    const uint8_t* dist = distance_table + y * 320;
    for (int x = 0; x < 320; x++) {
      // wave_phase keeps falling for the whole run; after many hours it goes negative,
      // so the remainder is taken non-negative.
      int k = (dist[x] + phase) % 400;
      if (k < 0) k += 400;
      d[x] = (uint8_t)ClampByte(s[x] + wave_table[k]);
    }
  }
  if (SDL_MUSTLOCK(title_work)) SDL_UnlockSurface(title_work);
  if (SDL_MUSTLOCK(title_source)) SDL_UnlockSurface(title_source);
}

// A colour worked out in float, as a byte: truncated toward zero and taken modulo 256
// (through a wide integer, so even a negative value converts without trouble).
static int ColourByte(float v) { return (int)((unsigned long long)(long long)v & 255u); }

// "press start to quit", with the START button's own word in lower case, centred
// (x 84 for the console's word).
static void DrawQuitHint() {
  char text[48];
  snprintf(text, sizeof text, "press %s to quit", PlatformButtonLabel(BTN_START));
  for (char* p = text + 6; *p && *p != ' '; p++) *p = (char)tolower((unsigned char)*p);
  DrawText((320 - 8 * (int)strlen(text)) / 2, 230, text, 255);
}

static void DrawMenuFrame() {
  SetMasterVolume(volume);
  TitlePalette(frame_no);
  if (wave_phase % 10 == 0) TitleEffect(wave_phase);
  if (title_work) {
    BlitWhole(title_work, 0, 0);
  } else {
    FillRect(0, 0, 320, 240, 0);  // no title image: text on black rather than on leftovers
  }
  DrawText(17, 78, "v 1.2", ColourByte(TableSin((float)frame_no / 15.0f) * 30.0f + 112.0f));
  if (save_exists) DrawText(104, 155, "Continue", 255);
  DrawText(104, save_exists * 10 + 155, "New Game", 255);
  DrawText(104, save_exists * 10 + 165, "New Game (Wuss mode)", 255);
  if (save_in_use) {
    // Two lines: the sentence is wider than the screen.
    DrawText(64, 196, "The saved game is in use", 255);
    DrawText(80, 206, "by another vantorel.", 255);
  }
  DrawQuitHint();
  if (frame_no > 29) {
    float e = (float)frame_no / 5.0f;
    float s = TableSin(e) * 24.0f;
    // Glyph edges blend with what lies beneath, so the order shapes the glow.
    DrawText(87, cursor_y, "-", ColourByte(s + 205.0f));
    DrawText(84, cursor_y, " >", ColourByte(s + 205.0f));
    DrawText(85, cursor_y, " >", ColourByte(s + 190.0f));
    DrawText(83, cursor_y, " >", ColourByte(s + 190.0f));
    DrawText(86, cursor_y, " >", ColourByte(s + 165.0f));
    DrawText(82, cursor_y, " >", ColourByte(s + 165.0f));
  }
  PresentScreen();
}

// A quit request that arrived during the fade-in, to be taken with the first input read.
static int& early_quit = main_state.early_quit;

static void MenuInput() {
  ReadInput();
  // The request counts as an event of this read: taken after the d-pad polling, so a
  // held direction cannot cancel it.
  if (early_quit) {
    quit_confirm = 1;
    early_quit = 0;
  }
  if (key_up) {
    if (last_dir != 1 && selection >= 1) {
      selection--;
      cursor_y -= 10;
    }
    last_dir = 1;
  } else if (key_down) {
    if (last_dir != 2 && selection < save_exists + 1) {
      selection++;
      cursor_y += 10;
    }
    last_dir = 2;
  } else if (key_circuit || key_b) {
    menu_active = 0;
    last_dir = 0;
  } else {
    last_dir = 0;
  }
  if (quit_confirm) {
    program_running = 0;
    menu_active = 0;
  }
}

// Input is not read during the fade-in: what is pressed meanwhile is dropped, so a
// button still being mashed from the game-over screen does not start a new game.
// A quit request from the window system is kept for the first read.
static void DropEarlyInput() {
  PlatformEvent ev;
  while (PlatformPollEvent(&ev))
    if (ev.type == PEV_QUIT) early_quit = 1;
}

static void RunMenu() {
  screen_mode = "menu";
  PlayTitleMusic();
  save_exists = SaveFileExists() ? 1 : 0;
  if (menu_active) {
    cursor_y = selection * 10 + 155;
    frame_no = 0;
    while (menu_active) {
      DrawMenuFrame();
      if (frame_no > 30)
        MenuInput();
      else
        DropEarlyInput();
      FrameDelay(10);
      wave_phase -= 2;
      frame_no++;
    }
  }
  ClearDirections();
}

static void LoadTitleImages() {
  title_source = LoadImage(DAT_I_TITLE, -1);
  title_work = LoadImage(DAT_I_TITLE, -1);
  if (title_rings_phase >= 0) TitleEffect(title_rings_phase);
}

static void FreeTitleImages() {
  FreeImage(title_source);
  FreeImage(title_work);
}

static void StartChosenGame() {
  FreeTitleImages();  // 150 KB the game can use
  if (selection == 0 && save_exists) {
    PlayGame(PlatformSaveFile());
  } else if (selection == save_exists) {
    wuss_mode = 0;
    PlayGame("");
  } else {
    wuss_mode = 1;
    PlayGame("");
  }
  ClearDirections();
  MapRelease();
  ReleaseEntities();
  LoadTitleImages();
  loading_save = 0;
  game_running = 1;
  program_running = 1;
  menu_active = 1;
}

static void ReleaseTitleImages() {
  FreeImage(splash_image);
  FreeImage(icon_image);
  FreeTitleImages();
  ResetState(main_title_state);
}

static void ShutDown() {
  PlatformUnloadKernelModule();
  ReleasePresentationImages();
  ReleaseAgateImage();
  ReleaseTitleImages();
  ReleaseEndingImages();
  ReleaseEntityImages();
  ReleaseBossSurfaces();
  ReleaseAutomap();  // the mini-map image of the last game
  CloseAudio();
  PlatformQuit();
  Screen = nullptr;
  PlatformHandOver();
}

static void ResetMenu() { ResetState(main_state); }

void ResetProgramState() {
  ReleaseTitleImages();
  ReleasePresentationImages();
  ReleaseAgateImage();
  ReleaseEndingImages();
  ReleaseEntityImages();
  ReleaseBossSurfaces();
  ReleaseAutomap();
  ReleaseHelp();
  MapRelease();
  ResetEntities();
  ResetBosses();
  ResetPlayer();
  ResetRoomPalettes();
  ResetFeatures();
  ResetEnding();
  ResetSave();
  ResetRecord();
  ResetAudio();
  ResetInput();
  ResetGameLoop();
  ResetMenu();
  ResetDrawingKit();
}

int VantorelMain() {
  BuildSineTable();
  if (PlatformInit() != 0) {
    fprintf(stderr, "vantorel: cannot start the video, audio and joystick library: %s\n",
            SDL_GetError());
    return 1;
  }
  // Data the game cannot do without is checked before a window opens, each fault named
  // (the backend has made the data folder the working one).
  int font_ok = LoadFont();
  if (!CheckTemplates() || !font_ok) {
    PlatformQuit();
    return 1;
  }
  SeedRandom(PlatformSeed());
  ClaimSaveFolder();
  splash_image = LoadImage(DAT_I_OSTREL, -1);
  icon_image = LoadImage(DAT_I_ICON, -1);

  Screen = PlatformOpenScreen();
  if (!Screen) {
    fprintf(stderr, "vantorel: cannot create the screen: %s\n", SDL_GetError());
    PlatformQuit();
    return 1;
  }
  uint8_t* mask = ReadIconMask();
  PlatformSetCaption("~ v a n t o r e l ~", "VR");
  PlatformSetIcon(icon_image, mask);

  OpenAudio();
  BuildTitleTables();

  BasePalette();
  BlitWhole(splash_image, 0, 0);
  screen_mode = "splash";
  for (int a = -375; a <= -5; a += 5) SplashStep(a, a + 255);  // white to the normal ramp
  PlatformSleep(500);
  for (int a = 0; a <= 245; a += 5) SplashStep(a, 255 - a);    // contrast up until inverted
  PlatformSleep(500);
  for (int b = 5; b <= 250; b += 5) SplashStep(255, b);        // burn out to white
  FreeImage(splash_image);  // shown once

  LoadTitleImages();
  for (int i = 0; i < MONSTER_SHEETS; i++) monster_sprites[i] = nullptr;

  if (!PlatformLoadKernelModule()) return 0;

  selection = 0;
  last_dir = 0;
  wave_phase = 10000000;
  program_running = 1;
  menu_active = 1;
  for (;;) {
    RunMenu();
    if (!program_running) break;
    StartChosenGame();
  }
  ShutDown();
  return 0;
}
