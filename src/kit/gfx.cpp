// Screen, palettes, the drawing kit, font and text, the progress screen.
#include "assets.h"
#include "gfx.h"

#include <SDL_image.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <vector>
#include <string>

#include "input.h"
#include "platform.h"
#include "rng.h"
#include "state.h"

GfxState gfx_state;

// Made on first use and never forgotten: the rings' rows, and the image files a
// message was given for.
struct GfxTables {
  Uint8 ring_rows[2][128][128] = {};
  bool ring_made[2][128] = {};
  std::set<std::string> reported;
};
static GfxTables gfx_tables;

static void ForgetKeyedRuns();
static void ForgetProgress();

void ResetDrawingKit() {
  ClearNumberTables();
  ReleaseArtifactsImage();
  ForgetKeyedRuns();
  ForgetProgress();
  ResetState(gfx_state);
}

// ---------------------------------------------------------------- numeric kit

float RandomAngle() {
  int n = Rand() % 256;
  return (float)(((float)n * M_PI) * 2 * (1.0 / 256));
}

// ---------------------------------------------------------------- drawing kit

// Rectangles are 16-bit (x, y signed, w, h unsigned) as the library has them, clipped
// to the Screen's clip rectangle. Written straight into the pixels: rings and beams
// fill thousands of one-row rectangles a frame.
void FillRect(int x, int y, int w, int h, int colour) {
  if (!Screen) return;
  SDL_Rect r;
  r.x = (Sint16)x;
  r.y = (Sint16)y;
  r.w = (Uint16)w;
  r.h = (Uint16)h;
  if (SDL_MUSTLOCK(Screen)) {
    SDL_FillRect(Screen, &r, (Uint32)(colour & 255));
    return;
  }
  const SDL_Rect& c = Screen->clip_rect;
  int x0 = r.x > c.x ? r.x : c.x;
  int y0 = r.y > c.y ? r.y : c.y;
  int x1 = r.x + r.w < c.x + c.w ? r.x + r.w : c.x + c.w;
  int y1 = r.y + r.h < c.y + c.h ? r.y + r.h : c.y + c.h;
  if (x0 >= x1 || y0 >= y1) return;
  const int pitch = Screen->pitch;
  Uint8* row = (Uint8*)Screen->pixels + y0 * pitch + x0;
  for (int yy = y0; yy < y1; yy++, row += pitch) FillBytes(row, x1 - x0, (Uint8)(colour & 255));
}

static int RingRoot(int v, bool exact) { return exact ? ExactRoot(v) : FastRoot(v); }

// The rows' half-widths of a ring of radius r < 128, RingRoot(r * r - i * i) for row
// i < r: made on first use (shots draw a few fast radii thousands of times a frame; an
// exact root is a double square root, done in software on the console).
static const Uint8* RingRows(int r, bool exact) {
  Uint8 (&rows)[2][128][128] = gfx_tables.ring_rows;
  bool (&made)[2][128] = gfx_tables.ring_made;
  if (!made[exact][r]) {
    for (int i = 0; i < r; i++) rows[exact][r][i] = (Uint8)RingRoot(r * r - i * i, exact);
    made[exact][r] = true;
  }
  return rows[exact][r];
}

// A ring is a few thousand one-row rectangles a frame for a screenful of shots, so its
// spans are written here directly, with FillRect's rectangle rules (16-bit fields,
// clipping to the Screen's clip rectangle).
namespace {
struct SpanTarget {
  Uint8* pixels;
  int pitch, x0, x1, y0, y1;
  Uint8 colour;
  void Fill(int x, int row, int w) const {
    Sint16 y = (Sint16)row;
    if (y < y0 || y >= y1) return;
    int a = (Sint16)x;
    int b = a + (Uint16)w;
    if (a < x0) a = x0;
    if (b > x1) b = x1;
    if (a >= b) return;
    FillBytes(pixels + y * pitch + a, b - a, colour);
  }
};
}  // namespace

// The rows of a ring with r_in <= r_out < 128 around centre, all on the Screen: rows i
// above and below, two spans where the inner ring cuts them, else one.
static void WholeRing(Uint8* centre, int pitch, int r_out, int r_in, const Uint8* outer, const Uint8* inner,
                      Uint8 colour) {
  for (int i = 0; i < r_out; i++) {
    const int o = outer[i];
    Uint8* up = centre - i * pitch;
    Uint8* down = centre + i * pitch;
    if (i < r_in) {
      const int n = inner[i];
      FillBytes(up - o, o - n, colour);
      FillBytes(up + n, o - n, colour);
      if (i == 0) continue;  // one centre row
      FillBytes(down - o, o - n, colour);
      FillBytes(down + n, o - n, colour);
    } else {
      FillBytes(up - o, 2 * o, colour);
      if (i > 0) FillBytes(down - o, 2 * o, colour);
    }
  }
}

