// Drawing of the entities: sheets and their rows, the stun shrink, the warp-in flash,
// aiming markers, hidden-monster markers, gems and beams.
#include <math.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "test_demon_fixture.h"
#include "rng.h"

class DemonDraw : public DemonWorld {
 protected:
  // Room 1 is the player's (camera at its top-left), room 2 east of it, room 3 an
  // artifact room south of it; the screen shows parts of all three.
  void SetUp() override {
    DemonWorld::SetUp();
    MakeRoom(1, 100, 100, 6, 6);
    MakeRoom(2, 106, 100, 6, 6);
    MakeRoom(3, 100, 106, 6, 6, ROOM_ARTIFACT);
    PlacePlayer(Px(102), Px(102));
    scroll_x = 100 * 32;
    scroll_y = 100 * 32;
    deepest_visit = 50;
    // Fixture art: a transparent flash, a marker of colour 99.
    teleflash = Surface(384, 48, 0, 0);
    hidden_marker = Surface(48, 48, 99);
  }
  static int Px(int c) { return c * 32 + 16; }
  Monster* Awake(int x, int y, int room, int kind, SDL_Surface* sheet) {
    Monster* m = SpawnMonster(x, y, room, kind);
    m->sprite = sheet;
    m->frame_x = 0;
    ActivateMonster(m);
    return m;
  }
  // A sheet of 32x32 frames, `rows` high, row r filled with colour base + r.
  SDL_Surface* Sheet(int rows, int base, int columns = 1) {
    SDL_Surface* s = Surface(32 * columns, 32 * rows, 0);
    for (int r = 0; r < rows; r++) {
      SDL_Rect band = {0, (Sint16)(32 * r), (Uint16)(32 * columns), 32};
      SDL_FillRect(s, &band, (Uint32)(base + r));
    }
    return s;
  }
  void Frame() {
    ClearScreen(0);
    DrawEntities();
  }
};

TEST_F(DemonDraw, InvisibleKindAndMarkersOfTheMonocle) {
  SDL_Surface* sheet = Sheet(1, 77);
  Monster* plain = Awake(Px(101), Px(101), 1, 0, sheet);
  Monster* ghost = Awake(Px(104), Px(104), 1, 9, sheet);
  Monster* away = Awake(Px(108), Px(102), 2, 0, sheet);  // on screen, another room
  (void)plain;
  (void)ghost;
  (void)away;
  Frame();
  EXPECT_EQ(CountColour(77), 32 * 32);
  EXPECT_EQ(CountColour(99), 0);
  artifacts[6] = 1;
  Frame();
  EXPECT_EQ(CountColour(77), 32 * 32);
  EXPECT_EQ(CountColour(99), 2 * 48 * 48);  // the ghost and the one next door
  // The ghost's marker sits 24 pixels up and left of its centre.
  EXPECT_EQ(*Pixel(Px(104) - scroll_x - 24, Px(104) - scroll_y - 24), 99);
  EXPECT_EQ(*Pixel(Px(104) - scroll_x - 25, Px(104) - scroll_y - 24), 0);
}

TEST_F(DemonDraw, SleepingMonstersNearTheCameraAndTheCursedSeal) {
  artifacts[6] = 1;
  SDL_Surface* sheet = Sheet(1, 77);
  // Inactive: found through the grid. One in a normal room, one in an artifact room.
  Monster* sleeper = SpawnMonster(Px(108), Px(103), 2, 0);
  Monster* guard = SpawnMonster(Px(102), Px(107), 3, 0);
  sleeper->sprite = guard->sprite = sheet;
  Frame();
  EXPECT_EQ(CountColour(99), 48 * 48);
  EXPECT_EQ(*Pixel(Px(108) - scroll_x - 24, Px(103) - scroll_y - 24), 99);
  // With the seal only active monsters are marked.
  artifacts[11] = 1;
  Frame();
  EXPECT_EQ(CountColour(99), 0);
  Awake(Px(108), Px(104), 2, 0, sheet);
  Frame();
  EXPECT_EQ(CountColour(99), 48 * 48);
}

