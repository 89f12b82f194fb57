// The ending scenes and the credits.
//
// Every scene is drawn into a 640x480 canvas (the Screen pointer is turned to it while
// the scene draws, so the whole drawing kit works unchanged), then the canvas is shrunk
// by two onto the Screen, each pixel the rounded mean of a 2x2 block: indices stand for
// brightness, so the mean is a fair anti-aliased copy. Texts go onto the Screen after
// that, at full glyph size; at half size they could not be read.
#include "assets.h"
#include "ending.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio.h"
#include "music.h"
#include "boss.h"
#include "game.h"
#include "gfx.h"
#include "view.h"
#include "input.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "rng.h"
#include "state.h"

EndingState ending_state;

// Lines of at most 35 characters: from x = 34 they end inside the 320-pixel Screen.
const char* const ending_text[2][ENDING_TEXT_LINES] = {
    {
        "HALDOR VOSKEL falls, and the Cursed",
        "Seal lies quiet in SOVAN's hands.",
        "",
        "Deep below, where the ley lines",
        "meet, Balmung, Amenonuhoko and",
        "Gandiva wake as one. Their light",
        "closes around the Seal and binds",
        "it, as it was bound long ago.",
        "",
        "The long climb to the surface.",
    },
    {
        "The Agate Knife cuts the mask of",
        "HALDOR VOSKEL, and the thing that",
        "wore it has nowhere left to hide.",
        "",
        "With no will left to feed it, the",
        "Cursed Seal cracks. Balmung,",
        "Amenonuhoko and Gandiva answer",
        "from the deep, and it shatters",
        "like old glass.",
        "SOVAN is free of the complex.",
    },
};

const char* const epilogue_text[2][EPILOGUE_LINES] = {
    {
        "The complex was sealed once more,",
        "its doors shut on three thousand",
        "empty rooms.",
        "",
        "SOVAN went home by the stream and",
        "told no one what he had carried",
        "out of the dark.",
        "",
        "The relics sleep where the ley",
        "lines are strong, and the Seal",
        "holds. For now.",
        "",
        "But seals are made to be broken,",
        "and somewhere below, something",
        "is patient.",
    },
    {
        "With the Seal gone, the complex",
        "had nothing left to guard. Its",
        "lights died room by room, and the",
        "things that haunted it sank back",
        "into the stone.",
        "",
        "SOVAN kept the Agate Knife. Some",
        "nights it still glows, faintly,",
        "as if it remembers.",
        "",
        "The name HALDOR VOSKEL is already",
        "forgotten. The ley lines run",
        "clean, and the stream by the old",
        "entrance is clear to its bed.",
        "Nothing waits below any more.",
    },
};

// Labels padded to column 14; lines of at most 32 characters, which from x = 60 end
// inside the Screen.
const char* const credits_text[CREDIT_ENTRIES] = {
    "Game design   The vantorel team",
    "Programming   The vantorel team",
    "Graphics      The vantorel team",
    "Music         The vantorel team",
    "Sound effects The vantorel team",
    "Level design  The vantorel team",
    "Story         The vantorel team",
    "Testing       The vantorel team",
    "Thanks to     the makers of SDL,\n"
    "              SDL_image, zlib\n"
    "              and SDL_mixer,\n"
    "              the hand-held's\n"
    "              homebrew scene,\n"
    "              and you, for\n"
    "              playing to the\n"
    "              very end.",
};

// ---------------------------------------------------------------- images and canvas

// The sequence's pictures and its drawing canvas, freed by ReleaseEndingImages.
struct EndingImagesState {
  SDL_Surface* stream_image = nullptr;
  SDL_Surface* glitter_image = nullptr;
  SDL_Surface* circuits_image = nullptr;
  SDL_Surface* fin_image = nullptr;
  SDL_Surface* theend_image = nullptr;
  SDL_Surface* true_end_image = nullptr;
  // A file that failed once is not tried again every frame.
  int stream_tried = 0, circuits_tried = 0, credits_tried = 0;
  SDL_Surface* canvas = nullptr;
  int canvas_tried = 0;
  ImageLoad* picture_loads[6] = {};  // PICTURES
};
static EndingImagesState ending_images_state;
static SDL_Surface*& stream_image = ending_images_state.stream_image;
static SDL_Surface*& glitter_image = ending_images_state.glitter_image;
static SDL_Surface*& circuits_image = ending_images_state.circuits_image;
static SDL_Surface*& fin_image = ending_images_state.fin_image;
static SDL_Surface*& theend_image = ending_images_state.theend_image;
static SDL_Surface*& true_end_image = ending_images_state.true_end_image;
static int& stream_tried = ending_images_state.stream_tried;
static int& circuits_tried = ending_images_state.circuits_tried;
static int& credits_tried = ending_images_state.credits_tried;
static SDL_Surface*& canvas = ending_images_state.canvas;
static int& canvas_tried = ending_images_state.canvas_tried;
static SDL_Surface*& saved_screen = ending_state.saved_screen;

