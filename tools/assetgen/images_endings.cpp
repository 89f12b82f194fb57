// The pictures of the ending sequence, laid out for its 640x480 frame: the circuit
// board that flashes by, the stream, the glitter, "fin" and the two end pictures.
#include <math.h>

#include "images_kit.h"

namespace art {
namespace {

// A circuit board, 1280x960: traces on a 16-pixel grid turning at 45 degrees, vias,
// chips with pins and a few glowing pads. Windows of 640x480 anywhere look alike.
void Circuits(Canvas& c) {
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      float v = 22 + Fbm(x / 64.0f, y / 64.0f, 3, 0, 401) * 18 + (HashUnit(x, y, 402) - 0.5f) * 6;
      if (x % 16 == 0 && y % 16 == 0) v += 10;
      c.Put(x, y, v);
    }
  AssetRandom r(4242);
  // chips first; traces run between them
  for (int k = 0; k < 34; k++) {
    int w = 48 + 16 * r.Below(6), h = 32 + 16 * r.Below(5);
    int x = 16 * r.Below((c.w - w) / 16), y = 16 * r.Below((c.h - h) / 16);
    for (int p = x + 6; p < x + w - 4; p += 8) {
      Rect(c, p, y - 6, 3, 6, 170);
      Rect(c, p, y + h, 3, 6, 170);
    }
    Rect(c, x, y, w, h, 12);
    RectField(c, x + 1, y + 1, w - 2, h - 2, [](float, float) { return 40; });
    Rect(c, x + 1, y + 1, w - 2, 1, 70);
    Disc(c, x + 7, y + 7, 2.5f, 60);
  }
  const int dirs[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (int t = 0; t < 260; t++) {
    float x = 16.0f * r.Below(c.w / 16), y = 16.0f * r.Below(c.h / 16);
    int d = 2 * r.Below(4);
    std::vector<Pt> path = {{x, y}};
    int segments = 2 + r.Below(6);
    for (int s = 0; s < segments; s++) {
      int len = 16 * (1 + r.Below(8));
      x += dirs[d][0] * len;
      y += dirs[d][1] * len;
      path.push_back(Pt{x, y});
      d = (d + (r.Below(2) ? 1 : 7)) % 8;
    }
    float width = r.Below(4) == 0 ? 2.6f : 1.4f;
    float bright = 96 + r.Below(50);
    Polyline(c, path, width + 1, 14);
    Polyline(c, path, width, bright);
    Ring(c, path.front().x, path.front().y, 4, 1.6f, bright + 40);
    Ring(c, path.back().x, path.back().y, 4, 1.6f, bright + 40);
    if (r.Below(6) == 0) {
      Disc(c, path.back().x, path.back().y, 5, 230);
      Disc(c, path.back().x, path.back().y, 2.5f, 254);
    }
  }
}

// The stream over the ending's tile scene: 128 wide, repeating across; water with
// ripples, foam along its ragged banks. Transparent (0) beyond the banks.
const int STREAM_H = 48;
void Stream(Canvas& c) {
  for (int x = 0; x < 128; x++) {
    float top = 6 + 3 * sinf(x * 2 * PI / 128) + 2 * sinf(x * 6 * PI / 128 + 1);
    float bottom = STREAM_H - 6 + 3 * sinf(x * 4 * PI / 128 + 2) + 1.5f * sinf(x * 10 * PI / 128);
    for (int y = 0; y < STREAM_H; y++) {
      float fy = y + 0.5f;
      if (fy < top || fy > bottom) continue;
      float v = 70 + Fbm(x / 16.0f, y / 12.0f, 3, 8, 501) * 40;
      float wave = sinf((x * 2 * PI / 32) + y * 0.7f + 3 * Fbm(x / 32.0f, y / 16.0f, 2, 4, 502));
      if (wave > 0.85f) v += 70;
      if (fy - top < 2.5f || bottom - fy < 2.5f) v = 220 + (HashUnit(x, y, 503) - 0.5f) * 40;  // foam
      c.Put(x, y, v);
    }
  }
}

// Glitter: three 32x32 sparkles.
void Glitter(Canvas& c) {
  for (int f = 0; f < 3; f++) {
    Canvas s(32, 32);
    int points = f == 0 ? 4 : (f == 1 ? 8 : 6);
    float r = f == 2 ? 9 : 14, rot = f * 0.4f;
    std::vector<Pt> star;
    for (int k = 0; k < 2 * points; k++) {
      float a = rot + k * PI / points;
      float rr = (k % 2) ? r * (f == 1 ? 0.45f : 0.2f) : r * (f == 1 && (k / 2) % 2 ? 0.6f : 1);
      star.push_back(Pt{16 + rr * cosf(a), 16 + rr * sinf(a)});
    }
    PolygonField(s, star, [=](float x, float y) {
      float d = sqrtf((x - 16) * (x - 16) + (y - 16) * (y - 16)) / r;
      return 254 - 150 * d;
    });
    Disc(s, 16, 16, 2.5f, 254);
    Blit(c, s, 32 * f, 0);
  }
}

// "fin", drawn at (384, 352) of the credits: 192x80, black ground like the credits.
void Fin(Canvas& c) {
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) c.Put(x, y, 0);
  StrokeTextCentred(c, "fin", 96, 14, 48, 5, [](float, float y) { return 254 - Clamp((y - 14) * 1.5f, 0, 90); });
  Capsule(c, 40, 72, 152, 72, 0.8f, 140);
  Disc(c, 96, 72, 2.2f, 220);
}

// The end pictures, 640x480 under the credits palette (dark blue to white).
void NightSky(Canvas& c, uint32_t seed, float glow) {
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      float v = 10 + y * 0.12f + glow * Clamp(1 - fabsf(y - 330) / 200, 0, 1);
      if (HashUnit(x, y, seed) > 0.9975f) v = 200 + HashUnit(x, y, seed + 1) * 54;
      c.Put(x, y, v);
    }
}

