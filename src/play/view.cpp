// Room view, player sprite, meter, artifacts bar, the HUD, the circuit meter, the pause
// overlay and the quit prompt.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets.h"
#include "demon.h"
#include "gfx.h"
#include "view.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "state.h"

// Images are loaded on first use and kept until shutdown. A file that fails to load is
// not tried again every frame: its flag stays set until the images are released.
struct ViewState {
  SDL_Surface* tileset_image = nullptr;
  SDL_Surface* dimmed_tileset_image = nullptr;
  SDL_Surface* player_image = nullptr;
  SDL_Surface* meter_image = nullptr;
  int tileset_tried = 0, player_tried = 0, meter_tried = 0;
};
static ViewState view_state;
// These references are bound to the fields of view_state, so the functions below can use short
// names while one ResetState on the struct reaches the pointers and flags together.
static SDL_Surface*& tileset_image = view_state.tileset_image;
static SDL_Surface*& dimmed_tileset_image = view_state.dimmed_tileset_image;
static SDL_Surface*& player_image = view_state.player_image;
static SDL_Surface*& meter_image = view_state.meter_image;
static int& tileset_tried = view_state.tileset_tried;
static int& player_tried = view_state.player_tried;
static int& meter_tried = view_state.meter_tried;

static void LoadTileSets() {
  if (tileset_tried) return;
  tileset_tried = 1;
  tileset_image = LoadImage(DAT_I_TILESET, -1);
  // The dimmed copy: every index p becomes 128 + p/2, made once here so dimming
  // costs nothing per frame.
  dimmed_tileset_image = LoadImage(DAT_I_TILESET, -1);
  SDL_Surface* d = dimmed_tileset_image;
  // Halving works on palette indices, one byte a pixel. With any other depth the second copy stays
  // as loaded, and dim_others then makes no visible difference.
  if (!d || d->format->BitsPerPixel != 8) return;
  SDL_LockSurface(d);
  for (int y = 0; y < d->h; y++) {
    // Rows are stepped by pitch, the surface's own row length in bytes, which may be larger than
    // its width.
    Uint8* row = (Uint8*)d->pixels + y * d->pitch;
    // The result stays within the upper half of the palette: 0 and 1 both become 128, and 255
    // becomes 255, so the byte cannot overflow.
    for (int x = 0; x < d->w; x++) row[x] = (Uint8)(128 + (row[x] >> 1));
  }
  SDL_UnlockSurface(d);
}

// sx and sy are the map pixel shown at the screen's top left corner. Their cell picks the first
// tile and their remainder shifts the whole grid left and up, so the last column and row fill what
// the shift uncovers.
void DrawRoomView(int sx, int sy, int hide_unexplored, int dim_others) {
  LoadTileSets();
  FillRect(0, 0, 320, 240, 255);
  if (!Screen) return;
  int c0 = CellOf(sx), r0 = CellOf(sy);
  int ox = sx % CELL, oy = sy % CELL;
  // Cells wholly beside the clip rectangle would be clipped away whole: not blitted.
  const SDL_Rect& clip = Screen->clip_rect;
  for (int i = 0; i < 16; i++) {
    const int y = CellStart(i) - oy;
    if (y + CELL <= clip.y || y >= clip.y + clip.h) continue;
    for (int j = 0; j < 21; j++) {
      const int x = CellStart(j) - ox;
      if (x + CELL <= clip.x || x >= clip.x + clip.w) continue;
      int cx = c0 + j, cy = r0 + i;
      int room = room_at(cx, cy);
      // Cells outside every room count as another room's.
      int other = room < 0 || room != current_room;
      int t = tile_at(cx, cy);
      // The current room is shown even if not marked visited; only cells that count as another
      // room's are hidden. A hidden cell still passes through the choice of tile set below, so it
      // can be dimmed too.
      if (hide_unexplored && other && !room_visited_at(cx, cy)) t = TILE_OUTSIDE;
      SDL_Surface* set = (dim_others && other) ? dimmed_tileset_image : tileset_image;
      BlitImage(set, CELL * t, 0, CELL, CELL, x, y);
    }
  }
}

void DrawPlayer(int x, int y, int dir, int frame) {
  if (!player_tried) {
    player_tried = 1;
    player_image = LoadImage(DAT_I_PLAYER, 0);
  }
  // Frames run across the sheet and directions down it: frame 2 of direction 1 is cut from (32,
  // 24).
  BlitImage(player_image, 16 * frame, 24 * dir, 16, 24, x, y);
}

