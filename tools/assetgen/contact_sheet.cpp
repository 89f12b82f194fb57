// The art review sheet: every image of dat/i on one labelled RGB picture, once through
// the base palette and once through the palette of a deep room, with transparent pixels
// over a checker board so the colour keys show.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "assetgen.h"
#include "gfx.h"
#include "images_kit.h"

namespace {

// Collects the readable images as items, places them once in rows, then draws that layout twice
// into one RGB buffer, one panel below the other, and writes it as a PNG. Pixels stay palette
// indices until DrawItem looks them up, which is how one set of items serves both palettes. The
// tile set is first rearranged by TileGrid into a plain and a dimmed grid. Layout must come before
// drawing, since it fixes the positions and the height of the buffer.
struct Sheet {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    size_t i = 3 * (x + (size_t)y * w);
    rgb[i] = r;
    rgb[i + 1] = g;
    rgb[i + 2] = b;
  }
};

// One picture on the sheet. x, y, w and h are sheet pixels set by the layout pass, with w and h
// already scaled; y is the top of the label and the image starts LABEL_H below it.
struct Item {
  std::string label;
  IndexedImage image;
  // -1 matches no palette index, so such an item has no transparent pixels.
  int key = -1;
  float scale = 1;  // 0.25, 0.5, 1, 2 or 3
  int cells = 0;    // tile grid: cells per row (labels by cell)
  int x = 0, y = 0, w = 0, h = 0;
};

const int MARGIN = 12, LABEL_H = 14, SHEET_W = 1560, CELL_GAP = 4, TILE_COLUMNS = 19;

// Draws the text into a coverage canvas of its own, then blends the colour over what the sheet
// already holds, so backgrounds must be painted first. Half coverage of 230 over 16 gives 123.
// Parts beyond the sheet are clipped.
void Label(Sheet& s, const std::string& text, int x, int y, int size, uint8_t r, uint8_t g, uint8_t b) {
  int tw = (int)art::StrokeTextWidth(text.c_str(), (float)size) + 4;
  art::Canvas c(tw, size + 6);
  art::StrokeText(c, text.c_str(), 1, 1, (float)size, size >= 12 ? 1.6f : 1.2f, art::Const(255));
  for (int j = 0; j < c.h; j++)
    for (int i = 0; i < c.w; i++) {
      if (!c.On(i, j)) continue;
      float a = c.v[i + (size_t)j * c.w] / 255;
      int px = x + i, py = y + j;
      if (px < 0 || py < 0 || px >= s.w || py >= s.h) continue;
      size_t k = 3 * (px + (size_t)py * s.w);
      s.rgb[k] = (uint8_t)(s.rgb[k] + (r - s.rgb[k]) * a);
      s.rgb[k + 1] = (uint8_t)(s.rgb[k + 1] + (g - s.rgb[k + 1]) * a);
      s.rgb[k + 2] = (uint8_t)(s.rgb[k + 2] + (b - s.rgb[k + 2]) * a);
    }
}

// Rows of 19 cells of 32x32, 4 pixels apart; dim applies the dimmed copy of the tile set.
IndexedImage TileGrid(const IndexedImage& tiles, bool dim) {
  int count = tiles.w / 32;
  // Rounds up: 57 tiles give 75 / 19 = 3 rows, 58 give 4.
  int rows = (count + TILE_COLUMNS - 1) / TILE_COLUMNS;
  IndexedImage g;
  g.w = TILE_COLUMNS * (32 + CELL_GAP);
  g.h = rows * (32 + CELL_GAP + 6);
  g.pixels.assign((size_t)g.w * g.h, 0);
  for (int n = 0; n < count; n++) {
    // Tile 20 is column 1, row 1: ox = 36, oy = 42 + 6 = 48. The 6 rows above a tile leave room
    // for its number.
    int ox = (n % TILE_COLUMNS) * (32 + CELL_GAP), oy = (n / TILE_COLUMNS) * (32 + CELL_GAP + 6) + 6;
    for (int y = 0; y < 32 && y < tiles.h; y++)
      for (int x = 0; x < 32; x++) {
        int p = tiles.pixels[32 * n + x + (size_t)y * tiles.w];
        // Squeezes the index into the upper half of the palette: 0 becomes 128, 200 becomes 228,
        // 255 stays 255.
        if (dim) p = 128 + (p >> 1);
        g.pixels[ox + x + (size_t)(oy + y) * g.w] = (uint8_t)p;
      }
  }
  return g;
}

