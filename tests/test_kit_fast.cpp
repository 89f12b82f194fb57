// The drawing kit's fast forms against the plain ones they replace: the integer root
// against the float bit trick it stands for, the row fill against memset, the cached
// table index against the computed one.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "bitmath.h"
#include "demon.h"
#include "gfx.h"
#include "platform.h"
#include "pngio.h"
#include "rng.h"

namespace {

TEST(KitFast, IntegerRootIsTheFloatRootTruncated) {
  // Every value a ring or a distance below 2^24 can give, then a spread above (where
  // the conversion to float rounds), the edges of the int range, and negative ones.
  for (int v = 0; v < (1 << 24); v++) ASSERT_EQ(FastRootBits(v), (int)FastSqrt((float)v)) << v;
  SeedRandom(3);
  for (int i = 0; i < 2000000; i++) {
    int v = (1 << 24) + Rand() % (2147483647 - (1 << 24));
    ASSERT_EQ(FastRootBits(v), (int)FastSqrt((float)v)) << v;
  }
  for (int v = 0; v < 5000; v++) ASSERT_EQ(FastRoot(v), (int)FastSqrt((float)v)) << v;
  // Distance: within an int's range and past it.
  for (int i = 0; i < 100000; i++) {
    int x1 = Rand() - RAND_LIMIT / 2, y1 = Rand() % 40000, x2 = Rand() % 40000, y2 = Rand() - RAND_LIMIT / 2;
    if (i % 2) x1 %= 30000, y2 %= 30000;
    long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
    ASSERT_EQ(Distance(x1, y1, x2, y2), (int)FastSqrt((float)(dx * dx + dy * dy))) << i;
  }
  for (int v : {16777217, 16777219, 33554431, 33554433, 2147483647, 2147483646, -1, -5, -2147483647})
    EXPECT_EQ(FastRootBits(v), (int)FastSqrt((float)v)) << v;
}

TEST(KitFast, ExactIntegerRootIsTheDoubleRootTruncated) {
  // Every value below 2^24 (every ring row of a radius up to 4096), the squares and
  // their neighbours up to the int range's end, a spread between, and the edges.
  for (int v = 0; v < (1 << 24); v++) ASSERT_EQ(ExactRootBits(v), (int)sqrt((double)v)) << v;
  for (long long k = 4096; k * k <= 2147483647; k++)
    for (long long v : {k * k - 1, k * k, k * k + 1}) {
      if (v > 2147483647) continue;
      ASSERT_EQ(ExactRootBits((int)v), (int)sqrt((double)v)) << v;
    }
  SeedRandom(9);
  for (int i = 0; i < 1000000; i++) {
    int v = (1 << 24) + Rand() % (2147483647 - (1 << 24));
    ASSERT_EQ(ExactRootBits(v), (int)sqrt((double)v)) << v;
  }
  for (int v : {2147483647, 2147483646, 2147395600, 2147395599})
    EXPECT_EQ(ExactRootBits(v), (int)sqrt((double)v)) << v;
  for (int v = 0; v < 5000; v++) ASSERT_EQ(ExactRoot(v), (int)sqrt((double)v)) << v;
}

TEST(KitFast, RowFillIsMemsetForEveryLengthAndAlignment) {
  Uint8 got[160], want[160];
  for (int start = 0; start < 8; start++)
    for (int n = 0; n <= 100; n++) {
      memset(got, 7, sizeof got);
      memset(want, 7, sizeof want);
      FillBytes(got + 16 + start, n, 200);
      memset(want + 16 + start, 200, (size_t)n);
      ASSERT_EQ(memcmp(got, want, sizeof got), 0) << "start " << start << " length " << n;
      if (n == 0 || n >= 64) continue;
      memset(got, 7, sizeof got);  // the console's form, aligned stores
      FillBytesAligned(got + 16 + start, n, 200);
      ASSERT_EQ(memcmp(got, want, sizeof got), 0) << "aligned form, start " << start << " length " << n;
    }
}

TEST(KitFast, TableLookupsOfRepeatedAndCollidingAnglesStayRight) {
  BuildSineTable();
  const float PI_F = 3.1415927f;
  // Many angles, each asked for twice in a row and again later, so slots are reused.
  std::vector<float> angles;
  SeedRandom(11);
  for (int i = 0; i < 20000; i++) angles.push_back((Rand() % 200000 - 100000) / 997.0f);
  angles.push_back(0.0f);
  angles.push_back(-0.0f);
  angles.push_back(NAN);
  angles.push_back(1e30f);
  for (int pass = 0; pass < 2; pass++)
    for (float a : angles) {
      float v = a * 256.0f / PI_F;
      int index = v != v ? 0 : fabsf(v) < 2147483520.0f ? (int)v : (int)fmodf(v, 512.0f);
      unsigned mag = index < 0 ? 0u - (unsigned)index : (unsigned)index;
      for (int twice = 0; twice < 2; twice++) {
        ASSERT_EQ(TableSin(a), sine_table[index & 511]) << a;
        ASSERT_EQ(TableCos(a), sine_table[(mag + 128u) & 511u]) << a;
      }
    }
}

TEST(KitFast, PaletteByteFromBitsIsTheTruncation) {
  auto plain = [](double v) -> unsigned char {
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return (unsigned char)(long long)v;
  };
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 255.0, 255.999999, 256.0, -256.5,
                                4503599627370495.5, 4503599627370496.0, 9.1e18, -9.1e18, 9.3e18,
                                1e300, -1e300, INFINITY, -INFINITY, NAN, 5e-324, -5e-324};
  SeedRandom(21);
  for (int i = 0; i < 200000; i++) {
    double base = (Rand() % 2000000 - 1000000) / 1000.0;  // palette arithmetic's range
    values.push_back(base);
    values.push_back(nextafter(floor(base), -INFINITY));
    values.push_back(nextafter(floor(base), INFINITY));
    uint64_t bits = ((uint64_t)Rand() << 33) ^ ((uint64_t)Rand() << 2) ^ (uint64_t)Rand();
    double any;
    memcpy(&any, &bits, sizeof any);
    values.push_back(any);
  }
  for (double v : values) {
    ASSERT_EQ(PaletteByteBits(v), plain(v)) << v;
    ASSERT_EQ(PaletteByte(v), plain(v)) << v;
  }
}

