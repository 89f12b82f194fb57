// vantorel-mapgen --seed N [--png FILE] [--dump DIR]
//
// Builds the world a new game with seed N would get (srand, then PrepareWorld, with
// the progress screen drawn off-screen) and writes it out:
//   --png FILE  the whole map, 2x2 pixels per cell, coloured by automap class, with the
//               special rooms tinted (RGB, 1024x1024)
//   --dump DIR  tiles.bin (codes, index x + y*512), room_ids.bin (little-endian int32)
//               and rooms.json (every room record and its doors in list order)
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assets.h"
#include "gfx.h"
#include "mapgen.h"
#include "worldgen.h"
#include "platform.h"
#include "pngio.h"
#include "rng.h"

static void Usage() {
  fprintf(stderr, "usage: vantorel-mapgen --seed N [--png FILE] [--dump DIR]\n");
}

static bool ParseSeed(const char* text, unsigned* seed) {
  if (!text || !*text || *text == '-' || *text == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(text, &end, 10);
  if (errno || *end || v > UINT_MAX) return false;
  *seed = (unsigned)v;
  return true;
}

static bool Readable(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

static std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

// The templates are read from dat/ below the working directory. When there is none,
// the build directory next to this program is used instead.
static bool FindData(std::string* png, std::string* dump) {
  if (Readable(DAT_D_CENTRE)) return true;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = 0;
  std::string dir(exe);
  dir = dir.substr(0, dir.rfind('/'));
  if (!Readable(dir + "/dat/d/centre.loc")) return false;
  *png = Absolute(*png);
  *dump = Absolute(*dump);
  return chdir(dir.c_str()) == 0;
}

static bool MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "vantorel-mapgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = fwrite(data, 1, size, f) == size;
  ok = fclose(f) == 0 && ok;
  if (!ok) fprintf(stderr, "vantorel-mapgen: error writing %s\n", path.c_str());
  return ok;
}

// One member of a room's JSON object: a number, or the door list in list order.
static void Member(std::string& json, const char* name, int v) {
  char buf[64];
  snprintf(buf, sizeof buf, "\"%s\": %d, ", name, v);
  json += buf;
}

static void Member(std::string& json, const char* name, const Door* doors) {
  json += std::string("\"") + name + "\": [";
  char buf[128];
  for (const Door* d = doors; d; d = d->next) {
    snprintf(buf, sizeof buf, "%s[%d, %d, %d, %d, %d]", d == doors ? "" : ", ", d->x, d->y, d->to_x,
             d->to_y, d->to_room);
    json += buf;
  }
  json += "]";
}

#define ROOM_MEMBER(type, name, start, saved, lo, hi, what) Member(json, #name, r.name);

static bool WriteDump(const std::string& dir) {
  if (!MakeDir(dir)) {
    fprintf(stderr, "vantorel-mapgen: cannot create %s\n", dir.c_str());
    return false;
  }
  size_t cells = (size_t)map.w * map.h;
  if (!WriteFile(dir + "/tiles.bin", map.tiles, cells)) return false;

  std::vector<uint8_t> ids(cells * 4);
  for (size_t i = 0; i < cells; i++) {
    uint32_t v = (uint32_t)map.room_ids[i];
    ids[4 * i] = (uint8_t)v;
    ids[4 * i + 1] = (uint8_t)(v >> 8);
    ids[4 * i + 2] = (uint8_t)(v >> 16);
    ids[4 * i + 3] = (uint8_t)(v >> 24);
  }
  if (!WriteFile(dir + "/room_ids.bin", ids.data(), ids.size())) return false;

  std::string json;
  char buf[512];
  snprintf(buf, sizeof buf, "{\n\"total_rooms\": %d,\n\"final_room\": %d,\n\"attempts\": %d,\n\"rooms\": [",
           map.total_rooms, room_table.final_room, generate_attempts);
  json += buf;
  for (int i = 0; i < room_table.room_count; i++) {
    const Room& r = rooms[i];
    json += i ? ",\n{" : "\n{";
    ROOM_FIELDS(ROOM_MEMBER)
    json += "}";
  }
  json += "\n]\n}\n";
  return WriteFile(dir + "/rooms.json", json.data(), json.size());
}

// Colour of one cell: its automap class. The special rooms are tinted whole, walls a
// little brighter than floors, so that even a small final room stands out.
static Rgb CellColour(int x, int y) {
  static const Rgb kClass[9] = {
      {150, 150, 160},  // walls and blocks
      {58, 60, 70},     // floor
      {235, 205, 70},   // door
      {0, 0, 0},        // outside
      {255, 50, 50},    // sealed and boss doors
      {70, 255, 255},   // checkpoint
      {210, 130, 40},   // chest
      {130, 90, 50},    // opened chest
      {90, 255, 90},    // stations, save point, device, pedestal, compass
  };
  int cls = map_class(tile_at(x, y));
  Rgb c = kClass[cls >= 0 && cls < 9 ? cls : 3];
  int r = room_at(x, y);
  if ((cls != 0 && cls != 1) || r < 0 || r >= room_table.room_count) return c;
  const Room& room = rooms[r];
  Rgb tint;
  if (r == 0)
    tint = {40, 130, 70};
  else if (room.kind == ROOM_BOSS)
    tint = {160, 25, 25};
  else if (room.kind == ROOM_WEAPON)
    tint = {40, 80, 200};
  else if (room.kind == ROOM_ARTIFACT)
    tint = {150, 60, 190};
  else if (room.kind == ROOM_FINAL)
    tint = {240, 130, 0};
  else if (room.checkpoint)
    tint = {25, 100, 105};
  else
    return c;
  if (cls == 0) {
    tint.r = (uint8_t)((tint.r + 255) / 2);
    tint.g = (uint8_t)((tint.g + 255) / 2);
    tint.b = (uint8_t)((tint.b + 255) / 2);
  }
  return tint;
}

static bool WriteWorldPng(const std::string& path) {
  int w = map.w * 2, h = map.h * 2;
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  for (int y = 0; y < map.h; y++) {
    for (int x = 0; x < map.w; x++) {
      Rgb c = CellColour(x, y);
      for (int dy = 0; dy < 2; dy++) {
        for (int dx = 0; dx < 2; dx++) {
          size_t p = 3 * ((size_t)(2 * x + dx) + (size_t)(2 * y + dy) * w);
          rgb[p] = c.r;
          rgb[p + 1] = c.g;
          rgb[p + 2] = c.b;
        }
      }
    }
  }
  return WritePngRgb(path, w, h, rgb);
}

int main(int argc, char** argv) {
  unsigned seed = 0;
  bool have_seed = false;
  std::string png, dump;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--seed") && i + 1 < argc) {
      if (!ParseSeed(argv[++i], &seed)) {
        fprintf(stderr, "vantorel-mapgen: the seed must be a number from 0 to %u\n", UINT_MAX);
        Usage();
        return 2;
      }
      have_seed = true;
    } else if (!strcmp(argv[i], "--png") && i + 1 < argc && argv[i + 1][0]) {
      png = argv[++i];
    } else if (!strcmp(argv[i], "--dump") && i + 1 < argc && argv[i + 1][0]) {
      dump = argv[++i];
    } else {
      Usage();
      return 2;
    }
  }
  if (!have_seed) {
    Usage();
    return 2;
  }
  if (!FindData(&png, &dump)) {
    fprintf(stderr, "vantorel-mapgen: no dat/ here or next to the program (dat/d/centre.loc)\n");
    return 1;
  }

  // No window: the progress screen is drawn into an off-screen Screen.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (PlatformInit() != 0) {
    fprintf(stderr, "vantorel-mapgen: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  Screen = PlatformOpenScreen();
  LoadFont();

  SeedRandom(seed);
  PrepareWorld();

  int deepest = 0;
  for (int i = 0; i < room_table.room_count; i++)
    if (rooms[i].depth > deepest) deepest = rooms[i].depth;
  printf("seed %u: %d rooms, deepest depth %d, final room %d, %d attempt%s\n", seed,
         map.total_rooms, deepest, room_table.final_room, generate_attempts,
         generate_attempts == 1 ? "" : "s");

  int status = 0;
  if (!png.empty() && !WriteWorldPng(png)) status = 1;
  if (!dump.empty() && !WriteDump(dump)) status = 1;

  MapRelease();
  Screen = nullptr;  // the platform layer owns it
  PlatformQuit();
  return status;
}