// The pictures are decoded ahead, a few rows every frame from the sequence's second, in
// the order they are first shown (the circuits at frame 25): no frame decodes a whole
// picture. One wanted before its load is done is finished at once.
enum { PIC_CIRCUITS, PIC_STREAM, PIC_GLITTER, PIC_FIN, PIC_THEEND, PIC_TRUE_END, PICTURES };
static const struct {
  const char* path;
  int key;
} picture_files[PICTURES] = {{DAT_I_CIRCUITS_1, -1}, {DAT_I_STREAM, 0},   {DAT_I_GLITTER, 0},
                             {DAT_I_FIN, -1},        {DAT_I_THEEND, -1}, {DAT_I_TRUE_END, -1}};
static_assert(PICTURES == sizeof ending_images_state.picture_loads / sizeof(ImageLoad*), "a load for each picture");
static ImageLoad* (&picture_loads)[PICTURES] = ending_images_state.picture_loads;
// About 44 rows of the circuits a frame: done in 22 frames.
static const int PICTURE_PIXELS_PER_FRAME = 56000;

static SDL_Surface** const picture_slots[PICTURES] = {&circuits_image, &stream_image,  &glitter_image,
                                                      &fin_image,      &theend_image, &true_end_image};

static void StartPictureLoads() {
  for (int k = 0; k < PICTURES; k++)
    if (!picture_loads[k] && !*picture_slots[k])
      picture_loads[k] = StartImageLoad(picture_files[k].path, picture_files[k].key);
}

// The picture as LoadImage gives it, from its load if one was started.
static SDL_Surface* Picture(int k) {
  if (picture_loads[k]) return FinishImageLoad(picture_loads[k]);
  return LoadImage(picture_files[k].path, picture_files[k].key);
}

// One frame's share of the decoding, for the first picture not yet done; a finished
// picture takes its place at once.
static void LoadPicturesAhead() {
  for (int k = 0; k < PICTURES; k++) {
    if (!picture_loads[k]) continue;
    if (StepImageLoad(picture_loads[k], PICTURE_PIXELS_PER_FRAME)) *picture_slots[k] = FinishImageLoad(picture_loads[k]);
    return;
  }
}

static void LoadStreamImages() {
  if (stream_tried) return;
  stream_tried = 1;
  if (!stream_image) stream_image = Picture(PIC_STREAM);
  if (!glitter_image) glitter_image = Picture(PIC_GLITTER);
}

SDL_Surface* EndingCanvas() {
  if (canvas || canvas_tried) return canvas;
  canvas_tried = 1;
  canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, ENDING_W, ENDING_H, 8, 0, 0, 0, 0);
  if (!canvas) {
    fprintf(stderr, "vantorel: no memory for the ending frame; it is drawn unscaled\n");
    return nullptr;
  }
  // The same grey ramp as the Screen's logical palette, so blits copy indices.
  SDL_Color grey[256];
  for (int j = 0; j < 256; j++) {
    grey[j].r = grey[j].g = grey[j].b = (Uint8)j;
    grey[j].unused = 0;
  }
  SDL_SetColors(canvas, grey, 0, 256);
  SDL_FillRect(canvas, nullptr, 0);
  NoteGreyCanvas(canvas);
  return canvas;
}

// The scene's drawing goes to the canvas until EndCanvas.
static void BeginCanvas() {
  saved_screen = Screen;
  if (EndingCanvas()) Screen = canvas;
}

