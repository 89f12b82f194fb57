// Screen, palettes, the drawing kit, font and text, the progress screen.
#include "gfx.h"

// Gives the drawing interface with hardly any effect: the drawing, text and palette calls have
// empty bodies, the table lookups return constants, and LoadImage gives nullptr for every path.
SDL_Surface* Screen = nullptr;
float sine_table[512];
unsigned char font[8192];

void BuildSineTable() {}
float TableSin(float) { return 0; }
float TableCos(float) { return 1; }
float FastSqrt(float v) { return v; }
int Distance(int, int, int, int) { return 0; }
float RandomAngle() { return 0; }
int Min(int a, int b) { return a < b ? a : b; }
// Saturates instead of wrapping: -5 becomes 0, 300 becomes 255.
int ClampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
float RampC(int) { return 0; }
float RampS(int) { return 0; }
void FillRect(int, int, int, int, int) {}
void DrawRing(int, int, int, int) {}
void DrawRingFast(int, int, int, int, int) {}
void DrawRingExact(int, int, int, int, int) {}
void SetPhysicalPalette(const SDL_Color*) {}
void BaseColours(SDL_Color out[256]) {
  // A grey ramp: entry 200 is (200, 200, 200).
  for (int j = 0; j < 256; j++) out[j] = SDL_Color{(Uint8)j, (Uint8)j, (Uint8)j, 0};
}
void BasePalette() {}
void RampPalette(int, int) {}
void TitlePalette(int) {}
void LoadFont() {}
void DrawGlyph(int, int, int, int) {}
void DrawText(int, int, const char*, int) {}
void DrawProgress(int, float, const char*, float) {}
void ShowSaving(int, float) {}
void ShowLoading(int, float) {}
SDL_Surface* LoadImage(const char*, int) { return nullptr; }
// The pointer comes by reference and is cleared, so a second call on the same variable frees
// nothing.
void FreeImage(SDL_Surface*& image) { if (image) SDL_FreeSurface(image); image = nullptr; }
