// The drawing kit: table trigonometry, the fast square root, rings, lines, glyphs,
// palettes, pictures loaded in steps and the progress screen.
#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <zlib.h>

#include "gfx.h"
#include "platform.h"
#include "pngio.h"
#include "test_game_fixture.h"
#include "test_shell_fixture.h"
#include "rng.h"

namespace {

class GfxTest : public GameTest {
 protected:
  void Clear(int v) { ClearScreen(v); }
  int Count(int colour) { return CountColour(colour); }
  // Glyph g as a solid 8x8 block of coverage v (font memory is column-major).
  void SolidGlyph(int g, int v) {
    for (int i = 0; i < 64; i++) font[g * 64 + i] = (unsigned char)v;
  }
};

// The font file is exactly 8192 bytes, glyph rows stored top to bottom, each row left
// to right; anything else is named and refused.
TEST_F(GfxTest, FontFileIsReadTransposedOrRefusedNamingItsFault) {
  struct Case {
    long size;  // -1: no file, -2: a folder in its place
    const char* fault;
  } cases[] = {
      {8192, nullptr},
      {-1, "cannot open the font dat/d/font.dat"},
      {-2, "cannot read the font dat/d/font.dat: Is a directory"},
      {0, "dat/d/font.dat is too short (0 of 8192 bytes)"},
      {8191, "dat/d/font.dat is too short (8191 of 8192 bytes)"},
      {8193, "dat/d/font.dat is longer than 8192 bytes"},
  };
  for (const Case& c : cases) {
    TempDir dir("font");
    dir.Enter();
    ASSERT_EQ(system("mkdir -p dat/d"), 0);
    if (c.size == -2) {
      ASSERT_EQ(system("mkdir dat/d/font.dat"), 0);
    }
    if (c.size >= 0) {
      std::string bytes((size_t)c.size, '\0');
      if (c.size > 5 * 64 + 1 * 8 + 2) bytes[5 * 64 + 1 * 8 + 2] = (char)200;  // glyph 5, row 1, column 2
      dir.Write("dat/d/font.dat", bytes);
    }
    testing::internal::CaptureStderr();
    int ok = LoadFont();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.fault ? 0 : 1) << c.size;
    if (c.fault) {
      EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(font[5 * 64 + 2 * 8 + 1], 200);  // memory is column-major
      EXPECT_EQ(font[5 * 64 + 1 * 8 + 2], 0);
    }
  }
}

// A caller that tells a failed PNG write itself (the desktop's F12) gets its errno and
// no message of the writer's own.
TEST(PngWrite, AFailureIsGivenToTheCallerQuietly) {
  IndexedImage image;
  image.w = 4;
  image.h = 2;
  image.pixels.assign(8, 7);
  struct Case {
    const char* path;
    int error;
  } cases[] = {{"/dev/full", ENOSPC}, {"/nonexistent/shot.png", ENOENT}};
  for (const Case& c : cases) {
    int error = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WritePng8(c.path, image, &error)) << c.path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.path;
    EXPECT_EQ(error, c.error) << c.path << ": " << strerror(error);
  }
}

TEST_F(GfxTest, TableTrigQuantisesTowardZero) {
  struct Case {
    float angle;
    float sin_expected;
  } cases[] = {
      {(float)(-2 * M_PI), sine_table[0]},  // a = -512 wraps to entry 0
      {-1e-6f, 0.0f},                       // truncates to a = 0
      {(float)(M_PI / 2), sine_table[128]},
      {-3.1415927f / 256 * 1.5f, sine_table[511]},  // a = -1 -> entry 511
      // An angle on a step, formed in float, lands on that step when the index is
      // worked out in float too (in double it falls one short).
      {3 * 3.1415927f / 256, sine_table[3]},
      {-(3 * 3.1415927f / 256), sine_table[509]},
      {19 * 3.1415927f / 256, sine_table[19]},
  };
  for (const Case& c : cases) EXPECT_EQ(TableSin(c.angle), c.sin_expected) << c.angle;
  EXPECT_EQ(sine_table[0], 0.0f);
  EXPECT_FLOAT_EQ(sine_table[128], 1.0f);
  // cos(a) takes the entry |a| + 128.
  EXPECT_EQ(TableCos(0.0f), sine_table[128]);
  EXPECT_EQ(TableCos(-3.1415927f / 256 * 1.5f), sine_table[129]);
  // Angles far beyond an int's range stay inside the table.
  EXPECT_GE(TableSin(1e30f), -1.0f);
  EXPECT_LE(TableCos(-1e30f), 1.0f);
  EXPECT_EQ(TableSin(NAN), sine_table[0]);
}

