// The drawing kit's numbers and colours: the sine table and its lookups, the fast
// square root and distance, the palette bytes and ramps, and the colour schemes built
// from them. Nothing here touches the Screen or the platform, so the data generator
// builds its contact sheet with the same colours as the game.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "gfx.h"
#include "state.h"

GfxColourState gfx_colour_state;

// Shots and monsters ask for the sine and cosine of the same few angles frame after
// frame: the last table index of each of 1024 slots, by the angle's bits. Zeroed slots
// hold the index of +0, which is 0, so the cache is never cleared.
struct GfxColourTables {
  struct Slot {
    uint32_t key = 0;
    int value = 0;
  } index_cache[1024];
};
static GfxColourTables gfx_colour_tables;

// The nearest float to pi; the table and its lookups use it.
static const float PI_F = 3.1415927f;

// ---------------------------------------------------------------- numeric kit

static float (&ramp_c)[256] = gfx_colour_state.ramp_c;
static float (&ramp_s)[256] = gfx_colour_state.ramp_s;
static int& ramps_ready = gfx_colour_state.ramps_ready;
static float RampCOf(int j);
static float RampSOf(int j);
static void ForgetDepthTerms();

void BuildSineTable() {
  for (int i = 0; i < 512; i++) sine_table[i] = sinf((float)i * PI_F / 256);
  for (int j = 0; j < 256; j++) {
    ramp_c[j] = RampCOf(j);
    ramp_s[j] = RampSOf(j);
  }
  ramps_ready = 1;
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

// The index costs a float division (a library call on the console), so it is cached
// (gfx_colour_tables).
static inline int CachedTableIndex(float x) {
  GfxColourTables::Slot* const slots = gfx_colour_tables.index_cache;
  uint32_t bits;
  memcpy(&bits, &x, sizeof bits);
  unsigned slot = (bits ^ (bits >> 10) ^ (bits >> 20)) & 1023;
  if (slots[slot].key != bits) {
    slots[slot].key = bits;
    slots[slot].value = TableIndex(x);
  }
  return slots[slot].value;
}

float TableSin(float x) { return sine_table[CachedTableIndex(x) & 511]; }

float TableCos(float x) {
  int a = CachedTableIndex(x);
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

int FastRoot(int v) {
#ifdef __SOFTFP__
  return FastRootBits(v);
#else
  return (int)FastSqrt((float)v);  // float hardware: the plain form is the faster
#endif
}

int ExactRoot(int v) {
#ifdef __SOFTFP__
  return ExactRootBits(v);
#else
  return (int)sqrt((double)v);
#endif
}

int ExactRootBits(int v) {
  if (v < 0) return (int)sqrt((double)v);
  uint32_t rest = (uint32_t)v, root = 0, bit = 1u << 30;
  while (bit > rest) bit >>= 2;
  for (; bit; bit >>= 2) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return (int)root;
}

int FastRootBits(int v) {
  if (v <= 0) return v == 0 ? 0 : (int)FastSqrt((float)v);
  // The float nearest v, bit for bit: exact below 2^24, rounded to even above.
  int e = 31 - __builtin_clz((unsigned)v);
  uint32_t mant;
  if (e <= 23) {
    mant = (uint32_t)v << (23 - e);
  } else {
    int shift = e - 23;
    mant = (uint32_t)v >> shift;
    uint32_t rest = (uint32_t)v & ((1u << shift) - 1), half = 1u << (shift - 1);
    if (rest > half || (rest == half && (mant & 1))) mant++;
    if (mant == 1u << 24) {
      mant >>= 1;
      e++;
    }
  }
  uint32_t bits = ((uint32_t)(e + 127) << 23) | (mant & 0x7fffff);
  bits = (bits >> 1) + 0x1fc00000;  // FastSqrt
  // Truncated toward zero.
  int E = (int)(bits >> 23) - 127;
  if (E < 0) return 0;
  uint32_t m = (bits & 0x7fffff) | 0x800000;
  return E >= 23 ? (int)(m << (E - 23)) : (int)(m >> (23 - E));
}

int Distance(int x1, int y1, int x2, int y2) {
  long long dx = (long long)x2 - x1, dy = (long long)y2 - y1, v = dx * dx + dy * dy;
  // A sum that fits an int converts to the same float as an int.
  return v <= 2147483647LL ? FastRoot((int)v) : (int)FastSqrt((float)v);
}

int Min(int a, int b) { return a < b ? a : b; }

int ClampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

unsigned char PaletteByte(double v) {
#ifdef __SOFTFP__
  return PaletteByteBits(v);
#else
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return (unsigned char)(long long)v;
#endif
}

// Below 2^52 in size the truncation is taken from the bits (the console does double
// arithmetic in software); the rest as written.
unsigned char PaletteByteBits(double v) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  int exponent = (int)((bits >> 52) & 0x7ff);
  if (exponent < 1023) return 0;  // |v| < 1 (zero and subnormals included)
  if (exponent < 1023 + 52) {
    uint64_t whole = ((bits & 0xfffffffffffffull) | 0x10000000000000ull) >> (1075 - exponent);
    return (unsigned char)((bits >> 63) ? 0u - (unsigned)whole : (unsigned)whole);
  }
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return (unsigned char)(long long)v;
}

static float RampCOf(int j) {
  double t = (double)((float)j / 255) * M_PI * 0.5;
  return TableCos((float)(t + M_PI));
}

float RampC(int j) { return ramps_ready && (unsigned)j < 256 ? ramp_c[j] : RampCOf(j); }

static float RampSOf(int j) {
  double t = (double)((float)j / 255) * M_PI * 0.5;
  return TableSin((float)t);
}

float RampS(int j) { return ramps_ready && (unsigned)j < 256 ? ramp_s[j] : RampSOf(j); }

void ClearNumberTables() {
  ResetState(gfx_colour_state);
  ForgetDepthTerms();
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

// The depth palette's entry j: red, green and blue as the floats and doubles of the
// formula make them.
static SDL_Color DepthEntry(int j, float x, float ix, float e, float ie) {
  float c = RampC(j), sj = RampS(j);
  double c255 = (c + 1.0) * 255.0;
  double r = (c255 * ix + (double)(x * (float)j)) * ie + (double)(e * (sj * 207 + 48));
  double g = (double)((float)j * ie) + c255 * e;
  double b = ((double)(sj * 255 * ix) + c255 * x) * ie + c255 * e;
  return MakeColour(PaletteByte(r), PaletteByte(g), PaletteByte(b));
}

namespace {
// The same entries by integer steps (the console does doubles in software, a palette
// is 256 entries of them): each channel estimated in fixed point, its truncation taken
// from the estimate when that lies far enough from a whole number. The estimate leaves
// out the roundings of the float products (at most 2^-24 of 255 each) and carries
// fixed-point errors below 2^-18 each: within 2^-14.5 of the channel in all, and the
// estimate is used only at least 2^-13 away from a whole number, so the truncations
// agree; the rest are worked out as written. Every term is nonnegative (x, e in
// [0, 1], C_j in [-1, 1], S_j in [0, 1]).
struct RampTerms {
  uint32_t c_bits = 0, s_bits = 0;  // C_j and S_j the terms were made from
  bool made = false, usable = false;
  uint32_t c255 = 0, s207 = 0, s255 = 0;  // (C_j + 1.0) * 255.0, S_j * 207 + 48, S_j * 255; 2^-20 units
};
}  // namespace

// What DepthColours worked out of each ramp entry, forgotten with the tables.
struct GfxColourScratch {
  RampTerms ramp_terms[256];
};
static GfxColourScratch gfx_colour_scratch;

namespace {
RampTerms (&ramp_terms)[256] = gfx_colour_scratch.ramp_terms;

uint32_t FloatBits(float f) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}

uint32_t Units20(double v) { return (uint32_t)(v * 1048576.0 + 0.5); }

const RampTerms& TermsOf(int j) {
  RampTerms& t = ramp_terms[j];
  const float c = RampC(j), sj = RampS(j);
  if (t.made && t.c_bits == FloatBits(c) && t.s_bits == FloatBits(sj)) return t;
  t.made = true;
  t.c_bits = FloatBits(c);
  t.s_bits = FloatBits(sj);
  t.usable = c >= -1 && c <= 1 && sj >= 0 && sj <= 1;
  if (t.usable) {
    t.c255 = Units20((c + 1.0) * 255.0);
    t.s207 = Units20(sj * 207 + 48);
    t.s255 = Units20(sj * 255);
  }
  return t;
}

// f * 2^28 truncated, for f in [+0, 1]; -1 for anything else.
int64_t Units28(float f) {
  const uint32_t b = FloatBits(f);
  if (b > 0x3f800000u) return -1;  // above 1, negative or not a number
  if (b == 0) return 0;
  const int shift = (int)(b >> 23) - 122;  // f = m * 2^(exponent - 150)
  const uint32_t m = (b & 0x7fffff) | 0x800000;
  return shift >= 0 ? (int64_t)m << shift : shift > -32 ? m >> -shift : 0;
}

// The channel's byte from its estimate in 2^-48 units, or -1 when too near a whole number.
int ChannelByte(uint64_t v) {
  const uint64_t unit = (uint64_t)1 << 48, frac = v & (unit - 1), guard = (uint64_t)1 << 35;
  if (frac <= guard || frac >= unit - guard) return -1;
  return (int)((v >> 48) & 255);
}
}  // namespace

static void ForgetDepthTerms() { ResetState(gfx_colour_scratch); }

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
  const int64_t X = Units28(x), IX = Units28(ix), E = Units28(e), IE = Units28(ie);
  const bool fast = X >= 0 && IX >= 0 && E >= 0 && IE >= 0;
  for (int j = 0; j < 256; j++) {
    const RampTerms& t = TermsOf(j);
    if (fast && t.usable) {
      const uint64_t c255_e = (uint64_t)t.c255 * (uint64_t)E;
      const uint32_t red_in = (uint32_t)(((uint64_t)t.c255 * (uint64_t)IX + ((uint64_t)j * (uint64_t)X << 20)) >> 28);
      const int r = ChannelByte((uint64_t)red_in * (uint64_t)IE + (uint64_t)t.s207 * (uint64_t)E);
      const int g = ChannelByte(((uint64_t)j * (uint64_t)IE << 20) + c255_e);
      const uint32_t blue_in = (uint32_t)(((uint64_t)t.s255 * (uint64_t)IX + (uint64_t)t.c255 * (uint64_t)X) >> 28);
      const int b = ChannelByte((uint64_t)blue_in * (uint64_t)IE + c255_e);
      if (r >= 0 && g >= 0 && b >= 0) {
        out[j] = MakeColour((Uint8)r, (Uint8)g, (Uint8)b);
        continue;
      }
    }
    out[j] = DepthEntry(j, x, ix, e, ie);
  }
}
