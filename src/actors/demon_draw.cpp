// Drawing of the entities of the player's room: gems, monsters with their aiming
// markers and warp-in flash, hidden-monster markers, shots and beams.
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "assets.h"
#include "demon.h"
#include "bitmath.h"
#include "gfx.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "rng.h"
#include "state.h"

// Longest beam walk drawn; rooms end far sooner.
#define RAY_STEPS 20000

// A filled rectangle exactly as FillRect makes it (16-bit rectangle fields, clipped to
// the Screen), written straight into the pixels: a beam or a streak is hundreds of
// small squares a frame, and the library fill costs more than the squares.
static void Fill(int x, int y, int w, int h, int colour) {
  if (!Screen) return;
  if (SDL_MUSTLOCK(Screen)) {
    FillRect(x, y, w, h, colour);
    return;
  }
  const SDL_Rect& clip = Screen->clip_rect;
  int x0 = (Sint16)x, y0 = (Sint16)y;
  int x1 = x0 + (Uint16)w, y1 = y0 + (Uint16)h;
  if (x0 < clip.x) x0 = clip.x;
  if (y0 < clip.y) y0 = clip.y;
  if (x1 > clip.x + clip.w) x1 = clip.x + clip.w;
  if (y1 > clip.y + clip.h) y1 = clip.y + clip.h;
  if (x0 >= x1 || y0 >= y1) return;
  // Locals: a byte store may alias anything, and would make the Screen's fields reload.
  const int pitch = Screen->pitch;
  Uint8* row = (Uint8*)Screen->pixels + y0 * pitch + x0;
  const int len = x1 - x0;
  const Uint8 c = (Uint8)colour;
  for (int yy = y0; yy < y1; yy++, row += pitch) FillBytes(row, len, c);
}

// Fill for a group of small rectangles (a streak's squares, a beam's squares and
// sparks) whose box the caller has found inside the Screen's clip rectangle: then no
// rectangle of the group is clipped, and each is written without the checks.
namespace {
struct ClipFree {
  Uint8* pixels = nullptr;
  int pitch = 0;
  // Whether [x0, x1) x [y0, y1) lies inside the clip rectangle of an unlocked Screen.
  bool Covers(int x0, int y0, int x1, int y1) {
    if (!Screen || SDL_MUSTLOCK(Screen)) return false;
    const SDL_Rect& clip = Screen->clip_rect;
    if (x0 < clip.x || y0 < clip.y || x1 > clip.x + clip.w || y1 > clip.y + clip.h) return false;
    pixels = (Uint8*)Screen->pixels;
    pitch = Screen->pitch;
    return true;
  }
  // Whether the box lies wholly beside the clip rectangle (no pixel of it is drawn),
  // within the 16-bit range of the rectangle fields (beyond it they wrap).
  static bool Misses(int x0, int y0, int x1, int y1) {
    if (!Screen || x0 < -32768 || y0 < -32768 || x1 > 32767 || y1 > 32767) return false;
    const SDL_Rect& clip = Screen->clip_rect;
    return x1 <= clip.x || y1 <= clip.y || x0 >= clip.x + clip.w || y0 >= clip.y + clip.h;
  }
  void Fill(int x, int y, int w, int h, Uint8 c) const {
    Uint8* row = pixels + y * pitch + x;
    for (int k = 0; k < h; k++, row += pitch) FillBytes(row, w, c);
  }
};
// The same calls for a group that may reach outside.
struct Clipped {
  void Fill(int x, int y, int w, int h, Uint8 c) const { ::Fill(x, y, w, h, c); }
};
// And for a group wholly outside.
struct Unseen {
  void Fill(int, int, int, int, Uint8) const {}
};
}  // namespace

// The part of a keyed overlay that shows: the smallest rectangle around its pixels that
// are not the colour key. Blitting only that part lays down the same pixels as the whole
// image and skips the empty rest of its canvas.
struct OpaqueBox {
  SDL_Surface* of = nullptr;  // the image the box was measured on
  int x = 0, y = 0, w = 0, h = 0;
};