TEST_F(GfxTest, FastSqrtHalvesTheExponent) {
  // Bit pattern >> 1 plus 0x1fc00000: exact on even powers of two, 1.5 for 2.
  EXPECT_EQ(FastSqrt(4.0f), 2.0f);
  EXPECT_EQ(FastSqrt(16.0f), 4.0f);
  EXPECT_EQ(FastSqrt(2.0f), 1.5f);
  EXPECT_EQ(FastSqrt(25.0f), 5.125f);
  EXPECT_EQ(Distance(0, 0, 3, 4), 5);
  EXPECT_EQ(Distance(10, 10, 10, 10), 0);
}

TEST_F(GfxTest, SmallHelpers) {
  EXPECT_EQ(ClampByte(-1), 0);
  EXPECT_EQ(ClampByte(256), 255);
  EXPECT_EQ(ClampByte(77), 77);
  EXPECT_EQ(Min(3, -2), -2);
  EXPECT_EQ(PaletteByte(300.7), 44);
  EXPECT_EQ(PaletteByte(255.99), 255);
  for (int i = 0; i < 1000; i++) {
    float a = RandomAngle();
    ASSERT_GE(a, 0.0f);
    ASSERT_LT(a, (float)(2 * M_PI));
  }
}

// Angle n of the 256 is n * pi / 128 worked out in double and only then rounded to a
// float; a product formed in float lands one step off for about a third of them.
TEST_F(GfxTest, RandomAngleIsTheNearestFloatOfItsStep) {
  bool seen[256] = {};
  for (unsigned seed = 1; seed <= 3000; seed++) {
    SeedRandom(seed);
    int n = Rand() % 256;
    SeedRandom(seed);
    float a = RandomAngle();
    ASSERT_EQ(a, (float)(n * M_PI / 128)) << "n " << n;
    seen[n] = true;
  }
  EXPECT_TRUE(seen[5] && seen[7] && seen[11]);  // steps where the float product differs
}

TEST_F(GfxTest, GlyphClipsAtTheRightEdgeAndBlends) {
  SolidGlyph('A', 255);
  DrawText(312, 0, "A", 255);
  EXPECT_EQ(Count(255), 0) << "x must be below Screen.w - 8";
  DrawText(311, 0, "A", 255);
  EXPECT_EQ(Count(255), 64);

  Clear(0);
  SolidGlyph('B', 128);
  DrawGlyph(10, 10, 'B', 200);
  EXPECT_EQ(*Pixel(10, 10), 100);  // (128*0)/256 + (200*128)/256

  // Each half of the blend drops its own remainder.
  struct Blend {
    int coverage, under, colour, result;
  } blends[] = {
      {100, 3, 3, 2},      // (156*3)/256 + (3*100)/256 = 1 + 1, not 768/256 = 3
      {1, 255, 0, 254},    // (255*255)/256
      {254, 0, 255, 253},  // (255*254)/256
      {200, 77, 77, 76},   // (56*77)/256 + (77*200)/256 = 16 + 60
  };
  for (const Blend& b : blends) {
    Clear(b.under);
    SolidGlyph('C', b.coverage);
    DrawGlyph(40, 40, 'C', b.colour);
    EXPECT_EQ(*Pixel(40, 40), b.result) << b.coverage << " over " << b.under;
    EXPECT_EQ(*Pixel(47, 47), b.result) << b.coverage << " over " << b.under;
  }

  // A glyph partly above the top or below the bottom loses only those rows; one left
  // of the screen is not drawn at all.
  struct Clip {
    int x, y, rows;
  } clips[] = {{20, -3, 5}, {20, 236, 4}, {20, -8, 0}, {-1, 50, 0}, {0, 232, 8}};
  for (const Clip& c : clips) {
    Clear(0);
    DrawGlyph(c.x, c.y, 'A', 255);
    EXPECT_EQ(Count(255), c.rows * 8) << c.x << "," << c.y;
  }
  // Bytes above 127 have no glyph.
  Clear(0);
  DrawText(0, 0, "\xc1", 255);
  EXPECT_EQ(Count(255), 0);
}

