// Fuzz target: the images the game loads from its data and what it does with them. The
// first input byte picks one of the images of play (monster sheets, markers, the tile
// set, the player, the HUD and the automap), the rest is its PNG file; the image is
// loaded where the game loads it and used in a few frames of play on a small world, then
// read again a few rows at a time.
#include <string.h>
#include <unistd.h>

#include <string>

#include "automap.h"
#include "demon.h"
#include "fuzz_common.h"
#include "game.h"
#include "gfx.h"
#include "view.h"

namespace {

const char* const images[] = {
    "mons1.png", "mons2.png",  "mons3.png",    "mons4.png",  "mons5.png",  "mons6.png",
    "mons7.png", "mons8.png",  "mons9.png",    "mons10.png", "tileset.png", "player.png",
    "gem.png",   "reticle.png", "inrange.png", "hidden_monster.png", "teleflash.png", "star1.png",
    "meter.png", "artifacts.png", "automap.png",
};
const int IMAGES = sizeof images / sizeof images[0];

void ReleaseImages() {
  ReleasePresentationImages();
  ReleaseEntityImages();
  ReleaseAutomap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string seeds = FuzzStart(argc, argv);
  if (!seeds.empty()) {
    for (int i = 0; i < IMAGES; i++)
      FuzzSeed(seeds, std::string("image-") + images[i], std::string(1, (char)i) + FuzzRead(std::string("dat/i/") + images[i]));
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string path = std::string("dat/i/") + images[data[0] % IMAGES];
  FuzzWrite(path, data + 1, size - 1);
  ReleaseImages();
  FuzzSmallWorld();
  FuzzPlay(15);
  FuzzEndWorld();
  ReleaseImages();
  // The same file read a few rows at a time, as the ending reads its pictures.
  ImageLoad* load = StartImageLoad(path.c_str(), data[0] & 1 ? 0 : -1);
  for (int steps = 0; !StepImageLoad(load, 1 + data[0] * 37) && steps < 100000; steps++) {
  }
  SDL_Surface* picture = FinishImageLoad(load);
  FreeImage(picture);
  unlink(path.c_str());
  symlink((std::string(VANTOREL_BUILD_DAT) + "/i/" + images[data[0] % IMAGES]).c_str(), path.c_str());
  return 0;
}
