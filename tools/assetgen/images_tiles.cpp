// The tile set (one 32x32 cell per tile code, 57 cells in a row) and the background
// of the mini-map.
//
// Light comes from the upper left. Floors sit around index 80, wall tops around 150,
// the void between rooms near black, features bright: the dimmed copy of the set
// (128 + p/2) keeps the same order of brightness at half the contrast.
//
// The level-design codes are drawn as the room templates use them:
//   code  solid  picture
//    0    yes    stone pillar, square and plain
//    1    yes    broken pillar, a stump in its own rubble
//    2    yes    statue of a hooded guardian with a sword, on a plinth
//    3    yes    brazier, a lit fire bowl on an iron stand
//   33    no     carpet, a red runner with a gold border; its weave joins up with the
//                next carpet cell in every direction, so runners of any width read whole
//   34    yes    boulder
//   35    yes    rubble, a heap of fallen masonry
//   36    yes    crystal cluster growing from the floor
//   37    yes    black obelisk carved with glowing runes
//   43    no     iron grate over a dark drain
//   44    no     inlaid mosaic, the lines of a ritual circle
//   54    no     shallow water, a running stream
//   55    no     moss and short grass
//   56    no     sand and gravel of a stream bank
// Decorated walls: 45..48 carry a torch (bottom, top, right, left wall); 49, 51, 52 a
// carved slab with a glowing rune and 50 (top wall) a banner. The broken pillar,
// boulder, rubble and crystal cluster (1, 34..36) stand on grass: only the stream's
// template places them.
#include <math.h>

#include "images_kit.h"

namespace art {
namespace {

const int T = 32;

enum { SIDE_S, SIDE_N, SIDE_E, SIDE_W };  // which wall of its room: bottom, top, right, left

float Noise(int x, int y, uint32_t seed, float amount) { return (HashUnit(x & 31, y & 31, seed) - 0.5f) * 2 * amount; }

// --- Floors --------------------------------------------------------------------------------
// Four styles at the same brightness: square flags, basket weave, small tiles, irregular
// flags. Each repeats seamlessly with a period of 32; joints stay soft so the figures on
// top of them read first.

float FlagStones(int x, int y, int size, uint32_t seed) {
  int bx = x / size, by = y / size, lx = x % size, ly = y % size;
  if (lx == 0 || ly == 0) return 48 + Noise(x, y, seed + 1, 4);
  float v = 80 + (HashUnit(bx, by, seed) - 0.5f) * 16 + Noise(x, y, seed + 2, 5);
  if (lx == 1 || ly == 1) v += 12;
  if (lx == size - 1 || ly == size - 1) v -= 10;
  return v;
}

// Pavers laid in a basket weave: 16-pixel squares of two slabs each, lying across in one
// square and along in the next, so no course runs like the bricks of a wall.
float BasketWeave(int x, int y, uint32_t seed) {
  int bx = x / 16, by = y / 16;
  bool across = ((bx + by) & 1) == 0;
  int along = across ? y % 16 : x % 16, lengthwise = across ? x % 16 : y % 16;
  int slab = along / 8, la = along % 8;
  if (la == 0 || lengthwise == 0) return 60 + Noise(x, y, seed + 1, 3);
  float v = 78 + (HashUnit(bx * 2 + slab, by, seed) - 0.5f) * 10 + Noise(x, y, seed + 2, 4);
  if (la == 1 || lengthwise == 1) v += 6;
  if (la == 7 || lengthwise == 15) v -= 6;
  return v;
}

float SmallTiles(int x, int y, uint32_t seed) {
  int lx = x % 8, ly = y % 8;
  if (lx == 0 || ly == 0) return 52;
  float v = (((x / 8) + (y / 8)) & 1 ? 86 : 74) + Noise(x, y, seed, 4);
  if (lx == 1 || ly == 1) v += 8;
  if (lx == 7 || ly == 7) v -= 8;
  return v;
}

// Irregular flags: a wrapped Voronoi pattern of four large stones, thinly jointed.
float IrregularFlags(int x, int y, uint32_t seed) {
  float d1 = 1e9f, d2 = 1e9f;
  int best = 0;
  for (int k = 0; k < 4; k++) {
    float px = HashUnit(k, 0, seed) * T, py = HashUnit(k, 1, seed) * T;
    for (int oy = -1; oy <= 1; oy++)
      for (int ox = -1; ox <= 1; ox++) {
        float dx = x + 0.5f - (px + ox * T), dy = y + 0.5f - (py + oy * T);
        float d = sqrtf(dx * dx + dy * dy);
        if (d < d1) {
          d2 = d1;
          d1 = d;
          best = k;
        } else if (d < d2) {
          d2 = d;
        }
      }
  }
  float edge = d2 - d1;
  if (edge < 1.0f) return 58 + Noise(x, y, seed + 3, 3);
  float v = 80 + (HashUnit(best, 2, seed) - 0.5f) * 10 + Noise(x, y, seed + 4, 4);
  if (edge < 2.2f) v -= 6;
  return v;
}

float Floor(int style, int x, int y) {
  switch (style) {
    case 0: return FlagStones(x, y, 16, 101);
    case 1: return BasketWeave(x, y, 202);
    case 2: return SmallTiles(x, y, 303);
    default: return IrregularFlags(x, y, 404);
  }
}

void FloorCell(Canvas& c, int ox, int style) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) c.Put(ox + x, y, Floor(style, x, y));
}

// --- Walls ---------------------------------------------------------------------------------