TEST_F(GfxTest, TextNewlineReturnsToTheStartingColumn) {
  SolidGlyph('A', 255);
  SolidGlyph('B', 254);
  DrawText(40, 50, "A\nB", 255);
  EXPECT_EQ(*Pixel(40, 50), 255);
  EXPECT_NE(*Pixel(40, 60), 0);  // B drawn 10 pixels below at the same x
  EXPECT_EQ(*Pixel(48, 50), 0);
  EXPECT_EQ(*Pixel(40, 58), 0);
}

TEST_F(GfxTest, RingsDiscsAndNothing) {
  DrawRing(100, 100, 0, 9);
  DrawRing(100, 100, -5, 9);
  EXPECT_EQ(Count(9), 0);
  DrawRing(100, 100, 10, 9);  // r <= 10: a filled disc
  EXPECT_EQ(*Pixel(100, 100), 9);
  EXPECT_EQ(*Pixel(103, 97), 9);
  Clear(0);
  DrawRing(100, 100, 30, 9);  // a ring 10 thick: hollow in the middle
  EXPECT_EQ(*Pixel(100, 100), 0);
  EXPECT_EQ(*Pixel(100 + 25, 100), 9);
  EXPECT_EQ(*Pixel(100 + 15, 100), 0);
  // Fast and exact rings agree on the filled area within a few pixels.
  Clear(0);
  DrawRingExact(160, 120, 50, 40, 7);
  int exact = Count(7);
  Clear(0);
  DrawRingFast(160, 120, 50, 40, 7);
  int fast = Count(7);
  EXPECT_NEAR(fast, exact, exact / 5);
  // A ring far off the screen draws nothing and costs no crash.
  Clear(0);
  DrawRingFast(-500, -500, 100, 0, 7);
  EXPECT_EQ(Count(7), 0);
}

TEST_F(GfxTest, ProgressBarFillsByStage) {
  DrawProgress(0, 0.0f, "Loading...", 3);
  EXPECT_EQ(Count(200), 0) << "stage 0 with fraction 0 draws no fill";
  Clear(0);
  DrawProgress(3, 0.0f, "Loading...", 3);
  EXPECT_EQ(Count(200), 86 * 4) << "(stage + fraction) = stages fills 86 pixels";
  Clear(0);
  DrawProgress(1, 0.5f, "Saving...", 4);
  EXPECT_EQ(Count(200), (int)(0.5 * 86 / 4 + (86 / 4.0) * 1) * 4);
}

// Each step of a loader's progress screen, drawn on what the step before left, is the
// screen drawn whole for that step: bars growing, shrinking, past their frame and off,
// the label changing.
TEST_F(GfxTest, ProgressStepsShowWhatAWholeDrawShows) {
  struct Step {
    int stage;
    float fraction;
    const char* label;
    float stages;
  };
  const Step steps[] = {{0, 0, "Loading...", 3},   {0, 0.25f, "Loading...", 3}, {0, 0.25f, "Loading...", 3},
                        {1, 0.5f, "Loading...", 3}, {4, 0.9f, "Loading...", 3}, {2, 0.1f, "Loading...", 3},
                        {3, 1.0f, "Loading...", 5}, {0, 0, "Loading...", 3},     {1, 0.5f, "Saving...", 4},
                        {2, 0.75f, "Saving...", 4}, {0, -1.0f, "Saving...", 4}, {60, 1.0f, "Saving...", 4},
                        {1, 0.0f, "Saving...", 4}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.label << " " << s.stage << " " << s.fraction << " of " << s.stages);
    DrawProgress(s.stage, s.fraction, s.label, s.stages);
    std::vector<Uint8> stepped((Uint8*)Screen->pixels, (Uint8*)Screen->pixels + Screen->h * Screen->pitch);
    Clear(7);
    PresentScreen();  // the screen no longer shows the progress screen
    DrawProgress(s.stage, s.fraction, s.label, s.stages);
    ASSERT_TRUE(memcmp(stepped.data(), Screen->pixels, stepped.size()) == 0);
  }
}