TEST(KitFast, RampTablesHoldTheRampsAsComputed) {
  BuildSineTable();
  for (int j = 0; j < 256; j++) {
    double t = (double)((float)j / 255) * M_PI * 0.5;
    ASSERT_EQ(RampC(j), TableCos((float)(t + M_PI))) << j;
    ASSERT_EQ(RampS(j), TableSin((float)t)) << j;
  }
}

// The run blit of keyed images and the row copy of unkeyed ones against the library's
// own blit of the same image: every source and destination rectangle, clipped at every
// side, Screen clip rectangles, 16-bit wrap of the coordinates, images whose palette is
// not grey (left to the library), and a locked image (the library refuses it).
TEST(KitFast, RunAndCopyBlitsAreTheLibrarysBlits) {
  SDL_Init(0);
  char dir[] = "/tmp/vantorel_blit_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string sparse = std::string(dir) + "/sparse.png", other = std::string(dir) + "/other.png";
  IndexedImage img;
  img.w = 70;
  img.h = 50;
  img.palette = GreyPalette();
  SeedRandom(8);
  for (int i = 0; i < img.w * img.h; i++) img.pixels.push_back(Rand() % 3 ? 0 : (uint8_t)(Rand() % 256));
  ASSERT_TRUE(WritePng8(sparse, img));
  img.palette[5] = Rgb{1, 2, 3};
  ASSERT_TRUE(WritePng8(other, img));

  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 8, 0, 0, 0, 0);
  SDL_Surface* ref = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 8, 0, 0, 0, 0);
  SDL_Surface* saved = Screen;
  Screen = screen;
  BasePalette();
  SDL_Color grey[256];
  for (int j = 0; j < 256; j++) grey[j] = MakeColour((Uint8)j, (Uint8)j, (Uint8)j);
  SDL_SetPalette(ref, SDL_LOGPAL, grey, 0, 256);
  // Keyed, keyed with a palette not grey, unkeyed, unkeyed not grey.
  SDL_Surface* images[4] = {LoadImage(sparse.c_str(), 0), LoadImage(other.c_str(), 0),
                            LoadImage(sparse.c_str(), -1), LoadImage(other.c_str(), -1)};
  ASSERT_TRUE(images[0] && images[1] && images[2] && images[3]);
  for (int c = 0; c < 12000; c++) {
    SDL_Surface* image = images[(c % 7 == 0) + 2 * (c % 2)];
    const bool locked = c % 89 == 1;
    if (locked) SDL_LockSurface(image);
    int sx = Rand() % 120 - 30, sy = Rand() % 90 - 20, w = Rand() % 100, h = Rand() % 80;
    int dx = Rand() % 460 - 90, dy = Rand() % 360 - 70;
    if (c % 50 == 0) dx += 65536;  // 16-bit fields wrap
    if (c % 53 == 0) w = 70000;
    SDL_Rect clip = {0, 0, 320, 240};
    if (c % 3 == 0) clip = {(Sint16)(Rand() % 100), (Sint16)(Rand() % 100), (Uint16)(Rand() % 250), (Uint16)(Rand() % 150)};
    SDL_SetClipRect(screen, &clip);
    SDL_SetClipRect(ref, &clip);
    Uint8 background = (Uint8)(Rand() % 256);
    for (SDL_Surface* s : {screen, ref}) memset(s->pixels, background, (size_t)(s->pitch * s->h));
    BlitImage(image, sx, sy, w, h, dx, dy);
    SDL_Rect src = {(Sint16)sx, (Sint16)sy, (Uint16)w, (Uint16)h}, dst = {(Sint16)dx, (Sint16)dy, 0, 0};
    SDL_BlitSurface(image, &src, ref, &dst);
    if (locked) SDL_UnlockSurface(image);
    ASSERT_EQ(memcmp(screen->pixels, ref->pixels, (size_t)(screen->pitch * screen->h)), 0)
        << "case " << c << ": " << sx << "," << sy << " " << w << "x" << h << " at " << dx << "," << dy;
  }
  for (SDL_Surface*& image : images) FreeImage(image);
  Screen = saved;
  SDL_FreeSurface(screen);
  SDL_FreeSurface(ref);
  unlink(sparse.c_str());
  unlink(other.c_str());
  rmdir(dir);
}