void DrawMeter(int x, int y, int level) {
  if (!meter_tried) {
    meter_tried = 1;
    meter_image = LoadImage(DAT_I_METER, 0);
  }
  // The empty bar goes down first and the filled one over its left part, 6 pixels a level: level
  // 10 covers 60 pixels, and level 25 the full 150.
  BlitImage(meter_image, 0, 6, 150, 6, x, y);
  if (level > 0) BlitImage(meter_image, 0, 0, 6 * level, 6, x, y);
}

void DrawArtifacts() {
  SDL_Surface* sheet = ArtifactsImage();
  if (show_artifacts != 1) return;
  // An item's place depends on its index alone, so one not yet found leaves a gap. Index 5 ends at
  // 29 + 165 + 32 = 226, where the bottom panel begins, hence the second column from index 6.
  for (int i = 0; i < ARTIFACT_COUNT; i++) {
    if (!artifacts[i]) continue;
    if (i <= 5)
      BlitImage(sheet, 32 * i, 0, 32, 32, 288, 29 + 33 * i);
    else
      BlitImage(sheet, 32 * i, 0, 32, 32, 254, 29 + 33 * (i - 6));
  }
}

// The price is level * per_level + factor * 5 * 2^level. A shield at level 3 costs 300 + 5 * 40 =
// 500, or 150 + 3 * 40 = 270 with wuss_mode 1. The formulas expect wuss_mode to be 0 or 1.
int UpgradeCost(int kind) {
  int w = wuss_mode;
  int level, per_level, factor;
  switch (kind) {
    case 0:
      level = shield_level;
      per_level = 100 - 50 * w;
      factor = 5 - 2 * w;
      break;
    case 1:
    case 2:
      level = kind == 1 ? charge_level : refill_level;
      per_level = 80 - 40 * w;
      factor = 4 - 2 * w;
      break;
    default:
      return 123;
  }
  // 32-bit arithmetic that wraps like the machine's; the price only matters up to
  // level 25, the highest a station sells.
  uint32_t power = 5;
  // After 32 doublings the 32-bit value is already 0, so stopping there gives the same result as
  // going on.
  for (int i = 0; i < level && i < 32; i++) power *= 2;
  uint32_t cost = (uint32_t)level * (uint32_t)per_level + (uint32_t)factor * power;
  return (int)(int32_t)cost;
}

// The three upgrade rows of the top panel.
static void DrawUpgradeRow(int y, const char* label, int level, int kind) {
  int colour = 200;
  // An upgrade that can be paid for flickers: the expression runs from -25 to -1 in steps of 2,
  // which the mask turns into colours 231 to 255, over 13 frames.
  if (UpgradeCost(kind) <= crystals && level != TOP_LEVEL) colour = (2 * (frame_count % 13) - 25) & 255;
  DrawText(3, y, label, colour);
  DrawMeter(121, y, level);
}

// A percentage for the HUD; a ratio without a total reads as nothing done yet.
static double Percent(double v) { return isfinite(v) ? v : 0.0; }

void DrawHud() {
  char text[128];
  int h = (show_upgrades == 1 && teleport_view == 0) ? 62 : 29;
  FillRect(0, 0, 320, h, 0);
  FillRect(1, 1, 318, h - 2, 32);
  FillRect(2, 2, 316, h - 4, 64);

  if (teleport_view) {
    DrawText(2, 5, "Use the dpad to locate a checkpoint.", 240);
    snprintf(text, sizeof text, "Press %s to teleport.%s or %s to quit.", PlatformButtonLabel(BTN_B),
             PlatformButtonLabel(BTN_START), PlatformButtonLabel(BTN_R));
    DrawText(2, 17, text, 240);
  } else {
    snprintf(text, sizeof text, "Psi Crystals: %d", crystals);
    DrawText(3, 3, text, 200);
    snprintf(text, sizeof text, "Explored: %.1f%% (%d/%d rooms)", rooms_explored * 100.0 / MAX_ROOMS,
             rooms_explored, MAX_ROOMS);
    DrawText(3, 11, text, 200);
    // With monster_total 0 the float division gives NaN or infinity instead of trapping, and
    // Percent turns that into 0.
    double cleared = Percent((float)monsters_killed / (float)monster_total * 100.0);
    snprintf(text, sizeof text, "Cleared: %.1f%% (%d/%d monsters)", cleared, monsters_killed,
             monster_total);
    DrawText(3, 19, text, 200);
    if (show_upgrades == 1) {
      DrawUpgradeRow(35, "Reflect shield", shield_level, 0);
      DrawUpgradeRow(43, "Circuit charge", charge_level, 1);
      DrawUpgradeRow(51, "Circuit refill", refill_level, 2);
    }
  }

  if (teleport_view == 0 && wuss_mode == 0) {
    // Each form is three characters wide, 24 pixels, matching the bar below it.
    if (lives > 99)
      snprintf(text, sizeof text, "\x1e**");
    else if (lives > 9)
      snprintf(text, sizeof text, "\x1e%d", lives);
    else
      snprintf(text, sizeof text, "\x1e %d", lives);
    DrawText(295, 4, text, 200);
    FillRect(295, 13, 24, 4, 240);
    FillRect(296, 14, 22, 2, 0);
    // Four points of progress make one pixel, so 88 fill the 22 pixel inside.
    if (life_progress / 4 > 0) FillRect(296, 14, life_progress / 4, 2, 160 + frame_count % 40);
  }

  if (teleport_view == 0) {
    // Hearts; with the top shield level each heart stands for two hit points.
    int n = 0;
    int full = HasAgateKnife(shield_level) ? hp / 2 : hp;
    // The bound leaves room for the half heart and the terminator. At the top shield level 7 hit
    // points give three full hearts and one half.
    for (int i = 0; i < full && n < (int)sizeof text - 2; i++) text[n++] = 3;
    if (HasAgateKnife(shield_level) && hp % 2 != 0 && hp > 0) text[n++] = 2;
    text[n] = 0;
    // In wuss mode the life counter and its bar are not drawn, so the hearts move up 5 pixels.
    DrawText(295, 18 - 5 * wuss_mode, text, 200);
  }

  FillRect(0, 226, 320, 14, 0);
  FillRect(1, 227, 318, 12, 32);
  FillRect(2, 228, 320, 10, 64);
  DrawCircuitMeter();
}

