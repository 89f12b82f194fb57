// Room palettes: the colour of the world by depth and monsters left, and the animated
// palettes of the centre room while the Cursed Seal is held and at the very end.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "boss.h"
#include "gfx.h"
#include "mapgen.h"
#include "player.h"

int palette_anim = 0;

// The normal room palette, entry j: red, green and blue as the floats and doubles of
// the formula make them.
static SDL_Color NormalEntry(int j, float x, float ix, float e, float ie) {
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
RampTerms ramp_terms[256];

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

static void NormalColours(float x, float ix, float e, float ie, SDL_Color out[256]) {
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
    out[j] = NormalEntry(j, x, ix, e, ie);
  }
}

// The last life of the final boss with the Agate Knife: a green wave over the indices.
static void FinalWave(SDL_Color out[256]) {
  palette_anim += 1;
  for (int j = 0; j < 256; j++) {
    double v = j * 0.5 + 128;
    float s = TableSin((float)((palette_anim + j) / 24.0 * M_PI));
    Uint8 p = PaletteByte(v * (double)(float)(s * 0.5 + 0.5));
    out[j] = MakeColour(p, PaletteByte(v), p);
  }
}

void RoomColours(float x, SDL_Color out[256]) {
  int n = (current_room >= 0 && current_room < MAX_ROOMS) ? rooms[current_room].enemy_count : 0;
  float e, ie;
  if (n < 50) {
    e = (float)n / 50;
    ie = 1 - e;
  } else {
    e = 1;
    ie = 0;
  }
  float ix = 1 - x;

  if (current_room == 0 && boss_progress == FINAL_BOSS && boss_state > BOSS_FIGHT) {
    // The final sequence: everything fades toward white, pulsing while the circuit charges.
    if (boss_state == BOSS_ENDING) {
      for (int j = 0; j < 256; j++) out[j] = MakeColour((Uint8)j, (Uint8)j, (Uint8)j);
      return;
    }
    palette_anim += 1;
    float s = TableSin((float)(palette_anim / 20.0 * M_PI));
    double q = (boss_state - BOSS_BEATEN) * (-0.025) + 0.5;
    float m = (float)(s * q + q);
    if ((double)circuit_charge < 0.1) m = 1;
    for (int j = 0; j < 256; j++) {
      float c = RampC(j), sj = RampS(j);
      out[j] = MakeColour(PaletteByte(255.0 - m * ((c + 1.0) * (-255.0) + 255.0)),
            PaletteByte(255 - m * (float)(255 - j)), PaletteByte(255 - m * (sj * (-255) + 255)));
    }
    out[0] = MakeColour(0, 0, 0);
    return;
  }

  if (artifacts[ART_CURSED_SEAL] == 0) {
    // Deeper rooms turn red toward j and blue toward the cosine ramp; monsters turn red.
    NormalColours(x, ix, e, ie, out);
    return;
  }

  // The Cursed Seal is held.
  if (current_room == 0) {
    palette_anim += 1;
    float m = (float)(TableSin((float)(palette_anim / 33.0 * M_PI)) * 0.5 + 0.5);
    for (int j = 0; j < 256; j++)
      out[j] = MakeColour((Uint8)j, PaletteByte(m * (float)(j / 3)), PaletteByte(m * (float)(2 * j / 3)));
  } else {
    for (int j = 0; j < 256; j++)
      out[j] = MakeColour((Uint8)j, PaletteByte(x * (float)j), PaletteByte((RampC(j) + 1.0) * 255.0 * x));
  }
  if (boss_progress == FINAL_BOSS && HasAgateKnife(shield_level) && current_room == 0 && boss_lives <= 1)
    FinalWave(out);
}

void ResetRoomPalettes() { palette_anim = 0; }

void RoomPalette(float x) {
  SDL_Color colours[256];
  RoomColours(x, colours);
  SetPhysicalPalette(colours);
}
