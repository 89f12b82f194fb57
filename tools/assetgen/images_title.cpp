// The splash (the studio mark "ostrel"), the title picture and the window icon with
// its mask.
#include <math.h>

#include "images_kit.h"

namespace art {
namespace {

// The studio mark: a kestrel in a circle over the word "ostrel", bright on black. The
// splash fades it through grey ramps, so it is drawn purely in brightness.
void Splash(Canvas& c) {
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) c.Put(x, y, 0);
  float cx = 160, cy = 92;
  Ring(c, cx, cy, 46, 43, 200);
  Ring(c, cx, cy, 40, 39, 110);
  // the bird, wings swept, head turned
  std::vector<Pt> bird = {{cx - 36, cy - 8}, {cx - 10, cy - 4}, {cx - 2, cy - 14}, {cx + 6, cy - 16},
                          {cx + 12, cy - 12}, {cx + 6, cy - 9},  {cx + 4, cy - 2},   {cx + 34, cy - 10},
                          {cx + 12, cy + 6},  {cx + 6, cy + 10}, {cx + 10, cy + 30}, {cx, cy + 18},
                          {cx - 10, cy + 30}, {cx - 6, cy + 10}, {cx - 14, cy + 5}};
  PolygonField(c, bird, [=](float x, float y) { return 170 + Clamp((cx - x) * 0.6f + (cy - y) * 1.5f, -40, 80); });
  Disc(c, cx + 6, cy - 12, 1.6f, 0);
  StrokeTextCentred(c, "ostrel", cx, 152, 30, 4.2f, Const(236));
  Capsule(c, 96, 196, 224, 196, 0.7f, 90);
}

// The title: "vantorel" bright over a dark scene of the complex: a hall of archways
// receding room after room towards a light in the depths, and on a ledge in the
// foreground its hero, seen from behind, looking in. The menu, the version tag and the
// quit line sit on calm, dark ground (the title effect adds up to 48 to every pixel),
// so the scene keeps to the band under the logo and the margins beside the menu.
struct Area {
  float x0, y0, x1, y1;
};
const Area CALM[] = {
    {12, 74, 60, 90},    // "v 1.2" at (17, 78)
    {78, 150, 284, 186}, // menu items at x 104, y 155..175
    {78, 226, 242, 240}, // "press start to quit" at (84, 230)
};

// 1 inside a calm area, falling off to 0 over 14 pixels around it.
float Calm(float x, float y) {
  float best = 0;
  for (const Area& a : CALM) {
    float dx = x < a.x0 ? a.x0 - x : (x > a.x1 ? x - a.x1 : 0);
    float dy = y < a.y0 ? a.y0 - y : (y > a.y1 ? y - a.y1 : 0);
    float w = 1 - Smooth(0, 14, sqrtf(dx * dx + dy * dy));
    if (w > best) best = w;
  }
  return best;
}

float Ground(float x, float y) { return 6 + y * 0.03f + Fbm(x / 30.0f, y / 30.0f, 3, 0, 71) * 12; }

// The hall: nested archways, each deeper one smaller, higher-lit and nearer the
// vanishing point, over a floor of flags that runs to it; a glow at the far end.
const float VX = 184, VY = 112;  // where the hall vanishes

void Hall(Canvas& c) {
  // the floor, from the front edge of the band to the vanishing point
  for (int y = (int)VY; y < 150; y++) {
    float depth = (150 - y) / (150 - VY);  // 0 at the front, 1 far away
    float half = 150 * (1 - depth) + 6;
    for (int x = (int)(VX - half); x <= (int)(VX + half); x++) {
      if (x < 0 || x >= 320) continue;
      float u = (x - VX) / half;  // -1..1 across the floor
      float row = 9 / (depth + 0.12f);
      bool joint = fabsf(row - floorf(row + 0.5f)) < 0.08f || fabsf(u * 4 - floorf(u * 4 + 0.5f)) < 0.05f;
      float v = 20 + 26 * depth + (joint ? -8 : 0);
      c.Put(x, y, v);
    }
  }
  // archways from the front to the back; each a stone frame around a darker opening
  for (int i = 0; i < 7; i++) {
    float k = powf(0.7f, (float)i);
    float half = 92 * k, spring = VY - 16 * k, top = spring - half, bottom = VY + 38 * k, frame = 1 + 6 * k;
    float lit = 30 + 16 * i;
    for (int y = (int)(top - frame); y <= (int)bottom; y++)
      for (int x = (int)(VX - half - frame); x <= (int)(VX + half + frame); x++) {
        if (x < 0 || x >= 320 || y < 0 || y >= 240) continue;
        // the opening: a rectangle under a round head
        float r = half, cy = spring;
        auto inside = [&](float grow) {
          float h = half + grow;
          if (fabsf(x + 0.5f - VX) > h || y + 0.5f > bottom) return false;
          if (y + 0.5f >= cy) return true;
          float dx = x + 0.5f - VX, dy = y + 0.5f - cy;
          return dx * dx + dy * dy <= (r + grow) * (r + grow);
        };
        if (inside(0)) continue;
        if (!inside(frame)) continue;
        float shade = (x + 0.5f < VX ? 10 : -6) + (y + 0.5f < cy ? 8 : 0);
        (void)top;
        bool block = ((int)((y - top) / (3 + 4 * k)) + (int)((x - VX) / (5 + 6 * k))) % 2 == 0;
        c.Put(x, y, lit + shade + (block ? 4 : 0));
      }
  }
  // the light in the depths
  Paint(
      c, (int)VX - 26, (int)VY - 30, (int)VX + 26, (int)VY + 14,
      [](float x, float y) {
        float dx = (x - VX) / 22, dy = (y - VY + 6) / 18;
        return Clamp(1 - sqrtf(dx * dx + dy * dy), 0, 1);
      },
      Const(150));
  Ellipse(c, VX, VY - 4, 3, 6, 0, Const(230));
}

// The hero from behind, as the game draws the player: ash hair, pale robe, a darker
// scarf blowing to the side, boots; a light of the PSI circuit in the right hand.
void Hero(Canvas& c) {
  Canvas s(320, 240);
  const float x = 36, feet = 214;
  // the ledge of rock the hero stands on
  std::vector<Pt> ledge = {{0, feet - 2}, {22, feet - 5}, {58, feet - 3}, {72, feet + 4}, {66, 240}, {0, 240}};
  PolygonField(s, ledge, [=](float px, float py) { return py < feet + 1 ? 74.0f : px < 30 ? 46.0f : 34.0f; });
  // legs and boots
  Rect(s, (int)x - 7, (int)feet - 16, 5, 12, 156);
  Rect(s, (int)x + 2, (int)feet - 16, 5, 12, 140);
  Rect(s, (int)x - 8, (int)feet - 5, 7, 4, 104);
  Rect(s, (int)x + 2, (int)feet - 5, 7, 4, 96);
  // the robe, lit from the left
  std::vector<Pt> robe = {{x - 10, feet - 50}, {x + 10, feet - 50}, {x + 15, feet - 14}, {x - 15, feet - 14}};
  PolygonField(s, robe, [=](float px, float) { return px < x - 9 ? 246.0f : px < x ? 224.0f : 188.0f; });
  Rect(s, (int)x - 12, (int)feet - 33, 24, 3, 92);  // belt
  // arms, the right one holding the light out
  Capsule(s, x - 11, feet - 47, x - 14, feet - 30, 3, 206);
  Capsule(s, x + 11, feet - 47, x + 20, feet - 34, 3, 176);
  // the scarf down the back and blowing off to the right
  Rect(s, (int)x - 5, (int)feet - 52, 10, 14, 118);
  Polygon(s, {{x + 4, feet - 53}, {x + 22, feet - 60}, {x + 27, feet - 55}, {x + 8, feet - 48}}, 118);
  // head: hair all round, its crown lit
  Disc(s, x, feet - 60, 9, 140);
  Ellipse(s, x - 3, feet - 64, 4.5f, 3, 0, Const(176));
  Outline(s, 0, 0, 320, 240, 12);
  for (int py = 0; py < 240; py++)
    for (int px = 0; px < 320; px++)
      if (s.On(px, py)) c.Put(px, py, s.v[px + py * 320]);
  // the PSI light in the hand, a small ring and its glow
  Paint(
      c, (int)x + 8, (int)feet - 48, (int)x + 34, (int)feet - 22,
      [=](float px, float py) {
        float dx = px - (x + 22), dy = py - (feet - 34);
        return Clamp(1 - sqrtf(dx * dx + dy * dy) / 12, 0, 1) * 0.7f;
      },
      Const(200));
  Ring(c, x + 22, feet - 34, 4, 2.5f, 250);
}

void Title(Canvas& c) {
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) c.Put(x, y, Ground(x, y));
  Hall(c);
  Hero(c);
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) {
      float v = c.v[x + y * 320];
      if (HashUnit(x, y, 72) > 0.996f) v += 60;  // a few specks of light
      // the calm areas settle to an even dark
      float w = Calm(x + 0.5f, y + 0.5f);
      float even = 6 + y * 0.03f + 6;  // the field's own mean, without its texture
      c.Put(x, y, v + (even - v) * w);
    }
  // the logo: a glow, a dark outline, then letters lit from above
  const char* name = "vantorel";
  float size = 40, x0 = 160 - StrokeTextWidth(name, size) / 2, y0 = 14;
  Canvas glow(320, 240);
  StrokeText(glow, name, x0, y0, size, 13, Const(1));
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++)
      if (glow.On(x, y)) c.Put(x, y, c.v[x + y * 320] + 26 * (1 - Calm(x + 0.5f, y + 0.5f)));
  StrokeText(c, name, x0, y0, size, 8.5f, Const(4));
  StrokeText(c, name, x0, y0, size, 5.5f, [=](float, float y) { return 250 - Clamp((y - y0) * 2.2f, 0, 110); });
  StrokeText(c, name, x0 - 0.8f, y0 - 0.8f, size, 1.4f, Const(254));
}

}  // namespace

