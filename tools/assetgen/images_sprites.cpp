// The player, the upgrade meter, the artifact icons and the Agate Knife; the entity
// markers, the warp-in flash, the crystals and the star shots.
#include <math.h>

#include <algorithm>

#include "images_kit.h"

namespace art {
namespace {

const float INK = 10;  // outline of sprites keyed on 0 or 255

// --- Player --------------------------------------------------------------------------------
// 16x24 frames: columns are walk frames 0..3, rows face up, down, right, left.
enum { FACE_UP, FACE_DOWN, FACE_RIGHT, FACE_LEFT };

// Pixel-drawn in clusters of flat tone, the brightest figure on screen so the hero is
// found at once on every floor: near-white hair, skin and robe, lighter accents (scarf,
// belt, boots) than any monster's body, and a one-pixel bright rim inside the dark
// outline. The walk has four poses: a stride on each leg, each followed by a passing
// pose with the other foot lifted and the body dipped.
void PlayerFrame(Canvas& c, int ox, int oy, int dir, int frame) {
  Canvas s(16, 24);
  const float HAIR = 204, HAIR_LIT = 236, SKIN = 238, ROBE = 238, ROBE_SHADE = 220, ROBE_LIT = 248,
              SCARF = 168, BELT = 150, LEG = 214, BOOT = 164, SLEEVE = 230, RIM = 252;
  // step: +1 left leg forward, -1 right leg forward, 0 legs passing; lift: the foot off
  // the ground while passing (+1 left, -1 right).
  const int STEP[4] = {1, 0, -1, 0}, LIFT[4] = {0, -1, 0, 1};
  int step = STEP[frame & 3], lift = LIFT[frame & 3];
  int bob = step == 0 ? 1 : 0;  // the body dips while the legs pass
  bool side = dir == FACE_RIGHT || dir == FACE_LEFT;
  int t = bob;
  // legs and boots
  if (!side) {
    int l = step > 0 || lift > 0 ? 1 : 0, r = step < 0 || lift < 0 ? 1 : 0;  // a lifted foot is drawn shorter
    Rect(s, 5, 19 + t, 2, 3 - l, LEG);
    Rect(s, 9, 19 + t, 2, 3 - r, LEG);
    Rect(s, 4, 22 + t - l, 3, 1, BOOT);
    Rect(s, 9, 22 + t - r, 3, 1, BOOT);
  } else {
    int a = 2 * step;
    Rect(s, 7 + a, 19 + t, 2, 3, LEG);
    Rect(s, 7 - a, 19 + t, 2, 3, LEG - 16);
    Rect(s, 7 + a, 22 + t - (step != 0 || lift > 0), 3, 1, BOOT);
    Rect(s, 6 - a, 22 + t - (lift < 0), 3, 1, BOOT);
  }
  // robe
  if (!side) {
    for (int y = 10; y <= 18; y++) {
      int half = 4 + (y - 10) / 3;
      for (int x = 8 - half; x < 8 + half; x++)
        s.Put(x, y + t, x == 8 - half ? ROBE_LIT : x < 8 ? ROBE : ROBE_SHADE);
    }
    Rect(s, 4, 14 + t, 8, 1, BELT);
    if (dir == FACE_DOWN) {
      Rect(s, 7, 11 + t, 2, 3, 196);  // the clasp and the opening of the robe
      Rect(s, 7, 15 + t, 2, 4, 196);
    } else {
      Rect(s, 6, 10 + t, 4, 4, SCARF);  // the scarf's ends down the back
      Rect(s, 7, 14 + t, 2, 2, SCARF);
    }
    // arms swing opposite to the legs
    int swing = step != 0 ? step : lift;
    Rect(s, 3, 11 + t - swing, 1, 5, SLEEVE);
    Rect(s, 12, 11 + t + swing, 1, 5, SLEEVE - 14);
    s.Put(3, 16 + t - swing, SKIN);
    s.Put(12, 16 + t + swing, SKIN);
  } else {
    for (int y = 10; y <= 18; y++) {
      int w0 = 5 - (y > 14 ? 1 : 0), w1 = 11 + (y > 15 ? 1 : 0);
      for (int x = w0; x < w1; x++) s.Put(x, y + t, x < 8 ? ROBE_SHADE : x == w1 - 1 ? ROBE_LIT : ROBE);
    }
    Rect(s, 5, 14 + t, 6, 1, BELT);
    Rect(s, 4, 10 + t, 3, 2, SCARF);  // scarf blowing behind
    s.Put(3, 11 + t, SCARF);
    int ax = 8 + (step != 0 ? step : lift);  // the near arm
    Rect(s, ax, 11 + t, 2, 4, SLEEVE);
    Rect(s, ax + (step > 0 ? 1 : 0), 15 + t, 1, 1, SKIN);
  }
  // head
  int hy = 1 + t;
  if (dir == FACE_DOWN) {
    Rect(s, 5, hy, 6, 1, HAIR);
    Rect(s, 4, hy + 1, 8, 3, HAIR);
    Rect(s, 5, hy + 1, 3, 1, HAIR_LIT);
    Rect(s, 4, hy + 4, 1, 3, HAIR);
    Rect(s, 11, hy + 4, 1, 3, HAIR);
    Rect(s, 5, hy + 3, 6, 5, SKIN);
    Rect(s, 5, hy + 3, 2, 1, HAIR);  // fringe
    Rect(s, 9, hy + 3, 1, 1, HAIR);
    s.Put(6, hy + 5, 20);
    s.Put(9, hy + 5, 20);
    Rect(s, 5, hy + 8, 6, 1, SCARF);
  } else if (dir == FACE_UP) {
    Rect(s, 5, hy, 6, 1, HAIR);
    Rect(s, 4, hy + 1, 8, 6, HAIR);
    Rect(s, 5, hy + 7, 6, 1, HAIR);
    Rect(s, 5, hy + 1, 3, 2, HAIR_LIT);  // the lit crown of the head
    s.Put(5, hy + 3, HAIR_LIT);
    Rect(s, 5, hy + 8, 6, 1, SCARF);
  } else {
    Rect(s, 5, hy, 5, 1, HAIR);
    Rect(s, 4, hy + 1, 7, 3, HAIR);
    Rect(s, 6, hy + 1, 3, 1, HAIR_LIT);
    Rect(s, 4, hy + 4, 3, 3, HAIR);
    Rect(s, 7, hy + 3, 4, 5, SKIN);
    s.Put(11, hy + 5, SKIN);  // nose
    Rect(s, 7, hy + 3, 3, 1, HAIR);
    s.Put(9, hy + 5, 20);
    Rect(s, 5, hy + 8, 6, 1, SCARF);
  }
  CloseHoles(s, 0, 0, 16, 24, HAIR);
  // The rim: every body pixel that touches the outside, lit.
  Canvas rim = s;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 16; x++)
      if (s.On(x, y) && (!s.On(x - 1, y) || !s.On(x + 1, y) || !s.On(x, y - 1) || !s.On(x, y + 1)))
        rim.Put(x, y, RIM);
  s = rim;
  Outline(s, 0, 0, 16, 24, INK);
  CloseHoles(s, 0, 0, 16, 24, INK);
  if (dir == FACE_LEFT) {
    Canvas m(16, 24);
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 16; x++)
        if (s.On(x, y)) m.Put(15 - x, y, s.v[x + y * 16]);
    s = m;
  }
  Blit(c, s, ox, oy);
}

