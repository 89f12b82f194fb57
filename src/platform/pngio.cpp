// PNG reading and writing for the tools and the scripted backend, and the checked close
// every file they write goes through.
#include "pngio.h"

#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Writes indexed and RGB images as PNG files and reads paletted or grey ones back into an
// IndexedImage. Both writers check the pixel count, then share WriteRows, which drives libpng and
// hands the stream to CloseWrittenFile on success and after a libpng error alike. The optional
// error pointer runs through that whole path: QuietError stores an errno there, and
// CloseWrittenFile reports it, or EIO when it is still zero. The reader takes its own path through
// libpng and widens or narrows samples to one byte per pixel.
bool CloseWrittenFile(FILE* f, const std::string& path, bool failed, int* error_out) {
  struct stat st;
  // Asked while the stream is still open, since fileno needs it; the answer decides about the
  // unlink after the close.
  bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
  int error = error_out && *error_out ? *error_out : EIO;  // a failure found by the caller
  bool ok = !failed && fflush(f) == 0 && !ferror(f);
  if (!failed && !ok) error = errno;
  // The stream is closed even after an earlier failure, but a close error counts only if nothing
  // failed before, so the first cause is the one reported.
  if (fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    if (error_out)
      *error_out = error;
    else
      fprintf(stderr, "error writing %s: %s\n", path.c_str(), strerror(error));
    if (regular) unlink(path.c_str());
  }
  return ok;
}

std::vector<Rgb> GreyPalette() {
  std::vector<Rgb> p(256);
  for (int j = 0; j < 256; j++) p[j] = Rgb{(uint8_t)j, (uint8_t)j, (uint8_t)j};
  return p;
}

namespace {

struct File {
  FILE* f;
  explicit File(FILE* file) : f(file) {}
  ~File() {
    if (f) fclose(f);
  }
};

// libpng's error handler for a caller that tells the failure itself: no message, the
// errno of the failed write kept.
void QuietError(png_structp png, png_const_charp) {
  int* error = (int*)png_get_error_ptr(png);
  // WriteRows clears errno and *error first, so a nonzero value comes from this write: a full disk
  // leaves ENOSPC here. With errno zero, *error stays 0 and CloseWrittenFile falls back to EIO.
  if (errno) *error = errno;
  png_longjmp(png, 1);
}
void QuietWarning(png_structp, png_const_charp) {}

bool WriteRows(const std::string& path, int w, int h, int color_type, const std::vector<Rgb>* palette,
               const uint8_t* data, int bytes_per_pixel, int* error) {
  File file(fopen(path.c_str(), "wb"));
  if (!file.f) {
    if (error)
      *error = errno;
    else
      fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  if (error) *error = 0;
  errno = 0;
  png_structp png = error ? png_create_write_struct(PNG_LIBPNG_VER_STRING, error, QuietError, QuietWarning)
                          : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = ENOMEM;
    return false;
  }
  // An error in a libpng call below jumps back here with a nonzero value, so this branch does the
  // cleanup for all of them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    CloseWrittenFile(file.f, path, true, error);
    // CloseWrittenFile has closed the stream; clearing the pointer keeps ~File from closing it
    // twice.
    file.f = nullptr;
    return false;
  }
  png_init_io(png, file.f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, w, h, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  if (palette) {
    for (const Rgb& c : *palette) pal.push_back(png_color{c.r, c.g, c.b});
    png_set_PLTE(png, info, pal.data(), (int)pal.size());
  }
  png_write_info(png, info);
  // Rows are packed without padding: with w = 320 and 3 bytes per pixel, row 2 starts at byte
  // 1920. The size_t cast keeps the product out of int range limits.
  for (int y = 0; y < h; y++)
    png_write_row(png, const_cast<png_bytep>(data + (size_t)y * w * bytes_per_pixel));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  FILE* f = file.f;
  file.f = nullptr;
  return CloseWrittenFile(f, path, false, error);
}

}  // namespace

bool WritePng8(const std::string& path, const IndexedImage& image, int* error) {
  // WriteRows trusts these sizes when it computes row addresses, so a 4x3 image must hold exactly
  // 12 indices.
  if (image.w <= 0 || image.h <= 0 || image.pixels.size() != (size_t)image.w * image.h) {
    if (error)
      *error = EINVAL;
    else
      fprintf(stderr, "bad image for %s\n", path.c_str());
    return false;
  }
  std::vector<Rgb> palette = image.palette.empty() ? GreyPalette() : image.palette;
  return WriteRows(path, image.w, image.h, PNG_COLOR_TYPE_PALETTE, &palette, image.pixels.data(), 1, error);
}

bool WritePngRgb(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, int* error) {
  if (w <= 0 || h <= 0 || rgb.size() != (size_t)w * h * 3) {
    if (error) *error = EINVAL;
    return false;
  }
  return WriteRows(path, w, h, PNG_COLOR_TYPE_RGB, nullptr, rgb.data(), 3, error);
}

bool ReadPng8(const std::string& path, IndexedImage* image, PngInfo* out_info) {
  File file(fopen(path.c_str(), "rb"));
  if (!file.f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.f);
  png_read_info(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  int color_type = png_get_color_type(png, info);
  // Filled in before the format check, so a caller learns the format of a file that is then
  // refused.
  if (out_info) {
    out_info->bit_depth = bit_depth;
    out_info->color_type = color_type;
    out_info->has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  }
  if (color_type != PNG_COLOR_TYPE_PALETTE && color_type != PNG_COLOR_TYPE_GRAY) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Packed 1, 2 and 4-bit samples become one byte each without scaling: a 4-bit grey 15 stays 15,
  // not 255.
  if (bit_depth < 8) png_set_packing(png);
  // Keeps the high byte of each sample, so 0x1234 becomes 0x12.
  if (bit_depth == 16) png_set_strip_16(png);
  // Must follow the transform settings and precede the reading, so that the rows come out as the w
  // bytes each that the pointers below assume.
  png_read_update_info(png, info);
  image->w = (int)png_get_image_width(png, info);
  image->h = (int)png_get_image_height(png, info);
  image->pixels.assign((size_t)image->w * image->h, 0);
  std::vector<png_bytep> rows(image->h);
  for (int y = 0; y < image->h; y++) rows[y] = image->pixels.data() + (size_t)y * image->w;
  png_read_image(png, rows.data());
  image->palette.clear();
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp pal = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &pal, &n);
    // The palette takes the file's own length, which may be under 256 entries.
    for (int i = 0; i < n; i++) image->palette.push_back(Rgb{pal[i].red, pal[i].green, pal[i].blue});
  } else {
    image->palette = GreyPalette();
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