static void Ring(int cx, int cy, int r_out, int r_in, int colour, bool exact) {
  if (!Screen || r_out <= 0) return;
  const SDL_Rect& c = Screen->clip_rect;
  // A ring wholly beside the clip rectangle draws nothing (within the rows' and
  // columns' 16-bit range; beyond it they wrap). Its rows lie within r_out of the centre,
  // its spans within 2 r_out (the fast root runs a few percent above the root) unless
  // the inner radius is the larger (the spans' widths are then negative, and wrap).
  const int reach = 2 * r_out;
  if (r_out < 8192 && r_in <= r_out && cx - reach >= -32768 && cy - reach >= -32768 && cx + reach <= 32767 &&
      cy + reach <= 32767 &&
      (cx + reach <= c.x || cy + r_out <= c.y || cx - reach >= c.x + c.w || cy - r_out >= c.y + c.h))
    return;
  if (SDL_MUSTLOCK(Screen)) SDL_LockSurface(Screen);
  SpanTarget t{(Uint8*)Screen->pixels, Screen->pitch, c.x, c.x + c.w, c.y, c.y + c.h,
               (Uint8)(colour & 255)};
  const Uint8* outer = r_out < 128 ? RingRows(r_out, exact) : nullptr;
  const Uint8* inner = r_in > 0 && r_in < 128 ? RingRows(r_in, exact) : nullptr;
  // Both roots grow with their argument: the widest row is row 0, and an inner row is
  // never wider than its outer one. A ring whose every row and span lies inside the clip
  // rectangle is drawn by rows without clipping.
  if (outer && r_in <= r_out && cy - r_out + 1 >= t.y0 && cy + r_out <= t.y1 && cx - outer[0] >= t.x0 &&
      cx + outer[0] <= t.x1) {
    WholeRing(t.pixels + cy * t.pitch + cx, t.pitch, r_out, r_in, outer, inner, t.colour);
    if (SDL_MUSTLOCK(Screen)) SDL_UnlockSurface(Screen);
    return;
  }
  for (int i = 0; i < r_out; i++) {
    // Rows that the fill would clip away cost nothing.
    Sint16 above = (Sint16)(cy - i), below = (Sint16)(cy + i);
    if ((above < t.y0 || above >= t.y1) && (below < t.y0 || below >= t.y1)) continue;
    int o = outer ? outer[i] : RingRoot(r_out * r_out - i * i, exact);
    if (i < r_in) {
      int n = inner ? inner[i] : RingRoot(r_in * r_in - i * i, exact);
      for (int row : {cy - i, cy + i}) {
        t.Fill(cx - o, row, o - n);
        t.Fill(cx + n, row, o - n);
      }
    } else {
      t.Fill(cx - o, cy - i, 2 * o);
      t.Fill(cx - o, cy + i, 2 * o);
    }
  }
  if (SDL_MUSTLOCK(Screen)) SDL_UnlockSurface(Screen);
}

void DrawRing(int cx, int cy, int r, int colour) { Ring(cx, cy, r, r - 10, colour, false); }

void DrawRingFast(int cx, int cy, int r_out, int r_in, int colour) {
  Ring(cx, cy, r_out, r_in, colour, false);
}

void DrawRingExact(int cx, int cy, int r_out, int r_in, int colour) {
  Ring(cx, cy, r_out, r_in, colour, true);
}

void PutPixel(int x, int y, int colour) {
  if (!Screen) return;
  if (SDL_MUSTLOCK(Screen)) return FillRect(x, y, 1, 1, colour);
  const SDL_Rect& c = Screen->clip_rect;
  const int px = (Sint16)x, py = (Sint16)y;
  if (px < c.x || px >= c.x + c.w || py < c.y || py >= c.y + c.h) return;
  ((Uint8*)Screen->pixels)[py * Screen->pitch + px] = (Uint8)(colour & 255);
}