// Stone blocks of the wall tops; u runs along the wall, w across it.
float WallStone(int u, int w, uint32_t seed) {
  int course = w / 11, lw = w % 11;
  int su = (u + (course & 1) * 8) & 31;
  int bu = su / 16, lu = su % 16;
  if (lw == 0 || lu == 0) return 112 + Noise(u, w, seed, 4);
  float v = 152 + (HashUnit(bu + 3 * course, course, seed + 7) - 0.5f) * 18 + Noise(u, w, seed + 1, 5);
  if (lw == 1 || lu == 1) v += 14;
  if (lw == 10 || lu == 15) v -= 12;
  return v;
}

// Brick face of a top wall (rows 20..31 of the cell seen from the room).
const int FACE_TOP = 20;
float FaceBrick(int x, int y) {
  int r = y - FACE_TOP;
  if (r == 0) return 214;        // the lip, catching the light
  if (r == 1) return 176;
  if (y == T - 1) return 34;     // where the face meets the floor
  int course = (r - 2) / 5, ly = (r - 2) % 5;
  int sx = (x + (course & 1) * 6) % 12;
  if (ly == 0 || sx == 0) return 70;
  return 108 + Noise(x, y, 55, 5) - ly * 3;
}

// A plain wall cell of the given side.
void WallCell(Canvas& c, int ox, int side) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) {
      bool vertical = side == SIDE_E || side == SIDE_W;
      float v = vertical ? WallStone(y, x, 11) : WallStone(x, y, 11);
      // The outer side (towards the void or the next room) is rounded off darker.
      int outer = side == SIDE_N ? y : side == SIDE_S ? T - 1 - y : side == SIDE_E ? T - 1 - x : x;
      if (outer < 2) v = v * 0.55f;
      else if (outer < 3) v -= 16;
      // The inner side, towards the room.
      int inner = T - 1 - outer;
      if (side == SIDE_N && y >= FACE_TOP) v = FaceBrick(x, y);
      if (side == SIDE_S && inner < 4) v = inner == 0 ? 58 : 206 - 8 * (inner - 1);
      if (side == SIDE_E && inner < 4) v = inner == 0 ? 54 : 194 - 8 * (inner - 1);
      if (side == SIDE_W && inner < 4) v = inner == 0 ? 36 : 96 + 6 * (inner - 1);
      c.Put(ox + x, y, v);
    }
}

// Corners: the block top everywhere, dark on both outer sides, with the pieces of the
// neighbouring walls' inner edges where they meet, and a square pillar standing where
// the two walls join, so a corner never reads as a straight run of wall.
void CornerCell(Canvas& c, int ox, bool top, bool left) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) {
      float v = WallStone(x, y, 13);
      int oy = top ? y : T - 1 - y, oxs = left ? x : T - 1 - x;
      if (oy < 2 || oxs < 2) v *= 0.55f;
      else if (oy < 3 || oxs < 3) v -= 16;
      int ix = T - 1 - oxs;  // distance from the inner vertical edge
      if (top && y >= FACE_TOP - 1) {
        // the side wall's inner edge runs down beside the top wall's face
        if (ix < 4) v = left ? (ix == 0 ? 36 : 96 + 6 * (ix - 1)) : (ix == 0 ? 54 : 194 - 8 * (ix - 1));
        if (y == FACE_TOP - 1 && ix < 4) v = 214;
      }
      if (!top && y < 4 && ix < 4) {
        int d = y < ix ? y : ix;
        v = d == 0 ? 58 : 206 - 8 * (d - 1);
      }
      c.Put(ox + x, y, v);
    }
  // The pillar's capstone: lit on its upper and left bevels, in shadow below and right,
  // a carved ring on its top.
  int px = 7, py = top ? 4 : 7, side = 18;
  for (int y = py; y < py + side; y++)
    for (int x = px; x < px + side; x++) {
      int lx = x - px, ly = y - py;
      float v = 176 + Noise(x, y, 14, 4);
      if (lx < 2 || ly < 2) v = 226;
      if (lx >= side - 2 || ly >= side - 2) v = 104;
      if (lx == 0 || ly == 0 || lx == side - 1 || ly == side - 1) v = 40;
      c.Put(ox + x, y, v);
    }
  Ring(c, ox + px + side / 2.0f, py + side / 2.0f, 5, 3.6f, 118);
  Ring(c, ox + px + side / 2.0f + 0.6f, py + side / 2.0f + 0.6f, 3.6f, 2.8f, 214);
}

// Maps local coordinates of a cell drawn for a door leading up onto the other sides,
// so one drawing serves all four directions.
struct Orient {
  int side;
  // from "up" drawing coordinates (u across, w along: w = 0 the far end) to the cell
  void Map(int u, int w, int* x, int* y) const {
    switch (side) {
      case SIDE_N: *x = u; *y = w; break;                    // leads up
      case SIDE_S: *x = u; *y = T - 1 - w; break;            // leads down
      case SIDE_E: *x = T - 1 - w; *y = u; break;            // leads right
      default: *x = w; *y = T - 1 - u; break;                // leads left
    }
  }
};

enum { DOOR_OPEN, DOOR_SEALED, DOOR_BOSS };

