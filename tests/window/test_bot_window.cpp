// A bot's game played back in the window (vantorel --play) shows the frames the headless
// replay shows: at the start of its play and at its last frame, each held by a pause so
// that the window's screenshot can be taken at leisure.
#include <SDL_image.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "desktop_fixture.h"

namespace {

using desk::Game;
using desk::Shot;

// The recording's holds up to `steps` steps (all of them for -1), with its seed line.
std::string Prefix(const std::string& recording, long steps) {
  std::string out;
  long done = 0;
  size_t at = 0;
  while (at < recording.size()) {
    size_t end = recording.find('\n', at);
    std::string line = recording.substr(at, end - at);
    at = end == std::string::npos ? recording.size() : end + 1;
    if (line.empty() || line[0] == '#' || line.compare(0, 5, "seed ") == 0) {
      out += line + "\n";
      continue;
    }
    long n = strtol(line.c_str(), nullptr, 10);
    size_t names = line.find_first_not_of("0123456789");
    std::string buttons = names == std::string::npos ? "" : line.substr(names);
    if (steps >= 0 && done + n >= steps) {
      if (steps > done) out += std::to_string(steps - done) + buttons + "\n";
      break;
    }
    out += line + "\n";
    done += n;
  }
  return out;
}

// The picture of a shot file as RGB triples.
std::vector<Rgb> Pixels(const IndexedImage& image, int scale) {
  std::vector<Rgb> rgb;
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) rgb.push_back(image.palette[image.pixels[(size_t)y * scale * image.w + x * scale]]);
  return rgb;
}

// The headless tool's shot (a PNG through the physical palette) as RGB triples.
bool ReadShot(const std::string& path, std::vector<Rgb>* rgb) {
  SDL_Surface* image = IMG_Load(path.c_str());
  if (!image) return false;
  bool whole = image->w == 320 && image->h == 240;
  SDL_LockSurface(image);
  for (int y = 0; whole && y < 240; y++)
    for (int x = 0; x < 320; x++) {
      const uint8_t* p = (const uint8_t*)image->pixels + y * image->pitch + x * image->format->BytesPerPixel;
      uint32_t v = 0;
      memcpy(&v, p, image->format->BytesPerPixel);
      Rgb c;
      SDL_GetRGB(v, image->format, &c.r, &c.g, &c.b);
      rgb->push_back(c);
    }
  SDL_UnlockSurface(image);
  SDL_FreeSurface(image);
  return whole;
}

bool Same(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  return true;
}

// Plays `script` (the bot's game up to a point, then a pause of PAUSE frames) headless,
// with a shot of every paused frame, and in the window: the window's screenshot in the
// pause must be one of the headless frames.
const int PAUSE = 240;

void ExpectSameFrame(const std::string& dir, const std::string& name, const std::string& game) {
  std::string script = game + "1 SELECT\n";
  for (int i = 0; i < PAUSE; i++) script += "1\nshot " + name + "-" + std::to_string(i) + ".png\n";
  std::string path = dir + "/" + name + ".txt";
  desk::WriteFile(path, script);
  std::string replay_dir = dir + "/" + name;
  ASSERT_EQ(system(("mkdir -p " + replay_dir + " && cd " + replay_dir + " && " VANTOREL_BINARY_DIR
                    "/vantorel-replay --workdir work " + path + " >/dev/null")
                       .c_str()),
            0);
  std::vector<std::vector<Rgb>> headless;
  for (int i = 0; i < PAUSE; i++) {
    headless.emplace_back();
    ASSERT_TRUE(ReadShot(replay_dir + "/" + name + "-" + std::to_string(i) + ".png", &headless.back())) << i;
  }

  Game g;
  g.Settings("[window]\nscale = 1\n");
  g.Start({"--play", path});
  g.WaitWindow();
  bool same = g.WaitShot(90, [&](const Shot& s) {
    if (!desk::ShowsPause(s)) return false;
    std::vector<Rgb> live = Pixels(s.image, s.scale);
    for (const auto& h : headless)
      if (Same(live, h)) return true;
    ADD_FAILURE() << name << ": the paused window shows a frame the headless replay did not";
    return true;
  });
  EXPECT_TRUE(same) << name << ": no pause seen in the window";
  EXPECT_EQ(g.WaitExit(60), 0);
}

TEST(BotWindow, ABotGameShowsTheHeadlessFramesAtItsStartAndItsEnd) {
  std::string dir;
  {
    char tmpl[] = "/tmp/vantorel_bot_window_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
  }
  ASSERT_EQ(system(("cd " + dir + " && " VANTOREL_BINARY_DIR
                    "/vantorel-replay --bot --wuss --seed 3 --max-frames 700 --record bot.txt 2>/dev/null;"
                    " test -s bot.txt")
                       .c_str()),
            0);
  std::string game = desk::ReadAll(dir + "/bot.txt");
  // Step 320 is a few seconds into the game (after the splash, the menu and the world).
  ExpectSameFrame(dir, "first", Prefix(game, 320));
  ExpectSameFrame(dir, "last", Prefix(game, -1));
  system(("rm -rf " + dir).c_str());
}

}  // namespace
