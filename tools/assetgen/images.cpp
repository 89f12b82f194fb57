// The images of dat/i: the drawing kit shared by the themes, and the list of files.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>

#include "assetgen.h"
#include "images_kit.h"

namespace art {

// The number in each row is -1, 0 or 255, the three cases that Export tells apart in its key.
const ImageEntry IMAGE_FILES[] = {
    {"ostrel.png", -1},       {"title.png", -1},        {"icon.png", -1},
    {"tileset.png", -1},      {"player.png", 0},        {"meter.png", 0},
    {"artifacts.png", 0},     {"agate.png", 0},         {"mons1.png", 255},
    {"mons2.png", 255},       {"mons3.png", 255},       {"mons4.png", 255},
    {"mons5.png", 255},       {"mons6.png", 255},       {"mons7.png", 255},
    {"mons8.png", 255},       {"mons9.png", 255},       {"mons10.png", 255},
    {"reticle.png", 255},     {"inrange.png", 255},     {"hidden_monster.png", 255},
    {"teleflash.png", 0},     {"gem.png", 255},         {"star1.png", 255},
    {"star2.png", 255},       {"star3.png", 255},       {"boss_icon.png", -1},
    {"boss1.png", 255},       {"boss2.png", 255},       {"boss3.png", 0},
    {"boss4.png", 0},         {"wuss_ending.png", -1},  {"automap.png", -1},
    {"circuits_1.png", -1},   {"stream.png", 0},        {"glitter.png", 0},
    {"fin.png", -1},          {"theend.png", -1},       {"true_end.png", -1},
};
const int IMAGE_FILE_COUNT = (int)(sizeof(IMAGE_FILES) / sizeof(IMAGE_FILES[0]));

float Canvas::Get(int x, int y) const {
  // On an empty canvas the clamping below would give index -1, so this returns first. Elsewhere a
  // position outside reads the nearest edge pixel, and an undrawn pixel gives whatever value it
  // holds.
  if (w <= 0 || h <= 0) return 0;
  x = x < 0 ? 0 : (x >= w ? w - 1 : x);
  y = y < 0 ? 0 : (y >= h ? h - 1 : y);
  return v[x + (size_t)y * w];
}

// Overwrites without blending and sets the drawn flag along with the value; Mix and Export go by
// that flag.
void Canvas::Put(int x, int y, float value) {
  if (!In(x, y)) return;
  size_t i = x + (size_t)y * w;
  v[i] = value;
  on[i] = 1;
}

// Blends by coverage a: 200 at 0.25 over a drawn 100 gives 125. An undrawn pixel has nothing to
// blend with, so it takes the full value from a coverage of 0.5 on and stays undrawn below that.
// This keeps half-covered edge colours out of the background.
void Canvas::Mix(int x, int y, float value, float a) {
  if (!In(x, y) || a <= 0) return;
  size_t i = x + (size_t)y * w;
  // More than full coverage would push the result past the new value.
  if (a > 1) a = 1;
  if (!on[i]) {
    if (a >= 0.5f) {
      v[i] = value;
      on[i] = 1;
    }
    return;
  }
  v[i] += (value - v[i]) * a;
}

void Canvas::Erase(int x, int y) {
  if (!In(x, y)) return;
  // Only the flag is cleared. The old value stays, so Get still returns it and Export still writes
  // it when the key is negative.
  on[x + (size_t)y * w] = 0;
}

// Builds a fresh generator from the arguments for each call and keeps no state, so the result does
// not depend on the order in which pixels are drawn. The differing multipliers keep swapped
// coordinates such as (1,2) and (2,1) apart. Changing a constant or the number of discarded draws
// changes the noise built on this.
uint32_t Hash(int x, int y, uint32_t seed) {
  AssetRandom r(seed * 0x9E3779B1u ^ (uint32_t)x * 0x85EBCA77u ^ (uint32_t)y * 0xC2B2AE3Du ^ 0x27d4eb2fu);
  r.Next();
  r.Next();
  return r.Next();
}

// The shift leaves 24 bits and 16777216 is 2 to the 24th, so a float holds the result exactly and
// it stays below 1.
float HashUnit(int x, int y, uint32_t seed) { return (Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

static int Wrap(int a, int period) {
  if (period <= 0) return a;
  // The remainder of a negative number is negative in C++, so -1 with period 8 gives -1 and is
  // moved up to 7. A period of 0 or less means no repeat.
  a %= period;
  return a < 0 ? a + period : a;
}

// Blends the random values at the four whole-number corners around the point. With a positive
// period the corners wrap, so the pattern at x = period continues the one at x = 0 without a seam.
float ValueNoise(float x, float y, int period, uint32_t seed) {
  // floorf rather than a plain cast, which would round towards zero: -0.25 must fall in cell -1
  // with fraction 0.75.
  float fx = floorf(x), fy = floorf(y);
  int ix = (int)fx, iy = (int)fy;
  float tx = x - fx, ty = y - fy;
  // Eases the fractions so the slope is zero at the corners; straight blending would show creases
  // along the cell lines.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = HashUnit(Wrap(ix, period), Wrap(iy, period), seed);
  float b = HashUnit(Wrap(ix + 1, period), Wrap(iy, period), seed);
  float c = HashUnit(Wrap(ix, period), Wrap(iy + 1, period), seed);
  float d = HashUnit(Wrap(ix + 1, period), Wrap(iy + 1, period), seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Adds layers of noise, each twice as fine and half as strong as the one before. Needs at least
// one octave, as the sum is divided by the total strength.
float Fbm(float x, float y, int octaves, int period, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; o++) {
    sum += ValueNoise(x, y, period, seed + 977u * o) * amp;
    norm += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    // The coordinates have doubled, so the period must double too, or the finer layers would
    // repeat within the tile.
    if (period > 0) period *= 2;
  }
  // Three octaves add up to 0.5 + 0.25 + 0.125 = 0.875; dividing by that brings the result back to
  // the range 0 to 1.
  return sum / norm;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Eased step from 0 at e0 to 1 at e1: Smooth(2, 6, 3) has t = 0.25 and gives about 0.156. With e0
// above e1 the step falls instead; the two must differ.
float Smooth(float e0, float e1, float x) {
  float t = Clamp((x - e0) / (e1 - e0), 0, 1);
  return t * t * (3 - 2 * t);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // Finds the nearest point along the segment, 0 at a and 1 at b, clamped so the ends are not
  // passed. A segment of no length uses a itself, which makes a capsule with equal ends a disc.
  float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = Clamp(t, 0, 1);
  float qx = ax + t * dx - px, qy = ay + t * dy - py;
  return sqrtf(qx * qx + qy * qy);
}

// Treats the offset from the centre as a point on a ball and lights it from the upper left front.
// The centre gives 0.66 and the side turned away clamps to 0; r must not be zero.
float SphereLight(float dx, float dy, float r) {
  float nx = dx / r, ny = dy / r;
  float d2 = nx * nx + ny * ny;
  // Points outside the ball are treated as lying on its rim, which avoids the root of a negative
  // number.
  if (d2 > 1) d2 = 1;
  float nz = sqrtf(1 - d2);
  const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
  return Clamp(nx * lx + ny * ly + nz * lz, 0, 1);
}

// The shapes with soft edges all end here. The bounds are inclusive and clipped to the canvas,
// both fields are asked at pixel centres in canvas coordinates, and the value is computed only
// where there is coverage.
void Paint(Canvas& c, int x0, int y0, int x1, int y1, const Field& coverage, const Field& value) {
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > c.w - 1) x1 = c.w - 1;
  if (y1 > c.h - 1) y1 = c.h - 1;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      float a = coverage(x + 0.5f, y + 0.5f);
      if (a > 0) c.Mix(x, y, value(x + 0.5f, y + 0.5f), a);
    }
}

void Rect(Canvas& c, int x, int y, int w, int h, float value) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) c.Put(i, j, value);
}

// Uses Put, so unlike the shapes drawn through Paint it replaces what is there, with hard edges.
void RectField(Canvas& c, int x, int y, int w, int h, const Field& value) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) c.Put(i, j, value(i + 0.5f, j + 0.5f));
}

