// The bosses: the icon left of the boss bar, MERIDIAN's core, ATARAXIA's satellite,
// MERODACH's body, orb and tentacle sheet, HALDOR VOSKEL, and the picture that closes
// a game won in wuss mode.
#include <math.h>

#include "images_kit.h"

namespace art {
namespace {

const float INK = 8;

float Lit(float x, float y, float cx, float cy, float r, float lo, float hi) {
  return lo + (hi - lo) * SphereLight(x - cx, y - cy, r);
}

// 16x16, drawn opaque at (0, 29) just left of the bar: a horned skull on a dark plate.
void BossIcon(Canvas& c) {
  Rect(c, 0, 0, 16, 16, 0);
  Rect(c, 1, 1, 14, 14, 32);
  Rect(c, 2, 2, 12, 12, 16);
  Polygon(c, {{4, 6}, {1.5f, 1.5f}, {5.5f, 4.5f}}, 220);
  Polygon(c, {{12, 6}, {14.5f, 1.5f}, {10.5f, 4.5f}}, 220);
  Disc(c, 8, 7.5f, 4.6f, 230);
  Rect(c, 5, 10, 6, 3, 230);
  Disc(c, 6.2f, 7.5f, 1.4f, 10);
  Disc(c, 9.8f, 7.5f, 1.4f, 10);
  Rect(c, 6, 12, 1, 1, 40);
  Rect(c, 9, 12, 1, 1, 40);
}

// MERIDIAN's core, drawn over black discs: a compass rose of light, four long points
// to the edges of its cell and four short ones between them, round a dark slit eye; a
// silhouette no monster shares, bright against the black it trails.
void Meridian(Canvas& c) {
  Canvas s(32, 32);
  for (int k = 0; k < 8; k++) {
    float a = k * PI / 4 - PI / 2, ca = cosf(a), sa = sinf(a);
    float len = (k % 2) ? 10.5f : 15.5f, half = (k % 2) ? 2.6f : 3.6f;
    Pt tip{16 + len * ca, 16 + len * sa};
    Pt l{16 + 5 * ca - half * sa, 16 + 5 * sa + half * ca}, r{16 + 5 * ca + half * sa, 16 + 5 * sa - half * ca};
    // each point lit on one flank and shaded on the other
    Polygon(s, {l, tip, {16, 16}}, (k % 2) ? 196 : 250);
    Polygon(s, {{16, 16}, tip, r}, (k % 2) ? 150 : 212);
  }
  Disc(s, 16, 16, 6.2f, 236);
  Disc(s, 16, 16, 4.8f, 30);
  Ellipse(s, 16, 16, 1.5f, 3.8f, 0, Const(250));  // the slit of light in the dark eye
  Outline(s, 0, 0, 32, 32, INK);
  CloseHoles(s, 0, 0, 32, 32, INK);
  Blit(c, s, 0, 0);
}

// ATARAXIA's satellite, 48x48, centred on each of the satellites its chains join: a
// six-pointed star of two pale triangles turned against each other, a ring of rivets
// and a watching lens in the middle.
void Ataraxia(Canvas& c) {
  Canvas s(48, 48);
  const float cx = 24, cy = 24;
  for (int t = 0; t < 2; t++) {
    std::vector<Pt> tri;
    for (int k = 0; k < 3; k++) {
      float a = -PI / 2 + t * PI / 3 + k * 2 * PI / 3;
      tri.push_back(Pt{cx + 22 * cosf(a), cy + 22 * sinf(a)});
    }
    PolygonField(s, tri, [=](float x, float y) {
      float l = SphereLight(x - cx, y - cy, 26);
      return t ? (l < 0.5f ? 150.0f : 196.0f) : (l < 0.5f ? 180.0f : 232.0f);
    });
  }
  Disc(s, cx, cy, 11.5f, 60);
  DiscField(s, cx, cy, 10.5f, [=](float x, float y) { return SphereLight(x - cx, y - cy, 11) < 0.5f ? 170.0f : 220.0f; });
  for (int k = 0; k < 8; k++) {
    float a = k * PI / 4 + PI / 8;
    Disc(s, cx + 8.5f * cosf(a), cy + 8.5f * sinf(a), 0.9f, 90);
  }
  Disc(s, cx, cy, 6, 20);
  Disc(s, cx, cy, 4.3f, 240);
  Disc(s, cx, cy, 2, 70);
  Disc(s, cx - 1.4f, cy - 1.4f, 0.9f, 254);
  Outline(s, 0, 0, 48, 48, INK);
  CloseHoles(s, 0, 0, 48, 48, INK);
  Blit(c, s, 0, 0);
}

// MERODACH: column 0 the body and orb, column 32 a tentacle segment; row 32 the same
// while flashing (brightness turned over).
void Merodach(Canvas& c) {
  Canvas body(32, 32), seg(32, 32);
  DiscField(body, 16, 16, 14, [](float x, float y) { return Lit(x, y, 16, 16, 14, 60, 200); });
  for (int k = 0; k < 8; k++) {
    float a = k * PI / 4, ca = cosf(a), sa = sinf(a);
    Capsule(body, 16 + 6 * ca, 16 + 6 * sa, 16 + 12 * ca, 16 + 12 * sa, 1.3f, 90);
  }
  float eyes[5][3] = {{16, 16, 4.5f}, {9, 10, 2.2f}, {23, 10, 2.2f}, {9.5f, 22.5f, 2}, {22.5f, 22.5f, 2}};
  for (auto& e : eyes) {
    Disc(body, e[0], e[1], e[2] + 1, 20);
    Disc(body, e[0], e[1], e[2], 236);
    Disc(body, e[0], e[1], e[2] * 0.45f, 10);
  }
  Disc(body, 14.5f, 14.5f, 1, 254);
  Outline(body, 0, 0, 32, 32, INK);
  CloseHoles(body, 0, 0, 32, 32, INK);
  // segment: a ridged ring with suckers, dark in the middle where the next overlaps
  DiscField(seg, 16, 16, 11, [](float x, float y) { return Lit(x, y, 16, 16, 11, 70, 190); });
  Ring(seg, 16, 16, 11, 9.5f, 110);
  for (int k = 0; k < 6; k++) {
    float a = k * PI / 3 + PI / 6;
    Disc(seg, 16 + 6.5f * cosf(a), 16 + 6.5f * sinf(a), 1.8f, 214);
    Disc(seg, 16 + 6.5f * cosf(a), 16 + 6.5f * sinf(a), 0.8f, 40);
  }
  Disc(seg, 16, 16, 3, 140);
  Outline(seg, 0, 0, 32, 32, INK);
  CloseHoles(seg, 0, 0, 32, 32, INK);
  Blit(c, body, 0, 0);
  Blit(c, seg, 32, 0);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++)
      if (c.On(x, y)) c.Put(x, 32 + y, 256 - c.v[x + y * 64] * 0.8f);
}

// HALDOR VOSKEL, 64x64, drawn on a dark disc inside a bright one: a crowned sorcerer
// with outspread sleeves, a halo of runes and a staff.
void Voskel(Canvas& c) {
  Canvas s(64, 64);
  // halo
  for (int k = 0; k < 16; k++) {
    float a = k * 2 * PI / 16;
    float x = 32 + 27 * cosf(a), y = 30 + 27 * sinf(a);
    if (y > 44) continue;
    Capsule(s, x, y, 32 + 30 * cosf(a), 30 + 30 * sinf(a), 0.9f, 150);
    Disc(s, x, y, 1.4f, 200);
  }
  // sleeves and robe
  for (int side = -1; side <= 1; side += 2) {
    std::vector<Pt> sleeve = {{32.0f + side * 6, 24}, {32.0f + side * 26, 32}, {32.0f + side * 27, 40},
                              {32.0f + side * 20, 38}, {32.0f + side * 8, 34}};
    PolygonField(s, sleeve, [=](float x, float) { return 120 + fabsf(x - 32) * 2.5f; });
    Polyline(s, {{32.0f + side * 26, 32}, {32.0f + side * 27, 40}}, 1, 236);
    DiscField(s, 32 + side * 27.5f, 36, 2.6f, [](float, float) { return 214; });  // hands
  }
  std::vector<Pt> robe = {{26, 22}, {38, 22}, {46, 60}, {18, 60}};
  PolygonField(s, robe, [](float x, float y) { return 90 + Clamp((40 - x) * 3, 0, 80) + (y > 56 ? 40 : 0); });
  Capsule(s, 32, 26, 32, 58, 1.2f, 240);  // a bright seam down the robe
  Polygon(s, {{28, 38}, {32, 34}, {36, 38}, {32, 44}}, 250);
  // staff in the right hand
  Capsule(s, 59.5f, 18, 59.5f, 60, 1.2f, 170);
  Disc(s, 59.5f, 16, 3.5f, 250);
  Ring(s, 59.5f, 16, 5.5f, 4.5f, 180);
  // head, crown, eyes
  DiscField(s, 32, 18, 6.5f, [](float x, float y) { return Lit(x, y, 32, 18, 6.5f, 110, 220); });
  Ellipse(s, 32, 20.5f, 5, 3.5f, 0, Const(20));  // shadowed face
  Disc(s, 29.8f, 20, 1.3f, 254);
  Disc(s, 34.2f, 20, 1.3f, 254);
  for (int k = -2; k <= 2; k++)
    Polygon(s, {{32 + k * 2.6f - 1.4f, 13}, {32 + k * 2.6f, 5.5f + abs(k) * 1.5f}, {32 + k * 2.6f + 1.4f, 13}}, 246);
  Rect(s, 26, 12, 13, 2, 220);
  Outline(s, 0, 0, 64, 64, INK, true);
  CloseHoles(s, 0, 0, 64, 64, INK);
  Blit(c, s, 0, 0);
}

// Wuss mode's closing picture: a quiet sunrise over the hills.
void WussEnding(Canvas& c) {
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) {
      float sky = 200 - y * 0.5f + Fbm(x / 40.0f, y / 14.0f, 3, 0, 61) * 20;
      c.Put(x, y, sky);
    }
  // sun with rays
  for (int k = 0; k < 12; k++) {
    float a = PI + k * PI / 11;
    Capsule(c, 160 + 40 * cosf(a), 150 + 40 * sinf(a), 160 + 90 * cosf(a), 150 + 90 * sinf(a), 3, 230);
  }
  Disc(c, 160, 150, 34, 250);
  // hills
  for (int layer = 0; layer < 3; layer++) {
    for (int x = 0; x < 320; x++) {
      float h = 150 + layer * 22 + sinf(x * 0.02f + layer * 1.7f) * (14 - layer * 3) +
                sinf(x * 0.053f + layer) * 6;
      for (int y = (int)h; y < 240; y++) c.Put(x, y, 110 - layer * 35 + (y - h) * 0.1f);
    }
  }
  // the hero, small, looking at the sun
  Disc(c, 230, 181, 2.6f, 6);
  Polygon(c, {{227, 184}, {233, 184}, {234, 194}, {226, 194}}, 6);
  StrokeTextCentred(c, "peace returns", 160, 24, 22, 2.6f, Const(40));
  StrokeTextCentred(c, "the end", 160, 58, 12, 1.6f, Const(70));
}

}  // namespace

bool GenerateBossImages(const std::string& dat) {
  Canvas icon(16, 16), b1(32, 32), b2(48, 48), b3(64, 64), b4(64, 64), wuss(320, 240);
  BossIcon(icon);
  Meridian(b1);
  Ataraxia(b2);
  Merodach(b3);
  Voskel(b4);
  WussEnding(wuss);
  return SaveImage(dat, "boss_icon.png", icon, -1) && SaveImage(dat, "boss1.png", b1, 255) &&
         SaveImage(dat, "boss2.png", b2, 255) && SaveImage(dat, "boss3.png", b3, 0) &&
         SaveImage(dat, "boss4.png", b4, 0) && SaveImage(dat, "wuss_ending.png", wuss, -1);
}

}  // namespace art