TEST_F(DemonDraw, SheetRowFollowsDamage) {
  Monster* m = Awake(Px(103), Px(103), 1, 8, Sheet(4, 10));  // four rows
  for (int hits = 0; hits < 4; hits++) {
    m->hits = hits;
    Frame();
    EXPECT_EQ(CountColour(10 + hits), 32 * 32) << "hits " << hits;
  }
  // Drawn centred: the frame's top-left is half a frame up and left.
  EXPECT_EQ(*Pixel(Px(103) - scroll_x - 16, Px(103) - scroll_y - 16), 13);
  EXPECT_EQ(*Pixel(Px(103) - scroll_x - 17, Px(103) - scroll_y - 16), 0);
}

TEST_F(DemonDraw, StunnedMonstersShrink) {
  struct Case {
    int max_hits, hits, hit_timer, side;
  } cases[] = {
      {2, 0, 10, 32 * 15 / 20},  // survives: 20 - 10/2
      {2, 0, 19, 32 * 11 / 20},  // half size at the end of the stun
      {2, 1, 10, 32 * 10 / 20},  // the last hit: 20 - 10
      {2, 1, 19, 32 * 1 / 20},   // almost gone
      {2, 0, 0, 32},
  };
  Monster* m = Awake(Px(103), Px(103), 1, 3, Sheet(2, 40));
  for (const Case& c : cases) {
    m->hits = c.hits;
    m->hit_timer = c.hit_timer;
    Frame();
    int colour = 40 + c.hits;
    EXPECT_EQ(CountColour(colour), c.side * c.side) << "hit_timer " << c.hit_timer;
    // Shrunk about the centre.
    int shift = (32 - c.side) / 2;
    EXPECT_EQ(*Pixel(Px(103) - scroll_x - 16 + shift, Px(103) - scroll_y - 16 + shift), colour);
  }
}

TEST_F(DemonDraw, WarpInFlashThenTheMonster) {
  // Flash frames: a 4-pixel frame of colour 100 + f around a transparent middle.
  teleflash = Surface(384, 48, 0, 0);
  for (int f = 0; f < 8; f++) {
    SDL_Rect outer = {(Sint16)(48 * f), 0, 48, 48}, inner = {(Sint16)(48 * f + 4), 4, 40, 40};
    SDL_FillRect(teleflash, &outer, (Uint32)(100 + f));
    SDL_FillRect(teleflash, &inner, 0);
  }
  Monster* m = Awake(Px(103), Px(103), 1, 0, Sheet(1, 77));
  struct Case {
    int delay, flash_frame;
    bool monster;
  } cases[] = {{30, -1, false}, {24, -1, false}, {23, 7, false}, {10, 3, false},
               {8, 2, false},   {7, 2, true},    {2, 0, true},   {0, 0, true}};
  for (const Case& c : cases) {
    m->delay = c.delay;
    Frame();
    SCOPED_TRACE(testing::Message() << "delay " << c.delay);
    EXPECT_EQ(CountColour(77) > 0, c.monster);
    if (c.flash_frame >= 0) {
      EXPECT_EQ(CountColour(100 + c.flash_frame), 48 * 48 - 40 * 40);
    } else {
      EXPECT_EQ(CountColour(0), SCREEN_W * SCREEN_H);
    }
  }
}

TEST_F(DemonDraw, ReticleWhenTheChargeHurtsAndRingWhenInReach) {
  reticle = Surface(128, 128, 150);
  inrange = Surface(128, 128, 160);
  Monster* m = Awake(Px(103), Px(103), 1, 1, Sheet(1, 77));  // resist 50
  int d = Distance(player_x, player_y, m->x, m->y);
  struct Case {
    int charge, radius;
    bool reticle, inrange;
  } cases[] = {
      {49, -1, false, false}, {50, -1, true, false}, {0, d + 1, false, true}, {0, d, false, false},
  };
  for (const Case& c : cases) {
    circuit_charge = c.charge;
    circuit_radius = c.radius;
    ClearScreen(0);
    DrawMonster(m);
    EXPECT_EQ(CountColour(150) > 0, c.reticle) << "charge " << c.charge;
    EXPECT_EQ(CountColour(160) > 0, c.inrange) << "radius " << c.radius;
    if (c.reticle || c.inrange) {  // centred on the monster
      EXPECT_NE(*Pixel(m->x - scroll_x - 64, m->y - scroll_y - 64), 0);
    }
  }
}