void DiscField(Canvas& c, float cx, float cy, float r, const Field& value) {
  Paint(
      c, (int)floorf(cx - r - 1), (int)floorf(cy - r - 1), (int)ceilf(cx + r + 1), (int)ceilf(cy + r + 1),
      [=](float x, float y) {
        float d = sqrtf((x - cx) * (x - cx) + (y - cy) * (y - cy));
        // The edge is a ramp one pixel wide: full coverage up to r - 0.5, half at r, none from r +
        // 0.5. The extra pixel in the bounds leaves room for it.
        return Clamp(r - d + 0.5f, 0, 1);
      },
      value);
}

void Disc(Canvas& c, float cx, float cy, float r, float value) { DiscField(c, cx, cy, r, Const(value)); }

void Ring(Canvas& c, float cx, float cy, float r_out, float r_in, float value) {
  Paint(
      c, (int)floorf(cx - r_out - 1), (int)floorf(cy - r_out - 1), (int)ceilf(cx + r_out + 1),
      (int)ceilf(cy + r_out + 1),
      [=](float x, float y) {
        float d = sqrtf((x - cx) * (x - cx) + (y - cy) * (y - cy));
        // Multiplies an outer and an inner ramp: with radii 10 and 8, distance 9 is fully covered,
        // while 10 and 8 are each half covered.
        return Clamp(r_out - d + 0.5f, 0, 1) * Clamp(d - r_in + 0.5f, 0, 1);
      },
      Const(value));
}