// --- Meter ---------------------------------------------------------------------------------
// Rows 0..5 the full bar, 6 px a level; levels 26..30 (only the Agate Knife reaches them)
// glow brighter. Rows 6..11 the empty bar.
void Meter(Canvas& c) {
  for (int level = 0; level < 30; level++) {
    int x0 = 6 * level;
    bool agate = level >= 25;
    float v = agate ? 244 : 150 + level * 3.4f;
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 6; x++) {
        float p = v;
        if (x == 5) p = 40;                 // gap between levels
        else if (y == 0) p = v + 10;        // highlight
        else if (y == 5) p = v - 60;        // shadow
        if (agate && x == 2 && y == 2) p = 254;
        c.Put(x0 + x, y, Clamp(p, 1, 254));
      }
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 6; x++) {
        float p = 30;
        if (y == 0 || x == 0) p = 16;
        if (y == 5) p = 84;
        if (x == 5) p = 40;
        if (level >= 25) p *= 0.8f;
        c.Put(x0 + x, 6 + y, p);
      }
  }
}

// --- Artifact icons ------------------------------------------------------------------------

void Sparkle(Canvas& s, float x, float y, float r) {
  Capsule(s, x - r, y, x + r, y, 0.5f, 254);
  Capsule(s, x, y - r, x, y + r, 0.5f, 254);
}