// Only the part of an overlay that shows is blitted; the screen must get the very
// pixels the whole image would give, wherever the monster stands, edges of the screen
// included, and again when the image is replaced by another.
TEST_F(DemonDraw, OverlaysLayDownThePixelsOfTheirWholeImage) {
  // All key but for a short diagonal and one far-off pixel.
  auto Overlay = [&](int x0, int y0, int far_x, int far_y, int colour) {
    SDL_Surface* s = Surface(128, 128, 255);
    for (int i = 0; i < 6; i++) *((Uint8*)s->pixels + (y0 + i) * s->pitch + x0 + 2 * i) = (Uint8)(colour + i);
    *((Uint8*)s->pixels + far_y * s->pitch + far_x) = (Uint8)colour;
    return s;
  };
  Monster* m = Awake(Px(103), Px(103), 1, 1, Sheet(1, 77));
  circuit_charge = 1000;
  circuit_radius = 10000;
  std::vector<Uint8> drawn(SCREEN_W * SCREEN_H), whole(SCREEN_W * SCREEN_H);
  auto Grab = [&](std::vector<Uint8>& out) {
    for (int y = 0; y < SCREEN_H; y++) memcpy(&out[y * SCREEN_W], (Uint8*)Screen->pixels + y * Screen->pitch, SCREEN_W);
  };
  for (int round = 0; round < 2; round++) {
    // The second pair lies outside the first pair's marks.
    reticle = round ? Overlay(4, 110, 124, 3, 150) : Overlay(30, 20, 90, 100, 150);
    inrange = round ? Overlay(100, 2, 1, 120, 170) : Overlay(70, 40, 40, 60, 170);
    const int at[][2] = {{160, 120}, {-40, 120}, {350, 30}, {100, -45}, {200, 270}, {-70, -70}};
    for (const auto& p : at) {
      SCOPED_TRACE(std::to_string(round) + ": monster at " + std::to_string(p[0]) + "," + std::to_string(p[1]));
      m->x = scroll_x + p[0];
      m->y = scroll_y + p[1];
      ClearScreen(0);
      DrawMonster(m);
      Grab(drawn);
      ClearScreen(0);
      int F = m->sprite->h;
      BlitImage(m->sprite, 0, 0, F, F, m->x - F / 2 - scroll_x, m->y - F / 2 - scroll_y);
      int mx = m->x - F / 2 - scroll_x - (128 - F) / 2, my = m->y - F / 2 - scroll_y - (128 - F) / 2;
      BlitImage(reticle, 0, 0, 128, 128, mx, my);
      BlitImage(inrange, 0, 0, 128, 128, mx, my);
      Grab(whole);
      EXPECT_TRUE(drawn == whole);
    }
  }
}

TEST_F(DemonDraw, AnimationStepsEveryEighthFrameUnlessPaused) {
  Monster* m = Awake(Px(103), Px(103), 1, 0, Sheet(1, 77, 3));  // three columns
  struct Case {
    int timer, paused, frame_before, frame_after;
  } cases[] = {{9, 0, 0, 32}, {10, 0, 32, 32}, {17, 1, 32, 32}, {17, 0, 64, 0}};
  for (const Case& c : cases) {
    m->timer = c.timer;
    m->frame_x = c.frame_before;
    paused = c.paused;
    DrawMonster(m);
    EXPECT_EQ(m->frame_x, c.frame_after) << "timer " << c.timer;
  }
}