TEST_F(GfxTest, Palettes) {
  RampPalette(0, 255);
  const SDL_Color* p = PlatformPhysicalPalette();
  for (int i = 0; i < 256; i++) ASSERT_EQ(p[i].r, i) << "identity ramp";
  RampPalette(255, 0);
  EXPECT_EQ(p[0].r, 255);
  EXPECT_EQ(p[255].r, 0);
  RampPalette(100, 100);  // never used so, but must not divide by zero
  EXPECT_EQ(p[99].r, 0);

  SDL_Color base[256];
  BaseColours(base);
  EXPECT_EQ(base[0].r, 0);
  EXPECT_EQ(base[0].g, 0);
  EXPECT_EQ(base[0].b, 0);
  EXPECT_GE(base[255].b, 254);
  for (int k : {31, 40}) {
    TitlePalette(k);
    for (int j = 0; j < 256; j++) {
      ASSERT_EQ(p[j].r, base[j].r) << k << " " << j;
      ASSERT_EQ(p[j].g, base[j].g);
      ASSERT_EQ(p[j].b, base[j].b);
    }
  }
  TitlePalette(0);
  for (int j = 0; j < 256; j++) ASSERT_EQ(p[j].r + p[j].g + p[j].b, 3 * 255) << "frame 0 is white";
  // Every frame of the fade: red in double, green and blue in float; a step taken in
  // the other precision lands one level off on some entries.
  for (int k = 0; k <= 30; k++) {
    TitlePalette(k);
    float e = (float)(k / (-30.0) + 1.0);
    float f = e < 0 ? 1.0f : 1 - e, w = e < 0 ? 0.0f : 255 * e;
    for (int j = 0; j < 256; j++) {
      float c = RampC(j), s = RampS(j);
      ASSERT_EQ(p[j].r, PaletteByte((c + 1.0) * 255.0 * f + w)) << k << " " << j;
      ASSERT_EQ(p[j].g, PaletteByte(((float)j + s * 255) * 0.5f * f + w)) << k << " " << j;
      ASSERT_EQ(p[j].b, PaletteByte(s * 255 * f + w)) << k << " " << j;
    }
  }
  TitlePalette(15);  // half-way to white: f = 0.5, w = 127.5
  EXPECT_EQ(p[0].g, 127);
  EXPECT_EQ(p[255].b, PaletteByte(RampS(255) * 255 * 0.5f + 127.5f));
}

// FillRect keeps the library's rectangle rules: 16-bit fields (a negative width wraps
// to a wide one), clipping to the surface, colour taken modulo 256.
TEST_F(GfxTest, FillRectFollowsTheLibraryRectangleRules) {
  SDL_Surface* ref = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 8, 0, 0, 0, 0);
  ASSERT_NE(ref, nullptr);
  struct Case {
    int x, y, w, h, colour;
  } cases[] = {
      {10, 10, 20, 5, 7},      {-5, -5, 20, 20, 300},   {310, 230, 50, 50, 9},
      {100, 100, -1, 2, 11},   {0, 0, 0, 10, 12},       {400, 10, 5, 5, 13},
      {5, 70000, 10, 10, 14},  {-40000, 3, 10, 2, 15},  {0, 239, 320, 1, 16},
      {50, 50, 65536 + 3, 3, 17},
  };
  for (const Case& c : cases) {
    Clear(0);
    for (int y = 0; y < ref->h; y++) memset((Uint8*)ref->pixels + y * ref->pitch, 0, ref->w);
    FillRect(c.x, c.y, c.w, c.h, c.colour);
    SDL_Rect r;
    r.x = (Sint16)c.x;
    r.y = (Sint16)c.y;
    r.w = (Uint16)c.w;
    r.h = (Uint16)c.h;
    SDL_FillRect(ref, &r, (Uint32)(c.colour & 255));
    for (int y = 0; y < SCREEN_H; y++)
      ASSERT_EQ(memcmp(Pixel(0, y), (Uint8*)ref->pixels + y * ref->pitch, SCREEN_W), 0)
          << c.x << "," << c.y << " " << c.w << "x" << c.h << " row " << y;
  }
  SDL_FreeSurface(ref);
}