void IconCompleteMap(Canvas& s) {
  // an unrolled map with rooms drawn on it
  Polygon(s, {{4, 7}, {28, 5}, {28, 26}, {4, 28}}, 200);
  Rect(s, 3, 5, 3, 24, 150);
  Rect(s, 27, 4, 3, 23, 150);
  for (int k = 0; k < 5; k++) Rect(s, 7 + 4 * k, 8, 1, 17, 150);
  Rect(s, 8, 10, 6, 5, 60);
  Rect(s, 15, 13, 8, 6, 60);
  Rect(s, 10, 18, 5, 5, 60);
  Rect(s, 14, 12, 2, 1, 60);
  Disc(s, 19, 16, 1.4f, 250);
}

void IconShield(Canvas& s) {
  std::vector<Pt> shield = {{5, 6}, {16, 3}, {27, 6}, {26, 17}, {16, 29}, {6, 17}};
  PolygonField(s, shield, [](float x, float y) { return 130 + 100 * SphereLight(x - 16, y - 14, 20); });
  std::vector<Pt> in = {{9, 8.5f}, {16, 6.5f}, {23, 8.5f}, {22.5f, 16.5f}, {16, 25}, {9.5f, 16.5f}};
  Polygon(s, in, 90);
  Capsule(s, 16, 10, 16, 21, 1.8f, 246);
  Capsule(s, 10.5f, 15, 21.5f, 15, 1.8f, 246);
}

void IconCrystalEfficiency(Canvas& s) {
  Polygon(s, {{16, 3}, {25, 13}, {16, 29}, {7, 13}}, 170);
  Polygon(s, {{16, 3}, {16, 29}, {7, 13}}, 220);
  Polygon(s, {{7, 13}, {25, 13}, {16, 3}}, 250);
  Polygon(s, {{11, 13}, {21, 13}, {16, 24}}, 130);
  Sparkle(s, 25, 5, 3.5f);
  Sparkle(s, 6, 24, 2.5f);
}

void IconCircuitBooster(Canvas& s) {
  Rect(s, 7, 7, 18, 18, 70);
  Rect(s, 8, 8, 16, 16, 120);
  for (int k = 0; k < 4; k++) {
    Rect(s, 9 + 4 * k, 3, 2, 4, 200);
    Rect(s, 9 + 4 * k, 25, 2, 4, 200);
    Rect(s, 3, 9 + 4 * k, 4, 2, 200);
    Rect(s, 25, 9 + 4 * k, 4, 2, 200);
  }
  Polygon(s, {{18, 9}, {11, 17}, {15, 17}, {13, 23}, {21, 15}, {17, 15}, {19, 9}}, 252);
}

void IconMetabolism(Canvas& s) {
  DiscField(s, 11, 12, 6.5f, [](float x, float y) { return 150 + 90 * SphereLight(x - 11, y - 12, 8); });
  DiscField(s, 21, 12, 6.5f, [](float x, float y) { return 150 + 90 * SphereLight(x - 21, y - 12, 8); });
  Polygon(s, {{4.8f, 14}, {27.2f, 14}, {16, 27}}, 160);
  Polyline(s, {{2, 17}, {9, 17}, {12, 11}, {16, 22}, {19, 14}, {21, 17}, {30, 17}}, 1.1f, 252);
}

