// The drawing kit: the Screen, its fixed palettes, the numeric kit, rectangles, rings and
// lines, images and their blits, the font and text, the progress screen. It reads no
// state of the game (the room view, the HUD and the room palettes are the view module's).
#ifndef VANTOREL_GFX_H
#define VANTOREL_GFX_H

#include <SDL.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#define SCREEN_W 320
#define SCREEN_H 240

// The one 320x240, 8-bit software surface every drawing routine writes. Its logical
// palette is a grey ramp, so an index means a brightness; only the physical palette
// carries colour.
// The kit's state: the Screen and the font.
struct GfxState {
  SDL_Surface* Screen = nullptr;  // the platform's, or a caller's
  unsigned char font[8192] = {};  // column-major: font[g*64 + c*8 + r]
  SDL_Surface* artifacts_image = nullptr;  // ArtifactsImage's, loaded on first use
  int artifacts_tried = 0;
};
extern GfxState gfx_state;
inline SDL_Surface*& Screen = gfx_state.Screen;

// The numbers' tables (gfx_colour.cpp): the sine table and the palettes' two ramps,
// filled by BuildSineTable.
struct GfxColourState {
  float sine_table[512] = {};
  float ramp_c[256] = {}, ramp_s[256] = {};
  int ramps_ready = 0;
};
extern GfxColourState gfx_colour_state;
inline float (&sine_table)[512] = gfx_colour_state.sine_table;
inline unsigned char (&font)[8192] = gfx_state.font;

// The kit as at program start: no Screen, no sine table or font yet, no shared image.
void ResetDrawingKit();
// The sine table and the palette ramps made by BuildSineTable, emptied again.
void ClearNumberTables();

// Numeric kit.
void BuildSineTable();
// (int)f and (int)(f / 32). Without float hardware (the console: __SOFTFP__) they are
// taken from the float's bits, the same value for every float whose result fits an int
// (the rest, infinities and non-numbers go through the plain conversion); with it the
// plain conversion is the faster.
inline int TruncFloatBits(float f, int scale_log2) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  int e = (int)((b >> 23) & 255) - 127 + scale_log2;
  if (e < 0) return 0;
  if (e >= 31 || ((b >> 23) & 255) == 255) return scale_log2 ? (int)(f * (1.0f / 32)) : (int)f;
  uint32_t m = (b & 0x7fffff) | 0x800000;
  uint32_t v = e >= 23 ? m << (e - 23) : m >> (23 - e);
  return (b >> 31) ? -(int)v : (int)v;
}
#ifdef __SOFTFP__
inline int TruncFloat(float f) { return TruncFloatBits(f, 0); }
inline int CellOfFloat(float f) { return TruncFloatBits(f, -5); }
#else
inline int TruncFloat(float f) { return (int)f; }
inline int CellOfFloat(float f) { return (int)(f * (1.0f / 32)); }
#endif

// (int)FastSqrt((float)v); FastRootBits is the same value by integer steps (no float
// arithmetic), which FastRoot uses without float hardware.
int FastRoot(int v);
int FastRootBits(int v);
// (int)sqrt((double)v); ExactRootBits is the same value by integer steps for v >= 0 (the
// double root of an int is never rounded up to the next whole number), which ExactRoot
// uses without float hardware.
int ExactRoot(int v);
int ExactRootBits(int v);
float TableSin(float x);
float TableCos(float x);
float FastSqrt(float v);
int Distance(int x1, int y1, int x2, int y2);
float RandomAngle();
int Min(int a, int b);
int ClampByte(int v);

// Palette value to colour byte: an unsigned conversion truncating toward zero, taken
// modulo 256 (defined for every input, negative ones included).
unsigned char PaletteByte(double v);
// PaletteByte without double arithmetic (its form on the console).
unsigned char PaletteByteBits(double v);

// Shared ramp terms of the palettes for index j: C_j and S_j.
float RampC(int j);
float RampS(int j);

// Drawing kit.
void FillRect(int x, int y, int w, int h, int colour);
// FillRect(x, y, 1, 1, colour), written in place.
void PutPixel(int x, int y, int colour);
// FillBytes's form for processors without unaligned word stores (ARMv4/v5): aligned
// words, the ends by single stores (the compiler would turn a byte loop into a call of
// memset). For 1 <= n < 64.
inline void FillBytesAligned(Uint8* p, int n, Uint8 c) {
  typedef uint32_t __attribute__((may_alias)) Word;
  typedef uint16_t __attribute__((may_alias)) Half;
  const Word w = 0x01010101u * c;
  if (n < 4) {
    p[0] = c;
    if (n > 1) p[1] = c;
    if (n > 2) p[2] = c;
    return;
  }
  const int head = (int)(-(uintptr_t)p & 3);  // bytes up to a word boundary
  if (head & 1) *p++ = c;
  if (head & 2) {
    *(Half*)p = (Half)w;
    p += 2;
  }
  n -= head;
  Word* q = (Word*)p;
  for (; n >= 4; n -= 4) *q++ = w;
  p = (Uint8*)q;
  if (n & 2) {
    *(Half*)p = (Half)w;
    p += 2;
  }
  if (n & 1) *p = c;
}

