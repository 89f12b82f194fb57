// The generated images: the layouts the game cuts them by, colour keys kept out of the
// bodies of sprites, the icon mask, and a generator that writes the same bytes twice.
#include <gtest/gtest.h>
#include <dirent.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx.h"
#include "pngio.h"
#include "rules.h"
#include "test_game_fixture.h"

namespace {

std::string DatPath(const std::string& name) { return std::string(VANTOREL_BUILD_DAT) + "/i/" + name; }

IndexedImage Load(const std::string& name, PngInfo* info = nullptr) {
  IndexedImage img;
  EXPECT_TRUE(ReadPng8(DatPath(name), &img, info)) << name;
  return img;
}

int Px(const IndexedImage& img, int x, int y) { return img.pixels[x + (size_t)y * img.w]; }

// Size of the smallest region of key pixels inside (x, y, w, h) that does not reach the
// rectangle's border: a hole where the key shows through a body. 0 when there is none.
int SmallestHole(const IndexedImage& img, int x0, int y0, int w, int h, int key) {
  std::vector<int> region((size_t)w * h, -1);  // -2 reaches the border
  auto key_at = [&](int i, int j) { return Px(img, x0 + i, y0 + j) == key; };
  int smallest = 0;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      if (!key_at(i, j) || region[i + (size_t)j * w] != -1) continue;
      std::vector<int> stack = {i + j * w}, cells;
      region[i + (size_t)j * w] = 0;
      bool border = false;
      while (!stack.empty()) {
        int k = stack.back();
        stack.pop_back();
        cells.push_back(k);
        int a = k % w, b = k / w;
        if (a == 0 || b == 0 || a == w - 1 || b == h - 1) border = true;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; d++) {
          int p = a + dx[d], q = b + dy[d];
          if (p < 0 || q < 0 || p >= w || q >= h || region[p + (size_t)q * w] != -1 || !key_at(p, q)) continue;
          region[p + (size_t)q * w] = 0;
          stack.push_back(p + q * w);
        }
      }
      if (!border && (smallest == 0 || (int)cells.size() < smallest)) smallest = (int)cells.size();
    }
  return smallest;
}

int Visible(const IndexedImage& img, int x0, int y0, int w, int h, int key) {
  int n = 0;
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) n += Px(img, x, y) != key;
  return n;
}

bool SameCell(const IndexedImage& img, int ax, int ay, int bx, int by, int w, int h) {
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (Px(img, ax + x, ay + y) != Px(img, bx + x, by + y)) return false;
  return true;
}

struct Layout {
  const char* name;
  int w, h;  // 0: any
};

const Layout LAYOUTS[] = {
    {"ostrel.png", 320, 240},     {"title.png", 320, 240},        {"icon.png", 32, 32},
    {"tileset.png", 1824, 32},    {"player.png", 64, 96},         {"meter.png", 180, 12},
    {"artifacts.png", 384, 32},   {"agate.png", 32, 32},          {"reticle.png", 128, 128},
    {"inrange.png", 128, 128},    {"hidden_monster.png", 48, 48}, {"teleflash.png", 384, 48},
    {"gem.png", 96, 8},           {"star1.png", 256, 32},         {"star2.png", 128, 16},
    {"star3.png", 256, 32},       {"boss_icon.png", 16, 16},      {"boss1.png", 32, 32},
    {"boss2.png", 48, 48},        {"boss3.png", 64, 64},          {"boss4.png", 64, 64},
    {"wuss_ending.png", 320, 240}, {"automap.png", 520, 520},     {"circuits_1.png", 1280, 960},
    {"stream.png", 128, 0},       {"glitter.png", 96, 32},        {"fin.png", 0, 0},
    {"theend.png", 640, 480},     {"true_end.png", 640, 480},
};

// A monster sheet's name in dat/i/, from the game's table.
const char* SheetName(const MonsterSheet& t) { return strrchr(t.file, '/') + 1; }

// The images above and the monster sheets (any width, a frame's side per row).
std::vector<Layout> AllLayouts() {
  std::vector<Layout> all(std::begin(LAYOUTS), std::end(LAYOUTS));
  for (const MonsterSheet& t : kMonsterSheets) all.push_back({SheetName(t), 0, t.side * t.rows});
  return all;
}