// The pixels of a sloped line, (a + i, b + i * d / n) for i < n with 0 < |d| < n, or
// the same with the axes swapped (steep): the quotient is stepped by its remainder (C's
// division truncates toward zero, so a negative d steps the quotient of |d| downward).
// The steps off the clip rectangle along the longer axis are skipped at once.
static void SlopedLine(int a, int b, int n, int d, bool steep, Uint8 colour) {
  const SDL_Rect& c = Screen->clip_rect;
  const int pitch = Screen->pitch;
  const int lo = steep ? c.y : c.x, hi = steep ? c.y + c.h : c.x + c.w;  // along i
  const int side_lo = steep ? c.x : c.y, side_n = steep ? c.w : c.h;     // across
  const int ad = d < 0 ? -d : d, dir = d < 0 ? -1 : 1;
  const int along = steep ? pitch : 1, across = steep ? dir : dir * pitch;
  int i = a < lo ? lo - a : 0;
  const int end = hi - a < n ? hi - a : n;
  if (i >= end) return;
  // The quotient and remainder of i * ad / n at the first step drawn (i * ad < 2^31 for
  // the lines that come here).
  int q = i * ad / n, rem = i * ad - q * n;
  int side = b + dir * q;
  // The pixel's offset in the Screen, used only while the pixel is on it.
  Uint8* const pixels = (Uint8*)Screen->pixels;
  int at = steep ? (a + i) * pitch + side : side * pitch + a + i;
  for (; i < end; i++, at += along) {
    if ((unsigned)(side - side_lo) < (unsigned)side_n) pixels[at] = colour;
    rem += ad;
    if (rem >= n) {
      rem -= n;
      side += dir;
      at += across;
    }
  }
}

void DrawLine(int x1, int y1, int x2, int y2, int colour) {
  int dx = x2 - x1, dy = y2 - y1;
  int x_major = abs(dx) > abs(dy);
  int major = x_major ? dx : dy;
  if (major == 0) return;
  if (major < 0) {
    int t = x1;
    x1 = x2;
    x2 = t;
    t = y1;
    y1 = y2;
    y2 = t;
    dx = x2 - x1;
    dy = y2 - y1;
  }
  // The far end point is drawn only for horizontal and vertical lines.
  if (x_major ? dy == 0 : dx == 0) {
    FillRect(x1, y1, x_major ? dx + 1 : 1, x_major ? 1 : dy + 1, colour);
    return;
  }
  // Points within the 16-bit range draw as their 1x1 rectangles would (farther ones wrap
  // there, and the product i * d might overflow).
  auto near = [](int v) { return v >= -16384 && v < 16384; };
  if (Screen && !SDL_MUSTLOCK(Screen) && near(x1) && near(y1) && near(x2) && near(y2)) {
    if (x_major) SlopedLine(x1, y1, dx, dy, false, (Uint8)(colour & 255));
    else SlopedLine(y1, x1, dy, dx, true, (Uint8)(colour & 255));
    return;
  }
  if (x_major) {
    for (int i = 0; i < dx; i++) FillRect(x1 + i, y1 + i * dy / dx, 1, 1, colour);
  } else {
    for (int i = 0; i < dy; i++) FillRect(x1 + i * dx / dy, y1 + i, 1, 1, colour);
  }
}

// ---------------------------------------------------------------- palettes

void SetPhysicalPalette(const SDL_Color* colours) { PlatformSetPhysicalPalette(colours, 0, 256); }

static void NoteGreyScreen();

void BasePalette() {
  SDL_Color grey[256];
  for (int j = 0; j < 256; j++) grey[j] = MakeColour((unsigned char)j, (unsigned char)j, (unsigned char)j);
  if (Screen) SDL_SetPalette(Screen, SDL_LOGPAL, grey, 0, 256);
  NoteGreyScreen();
  SDL_Color base[256];
  BaseColours(base);
  SetPhysicalPalette(base);
}

void RampPalette(int a, int b) {
  SDL_Color p[256];
  for (int i = 0; i < 256; i++) {
    int v = b != a ? ClampByte((i - a) * 255 / (b - a)) : (i < a ? 0 : 255);
    p[i] = MakeColour((unsigned char)v, (unsigned char)v, (unsigned char)v);
  }
  SetPhysicalPalette(p);
}

void TitlePalette(int k) {
  float e = (float)(k / (-30.0) + 1.0);
  float f, w;
  if (e < 0) {
    f = 1;
    w = 0;
  } else {
    f = 1 - e;
    w = 255 * e;
  }
  SDL_Color p[256];
  for (int j = 0; j < 256; j++) {
    float c = RampC(j), s = RampS(j);
    p[j] = MakeColour(PaletteByte((c + 1.0) * 255.0 * f + w),
                  PaletteByte(((float)j + s * 255) * 0.5f * f + w), PaletteByte(s * 255 * f + w));
  }
  SetPhysicalPalette(p);
}