TEST_F(DemonDraw, GemsBySizeWithHeartsOnTopAndNoneInGuardedRooms) {
  gem_image = Surface(96, 8, 0);
  for (int f = 0; f < 12; f++) {
    SDL_Rect r = {(Sint16)(8 * f), 0, 8, 8};
    SDL_FillRect(gem_image, &r, (Uint32)(20 + f));
  }
  struct Case {
    int value, anim, frame;
  } cases[] = {{5, 0, 0}, {400, 6, 2}, {4, 1, 5}, {2, 3, 7}, {1, 4, 8}, {1, 2, 10}};
  for (const Case& c : cases) {
    CreateGem(Px(103), Px(103), 1, c.value);
    gems->anim = c.anim;
    Frame();
    EXPECT_EQ(CountColour(20 + c.frame), 64) << "value " << c.value << " anim " << c.anim;
    EXPECT_EQ(*Pixel(Px(103) - scroll_x - 4, Px(103) - scroll_y - 4), 20 + c.frame);
    EXPECT_EQ(gems->anim % 4, (c.anim + 1) % 4);  // only anim % 4 is ever drawn
    ReleaseEntities();
  }
  // A heart drawn over the crystal it lies on, whatever the order of the list.
  CreateGem(Px(103), Px(103), 1, HEART_VALUE);
  CreateGem(Px(103), Px(103), 1, 5);
  Frame();
  EXPECT_LT(CountColour(20), 64);
  // Guarded rooms show no gems.
  CreateGem(Px(104), Px(110), 3, 5);
  PlacePlayer(Px(102), Px(108));
  Frame();
  EXPECT_EQ(CountColour(20), 0);
}

TEST_F(DemonDraw, BeamWarningLineAndABeamStartingInAWall) {
  struct Case {
    int x;
    bool line;
  } cases[] = {{Px(102), true}, {100 * 32 + 10, false}};  // floor, the west wall
  for (const Case& c : cases) {
    Shot* b = SpawnFreeBeam(c.x, Px(103), 0.0f, 30, 30, 0.0f, 1);
    b->room = 1;
    Frame();
    int sx = c.x - scroll_x, sy = Px(103) - scroll_y;
    // Walk 2 of the warning at age 0 paints 2x2 squares of colour 80 every 2 pixels.
    EXPECT_EQ(*Pixel(sx + 40, sy) == 80, c.line) << "beam at " << c.x;
    // The rings at its start are drawn either way.
    EXPECT_NE(*Pixel(sx, sy), 0);
    ReleaseEntities();
  }
  // Burnt out: nothing.
  Shot* b = SpawnFreeBeam(Px(102), Px(103), 0.0f, 1, 1, 0.0f, 1);
  b->age = 3;
  Frame();
  EXPECT_EQ(CountColour(0), SCREEN_W * SCREEN_H);
}

TEST_F(DemonDraw, ShotsOfOtherRoomsAreNotDrawn) {
  Shot* here = SpawnShot(Px(103), Px(103), nullptr, 0, 0, 1);
  Shot* there = SpawnShot(Px(108), Px(103), nullptr, 0, 0, 1);
  ASSERT_EQ(here->room, 1);
  ASSERT_EQ(there->room, 2);
  here->age = there->age = 0;  // not blinking: a bright middle
  Frame();
  EXPECT_EQ(*Pixel(Px(103) - scroll_x, Px(103) - scroll_y), 255);
  EXPECT_EQ(CountIn(Px(108) - scroll_x - 8, Px(103) - scroll_y - 8, 16, 16, 0), 256);
}