// A positive angle turns the shape clockwise on the screen, because y grows downwards. Both radii
// must be above zero. The bounds use the larger radius, so they hold at each angle.
void Ellipse(Canvas& c, float cx, float cy, float rx, float ry, float angle, const Field& value) {
  float ca = cosf(angle), sa = sinf(angle);
  float r = rx > ry ? rx : ry;
  float m = rx < ry ? rx : ry;
  Paint(
      c, (int)floorf(cx - r - 1), (int)floorf(cy - r - 1), (int)ceilf(cx + r + 1), (int)ceilf(cy + r + 1),
      [=](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float u = (dx * ca + dy * sa) / rx, w = (-dx * sa + dy * ca) / ry;
        // Turns the distance on the unit circle back into pixels with the smaller radius. The soft
        // edge is one pixel wide on the short axis and wider towards the long ends.
        float d = (sqrtf(u * u + w * w) - 1) * m;
        return Clamp(0.5f - d, 0, 1);
      },
      value);
}

void CapsuleField(Canvas& c, float ax, float ay, float bx, float by, float r, const Field& value) {
  float x0 = (ax < bx ? ax : bx) - r - 1, x1 = (ax > bx ? ax : bx) + r + 1;
  float y0 = (ay < by ? ay : by) - r - 1, y1 = (ay > by ? ay : by) + r + 1;
  Paint(
      c, (int)floorf(x0), (int)floorf(y0), (int)ceilf(x1), (int)ceilf(y1),
      [=](float x, float y) { return Clamp(r - SegmentDistance(x, y, ax, ay, bx, by) + 0.5f, 0, 1); },
      value);
}

void Capsule(Canvas& c, float ax, float ay, float bx, float by, float r, float value) {
  CapsuleField(c, ax, ay, bx, by, r, Const(value));
}

// Even-odd test: each edge crossed to the right of the point flips the answer, so areas where the
// outline overlaps itself twice count as outside. The loop starts with j at the last point, which
// closes the polygon.
static bool Inside(const std::vector<Pt>& p, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // Comparing both ends with the same '>' counts a shared corner once and skips level edges, so
    // the division below never has a zero height.
    if ((p[i].y > y) != (p[j].y > y) &&
        x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  }
  return in;
}