// A door: the wall of its side with a passage through it, framed by two jambs.
// Open doors show the floor and a chevron pointing the way; sealed ones an iron
// shutter; boss doors an ornate locked gate with a sigil.
void DoorCell(Canvas& c, int ox, int side, int kind) {
  WallCell(c, ox, side);
  Orient o{side};
  for (int w = 0; w < T; w++)
    for (int u = 0; u < T; u++) {
      int x, y;
      o.Map(u, w, &x, &y);
      float v = -1;
      int du = u < 16 ? 15 - u : u - 16;  // 0 at the passage centre
      if (du <= 8) {
        // the passage
        if (kind == DOOR_OPEN) {
          v = FlagStones(u, w, 16, 101) - 6;
          if (du == 8) v = 40;
        } else if (kind == DOOR_SEALED) {
          v = (w % 6 < 2) ? 58 : 96 - (w % 6) * 4;  // bars across the way
          if (du == 8 || du == 7) v = 44;
          if ((w % 6) == 3 && (du == 5)) v = 190;  // rivets
        } else {
          v = 46 + ((u + w) % 4 == 0 ? 10 : 0);
          if (u == 15 || u == 16) v = 24;  // the seam of the two leaves
          if (du == 8) v = 30;
        }
      } else if (du <= 11) {
        // jambs
        float base = kind == DOOR_BOSS ? 196 : 168;
        v = base + (du == 9 ? 30 : du == 11 ? -40 : 0) + Noise(x, y, 77, 4);
        if (kind == DOOR_BOSS && w % 6 == 2) v = 240;
      }
      if (v >= 0) c.Put(ox + x, y, v);
    }
  auto At = [&](float u, float w, int* x, int* y) { o.Map((int)u, (int)w, x, y); };
  (void)At;
  // Symbols drawn in "up" coordinates through a small canvas, then mapped.
  Canvas s(T, T);
  if (kind == DOOR_OPEN) {
    std::vector<Pt> chevron = {{16, 6}, {23, 14}, {20, 14}, {16, 10}, {12, 14}, {9, 14}};
    std::vector<Pt> chevron2 = {{16, 14}, {23, 22}, {20, 22}, {16, 18}, {12, 22}, {9, 22}};
    Polygon(s, chevron, 236);
    Polygon(s, chevron2, 176);
    Outline(s, 0, 0, T, T, 30);
  } else if (kind == DOOR_SEALED) {
    Capsule(s, 10, 10, 22, 22, 1.6f, 220);
    Capsule(s, 22, 10, 10, 22, 1.6f, 220);
    Outline(s, 0, 0, T, T, 20);
  } else {
    // sigil: a diamond with an eye, and a keyhole below
    Polygon(s, {{16, 4}, {23, 12}, {16, 20}, {9, 12}}, 214);
    Polygon(s, {{16, 7}, {20, 12}, {16, 17}, {12, 12}}, 60);
    Disc(s, 16, 12, 2.2f, 250);
    Disc(s, 16, 23, 2.2f, 8);
    Polygon(s, {{15, 23}, {17, 23}, {18, 28}, {14, 28}}, 8);
    Outline(s, 0, 0, T, T, 16);
  }
  for (int w = 0; w < T; w++)
    for (int u = 0; u < T; u++)
      if (s.On(u, w)) {
        int x, y;
        o.Map(u, w, &x, &y);
        c.Put(ox + x, y, s.v[u + w * T]);
      }
}

// --- Decorations on walls -------------------------------------------------------------------

void Flame(Canvas& c, float x, float y, float size) {
  Ellipse(c, x, y, size * 0.55f, size, 0, Const(200));
  Ellipse(c, x, y + size * 0.2f, size * 0.35f, size * 0.7f, 0, Const(238));
  Ellipse(c, x, y + size * 0.35f, size * 0.18f, size * 0.4f, 0, Const(254));
}

void Torch(Canvas& c, int ox, int side) {
  // glow on the wall first, then the bracket and the flame
  float cx, cy;
  switch (side) {
    case SIDE_N: cx = 16; cy = 22; break;
    case SIDE_S: cx = 16; cy = 8; break;
    case SIDE_E: cx = 8; cy = 16; break;
    default: cx = 24; cy = 16; break;
  }
  Paint(
      c, ox, 0, ox + T - 1, T - 1,
      [=](float x, float y) {
        float d = sqrtf((x - ox - cx) * (x - ox - cx) + (y - cy) * (y - cy));
        return Clamp(1 - d / 14, 0, 1) * 0.45f;
      },
      Const(250));
  if (side == SIDE_N) {
    Rect(c, ox + 14, 22, 4, 8, 40);
    Rect(c, ox + 12, 20, 8, 3, 70);
    Flame(c, ox + 16, 14, 6);
  } else {
    Disc(c, ox + cx, cy, 5, 40);
    Disc(c, ox + cx, cy, 3.5f, 90);
    Flame(c, ox + cx, cy - 1, 4);
  }
}

// A carved slab set into the wall with a rune glowing in it.
void RunePanel(Canvas& c, int ox, int side) {
  bool vertical = side == SIDE_E || side == SIDE_W;
  int x0 = vertical ? 9 : 6, y0 = vertical ? 6 : 7, w = vertical ? 14 : 20, h = vertical ? 20 : 12;
  if (side == SIDE_N) y0 = 4;
  Rect(c, ox + x0, y0, w, h, 200);
  Rect(c, ox + x0 + 1, y0 + 1, w - 1, h - 1, 70);
  Rect(c, ox + x0 + 1, y0 + 1, w - 2, h - 2, 104);
  float cx = ox + x0 + w / 2.0f, cy = y0 + h / 2.0f;
  // The rune: a lozenge round a glowing point, with a tick above and below; no letter.
  float rx = w / 2.0f - 4, ry = h / 2.0f - 4;
  float r = rx < ry ? rx : ry;
  Polyline(c, {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}}, 0.7f, 236);
  Disc(c, cx, cy, 1.3f, 254);
  if (vertical) {
    Capsule(c, cx, cy - r - 3, cx, cy - r - 1.5f, 0.6f, 214);
    Capsule(c, cx, cy + r + 1.5f, cx, cy + r + 3, 0.6f, 214);
  } else {
    Capsule(c, cx - r - 3, cy, cx - r - 1.5f, cy, 0.6f, 214);
    Capsule(c, cx + r + 1.5f, cy, cx + r + 3, cy, 0.6f, 214);
  }
}