static void MeasureBox(SDL_Surface* image, OpaqueBox* box) {
  box->of = image;
  box->x = box->y = box->w = box->h = 0;
  if (!image || image->format->BytesPerPixel != 1 || SDL_LockSurface(image) != 0) return;
  Uint32 key = image->format->colorkey;
  int x0 = image->w, y0 = image->h, x1 = -1, y1 = -1;
  for (int y = 0; y < image->h; y++) {
    const Uint8* row = (const Uint8*)image->pixels + y * image->pitch;
    for (int x = 0; x < image->w; x++) {
      if ((image->flags & SDL_SRCCOLORKEY) && row[x] == key) continue;
      x0 = x < x0 ? x : x0;
      x1 = x > x1 ? x : x1;
      y0 = y < y0 ? y : y0;
      y1 = y > y1 ? y : y1;
    }
  }
  SDL_UnlockSurface(image);
  if (x1 >= 0) {
    box->x = x0;
    box->y = y0;
    box->w = x1 - x0 + 1;
    box->h = y1 - y0 + 1;
  }
}

static void BlitOpaque(SDL_Surface* image, OpaqueBox* box, int x, int y) {
  if (!image) return;
  if (box->of != image) MeasureBox(image, box);
  if (box->w > 0) BlitImage(image, box->x, box->y, box->w, box->h, x + box->x, y + box->y);
}

// What the drawing knows of its images, forgotten with them.
struct DemonDrawState {
  OpaqueBox reticle_box, inrange_box;
  // Images loaded on first use; one that failed is not tried again until released.
  int star_tried[3] = {}, gem_tried = 0, flash_tried = 0;
  // Whether frame 0 of the flash strip is all transparent; settled monsters then carry
  // nothing and its blits can be left out.
  int flash_frame0_empty = 0;
};
static DemonDrawState demon_draw_state;
static OpaqueBox& reticle_box = demon_draw_state.reticle_box;
static OpaqueBox& inrange_box = demon_draw_state.inrange_box;
static int (&star_tried)[3] = demon_draw_state.star_tried;
static int& gem_tried = demon_draw_state.gem_tried;
static int& flash_tried = demon_draw_state.flash_tried;
static int& flash_frame0_empty = demon_draw_state.flash_frame0_empty;

void ForgetEntityDrawImages() { ResetState(demon_draw_state); }

static SDL_Surface* StarImage(int i) {
  static const char* const files[3] = {DAT_I_STAR1, DAT_I_STAR2, DAT_I_STAR3};
  if (!star_images[i] && !star_tried[i]) {
    star_tried[i] = 1;
    star_images[i] = LoadImage(files[i], 255);
  }
  return star_images[i];
}

static SDL_Surface* GemImage() {
  if (!gem_image && !gem_tried) {
    gem_tried = 1;
    gem_image = LoadImage(DAT_I_GEM, 255);
  }
  return gem_image;
}

static SDL_Surface* FlashImage() {
  if (!teleflash && !flash_tried) {
    flash_tried = 1;
    teleflash = LoadImage(DAT_I_TELEFLASH, 0);
    if (teleflash && teleflash->format->BytesPerPixel == 1 && SDL_LockSurface(teleflash) == 0) {
      flash_frame0_empty = teleflash->w >= 48 && teleflash->h >= 48;
      for (int y = 0; y < 48 && flash_frame0_empty; y++)
        for (int x = 0; x < 48; x++)
          if (((Uint8*)teleflash->pixels)[y * teleflash->pitch + x] != 0) flash_frame0_empty = 0;
      SDL_UnlockSurface(teleflash);
    }
  }
  return teleflash;
}

void DrawHiddenMarker(int x, int y) {
  if (!hidden_marker) return;
  int sx = x - scroll_x - 24, sy = y - scroll_y - 24;
  // Markers of far-away monsters would be clipped away whole: skip the blit.
  if (sx >= SCREEN_W || sy >= SCREEN_H || sx + hidden_marker->w <= 0 || sy + hidden_marker->h <= 0) return;
  BlitWhole(hidden_marker, sx, sy);
}

