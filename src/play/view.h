// The view: the world as the player sees it (the room view, the room palettes) and the
// HUD with its overlays. It reads the game's state, so it stands above the entities, the
// player and the bosses, and draws with the kit (gfx.h).
#ifndef VANTOREL_VIEW_H
#define VANTOREL_VIEW_H

#include <SDL.h>
#include <stddef.h>

struct ViewPaletteState {
  int palette_anim = 0;  // frame counter of the animated room palettes
};
extern ViewPaletteState view_palette_state;
inline int& palette_anim = view_palette_state.palette_anim;

// Room palettes: the colours of the current room for depth ratio x, and setting them.
void RoomColours(float x, SDL_Color out[256]);
void RoomPalette(float x);
// The animated palettes start from their first step (a new game).
void ResetRoomPalettes();

// Room view and HUD.
void DrawRoomView(int sx, int sy, int hide_unexplored, int dim_others);
void DrawPlayer(int x, int y, int dir, int frame);
void DrawMeter(int x, int y, int level);
void DrawArtifacts();
int UpgradeCost(int kind);
void DrawHud();  // top panel, lives and hearts, bottom panel, circuit meter
void DrawCircuitMeter();
void DrawPauseOverlay();
void DrawQuitPrompt();
// "%dm %ds" and its longer forms.
void FormatPlayTime(int t, char* out, size_t size);
// Frees the presentation images (player sheet, artifacts, both tile sets, meter).
void ReleasePresentationImages();

#endif