// (The console's build uses the forms from the bits; the others the plain conversions.)
TEST(KitFast, TruncationFromBitsIsTheConversion) {
  std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 0.99999994f, -0.99999994f, 1.0f, -1.0f,
                               31.999998f, 32.0f, -32.0f, 8388607.5f, 8388608.0f, 16777216.0f,
                               2147483520.0f, -2147483648.0f, 1e-45f, -1e-45f, 1.1754942e-38f};
  SeedRandom(4);
  for (int i = 0; i < 2000000; i++) {
    uint32_t bits = ((uint32_t)Rand() << 1) ^ (uint32_t)Rand();
    float f;
    memcpy(&f, &bits, sizeof f);
    if (f != f || fabsf(f) >= 2147483520.0f) continue;  // out of an int's range: undefined
    values.push_back(f);
    values.push_back((Rand() % 2000000 - 1000000) / 64.0f);  // world positions and steps
  }
  for (float f : values) {
    ASSERT_EQ(TruncFloatBits(f, 0), (int)f) << f;
    ASSERT_EQ(TruncFloatBits(f, -5), (int)(f * (1.0f / 32))) << f;
    ASSERT_EQ(TruncFloat(f), (int)f) << f;
    ASSERT_EQ(CellOfFloat(f), (int)(f * (1.0f / 32))) << f;
  }
}

TEST(KitFast, DivisionByThirtyNineFromBitsIsTheFloatDivision) {
  // Every mantissa at two exponents (the streaks' range and one near the low end of the
  // integer path), then floats of every exponent at random, and the edges.
  for (uint32_t e : {134u, 16u})
    for (uint32_t m = 0; m < (1u << 23); m++)
      for (uint32_t sign : {0u, 0x80000000u}) {
        uint32_t bits = sign | (e << 23) | m;
        float p;
        memcpy(&p, &bits, sizeof p);
        float want = p / 39, got = DivideBy39Bits(p);
        ASSERT_EQ(memcmp(&want, &got, sizeof got), 0) << p;
      }
  SeedRandom(6);
  std::vector<float> values = {0.0f, -0.0f, 1e-45f, 1.1754942e-38f, 3.4028235e38f, INFINITY, -INFINITY, NAN, 39.0f, -78.0f};
  for (int i = 0; i < 3000000; i++) {
    uint32_t bits = ((uint32_t)Rand() << 1) ^ (uint32_t)Rand();
    float p;
    memcpy(&p, &bits, sizeof p);
    values.push_back(p);
  }
  for (float p : values) {
    float want = p / 39, got = DivideBy39Bits(p);
    if (want != want) {
      ASSERT_NE(got, got) << p;
      continue;
    }
    ASSERT_EQ(memcmp(&want, &got, sizeof got), 0) << p;
  }
}

}  // namespace