// d[x] = (a[2x] + a[2x+1] + b[2x] + b[2x+1] + 2) / 4 four pixels at a time: the sums
// of two columns in the 16-bit halves of a word (at most 1022 each), from aligned word
// loads. Returns how many pixels it did (the rest are the caller's); none unless the
// rows are word-aligned.
static inline uint32_t TwoAverages(uint32_t a, uint32_t b, uint32_t m, uint32_t round) {
  // Little-endian: byte i of a word is pixel i; the halves hold pixels 0+1 and 2+3.
  const uint32_t s = (a & m) + (b & m) + ((a >> 8) & m) + ((b >> 8) & m) + round;
  const uint32_t t = (s >> 2) & m;  // the two averages, in bytes 0 and 2
  return (t | (t >> 8)) & 0xffffu;
}

static int AverageQuads(const Uint8* a, const Uint8* b, Uint8* d, int w) {
  typedef uint32_t __attribute__((may_alias)) Word;
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
  return 0;
#endif
  if (((uintptr_t)a | (uintptr_t)b | (uintptr_t)d) & 3) return 0;
  const Word* wa = (const Word*)a;
  const Word* wb = (const Word*)b;
  Word* wd = (Word*)d;
  uint32_t m = 0x00ff00ffu, round = 0x00020002u;
#ifdef __arm__
  // Kept in registers: as immediates each word's rounding would take two additions.
  __asm__("" : "+r"(m), "+r"(round));
#endif
  int x = 0;
  for (; x + 4 <= w; x += 4, wa += 2, wb += 2)
    *wd++ = TwoAverages(wa[0], wb[0], m, round) | TwoAverages(wa[1], wb[1], m, round) << 16;
  return x;
}