void IconDodge(Canvas& s) {
  // a winged boot
  Polygon(s, {{11, 6}, {18, 6}, {18, 20}, {26, 22}, {27, 27}, {9, 27}, {10, 16}}, 170);
  Rect(s, 9, 25, 19, 2, 110);
  Rect(s, 11, 6, 7, 3, 220);
  for (int k = 0; k < 3; k++)
    Polygon(s, {{10, 10.0f + 4 * k}, {2, 6.0f + 5 * k}, {4, 11.0f + 4 * k}, {10, 13.0f + 4 * k}}, 246 - 20 * k);
}

void IconMonocle(Canvas& s) {
  Ring(s, 14, 14, 10, 7.5f, 214);
  DiscField(s, 14, 14, 7.6f, [](float x, float y) { return 120 + 60 * Clamp(1 - ((x - 11) * (x - 11) + (y - 11) * (y - 11)) / 40, 0, 1); });
  Disc(s, 14, 14, 2.6f, 40);
  Disc(s, 13, 13, 1, 254);
  Polyline(s, {{21, 21}, {23, 25}, {22, 28}, {25, 30}, {28, 28}}, 0.8f, 200);
}

void IconGatherer(Canvas& s) {
  // a horseshoe magnet pulling crystals
  Ring(s, 13, 13, 10, 5, 190);
  Rect(s, 3, 13, 20, 12, 0);
  for (int y = 13; y < 25; y++)
    for (int x = 3; x < 23; x++) s.Erase(x, y);
  Rect(s, 3, 13, 5, 9, 190);
  Rect(s, 18, 13, 5, 9, 190);
  Rect(s, 3, 19, 5, 4, 250);
  Rect(s, 18, 19, 5, 4, 250);
  Polygon(s, {{26, 18}, {29, 22}, {26, 27}, {23, 22}}, 236);
  Polygon(s, {{13, 24}, {15, 27}, {13, 30}, {11, 27}}, 220);
}

void IconSword(Canvas& s) {
  // Balmung: a broad blade point up, gold guard
  Polygon(s, {{16, 2}, {19, 6}, {19, 21}, {13, 21}, {13, 6}}, 220);
  Polygon(s, {{16, 2}, {16, 21}, {13, 21}, {13, 6}}, 250);
  Capsule(s, 16, 6, 16, 19, 0.4f, 170);
  Capsule(s, 8, 22, 24, 22, 1.6f, 196);
  Rect(s, 15, 23, 3, 5, 90);
  Disc(s, 16.5f, 29, 2, 230);
  Disc(s, 16.5f, 22, 1.3f, 254);
}

void IconHalberd(Canvas& s) {
  // Amenonuhoko: a long shaft, a spear point, a crescent axe blade and a back spike
  const float dx = 0.6f, dy = -0.8f, nx = 0.8f, ny = 0.6f;  // along the shaft, across it
  auto At = [&](float along, float across) { return Pt{21 + along * dx + across * nx, 9 + along * dy + across * ny}; };
  Capsule(s, 5, 30, 24.5f, 4, 1.1f, 130);
  Polygon(s, {At(3, -1.6f), At(11, 0), At(3, 1.6f)}, 250);
  Polygon(s, {At(3.5f, 1), At(4.5f, 6), At(0, 8.5f), At(-4.5f, 6), At(-3.5f, 1)}, 222);
  Polygon(s, {At(2.5f, 1.5f), At(2.5f, 5), At(0, 6.5f), At(0, 1.5f)}, 246);
  Polygon(s, {At(1.5f, -1), At(0, -6), At(-1.5f, -1)}, 190);
  Disc(s, 21, 9, 1.4f, 254);
  Capsule(s, 9.2f, 24.4f, 11.6f, 21.2f, 1.6f, 200);  // grip binding
}