// Every image is an 8-bit paletted PNG carrying the full grey ramp and no
// transparency chunk, so an index is a brightness and the game picks its own key.
TEST(ArtFiles, EveryImageIsGreyPalettedWithItsSize) {
  for (const Layout& l : AllLayouts()) {
    SCOPED_TRACE(l.name);
    PngInfo info;
    IndexedImage img = Load(l.name, &info);
    EXPECT_EQ(info.bit_depth, 8);
    EXPECT_EQ(info.color_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_FALSE(info.has_trns);
    ASSERT_EQ(img.palette.size(), 256u);
    for (int j = 0; j < 256; j++) {
      EXPECT_EQ(img.palette[j].r, j);
      EXPECT_EQ(img.palette[j].g, j);
      EXPECT_EQ(img.palette[j].b, j);
    }
    if (l.w) {
      EXPECT_EQ(img.w, l.w);
    }
    if (l.h) {
      EXPECT_EQ(img.h, l.h);
    }
    EXPECT_GT(img.w, 0);
    EXPECT_GT(img.h, 0);
  }
}

// Monster sheets: one row per hit (max_hits of the kind), square frames of 24..48 px,
// at least four frames a row; every frame shows a body without holes, frames of a row
// animate, and every damage row differs from the one before.
TEST(ArtFiles, MonsterSheetsFollowTheirKinds) {
  int last_side = 0;
  for (const MonsterSheet& s : kMonsterSheets) {
    SCOPED_TRACE(s.file);
    IndexedImage img = Load(SheetName(s));
    ASSERT_EQ(img.h % s.rows, 0);
    int side = img.h / s.rows;
    EXPECT_GE(side, 24);
    EXPECT_LE(side, 48);
    EXPECT_GE(side, last_side) << "later kinds are not smaller";
    last_side = side;
    ASSERT_EQ(img.w % side, 0);
    int frames = img.w / side;
    EXPECT_GE(frames, 4);
    for (int row = 0; row < s.rows; row++) {
      bool animates = false;
      for (int f = 0; f < frames; f++) {
        SCOPED_TRACE("row " + std::to_string(row) + " frame " + std::to_string(f));
        int seen = Visible(img, f * side, row * side, side, side, 255);
        EXPECT_GT(seen, side * side / 8);
        EXPECT_LT(seen, side * side);
        EXPECT_EQ(SmallestHole(img, f * side, row * side, side, side, 255), 0);
        if (f && !SameCell(img, 0, row * side, f * side, row * side, side, side)) animates = true;
      }
      EXPECT_TRUE(animates) << "row " << row;
      if (row) {
        EXPECT_FALSE(SameCell(img, 0, (row - 1) * side, 0, row * side, side, side)) << "row " << row;
      }
    }
  }
}

// Sprites whose key would show through as a hole in the body: frames of the player,
// crystals, bosses, the Agate Knife, the stars, the glitter.
TEST(ArtFiles, SpritesKeepTheirKeyOutOfTheirBodies) {
  const struct {
    const char* name;
    int key, fw, fh;
  } sprites[] = {{"player.png", 0, 16, 24}, {"gem.png", 255, 8, 8},     {"boss1.png", 255, 32, 32},
                 {"boss2.png", 255, 48, 48}, {"boss3.png", 0, 32, 32},  {"boss4.png", 0, 64, 64},
                 {"agate.png", 0, 32, 32},   {"star1.png", 255, 32, 32}, {"star2.png", 255, 16, 16},
                 {"star3.png", 255, 32, 32}, {"glitter.png", 0, 32, 32}};
  for (const auto& s : sprites) {
    IndexedImage img = Load(s.name);
    ASSERT_EQ(img.w % s.fw, 0) << s.name;
    ASSERT_EQ(img.h % s.fh, 0) << s.name;
    for (int y = 0; y < img.h; y += s.fh)
      for (int x = 0; x < img.w; x += s.fw) {
        SCOPED_TRACE(std::string(s.name) + " frame at " + std::to_string(x) + "," + std::to_string(y));
        EXPECT_GT(Visible(img, x, y, s.fw, s.fh, s.key), 0);
        EXPECT_EQ(SmallestHole(img, x, y, s.fw, s.fh, s.key), 0);
      }
  }
  // Icons may enclose open space on purpose (a bow and its string), never a speck.
  IndexedImage icons = Load("artifacts.png");
  for (int i = 0; i < 12; i++) {
    SCOPED_TRACE("artifact " + std::to_string(i));
    EXPECT_GT(Visible(icons, 32 * i, 0, 32, 32, 0), 100);
    int hole = SmallestHole(icons, 32 * i, 0, 32, 32, 0);
    EXPECT_TRUE(hole == 0 || hole >= 9) << hole;
  }
}

// Frame 0 of the warp-in flash is drawn over every settled monster: it must be empty.
TEST(ArtFiles, TeleflashStartsFromAnEmptyFrame) {
  IndexedImage img = Load("teleflash.png");
  ASSERT_EQ(img.w, 8 * 48);
  EXPECT_EQ(Visible(img, 0, 0, 48, 48, 0), 0);
  for (int f = 1; f < 8; f++) EXPECT_GT(Visible(img, 48 * f, 0, 48, 48, 0), 0) << "frame " << f;
}

// The charge overlays are drawn on every monster in reach at once: small thin marks that
// stay inside the central 72x72 of their 128x128 canvas (just beyond the largest, 48 px,
// monster), not rings that mesh across the room.
TEST(ArtFiles, ChargeOverlaysAreSmallMarksCloseToTheMonster) {
  for (const char* name : {"reticle.png", "inrange.png"}) {
    SCOPED_TRACE(name);
    IndexedImage img = Load(name);
    ASSERT_EQ(img.w, 128);
    int seen = 0, lo = 128, hi = -1;
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 128; x++) {
        if (Px(img, x, y) == 255) continue;
        seen++;
        lo = std::min(lo, std::min(x, y));
        hi = std::max(hi, std::max(x, y));
      }
    EXPECT_GT(seen, 16);
    EXPECT_LT(seen, 200);
    EXPECT_GE(lo, 64 - 36);
    EXPECT_LT(hi, 64 + 36);
    EXPECT_GT(hi - lo, 48) << "the marks stand clear of the largest monster";
  }
}