void DrawCircuitMeter() {
  int c = circuit_charge;
  int a = abs(c);
  // circuit_max must not be 0 here, as this is an integer division.
  int L = a * 520 / circuit_max;
  if (c != 0) {
    int charging = c > 0;
    // Bars are painted from the outside in, each starting a pixel further right and a pixel
    // narrower, so their right ends line up: L = 130 gives widths 69 down to 65, all ending at x
    // 179.
    FillRect(110, 229, (L + 8) / 2, 9, charging ? 79 : 36);
    FillRect(111, 230, (L + 6) / 2, 7, charging ? 91 : 40);
    FillRect(112, 231, (L + 4) / 2, 5, charging ? 103 : 48);
    FillRect(113, 232, (L + 2) / 2, 3, charging ? 115 : 56);
    FillRect(114, 233, L / 2, 1, charging ? 127 : 64);
  }
  char text[32];
  // The charge is held in hundredths and shown without its sign, which only the bar's colours
  // tell: -1234 reads 12.3.
  snprintf(text, sizeof text, "%.1f", a / 100.0);
  DrawText(115, 230, text, 0);
  DrawText(3, 229, "Psi Circuit", 200);
}

void FormatPlayTime(int t, char* out, size_t size) {
  if (!out || size == 0) return;
  // t is in milliseconds: 90061000 gives 1d 1h 1m 1s. Leading days and hours are dropped when
  // zero, but minutes remain, so 59999 reads 0m 59s.
  int s = (t / 1000) % 60, m = (t / 60000) % 60, h = (t / 3600000) % 24, d = t / 86400000;
  if (d >= 1)
    snprintf(out, size, "%dd %dh %dm %ds", d, h, m, s);
  else if (h >= 1)
    snprintf(out, size, "%dh %dm %ds", h, m, s);
  else
    snprintf(out, size, "%dm %ds", m, s);
}

void DrawPauseOverlay() {
  FillRect(127, 107, 66, 26, 19);
  DrawText(136, 116, "Paused", 255);
  char text[48];
  FormatPlayTime(play_time_ms, text, sizeof text);
  // Characters are 8 pixels wide, so the time ends at x 316 whatever its length. It lies on the
  // bottom panel of DrawHud, which would cover it if drawn afterwards.
  DrawText(316 - 8 * (int)strlen(text), 230, text, 255);
}

void DrawQuitPrompt() {
  FillRect(4, 80, 312, 80, 128);
  FillRect(20, 88, 280, 64, 64);
  DrawText(40, 114, "Are you sure you want to quit?", 255);
  char text[48];
  snprintf(text, sizeof text, "Press %s to confirm.", PlatformButtonLabel(BTN_B));
  DrawText((320 - 8 * (int)strlen(text)) / 2, 123, text, 255);  // x 84 for the console's words
}

void ReleasePresentationImages() {
  FreeImage(player_image);
  ReleaseArtifactsImage();
  FreeImage(dimmed_tileset_image);
  FreeImage(tileset_image);
  FreeImage(meter_image);
  // This must come after the frees, which need the pointers. With the tried flags cleared, the
  // next draw loads the images again.
  ResetState(view_state);
}