void IconBow(Canvas& s) {
  // Gandiva: a recurve bow with its string and an arrow
  std::vector<Pt> arc;
  for (int k = 0; k <= 20; k++) {
    float t = -1.15f + 2.3f * k / 20;
    arc.push_back(Pt{9 + 13 * cosf(t) - 4, 16 + 13 * sinf(t)});
  }
  Polyline(s, arc, 1.5f, 210);
  Capsule(s, arc.front().x, arc.front().y, arc.back().x, arc.back().y, 0.5f, 250);
  Capsule(s, 4, 16, 28, 16, 0.6f, 180);
  Polygon(s, {{28, 16}, {24, 13.5f}, {24, 18.5f}}, 250);
  Disc(s, 17.5f, 16, 1.8f, 236);
}

void IconSeal(Canvas& s) {
  // the Cursed Seal: a dark disc with a burning sigil
  DiscField(s, 16, 16, 13, [](float x, float y) { return 40 + 60 * SphereLight(x - 16, y - 16, 13); });
  Ring(s, 16, 16, 13, 11.5f, 170);
  std::vector<Pt> star;
  for (int k = 0; k < 5; k++) {
    float a = -PI / 2 + k * 4 * PI / 5;
    star.push_back(Pt{16 + 8.5f * cosf(a), 16 + 8.5f * sinf(a)});
  }
  star.push_back(star[0]);
  Polyline(s, star, 0.9f, 240);
  Disc(s, 16, 16, 2, 254);
}

void Artifacts(Canvas& c) {
  void (*icons[12])(Canvas&) = {IconCompleteMap, IconShield, IconCrystalEfficiency, IconCircuitBooster,
                                IconMetabolism,  IconDodge,  IconMonocle,           IconGatherer,
                                IconSword,       IconHalberd, IconBow,              IconSeal};
  for (int i = 0; i < 12; i++) {
    Canvas s(32, 32);
    icons[i](s);
    Outline(s, 0, 0, 32, 32, INK, true);
    CloseHoles(s, 0, 0, 32, 32, INK, 8);
    Blit(c, s, 32 * i, 0);
  }
}

// The Agate Knife: a short blade of banded agate.
void Agate(Canvas& c) {
  Canvas s(32, 32);
  Paint(
      s, 0, 0, 31, 31,
      [](float x, float y) {
        float d = sqrtf((x - 16) * (x - 16) + (y - 16) * (y - 16));
        return (d < 15 && d > 13) ? 0.55f : 0;
      },
      Const(120));
  std::vector<Pt> blade = {{26, 4}, {22, 14}, {15, 19}, {12, 16}, {18, 9}};
  PolygonField(s, blade, [](float x, float y) {
    float band = sinf((x + y) * 1.2f + sinf(x * 0.7f) * 1.5f);
    return band > 0.3f ? 232 : (band > -0.4f ? 170 : 120);
  });
  Polyline(s, {{26, 4}, {18, 9}}, 0.5f, 254);
  Capsule(s, 9, 13, 17, 21, 1.5f, 210);  // guard
  Capsule(s, 12, 18, 6, 24, 1.6f, 70);   // grip
  Disc(s, 5, 25.5f, 2.3f, 236);          // pommel stone
  Disc(s, 4.5f, 25, 0.9f, 254);
  Outline(s, 0, 0, 32, 32, INK, true);
  CloseHoles(s, 0, 0, 32, 32, INK);
  Blit(c, s, 0, 0);
}

// --- Markers -------------------------------------------------------------------------------

// The two charge overlays are drawn centred on every monster the circuit concerns, so
// they stay small and thin: marks just outside the largest monster (48 px), all within
// the central 72x72 of their canvas, so that a room of twenty of them still reads.

// Shown when the charge can hurt the monster: four small corner brackets.
void Reticle(Canvas& c) {
  Canvas s(128, 128);
  const int near = 27, arm = 6;
  for (int k = 0; k < 4; k++) {
    int sx = (k & 1) ? 1 : -1, sy = (k & 2) ? 1 : -1;
    int x = 64 + sx * near - (sx > 0), y = 64 + sy * near - (sy > 0);
    for (int i = 0; i < arm; i++) {
      s.Put(x - sx * i, y, 250);
      s.Put(x, y - sy * i, 250);
    }
  }
  Outline(s, 0, 0, 128, 128, INK);
  Blit(c, s, 0, 0);
}