// gem.png frame = anim % 4 + 4 * class: class 0 (value above 4) is the biggest crystal.
TEST(ArtFiles, CrystalsShrinkWithTheirClass) {
  IndexedImage img = Load("gem.png");
  for (int anim = 0; anim < 4; anim++) {
    int big = Visible(img, 8 * anim, 0, 8, 8, 255), medium = Visible(img, 8 * (anim + 4), 0, 8, 8, 255),
        small = Visible(img, 8 * (anim + 8), 0, 8, 8, 255);
    EXPECT_GT(big, medium) << anim;
    EXPECT_GT(medium, small) << anim;
    EXPECT_GT(small, 0) << anim;
  }
}

// The window icon's mask: 32 rows of 4 bytes, leftmost pixel in the top bit, a set bit
// exactly where the icon is drawn (its pixels elsewhere are 0).
TEST(ArtFiles, IconMaskMatchesTheIcon) {
  FILE* f = fopen((std::string(VANTOREL_BUILD_DAT) + "/d/icon_bitmask.dat").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> mask(200);
  size_t n = fread(mask.data(), 1, mask.size(), f);
  fclose(f);
  ASSERT_EQ(n, 128u);
  IndexedImage icon = Load("icon.png");
  ASSERT_EQ(icon.w, 32);
  int set = 0;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      bool bit = (mask[y * 4 + x / 8] >> (7 - x % 8)) & 1;
      set += bit;
      EXPECT_EQ(bit, Px(icon, x, y) != 0) << x << "," << y;
    }
  EXPECT_GT(set, 200);
  EXPECT_LT(set, 1024);
}

// The meter: the full bar has all 30 levels (180 px, the Agate Knife's 30 included),
// the empty bar its 150 px, and the two look different.
TEST(ArtFiles, MeterHoldsThirtyLevels) {
  IndexedImage img = Load("meter.png");
  ASSERT_EQ(img.w, 180);
  EXPECT_EQ(Visible(img, 0, 0, 180, 6, 0), 180 * 6);
  EXPECT_EQ(Visible(img, 0, 6, 150, 6, 0), 150 * 6);
  EXPECT_FALSE(SameCell(img, 0, 0, 0, 6, 150, 6));
  long full = 0, empty = 0;
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 150; x++) {
      full += Px(img, x, y);
      empty += Px(img, x, y + 6);
    }
  EXPECT_GT(full, empty) << "the filled bar is the brighter";
}

double Mean(const IndexedImage& img, int x0, int y0, int w, int h) {
  double s = 0;
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) s += Px(img, x, y);
  return s / (w * h);
}

