// Room palettes: the colour of the world by depth and monsters left, and the animated
// palettes of the centre room while the Cursed Seal is held and at the very end.
#include <math.h>

#include "boss.h"
#include "gfx.h"
#include "view.h"
#include "mapgen.h"
#include "player.h"
#include "state.h"

ViewPaletteState view_palette_state;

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
    int n = (current_room >= 0 && current_room < MAX_ROOMS) ? rooms[current_room].enemy_count : 0;
    DepthColours(x, n, out);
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

void ResetRoomPalettes() { ResetState(view_palette_state); }

void RoomPalette(float x) {
  SDL_Color colours[256];
  RoomColours(x, colours);
  SetPhysicalPalette(colours);
}