// n bytes of colour c from p: the row fill under every rectangle, ring and beam. Short
// rows are written here (a call of the C library's memset costs more than they do).
inline void FillBytes(Uint8* p, int n, Uint8 c) {
  if (n <= 0) return;
  if (n >= 64) {
    memset(p, c, (size_t)n);
    return;
  }
#if defined(__x86_64__) || defined(__i386__) || defined(__wasm__) || defined(__ARM_FEATURE_UNALIGNED)
  const uint64_t pattern = 0x0101010101010101ull * c;
  if (n >= 8) {
    // Overlapping word stores cover the row.
    for (; n > 8; n -= 8, p += 8) memcpy(p, &pattern, 8);
    memcpy(p + n - 8, &pattern, 8);
  } else if (n >= 4) {
    memcpy(p, &pattern, 4);
    memcpy(p + n - 4, &pattern, 4);
  } else {
    p[0] = c;
    if (n > 1) p[1] = c;
    if (n > 2) p[2] = c;
  }
#else
  FillBytesAligned(p, n, c);
#endif
}
void DrawRing(int cx, int cy, int r, int colour);
void DrawRingFast(int cx, int cy, int r_out, int r_in, int colour);
void DrawRingExact(int cx, int cy, int r_out, int r_in, int colour);
// A line of 1x1 rectangles stepping along the longer axis; the far end point is drawn
// only for horizontal and vertical lines.
void DrawLine(int x1, int y1, int x2, int y2, int colour);

// Palettes.
void SetPhysicalPalette(const SDL_Color* colours);  // 256 entries
// The colours of the base palette and of a room palette, without setting them.
void BaseColours(SDL_Color out[256]);
// The colours of a room at depth ratio x (0 the centre, 1 the deepest) with this many
// living monsters, while the Cursed Seal is not held: deeper rooms turn red toward j and
// blue toward the cosine ramp, monsters turn them red.
void DepthColours(float x, int monsters, SDL_Color out[256]);
void BasePalette();
void RampPalette(int a, int b);
void TitlePalette(int k);

// Font and text.
// Reads dat/d/font.dat into font; 0 (the fault named on stderr) unless it is exactly
// 8192 bytes, the glyphs then being what the file held, the rest blank.
int LoadFont();
void DrawGlyph(int x, int y, int code, int colour);
void DrawText(int x, int y, const char* text, int colour);

// Progress screen: a new world's three stages (the rooms, their depths, the monsters),
// a saved one's five (cells, rooms, monsters, crystals, the monsters woken again), a
// save's four.
void DrawProgress(int stage, float fraction, const char* label, float stages);
void ShowSaving(int stage, float fraction);
void ShowLoading(int stage, float fraction);
void ShowLoadingSave(int stage, float fraction);

// Loads an 8-bit image from dat/; colour_key -1 for none, else that index becomes
// transparent (run-length accelerated). A missing or unreadable file gives nullptr
// after one message on the error stream; blits of nullptr draw nothing.
SDL_Surface* LoadImage(const char* path, int colour_key);
// A surface of the game's own, besides the Screen, whose palette is the whole grey ramp
// (and stays so until the next call): images are blitted onto it index for index as onto
// the Screen, without the library's blit. nullptr (or a surface that is not grey): none.
void NoteGreyCanvas(SDL_Surface* canvas);
// What LoadImage does to a decoded image: its colour key (and runs), or notes it plain.
void AdoptImage(SDL_Surface* image, int colour_key);
// A picture decoded a few rows at a time (src/gfx_png.cpp), to spread a large picture
// over frames ahead of its use. Start reads the file; Step decodes rows worth at least
// `pixels` pixels and returns 1 once none is left; Finish decodes what is left and gives
// the picture exactly as LoadImage(path, colour_key) would (LoadImage itself for a
// picture not of the game's 8-bit palette kind or found damaged), ending the load.
struct ImageLoad;
ImageLoad* StartImageLoad(const char* path, int colour_key);
int StepImageLoad(ImageLoad* load, int pixels);
SDL_Surface* FinishImageLoad(ImageLoad*& load);
void CancelImageLoad(ImageLoad*& load);
void FreeImage(SDL_Surface*& image);
// Blits the w x h part at (sx, sy) of image with its top-left at (dx, dy) on the
// Screen; the rectangle fields are 16-bit as the library has them. A missing image or
// an empty part draws nothing.
void BlitImage(SDL_Surface* image, int sx, int sy, int w, int h, int dx, int dy);
// The pixels that BlitImage(image, 8 * k, sy, 8, 8, ...) lays down, for the n frames k of a
// strip of 8x8 frames from (0, sy), when it copies index for index (the grey Screen, a
// keyed image whose runs were made at load): bit i of byte j of masks[k] for pixel
// (8 * k + i, sy + j) of the image, clipped to the image but not to the Screen. False when
// the blits would take another way.
bool KeyedFrameMasks(SDL_Surface* image, int sy, int n, uint64_t* masks);
// The whole image with its top-left at (dx, dy).
void BlitWhole(SDL_Surface* image, int dx, int dy);
SDL_Color MakeColour(unsigned char r, unsigned char g, unsigned char b);

// The artifacts sheet (12 icons of 32x32, in the order of the artifacts flags), shared
// by the HUD, the bosses and the endings: loaded on first use, kept until released.
SDL_Surface* ArtifactsImage();
void ReleaseArtifactsImage();

#endif