void DrawItem(Sheet& s, const Item& it, const SDL_Color* pal) {
  Label(s, it.label, it.x, it.y, 10, 230, 230, 200);
  int top = it.y + LABEL_H;
  for (int y = 0; y < it.h; y++)
    for (int x = 0; x < it.w; x++) {
      // Nearest pixel sampling: at scale 2, columns 4 and 5 both read source column 2; at 0.25,
      // column 3 reads 12 and those between are skipped.
      int sx = (int)(x / it.scale), sy = (int)(y / it.scale);
      if (sx >= it.image.w || sy >= it.image.h) continue;
      int p = it.image.pixels[sx + (size_t)sy * it.image.w];
      bool in_gap = false;
      if (it.cells) {
        // Tested in unscaled grid coordinates, so the strips match TileGrid's spacing at any
        // scale.
        int cx = sx % (32 + CELL_GAP), cy = sy % (32 + CELL_GAP + 6);
        in_gap = cx >= 32 || cy < 6;
      }
      if (in_gap) {
        s.Set(it.x + x, top + y, 24, 24, 28);
      } else if (p == it.key) {
        uint8_t c = (((x / 6) + (y / 6)) & 1) ? 58 : 84;
        s.Set(it.x + x, top + y, c, (uint8_t)(c / 2), c);
      } else {
        s.Set(it.x + x, top + y, pal[p].r, pal[p].g, pal[p].b);
      }
    }
  if (it.cells) {
    int count = 57;
    // The numbers go on after the pixels, which would otherwise cover them.
    for (int n = 0; n < count; n++) {
      int ox = (int)((n % it.cells) * (32 + CELL_GAP) * it.scale);
      int oy = (int)((n / it.cells) * (32 + CELL_GAP + 6) * it.scale);
      Label(s, std::to_string(n), it.x + ox, top + oy - 2, 9, 255, 255, 160);
    }
  }
}

}  // namespace

bool WriteContactSheet(const std::string& dat, const std::string& path) {
  BuildSineTable();
  SDL_Color base[256], deep[256];
  BaseColours(base);
  DepthColours(0.8f, 0, deep);

  std::vector<Item> items;
  int missing = 0;
  for (int i = 0; i < art::IMAGE_FILE_COUNT; i++) {
    const art::ImageEntry& e = art::IMAGE_FILES[i];
    Item it;
    it.key = e.key;
    if (!ReadPng8(dat + "/i/" + e.name, &it.image)) {
      fprintf(stderr, "assetgen: contact sheet: cannot read %s/i/%s\n", dat.c_str(), e.name);
      // An unreadable image is left out and counted: the sheet is still written with the rest, but
      // the function returns false.
      missing++;
      continue;
    }
    char dims[64];
    snprintf(dims, sizeof dims, " %dx%d", it.image.w, it.image.h);
    it.label = std::string(e.name) + dims;
    if (std::string(e.name) == "tileset.png") {
      IndexedImage tiles = it.image;
      for (int dim = 0; dim < 2; dim++) {
        // A fresh item keeps key -1, so the grid shows the tiles' key colour as it is. At scale 2
        // it is 19 * 36 * 2 = 1368 pixels wide, within the sheet's margins.
        Item t;
        t.label = dim ? "tileset.png dimmed (128 + p/2)" : "tileset.png, cell n = tile code n";
        t.image = TileGrid(tiles, dim != 0);
        t.scale = 2;
        t.cells = TILE_COLUMNS;
        items.push_back(t);
      }
      continue;
    }
    int m = it.image.w > it.image.h ? it.image.w : it.image.h;
    // The longer side picks the scale: 64 is shown at 192, 65 at 130, 320 unchanged, 640 at 320.
    it.scale = m <= 64 ? 3.0f : (m <= 200 ? 2.0f : (m <= 400 ? 1.0f : (m <= 700 ? 0.5f : 0.25f)));
    if (it.image.w * it.scale > SHEET_W - 2 * MARGIN) it.scale = 1;
    items.push_back(it);
  }

  // Flow layout, the same for both palettes.
  int x = MARGIN, y = MARGIN + 22, row_h = 0;
  for (Item& it : items) {
    it.w = (int)(it.image.w * it.scale);
    it.h = (int)(it.image.h * it.scale);
    // A label wider than its image reserves its own width, or it would run into the next item.
    int need_w = it.w > (int)art::StrokeTextWidth(it.label.c_str(), 10) ? it.w : (int)art::StrokeTextWidth(it.label.c_str(), 10);
    // The second test keeps an item too wide for a row from leaving an empty row above it.
    if (x + need_w > SHEET_W - MARGIN && x > MARGIN) {
      x = MARGIN;
      y += row_h + MARGIN;
      row_h = 0;
    }
    it.x = x;
    it.y = y;
    x += need_w + MARGIN;
    if (it.h + LABEL_H > row_h) row_h = it.h + LABEL_H;
  }
  int panel_h = y + row_h + MARGIN;

  Sheet s;
  s.w = SHEET_W;
  s.h = 2 * panel_h;
  s.rgb.assign((size_t)s.w * s.h * 3, 16);
  const char* titles[2] = {"base palette", "deep room palette (depth ratio 0.8)"};
  for (int panel = 0; panel < 2; panel++) {
    const SDL_Color* pal = panel ? deep : base;
    int oy = panel * panel_h;
    // Fills the panel before the labels blend into it; the second panel is slightly bluer, 28
    // against 20.
    for (int j = 0; j < panel_h; j++)
      for (int i = 0; i < s.w; i++) s.Set(i, oy + j, 16, 16, 20 + 8 * panel);
    Label(s, titles[panel], MARGIN, oy + 4, 14, 255, 255, 255);
    // A copy, so the panel's offset does not change the shared layout.
    for (Item it : items) {
      it.y += oy;
      DrawItem(s, it, pal);
    }
  }
  if (!WritePngRgb(path, s.w, s.h, s.rgb)) {
    fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  return missing == 0;
}