void Banner(Canvas& c, int ox) {
  Rect(c, ox + 8, 17, 16, 2, 60);
  RectField(c, ox + 10, 18, 12, 12, [](float x, float) { return 120 + ((int)x % 3 == 0 ? 10 : 0); });
  Polygon(c, {{(float)ox + 10, 30}, {(float)ox + 16, 26}, {(float)ox + 22, 30}}, 34);
  Polygon(c, {{(float)ox + 16, 19}, {(float)ox + 20, 23}, {(float)ox + 16, 27}, {(float)ox + 12, 23}}, 220);
  Disc(c, ox + 16, 23, 1.5f, 60);
  for (int y = 18; y < 30; y++) {
    c.Put(ox + 10, y, 70);
    c.Put(ox + 21, y, 80);
  }
}

// --- Features and level pieces ---------------------------------------------------------------

// Soft dark shadow of a standing object, cast down and to the right.
void Shadow(Canvas& c, int ox, float cx, float cy, float rx, float ry) {
  Paint(
      c, ox, 0, ox + T - 1, T - 1,
      [=](float x, float y) {
        float dx = (x - ox - cx) / rx, dy = (y - cy) / ry;
        return Clamp(1.2f - sqrtf(dx * dx + dy * dy), 0, 1) * 0.6f;
      },
      Const(20));
}

void Checkpoint(Canvas& c, int ox) {
  FloorCell(c, ox, 0);
  Ring(c, ox + 16, 18, 13, 10, 196);
  Ring(c, ox + 16, 18, 10, 8, 60);
  Disc(c, ox + 16, 18, 8, 120);
  Shadow(c, ox, 18, 27, 8, 3);
  Capsule(c, ox + 11, 3, ox + 11, 26, 1.3f, 40);  // pole
  Capsule(c, ox + 10.6f, 3, ox + 10.6f, 25, 0.5f, 160);
  Polygon(c, {{(float)ox + 12, 3}, {(float)ox + 28, 8}, {(float)ox + 12, 14}}, 246);
  Polygon(c, {{(float)ox + 12, 8.5f}, {(float)ox + 28, 8}, {(float)ox + 12, 14}}, 196);
  Disc(c, ox + 11, 3, 2, 254);
}

void ChestBody(Canvas& c, int ox, bool open) {
  FloorCell(c, ox, 0);
  Shadow(c, ox, 18, 27, 14, 4);
  // box front
  RectField(c, ox + 4, 14, 24, 14, [](float, float y) { return 96 + ((int)y % 4 == 0 ? -14 : 0); });
  Rect(c, ox + 4, 27, 24, 1, 40);
  Rect(c, ox + 4, 14, 1, 14, 60);
  Rect(c, ox + 27, 14, 1, 14, 54);
  Rect(c, ox + 8, 14, 3, 14, 168);  // iron bands
  Rect(c, ox + 21, 14, 3, 14, 168);
  if (!open) {
    // lid seen from above, brighter wood and a lock
    RectField(c, ox + 4, 5, 24, 10, [](float x, float) { return 132 + ((int)x % 5 == 0 ? -12 : 0); });
    Rect(c, ox + 4, 5, 24, 1, 190);
    Rect(c, ox + 4, 14, 24, 1, 50);
    Rect(c, ox + 8, 5, 3, 10, 196);
    Rect(c, ox + 21, 5, 3, 10, 196);
    Rect(c, ox + 13, 12, 6, 7, 232);
    Rect(c, ox + 15, 14, 2, 3, 30);
  } else {
    // lid thrown back, the empty inside dark under a bright rim
    RectField(c, ox + 4, 1, 24, 5, [](float x, float) { return 84 + ((int)x % 5 == 0 ? -12 : 0); });
    Rect(c, ox + 4, 1, 24, 1, 150);
    Rect(c, ox + 8, 1, 3, 5, 170);
    Rect(c, ox + 21, 1, 3, 5, 170);
    Rect(c, ox + 4, 6, 24, 9, 206);
    Rect(c, ox + 6, 7, 20, 7, 24);
    Rect(c, ox + 6, 7, 20, 2, 56);
    Rect(c, ox + 6, 7, 2, 7, 44);
    Rect(c, ox + 13, 15, 6, 4, 150);
  }
}

// The metal plate shared by the three upgrade stations.
void StationBase(Canvas& c, int ox) {
  FloorCell(c, ox, 0);
  std::vector<Pt> oct;
  for (int k = 0; k < 8; k++) {
    float a = (k + 0.5f) * PI / 4;
    oct.push_back(Pt{ox + 16 + 15 * cosf(a), 16 + 15 * sinf(a)});
  }
  PolygonField(c, oct, [=](float x, float y) { return 110 + 60 * SphereLight(x - ox - 16, y - 16, 22); });
  oct.clear();
  for (int k = 0; k < 8; k++) {
    float a = (k + 0.5f) * PI / 4;
    oct.push_back(Pt{ox + 16 + 12 * cosf(a), 16 + 12 * sinf(a)});
  }
  Polygon(c, oct, 30);
  for (int k = 0; k < 8; k++) {
    float a = k * PI / 4;
    Disc(c, ox + 16 + 13.5f * cosf(a), 16 + 13.5f * sinf(a), 0.9f, 220);
  }
}

void StationShield(Canvas& c, int ox) {
  StationBase(c, ox);
  std::vector<Pt> shield = {{6, 7}, {16, 4}, {26, 7}, {25, 16}, {16, 27}, {7, 16}};
  for (Pt& p : shield) {
    p.x = ox + 16 + (p.x - 16) * 0.72f;
    p.y = 16 + (p.y - 16) * 0.72f;
  }
  Polygon(c, shield, 236);
  std::vector<Pt> inner = shield;
  for (Pt& p : inner) {
    p.x = ox + 16 + (p.x - ox - 16) * 0.6f;
    p.y = 15.5f + (p.y - 16) * 0.6f;
  }
  Polygon(c, inner, 150);
  Capsule(c, ox + 16, 10, ox + 16, 20, 1.1f, 250);
  Capsule(c, ox + 12, 14, ox + 20, 14, 1.1f, 250);
}