void PolygonField(Canvas& c, const std::vector<Pt>& pts, const Field& value) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const Pt& p : pts) {
    x0 = fminf(x0, p.x);
    x1 = fmaxf(x1, p.x);
    y0 = fminf(y0, p.y);
    y1 = fmaxf(y1, p.y);
  }
  Paint(
      c, (int)floorf(x0) - 1, (int)floorf(y0) - 1, (int)ceilf(x1) + 1, (int)ceilf(y1) + 1,
      [&pts](float x, float y) {
        int n = 0;
        // Tests 16 points per pixel, at offsets -0.375, -0.125, 0.125 and 0.375 from its centre
        // both ways. With 8 inside the coverage is 0.5, just enough for Mix to draw on an undrawn
        // pixel.
        for (int j = 0; j < 4; j++)
          for (int i = 0; i < 4; i++) n += Inside(pts, x - 0.375f + 0.25f * i, y - 0.375f + 0.25f * j);
        return n / 16.0f;
      },
      value);
}

void Polygon(Canvas& c, const std::vector<Pt>& pts, float value) { PolygonField(c, pts, Const(value)); }

// Each piece is its own capsule, so the round ends overlap and fill the joints. A single point
// draws nothing.
void Polyline(Canvas& c, const std::vector<Pt>& pts, float r, float value) {
  for (size_t i = 1; i < pts.size(); i++) Capsule(c, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, r, value);
}

void Outline(Canvas& c, int x, int y, int w, int h, float value, bool diagonals) {
  // The marks are collected before anything is drawn; otherwise new outline pixels would count as
  // part of the shape and the outline would keep growing.
  std::vector<uint8_t> mark((size_t)w * h, 0);
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      int px = x + i, py = y + j;
      if (c.On(px, py)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; dy++)
        for (int dx = -1; dx <= 1 && !near; dx++) {
          if (!dx && !dy) continue;
          if (!diagonals && dx && dy) continue;
          int qx = px + dx, qy = py + dy;
          // Neighbours outside the rectangle are ignored, so a picture next to it on the same
          // sheet does not cause an outline here.
          if (qx < x || qy < y || qx >= x + w || qy >= y + h) continue;
          near = c.On(qx, qy);
        }
      mark[i + (size_t)j * w] = near;
    }
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      if (mark[i + (size_t)j * w]) c.Put(x + i, y + j, value);
}

void CloseHoles(Canvas& c, int x, int y, int w, int h, float value, int max_size) {
  // label the undrawn regions; a region touching the border stays open
  std::vector<int> seen((size_t)w * h, 0);
  std::vector<int> stack, cells;
  for (int j0 = 0; j0 < h; j0++)
    for (int i0 = 0; i0 < w; i0++) {
      if (seen[i0 + (size_t)j0 * w] || c.On(x + i0, y + j0)) continue;
      // Cells are marked when they are put on the stack, so each one enters it only once.
      seen[i0 + (size_t)j0 * w] = 1;
      stack.assign(1, i0 + j0 * w);
      cells.clear();
      bool border = false;
      while (!stack.empty()) {
        int k = stack.back();
        stack.pop_back();
        cells.push_back(k);
        int i = k % w, j = k / w;
        // The fill goes on after reaching the border, so the whole open region is marked and no
        // part of it is later taken for a closed hole.
        if (i == 0 || j == 0 || i == w - 1 || j == h - 1) border = true;
        // Only the four direct neighbours connect, so a drawn line that touches just at its
        // corners still encloses a hole.
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; d++) {
          int a = i + dx[d], b = j + dy[d];
          if (a < 0 || b < 0 || a >= w || b >= h || seen[a + (size_t)b * w] || c.On(x + a, y + b)) continue;
          seen[a + (size_t)b * w] = 1;
          stack.push_back(a + b * w);
        }
      }
      if (!border && (int)cells.size() <= max_size)
        for (int k : cells) c.Put(x + k % w, y + k / w, value);
    }
}

void BlitPart(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy) {
  // Only drawn pixels are copied; where the source is undrawn, the target keeps what it had.
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      if (src.On(sx + i, sy + j)) dst.Put(dx + i, dy + j, src.v[(sx + i) + (size_t)(sy + j) * src.w]);
}