void DrawMonster(Monster* m) {
  if (m->delete_me) return;
  SDL_Surface* sheet = m->sprite;
  int F = 0, H = 0;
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
      int L = F * s / 20;
      int shift = (F - L) / 2;
      src_x += shift;
      src_y += shift;
      dx += shift;
      dy += shift;
      side = L;
    }
    BlitImage(sheet, src_x, src_y, side, side, dx, dy);
    if (m->timer % 8 == 1 && !paused && F > 0 && sheet->w > 0) m->frame_x = (m->frame_x + F) % sheet->w;
    int mx = m->x - F / 2 - scroll_x - (128 - F) / 2, my = m->y - F / 2 - scroll_y - (128 - F) / 2;
    if (m->resist <= circuit_charge) BlitOpaque(reticle, &reticle_box, mx, my);
    int px = m->x - player_x, py = m->y - player_y, v = px * px + py * py;
    // A root below an integer radius is one whose whole part is.
    if (v >= 0 ? FastRoot(v) < circuit_radius : FastSqrt((float)v) < circuit_radius)
      BlitOpaque(inrange, &inrange_box, mx, my);
  }
  if (m->delay <= 23) {
    SDL_Surface* flash = FlashImage();
    if (m->delay / 3 > 0 || !flash_frame0_empty)
      BlitImage(flash, 48 * (m->delay / 3), 0, 48, 48, m->x - scroll_x - 24, m->y - scroll_y - 24);
  }
}

// The frame of the gem image a crystal shows now: its size class's row of four, by its
// animation step.
static int GemFrame(const Gem* g) {
  const int size_class = g->value > 4 ? 0 : g->value >= 2 ? 1 : 2;
  return g->anim % 4 + 4 * size_class;
}

void DrawGem(Gem* g) {
  if (g->delete_me) return;
  int x = g->x - scroll_x, y = g->y - scroll_y;
  if (g->value != HEART_VALUE) {
    BlitImage(GemImage(), 8 * GemFrame(g), 0, 8, 8, x - 4, y - 4);
  } else {
    int m = (PlatformTicks() / 300) % 2 ? 255 : 0;
    DrawRing(x, y, 6, ((Rand() % 64) ^ m) & 255);
    int colour = (((Rand() % 56) - 56) ^ m) & 255;
    DrawText(x - 4, y - 4, "\x03", colour);
  }
  g->anim += 1;
}

// Rings of a shot: outer radius and colour, then inner.
static void Rings(int x, int y, int r1, int c1, int r2, int c2) {
  DrawRing(x, y, r1, c1 & 255);
  DrawRing(x, y, r2, c2 & 255);
}

// The walk of a beam's ray as the hit ray takes it, its points on the screen; it ends
// at a solid cell, at the raised shield or at the player's centre. The buffers hold any
// walk the step bound allows (a ray stays inside one room: a few hundred points).
// Each buffer is an object of its own: the walk's loop then keeps a pointer for each
// (one object would have the compiler derive one from the other, an instruction more
// per point on the console).
struct DemonWalkPoints {
  int v[RAY_STEPS] = {};
};
static DemonWalkPoints demon_walk_x_scratch, demon_walk_y_scratch;
static int (&walk_x)[RAY_STEPS] = demon_walk_x_scratch.v;
static int (&walk_y)[RAY_STEPS] = demon_walk_y_scratch.v;
// FillWalkSquares: the points in the order of growing y, and before each the count of
// gaps behind it.
static DemonWalkPoints demon_sorted_x_scratch, demon_sorted_y_scratch, demon_gaps_scratch;
struct DemonDrawScratch {
  // Whether two neighbouring points of the last walk stand more than 2 columns apart.
  int walk_wide_step = 0;
  // The crystals' painter: per 8x8 tile of the clip rectangle (row by row), the pixels
  // already painted by a crystal later in the list, bit c of byte r for column c of row r.
  std::vector<uint64_t> gem_cover;
  // Each frame's pixels at each offset (s, t) within a tile on that tile, the next one
  // right, the next one down and the one diagonally, made for the frames' masks in
  // gem_frames (kept while the image's frames stay the same).
  uint64_t gem_frames[12] = {};
  int gem_pieces_made = 0;
  uint64_t gem_pieces[12][8][8][4] = {};
};
static DemonDrawScratch demon_draw_scratch;
static int& walk_wide_step = demon_draw_scratch.walk_wide_step;

// The shield's and the player's reach as squared distances, worked out on first use.
struct DemonDrawTables {
  int reach29 = -1, reach3 = -1;
};
static DemonDrawTables demon_draw_tables;