// ---------------------------------------------------------------- font and text

// 1 when dat/d/font.dat is read into file whole and is exactly 8192 bytes (file holds
// one byte more, to see a longer one); otherwise 0 with the fault on stderr.
static int ReadFontFile(unsigned char* file, size_t size) {
  const char* path = DAT_D_FONT;
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "vantorel: cannot open the font %s: %s\n", path, strerror(errno));
    return 0;
  }
  size_t got = fread(file, 1, size, f);
  int failed = ferror(f), err = errno;
  fclose(f);
  if (failed)
    fprintf(stderr, "vantorel: cannot read the font %s: %s\n", path, strerror(err));
  else if (got < 8192)
    fprintf(stderr, "vantorel: the font %s is too short (%zu of 8192 bytes)\n", path, got);
  else if (got > 8192)
    fprintf(stderr, "vantorel: the font %s is longer than 8192 bytes\n", path);
  return !failed && got == 8192;
}

int LoadFont() {
  unsigned char file[8192 + 1];  // one byte more shows a file that is too long
  memset(file, 0, sizeof file);
  int ok = ReadFontFile(file, sizeof file);
  // The file is row-major per glyph; drawing walks columns.
  for (int g = 0; g < 128; g++)
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) font[g * 64 + c * 8 + r] = file[g * 64 + r * 8 + c];
  return ok;
}

void DrawGlyph(int x, int y, int code, int colour) {
  if (!Screen || code < 0 || code > 127) return;  // bytes above 127 have no glyph
  unsigned char col = (unsigned char)(colour & 255);
  const unsigned char* glyph = font + code * 64;
  for (int r = 0; r < 8; r++) {
    int row = y + r;
    if (!(x >= 0 && row >= 0 && x < Screen->w - 8 && row < Screen->h)) continue;
    Uint8* p = (Uint8*)Screen->pixels + row * Screen->pitch + x;
    for (int c = 0; c < 8; c++) {
      int v = glyph[c * 8 + r];
      if (v == 255)
        p[c] = col;
      else if (v != 0)
        p[c] = (Uint8)(((256 - v) * p[c]) / 256 + (col * v) / 256);
    }
  }
}

void DrawText(int x, int y, const char* text, int colour) {
  if (!text) return;
  int cx = x;
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    if (*p == 10) {
      cx = x;
      y += 10;
      continue;
    }
    DrawGlyph(cx, y, *p, colour);
    cx += 8;
  }
}

// ---------------------------------------------------------------- progress screen

// The progress screen last presented, while it is still the one shown: a loader presents
// hundreds of steps, and a step of the same screen only changes its bar (the rows under
// it are kept as they were before the bar was drawn). Nothing else draws on the screen
// between two steps of a loader without presenting it; a loader's first step (stage 0
// at 0) draws the whole screen.
static struct GfxProgressState {
  SDL_Surface* screen = nullptr;
  void* pixels = nullptr;
  int pitch = 0, w = 0, h = 0;
  SDL_Rect clip = {};
  unsigned long presented = 0;  // PresentedFrames() after it was shown
  char label[32] = {};
  int bar = -1;                 // width of the filled bar, -1 for none
  std::vector<Uint8> under;     // the bar's rows without it, the screen's width
  // The per-stage widths depend on the stage count alone: divided once for each count.
  float last_stages = -1;
  double stage_width = 0, stage_width2 = 0;
} gfx_progress_state;

static void ForgetProgress() { ResetState(gfx_progress_state); }

static const int BAR_X = 117, BAR_Y = 123, BAR_ROWS = 4;

static int ProgressStillShown(const char* label) {
  const auto& p = gfx_progress_state;
  return Screen && p.screen == Screen && p.pixels == Screen->pixels && p.pitch == Screen->pitch && p.w == Screen->w &&
         p.h == Screen->h && p.presented == PresentedFrames() && p.clip.x == Screen->clip_rect.x &&
         p.clip.y == Screen->clip_rect.y && p.clip.w == Screen->clip_rect.w && p.clip.h == Screen->clip_rect.h &&
         strcmp(p.label, label) == 0;
}

