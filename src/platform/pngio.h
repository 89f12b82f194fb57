// Minimal PNG input and output for the tools: 8-bit paletted images, written
// deterministically (no time stamps, fixed compression settings).
#ifndef VANTOREL_PNGIO_H
#define VANTOREL_PNGIO_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

struct Rgb {
  uint8_t r, g, b;
};

// An 8-bit indexed image: pixels[x + y*w], palette of up to 256 entries.
struct IndexedImage {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  std::vector<Rgb> palette;
};

// The grey ramp: entry j = (j, j, j). Game images carry it, so an index is a brightness.
std::vector<Rgb> GreyPalette();

// Closes f, a file just written to path, and returns true only when every byte reached
// it (a small file sits in the stdio buffer until the close, so a full disk often shows
// only here). On failure, or when the caller says it failed, the message goes to stderr
// (or, with error given, its errno to *error for the caller to tell) and what is left of
// a regular file is removed; a device named as the target is not.
bool CloseWrittenFile(FILE* f, const std::string& path, bool failed = false, int* error = nullptr);

// Writes an 8-bit paletted PNG. Returns false on failure, with a message on stderr, or
// with error given, silently and the errno of the failure in *error.
bool WritePng8(const std::string& path, const IndexedImage& image, int* error = nullptr);
// Writes a 24-bit RGB PNG from rgb[3*(x + y*w)]; with error, the failure's errno there
// instead of a message.
bool WritePngRgb(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, int* error = nullptr);

// Reads a PNG. For paletted files the indices and palette come back unchanged;
// bit_depth and color_type report the file's own format.
struct PngInfo {
  int bit_depth = 0;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  bool has_trns = false;
};
bool ReadPng8(const std::string& path, IndexedImage* image, PngInfo* info = nullptr);

#endif