// Out of line: inlined into DrawShot, its loop had a register fewer on the console
// (0.4 M more instructions over the heavy scene's 41 frames).
static __attribute__((noinline)) int BeamWalk(const Shot* s, float dx, float dy) {
  if (demon_draw_tables.reach29 < 0) {
    demon_draw_tables.reach29 = SquaredReach(29);
    demon_draw_tables.reach3 = SquaredReach(3);
  }
  const int reach29 = demon_draw_tables.reach29, reach3 = demon_draw_tables.reach3;
  const int reach = (shield_level > 0 && shield_hp > 0) ? reach29 : reach3;
  const int pcx = PlayerCentreX(), pcy = PlayerCentreY();
  const int left = scroll_x, top = scroll_y;  // the stores below may not change them
  RayStepper px(s->x, dx), py(s->y, dy);
  int cell_x = INT_MIN, cell_y = 0, solid = 0;
  int n = 0, prev_x = 0, wide = 0;
  for (; n < RAY_STEPS; n++, px.Step(), py.Step()) {
    int cx = px.Cell(), cy = py.Cell();  // (int)(p / CELL), CELL = 32
    if (cx != cell_x || cy != cell_y) {
      cell_x = cx;
      cell_y = cy;
      solid = is_solid(tile_at(cx, cy));
    }
    if (solid) break;
    int ix = px.Trunc() - pcx, iy = py.Trunc() - pcy;
    if (ix * ix + iy * iy <= reach) break;
    int wx = px.TruncMinus(left);  // (int)(x - scroll_x)
    wide |= n > 0 && (wx - prev_x > 2 || prev_x - wx > 2);
    prev_x = wx;
    walk_x[n] = wx;
    walk_y[n] = py.TruncMinus(top);
  }
  walk_wide_step = wide;
  return n;
}

// Pixels lo..hi-1 of one row, clipped to the columns clip_lo..clip_hi-1.
static inline void Span(Uint8* line, int clip_lo, int clip_hi, Uint8 c, int lo, int hi) {
  if (lo < clip_lo) lo = clip_lo;
  if (hi > clip_hi) hi = clip_hi;
  if (lo < hi) FillBytes(line + lo, hi - lo, c);
}

// Squares of side S and one colour, top-left (walk point + o), at points 0..n-1 of the
// walk, painted as the rows of their union. A ray runs straight, so its points climb or
// fall steadily in each axis: the squares that cross one row are a run of consecutive
// points. Neighbouring points mostly lie at most 2 pixels apart (no more than S), so the
// run covers one span of the row, from its leftmost square to its rightmost. A float
// step that rounds past 2 pixels (near a power of two, or with a step just under 2)
// can set two neighbours 3 apart and leave a gap between 2-pixel squares; a run that
// holds such a pair is painted piece by piece.

