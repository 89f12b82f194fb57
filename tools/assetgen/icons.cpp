// The desktop's application icons: the window icon drawn again at 32, 48, 64, 128 and
// 256 pixels, tinted like the title and with the undrawn pixels transparent, and as a
// scalable SVG (the 64-pixel drawing, a rectangle for each run of one colour in a row).
#include <png.h>
#include <stdio.h>
#include <string.h>

#include "assetgen.h"
#include "images_kit.h"

namespace {

bool WriteRgba(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back here, so a failure in the calls below also ends in
  // this branch, which frees both structs and closes the file. The null tests come first because
  // png_jmpbuf needs a live png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    fprintf(stderr, "assetgen: error writing %s\n", path.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; y++) png_write_row(png, const_cast<png_bytep>(&rgba[(size_t)y * size * 4]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

// The icon drawn at size pixels, tinted, as RGBA.
std::vector<uint8_t> IconRgba(int size) {
  art::Canvas c(size, size);
  // The drawing uses a 32-pixel grid, so size 48 scales it by 1.5.
  art::Icon(c, size / 32.0f);
  // Undrawn pixels keep these zeros, alpha included; WriteSvg tests that alpha to skip them.
  std::vector<uint8_t> rgba((size_t)size * size * 4, 0);
  for (int i = 0; i < size * size; i++) {
    if (!c.on[i]) continue;
    // Clamped before the casts, since converting a float beyond the range of uint8_t is undefined.
    // Brightness 200 becomes (110, 170, 200).
    float v = c.v[i] < 0 ? 0 : c.v[i] > 255 ? 255 : c.v[i];
    rgba[4 * i] = (uint8_t)(v * 0.55f);
    rgba[4 * i + 1] = (uint8_t)(v * 0.85f);
    rgba[4 * i + 2] = (uint8_t)v;
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

bool WriteSvg(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  // crispEdges turns off edge smoothing, which could show seams between touching rectangles.
  fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
          "shape-rendering=\"crispEdges\">\n", size, size, size, size);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size;) {
      const uint8_t* p = &rgba[((size_t)y * size + x) * 4];
      // Counts equal pixels from x to the row's end at most: five alike from x = 3 give one
      // rectangle of width 5, and x moves on to 8.
      int run = 1;
      while (x + run < size && memcmp(p, p + 4 * run, 4) == 0) run++;
      if (p[3]) fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n", x, y, run, p[0], p[1], p[2]);
      x += run;
    }
  fputs("</svg>\n", f);
  return fclose(f) == 0;
}

}  // namespace

// Expects dir to exist, as main ensures, and stops at the first failure, leaving the icons already
// written.
bool GenerateIcons(const std::string& dir) {
  for (int size : {32, 48, 64, 128, 256})
    if (!WriteRgba(dir + "/vantorel-" + std::to_string(size) + ".png", size, IconRgba(size))) return false;
  return WriteSvg(dir + "/vantorel.svg", 64, IconRgba(64));
}