void StationCharge(Canvas& c, int ox) {
  StationBase(c, ox);
  std::vector<Pt> bolt = {{19, 6}, {10, 17}, {15, 17}, {12, 26}, {22, 14}, {17, 14}, {20, 6}};
  for (Pt& p : bolt) p.x += ox;
  Polygon(c, bolt, 246);
  Polyline(c, {{ox + 19.5f, 7}, {ox + 11.5f, 16.5f}}, 0.5f, 254);
}

void StationRefill(Canvas& c, int ox) {
  StationBase(c, ox);
  // two arrows chasing each other round a circle
  Ring(c, ox + 16, 16, 9, 6.5f, 236);
  Rect(c, ox + 5, 14, 22, 4, 30);
  Polygon(c, {{(float)ox + 22, 12}, {(float)ox + 28, 12}, {(float)ox + 25, 17}}, 246);
  Polygon(c, {{(float)ox + 10, 20}, {(float)ox + 4, 20}, {(float)ox + 7, 15}}, 246);
  Disc(c, ox + 16, 16, 3, 200);
}

void SavePoint(Canvas& c, int ox) {
  FloorCell(c, ox, 0);
  // a rune circle on the floor and a floating orb of light
  Ring(c, ox + 16, 17, 14, 12.5f, 206);
  Ring(c, ox + 16, 17, 11, 10, 150);
  for (int k = 0; k < 6; k++) {
    float a = k * PI / 3 + 0.3f;
    Capsule(c, ox + 16 + 10.5f * cosf(a), 17 + 10.5f * sinf(a), ox + 16 + 13 * cosf(a), 17 + 13 * sinf(a), 0.8f,
            236);
  }
  // an open book of records floating over it, glowing
  Paint(
      c, ox, 0, ox + T - 1, T - 1,
      [=](float x, float y) {
        float d = sqrtf((x - ox - 16) * (x - ox - 16) + (y - 15) * (y - 15));
        return Clamp(1 - d / 13, 0, 1) * 0.6f;
      },
      Const(250));
  Polygon(c, {{(float)ox + 5, 10}, {(float)ox + 16, 12}, {(float)ox + 16, 23}, {(float)ox + 5, 21}}, 236);
  Polygon(c, {{(float)ox + 27, 10}, {(float)ox + 16, 12}, {(float)ox + 16, 23}, {(float)ox + 27, 21}}, 208);
  for (int k = 0; k < 3; k++) {
    Capsule(c, ox + 7.5f, 13.5f + 2.6f * k, ox + 14, 14.6f + 2.6f * k, 0.45f, 120);
    Capsule(c, ox + 18, 14.6f + 2.6f * k, ox + 24.5f, 13.5f + 2.6f * k, 0.45f, 110);
  }
  Capsule(c, ox + 16, 12, ox + 16, 23, 0.6f, 60);
  Polyline(c, {{(float)ox + 5, 21}, {(float)ox + 16, 23.5f}, {(float)ox + 27, 21}}, 0.6f, 80);
}

void CrystalDevice(Canvas& c, int ox) {
  FloorCell(c, ox, 0);
  Rect(c, ox + 3, 3, 26, 26, 44);
  RectField(c, ox + 4, 4, 24, 24, [](float x, float y) { return 130 + (x + y < 24 ? 26 : 0); });
  Rect(c, ox + 7, 7, 18, 18, 36);
  for (int k = 0; k < 4; k++) {  // four prongs reaching for the crystal
    float a = k * PI / 2 + PI / 4;
    Capsule(c, ox + 16 + 11 * cosf(a), 16 + 11 * sinf(a), ox + 16 + 6 * cosf(a), 16 + 6 * sinf(a), 1.5f, 190);
  }
  Polygon(c, {{(float)ox + 16, 7}, {(float)ox + 22, 14}, {(float)ox + 16, 25}, {(float)ox + 10, 14}}, 200);
  Polygon(c, {{(float)ox + 16, 7}, {(float)ox + 16, 25}, {(float)ox + 10, 14}}, 244);
  Polygon(c, {{(float)ox + 10, 14}, {(float)ox + 22, 14}, {(float)ox + 16, 7}}, 254);
}

void Pedestal(Canvas& c, int ox) {
  FloorCell(c, ox, 2);
  Shadow(c, ox, 19, 19, 15, 15);
  Rect(c, ox + 3, 3, 26, 26, 60);
  RectField(c, ox + 4, 4, 24, 24, [](float x, float y) {
    float v = 156;
    if (x < 7 || y < 7) v = 196;
    if (x > 25 || y > 25) v = 104;
    return v;
  });
  Ring(c, ox + 16, 16, 9, 7, 92);
  DiscField(c, ox + 16, 16, 7, [=](float x, float y) { return 120 + 40 * SphereLight(-(x - ox - 16), -(y - 16), 7); });
  Disc(c, ox + 16, 16, 2, 214);
}

void Compass(Canvas& c, int ox) {
  FloorCell(c, ox, 0);
  Disc(c, ox + 16, 16, 14, 44);
  Ring(c, ox + 16, 16, 14, 12.5f, 176);
  for (int k = 0; k < 8; k++) {
    float a = k * PI / 4 - PI / 2;
    float len = (k % 2) ? 7 : 12;
    float b = a + PI / 2;
    std::vector<Pt> arm = {{ox + 16 + len * cosf(a), 16 + len * sinf(a)},
                           {ox + 16 + 2.4f * cosf(b), 16 + 2.4f * sinf(b)},
                           {ox + 16 - 2.4f * cosf(b), 16 - 2.4f * sinf(b)}};
    Polygon(c, arm, k == 0 ? 254 : (k % 2 ? 130 : 196));
  }
  Disc(c, ox + 16, 16, 1.8f, 60);
}