// The beam as its look is written down, square by square through the drawing kit: the
// drawing must put every pixel where this does.
static void ReferenceBeam(const Shot* s) {
  if (s->age > s->beam_start + s->beam_length) return;
  float dx = TableCos(s->angle) * 2.0f, dy = TableSin(s->angle) * 2.0f;
  bool shield = shield_level > 0 && shield_hp > 0;
  std::vector<float> px, py;
  float x = s->x, y = s->y;
  for (;;) {
    if (is_solid(tile_at((int)(x * (1.0f / 32)), (int)(y * (1.0f / 32))))) break;
    int d = DistanceToPlayer((int)x, (int)y);
    if ((shield && d <= 29) || d <= 3) break;
    px.push_back(x);
    py.push_back(y);
    x += dx;
    y += dy;
  }
  int n = (int)px.size();
  float ex = s->x + dx * (n - 2), ey = s->y + dy * (n - 2);
  if (n >= 2) ex = px[n - 2], ey = py[n - 2];
  int bx = (int)(s->x - scroll_x), by = (int)(s->y - scroll_y);
  int exs = (int)(ex - scroll_x), eys = (int)(ey - scroll_y);
  auto X = [&](int i) { return (int)(px[i] - scroll_x); };
  auto Y = [&](int i) { return (int)(py[i] - scroll_y); };
  if (s->age <= s->beam_start) {
    int p = 150 * s->age / (s->beam_start + 1), c = p + 80;
    for (int i = 0; i < n; i++) FillRect(X(i) - 1, Y(i) - 1, 4, 4, c / 2);
    DrawRing(bx, by, 5, (int)((p + 335) / 2.4));
    DrawRing(exs, eys, 4, c / 2);
    for (int i = 0; i < n; i++) FillRect(X(i), Y(i), 2, 2, c);
    DrawRing(bx, by, 3, (p + 335) / 2);
    DrawRing(exs, eys, 2, c);
    return;
  }
  int p = 200 * (s->age - s->beam_start) / (s->beam_length + 1), e = 2 * (255 - p) / 3;
  for (int i = 0; i < n; i++) FillRect(X(i) - 3, Y(i) - 3, 8, 8, e);
  DrawRing(bx, by, 9, (int)((510 - p) / 2.4));
  DrawRing(exs, eys, 8, e);
  for (int i = 0; i < n; i++) {
    FillRect(X(i) - 2, Y(i) - 2, 6, 6, 255 - p);
    int ox = Rand() % 12;
    ox -= Rand() % 12;
    int oy = Rand() % 12;
    oy -= Rand() % 12;
    FillRect(X(i) + ox, Y(i) + oy, 2, 2, Rand() % (256 - p));
  }
  DrawRing(bx, by, 7, (510 - p) / 2);
  DrawRing(exs, eys, 6, 255 - p);
}

TEST_F(DemonDraw, BeamsPaintExactlyTheirSquares) {
  // A bigger room and a camera that cuts through it, so that rays leave the screen.
  MakeRoom(5, 200, 200, 20, 15);
  PlacePlayer(Px(212), Px(208));
  scroll_x = 203 * 32 + 7;
  scroll_y = 201 * 32 + 3;
  std::vector<uint8_t> mine(SCREEN_W * SCREEN_H), ref(SCREEN_W * SCREEN_H);
  const float angles[] = {0.0f, 0.3f, 1.0f, (float)(M_PI / 2), 2.5f, 3.1415927f, 4.0f, 5.5f, -0.7f, 6.2f};
  const int ages[] = {0, 17, 31, 45};
  for (int shield : {0, 1})
    for (float a : angles)
      for (int age : ages) {
        shield_level = shield_hp = shield ? 5 : 0;
        Shot* b = SpawnFreeBeam(Px(205) + 5, Px(206) + 9, a, 30, 30, 0.0f, 1);
        b->age = age;
        ClearScreen(0);
        SeedRandom(77);
        DrawShot(b);
        memcpy(mine.data(), Screen->pixels, mine.size());
        ClearScreen(0);
        SeedRandom(77);
        ReferenceBeam(b);
        memcpy(ref.data(), Screen->pixels, ref.size());
        int differ = 0;
        for (size_t i = 0; i < mine.size(); i++) differ += mine[i] != ref[i];
        EXPECT_EQ(differ, 0) << "angle " << a << " age " << age << " shield " << shield;
        ReleaseEntities();
      }
}

TEST_F(DemonDraw, BeamsWhollyOnOrOffTheScreenPaintTheirSquaresAndDrawTheirSparks) {
  // Room 1 lies wholly on the screen: every square and spark of its beams is inside;
  // with the camera far away every one is outside, and the sparks are drawn all the same.
  // With the room's floor starting 1 or 8 pixels from the screen's top-left corner,
  // squares and sparks near the walls cross the edges (sparks by chance: many seeds);
  // with the screen's left edge 12 pixels right of the beam, only sparks can reach in.
  std::vector<uint8_t> mine(SCREEN_W * SCREEN_H), ref(SCREEN_W * SCREEN_H);
  for (int off : {0, 3000, 31, 24, 161})
    for (float a : {0.0f, 0.8f, 2.0f, 3.1415927f, 3.5f, 4.7f, 5.0f})
      for (int age : {10, 31})
        for (unsigned seed = 1; seed <= 40; seed++) {
          scroll_x = 100 * 32 + off;
          scroll_y = 100 * 32 + (off == 3000 ? -1500 : off == 161 ? 0 : off);
          Shot* b = SpawnFreeBeam(Px(104) + 5, Px(104) + 9, a, 30, 30, 0.0f, 1);  // away from the player
          b->age = age;
          ClearScreen(0);
          SeedRandom(seed);
          DrawShot(b);
          memcpy(mine.data(), Screen->pixels, mine.size());
          const int after = Rand();
          ClearScreen(0);
          SeedRandom(seed);
          ReferenceBeam(b);
          memcpy(ref.data(), Screen->pixels, ref.size());
          ASSERT_EQ(mine, ref) << "angle " << a << " age " << age << " camera " << off << " seed " << seed;
          ASSERT_EQ(after, Rand()) << "angle " << a << " age " << age << " camera " << off << " seed " << seed;
          ReleaseEntities();
        }
}