// Rings drawn span by span as the definition reads: two rows per step, each row filled
// with FillRect, square roots fast or exact.
void ReferenceRing(int cx, int cy, int r_out, int r_in, int colour, bool exact) {
  auto root = [&](int v) { return exact ? (int)sqrt((double)v) : (int)FastSqrt((float)v); };
  for (int i = 0; i < r_out; i++) {
    int o = root(r_out * r_out - i * i);
    for (int row : {cy - i, cy + i}) {
      if (i < r_in) {
        int n = root(r_in * r_in - i * i);
        FillRect(cx - o, row, o - n, 1, colour);
        FillRect(cx + n, row, o - n, 1, colour);
      } else {
        FillRect(cx - o, row, 2 * o, 1, colour);
      }
    }
  }
}

// The Screen's pixels, row after row.
std::vector<uint8_t> ScreenPixels() {
  std::vector<uint8_t> v(SCREEN_W * SCREEN_H);
  for (int y = 0; y < SCREEN_H; y++) memcpy(&v[y * SCREEN_W], (Uint8*)Screen->pixels + y * Screen->pitch, SCREEN_W);
  return v;
}

TEST_F(GfxTest, RingsMatchTheirRowByRowDefinition) {
  std::vector<uint8_t> want, got;
  auto grab = [&](std::vector<uint8_t>& v) { v = ScreenPixels(); };
  SeedRandom(5);
  for (int k = 0; k < 900; k++) {
    int cx = Rand() % 600 - 140, cy = Rand() % 500 - 130;
    int r_out = Rand() % 140 - 5, r_in = Rand() % 150 - 20;  // inner beyond outer too
    if (k >= 300) {
      // A shot's small ring, wholly on the screen or just over one of its edges.
      int margin = Rand() % 24 - 2;
      cx = k % 4 == 0 ? margin : k % 4 == 1 ? SCREEN_W - margin : Rand() % SCREEN_W;
      cy = k % 4 == 2 ? margin : k % 4 == 3 ? SCREEN_H - margin : Rand() % SCREEN_H;
      r_out = Rand() % 20 + 1;
      r_in = r_out - Rand() % 12;
    }
    bool exact = k % 3 == 0;
    int colour = Rand() % 300;
    Clear(0);
    ReferenceRing(cx, cy, r_out, r_in, colour, exact);
    grab(want);
    Clear(0);
    if (exact)
      DrawRingExact(cx, cy, r_out, r_in, colour);
    else
      DrawRingFast(cx, cy, r_out, r_in, colour);
    grab(got);
    ASSERT_EQ(want, got) << cx << "," << cy << " " << r_out << "/" << r_in << " exact " << exact;
  }
}

// Lines as their definition reads: a 1x1 FillRect per step of the longer axis at the
// divided position (the far end only for straight lines), and PutPixel as a 1x1 FillRect.
void ReferenceLine(int x1, int y1, int x2, int y2, int colour) {
  int dx = x2 - x1, dy = y2 - y1;
  bool x_major = abs(dx) > abs(dy);
  if ((x_major ? dx : dy) < 0) {
    std::swap(x1, x2);
    std::swap(y1, y2);
    dx = -dx;
    dy = -dy;
  }
  if (x_major && dy == 0) return FillRect(x1, y1, dx + 1, 1, colour);
  if (!x_major && dx == 0) return FillRect(x1, y1, 1, dy + 1, colour);
  if (x_major)
    for (int i = 0; i < dx; i++) FillRect(x1 + i, y1 + i * dy / dx, 1, 1, colour);
  else
    for (int i = 0; i < dy; i++) FillRect(x1 + i * dx / dy, y1 + i, 1, 1, colour);
}