void SquarePillar(Canvas& c, int ox) {
  FloorCell(c, ox, 0);
  Shadow(c, ox, 20, 20, 16, 16);
  Rect(c, ox + 3, 3, 26, 26, 40);
  RectField(c, ox + 4, 4, 24, 24, [=](float x, float y) {
    float lx = x - ox, v = 170 + Noise((int)lx, (int)y, 21, 5);
    if (lx < 7 || y < 7) v = 214;
    if (lx > 25 || y > 25) v = 110;
    return v;
  });
  Rect(c, ox + 9, 9, 14, 14, 150);
  Rect(c, ox + 9, 9, 14, 1, 120);
  Rect(c, ox + 9, 9, 1, 14, 120);
}

// The pieces only the stream's template places stand on its grass.
void Grass(Canvas& c, int ox);

void BrokenPillar(Canvas& c, int ox) {
  Grass(c, ox);
  AssetRandom r(556);
  Shadow(c, ox, 19, 19, 14, 14);
  for (int k = 0; k < 9; k++) {  // fallen pieces round the stump
    float a = k * 2 * PI / 9 + (float)r.Unit(), d = 10 + r.Below(4);
    float cx = 16 + d * cosf(a), cy = 16 + d * sinf(a), rad = 2 + r.Below(3);
    Polygon(c, {{ox + cx - rad, cy}, {ox + cx, cy - rad}, {ox + cx + rad, cy + 0.5f}, {ox + cx, cy + rad}},
            (float)(100 + r.Below(90)));
  }
  std::vector<Pt> stump = {{7, 9}, {12, 6}, {16, 8}, {21, 5}, {25, 9}, {25, 24}, {7, 24}};
  for (Pt& p : stump) p.x += ox;
  PolygonField(c, stump, [=](float x, float y) { return (x - ox < 10 ? 200.0f : 160.0f) - (y > 21 ? 50 : 0); });
  Polyline(c, {{(float)ox + 12, 9}, {(float)ox + 15, 14}, {(float)ox + 13, 19}}, 0.5f, 60);
}

// A guardian carved in stone, standing on its plinth: hooded head, shoulders, a robe
// widening to the base and a sword held point down before it; lit from the upper left.
void Statue(Canvas& c, int ox) {
  FloorCell(c, ox, 2);
  Shadow(c, ox, 20, 27, 13, 4);
  // the plinth: its top, then its front face
  Rect(c, ox + 3, 21, 26, 10, 36);
  Rect(c, ox + 4, 22, 24, 3, 196);
  RectField(c, ox + 4, 25, 24, 5, [=](float x, float) { return x - ox < 16 ? 128.0f : 108.0f; });
  // the figure
  Canvas s(T, T);
  std::vector<Pt> robe = {{12, 9}, {20, 9}, {23, 23}, {9, 23}};
  PolygonField(s, robe, [](float x, float) { return x < 14 ? 214.0f : x < 18 ? 182.0f : 150.0f; });
  DiscField(s, 16, 7, 4.2f, [](float x, float y) { return x + y < 20 ? 226.0f : 170.0f; });
  Capsule(s, 16, 10, 16, 22, 0.8f, 236);  // the sword, point down
  Capsule(s, 13, 12, 19, 12, 0.8f, 236);  // its guard, under the hands
  Outline(s, 0, 0, T, T, 40);
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++)
      if (s.On(x, y)) c.Put(ox + x, y, s.v[x + y * T]);
}

void Brazier(Canvas& c, int ox) {
  FloorCell(c, ox, 0);
  Paint(
      c, ox, 0, ox + T - 1, T - 1,
      [=](float x, float y) {
        float d = sqrtf((x - ox - 16) * (x - ox - 16) + (y - 15) * (y - 15));
        return Clamp(1 - d / 16, 0, 1) * 0.5f;
      },
      Const(220));
  for (int k = 0; k < 3; k++) {  // the iron stand
    float a = PI / 2 + k * 2 * PI / 3;
    Capsule(c, ox + 16, 17, ox + 16 + 13 * cosf(a), 17 + 11 * sinf(a), 1.3f, 40);
  }
  Ellipse(c, ox + 16, 17, 10, 7, 0, Const(30));
  Ellipse(c, ox + 16, 16, 9, 6, 0, [=](float x, float) { return x - ox < 14 ? 150.0f : 110.0f; });
  Ellipse(c, ox + 16, 15.5f, 6.5f, 4, 0, Const(60));
  Flame(c, ox + 16, 10, 6.5f);
}

void Boulder(Canvas& c, int ox) {
  Grass(c, ox);
  Shadow(c, ox, 19, 20, 15, 13);
  std::vector<Pt> rock;
  for (int k = 0; k < 11; k++) {
    float a = k * 2 * PI / 11;
    float rr = 12 + 2.5f * HashUnit(k, 0, 59);
    rock.push_back(Pt{ox + 16 + rr * cosf(a), 16 + rr * 0.9f * sinf(a)});
  }
  PolygonField(c, rock, [=](float x, float y) {
    return 70 + 150 * SphereLight(x - ox - 16, y - 16, 15) + Noise((int)x, (int)y, 58, 6);
  });
  Polyline(c, {{(float)ox + 9, 12}, {(float)ox + 14, 15}, {(float)ox + 13, 21}}, 0.5f, 60);
}