static void FillWalkSquares(int n, int o, int S, int colour) {
  if (n <= 0 || !Screen) return;
  if (SDL_MUSTLOCK(Screen)) {
    for (int i = 0; i < n; i++) FillRect(walk_x[i] + o, walk_y[i] + o, S, S, colour);
    return;
  }
  // Points in the order of growing y, and before each the count of gaps behind it.
  int (&rx)[RAY_STEPS] = demon_sorted_x_scratch.v;
  int (&ry)[RAY_STEPS] = demon_sorted_y_scratch.v;
  int (&gaps)[RAY_STEPS] = demon_gaps_scratch.v;
  const int* wx = walk_x;
  const int* wy = walk_y;
  if (walk_y[n - 1] < walk_y[0]) {
    for (int k = 0; k < n; k++) {
      rx[k] = walk_x[n - 1 - k];
      ry[k] = walk_y[n - 1 - k];
    }
    wx = rx;
    wy = ry;
  }
  // Neighbours stand at most 3 apart, so only squares narrower than that can part,
  // and only on a walk with a wide step.
  const bool joined = S >= 3 || !walk_wide_step;
  int* g = gaps;
  if (!joined) {
    g[0] = 0;
    for (int k = 1; k < n; k++) g[k] = g[k - 1] + (abs(wx[k] - wx[k - 1]) > S);
  }
  const SDL_Rect& clip = Screen->clip_rect;
  const int clip_lo = clip.x, clip_hi = clip.x + clip.w;
  int top = wy[0] + o, bottom = wy[n - 1] + o + S;
  if (top < clip.y) top = clip.y;
  if (bottom > clip.y + clip.h) bottom = clip.y + clip.h;
  const Uint8 c = (Uint8)colour;
  Uint8* const pixels = (Uint8*)Screen->pixels;
  const int pitch = Screen->pitch;
  int first = 0, last = 0;
  if (joined) {
    for (int row = top; row < bottom; row++) {
      // Squares crossing the row: wy[k] + o <= row < wy[k] + o + S.
      while (first < n && wy[first] + o + S <= row) first++;
      while (last + 1 < n && wy[last + 1] + o <= row) last++;
      if (first > last) continue;
      int a = wx[first], b = wx[last];
      Span(pixels + row * pitch, clip_lo, clip_hi, c, (a < b ? a : b) + o, (a < b ? b : a) + o + S);
    }
    return;
  }
  for (int row = top; row < bottom; row++) {
    while (first < n && wy[first] + o + S <= row) first++;
    while (last + 1 < n && wy[last + 1] + o <= row) last++;
    if (first > last) continue;
    Uint8* line = pixels + row * pitch;
    if (g[last] == g[first]) {
      int a = wx[first], b = wx[last];
      Span(line, clip_lo, clip_hi, c, (a < b ? a : b) + o, (a < b ? b : a) + o + S);
      continue;
    }
    // Columns run one way too: join touching squares, paint each piece.
    int lo = wx[first] + o, hi = lo + S;
    for (int k = first + 1; k <= last; k++) {
      int a = wx[k] + o;
      if (a <= hi && a + S >= lo) {
        if (a < lo) lo = a;
        if (a + S > hi) hi = a + S;
      } else {
        Span(line, clip_lo, clip_hi, c, lo, hi);
        lo = a;
        hi = a + S;
      }
    }
    Span(line, clip_lo, clip_hi, c, lo, hi);
  }
}

// A burning beam's squares along the walk, each with its spark.
template <class Painter>
static void BurningSquares(const Painter& paint, int n, int p) {
  const Modulus spark(256 - p);  // 56 <= 256 - p <= 256
  for (int i = 0; i < n; i++) {
    int qx = walk_x[i], qy = walk_y[i];
    paint.Fill(qx - 2, qy - 2, 6, 6, (Uint8)(255 - p));
    int ox = Rand() % 12;
    ox -= Rand() % 12;
    int oy = Rand() % 12;
    oy -= Rand() % 12;
    paint.Fill(qx + ox, qy + oy, 2, 2, (Uint8)spark.Of((uint32_t)Rand()));
  }
}

static void DrawBeam(Shot* s) {
  if (s->age > s->beam_start + s->beam_length) return;
  float dx = TableCos(s->angle) * 2.0f, dy = TableSin(s->angle) * 2.0f;
  int n = BeamWalk(s, dx, dy);
  int bx = (int)(s->x - scroll_x), by = (int)(s->y - scroll_y);
  // Two steps short of the end point.
  int exs, eys;
  if (n >= 2) {
    exs = walk_x[n - 2];
    eys = walk_y[n - 2];
  } else {
    exs = (int)(s->x + dx * (n - 2) - scroll_x);
    eys = (int)(s->y + dy * (n - 2) - scroll_y);
  }
  if (s->age <= s->beam_start) {
    int p = 150 * s->age / (s->beam_start + 1), c = p + 80;
    FillWalkSquares(n, -1, 4, c / 2);
    DrawRing(bx, by, 5, (int)((p + 335) / 2.4) & 255);
    DrawRing(exs, eys, 4, (c / 2) & 255);
    FillWalkSquares(n, 0, 2, c);
    DrawRing(bx, by, 3, ((p + 335) / 2) & 255);
    DrawRing(exs, eys, 2, c & 255);
    return;
  }
  int p = 200 * (s->age - s->beam_start) / (s->beam_length + 1), e = 2 * (255 - p) / 3;
  FillWalkSquares(n, -3, 8, e);
  DrawRing(bx, by, 9, (int)((510 - p) / 2.4) & 255);
  DrawRing(exs, eys, 8, e & 255);
  // The walk runs one way in each axis: its box is that of its ends. Squares reach 2
  // before and 4 after a point, sparks 11 before and 13 after.
  const int last = n > 0 ? n - 1 : 0;
  const int x0 = Min(walk_x[0], walk_x[last]), x1 = walk_x[0] + walk_x[last] - x0;
  const int y0 = Min(walk_y[0], walk_y[last]), y1 = walk_y[0] + walk_y[last] - y0;
  ClipFree inside;
  if (n > 0 && inside.Covers(x0 - 11, y0 - 11, x1 + 13, y1 + 13))
    BurningSquares(inside, n, p);
  else if (ClipFree::Misses(x0 - 11, y0 - 11, x1 + 13, y1 + 13))
    BurningSquares(Unseen(), n, p);  // the sparks' draws all the same
  else
    BurningSquares(Clipped(), n, p);
  DrawRing(bx, by, 7, ((510 - p) / 2) & 255);
  DrawRing(exs, eys, 6, (255 - p) & 255);
}