void Blit(Canvas& dst, const Canvas& src, int dx, int dy) { BlitPart(dst, src, 0, 0, src.w, src.h, dx, dy); }

// --- Stroke font -------------------------------------------------------------------------
// Glyphs in a box 6 units high from the top of a digit (0) to the baseline (6); the
// x-height is at 2 and descenders reach 8. Paths: M x,y move; L x,y line; A cx,cy,r,a0,a1
// arc in degrees (counter-clockwise positive, 90 = up); E cx,cy,rx,ry ellipse; D x,y dot.
struct Glyph {
  char c;
  // Width in glyph units without the gap, which the text functions add.
  float advance;
  const char* path;
};

static const Glyph GLYPHS[] = {
    {'a', 4, "E2,4,2,2 M4,2 L4,6"},
    {'b', 4, "M0,0 L0,6 E2,4,2,2"},
    {'c', 4, "A2,4,2,45,315"},
    {'d', 4, "E2,4,2,2 M4,0 L4,6"},
    {'e', 4, "M0,4 L4,4 A2,4,2,0,315"},
    {'f', 3.2f, "M1.2,6 L1.2,1.5 A2.7,1.5,1.5,180,60 M0,2.5 L2.8,2.5"},
    {'g', 4, "E2,4,2,2 M4,2 L4,6.5 A2.5,6.5,1.5,0,-160"},
    {'h', 4, "M0,0 L0,6 M0,4 A2,4,2,180,0 L4,6"},
    {'i', 1.4f, "M0.7,2 L0.7,6 D0.7,0.5"},
    {'j', 2.6f, "M2,2 L2,7 A0.8,7,1.2,0,-150 D2,0.5"},
    {'k', 3.8f, "M0,0 L0,6 M3.5,2 L0,4.6 M1.3,3.8 L3.8,6"},
    {'l', 1.4f, "M0.7,0 L0.7,6"},
    {'m', 6, "M0,2 L0,6 M0,3.6 A1.5,3.6,1.5,180,0 L3,6 M3,3.6 A4.5,3.6,1.5,180,0 L6,6"},
    {'n', 4, "M0,2 L0,6 M0,4 A2,4,2,180,0 L4,6"},
    {'o', 4, "E2,4,2,2"},
    {'p', 4, "M0,2 L0,8 E2,4,2,2"},
    {'q', 4, "M4,2 L4,8 E2,4,2,2"},
    {'r', 3.2f, "M0,2 L0,6 M0,4 A2,4,2,180,60"},
    {'s', 3.8f, "M3.6,2.6 L2.8,2.05 L1.6,2.0 L0.6,2.5 L0.5,3.3 L1.3,3.9 L2.7,4.1 L3.5,4.7 L3.5,5.5 L2.5,6 L1.2,6 L0.3,5.4"},
    {'t', 3, "M1.2,0.5 L1.2,5 A2.2,5,1,180,270 L3,6 M0,2 L2.8,2"},
    {'u', 4, "M0,2 L0,4 A2,4,2,180,360 M4,2 L4,6"},
    {'v', 4, "M0,2 L2,6 L4,2"},
    {'w', 6, "M0,2 L1.5,6 L3,3 L4.5,6 L6,2"},
    {'x', 4, "M0,2 L4,6 M4,2 L0,6"},
    {'y', 4, "M0,2 L2,6 M4,2 L1,8"},
    {'z', 4, "M0,2 L4,2 L0,6 L4,6"},
    {'0', 4, "E2,3,2,3"},
    {'1', 3.4f, "M0.5,1.2 L1.8,0 L1.8,6"},
    {'2', 4, "M0.2,1.4 L1,0.3 L2.4,0 L3.6,0.7 L3.8,1.8 L3,3 L0,6 L4,6"},
    {'3', 4, "M0.2,0.6 L1.5,0 L3,0.2 L3.8,1.2 L3.4,2.4 L1.8,3 L3.4,3.6 L3.9,4.8 L3.2,5.8 L1.6,6 L0.2,5.4"},
    {'4', 4, "M3,6 L3,0 L0,4.2 L4,4.2"},
    {'5', 4, "M3.8,0 L0.5,0 L0.2,2.8 L1.8,2.4 L3.2,2.8 L3.9,4 L3.5,5.4 L2.2,6 L0.2,5.5"},
    {'6', 4, "M3.5,0.4 L2.2,0 L1,0.6 L0.2,2.2 L0.1,4 E2,4.2,1.9,1.8"},
    {'7', 4, "M0,0 L4,0 L1.5,6"},
    {'8', 4, "E2,1.5,1.6,1.5 E2,4.4,1.9,1.6"},
    {'9', 4, "E2,1.9,1.9,1.9 M3.9,1.9 L3.8,4 L3,5.5 L1.8,6 L0.5,5.7"},
    {'.', 1.2f, "D0.6,5.8"},
    {',', 1.2f, "M0.8,5.6 L0.2,7"},
    {'_', 4, "M0,6.9 L4,6.9"},
    {'-', 3, "M0.3,3.6 L2.7,3.6"},
    {'+', 4, "M0.3,3.5 L3.7,3.5 M2,1.8 L2,5.2"},
    {':', 1.2f, "D0.6,2.6 D0.6,5.8"},
    {'(', 2.2f, "A3,3,3,125,235"},
    {')', 2.2f, "A-0.8,3,3,55,-55"},
    {'/', 3, "M0,6.5 L3,-0.5"},
    {'!', 1.2f, "M0.6,0 L0.6,4.2 D0.6,5.8"},
    {'?', 3.6f, "M0.2,1 L1,0.1 L2.4,0 L3.4,0.8 L3.3,2 L1.8,3 L1.8,4.2 D1.8,5.8"},
    {'\'', 1.2f, "M0.6,0 L0.6,1.6"},
    {'*', 4, "M2,1 L2,5 M0.3,2 L3.7,4 M3.7,2 L0.3,4"},
    {' ', 2.4f, ""},
};