void Hills(Canvas& c, float base, float value, uint32_t seed) {
  for (int x = 0; x < 640; x++) {
    float h = base + Fbm(x / 90.0f, 0.5f, 4, 0, seed) * 70 - 35;
    for (int y = (int)h; y < 480; y++) c.Put(x, y, value);
  }
}

void TheEnd(Canvas& c) {
  NightSky(c, 601, 20);
  Disc(c, 470, 110, 30, 236);  // the moon
  Disc(c, 482, 102, 27, 14 + 110 * 0.12f);
  Hills(c, 350, 30, 602);
  Hills(c, 400, 12, 603);
  // the complex's gate on the hill, and the hero in front of it
  Rect(c, 296, 320, 48, 60, 6);
  Rect(c, 308, 336, 24, 44, 40);
  Disc(c, 360, 386, 4, 4);
  Polygon(c, {{355, 390}, {365, 390}, {367, 408}, {353, 408}}, 4);
  StrokeTextCentred(c, "the end", 320, 170, 56, 6, Const(250));
}

// The sun breaking over the horizon, the seal shattered into the sky, and the title
// above them on clear sky: the rays stop short of the letters and no shard falls on them.
void TrueEnd(Canvas& c) {
  const char* title = "the true end";
  const float size = 52, top = 150, margin = 12, half = StrokeTextWidth(title, size) / 2 + margin;
  auto in_title = [&](float x, float y, float r) {
    return x + r > 320 - half && x - r < 320 + half && y + r > top - margin && y - r < top + size + margin;
  };
  NightSky(c, 611, 90);
  for (int k = 0; k < 24; k++) {
    float a = PI + k * PI / 23, reach = 300;
    for (float d = 90; d <= 300; d += 1)
      if (in_title(320 + d * cosf(a), 380 + d * sinf(a), 4)) {
        reach = d - 1;
        break;
      }
    if (reach > 110)
      Capsule(c, 320 + 90 * cosf(a), 380 + 90 * sinf(a), 320 + reach * cosf(a), 380 + reach * sinf(a), 4,
              150 + (k % 2) * 40);
  }
  Disc(c, 320, 380, 80, 254);
  AssetRandom r(612);
  for (int k = 0; k < 14;) {
    float x = 100 + r.Below(440), y = 60 + r.Below(200), s = 6 + r.Below(10);
    if (in_title(x, y, s)) continue;
    Polygon(c, {{x, y - s}, {x + s * 0.6f, y}, {x, y + s * 0.8f}, {x - s * 0.5f, y + s * 0.1f}}, 220);
    k++;
  }
  Hills(c, 400, 24, 613);
  Disc(c, 320, 404, 4, 6);
  Polygon(c, {{315, 408}, {325, 408}, {327, 426}, {313, 426}}, 6);
  StrokeTextCentred(c, title, 320, top, size, 6, Const(250));
}

}  // namespace

bool GenerateEndingImages(const std::string& dat) {
  Canvas circuits(1280, 960), stream(128, STREAM_H), glitter(96, 32), fin(192, 80), end(640, 480), true_end(640, 480);
  Circuits(circuits);
  Stream(stream);
  Glitter(glitter);
  Fin(fin);
  TheEnd(end);
  TrueEnd(true_end);
  return SaveImage(dat, "circuits_1.png", circuits, -1) && SaveImage(dat, "stream.png", stream, 0) &&
         SaveImage(dat, "glitter.png", glitter, 0) && SaveImage(dat, "fin.png", fin, -1) &&
         SaveImage(dat, "theend.png", end, -1) && SaveImage(dat, "true_end.png", true_end, -1);
}

}  // namespace art