// Cell n shows tile code n: every code its own picture, also in the dimmed copy
// (128 + p/2); the four floors alike in brightness but not identical; the void darker
// than any floor and the walls brighter.
TEST(ArtFiles, TileSetGivesEveryCodeItsOwnCell) {
  IndexedImage img = Load("tileset.png");
  ASSERT_EQ(img.w, 57 * 32);
  IndexedImage dim = img;
  for (uint8_t& p : dim.pixels) p = (uint8_t)(128 + (p >> 1));
  for (int a = 0; a < 57; a++)
    for (int b = a + 1; b < 57; b++) {
      EXPECT_FALSE(SameCell(img, 32 * a, 0, 32 * b, 0, 32, 32)) << a << " and " << b;
      EXPECT_FALSE(SameCell(dim, 32 * a, 0, 32 * b, 0, 32, 32)) << a << " and " << b << " dimmed";
    }
  const int floors[4] = {12, 18, 19, 20};
  double lo = 255, hi = 0;
  for (int f : floors) {
    double m = Mean(img, 32 * f, 0, 32, 32);
    lo = std::min(lo, m);
    hi = std::max(hi, m);
  }
  EXPECT_LT(hi - lo, 12) << "floors alike";
  EXPECT_LT(Mean(img, 32 * 17, 0, 32, 32), lo) << "the void is dark";
  for (int wall = 4; wall <= 11; wall++) EXPECT_GT(Mean(img, 32 * wall, 0, 32, 32), hi) << wall;
}

// Figures stand off the floors: the player and every monster are light bodies inside a
// dark outline. Inside the silhouette the pixels average far above the brightest floor;
// where the silhouette meets the colour key it is dark.
TEST(ArtFiles, FiguresAreLightBodiesInsideADarkOutline) {
  IndexedImage tiles = Load("tileset.png");
  double floor = 0;
  for (int f : {12, 18, 19, 20}) floor = std::max(floor, Mean(tiles, 32 * f, 0, 32, 32));
  std::vector<std::pair<std::string, int>> sheets = {{"player.png", 0}};
  for (const MonsterSheet& t : kMonsterSheets) sheets.push_back({SheetName(t), 255});
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(sheet.first);
    IndexedImage img = Load(sheet.first);
    int key = sheet.second;
    double body = 0;
    int inside = 0, edge = 0, dark_edge = 0;
    for (int y = 0; y < img.h; y++)
      for (int x = 0; x < img.w; x++) {
        int v = Px(img, x, y);
        if (v == key) continue;
        bool at_edge = false;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; d++) {
          int a = x + dx[d], b = y + dy[d];
          at_edge = at_edge || a < 0 || b < 0 || a >= img.w || b >= img.h || Px(img, a, b) == key;
        }
        if (at_edge) {
          edge++;
          dark_edge += v <= 40;
        } else {
          inside++;
          body += v;
        }
      }
    ASSERT_GT(inside, 0);
    EXPECT_GE(body / inside, floor + 60) << "floors reach " << floor;
    EXPECT_GE(dark_edge, edge * 9 / 10) << "of " << edge << " edge pixels";
  }
}

// ---- the hero among the other figures ---------------------------------------------

// Mean index of a sheet's body: the pixels that are not the key and above 60 (the
// outline, eyes and cracks below).
double BodyMean(const IndexedImage& img, int key) {
  double sum = 0;
  int n = 0;
  for (uint8_t p : img.pixels)
    if (p != key && p > 60) {
      sum += p;
      n++;
    }
  return n ? sum / n : 0;
}