static void BarRows(int restore) {
  auto& p = gfx_progress_state;
  for (int r = 0; r < BAR_ROWS; r++) {
    Uint8* row = (Uint8*)Screen->pixels + (BAR_Y + r) * Screen->pitch;
    if (restore)
      memcpy(row, p.under.data() + r * Screen->w, Screen->w);
    else
      memcpy(p.under.data() + r * Screen->w, row, Screen->w);
  }
}

void DrawProgress(int stage, float fraction, const char* label, float stages) {
  if (!label) label = "";
  auto& p = gfx_progress_state;
  if (!(stages == p.last_stages)) {
    p.last_stages = stages;
    p.stage_width = 86 / (double)stages;
    p.stage_width2 = 172 / (double)stages;
  }
  double base = (double)fraction * 86 / stages + p.stage_width * stage;
  double twice = (double)fraction * 172 / stages + p.stage_width2 * stage;
  // Bars that stay on the screen's rows can be taken back; others redraw everything.
  int bar = twice > 0 ? (base < 0 || base > 4096 ? -2 : (int)base) : -1;
  int first = stage == 0 && fraction == 0;
  if (!first && bar >= -1 && p.bar >= -1 && ProgressStillShown(label)) {
    if (bar != p.bar) {
      BarRows(1);
      if (bar >= 0) FillRect(BAR_X, BAR_Y, bar, BAR_ROWS, 200);
    }
  } else {
    if (Screen) {
      for (int y = 0; y < Screen->h; y++) memset((Uint8*)Screen->pixels + y * Screen->pitch, 0, Screen->w);
    }
    FillRect(100, 108, 120, 25, 80);
    FillRect(101, 109, 118, 23, 20);
    DrawText(116, 114, label, 255);
    FillRect(116, 122, 88, 6, 128);
    FillRect(BAR_X, BAR_Y, 86, BAR_ROWS, 0);
    p.screen = nullptr;
    if (Screen && Screen->h >= BAR_Y + BAR_ROWS && strlen(label) < sizeof p.label) {
      p.under.resize((size_t)Screen->w * BAR_ROWS);
      BarRows(0);
      p.screen = Screen;
    }
    if (twice > 0) FillRect(BAR_X, BAR_Y, (int)base, BAR_ROWS, 200);
  }
  PresentScreen();
  if (p.screen) {
    p.pixels = Screen->pixels;
    p.pitch = Screen->pitch;
    p.w = Screen->w;
    p.h = Screen->h;
    p.clip = Screen->clip_rect;
    p.presented = PresentedFrames();
    snprintf(p.label, sizeof p.label, "%s", label);
    p.bar = bar;
  }
  PumpEvents();
}

void ShowSaving(int stage, float fraction) {
  DrawProgress(stage, fraction, "Saving...", 4);
  ClearDirections();
}

static void Loading(int stage, float fraction, int stages) {
  screen_mode = "loading";
  DrawProgress(stage, fraction, "Loading...", (float)stages);
  ClearDirections();
}

void ShowLoading(int stage, float fraction) { Loading(stage, fraction, 3); }

void ShowLoadingSave(int stage, float fraction) { Loading(stage, fraction, 5); }

// ---------------------------------------------------------------- images

