// The emulated board's framebuffer grab against the host's frames (scripts/console-vm):
// the grab is a 16-bit RGB565 framebuffer of WIDTH x HEIGHT with the game's 320x240 in
// its middle; each PNG is converted to RGB565 the same way (the top bits of each
// channel). Prints the first PNG equal to the grab and exits 0; else the nearest one
// (fewest differing pixels) and exits 1.
//   vantorel-fbmatch GRAB.raw WIDTH HEIGHT FRAME.png...
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

bool ReadRgb(const char* path, std::vector<uint8_t>* rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  if (image.width != 320 || image.height != 240) {
    png_image_free(&image);
    return false;
  }
  rgb->resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: vantorel-fbmatch GRAB.raw WIDTH HEIGHT FRAME.png...\n");
    return 2;
  }
  int w = atoi(argv[2]), h = atoi(argv[3]);
  if (w < 320 || h < 240 || w > 8192 || h > 8192) return 2;
  std::vector<uint8_t> grab((size_t)w * h * 2);
  FILE* f = fopen(argv[1], "rb");
  if (!f || fread(grab.data(), 1, grab.size(), f) != grab.size()) {
    fprintf(stderr, "vantorel-fbmatch: cannot read %d x %d x 16 bits from %s\n", w, h, argv[1]);
    return 2;
  }
  fclose(f);
  int x0 = (w - 320) / 2, y0 = (h - 240) / 2;
  long best = -1;
  int box[4] = {0, 0, 0, 0};  // the nearest one's differing pixels: x0, y0, x1, y1
  std::string nearest;
  std::vector<uint8_t> rgb;
  for (int i = 4; i < argc; i++) {
    if (!ReadRgb(argv[i], &rgb)) {
      fprintf(stderr, "vantorel-fbmatch: %s is not a 320x240 PNG\n", argv[i]);
      return 2;
    }
    long differ = 0;
    int b[4] = {320, 240, -1, -1};
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) {
        const uint8_t* p = &rgb[(y * 320 + x) * 3];
        unsigned want = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
        size_t at = ((size_t)(y0 + y) * w + x0 + x) * 2;
        if ((unsigned)(grab[at] | grab[at + 1] << 8) == want) continue;
        differ++;
        if (x < b[0]) b[0] = x;
        if (y < b[1]) b[1] = y;
        if (x > b[2]) b[2] = x;
        if (y > b[3]) b[3] = y;
      }
    if (differ == 0) {
      printf("%s\n", argv[i]);
      return 0;
    }
    if (best < 0 || differ < best) {
      best = differ;
      nearest = argv[i];
      for (int k = 0; k < 4; k++) box[k] = b[k];
    }
  }
  printf("no frame equal; nearest %s, %ld pixels differ, within x %d..%d, y %d..%d\n", nearest.c_str(), best,
         box[0], box[2], box[1], box[3]);
  return 1;
}