double Linear(int c) {
  double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(const SDL_Color& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

// The mean relative luminance of the body pixels of a sheet, or of every pixel of a
// tile (dimmed as a neighbouring room is drawn: 128 + p/2), under a palette.
double BodyLuminance(const IndexedImage& img, int key, const SDL_Color pal[256]) {
  double sum = 0;
  int n = 0;
  for (uint8_t p : img.pixels)
    if (p != key && p > 60) {
      sum += Luminance(pal[p]);
      n++;
    }
  return sum / n;
}

double TileLuminance(const IndexedImage& tiles, int code, bool dimmed, const SDL_Color pal[256]) {
  double sum = 0;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      int p = Px(tiles, 32 * code + x, y);
      sum += Luminance(pal[dimmed ? 128 + (p >> 1) : p]);
    }
  return sum / 1024;
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The hero is the brightest body (225..245) and the monsters stay at or below 200, so that
// under every room palette (depth and monsters left), on every floor and on a dimmed
// neighbouring floor, the hero stands out more than any monster or shot.
TEST(ArtFiles, TheHeroHasTheHighestContrastOfAnyFigure) {
  BuildSineTable();  // the palettes are made from its ramps
  IndexedImage hero = Load("player.png"), tiles = Load("tileset.png");
  EXPECT_GE(BodyMean(hero, 0), 225);
  EXPECT_LE(BodyMean(hero, 0), 245);
  std::vector<std::pair<IndexedImage, std::string>> others;
  for (int k = 1; k <= 10; k++) {
    std::string name = "mons" + std::to_string(k) + ".png";
    others.push_back({Load(name), name});
    EXPECT_LE(BodyMean(others.back().first, 255), 200) << name;
  }
  for (const char* name : {"star1.png", "star2.png", "star3.png"}) others.push_back({Load(name), name});
  double worst_margin = 1e9, hero_lowest[2] = {1e9, 1e9}, others_best[2] = {0, 0};  // [dimmed]
  for (float x : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    for (int monsters : {0, 10, 25, 50}) {
      SDL_Color pal[256];
      DepthColours(x, monsters, pal);
      double h = BodyLuminance(hero, 0, pal);
      for (int floor : {12, 18, 19, 20})
        for (bool dimmed : {false, true}) {
          double f = TileLuminance(tiles, floor, dimmed, pal), hc = Contrast(h, f);
          hero_lowest[dimmed] = std::min(hero_lowest[dimmed], hc);
          for (const auto& o : others) {
            double oc = Contrast(BodyLuminance(o.first, 255, pal), f);
            others_best[dimmed] = std::max(others_best[dimmed], oc);
            worst_margin = std::min(worst_margin, hc / oc);
            EXPECT_GT(hc, oc) << o.second << " at depth " << x << ", " << monsters << " monsters, floor "
                              << floor << (dimmed ? " dimmed" : "");
          }
        }
    }
  RecordProperty("worst_hero_over_other_contrast", std::to_string(worst_margin));
  RecordProperty("hero_lowest_contrast", std::to_string(hero_lowest[0]));
  RecordProperty("hero_lowest_contrast_dimmed", std::to_string(hero_lowest[1]));
  RecordProperty("others_highest_contrast", std::to_string(others_best[0]));
  RecordProperty("others_highest_contrast_dimmed", std::to_string(others_best[1]));
}

// Inside the hero's dark outline runs a bright rim: the body pixels next to the outline.
TEST(ArtFiles, TheHeroHasABrightRimInsideItsOutline) {
  IndexedImage img = Load("player.png");
  auto key_near = [&](int x, int y) {
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int d = 0; d < 4; d++) {
      int a = x + dx[d], b = y + dy[d];
      if (a < 0 || b < 0 || a >= img.w || b >= img.h || Px(img, a, b) == 0) return true;
    }
    return false;
  };
  int rim = 0, bright = 0;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) {
      if (Px(img, x, y) == 0 || key_near(x, y)) continue;  // key or outline
      bool next_to_outline = false;
      const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
      for (int d = 0; d < 4; d++) next_to_outline = next_to_outline || key_near(x + dx[d], y + dy[d]);
      if (!next_to_outline) continue;
      rim++;
      bright += Px(img, x, y) >= 240;
    }
  ASSERT_GT(rim, 300);
  EXPECT_GE(bright, rim * 9 / 10) << "of " << rim << " rim pixels";
}

// Four walk poses a facing (columns 0..3), no two alike.
TEST(ArtFiles, TheHeroWalksInFourDifferentPoses) {
  IndexedImage img = Load("player.png");
  for (int dir = 0; dir < 4; dir++)
    for (int a = 0; a < 4; a++)
      for (int b = a + 1; b < 4; b++)
        EXPECT_FALSE(SameCell(img, 16 * a, 24 * dir, 16 * b, 24 * dir, 16, 24))
            << "facing " << dir << ": frames " << a << " and " << b;
}

// A crystal is told from a shot at 1x by its value (a mid-grey body, far below the
// shots') and by its shape (taller than wide; the shots are round stars).
TEST(ArtFiles, CrystalsDifferFromShotsInValueAndShape) {
  IndexedImage gem = Load("gem.png");
  double shots = 255;
  for (const char* name : {"star1.png", "star2.png", "star3.png"}) shots = std::min(shots, BodyMean(Load(name), 255));
  EXPECT_LE(BodyMean(gem, 255), shots - 45) << "the dimmest shot is " << shots;
  EXPECT_LE(BodyMean(gem, 255), 150);
  for (int f = 0; f < 12; f++) {
    int x0 = 8, x1 = -1, y0 = 8, y1 = -1, glints = 0;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        int p = Px(gem, 8 * f + x, y);
        if (p == 255) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        glints += p >= 240;
      }
    EXPECT_EQ(glints, 1) << "frame " << f;
    if (f < 8) {
      EXPECT_GT(y1 - y0, x1 - x0) << "frame " << f << " is taller than wide";
    }
  }
}