// Colour-keyed images are blitted here from runs of their opaque pixels, made once at
// load: the library's run-length blit calls memcpy for every run and costs a few
// thousand instructions a call, and a frame blits hundreds of sprites. The result is
// the library's colour-key blit exactly: its clipping, and pixels copied index for
// index, which the library also does when the image's palette is the first entries of
// the Screen's grey logical one (only then are runs made). Keyed images are never
// written after loading.
namespace {
struct KeyedRuns {
  std::vector<uint32_t> row_first;  // per row, index of its first run; h + 1 of them
  std::vector<uint16_t> runs;       // start and length of each run of opaque pixels
  int top = 0, bottom = 0;          // rows top..bottom-1 hold every run
};
// What is known of the Screen and the images, forgotten with ForgetKeyedRuns.
struct GfxScratch {
  std::map<const SDL_Surface*, KeyedRuns> keyed_runs;
  const SDL_Surface* grey_screen = nullptr;
  const SDL_Palette* grey_screen_palette = nullptr;
  // A drawing surface of the game's own with the whole grey ramp as its palette (the
  // ending's canvas): images blit onto it index for index too.
  const SDL_Surface* grey_canvas = nullptr;
  const SDL_Palette* grey_canvas_palette = nullptr;
  // Images without a colour key whose palette is a prefix of the grey one (below).
  std::set<const SDL_Surface*> plain_images;
};
GfxScratch gfx_scratch;
std::map<const SDL_Surface*, KeyedRuns>& keyed_runs = gfx_scratch.keyed_runs;
const SDL_Surface*& grey_screen = gfx_scratch.grey_screen;
const SDL_Palette*& grey_screen_palette = gfx_scratch.grey_screen_palette;
const SDL_Surface*& grey_canvas = gfx_scratch.grey_canvas;
const SDL_Palette*& grey_canvas_palette = gfx_scratch.grey_canvas_palette;
std::set<const SDL_Surface*>& plain_images = gfx_scratch.plain_images;

bool GreyPrefix(const SDL_Palette* p) {
  if (!p || p->ncolors > 256) return false;
  for (int i = 0; i < p->ncolors; i++) {
    const SDL_Color& c = p->colors[i];
    if (c.r != i || c.g != i || c.b != i || c.unused != 0) return false;
  }
  return true;
}

void MakeRuns(SDL_Surface* image, Uint8 key) {
  if (image->format->BitsPerPixel != 8 || (image->flags & SDL_SRCALPHA) || SDL_MUSTLOCK(image) ||
      !GreyPrefix(image->format->palette) || image->w > 65535)
    return;
  KeyedRuns& k = keyed_runs[image];
  k.row_first.assign(1, 0);
  for (int y = 0; y < image->h; y++) {
    const Uint8* row = (const Uint8*)image->pixels + y * image->pitch;
    for (int x = 0; x < image->w;) {
      if (row[x] == key) {
        x++;
        continue;
      }
      int start = x;
      while (x < image->w && row[x] != key) x++;
      k.runs.push_back((uint16_t)start);
      k.runs.push_back((uint16_t)(x - start));
    }
    k.row_first.push_back((uint32_t)(k.runs.size() / 2));
  }
  k.top = image->h;
  for (int y = 0; y < image->h; y++)
    if (k.row_first[y + 1] > k.row_first[y]) {
      if (k.top == image->h) k.top = y;
      k.bottom = y + 1;
    }
}

inline void CopyBytes(Uint8* to, const Uint8* from, int n) {
  if (n >= 48) {
    memcpy(to, from, (size_t)n);
    return;
  }
#if defined(__x86_64__) || defined(__i386__) || defined(__wasm__) || defined(__ARM_FEATURE_UNALIGNED)
  if (n >= 8) {
    // Overlapping word moves cover the run.
    for (; n > 8; n -= 8, to += 8, from += 8) memcpy(to, from, 8);
    memcpy(to + n - 8, from + n - 8, 8);
    return;
  }
  if (n >= 4) {
    memcpy(to, from, 4);
    memcpy(to + n - 4, from + n - 4, 4);
    return;
  }
#endif
  for (; n >= 4; n -= 4, to += 4, from += 4) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    to[3] = from[3];
  }
  // Single moves, not a loop: the compiler turns a byte loop into a call of memcpy.
  if (n > 0) to[0] = from[0];
  if (n > 1) to[1] = from[1];
  if (n > 2) to[2] = from[2];
}

// The library's blit rectangle rules: the source rectangle clipped to the image (moving
// the destination with it), then the destination to the Screen's clip rectangle.
struct Clipped {
  int srcx, srcy, cw, ch, dstx, dsty;
};

// One axis of that: the source span clipped to the image, then the destination span to
// the clip rectangle's [lo, lo + size).
inline __attribute__((always_inline)) void ClipAxis(int& src, int& len, Sint16& dst, int image_size, int lo, int size) {
  if (src < 0) {
    len += src;
    dst = (Sint16)(dst - src);
    src = 0;
  }
  if (image_size - src < len) len = image_size - src;
  int d = lo - dst;
  if (d > 0) {
    len -= d;
    dst = (Sint16)(dst + d);
    src += d;
  }
  d = dst + len - lo - size;
  if (d > 0) len -= d;
}

// The rectangle of a blit as the library clips it; false when nothing is left.
inline __attribute__((always_inline)) bool ClipBlit(const SDL_Surface* image, int sx, int sy, int w, int h, int dx, int dy, Clipped* out) {
  int srcx = (Sint16)sx, srcy = (Sint16)sy;
  int cw = (Uint16)w, ch = (Uint16)h;
  Sint16 dstx = (Sint16)dx, dsty = (Sint16)dy;
  const SDL_Rect& clip = Screen->clip_rect;
  ClipAxis(srcx, cw, dstx, image->w, clip.x, clip.w);
  ClipAxis(srcy, ch, dsty, image->h, clip.y, clip.h);
  *out = {srcx, srcy, cw, ch, dstx, dsty};
  return cw > 0 && ch > 0;
}

