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

// The title: "vantorel" bright over a dark field. The menu, the version tag and the
// quit line sit on calm, dark ground (the title effect adds up to 48 to every pixel).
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

void Title(Canvas& c) {
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) {
      float v = 6 + y * 0.03f + Fbm(x / 30.0f, y / 30.0f, 3, 0, 71) * 12;
      // a faint ring of runes round the centre, and a few specks of light
      float d = sqrtf((x - 160.0f) * (x - 160.0f) + (y - 120.0f) * (y - 120.0f));
      if (fabsf(d - 104) < 1.2f || fabsf(d - 96) < 0.6f) v += 18;
      if (fabsf(d - 100) < 3 && ((int)(atan2f(y - 120.0f, x - 160.0f) * 40) % 3 == 0)) v += 12;
      if (HashUnit(x, y, 72) > 0.996f) v += 60;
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
  Capsule(c, 70, 74 + 14, 250, 74 + 14, 0.6f, 70);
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