TEST_F(DemonDraw, CarriedBeamsCrossingTheMapsMiddlePaintExactlyTheirSquares) {
  // A beam carried by a star sits at a fractional position. Where its walk crosses
  // x or y = 8192 the float step rounds, two points can lie 3 pixels apart, and the
  // 2x2 squares of the warning line leave a one-pixel gap between them.
  MakeRoom(5, 250, 250, 14, 14);
  PlacePlayer(Px(252), Px(261));
  scroll_x = 8192 - 160;
  scroll_y = 8192 - 120;
  std::vector<uint8_t> mine(SCREEN_W * SCREEN_H), ref(SCREEN_W * SCREEN_H);
  struct Case {
    float angle;
    bool across;  // x crosses 8192, else y does
  } cases[] = {{0.0f, true}, {(float)(M_PI / 256), true}, {(float)(M_PI / 2), false},
               {(float)(M_PI / 2 + M_PI / 256), false}};
  for (const Case& c : cases)
    for (int k = 2030; k < 2048; k++)
      for (int age : {0, 31}) {
        float lead = 8170.0f + k / 2048.0f, side = 8150.0f + k / 4096.0f;
        Shot* b = SpawnFreeBeam(8100, 8100, c.angle, 30, 30, 0.0f, 1);
        b->x = c.across ? lead : side;
        b->y = c.across ? side : lead;
        b->age = age;
        ClearScreen(0);
        SeedRandom(5);
        DrawShot(b);
        memcpy(mine.data(), Screen->pixels, mine.size());
        ClearScreen(0);
        SeedRandom(5);
        ReferenceBeam(b);
        memcpy(ref.data(), Screen->pixels, ref.size());
        int differ = 0;
        for (size_t i = 0; i < mine.size(); i++) differ += mine[i] != ref[i];
        EXPECT_EQ(differ, 0) << "angle " << c.angle << " start fraction " << k << "/2048 age " << age;
        ReleaseEntities();
      }
}

// The streak of a kind-4 shot and the squares of a kind-5 shot, square by square
// through the drawing kit.
static void ReferenceSquares(const Shot* s) {
  int sx = (int)(s->x - scroll_x), sy = (int)(s->y - scroll_y), d = s->dying;
  if (s->type == 5) {
    if (d > 0) {
      int f = d / 5 + 4, m = d / 5 + 2;
      FillRect(sx - f, sy - f, f, f, 10 * d);
      FillRect(sx - m, sy - m, m, m, 255 - 10 * d);
    } else {
      int first = s->age % 8 < 4 ? 0 : 255;
      FillRect(sx - 1, sy - 1, 4, 4, first);
      FillRect(sx, sy, 2, 2, 255 - first);
    }
    return;
  }
  // 40 squares evenly from the head, 2 pixels ahead, to 80 pixels behind.
  float c = TableCos(s->angle), sn = TableSin(s->angle);
  float hx = s->x + 2 * c - scroll_x, hy = s->y + 2 * sn - scroll_y;
  float tx = s->x - 80 * c - scroll_x, ty = s->y - 80 * sn - scroll_y;
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i < 40; i++) {
      int C = i < 11 ? i / 2 : (40 - i) / 7;
      int qx = (int)(hx + (tx - hx) * i / 39), qy = (int)(hy + (ty - hy) * i / 39);
      int half = pass ? C : C + 2;
      FillRect(qx - half, qy - half, 2 * half, 2 * half, pass ? 255 : 200);
    }
}