// A streak's squares at its points: first the outline, then the core.
template <class Painter>
static void StreakSquares(const Painter& paint, const int* qx, const int* qy) {
  for (int i = 0; i < 40; i++) {
    int C = i < 11 ? i / 2 : (40 - i) / 7;
    paint.Fill(qx[i] - C - 2, qy[i] - C - 2, 2 * C + 4, 2 * C + 4, 200);
  }
  for (int i = 0; i < 40; i++) {
    int C = i < 11 ? i / 2 : (40 - i) / 7;
    paint.Fill(qx[i] - C, qy[i] - C, 2 * C, 2 * C, 255);
  }
}

// The streak of a kind-4 shot: from just ahead of it to 80 pixels behind.
static void DrawStreak(const Shot* s) {
  float c = TableCos(s->angle), sn = TableSin(s->angle);
  float hx = s->x + 2 * c - scroll_x, hy = s->y + 2 * sn - scroll_y;
  float tx = s->x - 80 * c - scroll_x, ty = s->y - 80 * sn - scroll_y;
  int qx[STREAK_POINTS], qy[STREAK_POINTS];
  StreakPoints(hx, tx - hx, qx);  // (int)(hx + (tx - hx) * i / 39)
  StreakPoints(hy, ty - hy, qy);
  // The points run one way in each axis: the squares' box is within the ends' box and
  // the largest square's reach (7).
  const int x0 = Min(qx[0], qx[39]), x1 = qx[0] + qx[39] - x0;
  const int y0 = Min(qy[0], qy[39]), y1 = qy[0] + qy[39] - y0;
  ClipFree inside;
  if (inside.Covers(x0 - 7, y0 - 7, x1 + 7, y1 + 7))
    StreakSquares(inside, qx, qy);
  else if (!ClipFree::Misses(x0 - 7, y0 - 7, x1 + 7, y1 + 7))
    StreakSquares(Clipped(), qx, qy);
}

