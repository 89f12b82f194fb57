// Room palettes: the colour of the world by depth and monsters left.
#include "gfx.h"

int palette_anim = 0;

void RoomColours(float, SDL_Color out[256]) {
  for (int j = 0; j < 256; j++) out[j] = SDL_Color{(Uint8)j, (Uint8)j, (Uint8)j, 0};
}
void RoomPalette(float) {}