// "the true end" stands on clear sky: around its letters (136..215 by 56..583) nothing
// bright but the letters themselves, no ray or shard crossing them; a few stars at most.
TEST(ArtFiles, TrueEndTitleStandsClearOfTheRays) {
  IndexedImage img = Load("true_end.png");
  int stray = 0, letters = 0;
  for (int y = 136; y < 216; y++)
    for (int x = 56; x < 584; x++) {
      letters += Px(img, x, y) >= 245;
      if (Px(img, x, y) < 140) continue;
      bool near_letter = false;
      for (int j = -3; j <= 3; j++)
        for (int i = -3; i <= 3; i++) near_letter = near_letter || Px(img, x + i, y + j) >= 245;
      stray += !near_letter;
    }
  EXPECT_GT(letters, 2000);
  EXPECT_LT(stray, 200);
}

// The title effect adds up to 48 to every pixel; the menu, the version tag and the quit
// line are drawn over these areas, which stay dark and even.
TEST(ArtFiles, TitleKeepsTheTextAreasCalm) {
  IndexedImage img = Load("title.png");
  const struct {
    int x, y, w, h;
  } areas[] = {{17, 78, 40, 8}, {82, 155, 196, 28}, {84, 230, 152, 8}};
  for (const auto& a : areas)
    for (int y = a.y; y < a.y + a.h; y++)
      for (int x = a.x; x < a.x + a.w; x++) EXPECT_LE(Px(img, x, y), 24) << x << "," << y;
}

// The hero on the title stands whole on its ledge: the figure (everything at 140 or
// brighter in the lower left; the rock and the specks of light are darker) keeps clear
// of the screen's edges and of the menu's column.
TEST(ArtFiles, TitleShowsTheHeroWhole) {
  IndexedImage img = Load("title.png");
  int lo_x = 320, hi_x = -1, lo_y = 240, hi_y = -1;
  for (int y = 120; y < 240; y++)
    for (int x = 0; x < 80; x++)
      if (Px(img, x, y) >= 140) {
        lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
        lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
      }
  ASSERT_GT(hi_y, lo_y + 40) << "a figure of some height";
  EXPECT_GE(lo_x, 4);
  EXPECT_LT(hi_x, 78);
  EXPECT_GT(lo_y, 124);
  EXPECT_LT(hi_y, 226) << "above the quit line and the bottom edge";
}

// The mini-map background is calm and bright, under the class colours drawn into it.
TEST(ArtFiles, AutomapBackgroundIsCalm) {
  IndexedImage img = Load("automap.png");
  for (uint8_t p : img.pixels) ASSERT_GE(p, 220);
}

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return out;
}

// Two runs of the generator write the same bytes, every file of them.
TEST(ArtFiles, GeneratorWritesTheSameBytesTwice) {
  TempDir temp("art");
  std::string root = temp.path, a = root + "/a", b = root + "/b";
  for (const std::string& out : {a, b}) {
    std::string cmd = std::string(VANTOREL_BINARY_DIR) + "/assetgen --out " + out + " > /dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  }
  // Every file it writes: images, sounds, music, font, templates, help.
  std::vector<std::string> files;
  for (const char* sub : {"i", "a", "m", "d"}) {
    DIR* d = opendir((a + "/" + sub).c_str());
    ASSERT_NE(d, nullptr) << sub;
    while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') files.push_back(std::string(sub) + "/" + e->d_name);
    closedir(d);
  }
  EXPECT_GT(files.size(), AllLayouts().size() + 30);
  for (const std::string& f : files) {
    std::vector<unsigned char> x = ReadAll(a + "/" + f), y = ReadAll(b + "/" + f);
    EXPECT_FALSE(x.empty()) << f;
    EXPECT_TRUE(x == y) << f;
  }
}

}  // namespace
