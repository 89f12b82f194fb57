// Drawing of the entities of the player's room: gems, monsters with their aiming
// markers and warp-in flash, hidden-monster markers, shots and beams.
#include <stdlib.h>

#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"

// Longest beam walk drawn; rooms end far sooner.
#define RAY_STEPS 20000

// Draws one frame of the current room's entities, with DrawEntities as the way in: crystals,
// hearts, active monsters, hidden markers, then shots, each layer over the one before. World
// positions become screen positions by subtracting scroll_x and scroll_y. Sprites go through Blit,
// which ignores a missing image, while rings, beams and streaks are drawn directly. Drawing also
// moves some animation on: a gem's anim and a monster's frame_x change here, so drawing an entity
// twice in a frame would speed it up.
static void Blit(SDL_Surface* image, int sx, int sy, int w, int h, int x, int y) {
  // Sizes are tested before the casts below, where a negative one would wrap to a huge unsigned
  // width. DrawMonster relies on this when its frame side is 0.
  if (!image || !Screen || w <= 0 || h <= 0) return;
  SDL_Rect src, dst;
  src.x = (Sint16)sx;
  src.y = (Sint16)sy;
  src.w = (Uint16)w;
  src.h = (Uint16)h;
  dst.x = (Sint16)x;
  dst.y = (Sint16)y;
  dst.w = 0;
  dst.h = 0;
  SDL_BlitSurface(image, &src, Screen, &dst);
}

static void BlitWhole(SDL_Surface* image, int x, int y) {
  if (image) Blit(image, 0, 0, image->w, image->h, x, y);
}

static SDL_Surface* StarImage(int i) {
  static const char* const files[3] = {"dat/i/star1.png", "dat/i/star2.png", "dat/i/star3.png"};
  static int tried[3];
  if (!star_images[i] && !tried[i]) {
    // Marked before loading, so a file that fails is tried once and not again on every frame.
    tried[i] = 1;
    star_images[i] = LoadImage(files[i], 255);
  }
  return star_images[i];
}

static SDL_Surface* GemImage() {
  static int tried;
  if (!gem_image && !tried) {
    tried = 1;
    gem_image = LoadImage("dat/i/gem.png", 255);
  }
  return gem_image;
}

static SDL_Surface* FlashImage() {
  static int tried;
  if (!teleflash && !tried) {
    tried = 1;
    teleflash = LoadImage("dat/i/teleflash.png", 0);
  }
  return teleflash;
}

void DrawHiddenMarker(int x, int y) { BlitWhole(hidden_marker, x - scroll_x - 24, y - scroll_y - 24); }

void DrawMonster(Monster* m) {
  if (m->delete_me) return;
  SDL_Surface* sheet = m->sprite;
  int F = 0, H = 0;
  // The sheet has one row per hit count and square frames: height 96 with max_hits 3 gives F = 32
  // and H = 16, and hits = 2 picks the row at 64. Without a sheet or hits both stay 0, which also
  // avoids dividing by zero.
  if (sheet && m->max_hits > 0) {
    F = sheet->h / m->max_hits;
    H = (sheet->h / 2) / m->max_hits;
  }
  int sx = m->x - H - scroll_x, sy = m->y - H - scroll_y;
  if (m->delay <= 7) {
    int src_x = m->frame_x, src_y = F * m->hits, side = F, dx = sx, dy = sy;
    if (m->hit_timer > 0) {
      // Stunned: shrinks to half and springs back, or to nothing on the last hit.
      int s = m->hits + 1 < m->max_hits ? 20 - m->hit_timer / 2 : 20 - m->hit_timer;
      // Blit does not scale, so the frame is cropped around its middle. With F = 32 and hit_timer
      // 20, s is 10, L is 16 and shift is 8, applied to source and target alike to keep the centre
      // still; on the last hit L is 0 and nothing is drawn.
      int L = F * s / 20;
      int shift = (F - L) / 2;
      src_x += shift;
      src_y += shift;
      dx += shift;
      dy += shift;
      side = L;
    }
    Blit(sheet, src_x, src_y, side, side, dx, dy);
    // One step for every eight timer values, wrapping at the sheet's width. The paused test
    // matters because a timer standing still on such a value would step the frame at every draw.
    if (m->timer % 8 == 1 && !paused && F > 0 && sheet->w > 0) m->frame_x = (m->frame_x + F) % sheet->w;
    // Centres a 128-pixel marker whatever the frame size: F = 32 takes off 16 + 48 = 64.
    int mx = m->x - F / 2 - scroll_x - (128 - F) / 2, my = m->y - F / 2 - scroll_y - (128 - F) / 2;
    if (m->resist <= circuit_charge) BlitWhole(reticle, mx, my);
    int px = m->x - player_x, py = m->y - player_y;
    if (FastSqrt((float)(px * px + py * py)) < circuit_radius) BlitWhole(inrange, mx, my);
  }
  // Delay 23 shows cell 7 and delays 0 to 2 show cell 0; from 7 down the flash lies over the
  // monster.
  if (m->delay <= 23) Blit(FlashImage(), 48 * (m->delay / 3), 0, 48, 48, m->x - scroll_x - 24, m->y - scroll_y - 24);
}