static const Glyph* FindGlyph(char ch) {
  // Capitals share the small letters' shapes, so the table has none. A character without a glyph
  // gives null, and the callers leave 3 units of room for it.
  if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
  for (const Glyph& g : GLYPHS)
    if (g.c == ch) return &g;
  return nullptr;
}

static const float LETTER_GAP = 1.3f;

// Expands a glyph path into polylines in glyph units.
static std::vector<std::vector<Pt>> GlyphStrokes(const Glyph& g) {
  std::vector<std::vector<Pt>> out;
  const char* p = g.path;
  Pt cur{0, 0};
  while (*p) {
    char cmd = *p;
    if (cmd == ' ') {
      p++;
      continue;
    }
    p++;
    float a[5] = {0, 0, 0, 0, 0};
    int n = cmd == 'A' ? 5 : (cmd == 'E' ? 4 : 2);
    for (int i = 0; i < n; i++) {
      // strtof moves p past the number it read, and the comma is skipped by hand.
      a[i] = strtof(p, (char**)&p);
      if (*p == ',') p++;
    }
    if (cmd == 'M') {
      cur = Pt{a[0], a[1]};
      out.push_back({cur});
    } else if (cmd == 'L') {
      if (out.empty()) out.push_back({cur});
      cur = Pt{a[0], a[1]};
      out.back().push_back(cur);
    } else if (cmd == 'D') {
      cur = Pt{a[0], a[1]};
      // StrokeText draws between pairs of points, so a lone point would not show; the second one
      // makes a tiny segment.
      out.push_back({cur, Pt{cur.x + 0.001f, cur.y}});
      out.push_back({});  // a dot ends its path
    } else if (cmd == 'A' || cmd == 'E') {
      float cx = a[0], cy = a[1], rx = a[2], ry = cmd == 'A' ? a[2] : a[3];
      float a0 = cmd == 'A' ? a[3] : 0, a1 = cmd == 'A' ? a[4] : 360;
      int steps = 24;
      std::vector<Pt> arc;
      for (int i = 0; i <= steps; i++) {
        float t = (a0 + (a1 - a0) * i / steps) * PI / 180;
        // The sine is subtracted because y grows downwards, which puts 90 degrees at the top.
        arc.push_back(Pt{cx + rx * cosf(t), cy - ry * sinf(t)});
      }
      // An arc that starts where the last path ended continues it, without repeating the shared
      // point. In 't' the stem ends at 1.2,5, the arc starts there and ends at 2.2,6, and the next
      // line goes on from that point. An ellipse always starts its own path.
      if (cmd == 'A' && !out.empty() && !out.back().empty()) {
        Pt last = out.back().back();
        if (fabsf(last.x - arc[0].x) < 0.05f && fabsf(last.y - arc[0].y) < 0.05f) {
          out.back().insert(out.back().end(), arc.begin() + 1, arc.end());
          cur = arc.back();
          continue;
        }
      }
      out.push_back(arc);
      cur = arc.back();
    }
  }
  return out;
}

