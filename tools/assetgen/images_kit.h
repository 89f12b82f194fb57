// Drawing kit of the image generators: a canvas of brightness values with a coverage
// mask, anti-aliased shapes, tileable noise and a stroke font for logos and labels.
// Every image of dat/i is drawn with it; nothing here reads the clock or rand().
#ifndef VANTOREL_IMAGES_KIT_H
#define VANTOREL_IMAGES_KIT_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "assetgen.h"

namespace art {

const float PI = 3.14159265358979f;

// Brightness per pixel (0 dark .. 255 bright) and whether anything was drawn there.
// Sprites leave undrawn pixels to become the colour key when exported.
struct Canvas {
  int w = 0, h = 0;
  std::vector<float> v;
  std::vector<uint8_t> on;
  Canvas() {}
  Canvas(int width, int height, float fill = 0, bool drawn = false)
      : w(width), h(height), v((size_t)width * height, fill), on((size_t)width * height, drawn) {}
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  float Get(int x, int y) const;  // clamped to the edge
  bool On(int x, int y) const { return In(x, y) && on[x + (size_t)y * w]; }
  void Put(int x, int y, float value);
  // Blends toward value by coverage a. An undrawn pixel takes the value outright once
  // a reaches one half, so silhouettes keep hard edges against the colour key.
  void Mix(int x, int y, float value, float a);
  void Erase(int x, int y);
};

typedef std::function<float(float, float)> Field;  // (x, y) of a pixel centre -> value

// Hash and noise. Noise is tileable when period > 0 (in lattice cells).
uint32_t Hash(int x, int y, uint32_t seed);
float HashUnit(int x, int y, uint32_t seed);  // [0, 1)
float ValueNoise(float x, float y, int period, uint32_t seed);  // [0, 1]
float Fbm(float x, float y, int octaves, int period, uint32_t seed);  // [0, 1]

// Shapes: coverage computed per pixel, painted over the bounding box given.
void Paint(Canvas& c, int x0, int y0, int x1, int y1, const Field& coverage, const Field& value);
void Rect(Canvas& c, int x, int y, int w, int h, float value);
void RectField(Canvas& c, int x, int y, int w, int h, const Field& value);
void Disc(Canvas& c, float cx, float cy, float r, float value);
void DiscField(Canvas& c, float cx, float cy, float r, const Field& value);
void Ring(Canvas& c, float cx, float cy, float r_out, float r_in, float value);
void Ellipse(Canvas& c, float cx, float cy, float rx, float ry, float angle, const Field& value);
void Capsule(Canvas& c, float ax, float ay, float bx, float by, float r, float value);
void CapsuleField(Canvas& c, float ax, float ay, float bx, float by, float r, const Field& value);
struct Pt {
  float x, y;
};
void Polygon(Canvas& c, const std::vector<Pt>& pts, float value);
void PolygonField(Canvas& c, const std::vector<Pt>& pts, const Field& value);
void Polyline(Canvas& c, const std::vector<Pt>& pts, float r, float value);
// Dark rim on undrawn pixels next to drawn ones inside (x, y, w, h).
void Outline(Canvas& c, int x, int y, int w, int h, float value, bool diagonals = false);
// Fills each region of undrawn pixels of (x, y, w, h) that no undrawn path joins to the
// border and that has at most max_size pixels, so a sprite never shows the colour key
// through a hole in its body.
void CloseHoles(Canvas& c, int x, int y, int w, int h, float value, int max_size = 1 << 30);
// Copies the drawn pixels of src with its top-left at (dx, dy).
void Blit(Canvas& dst, const Canvas& src, int dx, int dy);
void BlitPart(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy);

// Lambert shading of a sphere of radius r at offset (dx, dy) from its centre, lit from
// the upper left: 0 (shadow) .. 1 (highlight).
float SphereLight(float dx, float dy, float r);
float Clamp(float v, float lo, float hi);
float Smooth(float e0, float e1, float x);
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);

// Stroke font: lower-case letters, digits and a little punctuation (upper case is drawn
// as lower case). size is the height of a digit in pixels; thick the stroke width.
float StrokeTextWidth(const char* text, float size);
void StrokeText(Canvas& c, const char* text, float x, float y, float size, float thick,
                const Field& value);
void StrokeTextCentred(Canvas& c, const char* text, float cx, float y, float size, float thick,
                       const Field& value);

// Conversion to a file. key -1: no colour key, every pixel as drawn. key 0 or 255:
// undrawn pixels become the key and drawn ones are kept clear of it.
IndexedImage Export(const Canvas& c, int key);
bool SaveImage(const std::string& dat, const char* name, const Canvas& c, int key);

inline Field Const(float value) {
  return [value](float, float) { return value; };
}

// The generators of each theme.
bool GenerateTitleImages(const std::string& dat);    // ostrel, title, icon, icon mask
void Icon(Canvas& c, float k);  // the window icon on a 32-pixel grid scaled by k
bool GenerateTileImages(const std::string& dat);     // tileset, automap
bool GenerateSpriteImages(const std::string& dat);   // player, meter, artifacts, markers, gems, stars, agate
bool GenerateMonsterImages(const std::string& dat);  // mons1..mons10
bool GenerateBossImages(const std::string& dat);     // boss icon, bosses, wuss-mode picture
bool GenerateEndingImages(const std::string& dat);   // circuit picture, stream, glitter, fin, end pictures

// Every image file with its colour key (-1 none), in the order of the contact sheet.
struct ImageEntry {
  const char* name;
  int key;
};
extern const ImageEntry IMAGE_FILES[];
extern const int IMAGE_FILE_COUNT;

}  // namespace art

#endif