TEST_F(DemonDraw, StreaksAndSmallSquaresPaintWhatTheirFillsWouldAtTheScreensEdges) {
  struct Case {
    int kind, sx, sy, dying, age;
    float angle;
  } cases[] = {
      {4, 160, 120, 0, 0, 0.7f},  {4, 2, 120, 0, 0, 3.1f},   {4, 318, 5, 0, 0, -0.4f},
      {4, 40, 238, 0, 0, 1.9f},   {4, -30, -20, 0, 0, 4.0f}, {4, 330, 250, 0, 0, 0.8f},
      {4, 100, 100, 0, 0, 2.4f},  {4, 230, 150, 0, 0, 5.5f},  {4, 5, 120, 0, 0, 1.5707964f},
      {4, 160, 234, 0, 0, 3.1415927f},
      {5, 0, 0, 0, 1, 0.0f},      {5, 319, 239, 0, 5, 0.0f}, {5, 1, 238, 7, 0, 0.0f},
      {5, 318, 1, 3, 0, 0.0f},
  };
  std::vector<uint8_t> mine(SCREEN_W * SCREEN_H), ref(SCREEN_W * SCREEN_H);
  for (const Case& c : cases) {
    Shot* s = SpawnShot(Px(102), Px(102), nullptr, c.kind, c.angle, 1.0f);
    s->x = (float)(scroll_x + c.sx) + 0.4f;
    s->y = (float)(scroll_y + c.sy) + 0.7f;
    s->dying = c.dying;
    s->age = c.age;
    ClearScreen(7);
    DrawShot(s);
    memcpy(mine.data(), Screen->pixels, mine.size());
    ClearScreen(7);
    ReferenceSquares(s);
    memcpy(ref.data(), Screen->pixels, ref.size());
    int differ = 0;
    for (size_t i = 0; i < mine.size(); i++) differ += mine[i] != ref[i];
    EXPECT_EQ(differ, 0) << "kind " << c.kind << " at " << c.sx << "," << c.sy;
    EXPECT_NE(std::count(mine.begin(), mine.end(), 7), (long)mine.size()) << "nothing drawn";
    ReleaseEntities();
  }
}

// Fields of crystals in a room wider and taller than the screen: DrawEntities against the
// crystals blitted one by one in list order, byte for byte and anim for anim.
class CrystalField : public DemonWorld {
 protected:
  void SetUp() override {
    DemonWorld::SetUp();
    MakeRoom(1, 98, 98, 14, 12);  // floor 3168..3551 x 3168..3487
    scroll_x = scroll_y = 3200;
    PlacePlayer(3300, 3300);
    BasePalette();
  }
  // A 96x8 strip (narrower or lower to cut frames) of random colours, a share of them the key.
  void Art(std::mt19937& rng, int w, int h, int keyed_percent, bool runs) {
    // Freed here with its runs (FreeImage), not by the fixture: a later surface at the same
    // address must not inherit them.
    gem_image = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    SDL_Color grey[256];
    for (int j = 0; j < 256; j++) grey[j] = SDL_Color{(Uint8)j, (Uint8)j, (Uint8)j, 0};
    SDL_SetPalette(gem_image, SDL_LOGPAL | SDL_PHYSPAL, grey, 0, 256);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        int v = (int)(rng() % 100) < keyed_percent ? 255 : (int)(rng() % 200) + 1;
        ((Uint8*)gem_image->pixels)[y * gem_image->pitch + x] = (Uint8)v;
      }
    if (runs)
      AdoptImage(gem_image, 255);
    else
      SDL_SetColorKey(gem_image, SDL_SRCCOLORKEY, 255);
  }
  // A coordinate across the floor, or near an edge of the clip rectangle (lo, hi).
  static int Coord(std::mt19937& rng, int floor_lo, int floor_hi, int lo, int hi) {
    switch (rng() % 3) {
      case 0: return lo + (int)(rng() % 21) - 10;
      case 1: return hi + (int)(rng() % 21) - 10;
      default: return floor_lo + (int)(rng() % (unsigned)(floor_hi - floor_lo));
    }
  }
  std::vector<int> Anims() {
    std::vector<int> a;
    for (Gem* g = gems; g; g = GemNext(g)) a.push_back(g->anim);
    return a;
  }
  void SetAnims(const std::vector<int>& a) {
    size_t i = 0;
    for (Gem* g = gems; g; g = GemNext(g)) g->anim = (unsigned)a[i++] & 3;
  }
};