// The window icon: the seal of the complex, a V in a ring, drawn on a 32-pixel grid
// scaled by k (the desktop's larger icons). The mask marks every pixel drawn; the
// others are 0.
void Icon(Canvas& c, float k) {
  DiscField(c, 16 * k, 16 * k, 15.5f * k,
            [k](float x, float y) { return 40 + 80 * SphereLight((x - 16 * k) / k, (y - 16 * k) / k, 16); });
  Ring(c, 16 * k, 16 * k, 15.5f * k, 13.5f * k, 210);
  Polyline(c, {{8.5f * k, 8 * k}, {16 * k, 25 * k}, {23.5f * k, 8 * k}}, 2.4f * k, 250);
  Disc(c, 16 * k, 6 * k, 1.6f * k, 200);
}

namespace {

std::vector<uint8_t> IconMask(const IndexedImage& icon) {
  std::vector<uint8_t> mask(128, 0);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++)
      if (icon.pixels[x + y * 32]) mask[y * 4 + x / 8] |= (uint8_t)(0x80 >> (x % 8));
  return mask;
}

}  // namespace

bool GenerateTitleImages(const std::string& dat) {
  Canvas splash(320, 240), title(320, 240), icon(32, 32);
  Splash(splash);
  Title(title);
  Icon(icon, 1);
  IndexedImage icon_image = Export(icon, 0);
  return SaveImage(dat, "ostrel.png", splash, -1) && SaveImage(dat, "title.png", title, -1) &&
         WritePng8(dat + "/i/icon.png", icon_image) && WriteBytes(dat + "/d/icon_bitmask.dat", IconMask(icon_image));
}

}  // namespace art