void DrawGem(Gem* g) {
  if (g->delete_me) return;
  int x = g->x - scroll_x, y = g->y - scroll_y;
  if (g->value != HEART_VALUE) {
    int size_class = g->value > 4 ? 0 : g->value >= 2 ? 1 : 2;
    // Four frames for each size class: value 3 is class 1, and anim 6 gives cell 2 + 4 = 6, at x
    // 48.
    Blit(GemImage(), 8 * (g->anim % 4 + 4 * size_class), 0, 8, 8, x - 4, y - 4);
  } else {
    // Every 300 ms the XOR swaps the ends of the colour range: the ring goes from 0..63 to
    // 192..255 while the heart goes from 200..255 to 0..55, so the two stay in contrast.
    int m = (PlatformTicks() / 300) % 2 ? 255 : 0;
    DrawRing(x, y, 6, ((rand() % 64) ^ m) & 255);
    int colour = (((rand() % 56) - 56) ^ m) & 255;
    DrawText(x - 4, y - 4, "\x03", colour);
  }
  g->anim += 1;
}

// Rings of a shot: outer radius and colour, then inner.
static void Rings(int x, int y, int r1, int c1, int r2, int c2) {
  // The mask wraps colours that leave the byte range: 255 - 10 * d at d = 26 is -5 and becomes
  // 251.
  DrawRing(x, y, r1, c1 & 255);
  DrawRing(x, y, r2, c2 & 255);
}

// The walk of a beam's ray, as the hit ray takes it: the number of points before the
// end point (a solid cell, the raised shield, or the player's centre).
static int BeamWalk(const Shot* s, float dx, float dy) {
  int shield_up = shield_level > 0 && shield_hp > 0;
  float px = s->x, py = s->y;
  int n = 0;
  for (; n < RAY_STEPS; n++, px += dx, py += dy) {
    if (is_solid(tile_at((int)(px * (1.0f / 32)), (int)(py * (1.0f / 32))))) break;
    int d = DistanceToPlayer((int)px, (int)py);
    // The ray moves 2 pixels a step, so it cannot jump over the small circle of radius 3 around
    // the player.
    if ((shield_up && d <= 29) || d <= 3) break;
  }
  return n;
}

