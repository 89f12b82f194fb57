// The drawing kit's numbers and colours: the sine table and its lookups, the fast
// square root and distance, the palette bytes and ramps, and the colour schemes built
// from them. Nothing here touches the Screen or the platform, so the data generator
// builds its contact sheet with the same colours as the game.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "gfx.h"

float sine_table[512];

// The nearest float to pi; the table and its lookups use it.
static const float PI_F = 3.1415927f;

void BuildSineTable() {
  for (int i = 0; i < 512; i++) sine_table[i] = sinf((float)i * PI_F / 256);
}

// Table index of an angle: truncated toward zero, so slow motions step visibly.
// Angles too large for an int (or not numbers) are folded onto the table first.
static int TableIndex(float x) {
  float v = x * 256.0f / PI_F;
  if (!(v > -2147483520.0f && v < 2147483520.0f)) {
    if (v != v) return 0;
    v = fmodf(v, 512.0f);
  }
  return (int)v;
}

float TableSin(float x) { return sine_table[TableIndex(x) & 511]; }

float TableCos(float x) {
  int a = TableIndex(x);
  unsigned mag = a < 0 ? 0u - (unsigned)a : (unsigned)a;
  return sine_table[(mag + 128u) & 511u];
}

float FastSqrt(float v) {
  int32_t bits;
  memcpy(&bits, &v, sizeof bits);
  bits = (bits >> 1) + 0x1fc00000;
  memcpy(&v, &bits, sizeof v);
  return v;
}

int Distance(int x1, int y1, int x2, int y2) {
  long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
  return (int)FastSqrt((float)(dx * dx + dy * dy));
}

int Min(int a, int b) { return a < b ? a : b; }

int ClampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

unsigned char PaletteByte(double v) {
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return (unsigned char)(long long)v;
}

float RampC(int j) {
  double t = (double)((float)j / 255) * M_PI * 0.5;
  return TableCos((float)(t + M_PI));
}

float RampS(int j) {
  double t = (double)((float)j / 255) * M_PI * 0.5;
  return TableSin((float)t);
}

// ---------------------------------------------------------------- colours

SDL_Color MakeColour(unsigned char r, unsigned char g, unsigned char b) {
  SDL_Color c;
  c.r = r;
  c.g = g;
  c.b = b;
  c.unused = 0;
  return c;
}

void BaseColours(SDL_Color out[256]) {
  for (int j = 0; j < 256; j++) {
    float c = RampC(j), s = RampS(j);
    out[j] = MakeColour(PaletteByte((c + 1.0) * 255.0), PaletteByte(((float)j + s * 255) * 0.5f),
                    PaletteByte(s * 255));
  }
}

void DepthColours(float x, int monsters, SDL_Color out[256]) {
  float e, ie;
  if (monsters < 50) {
    e = (float)monsters / 50;
    ie = 1 - e;
  } else {
    e = 1;
    ie = 0;
  }
  float ix = 1 - x;
  for (int j = 0; j < 256; j++) {
    float c = RampC(j), sj = RampS(j);
    double c255 = (c + 1.0) * 255.0;
    double r = (c255 * ix + (double)(x * (float)j)) * ie + (double)(e * (sj * 207 + 48));
    double g = (double)((float)j * ie) + c255 * e;
    double b = ((double)(sj * 255 * ix) + c255 * x) * ie + c255 * e;
    out[j] = MakeColour(PaletteByte(r), PaletteByte(g), PaletteByte(b));
  }
}