// Whether the Screen is the grey one that images blit onto index for index (and not
// locked: the library refuses a blit to or from a locked surface).
bool GreyTarget() {
  const bool grey = (Screen == grey_screen && Screen->format->palette == grey_screen_palette) ||
                    (Screen == grey_canvas && Screen->format->palette == grey_canvas_palette);
  return grey && Screen->format->BitsPerPixel == 8 && !SDL_MUSTLOCK(Screen) && !Screen->locked;
}

bool BlitRuns(SDL_Surface* image, int sx, int sy, int w, int h, int dx, int dy) {
  if (!GreyTarget() || !(image->flags & SDL_SRCCOLORKEY) || image->locked) return false;
  auto it = keyed_runs.find(image);
  if (it == keyed_runs.end()) return false;
  Clipped r;
  if (!ClipBlit(image, sx, sy, w, h, dx, dy, &r)) return true;
  const int srcx = r.srcx, srcy = r.srcy, cw = r.cw, ch = r.ch, dstx = r.dstx, dsty = r.dsty;
  const KeyedRuns& k = it->second;
  const int x_end = srcx + cw, shift = dstx - srcx;
  const bool whole_rows = srcx == 0 && x_end == image->w;
  const int first = srcy > k.top ? srcy : k.top, last = srcy + ch < k.bottom ? srcy + ch : k.bottom;
  if (first >= last) return true;
  const Uint8* from = (const Uint8*)image->pixels + first * image->pitch;
  Uint8* to = (Uint8*)Screen->pixels + (dsty + first - srcy) * Screen->pitch + shift;
  const uint16_t* runs = k.runs.data();
  for (int row = first; row < last; row++, from += image->pitch, to += Screen->pitch) {
    const uint16_t* run = runs + 2 * k.row_first[row];
    const uint16_t* end = runs + 2 * k.row_first[row + 1];
    if (whole_rows) {
      for (; run < end; run += 2) CopyBytes(to + run[0], from + run[0], run[1]);
      continue;
    }
    for (; run < end; run += 2) {
      int a = run[0], b = a + run[1];
      if (b <= srcx) continue;
      if (a >= x_end) break;
      if (a < srcx) a = srcx;
      if (b > x_end) b = x_end;
      CopyBytes(to + a, from + a, b - a);
    }
  }
  return true;
}

// Images without a colour key whose palette is a prefix of the grey one: the library
// copies their rows with memcpy, after a few hundred instructions of its own per blit
// (the room view blits a hundred tiles a frame). Recorded at load, like the runs.

void NotePlain(SDL_Surface* image) {
  if (image->format->BitsPerPixel == 8 && !(image->flags & SDL_SRCALPHA) && !SDL_MUSTLOCK(image) &&
      GreyPrefix(image->format->palette))
    plain_images.insert(image);
}

bool BlitPlain(SDL_Surface* image, int sx, int sy, int w, int h, int dx, int dy) {
  if (!GreyTarget() || (image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA)) || image->locked ||
      !plain_images.count(image))
    return false;
  Clipped r;
  if (!ClipBlit(image, sx, sy, w, h, dx, dy, &r)) return true;
  const Uint8* from = (const Uint8*)image->pixels + r.srcy * image->pitch + r.srcx;
  Uint8* to = (Uint8*)Screen->pixels + r.dsty * Screen->pitch + r.dstx;
  for (int row = 0; row < r.ch; row++, from += image->pitch, to += Screen->pitch) memcpy(to, from, (size_t)r.cw);
  return true;
}
}  // namespace

// Nothing is known of the Screen or any image any more (the blits take the library's
// way until the next BasePalette and the next keyed load).
static void ForgetKeyedRuns() { ResetState(gfx_scratch); }

void NoteGreyCanvas(SDL_Surface* canvas) {
  const bool grey = canvas && canvas->format->BitsPerPixel == 8 && canvas->format->palette &&
                    canvas->format->palette->ncolors == 256 && GreyPrefix(canvas->format->palette);
  grey_canvas = grey ? canvas : nullptr;
  grey_canvas_palette = grey ? canvas->format->palette : nullptr;
}