static void DrawBeam(Shot* s) {
  if (s->age > s->beam_start + s->beam_length) return;
  float dx = TableCos(s->angle) * 2.0f, dy = TableSin(s->angle) * 2.0f;
  int n = BeamWalk(s, dx, dy);
  int bx = (int)(s->x - scroll_x), by = (int)(s->y - scroll_y);
  // Two steps short of the end point.
  float ex = s->x, ey = s->y;
  // Adds step by step as BeamWalk does, so that rounding lands on the same points.
  for (int i = 0; i < n - 2; i++) {
    ex += dx;
    ey += dy;
  }
  // The loop above did not run; the end ring goes one or two steps behind the start.
  if (n < 2) {
    ex = s->x + dx * (n - 2);
    ey = s->y + dy * (n - 2);
  }
  int exs = (int)(ex - scroll_x), eys = (int)(ey - scroll_y);
  float px, py;
  if (s->age <= s->beam_start) {
    // The + 1 prevents division by zero and keeps p below 150. With beam_start 29 and age 15, p is
    // 75 and c is 155.
    int p = 150 * s->age / (s->beam_start + 1), c = p + 80;
    px = s->x;
    py = s->y;
    for (int i = 0; i < n; i++, px += dx, py += dy)
      FillRect((int)(px - scroll_x) - 1, (int)(py - scroll_y) - 1, 4, 4, c / 2);
    DrawRing(bx, by, 5, (int)((p + 335) / 2.4) & 255);
    DrawRing(exs, eys, 4, (c / 2) & 255);
    px = s->x;
    py = s->y;
    // A separate pass, because the wider squares overlap their neighbours and would cover a core
    // drawn in the same loop.
    for (int i = 0; i < n; i++, px += dx, py += dy)
      FillRect((int)(px - scroll_x), (int)(py - scroll_y), 2, 2, c);
    DrawRing(bx, by, 3, ((p + 335) / 2) & 255);
    DrawRing(exs, eys, 2, c & 255);
    return;
  }
  // The beam fades as p rises from 0 towards 200: 10 frames into a beam_length of 19, p is 100 and
  // e is 103. Since p stays below 200, the rand() modulus below stays positive.
  int p = 200 * (s->age - s->beam_start) / (s->beam_length + 1), e = 2 * (255 - p) / 3;
  px = s->x;
  py = s->y;
  for (int i = 0; i < n; i++, px += dx, py += dy)
    FillRect((int)(px - scroll_x) - 3, (int)(py - scroll_y) - 3, 8, 8, e);
  DrawRing(bx, by, 9, (int)((510 - p) / 2.4) & 255);
  DrawRing(exs, eys, 8, e & 255);
  px = s->x;
  py = s->y;
  for (int i = 0; i < n; i++, px += dx, py += dy) {
    int qx = (int)(px - scroll_x), qy = (int)(py - scroll_y);
    FillRect(qx - 2, qy - 2, 6, 6, 255 - p);
    // The difference of two draws gives -11..11, mostly near 0. Separate statements fix the order
    // of the rand() calls.
    int ox = rand() % 12;
    ox -= rand() % 12;
    int oy = rand() % 12;
    oy -= rand() % 12;
    FillRect(qx + ox, qy + oy, 2, 2, rand() % (256 - p));
  }
  DrawRing(bx, by, 7, ((510 - p) / 2) & 255);
  DrawRing(exs, eys, 6, (255 - p) & 255);
}

// The streak of a kind-4 shot: from just ahead of it to 80 pixels behind.
static void DrawStreak(const Shot* s) {
  float c = TableCos(s->angle), sn = TableSin(s->angle);
  float hx = s->x + 2 * c - scroll_x, hy = s->y + 2 * sn - scroll_y;
  float tx = s->x - 80 * c - scroll_x, ty = s->y - 80 * sn - scroll_y;
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i < 40; i++) {
      // Half-width grows from 0 at the head to 5 at i = 10, then tapers from 4 to 0 at the tail.
      // The whole rim is drawn in the first pass so that it cannot cover the bright core.
      int C = i < 11 ? i / 2 : (40 - i) / 7;
      int qx = (int)(hx + (tx - hx) * i / 39), qy = (int)(hy + (ty - hy) * i / 39);
      if (pass == 0)
        FillRect(qx - C - 2, qy - C - 2, 2 * C + 4, 2 * C + 4, 200);
      else
        FillRect(qx - C, qy - C, 2 * C, 2 * C, 255);
    }
}

