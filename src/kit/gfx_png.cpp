// Pictures decoded a few rows at a time: a large picture needed later (the ending's) is
// read across the frames before it instead of within one. The 8-bit palette pictures
// the game ships are decoded here, to the very surface the image library makes of them;
// any other picture, and one found damaged, is left to LoadImage when it is finished.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "gfx.h"

struct ImageLoad {
  std::string path;
  int colour_key = -1;
  std::vector<unsigned char> file;
  size_t next_chunk = 0;  // offset of the chunk after the one being read
  z_stream z{};
  bool z_open = false;
  bool failed = false;  // left to LoadImage
  SDL_Surface* image = nullptr;
  int row = 0;
  std::vector<Uint8> line;  // one row as stored: the filter byte, then the pixels
};

namespace {

const size_t MAX_FILE = 64u << 20;
const unsigned MAX_SIDE = 4096;  // LoadImage's limit

uint32_t Be32(const unsigned char* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool ReadWhole(const char* path, std::vector<unsigned char>* out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
  bool ok = size > 0 && (size_t)size <= MAX_FILE && fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out->resize((size_t)size);
    ok = fread(out->data(), 1, out->size(), f) == out->size();
  }
  fclose(f);
  return ok;
}

// The chunk at offset at: its type and data, checked against its CRC; false if cut short
// or altered.
bool Chunk(const ImageLoad& l, size_t at, uint32_t* type, const unsigned char** data, uint32_t* size) {
  if (at + 12 > l.file.size()) return false;
  const unsigned char* p = l.file.data() + at;
  *size = Be32(p);
  if (*size > l.file.size() - at - 12) return false;
  *type = Be32(p + 4);
  *data = p + 8;
  return crc32(crc32(0L, Z_NULL, 0), p + 4, *size + 4) == Be32(p + 8 + *size);
}

const uint32_t IHDR = 0x49484452, PLTE = 0x504c5445, IDAT = 0x49444154;

bool Critical(uint32_t type) { return !(type & 0x20000000); }

// Signature, header and palette up to the first image data: an 8-bit palette picture
// without interlacing, transparency or unknown essential chunks, else false.
bool ReadHeader(ImageLoad& l) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (l.file.size() < 8 || memcmp(l.file.data(), signature, 8) != 0) return false;
  uint32_t type, size;
  const unsigned char* d;
  if (!Chunk(l, 8, &type, &d, &size) || type != IHDR || size != 13) return false;
  const uint32_t w = Be32(d), h = Be32(d + 4);
  if (w == 0 || h == 0 || w > MAX_SIDE || h > MAX_SIDE || d[8] != 8 || d[9] != 3 || d[10] || d[11] || d[12])
    return false;
  SDL_Color colours[256];
  int count = 0;
  size_t at = 8 + 12 + size;
  for (;;) {
    if (!Chunk(l, at, &type, &d, &size)) return false;
    if (type == IDAT) break;
    if (type == PLTE) {
      if (size % 3 || size > 768 || count) return false;
      count = (int)size / 3;
      for (int i = 0; i < count; i++) {
        colours[i].r = d[3 * i];
        colours[i].g = d[3 * i + 1];
        colours[i].b = d[3 * i + 2];
      }
    } else if (Critical(type) || type == 0x74524e53) {  // tRNS: a colour key of its own
      return false;
    }
    at += 12 + size;
  }
  if (count == 0) return false;
  l.next_chunk = at;
  l.image = SDL_CreateRGBSurface(SDL_SWSURFACE, (int)w, (int)h, 8, 0, 0, 0, 0);
  if (!l.image) return false;
  // As the image library sets it: the palette's own colours and count.
  SDL_Palette* palette = l.image->format->palette;
  palette->ncolors = count;
  for (int i = 0; i < count; i++) {
    palette->colors[i].r = colours[i].r;
    palette->colors[i].g = colours[i].g;
    palette->colors[i].b = colours[i].b;
  }
  l.line.resize(w + 1);
  if (inflateInit(&l.z) != Z_OK) return false;
  l.z_open = true;
  return true;
}

// Inflates the next stored row into l.line, feeding the image data chunks as needed.
bool InflateRow(ImageLoad& l) {
  l.z.next_out = l.line.data();
  l.z.avail_out = (uInt)l.line.size();
  while (l.z.avail_out > 0) {
    if (l.z.avail_in == 0) {
      uint32_t type, size;
      const unsigned char* d;
      if (!Chunk(l, l.next_chunk, &type, &d, &size) || type != IDAT) return false;
      l.next_chunk += 12 + size;
      l.z.next_in = const_cast<unsigned char*>(d);
      l.z.avail_in = size;
      continue;
    }
    int r = inflate(&l.z, Z_NO_FLUSH);
    if (r == Z_STREAM_END) return l.z.avail_out == 0;
    if (r != Z_OK) return false;
  }
  return true;
}

// The row's filter undone into the picture's row y (the one above it is done).
void Unfilter(ImageLoad& l, int y) {
  SDL_Surface* s = l.image;
  const int w = s->w;
  Uint8* out = (Uint8*)s->pixels + y * s->pitch;
  const Uint8* up = y > 0 ? out - s->pitch : nullptr;
  const Uint8* in = l.line.data() + 1;
  switch (l.line[0]) {
    case 1:
      for (int i = 0; i < w; i++) out[i] = (Uint8)(in[i] + (i ? out[i - 1] : 0));
      break;
    case 2:
      for (int i = 0; i < w; i++) out[i] = (Uint8)(in[i] + (up ? up[i] : 0));
      break;
    case 3:
      for (int i = 0; i < w; i++) out[i] = (Uint8)(in[i] + (((i ? out[i - 1] : 0) + (up ? up[i] : 0)) >> 1));
      break;
    case 4:
      for (int i = 0; i < w; i++) {
        const int a = i ? out[i - 1] : 0, b = up ? up[i] : 0, c = i && up ? up[i - 1] : 0;
        const int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
        out[i] = (Uint8)(in[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
      }
      break;
    default:
      memcpy(out, in, (size_t)w);
  }
}

void Fail(ImageLoad& l) {
  l.failed = true;
  if (l.image) SDL_FreeSurface(l.image);
  l.image = nullptr;
}

}  // namespace

ImageLoad* StartImageLoad(const char* path, int colour_key) {
  ImageLoad* l = new ImageLoad;
  l->path = path;
  l->colour_key = colour_key;
  if (!ReadWhole(path, &l->file) || !ReadHeader(*l)) Fail(*l);
  return l;
}

int StepImageLoad(ImageLoad* l, int pixels) {
  if (!l) return 1;
  while (!l->failed && l->row < (l->image ? l->image->h : 0) && pixels > 0) {
    if (!InflateRow(*l) || l->line[0] > 4) {
      Fail(*l);
      break;
    }
    Unfilter(*l, l->row++);
    pixels -= l->image->w;
  }
  return l->failed || !l->image || l->row == l->image->h;
}

SDL_Surface* FinishImageLoad(ImageLoad*& l) {
  if (!l) return nullptr;
  StepImageLoad(l, 1 << 30);
  SDL_Surface* image = nullptr;
  if (l->failed || !l->image) {
    image = LoadImage(l->path.c_str(), l->colour_key);
  } else {
    image = l->image;
    l->image = nullptr;
    AdoptImage(image, l->colour_key);
  }
  CancelImageLoad(l);
  return image;
}

void CancelImageLoad(ImageLoad*& l) {
  if (!l) return;
  if (l->z_open) inflateEnd(&l->z);
  if (l->image) SDL_FreeSurface(l->image);
  delete l;
  l = nullptr;
}