// Shown while the monster is within the blast radius: four small arrowheads pointing
// in from above, below and the sides, between the brackets.
void InRange(Canvas& c) {
  Canvas s(128, 128);
  const int dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (const auto& d : dirs)
    for (int r = 0; r < 3; r++)  // rows of 1, 3 and 5 pixels, the tip 29 px from the centre
      for (int w = -r; w <= r; w++) {
        int out = 64 + 29 + r;
        if (d[0]) s.Put(d[0] > 0 ? out - 1 : 128 - out, 64 + w, 236);
        else s.Put(64 + w, d[1] > 0 ? out - 1 : 128 - out, 236);
      }
  Outline(s, 0, 0, 128, 128, INK);
  Blit(c, s, 0, 0);
}

// A monster elsewhere, seen through the Ethereal Monocle: a faint eye in a dotted ring.
void HiddenMarker(Canvas& c) {
  Canvas s(48, 48);
  for (int k = 0; k < 12; k++) {
    float a = k * 2 * PI / 12;
    Disc(s, 24 + 17 * cosf(a), 24 + 17 * sinf(a), 1.6f, 180);
  }
  Ellipse(s, 24, 24, 9, 5, 0, Const(160));
  Disc(s, 24, 24, 3.6f, 40);
  Disc(s, 23, 23, 1.1f, 240);
  Outline(s, 0, 0, 48, 48, 60);
  Blit(c, s, 0, 0);
}

// Warp-in flash, eight 48x48 frames shown from 7 down to 0. Frame 0 stays empty, so a
// settled monster carries no flash.
void TeleFlash(Canvas& c) {
  for (int f = 1; f < 8; f++) {
    Canvas s(48, 48);
    float t = (7 - f) / 6.0f;  // 0 when the flash starts (frame 7), 1 at frame 1
    float cx = 24, cy = 24;
    if (f >= 5) {
      // a column of light gathering
      float h = 6 + (7 - f) * 9, w = 1.5f + (7 - f) * 1.6f;
      Ellipse(s, cx, cy, w, h, 0, Const(200));
      Ellipse(s, cx, cy, w * 0.5f, h * 0.8f, 0, Const(254));
      if (f == 5) Ring(s, cx, cy, 14, 11, 230);
    } else if (f == 4) {
      Disc(s, cx, cy, 15, 210);
      Disc(s, cx, cy, 9, 254);
      Ring(s, cx, cy, 21, 18, 180);
    } else {
      // the flash breaks into a ring and sparks, letting the monster show through
      float r = 12 + 3 * (4 - f);
      Ring(s, cx, cy, r + 1.5f, r - 0.5f, 240 - 40 * (3 - f));
      AssetRandom rnd(900 + f);
      int sparks = 4 + 3 * f;
      for (int k = 0; k < sparks; k++) {
        float a = (float)rnd.Unit() * 2 * PI, d = 6 + (float)rnd.Unit() * (r - 4);
        Sparkle(s, cx + d * cosf(a), cy + d * sinf(a), 1.0f + f * 0.5f);
      }
    }
    (void)t;
    Blit(c, s, 48 * f, 0);
  }
}

// --- Crystals and stars --------------------------------------------------------------------