void Obelisk(Canvas& c, int ox) {
  FloorCell(c, ox, 2);
  Shadow(c, ox, 20, 20, 15, 15);
  // a black block with a pyramidal top, seen from above
  Polygon(c, {{(float)ox + 4, 4}, {(float)ox + 28, 4}, {(float)ox + 16, 16}}, 30);
  Polygon(c, {{(float)ox + 4, 4}, {(float)ox + 16, 16}, {(float)ox + 4, 28}}, 24);
  Polygon(c, {{(float)ox + 28, 4}, {(float)ox + 28, 28}, {(float)ox + 16, 16}}, 12);
  Polygon(c, {{(float)ox + 4, 28}, {(float)ox + 16, 16}, {(float)ox + 28, 28}}, 8);
  Rect(c, ox + 3, 3, 26, 1, 60);
  Rect(c, ox + 3, 3, 1, 26, 60);
  // runes glowing on the faces
  Polyline(c, {{(float)ox + 12, 7}, {(float)ox + 16, 10}, {(float)ox + 20, 7}}, 0.6f, 230);
  Polyline(c, {{(float)ox + 7, 12}, {(float)ox + 10, 16}, {(float)ox + 7, 20}}, 0.6f, 210);
  Polyline(c, {{(float)ox + 25, 12}, {(float)ox + 22, 16}, {(float)ox + 25, 20}}, 0.6f, 190);
  Polyline(c, {{(float)ox + 12, 25}, {(float)ox + 16, 22}, {(float)ox + 20, 25}}, 0.6f, 170);
  Disc(c, ox + 16, 16, 1.3f, 254);
}

// Shallow running water: ripples that repeat every 32 pixels, pebbles showing through.
void StreamWater(Canvas& c, int ox) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) {
      float f = Fbm(x / 8.0f, y / 8.0f, 3, 4, 909);
      float wave = sinf((y + 2.5f * sinf(x * 2 * PI / 32)) * 2 * PI / 8 + f * 3);
      float v = 58 + f * 30;
      if (wave > 0.86f) v += 90;
      else if (wave > 0.6f) v += 30;
      if (HashUnit(x / 3, y / 3, 910) > 0.93f) v -= 12;
      c.Put(ox + x, y, v);
    }
}

void Grass(Canvas& c, int ox) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) c.Put(ox + x, y, 66 + Fbm(x / 6.0f, y / 6.0f, 3, 5, 920) * 26);
  AssetRandom r(921);
  for (int k = 0; k < 40; k++) {  // blades, wrapped so the cell repeats
    int x = r.Below(T), y = r.Below(T), len = 2 + r.Below(3);
    int lean = r.Below(3) - 1;
    for (int i = 0; i < len; i++) c.Put(ox + ((x + (i * lean) / 2 + T) % T), (y - i + T) % T, 116.0f + 14 * i);
  }
}

void Sand(Canvas& c, int ox) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++)
      c.Put(ox + x, y, 118 + Fbm(x / 5.0f, y / 5.0f, 2, 6, 930) * 18 + Noise(x, y, 931, 7));
  AssetRandom r(932);
  for (int k = 0; k < 9; k++) {  // gravel
    float x = 3 + r.Below(26), y = 3 + r.Below(26), rad = 1 + (float)r.Unit() * 1.6f;
    DiscField(c, ox + x, y, rad, [=](float px, float py) { return 90 + 100 * SphereLight(px - ox - x, py - y, rad); });
  }
}

void Rubble(Canvas& c, int ox) {
  Grass(c, ox);
  AssetRandom r(555);
  Shadow(c, ox, 18, 19, 14, 12);
  for (int k = 0; k < 11; k++) {
    float cx = 6 + r.Below(21), cy = 6 + r.Below(21), rad = 3.5f + r.Below(5);
    std::vector<Pt> rock;
    int n = 6;
    for (int i = 0; i < n; i++) {
      float a = i * 2 * PI / n + r.Unit();
      float rr = rad * (0.7f + 0.3f * (float)r.Unit());
      rock.push_back(Pt{ox + cx + rr * cosf(a), cy + rr * sinf(a)});
    }
    PolygonField(c, rock, [=](float x, float y) { return 90 + 110 * SphereLight(x - ox - cx, y - cy, rad * 1.3f); });
  }
}

void CrystalCluster(Canvas& c, int ox) {
  Grass(c, ox);
  Shadow(c, ox, 18, 22, 14, 8);
  Disc(c, ox + 16, 20, 10, 40);
  struct Spike {
    float bx, by, tx, ty, w;
  } spikes[] = {{16, 22, 15, 2, 4.5f}, {11, 22, 4, 8, 3.5f}, {21, 22, 28, 7, 3.5f},
                {13, 24, 9, 15, 3}, {19, 24, 25, 16, 3}, {16, 26, 17, 13, 3}};
  for (const Spike& s : spikes) {
    float dx = s.tx - s.bx, dy = s.ty - s.by, len = sqrtf(dx * dx + dy * dy);
    float nx = -dy / len * s.w, ny = dx / len * s.w;
    Polygon(c, {{ox + s.bx + nx, s.by + ny}, {ox + s.tx, s.ty}, {ox + s.bx - nx, s.by - ny}}, 150);
    Polygon(c, {{ox + s.bx + nx, s.by + ny}, {ox + s.tx, s.ty}, {ox + s.bx, s.by}}, 232);
  }
  Disc(c, ox + 15, 5, 1, 254);
}

void Grate(Canvas& c, int ox) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) {
      int lx = x % 8, ly = y % 8;
      float v;
      if (lx < 2 || ly < 2) v = 150 + (lx == 0 || ly == 0 ? 24 : 0) + Noise(x, y, 61, 4);
      else v = 18 + Noise(x, y, 62, 4);
      c.Put(ox + x, y, v);
    }
}