// Must advance exactly as StrokeText does, or centred text moves off centre.
float StrokeTextWidth(const char* text, float size) {
  float u = size / 6, x = 0;
  for (const char* t = text; *t; t++) {
    const Glyph* g = FindGlyph(*t);
    x += ((g ? g->advance : 3) + LETTER_GAP) * u;
  }
  // The gap after the last character is taken off: "10" at size 6 gives 3.4 + 1.3 + 4 = 8.7. Empty
  // text gives 0.
  return x > 0 ? x - LETTER_GAP * u : 0;
}

void StrokeText(Canvas& c, const char* text, float x, float y, float size, float thick,
                const Field& value) {
  // The size is the height of a digit, so one unit is a sixth of it. y is the top of the digits:
  // at size 12 the baseline lies at y + 12 and descenders reach y + 16.
  float u = size / 6, r = thick / 2;
  for (const char* t = text; *t; t++) {
    const Glyph* g = FindGlyph(*t);
    if (!g) {
      x += (3 + LETTER_GAP) * u;
      continue;
    }
    for (const std::vector<Pt>& line : GlyphStrokes(*g)) {
      for (size_t i = 1; i < line.size(); i++) {
        float dot = (line.size() == 2 && fabsf(line[1].x - line[0].x) < 0.01f) ? 1.3f : 1;
        CapsuleField(c, x + line[i - 1].x * u, y + line[i - 1].y * u, x + line[i].x * u, y + line[i].y * u,
                     r * dot, value);
      }
    }
    x += (g->advance + LETTER_GAP) * u;
  }
}

void StrokeTextCentred(Canvas& c, const char* text, float cx, float y, float size, float thick,
                       const Field& value) {
  StrokeText(c, text, cx - StrokeTextWidth(text, size) / 2, y, size, thick, value);
}

// --- Files -------------------------------------------------------------------------------

IndexedImage Export(const Canvas& c, int key) {
  IndexedImage img;
  img.w = c.w;
  img.h = c.h;
  img.palette = GreyPalette();
  img.pixels.resize((size_t)c.w * c.h);
  for (size_t i = 0; i < img.pixels.size(); i++) {
    int p = (int)lroundf(Clamp(c.v[i], 0, 255));
    // With a key of 0 or 255, undrawn pixels get the key itself and drawn ones are moved off it,
    // 255 to 254 or 0 to 1, so that none is mistaken for background. With a negative key each
    // pixel keeps its own value, drawn or not.
    if (key >= 0 && !c.on[i]) {
      p = key;
    } else if (key == 255 && p > 254) {
      p = 254;
    } else if (key == 0 && p < 1) {
      p = 1;
    }
    img.pixels[i] = (uint8_t)p;
  }
  return img;
}

bool SaveImage(const std::string& dat, const char* name, const Canvas& c, int key) {
  return WritePng8(dat + "/i/" + name, Export(c, key));
}

}  // namespace art

bool GenerateImages(const std::string& dat) {
  // Stops at the first set that fails; the sets after it are not generated.
  return art::GenerateTitleImages(dat) && art::GenerateTileImages(dat) && art::GenerateSpriteImages(dat) &&
         art::GenerateMonsterImages(dat) && art::GenerateBossImages(dat) && art::GenerateEndingImages(dat);
}
