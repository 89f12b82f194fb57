// The monster sheets mons1..mons10: one row per hit the kind can take (each row more
// battered), four animation frames per row, square frames. Keyed on 255.
// Kinds grow larger and more menacing with their number (sides and rows: the game's
// table, rules_monsters.h):
//   mons1  kind 0 (and the invisible kind 9)  shade wisp         24 px
//   mons2  kind 1  bat                                          28 px
//   mons3  kind 2  spined eye                                   32 px
//   mons4  kind 3  armoured beetle, 2 rows                      32 px
//   mons5  kind 4  horned skull                                 36 px
//   mons6  kind 5  crystal sentinel with orbiting shards        36 px
//   mons7  kind 6  many-eyed spider, 2 rows                     40 px
//   mons8  kind 7  wraith with claws                            40 px
//   mons9  kind 8  horned golem, 4 rows                         44 px
//   mons10 kind 10 winged archdemon, 8 rows                     48 px
#include <math.h>
#include <string.h>

#include "images_kit.h"
#include "rules_monsters.h"

namespace art {
namespace {

const float INK = 8;
const int FRAMES = 4;

struct Pose {
  float cx, cy;  // where the body is in this frame, for the damage marks
  float r;       // rough body radius
};

// Shading in clusters of flat tone, as a pixel artist lays it: the sphere's light falls
// into four bands from lo (the side away from the light) to hi (the highlight).
float Lit(float x, float y, float cx, float cy, float r, float lo, float hi) {
  float l = SphereLight(x - cx, y - cy, r);
  float band = l < 0.3f ? 0 : l < 0.58f ? 0.4f : l < 0.84f ? 0.72f : 1.0f;
  return lo + (hi - lo) * band;
}

void Eye(Canvas& s, float x, float y, float r, float look_x = 0, float look_y = 0) {
  Disc(s, x, y, r, 250);
  Disc(s, x + look_x * r * 0.35f, y + look_y * r * 0.35f, r * 0.5f, 12);
}

void GlowEye(Canvas& s, float x, float y, float r) {
  Disc(s, x, y, r, 214);
  Disc(s, x, y, r * 0.55f, 254);
}

// kind 0: a wisp of shadow with a wavering tail
Pose Wisp(Canvas& s, int f) {
  float bob = (f == 1 || f == 2) ? -1 : 0;
  float cx = 12, cy = 10 + bob;
  std::vector<Pt> body;
  for (int k = 0; k <= 12; k++) {
    float a = PI + k * PI / 12;
    body.push_back(Pt{cx + 8 * cosf(a), cy + 8 * sinf(a)});
  }
  for (int k = 0; k <= 4; k++) {
    float x = 20 - k * 4;
    float y = cy + 9 + ((k + f) % 2 ? 3 : 0);
    body.push_back(Pt{x, y});
  }
  PolygonField(s, body, [=](float x, float y) { return Lit(x, y, cx, cy, 10, 130, 214); });
  Eye(s, cx - 3, cy - 1, 2.2f, 0.3f, 0.5f);
  Eye(s, cx + 3, cy - 1, 2.2f, 0.3f, 0.5f);
  return {cx, cy + 2, 8};
}

// kind 1: a bat, wings beating
Pose Bat(Canvas& s, int f) {
  float cx = 14, cy = 15;
  float lift[FRAMES] = {-6, -1, 4, -1};
  float up = lift[f];
  for (int side = -1; side <= 1; side += 2) {
    std::vector<Pt> wing = {{cx + side * 4, cy - 3}, {cx + side * 13, cy - 3 + up}, {cx + side * 12, cy + 4 + up * 0.5f},
                            {cx + side * 9, cy + 2 + up * 0.3f}, {cx + side * 7, cy + 5}, {cx + side * 4, cy + 3}};
    PolygonField(s, wing, [=](float x, float) { return 136 + fabsf(x - cx) * 3; });
    Capsule(s, cx + side * 4, cy - 3, cx + side * 13, cy - 3 + up, 0.6f, 200);
  }
  DiscField(s, cx, cy, 6, [=](float x, float y) { return Lit(x, y, cx, cy, 6, 140, 220); });
  Polygon(s, {{cx - 5, cy - 4}, {cx - 3, cy - 10}, {cx - 1, cy - 5}}, 150);
  Polygon(s, {{cx + 5, cy - 4}, {cx + 3, cy - 10}, {cx + 1, cy - 5}}, 150);
  GlowEye(s, cx - 2.3f, cy - 1, 1.5f);
  GlowEye(s, cx + 2.3f, cy - 1, 1.5f);
  Polygon(s, {{cx - 2, cy + 3}, {cx - 1, cy + 5.5f}, {cx, cy + 3}}, 254);
  Polygon(s, {{cx, cy + 3}, {cx + 1, cy + 5.5f}, {cx + 2, cy + 3}}, 254);
  return {cx, cy, 6};
}

// kind 2: a single eye in a ring of turning spines
Pose SpinedEye(Canvas& s, int f) {
  float cx = 16, cy = 16;
  for (int k = 0; k < 10; k++) {
    float a = k * 2 * PI / 10 + f * (2 * PI / 10) / FRAMES;
    float ca = cosf(a), sa = sinf(a);
    Polygon(s, {{cx + 8 * ca - 3 * sa, cy + 8 * sa + 3 * ca}, {cx + 15 * ca, cy + 15 * sa},
                {cx + 8 * ca + 3 * sa, cy + 8 * sa - 3 * ca}}, 170);
  }
  DiscField(s, cx, cy, 10, [=](float x, float y) { return Lit(x, y, cx, cy, 10, 130, 210); });
  float look[FRAMES][2] = {{0, 0}, {0.6f, 0.2f}, {0, 0.5f}, {-0.6f, 0.2f}};
  Ellipse(s, cx, cy, 7, 5.5f, 0, Const(236));
  Disc(s, cx + look[f][0] * 2.5f, cy + look[f][1] * 2, 3.4f, 110);
  Disc(s, cx + look[f][0] * 2.5f, cy + look[f][1] * 2, 1.8f, 8);
  Disc(s, cx - 2, cy - 2, 0.9f, 254);
  return {cx, cy, 10};
}

// kind 3: an armoured beetle: a compact, glossy oval of wing cases with six short,
// thick legs tucked close and a pair of pincers; it scuttles.
Pose Beetle(Canvas& s, int f) {
  float cx = 16, cy = 17;
  for (int k = 0; k < 3; k++) {
    float y = cy - 3 + k * 5;
    float swing = ((k + f) % 2 ? 1.5f : -1.5f);
    Polyline(s, {{cx - 6, y}, {cx - 10, y + swing}, {cx - 11, y + swing + 3}}, 1.3f, 120);
    Polyline(s, {{cx + 6, y}, {cx + 10, y - swing}, {cx + 11, y - swing + 3}}, 1.3f, 120);
  }
  Ellipse(s, cx, cy + 2, 8.5f, 10.5f, 0, [=](float x, float y) { return Lit(x, y, cx - 1, cy, 11, 150, 232); });
  Capsule(s, cx, cy - 6, cx, cy + 12, 0.55f, 70);  // the split of the wing cases
  Capsule(s, cx - 4, cy - 1, cx - 4, cy + 6, 0.9f, 244);  // the gloss on the left case
  Ellipse(s, cx, cy - 9, 5.5f, 3.5f, 0, Const(176));     // the head shield
  float open = (f % 2) ? 1.5f : 0;
  Polyline(s, {{cx - 3, cy - 11}, {cx - 5 - open, cy - 14}, {cx - 2.5f, cy - 16}}, 1.0f, 214);
  Polyline(s, {{cx + 3, cy - 11}, {cx + 5 + open, cy - 14}, {cx + 2.5f, cy - 16}}, 1.0f, 214);
  Disc(s, cx - 2.5f, cy - 9.5f, 1.1f, 30);
  Disc(s, cx + 2.5f, cy - 9.5f, 1.1f, 30);
  return {cx, cy, 9};
}

// kind 4: a floating horned skull, jaw working
Pose Skull(Canvas& s, int f) {
  float bob = (f == 1) ? -1 : (f == 3 ? 1 : 0);
  float cx = 18, cy = 16 + bob;
  Polygon(s, {{cx - 8, cy - 6}, {cx - 15, cy - 14}, {cx - 11, cy - 4}}, 200);
  Polygon(s, {{cx + 8, cy - 6}, {cx + 15, cy - 14}, {cx + 11, cy - 4}}, 200);
  DiscField(s, cx, cy - 2, 11, [=](float x, float y) { return Lit(x, y, cx, cy - 2, 11, 120, 236); });
  float jaw = (f % 2) ? 3 : 1;
  RectField(s, (int)cx - 7, (int)(cy + 5 + jaw), 14, 5, [](float, float) { return 180; });
  Rect(s, (int)cx - 6, (int)(cy + 6), 12, (int)jaw, 10);
  for (int k = 0; k < 5; k++) {
    Rect(s, (int)cx - 6 + 3 * k, (int)(cy + 5), 2, 2, 240);
    Rect(s, (int)cx - 6 + 3 * k, (int)(cy + 4 + jaw + 1), 2, 2, 240);
  }
  Ellipse(s, cx - 4.5f, cy - 2, 3.4f, 4, 0, Const(10));
  Ellipse(s, cx + 4.5f, cy - 2, 3.4f, 4, 0, Const(10));
  float glow = 1.4f + (f % 2) * 0.5f;
  GlowEye(s, cx - 4.5f, cy - 2, glow);
  GlowEye(s, cx + 4.5f, cy - 2, glow);
  Polygon(s, {{cx, cy + 1}, {cx - 1.5f, cy + 4}, {cx + 1.5f, cy + 4}}, 20);
  return {cx, cy - 2, 11};
}

// kind 5: a crystal sentinel, a faceted diamond with an eye, shards circling it
Pose Sentinel(Canvas& s, int f) {
  float cx = 18, cy = 17;
  auto Shard = [&](float a) {
    float x = cx + 15 * cosf(a), y = cy + 2 + 8 * sinf(a);
    Polygon(s, {{x, y - 4.5f}, {x + 2.5f, y}, {x, y + 4.5f}, {x - 2.5f, y}}, 180);
    Polygon(s, {{x, y - 4.5f}, {x, y + 4.5f}, {x - 2.5f, y}}, 240);
  };
  for (int k = 0; k < 4; k++) {  // shards behind the body first
    float a = k * PI / 2 + f * (PI / 2) / FRAMES;
    if (sinf(a) < 0) Shard(a);
  }
  Pt top{cx, cy - 14}, right{cx + 10, cy}, bottom{cx, cy + 15}, left{cx - 10, cy}, mid{cx, cy};
  Polygon(s, {top, mid, left}, 240);
  Polygon(s, {top, right, mid}, 200);
  Polygon(s, {left, mid, bottom}, 150);
  Polygon(s, {mid, right, bottom}, 110);
  Disc(s, cx, cy, 4.2f, 16);
  Disc(s, cx, cy, 2.6f, f % 2 ? 254 : 214);
  Disc(s, cx, cy, 1.1f, 60);
  for (int k = 0; k < 4; k++) {
    float a = k * PI / 2 + f * (PI / 2) / FRAMES;
    if (sinf(a) >= 0) Shard(a);
  }
  return {cx, cy, 10};
}

// kind 6: a spider: a small pale body and a bulging abdomen marked with a dark
// hourglass, carried on eight long, thin legs that arch high and reach the frame's edge;
// it creeps, its legs rippling.
Pose Spider(Canvas& s, int f) {
  float cx = 20, cy = 19;
  for (int k = 0; k < 4; k++) {
    float spread = -1.15f + k * 0.62f;
    float sw = ((k + f) % 2 ? 0.12f : -0.12f);
    for (int side = -1; side <= 1; side += 2) {
      float a = (side < 0 ? PI : 0) + side * (spread + sw);
      float kx = cx + 12 * cosf(a), ky = cy + 11 * sinf(a) - 7;  // the knee stands high
      float fx = cx + 19 * cosf(a), fy = cy + 18 * sinf(a) + 1;
      Polyline(s, {{cx, cy - 2}, {kx, ky}, {fx, fy}}, 1.0f, 180);
      s.Put((int)kx, (int)ky, 226);
    }
  }
  // the abdomen behind, the head and its fangs in front (facing down the screen)
  Ellipse(s, cx, cy - 7, 7, 7.5f, 0, [=](float x, float y) { return Lit(x, y, cx - 1, cy - 9, 8, 160, 232); });
  Polygon(s, {{cx - 3, cy - 11}, {cx + 3, cy - 11}, {cx, cy - 7}}, 40);  // the hourglass
  Polygon(s, {{cx - 3, cy - 3}, {cx + 3, cy - 3}, {cx, cy - 7}}, 40);
  DiscField(s, cx, cy + 3, 4.5f, [=](float x, float y) { return Lit(x, y, cx, cy + 2, 4.5f, 150, 220); });
  float eyes[4][2] = {{-1.6f, 1.5f}, {1.6f, 1.5f}, {-2.8f, 3}, {2.8f, 3}};
  for (auto& e : eyes) s.Put((int)(cx + e[0]), (int)(cy + e[1]), 20);
  float fang = (f % 2) ? 1 : 0;
  Polyline(s, {{cx - 1.5f, cy + 6}, {cx - 2, cy + 8 + fang}}, 0.6f, 30);
  Polyline(s, {{cx + 1.5f, cy + 6}, {cx + 2, cy + 8 + fang}}, 0.6f, 30);
  return {cx, cy - 4, 8};
}

// kind 7: a hooded wraith with a tattered hem and reaching claws
Pose Wraith(Canvas& s, int f) {
  float sway = (f == 1) ? 1 : (f == 3 ? -1 : 0);
  float cx = 20 + sway, cy = 17;
  std::vector<Pt> robe = {{cx - 6, cy - 10}, {cx + 6, cy - 10}, {cx + 12, cy + 14}};
  for (int k = 0; k <= 6; k++) {
    float x = cx + 12 - k * 4;
    float y = cy + 14 + (((k + f) % 2) ? 6 : 1);
    robe.push_back(Pt{x, y});
  }
  robe.push_back(Pt{cx - 12, cy + 14});
  PolygonField(s, robe, [=](float x, float y) {
    float l = Clamp((cx + 8 - x) * 3 + (cy + 16 - y) * 1.5f, 0, 90) / 90;
    return l < 0.35f ? 150 : l < 0.7f ? 180 : 210;  // folds in three tones
  });
  // hood
  DiscField(s, cx, cy - 8, 8, [=](float x, float y) { return Lit(x, y, cx, cy - 8, 8, 156, 228); });
  Ellipse(s, cx, cy - 6.5f, 5, 5.5f, 0, Const(6));
  GlowEye(s, cx - 2.2f, cy - 7, 1.3f);
  GlowEye(s, cx + 2.2f, cy - 7, 1.3f);
  // arms with long claws
  float reach = (f % 2) ? 2 : 0;
  for (int side = -1; side <= 1; side += 2) {
    float hx = cx + side * (11 + reach), hy = cy + 3 - reach;
    Polyline(s, {{cx + side * 5, cy}, {cx + side * 10, cy + 4}, {hx, hy}}, 1.6f, 170);
    for (int k = 0; k < 3; k++)
      Polyline(s, {{hx, hy}, {hx + side * (3 + k), hy - 5 + k * 3}, {hx + side * (4 + k), hy - 7 + k * 4}}, 0.6f,
               236);
  }
  return {cx, cy + 2, 10};
}

// kind 8: a horned golem of stone with a burning core
Pose Golem(Canvas& s, int f) {
  float step = (f == 1) ? -1 : (f == 3 ? 1 : 0);
  float cx = 22, cy = 24;
  // fists
  for (int side = -1; side <= 1; side += 2) {
    float fy = cy + 6 + side * step * 2;
    Capsule(s, cx + side * 11, cy - 6, cx + side * 16, fy, 3.2f, 168);
    DiscField(s, cx + side * 16, fy + 3, 5, [=](float x, float y) { return Lit(x, y, cx + side * 16, fy + 3, 5, 150, 224); });
  }
  // shoulders and torso
  std::vector<Pt> torso = {{cx - 15, cy - 10}, {cx + 15, cy - 10}, {cx + 10, cy + 12}, {cx - 10, cy + 12}};
  PolygonField(s, torso, [=](float x, float y) {
    float l = Clamp((cx - x) * 2 + (cy - y) * 2, -30, 70);
    float v = l < 0 ? 152 : l < 35 ? 180 : 208;  // the stone's faces in three tones
    if (((int)(x * 0.4f + y * 0.9f)) % 5 == 0) v -= 40;  // seams in the stone
    return v;
  });
  // head with horns
  Polygon(s, {{cx - 6, cy - 14}, {cx - 16, cy - 21}, {cx - 13, cy - 16}, {cx - 9, cy - 11}}, 220);
  Polygon(s, {{cx + 6, cy - 14}, {cx + 16, cy - 21}, {cx + 13, cy - 16}, {cx + 9, cy - 11}}, 220);
  DiscField(s, cx, cy - 13, 7, [=](float x, float y) { return Lit(x, y, cx, cy - 13, 7, 152, 222); });
  Rect(s, (int)cx - 5, (int)cy - 15, 10, 3, 10);
  GlowEye(s, cx - 3, cy - 13.5f, 1.3f);
  GlowEye(s, cx + 3, cy - 13.5f, 1.3f);
  // the core pulses
  float core = 4 + (f % 2);
  Disc(s, cx, cy + 1, core + 1.5f, 30);
  Disc(s, cx, cy + 1, core, 220);
  Disc(s, cx, cy + 1, core * 0.5f, 254);
  return {cx, cy, 13};
}

// kind 10: a winged archdemon with an eye in its chest and a crown of horns
Pose Archdemon(Canvas& s, int f) {
  float beat[FRAMES] = {-5, 0, 4, 0};
  float cx = 24, cy = 26;
  for (int side = -1; side <= 1; side += 2) {
    float up = beat[f];
    std::vector<Pt> wing = {{cx + side * 6, cy - 10},        {cx + side * 22, cy - 20 + up},
                            {cx + side * 23, cy - 4 + up},   {cx + side * 19, cy - 6 + up * 0.6f},
                            {cx + side * 17, cy + 2 + up * 0.4f}, {cx + side * 13, cy - 2},
                            {cx + side * 11, cy + 6},        {cx + side * 7, cy}};
    PolygonField(s, wing, [=](float x, float) { return fabsf(x - cx) < 14 ? 140 : 166; });
    Polyline(s, {{cx + side * 6, cy - 10}, {cx + side * 22, cy - 20 + up}, {cx + side * 23, cy - 4 + up}}, 0.9f, 190);
    Capsule(s, cx + side * 22, cy - 20 + up, cx + side * 13, cy - 2, 0.5f, 150);
  }
  // body
  std::vector<Pt> body = {{cx - 9, cy - 10}, {cx + 9, cy - 10}, {cx + 7, cy + 12}, {cx + 3, cy + 20},
                          {cx - 3, cy + 20}, {cx - 7, cy + 12}};
  PolygonField(s, body, [=](float x, float y) { return Lit(x, y, cx, cy, 14, 150, 222); });
  // head, horns and crown
  DiscField(s, cx, cy - 14, 6.5f, [=](float x, float y) { return Lit(x, y, cx, cy - 14, 6.5f, 152, 226); });
  for (int k = -2; k <= 2; k++) {
    float a = -PI / 2 + k * 0.45f;
    float len = (k == 0) ? 10 : (abs(k) == 1 ? 8 : 11);
    Polygon(s, {{cx + 5 * cosf(a - 0.25f), cy - 14 + 5 * sinf(a - 0.25f)},
                {cx + (5 + len) * cosf(a), cy - 14 + (5 + len) * sinf(a)},
                {cx + 5 * cosf(a + 0.25f), cy - 14 + 5 * sinf(a + 0.25f)}}, abs(k) == 2 ? 200 : 236);
  }
  GlowEye(s, cx - 2.5f, cy - 14, 1.4f);
  GlowEye(s, cx + 2.5f, cy - 14, 1.4f);
  Polygon(s, {{cx - 3, cy - 10}, {cx, cy - 8}, {cx + 3, cy - 10}}, 10);
  // the eye in the chest, looking about
  float look[FRAMES][2] = {{0, 0}, {0.5f, 0.3f}, {0, 0.6f}, {-0.5f, 0.3f}};
  Ellipse(s, cx, cy + 1, 6, 4.5f, 0, Const(12));
  Ellipse(s, cx, cy + 1, 5, 3.6f, 0, Const(240));
  Disc(s, cx + look[f][0] * 2, cy + 1 + look[f][1], 2.4f, 120);
  Disc(s, cx + look[f][0] * 2, cy + 1 + look[f][1], 1.2f, 6);
  // claws
  for (int side = -1; side <= 1; side += 2)
    Polyline(s, {{cx + side * 8, cy - 6}, {cx + side * 12, cy + 6}, {cx + side * 10, cy + 12}}, 1.5f, 186);
  return {cx, cy, 14};
}

typedef Pose (*DrawFn)(Canvas&, int);

// The drawing of each sheet of the game's table (its file, frame side and rows).
struct Kind {
  int sheet;
  DrawFn draw;
  uint32_t seed;
};

const Kind KINDS[] = {
    {SHEET_WISP, Wisp, 11},     {SHEET_BAT, Bat, 12},       {SHEET_SPINED_EYE, SpinedEye, 13},
    {SHEET_BEETLE, Beetle, 14}, {SHEET_SKULL, Skull, 15},   {SHEET_SENTINEL, Sentinel, 16},
    {SHEET_SPIDER, Spider, 17}, {SHEET_WRAITH, Wraith, 18}, {SHEET_GOLEM, Golem, 19},
    {SHEET_ARCHDEMON, Archdemon, 20},
};
static_assert(sizeof KINDS / sizeof KINDS[0] == MONSTER_SHEETS, "a drawing for every sheet");

// Damage state row of rows: a little darker, cracked and chipped, the marks fixed to the
// body so they move with it from frame to frame; the body stays light enough to stand
// off the floor.
void Batter(Canvas& s, const Pose& p, int row, int rows, uint32_t seed) {
  if (row == 0) return;
  float d = (float)row / rows;
  for (size_t i = 0; i < s.v.size(); i++)
    if (s.on[i]) s.v[i] *= 1 - 0.15f * d;
  AssetRandom r(seed * 131 + 7);
  int cracks = 1 + row * 2;
  for (int k = 0; k < cracks; k++) {
    float a = (float)r.Unit() * 2 * PI;
    float x = p.cx + cosf(a) * p.r * 0.2f, y = p.cy + sinf(a) * p.r * 0.2f;
    std::vector<Pt> line = {{x, y}};
    for (int j = 0; j < 3; j++) {
      a += ((float)r.Unit() - 0.5f) * 1.4f;
      x += cosf(a) * p.r * 0.35f;
      y += sinf(a) * p.r * 0.35f;
      line.push_back(Pt{x, y});
    }
    Canvas marks(s.w, s.h);
    Polyline(marks, line, 0.55f, 12);
    for (size_t i = 0; i < s.v.size(); i++)
      if (marks.on[i] && s.on[i]) s.v[i] *= 0.45f;  // a crack: the body's own tone in shadow
  }
  // chips bitten out of the silhouette
  int chips = row;
  for (int k = 0; k < chips; k++) {
    float a = (float)r.Unit() * 2 * PI;
    float x = p.cx + cosf(a) * p.r * 0.95f, y = p.cy + sinf(a) * p.r * 0.95f;
    float rad = 1.5f + p.r * 0.12f;
    for (int j = (int)(y - rad); j <= (int)(y + rad); j++)
      for (int i = (int)(x - rad); i <= (int)(x + rad); i++)
        if ((i + 0.5f - x) * (i + 0.5f - x) + (j + 0.5f - y) * (j + 0.5f - y) <= rad * rad) s.Erase(i, j);
  }
  // sparks of the monster's own light leaking from its wounds
  for (int k = 0; k < row; k++) {
    int x = (int)(p.cx + ((float)r.Unit() - 0.5f) * p.r * 1.4f), y = (int)(p.cy + ((float)r.Unit() - 0.5f) * p.r * 1.4f);
    if (s.On(x, y)) s.Put(x, y, 250);
  }
}

}  // namespace

bool GenerateMonsterImages(const std::string& dat) {
  for (const Kind& k : KINDS) {
    const MonsterSheet& t = kMonsterSheets[k.sheet];
    Canvas sheet(t.side * FRAMES, t.side * t.rows);
    for (int row = 0; row < t.rows; row++)
      for (int f = 0; f < FRAMES; f++) {
        Canvas s(t.side, t.side);
        Pose p = k.draw(s, f);
        Batter(s, p, row, t.rows, k.seed * 10 + row);
        Outline(s, 0, 0, t.side, t.side, INK);
        CloseHoles(s, 0, 0, t.side, t.side, 20);
        Blit(sheet, s, t.side * f, t.side * row);
      }
    if (!SaveImage(dat, strrchr(t.file, '/') + 1, sheet, 255)) return false;
  }
  return true;
}

}  // namespace art