static void EndCanvas() {
  if (Screen != canvas || !canvas) return;
  Screen = saved_screen;
  if (!Screen) return;
  int w = Min(Screen->w, ENDING_W / 2), h = Min(Screen->h, ENDING_H / 2);
  if (SDL_MUSTLOCK(Screen)) SDL_LockSurface(Screen);
  for (int y = 0; y < h; y++) {
    const Uint8* a = (const Uint8*)canvas->pixels + 2 * y * canvas->pitch;
    const Uint8* b = a + canvas->pitch;
    Uint8* d = (Uint8*)Screen->pixels + y * Screen->pitch;
    int x = AverageQuads(a, b, d, w);
    for (; x < w; x++) d[x] = (Uint8)((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
  }
  if (SDL_MUSTLOCK(Screen)) SDL_UnlockSurface(Screen);
}

static void FillFrame(int colour) {
  if (Screen) SDL_FillRect(Screen, nullptr, (Uint32)(colour & 255));
}

// ---------------------------------------------------------------- text layout

// Where the texts stand on the Screen: the blocks keep the vertical centre they have
// in the 640x480 layout, with lines 10 pixels apart and the left edge halved.
static const int TEXT_X = 34;
static const int ENDING_TEXT_TOP = 70;  // lines at 70, 80, .. 160
static const int EPILOGUE_TOP = 45;     // lines at 45, 55, .. 185
static const int CREDITS_X = 60;

// ---------------------------------------------------------------- the frame

void ApplyEndingPalette() { SetPhysicalPalette(ending_palette); }

int EndingInput() {
  // The final sequence's state keeps the music on the ending track.
  current_room = 0;
  boss_progress = FINAL_BOSS;
  boss_state = BOSS_SEQUENCE;
  UpdateAudio();
  PlatformEvent ev;
  while (PlatformPollEvent(&ev)) {
    if (ev.type == PEV_QUIT) return 1;
    if (ev.type == PEV_PRESS && ev.button == BTN_SELECT) return 1;
  }
  return 0;
}

// The end of every frame of the sequence: 1 when the player leaves.
static int EndFrame() {
  LoadPicturesAhead();
  ApplyEndingPalette();
  PresentScreen();
  FrameDelay(0);
  return EndingInput();
}

// ---------------------------------------------------------------- scenes

void DrawFlyover(int a) {
  BeginCanvas();
  // Every room shown, none dimmed.
  FillFrame(255);
  DrawRoomView(4 * a + 4692, 20 * a, 0, 0);

  double s = TableSin(a / 10) * 0.2 + 0.4;
  int flash = Rand() % 10 == 9;
  for (int i = 0; i < 256; i++) {
    double v = s * i + (1 - s) * 256;
    unsigned char blue = (unsigned char)ClampByte((int)v);
    unsigned char rg = (unsigned char)ClampByte((int)(flash ? v * 0.5 : v));
    ending_palette[i] = MakeColour(rg, rg, blue);
  }

  for (int n = 0; n < 5; n++) {
    int x = Rand() % 640;
    int y = Rand() % 480;
    int r = Rand() % 500;
    DrawRingFast(x, y, r + 102, r + 96, 128);
    DrawRingFast(x, y, r + 100, r + 98, 255);
  }

  // The three weapons and the Cursed Seal circle the middle of the frame.
  float radius = TableSin(a / 10) * 20 + 100;
  SDL_Surface* icons = ArtifactsImage();
  for (int k = 0; k < 4; k++) {
    float t = (float)(k * M_PI / 2 + a / 10);
    int cx = (int)(radius * TableCos(t) + 320);
    int cy = (int)(radius * TableSin(t) + 240);
    for (int g = 0; g < 11; g++) {
      int n = 105 - 15 * g;
      DrawRingFast(cx, cy, 42 - 2 * g, 0, n < 0 ? -n : n);
    }
    DrawRingFast(cx, cy, 20, 0, 0);
    BlitImage(icons, 32 * (ART_PEDESTAL + k), 0, 32, 32, cx - 16, cy - 16);
  }
  EndCanvas();
}

void DrawCircuitFlash(int a, int mode) {
  if (!circuits_tried) {
    circuits_tried = 1;
    if (!circuits_image) circuits_image = Picture(PIC_CIRCUITS);
  }
  if (a == 0) {
    if (mode == 1) {
      circuit_window.x = 320;
      circuit_window.y = 240;
    } else {
      circuit_window.x = Rand() % 641;
      circuit_window.y = Rand() % 481;
    }
  }
  BeginCanvas();
  BlitImage(circuits_image, circuit_window.x, circuit_window.y, ENDING_W, ENDING_H, 0, 0);
  EndCanvas();
  // Mode 0 brightens over its ten frames; mode 1 runs its last frames up to white.
  for (int i = 0; i < 256; i++) {
    int v = mode == 0 ? a * i / 4 : a * i / 8 + (a >= 20 ? 25 * a : 0);
    unsigned char g = (unsigned char)Min(255, v);
    ending_palette[i] = MakeColour(g, g, g);
  }
}

void DrawEndingText(int a) {
  for (int i = 0; i < 256; i++) ending_palette[i] = MakeColour((unsigned char)i, (unsigned char)i, (unsigned char)(3 * i / 4 + 64));

  // Near-white noise above and below the text, calmer towards the middle. The canvas
  // keeps what earlier frames left between the two fields.
  BeginCanvas();
  for (int i = 0; i < 256; i++) {
    int c = i % 32, r = i / 32, h = 2 * r;
    int top = h + Rand() % (19 - h) - 19;
    FillRect(20 * c, 20 * r, 20, 20, top);
    int bottom = h + Rand() % (19 - h) - 19;
    FillRect(20 * c, 460 - 20 * r, 20, 20, bottom);
  }
  EndCanvas();

  // The lines darken into view one after another, then brighten back to white.
  const char* const* lines = ending_text[true_ending ? 1 : 0];
  for (int l = 0; l < ENDING_TEXT_LINES; l++) {
    int colour = a < 300 ? ClampByte(255 - 10 * a + 100 * l) : (5 * a + 41) & 255;
    DrawText(TEXT_X, ENDING_TEXT_TOP + 10 * l, lines[l], colour);
  }
}

void DrawStreamScene(int j) {
  LoadStreamImages();
  float s = TableSin(j / 8);
  for (int i = 0; i < 256; i++)
    ending_palette[i] = MakeColour((unsigned char)i, PaletteByte(7 * i / 8 + 16 + 16 * s),
                              PaletteByte(3 * i / 4 + 32 + 32 * s));

  // The frame settles in, holds, and shakes from 300 on.
  int f, w = 32, px = 312, py;
  if (j < 10) {
    f = 20 - 2 * j;
    py = 208 + 2 * j;
  } else if (j < 300) {
    f = 0;
    py = 228;
  } else {
    int r1 = Rand() % 32;
    int r2 = Rand() % 32;
    w = r1 - r2 + 32;
    f = Rand() % 8;
    px = 344 - w;
    py = 228 - f;
  }

  BeginCanvas();
  FillFrame(255);
  DrawRoomView(w, f, 0, 0);
  DrawPlayer(px, py, 1, 0);  // facing the viewer

  int x0 = -((20 * j) % 128) - w;
  for (int n = 0; n < 7; n++) BlitWhole(stream_image, x0 + 128 * n, 19 - f);

  for (int n = 0; n < 20; n++) {
    int frame = Rand() % 3;
    int x = Rand() % 672 - 32;
    int y = Rand() % 124 + 3;
    BlitImage(glitter_image, 32 * frame, 0, 32, 32, x, y);
  }

  // SOVAN releases the circuit: three rings spread from his centre.
  if (j == 251) PlayReleaseSound(1000, circuit_max);
  if (j >= 251 && j <= 299) {
    DrawRing(352 - w, 240 - f, 10 * j - 2540, 255);
    DrawRing(352 - w, 240 - f, 10 * j - 2520, 225);
    DrawRing(352 - w, 240 - f, 10 * j - 2500, 195);
  }
  EndCanvas();
}

void InitGlitter() {
  for (int i = 0; i < GLITTER_COUNT; i++) {
    GlitterParticle& p = glitter[i];
    p.x = 320;
    p.y = 960;
    p.vx = (float)((Rand() % 101) / 33.333 - 1.5);
    p.vy = (float)((Rand() % 101) / 10 - 16.1);
    p.delay = Rand() % 100;
  }
}

void DrawGlitter(int o) {
  LoadStreamImages();
  BeginCanvas();
  for (int m = 0; m < 64; m++) FillRect(0, 15 * m - o, 640, 15, 64 - m);
  for (int i = 0; i < GLITTER_COUNT; i++) {
    GlitterParticle& p = glitter[i];
    if (p.delay > 0) {
      p.delay--;
    } else {
      p.vy = (float)(p.vy + 0.1);
      p.x += p.vx;
      p.y += p.vy;
    }
    int frame = Rand() % 3;
    float dx = p.x - 16, dy = p.y - 16 - o;
    // Far off the frame there is nothing to draw (and no 16-bit position to wrap).
    if (dx > -64 && dx < ENDING_W + 64 && dy > -64 && dy < ENDING_H + 64)
      BlitImage(glitter_image, 32 * frame, 0, 32, 32, (int)dx, (int)dy);
  }
  EndCanvas();
  for (int e = 0; e < 128; e++) ending_palette[e] = MakeColour((unsigned char)(2 * e), (unsigned char)(2 * e), 0);
  for (int e = 128; e < 256; e++) ending_palette[e] = MakeColour(255, 255, (unsigned char)(2 * (e - 128) + 1));
}

void DrawEpilogue(int k, int variant) {
  int b = k * 350 / 500;
  BeginCanvas();
  for (int m = 0; m < 64; m++) {
    FillRect(0, -k / 2 - 540 + 15 * m, 640, 15, (350 - b) * (64 - m) / 350);
    FillRect(0, 420 - k / 2 + 15 * m, 640, 15, (350 - b) * m / 350);
  }
  EndCanvas();
  // The lines light up one after another, then fade out together. The palette stays
  // the one the previous scene left.
  const char* const* lines = epilogue_text[variant ? 1 : 0];
  for (int l = 0; l < EPILOGUE_LINES; l++) {
    int colour = b < 300 ? 255 - ClampByte(255 - 10 * b + 100 * l) : (214 - 5 * b) & 255;
    DrawText(TEXT_X, EPILOGUE_TOP + 10 * l, lines[l], colour);
  }
}

void DrawCredits() {
  if (!credits_tried) {
    credits_tried = 1;
    if (!fin_image) fin_image = Picture(PIC_FIN);
    if (!theend_image) theend_image = Picture(PIC_THEEND);
    if (!true_end_image) true_end_image = Picture(PIC_TRUE_END);
  }
  BeginCanvas();
  FillFrame(0);
  if (credits_frame < 930) BlitWhole(fin_image, 384, 352);
  else BlitWhole(true_ending ? true_end_image : theend_image, 0, 0);
  EndCanvas();

  // The entries roll up the frame, brightest at mid-height.
  if (credits_frame < 930) {
    for (int e = 0; e < CREDIT_ENTRIES; e++) {
      int y = 100 * e - 2 * credits_frame + 800;
      if (y < 0 || y >= 480) continue;
      int colour = 255 - (y > 240 ? y - 240 : 240 - y);
      DrawText(CREDITS_X, y / 2, credits_text[e], colour);
    }
  }

  // Fades: in, out of the credits, in to the end picture.
  int scale = 80;
  if (credits_frame < 80) scale = credits_frame;
  else if (credits_frame >= 850 && credits_frame < 930) scale = 930 - credits_frame;
  else if (credits_frame >= 930 && credits_frame < 1010) scale = credits_frame - 930;
  for (int i = 0; i < 256; i++) {
    int r = i < 128 ? 0 : 2 * (i - 128) + 1;
    int g = i;
    int b = i < 128 ? 2 * i : 255;
    ending_palette[i] = MakeColour((unsigned char)(r * scale / 80), (unsigned char)(g * scale / 80),
                              (unsigned char)(b * scale / 80));
  }
  // The end picture stays for as long as the player likes; the count stops at the top.
  if (credits_frame < INT_MAX) credits_frame++;
}

// ---------------------------------------------------------------- the sequence

// The stream scene's tiles, over the map's top-left corner. A missing or short file
// leaves the map as it is: the scene is drawn over whatever lies there.
static void StampStreamTiles() {
  const char* path = DAT_D_CSTREAM;
  if (!map.tiles || !map.room_ids || map.w < 22 || map.h < 27) return;
  FILE* f = fopen(path, "rb");
  long size = -1;
  if (f) {
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    fclose(f);
  }
  if (size < 22 * 27) {
    fprintf(stderr, "vantorel: %s is missing or short; the stream is drawn without it\n", path);
    return;
  }
  LoadTemplate(0, 0, 22, 27, path);
}

void RunEnding() {
  screen_mode = "ending";
  true_ending = HasAgateKnife(shield_level);

  for (int i = 0; i < 500; i++) {
    int t = i % 60;
    if (t >= 24 && t <= 33) DrawCircuitFlash(t - 24, 0);
    else DrawFlyover(i);
    if (EndFrame()) return;
    // The first frame makes the canvas; the pictures are decoded from the second on.
    if (i == 0) StartPictureLoads();
  }
  for (int j = 0; j < 30; j++) {
    DrawCircuitFlash(j, 1);
    if (EndFrame()) return;
  }

  FillFrame(255);
  BeginCanvas();
  FillFrame(255);
  EndCanvas();
  for (int i = 0; i < 350; i++) {
    DrawEndingText(i);
    if (EndFrame()) return;
  }

  StampStreamTiles();
  if (true_ending) {
    for (int j = 0; j < 250; j++) {
      DrawStreamScene(j);
      if (EndFrame()) return;
    }
  } else {
    for (int j = 0; j < 400; j++) {
      DrawStreamScene(j);
      if (EndFrame()) return;
    }
    InitGlitter();
    for (int n = 240; n >= 1; n--) {
      DrawGlitter(n);
      if (EndFrame()) return;
    }
    for (int n = 0; n < 60; n++) {
      DrawGlitter(0);
      if (EndFrame()) return;
    }
    for (int n = 0; n <= 537; n += 3) {
      DrawGlitter(n);
      if (EndFrame()) return;
    }
  }
  for (int k = 0; k < 500; k++) {
    DrawEpilogue(k, true_ending);
    if (EndFrame()) return;
  }

  credits_frame = 0;
  for (;;) {
    DrawCredits();
    if (EndFrame()) return;
  }
}

void ResetEnding() { ResetState(ending_state); }

void ReleaseEndingImages() {
  FreeImage(stream_image);
  FreeImage(glitter_image);
  FreeImage(circuits_image);
  FreeImage(fin_image);
  FreeImage(theend_image);
  FreeImage(true_end_image);
  for (ImageLoad*& load : picture_loads) CancelImageLoad(load);
  NoteGreyCanvas(nullptr);
  if (canvas) SDL_FreeSurface(canvas);
  ResetState(ending_images_state);
}