void Carpet(Canvas& c, int ox) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) {
      int u = (x + y) & 15, w = (x - y + 64) & 15;
      float v = 118;
      if (u == 0 || w == 0) v = 190;                                // gold weave
      else if (u > 5 && u < 11 && w > 5 && w < 11) v = 150;        // medallions
      if (x == 0 || y == 0 || x == T - 1 || y == T - 1) v = 176;    // gold border thread
      v += Noise(x, y, 71, 3) + ((x + 2 * y) % 3 == 0 ? 4 : 0);
      c.Put(ox + x, y, v);
    }
}

// Inlaid mosaic: small tesserae in two tones with a bright line of inlay down the
// middle of each row and column, so cells side by side draw continuous lines.
void Mosaic(Canvas& c, int ox) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) {
      int lx = x % 4, ly = y % 4;
      float v = ((x / 4 + y / 4) & 1) ? 112 : 96;
      if (lx == 0 || ly == 0) v = 58;
      if ((x >= 14 && x <= 17) || (y >= 14 && y <= 17)) v = (lx == 0 || ly == 0) ? 120 : 176;
      c.Put(ox + x, y, v + Noise(x, y, 81, 3));
    }
}

void Void(Canvas& c, int ox) {
  for (int y = 0; y < T; y++)
    for (int x = 0; x < T; x++) {
      float v = 8 + Fbm(x / 8.0f, y / 8.0f, 2, 4, 171) * 10;
      if (HashUnit(x, y, 172) > 0.985f) v += 14;
      c.Put(ox + x, y, v);
    }
}

void TileSet(Canvas& c) {
  for (int n = 0; n < 57; n++) {
    int ox = 32 * n;
    switch (n) {
      case 0: SquarePillar(c, ox); break;
      case 1: BrokenPillar(c, ox); break;
      case 2: Statue(c, ox); break;
      case 3: Brazier(c, ox); break;
      case 4: WallCell(c, ox, SIDE_S); break;
      case 5: WallCell(c, ox, SIDE_N); break;
      case 6: WallCell(c, ox, SIDE_E); break;
      case 7: WallCell(c, ox, SIDE_W); break;
      case 8: CornerCell(c, ox, false, false); break;
      case 9: CornerCell(c, ox, false, true); break;
      case 10: CornerCell(c, ox, true, false); break;
      case 11: CornerCell(c, ox, true, true); break;
      case 12: FloorCell(c, ox, 0); break;
      case 13: DoorCell(c, ox, SIDE_S, DOOR_OPEN); break;
      case 14: DoorCell(c, ox, SIDE_N, DOOR_OPEN); break;
      case 15: DoorCell(c, ox, SIDE_E, DOOR_OPEN); break;
      case 16: DoorCell(c, ox, SIDE_W, DOOR_OPEN); break;
      case 17: Void(c, ox); break;
      case 18: FloorCell(c, ox, 1); break;
      case 19: FloorCell(c, ox, 2); break;
      case 20: FloorCell(c, ox, 3); break;
      case 21: DoorCell(c, ox, SIDE_S, DOOR_SEALED); break;
      case 22: DoorCell(c, ox, SIDE_N, DOOR_SEALED); break;
      case 23: DoorCell(c, ox, SIDE_E, DOOR_SEALED); break;
      case 24: DoorCell(c, ox, SIDE_W, DOOR_SEALED); break;
      case 25: Checkpoint(c, ox); break;
      case 26: ChestBody(c, ox, false); break;
      case 27: ChestBody(c, ox, true); break;
      case 28: StationShield(c, ox); break;
      case 29: StationCharge(c, ox); break;
      case 30: StationRefill(c, ox); break;
      case 31: SavePoint(c, ox); break;
      case 32: CrystalDevice(c, ox); break;
      case 33: Carpet(c, ox); break;
      case 34: Boulder(c, ox); break;
      case 35: Rubble(c, ox); break;
      case 36: CrystalCluster(c, ox); break;
      case 37: Obelisk(c, ox); break;
      case 38: DoorCell(c, ox, SIDE_S, DOOR_BOSS); break;
      case 39: DoorCell(c, ox, SIDE_N, DOOR_BOSS); break;
      case 40: DoorCell(c, ox, SIDE_E, DOOR_BOSS); break;
      case 41: DoorCell(c, ox, SIDE_W, DOOR_BOSS); break;
      case 42: Pedestal(c, ox); break;
      case 43: Grate(c, ox); break;
      case 44: Mosaic(c, ox); break;
      case 45: case 46: case 47: case 48: {
        int side = n - 45;  // bottom, top, right, left: the same order as the wall codes
        WallCell(c, ox, side);
        Torch(c, ox, side);
        break;
      }
      case 49: case 51: case 52:
        WallCell(c, ox, n - 49);
        RunePanel(c, ox, n - 49);
        break;
      case 50:
        WallCell(c, ox, SIDE_N);
        Banner(c, ox);
        break;
      case 53: Compass(c, ox); break;
      case 54: StreamWater(c, ox); break;
      case 55: Grass(c, ox); break;
      case 56: Sand(c, ox); break;
    }
  }
}

// The mini-map's unexplored area: near white with a faint grid of dots every 8 cells.
void Automap(Canvas& c) {
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      float v = 255;
      if ((x - 4) % 8 == 0 && (y - 4) % 8 == 0) v = 236;
      else if (HashUnit(x, y, 333) > 0.97f) v = 248;
      c.Put(x, y, v);
    }
}

}  // namespace

bool GenerateTileImages(const std::string& dat) {
  Canvas tiles(57 * T, T);
  TileSet(tiles);
  Canvas map(520, 520);
  Automap(map);
  return SaveImage(dat, "tileset.png", tiles, -1) && SaveImage(dat, "automap.png", map, -1);
}

}  // namespace art