void DrawShot(Shot* s) {
  int sx = TruncFloat(s->x - scroll_x), sy = TruncFloat(s->y - scroll_y);
  int d = s->dying;
  int blink = s->age % 8 > 3;
  switch (s->type) {
    case SHOT_STRAIGHT:
      if (d > 0)
        Rings(sx, sy, d / 2 + 6, 10 * d, d / 2 + 3, 255 - 10 * d);
      else if (blink)
        Rings(sx, sy, 6, 255, 4, 0);
      else
        Rings(sx, sy, 6, 0, 4, 255);
      break;
    case SHOT_SHEDDING:
      if (d > 0)
        Rings(sx, sy, d + 4, 10 * d, d + 2, 255 - 10 * d);
      else
        BlitImage(StarImage(0), 32 * (s->age % 8), 0, 32, 32, sx - 16, sy - 16);
      break;
    case SHOT_BEAM: DrawBeam(s); break;
    case SHOT_REAIMING:
      if (d > 0)
        Rings(sx, sy, d / 2 + 4, 10 * d, d / 2 + 2, 255 - 10 * d);
      else
        BlitImage(StarImage(1), 16 * (s->age % 8), 0, 16, 16, sx - 8, sy - 8);
      break;
    case SHOT_STREAK:
      if (d > 0) {
        DrawRingFast(sx, sy, 2 * d + 1, (int)(1.75 * d - 1), 230);
        DrawRingFast(sx, sy, 2 * d, (int)(1.75 * d), 255);
      } else {
        DrawStreak(s);
      }
      break;
    case SHOT_SPLITTING:
      if (d > 0) {
        int f = d / 5 + 4, m = d / 5 + 2;
        Fill(sx - f, sy - f, f, f, 10 * d);
        Fill(sx - m, sy - m, m, m, 255 - 10 * d);
      } else if (s->age % 8 < 4) {
        Fill(sx - 1, sy - 1, 4, 4, 0);
        Fill(sx, sy, 2, 2, 255);
      } else {
        Fill(sx - 1, sy - 1, 4, 4, 255);
        Fill(sx, sy, 2, 2, 0);
      }
      break;
    case SHOT_CARRIER:
      if (d > 0)
        Rings(sx, sy, d + 4, 255 - 10 * d, d + 2, 10 * d);
      else
        BlitImage(StarImage(2), 32 * (s->age % 8), 0, 32, 32, sx - 16, sy - 16);
      break;
    case SHOT_HOMING:
      if (blink)
        Rings(sx, sy, 8, 255, 5, 0);
      else
        Rings(sx, sy, 8, 0, 5, 255);
      break;
    case SHOT_BEAM_LEAVING:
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

// From this many crystals in the room on, they are painted last to first (below it the
// painter's set-up costs more than the blits it saves).
#define GEM_PAINTER_MIN 64

static int CrystalShown(const Gem* g, int room) {
  return g->room == room && !g->delete_me && g->value != HEART_VALUE;
}

// Bytes of a word, each with bit pattern b.
static inline uint64_t EachByte(unsigned b) { return 0x0101010101010101ull * (b & 0xFF); }

// The fresh pixels of one tile: bit c of byte r is pixel (c, r) of the tile at `to`,
// taken from `from` + r * from_pitch + c.
static inline void PaintFresh(uint64_t fresh, Uint8* to, int pitch, const Uint8* from, int from_pitch) {
  for (; fresh; fresh >>= 8, to += pitch, from += from_pitch)
    for (unsigned row = (unsigned)fresh & 0xFF; row; row &= row - 1) {
      int c = __builtin_ctz(row);
      to[c] = from[c];
    }
}

// The pieces of the frames' masks on the tiles, for each offset of a frame in its tile.
static void MakePieces(const uint64_t* frames) {
  DemonDrawScratch& d = demon_draw_scratch;
  memcpy(d.gem_frames, frames, sizeof d.gem_frames);
  d.gem_pieces_made = 1;
  for (int f = 0; f < 12; f++)
    for (int s = 0; s < 8; s++) {
      // The columns on the tile and the next right, then their rows on the tile and the
      // next down (a shift by 64 would be undefined).
      const uint64_t col[2] = {(frames[f] << s) & EachByte(0xFFu << s), (frames[f] >> (8 - s)) & EachByte(0xFFu >> (8 - s))};
      for (int t = 0; t < 8; t++)
        for (int k = 0; k < 4; k++) {
          const uint64_t c = col[k & 1];
          d.gem_pieces[f][t][s][k] = k < 2 ? c << (8 * t) : (c >> 1) >> (63 - 8 * t);
        }
    }
}

// The crystals of the room's list from `tail` back to its head, painted as the blits in
// list order would leave them: each pixel is that of the last crystal opaque there, so
// going backwards a crystal lays down only the pixels no later one has covered, and
// one lying on covered tiles costs a few tests. Every crystal's anim steps as DrawGem's.
// False (nothing done) when the blits would not copy the gem image index for index.
static bool PaintCrystalsBackwards(Gem* tail, int room) {
  SDL_Surface* image = GemImage();
  uint64_t frames[12];
  if (!KeyedFrameMasks(image, 0, 12, frames)) return false;
  DemonDrawScratch& d = demon_draw_scratch;
  if (!d.gem_pieces_made || memcmp(d.gem_frames, frames, sizeof frames) != 0) MakePieces(frames);
  const SDL_Rect& clip = Screen->clip_rect;
  const int cx0 = clip.x, cy0 = clip.y, cw = clip.w, ch = clip.h;
  const int tw = (cw + 7) >> 3, th = (ch + 7) >> 3;
  std::vector<uint64_t>& cover = demon_draw_scratch.gem_cover;
  cover.assign((size_t)tw * th, 0);
  // The pixels of the last column and row of tiles beyond the clip count as covered.
  if (cw & 7)
    for (int ty = 0; ty < th; ty++) cover[(size_t)ty * tw + tw - 1] |= EachByte(0xFFu << (cw & 7));
  if (ch & 7)
    for (int tx = 0; tx < tw; tx++) cover[(size_t)(th - 1) * tw + tx] |= ~0ull << (8 * (ch & 7));
  Uint8* const screen = (Uint8*)Screen->pixels;
  const int pitch = Screen->pitch, ipitch = image->pitch;
  const Uint8* const art = (const Uint8*)image->pixels;
  const int left = scroll_x, top = scroll_y;
  for (Gem* g = tail; g; g = GemPrevInRoom(g)) {
    if (!CrystalShown(g, room)) continue;
    const int f = GemFrame(g);
    g->anim += 1;
    // The frame's top-left as the blit takes it, from the clip's corner.
    const int dx = (Sint16)(g->x - left - 4) - cx0, dy = (Sint16)(g->y - top - 4) - cy0;
    if (dx <= -8 || dy <= -8 || dx >= cw || dy >= ch) continue;
    const int tx = (dx + 8) / 8 - 1, ty = (dy + 8) / 8 - 1;
    const uint64_t* piece = d.gem_pieces[f][dy & 7][dx & 7];
    if (tx >= 0 && ty >= 0 && tx + 1 < tw && ty + 1 < th) {
      // Within the tiles: nothing to paint where every piece is covered.
      const uint64_t* c = &cover[(size_t)ty * tw + tx];
      if (!((piece[0] & ~c[0]) | (piece[1] & ~c[1]) | (piece[2] & ~c[tw]) | (piece[3] & ~c[tw + 1]))) continue;
    }
    for (int k = 0; k < 4; k++) {
      const int TX = tx + (k & 1), TY = ty + (k >> 1);
      if (TX < 0 || TX >= tw || TY < 0 || TY >= th) continue;
      uint64_t& cov = cover[(size_t)TY * tw + TX];
      const uint64_t fresh = piece[k] & ~cov;
      if (!fresh) continue;
      cov |= fresh;
      // Tile pixel (0, 0) is frame pixel (8 TX - dx, 8 TY - dy).
      PaintFresh(fresh, screen + (cy0 + 8 * TY) * pitch + cx0 + 8 * TX, pitch,
                 art + (8 * TY - dy) * ipitch + 8 * f + 8 * TX - dx, ipitch);
    }
  }
  return true;
}

// The crystals of the player's room, in list order.
static void DrawCrystals(int room) {
  int n = 0;
  Gem* g = room_gems[room];
  for (; g && n < GEM_PAINTER_MIN; g = GemNextInRoom(g)) n += CrystalShown(g, room);
  if (n >= GEM_PAINTER_MIN) {
    Gem* tail = g ? g : room_gems[room];
    for (Gem* next; tail && (next = GemNextInRoom(tail));) tail = next;
    if (PaintCrystalsBackwards(tail, room)) return;
  }
  for (g = room_gems[room]; g; g = GemNextInRoom(g))
    if (CrystalShown(g, room)) DrawGem(g);
}

void DrawEntities() {
  Room* here = (current_room >= 0 && current_room < MAX_ROOMS) ? &rooms[current_room] : nullptr;
  if (here && here->kind != ROOM_BOSS && here->kind != ROOM_ARTIFACT) {
    // Crystals first, hearts on top.
    DrawCrystals(current_room);
    for (Gem* g = room_gems[current_room]; g; g = GemNextInRoom(g))
      if (g->room == current_room && !g->delete_me && g->value == HEART_VALUE) DrawGem(g);
  }
  for (Monster* m = active_monsters; m; m = m->next_active)
    if (!m->delete_me && m->room == current_room && m->type != MONSTER_INVISIBLE) DrawMonster(m);
  if (artifacts[ART_MONOCLE]) {
    for (Monster* m = active_monsters; m; m = m->next_active)
      if (!m->delete_me && (m->room != current_room || m->type == MONSTER_INVISIBLE)) DrawHiddenMarker(m->x, m->y);
    if (!artifacts[ART_CURSED_SEAL]) {
      for (GridNode* n = GridCell(scroll_x, scroll_y); n; n = n->next) {
        Monster* m = n->monster;
        if (m->delete_me || m->active) continue;
        if (m->room == current_room && m->type != MONSTER_INVISIBLE) continue;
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
