// Room palettes: the colour of the world by depth and monsters left.
#include "gfx.h"

int palette_anim = 0;

void RoomPalette(float) {}