static void NoteGreyScreen() {
  grey_screen = Screen;
  grey_screen_palette = Screen ? Screen->format->palette : nullptr;
}

// Far wider and taller than any picture of the game. A PNG says its size in its first
// chunk; a damaged one may claim gigabytes, which would be allocated before a row of
// it is read, so its header is read first.
static const unsigned MAX_IMAGE_SIDE = 4096;

static int PngTooLarge(const char* path) {
  unsigned char head[24];
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  size_t n = fread(head, 1, sizeof head, f);
  fclose(f);
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < sizeof head || memcmp(head, signature, 8) != 0 || memcmp(head + 12, "IHDR", 4) != 0) return 0;
  unsigned w = (unsigned)head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19];
  unsigned h = (unsigned)head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23];
  return w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE;
}

SDL_Surface* LoadImage(const char* path, int colour_key) {
  int too_large = PngTooLarge(path);
  SDL_Surface* image = too_large ? nullptr : IMG_Load(path);
  if (!image) {
    // One message per file: a missing picture should not flood the terminal.
    if (gfx_tables.reported.insert(path).second)
      fprintf(stderr, "vantorel: cannot load %s%s\n", path, too_large ? ": larger than 4096 pixels a side" : "");
    return nullptr;
  }
  AdoptImage(image, colour_key);
  return image;
}

void AdoptImage(SDL_Surface* image, int colour_key) {
  if (colour_key >= 0) {
    SDL_SetColorKey(image, SDL_SRCCOLORKEY, (Uint32)colour_key);
    MakeRuns(image, (Uint8)colour_key);
  } else {
    NotePlain(image);
  }
}

void FreeImage(SDL_Surface*& image) {
  if (image) {
    keyed_runs.erase(image);
    plain_images.erase(image);
    SDL_FreeSurface(image);
  }
  image = nullptr;
}

void BlitWhole(SDL_Surface* image, int dx, int dy) {
  if (image) BlitImage(image, 0, 0, image->w, image->h, dx, dy);
}

static SDL_Surface*& artifacts_image = gfx_state.artifacts_image;
static int& artifacts_tried = gfx_state.artifacts_tried;

SDL_Surface* ArtifactsImage() {
  if (!artifacts_tried) {
    artifacts_tried = 1;
    artifacts_image = LoadImage(DAT_I_ARTIFACTS, 0);
  }
  return artifacts_image;
}

void ReleaseArtifactsImage() {
  FreeImage(artifacts_image);
  artifacts_tried = 0;
}

bool KeyedFrameMasks(SDL_Surface* image, int sy, int n, uint64_t* masks) {
  for (int k = 0; k < n; k++) masks[k] = 0;
  if (!image || !Screen || !GreyTarget() || !(image->flags & SDL_SRCCOLORKEY) || image->locked || sy < 0)
    return false;
  auto it = keyed_runs.find(image);
  if (it == keyed_runs.end()) return false;
  const KeyedRuns& k = it->second;
  const int x_end = 8 * n;
  for (int j = 0; j < 8 && sy + j < image->h; j++) {
    const uint16_t* run = k.runs.data() + 2 * k.row_first[sy + j];
    const uint16_t* end = k.runs.data() + 2 * k.row_first[sy + j + 1];
    for (; run < end; run += 2) {
      // The run's pixels frame by frame.
      for (int a = run[0], b = run[0] + run[1] < x_end ? run[0] + run[1] : x_end; a < b;) {
        const int f = a / 8, stop = b < 8 * f + 8 ? b : 8 * f + 8;
        masks[f] |= (uint64_t)((0xFFu >> (8 - (stop - a))) << (a - 8 * f)) << (8 * j);
        a = stop;
      }
    }
  }
  return true;
}

void BlitImage(SDL_Surface* image, int sx, int sy, int w, int h, int dx, int dy) {
  if (!image || !Screen || w <= 0 || h <= 0) return;
  SDL_Rect src, dst;
  src.x = (Sint16)sx;
  src.y = (Sint16)sy;
  src.w = (Uint16)w;
  src.h = (Uint16)h;
  dst.x = (Sint16)dx;
  dst.y = (Sint16)dy;
  dst.w = 0;
  dst.h = 0;
  if (BlitRuns(image, sx, sy, w, h, dx, dy) || BlitPlain(image, sx, sy, w, h, dx, dy)) return;
  SDL_BlitSurface(image, &src, Screen, &dst);
}
