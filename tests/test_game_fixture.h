// What every test of the game's modules starts from: the program as at start-up, a
// Screen of its own with the grey logical palette, an empty world map, and on request a
// temporary folder as the working directory. The world fixtures derive from GameTest;
// TempDir is the one temporary-folder helper of the tests.
#ifndef VANTOREL_TEST_GAME_FIXTURE_H
#define VANTOREL_TEST_GAME_FIXTURE_H

#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx.h"
#include "main.h"
#include "mapgen.h"
#include "platform.h"
#include "pngio.h"

// A fresh folder below /tmp, removed with everything in it at the end. Entered (made the
// working directory until the end) when asked, with the build's dat/ linked in or an
// empty dat/i of its own.
class TempDir {
 public:
  enum Data { NO_DATA, BUILD_DATA, OWN_IMAGES };

  explicit TempDir(const char* tag = "test") {
    std::string tmpl = std::string("/tmp/vantorel_") + tag + "_XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    if (mkdtemp(name.data())) path = name.data();
    if (path.empty()) ADD_FAILURE() << "cannot make " << tmpl;
  }
  ~TempDir() {
    Leave();
    if (!path.empty()) nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Makes it the working directory, with the data asked for.
  void Enter(Data data = NO_DATA) {
    char buf[4096];
    old_dir = getcwd(buf, sizeof buf) ? buf : ".";
    if (chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
    if (data == BUILD_DATA && symlink(VANTOREL_BUILD_DAT, "dat") != 0) ADD_FAILURE() << "cannot link dat";
    if (data == OWN_IMAGES) std::filesystem::create_directories("dat/i");
  }
  void Leave() {
    if (old_dir.empty()) return;
    if (chdir(old_dir.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_dir;
    old_dir.clear();
  }

  // A file of this text below the folder.
  void Write(const std::string& name, const std::string& text) const {
    FILE* f = fopen((path + "/" + name).c_str(), "wb");
    ASSERT_TRUE(f != nullptr) << name;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }

  std::string path;

 private:
  static int RemoveEntry(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }
  std::string old_dir;
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    BuildSineTable();
    // Frame tests draw on the platform's own surface, so that presented frames can be
    // read back; the others on a surface of their own.
    Screen = platform_screen ? PlatformOpenScreen()
                             : SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 8, 0, 0, 0, 0);
    ASSERT_NE(Screen, nullptr);
    SDL_SetPalette(Screen, SDL_LOGPAL, Grey(), 0, 256);
    ClearScreen(0);
    MapAlloc();
  }

  void TearDown() override {
    SDL_Surface* own = platform_screen ? nullptr : Screen;
    ResetProgramState();  // the world, the entities and every image the test loaded
    if (own) SDL_FreeSurface(own);
    temp.reset();
  }

  static SDL_Color* Grey() {
    static SDL_Color grey[256];
    for (int j = 0; j < 256; j++) grey[j] = SDL_Color{(Uint8)j, (Uint8)j, (Uint8)j, 0};
    return grey;
  }

  Uint8* Pixel(int x, int y) { return (Uint8*)Screen->pixels + y * Screen->pitch + x; }
  void ClearScreen(int v) {
    for (int y = 0; y < Screen->h; y++) memset(Pixel(0, y), v, Screen->w);
  }
  // Pixels of the colour inside a rectangle (the part on the Screen).
  int CountIn(int x0, int y0, int w, int h, int colour) {
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++)
        if (x >= 0 && y >= 0 && x < Screen->w && y < Screen->h) n += *Pixel(x, y) == colour;
    return n;
  }
  int CountColour(int colour) { return CountIn(0, 0, Screen->w, Screen->h, colour); }

  // Runs the rest of the test in a temporary folder holding a dat/i of its own; returns
  // its path.
  std::string UseImageDir(const char* tag = "images") {
    temp.reset(new TempDir(tag));
    temp->Enter(TempDir::OWN_IMAGES);
    return temp->path;
  }
  // Writes dat/i/<name> of w x h whose pixel (x, y) is f(x, y).
  template <class F>
  void WriteImage(const char* name, int w, int h, F f) {
    IndexedImage im;
    im.w = w;
    im.h = h;
    im.palette = GreyPalette();
    im.pixels.resize((size_t)w * h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) im.pixels[x + y * w] = (uint8_t)f(x, y);
    ASSERT_TRUE(WritePng8(std::string("dat/i/") + name, im));
  }

  std::unique_ptr<TempDir> temp;
  bool platform_screen = false;  // set by a fixture's constructor
};

#endif