TEST_F(GfxTest, LinesAndPixelsMatchTheirRectangleDefinition) {
  std::vector<uint8_t> want, got;
  auto grab = [&](std::vector<uint8_t>& v) { v = ScreenPixels(); };
  // Short and long, every octant, straight, diagonal, partly and wholly off the screen,
  // and far enough out that the rectangles' 16-bit positions wrap.
  SeedRandom(11);
  for (int k = 0; k < 3000; k++) {
    const int span = k % 10 == 9 ? 80000 : k % 3 ? 700 : 40;
    const int x1 = Rand() % span - span / 3, y1 = Rand() % span - span / 3;
    int x2 = x1 + Rand() % span - span / 2, y2 = y1 + Rand() % span - span / 2;
    if (k % 7 == 0) y2 = y1 + (k % 2 ? x2 - x1 : x1 - x2);  // diagonal: y steps
    if (k % 11 == 0) (k % 2 ? x2 : y2) = k % 2 ? x1 : y1;  // straight
    const int colour = Rand() % 300;
    Clear(0);
    ReferenceLine(x1, y1, x2, y2, colour);
    FillRect(x2, y1, 1, 1, colour + 1);
    grab(want);
    Clear(0);
    DrawLine(x1, y1, x2, y2, colour);
    PutPixel(x2, y1, colour + 1);
    grab(got);
    ASSERT_EQ(want, got) << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

// Two surfaces alike in everything a blit or a palette reads: size, row layout,
// colour key, palette and pixels (nullptr alike).
void ExpectSameImage(SDL_Surface* a, SDL_Surface* b, const std::string& what) {
  ASSERT_EQ(a == nullptr, b == nullptr) << what;
  if (!a) return;
  ASSERT_EQ(a->w, b->w) << what;
  ASSERT_EQ(a->h, b->h) << what;
  ASSERT_EQ(a->pitch, b->pitch) << what;
  ASSERT_EQ(a->format->BitsPerPixel, b->format->BitsPerPixel) << what;
  EXPECT_EQ(a->flags & SDL_SRCCOLORKEY, b->flags & SDL_SRCCOLORKEY) << what;
  EXPECT_EQ(a->format->colorkey, b->format->colorkey) << what;
  ASSERT_EQ(a->format->palette == nullptr, b->format->palette == nullptr) << what;
  if (a->format->palette) {
    ASSERT_EQ(a->format->palette->ncolors, b->format->palette->ncolors) << what;
    for (int i = 0; i < a->format->palette->ncolors; i++) {
      const SDL_Color &p = a->format->palette->colors[i], &q = b->format->palette->colors[i];
      ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b) << what << " colour " << i;
    }
  }
  for (int y = 0; y < a->h; y++)
    ASSERT_EQ(memcmp((Uint8*)a->pixels + y * a->pitch, (Uint8*)b->pixels + y * b->pitch,
                     (size_t)a->w * a->format->BytesPerPixel), 0)
        << what << " row " << y;
}

// An 8-bit palette PNG of w x h noisy pixels whose rows use the five filters in turn
// (the game's own pictures are stored unfiltered).
std::vector<char> FilteredPng(int w, int h) {
  std::vector<uint8_t> px((size_t)w * h), raw;
  for (uint8_t& p : px) p = (uint8_t)(Rand() % 7 * 40 + Rand() % 3);
  auto at = [&](int x, int y) -> int { return x < 0 || y < 0 ? 0 : px[(size_t)y * w + x]; };
  for (int y = 0; y < h; y++) {
    const int f = y % 5;
    raw.push_back((uint8_t)f);
    for (int x = 0; x < w; x++) {
      const int a = at(x - 1, y), b = at(x, y - 1), c = at(x - 1, y - 1);
      const int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
      const int pred[5] = {0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
      raw.push_back((uint8_t)(at(x, y) - pred[f]));
    }
  }
  std::vector<char> out = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    const uint32_t n = (uint32_t)data.size(), crc = (uint32_t)crc32(0, body.data(), (uInt)body.size());
    for (int i = 3; i >= 0; i--) out.push_back((char)(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    for (int i = 3; i >= 0; i--) out.push_back((char)(crc >> (8 * i)));
  };
  chunk("IHDR", {0, 0, (uint8_t)(w >> 8), (uint8_t)w, 0, 0, (uint8_t)(h >> 8), (uint8_t)h, 8, 3, 0, 0, 0});
  std::vector<uint8_t> palette;
  for (int i = 0; i < 256; i++) palette.insert(palette.end(), {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 7)});
  chunk("PLTE", palette);
  std::vector<uint8_t> packed(compressBound((uLong)raw.size()));
  uLongf size = (uLongf)packed.size();
  compress(packed.data(), &size, raw.data(), (uLong)raw.size());
  packed.resize(size);
  // Two data chunks: a row may be split between them.
  chunk("IDAT", std::vector<uint8_t>(packed.begin(), packed.begin() + size / 2));
  chunk("IDAT", std::vector<uint8_t>(packed.begin() + size / 2, packed.end()));
  chunk("IEND", {});
  return out;
}

// A picture loaded a few rows at a time is the one LoadImage gives: every picture the
// game ships, with and without a colour key, in steps of every size; and pictures it does
// not decode itself (RGB, cut short, altered, missing) come from LoadImage too.
TEST_F(GfxTest, PicturesLoadedInStepsAreTheLoadedPictures) {
  std::vector<std::string> files;
  if (DIR* d = opendir("dat/i")) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) files.push_back("dat/i/" + n);
    }
    closedir(d);
  }
  ASSERT_GT(files.size(), 20u);
  TempDir dir("gfxpng");
  const std::string rgb = dir.path + "/rgb.png", cut = dir.path + "/cut.png", bent = dir.path + "/bent.png";
  ASSERT_TRUE(WritePngRgb(rgb, 5, 3, std::vector<uint8_t>(45, 90)));
  std::vector<char> bytes;
  {
    FILE* f = fopen("dat/i/title.png", "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = fgetc(f)) != EOF;) bytes.push_back((char)c);
    fclose(f);
  }
  auto write = [](const std::string& path, const std::vector<char>& b) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
  };
  write(cut, std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2));
  std::vector<char> altered = bytes;
  altered[altered.size() / 2] ^= 0x10;
  write(bent, altered);
  SeedRandom(3);
  for (int i = 0; i < 3; i++) {
    files.push_back(dir.path + "/filtered" + std::to_string(i) + ".png");
    write(files.back(), FilteredPng(37 + 50 * i, 23 + 9 * i));
  }
  for (const std::string& f : std::vector<std::string>{rgb, cut, bent, dir.path + "/none.png"}) files.push_back(f);
  int k = 0;
  for (const std::string& path : files) {
    const int key = k % 2 ? 255 : -1, step = 1 + (k * 997) % 5000;
    k++;
    testing::internal::CaptureStderr();
    SDL_Surface* want = LoadImage(path.c_str(), key);
    ImageLoad* load = StartImageLoad(path.c_str(), key);
    int steps = 0;
    while (!StepImageLoad(load, step) && steps < 100000) steps++;
    SDL_Surface* got = FinishImageLoad(load);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(load, nullptr);
    // The shipped pictures are decoded here, in steps of at least `step` pixels.
    if (want && k <= (int)files.size() - 4) {
      EXPECT_EQ(steps, (want->h - 1) / std::max(1, step / want->w + (step % want->w != 0))) << path;
    }
    ExpectSameImage(got, want, path);
    FreeImage(want);
    FreeImage(got);
  }
}

}  // namespace

namespace {

// A picture claiming more than 4096 pixels a side is refused before anything of it is
// allocated; one at the limit loads.
TEST(GfxImages, AnImageFarLargerThanAnyPictureIsRefused) {
  shell_test::TempWorkdir dir(false);
  struct Case {
    int w, h;
    bool loads;
  } cases[] = {{4096, 1, true}, {1, 4096, true}, {4097, 1, false}, {1, 100000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    IndexedImage image;
    image.w = c.w;
    image.h = c.h;
    image.pixels.assign((size_t)c.w * c.h, 7);
    std::string path = dir.path + "/big" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    ASSERT_TRUE(WritePng8(path, image));
    testing::internal::CaptureStderr();
    SDL_Surface* s = LoadImage(path.c_str(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s != nullptr, c.loads) << err;
    if (!c.loads) {
      EXPECT_NE(err.find("larger than 4096 pixels a side"), std::string::npos) << err;
    }
    FreeImage(s);
  }
}

}  // namespace