TEST_F(CrystalField, DrawsWhatBlittingEachInListOrderDraws) {
  struct Case {
    int count, cluster;    // crystals; all within a cluster this wide around the middle (0: anywhere)
    SDL_Rect clip;
    int art_w, art_h, keyed_percent;
    bool runs;             // the image known to the fast blit (else the library's blit)
  } cases[] = {
      {10, 0, {0, 0, 320, 240}, 96, 8, 40, true},
      {63, 40, {0, 0, 320, 240}, 96, 8, 40, true},
      {64, 40, {0, 0, 320, 240}, 96, 8, 40, true},
      {65, 0, {0, 0, 320, 240}, 96, 8, 40, true},
      {400, 0, {0, 0, 320, 240}, 96, 8, 30, true},
      {3000, 60, {0, 0, 320, 240}, 96, 8, 50, true},
      {3000, 0, {0, 0, 320, 240}, 96, 8, 0, true},
      {2000, 0, {3, 5, 301, 227}, 96, 8, 40, true},
      {500, 0, {13, 2, 7, 9}, 96, 8, 40, true},
      {300, 0, {40, 30, 0, 0}, 96, 8, 40, true},
      {800, 0, {0, 0, 320, 240}, 91, 6, 40, true},
      {800, 0, {0, 0, 320, 240}, 96, 8, 100, true},
      {800, 0, {0, 0, 320, 240}, 96, 8, 40, false},
  };
  std::mt19937 rng(7);
  int n_case = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n_case++));
    Art(rng, c.art_w, c.art_h, c.keyed_percent, c.runs);
    uint64_t masks[12];
    EXPECT_EQ(KeyedFrameMasks(gem_image, 0, 12, masks), c.runs);
    SDL_Rect clip = c.clip;
    for (int i = 0; i < c.count; i++) {
      int x, y;
      if (c.cluster) {
        x = 3360 + (int)(rng() % (unsigned)c.cluster) - c.cluster / 2;
        y = 3320 + (int)(rng() % (unsigned)c.cluster) - c.cluster / 2;
      } else {
        x = Coord(rng, 3168, 3552, 3200 + clip.x, 3200 + clip.x + clip.w);
        y = Coord(rng, 3168, 3488, 3200 + clip.y, 3200 + clip.y + clip.h);
      }
      static const int values[] = {1, 2, 4, 5, 250};
      CreateGem(x, y, 1, values[rng() % 5]);
      if (gems && rng() % 16 == 0) gems->delete_me = 1;
    }
    // One of another room in the list (it is not drawn), the anims all over.
    std::vector<Gem*> strays;
    for (Gem* g = gems; g; g = GemNext(g)) {
      g->anim = (unsigned)rng() & 3;
      if (rng() % 32 == 0) strays.push_back(g);
    }
    for (Gem* g : strays) g->room = 2;
    const std::vector<int> before = Anims();

    SDL_SetClipRect(Screen, &clip);
    ClearScreen(7);
    DrawEntities();
    std::vector<Uint8> drawn;
    for (int y = 0; y < Screen->h; y++) drawn.insert(drawn.end(), Pixel(0, y), Pixel(0, y) + Screen->w);
    const std::vector<int> anims = Anims();

    SetAnims(before);
    ClearScreen(7);
    for (Gem* g = room_gems[1]; g; g = GemNextInRoom(g))
      if (g->room == 1 && !g->delete_me) DrawGem(g);
    std::vector<Uint8> blitted;
    for (int y = 0; y < Screen->h; y++) blitted.insert(blitted.end(), Pixel(0, y), Pixel(0, y) + Screen->w);
    SDL_SetClipRect(Screen, nullptr);

    EXPECT_EQ(drawn, blitted);
    EXPECT_EQ(anims, Anims());
    EXPECT_NE(before, Anims());
    for (Gem* g : strays) g->room = 1;
    ReleaseEntities();
    FreeImage(gem_image);
  }
}