// Crystals, frame = anim % 4 + 4 * class; class 0 big (value above 4), 1 medium, 2 small.
// A mid-grey faceted crystal, tall and pointed at both ends (the shots are bright round stars):
// a lit left facet, a shaded right one, a dark cleft between, and one bright glint that
// runs down the left facet.
void Gems(Canvas& c) {
  const float half[3] = {3.6f, 2.7f, 1.8f};
  for (int cls = 0; cls < 3; cls++)
    for (int f = 0; f < 4; f++) {
      Canvas s(8, 8);
      float h = half[cls], cx = 4, cy = 4, wx = h * (cls == 1 ? 0.5f : 0.62f), sh = h * 0.3f;
      std::vector<Pt> hex = {{cx, cy - h}, {cx + wx, cy - sh}, {cx + wx, cy + sh},
                             {cx, cy + h}, {cx - wx, cy + sh}, {cx - wx, cy - sh}};
      Polygon(s, hex, 104);
      Polygon(s, {{cx, cy - h}, {cx, cy + h}, {cx - wx, cy + sh}, {cx - wx, cy - sh}}, 150);
      if (cls < 2) Rect(s, 3, 4 - (int)sh, 1, 2 * (int)sh + 1, 128);
      int gy = (int)(cy - sh) + (f < 3 ? f : 1) - (cls == 2 ? 1 : 0);
      s.Put(cls == 2 ? 3 : 2, std::min(gy, 5), 254);
      Outline(s, 0, 0, 8, 8, 36);
      CloseHoles(s, 0, 0, 8, 8, 36);
      Blit(c, s, 8 * (f + 4 * cls), 0);
    }
}

void StarFrames(Canvas& c, int side, int points, int frames, float inner, int style) {
  for (int f = 0; f < frames; f++) {
    Canvas s(side, side);
    float cx = side / 2.0f, cy = side / 2.0f, r = side / 2.0f - 2;
    float rot = f * (2 * PI / points) / frames;
    std::vector<Pt> star;
    for (int k = 0; k < 2 * points; k++) {
      float a = rot + k * PI / points;
      float rr = (k % 2) ? r * inner : r;
      star.push_back(Pt{cx + rr * cosf(a), cy + rr * sinf(a)});
    }
    PolygonField(s, star, [=](float x, float y) {
      float d = sqrtf((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
      return 254 - 90 * d;
    });
    if (style == 1) Ring(s, cx, cy, r * 0.45f, r * 0.3f, 60);
    if (style == 2) Disc(s, cx, cy, r * 0.22f, 90);
    Outline(s, 0, 0, side, side, INK);
    CloseHoles(s, 0, 0, side, side, INK);
    Blit(c, s, side * f, 0);
  }
}

}  // namespace

bool GenerateSpriteImages(const std::string& dat) {
  Canvas player(64, 96);
  for (int dir = 0; dir < 4; dir++)
    for (int f = 0; f < 4; f++) PlayerFrame(player, 16 * f, 24 * dir, dir, f);
  Canvas meter(180, 12);
  Meter(meter);
  Canvas artifacts(384, 32);
  Artifacts(artifacts);
  Canvas agate(32, 32);
  Agate(agate);
  Canvas reticle(128, 128), inrange(128, 128), hidden(48, 48), flash(384, 48), gems(96, 8);
  Reticle(reticle);
  InRange(inrange);
  HiddenMarker(hidden);
  TeleFlash(flash);
  Gems(gems);
  Canvas star1(256, 32), star2(128, 16), star3(256, 32);
  StarFrames(star1, 32, 4, 8, 0.38f, 0);
  StarFrames(star2, 16, 5, 8, 0.45f, 2);
  StarFrames(star3, 32, 6, 8, 0.55f, 1);
  return SaveImage(dat, "player.png", player, 0) && SaveImage(dat, "meter.png", meter, 0) &&
         SaveImage(dat, "artifacts.png", artifacts, 0) && SaveImage(dat, "agate.png", agate, 0) &&
         SaveImage(dat, "reticle.png", reticle, 255) && SaveImage(dat, "inrange.png", inrange, 255) &&
         SaveImage(dat, "hidden_monster.png", hidden, 255) && SaveImage(dat, "teleflash.png", flash, 0) &&
         SaveImage(dat, "gem.png", gems, 255) && SaveImage(dat, "star1.png", star1, 255) &&
         SaveImage(dat, "star2.png", star2, 255) && SaveImage(dat, "star3.png", star3, 255);
}

}  // namespace art