void DrawShot(Shot* s) {
  int sx = (int)(s->x - scroll_x), sy = (int)(s->y - scroll_y);
  int d = s->dying;
  int blink = s->age % 8 > 3;
  switch (s->type) {
    case 0:
      if (d > 0)
        Rings(sx, sy, d / 2 + 6, 10 * d, d / 2 + 3, 255 - 10 * d);
      else if (blink)
        Rings(sx, sy, 6, 255, 4, 0);
      else
        Rings(sx, sy, 6, 0, 4, 255);
      break;
    case 1:
      if (d > 0)
        Rings(sx, sy, d + 4, 10 * d, d + 2, 255 - 10 * d);
      else
        Blit(StarImage(0), 32 * (s->age % 8), 0, 32, 32, sx - 16, sy - 16);
      break;
    // Beams take their phase from age alone; d is not used.
    case 2: DrawBeam(s); break;
    case 3:
      if (d > 0)
        Rings(sx, sy, d / 2 + 4, 10 * d, d / 2 + 2, 255 - 10 * d);
      else
        Blit(StarImage(1), 16 * (s->age % 8), 0, 16, 16, sx - 8, sy - 8);
      break;
    case 4:
      if (d > 0) {
        DrawRingFast(sx, sy, 2 * d + 1, (int)(1.75 * d - 1), 230);
        DrawRingFast(sx, sy, 2 * d, (int)(1.75 * d), 255);
      } else {
        DrawStreak(s);
      }
      break;
    case 5:
      if (d > 0) {
        int f = d / 5 + 4, m = d / 5 + 2;
        FillRect(sx - f, sy - f, f, f, 10 * d);
        FillRect(sx - m, sy - m, m, m, 255 - 10 * d);
      } else if (s->age % 8 < 4) {
        FillRect(sx - 1, sy - 1, 4, 4, 0);
        FillRect(sx, sy, 2, 2, 255);
      } else {
        FillRect(sx - 1, sy - 1, 4, 4, 255);
        FillRect(sx, sy, 2, 2, 0);
      }
      break;
    case 6:
      if (d > 0)
        Rings(sx, sy, d + 4, 255 - 10 * d, d + 2, 10 * d);
      else
        Blit(StarImage(2), 32 * (s->age % 8), 0, 32, 32, sx - 16, sy - 16);
      break;
    case 7:
      if (blink)
        Rings(sx, sy, 8, 255, 5, 0);
      else
        Rings(sx, sy, 8, 0, 5, 255);
      break;
    case 8:
      if (d > 0)
        Rings(sx, sy, d + 12, 10 * d, d + 6, 255 - 10 * d);
      else if (s->age % 6 > 2)
        Rings(sx, sy, 12, 255, 8, 0);
      else
        Rings(sx, sy, 12, 0, 8, 255);
      break;
    default: break;
  }
}

void DrawEntities() {
  // Outside the valid range the pointer is null, which keeps room_gems from being indexed below.
  Room* here = (current_room >= 0 && current_room < MAX_ROOMS) ? &rooms[current_room] : nullptr;
  if (here && here->kind != ROOM_BOSS && here->kind != ROOM_ARTIFACT) {
    // Crystals first, hearts on top.
    for (Gem* g = room_gems[current_room]; g; g = g->nxt_in_room)
      if (g->room == current_room && !g->delete_me && g->value != HEART_VALUE) DrawGem(g);
    for (Gem* g = room_gems[current_room]; g; g = g->nxt_in_room)
      if (g->room == current_room && !g->delete_me && g->value == HEART_VALUE) DrawGem(g);
  }
  for (Monster* m = active_monsters; m; m = m->next_active)
    if (!m->delete_me && m->room == current_room && m->type != 9) DrawMonster(m);
  if (artifacts[6]) {
    for (Monster* m = active_monsters; m; m = m->next_active)
      if (!m->delete_me && (m->room != current_room || m->type == 9)) DrawHiddenMarker(m->x, m->y);
    if (!artifacts[11]) {
      for (GridNode* n = GridCell(scroll_x, scroll_y); n; n = n->next) {
        Monster* m = n->monster;
        // Active monsters had their marker in the loop above.
        if (m->delete_me || m->active) continue;
        if (m->room == current_room && m->type != 9) continue;
        // Skips markers wholly outside the 640 by 480 view; 24 is the offset DrawHiddenMarker
        // centres with.
        if (m->x + 24 < scroll_x || m->y + 24 < scroll_y || m->x - 24 > scroll_x + 639 ||
            m->y - 24 > scroll_y + 479)
          continue;
        int k = rooms[m->room].kind;
        if (k == ROOM_BOSS || k == ROOM_ARTIFACT) continue;
        DrawHiddenMarker(m->x, m->y);
      }
    }
  }
  for (Shot* s = shots; s; s = s->next)
    if (!s->delete_me && s->room == current_room) DrawShot(s);
}
