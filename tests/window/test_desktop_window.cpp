// The desktop game in a real window under Xvfb: window sizes, resizing, the keys a new
// player presses, the close button at each moment, focus loss, a rebound key, quiet
// start and a recording that replays headless to the same frames.
#include "desktop_fixture.h"

#include <SDL_image.h>
#include <dirent.h>

#include <sstream>

namespace {

using desk::Game;
using desk::Shot;

const char* const SMALL = "[window]\nscale = 1\n";

// Up to the title menu, which takes input from its 31st frame on.
void ToTitle(Game& g, std::vector<std::string> args = {}) {
  g.Start(args);
  g.WaitWindow();
  ASSERT_TRUE(g.WaitShot(40, desk::ShowsTitle)) << desk::ReadAll(g.dir + "/stderr.txt");
}

// Presses key until a game has started (presses in the fade-in are dropped).
void StartGame(Game& g, KeySym key = XK_Return) {
  bool started = desk::WaitFor(40, [&] {
    g.Tap(key);
    return g.WaitShot(2, desk::ShowsPlay);
  }, 0);
  ASSERT_TRUE(started);
}

// The filled part of the volume bar over the window (as long as the volume, 0..128, at
// scale 1), 0 while no bar shows.
int VolumeBar(Game& g) {
  int last = 0;
  for (int x = 94; x < 228; x++)
    if (g.WindowPixel(x, 221) == 0xe6e6e6) last = x;
  return last ? last - 95 : 0;
}

// Volume up until the menu takes it (it reads no input in its first 31 frames); the
// volume shown.
int RaiseVolume(Game& g) {
  int shown = 0;
  EXPECT_TRUE(desk::WaitFor(30, [&] {
    g.Tap(XK_equal);
    return (shown = VolumeBar(g)) > 64;
  }, 100));
  return shown;
}

// A game started from the title, in a small window.
void ToPlay(Game& g) {
  g.Settings(SMALL);
  ToTitle(g);
  StartGame(g);
}

// In play: the first close opens the prompt and the program stays; the second ends it.
void CloseTwice(Game& g, const char* confirm_key = "B") {
  g.Close();
  EXPECT_TRUE(g.WaitShot(15, [&](const Shot& s) { return desk::ShowsPrompt(s, confirm_key) && !desk::ShowsHelp(s); }));
  EXPECT_TRUE(g.Running());
  g.Close();
  EXPECT_EQ(g.WaitExit(30), 0);
}

TEST(DesktopWindow, SizeComesFromScaleAndCommandLineAndCloseEndsTheSplash) {
  struct Case {
    const char* settings;
    std::vector<std::string> args;
    int w, h;
    const char* said;  // on stderr
  } cases[] = {
      {"[window]\nscale = 3\n", {}, 960, 720, ""},
      {"[window]\nscale = 3\n", {"--scale", "2"}, 640, 480, ""},
      {"", {}, 1280, 960, ""},  // auto on 1920x1080: 4 fits with room for a frame
      {"[window]\nscale = 9\n", {}, 1280, 960, "window.scale = 9"},  // auto used
      {"[window]\nscale = 2\nscale = 9\n", {}, 1280, 960, "settings.ini:3: window.scale = 9"},
      {"", {"--scale", "8"}, 1280, 960,
       "vantorel: a window of scale 8 (2560x1920) does not fit the screen (1920x1080); using scale 4\n"},
  };
  for (const Case& c : cases) {
    Game g;
    g.Settings(c.settings);
    g.Start(c.args);
    g.WaitWindow();
    int w, h;
    g.Size(&w, &h);
    EXPECT_EQ(w, c.w) << c.settings;
    EXPECT_EQ(h, c.h) << c.settings;
    // A screenshot first: the splash is running and hears the window (SDL 1.2 can miss
    // an event sent in the moment its window maps).
    g.TakeShot();
    double closed = desk::Now();
    g.Close();
    EXPECT_TRUE(desk::WaitFor(10, [&] { return g.WindowGone(); }));
    EXPECT_LT(desk::Now() - closed, 2.0) << "the splash is 4.5 s long: the close ended it";
    EXPECT_EQ(g.WaitExit(30), 0);
    std::string err = desk::ReadAll(g.dir + "/stderr.txt");
    if (*c.said) EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), *c.said ? 1 : 0) << err;
  }
}

// The window carries its icon as task bars read it: _NET_WM_ICON at 32 and 64 pixels,
// ARGB, with the mask's transparent corners.
TEST(DesktopWindow, TheWindowHasItsIconForTaskBars) {
  Game g;
  g.Settings(SMALL);
  g.Start();
  g.WaitWindow();
  Atom type;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The property is set just after the window maps: a loaded machine may show the
  // window a moment before it.
  EXPECT_TRUE(desk::WaitFor(10, [&] {
    if (data) XFree(data);
    data = nullptr;
    return XGetWindowProperty(g.dpy, g.window, XInternAtom(g.dpy, "_NET_WM_ICON", False), 0, 1 << 20, False,
                              XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
           data != nullptr && count > 0;
  }));
  ASSERT_TRUE(data != nullptr);
  const unsigned long* v = (const unsigned long*)data;
  ASSERT_EQ(count, 2 + 32 * 32 + 2 + 64 * 64u);
  EXPECT_EQ(v[0], 32u);
  EXPECT_EQ(v[1], 32u);
  EXPECT_EQ(v[2 + 32 * 32], 64u);
  int opaque = 0;
  for (int i = 0; i < 32 * 32; i++) opaque += ((v[2 + i] >> 24) & 0xff) == 0xff;  // Xlib widens to long
  EXPECT_GT(opaque, 100);
  EXPECT_LT(opaque, 32 * 32) << "the mask leaves some pixels out";
  XFree(data);
  g.TakeShot();
  g.Close();
  EXPECT_EQ(g.WaitExit(30), 0);
}

TEST(DesktopWindow, AResizedWindowKeepsWholeFactors) {
  Game g;
  g.Settings("[window]\nscale = 2\n");
  g.Start();
  g.WaitWindow();
  g.TakeShot();  // the splash is running
  struct Case {
    int w, h, factor;
  } cases[] = {{1000, 800, 3}, {700, 500, 2}, {1300, 725, 3}, {400, 300, 1}};
  for (const Case& c : cases) {
    g.Resize(c.w, c.h);
    int w = 0, h = 0;
    EXPECT_TRUE(desk::WaitFor(5, [&] { g.Size(&w, &h); return w == c.w && h == c.h; })) << w << "x" << h;
    // F12 works in the splash too; the game may take the new size a frame later.
    Shot s;
    g.WaitShot(15, [&](const Shot& shot) { s = shot; return shot.image.w == 320 * c.factor; });
    EXPECT_EQ(s.image.w, 320 * c.factor) << c.w << "x" << c.h;
    EXPECT_EQ(s.image.h, 240 * c.factor) << c.w << "x" << c.h;
  }
}

TEST(DesktopWindow, EnterStartsAGameAndTwoClosesQuit) {
  Game g;
  ToPlay(g);  // the title names Esc ("press esc to quit"), Enter starts
  CloseTwice(g);
}

TEST(DesktopWindow, EscClosesTheHelpAndACloseThereOpensThePrompt) {
  Game g;
  ToPlay(g);
  g.Tap(XK_l);
  ASSERT_TRUE(g.WaitShot(15, desk::ShowsHelp));
  g.Tap(XK_Escape);
  EXPECT_TRUE(g.WaitShot(15, [](const Shot& s) { return desk::ShowsPlay(s) && !desk::ShowsPrompt(s); }));
  g.Tap(XK_F1);
  ASSERT_TRUE(g.WaitShot(15, desk::ShowsHelp));
  CloseTwice(g);  // the first close ends the help and opens the prompt
}

inline bool ShowsMap(const Shot& s) { return s.At(1, 100) == 198 && s.At(100, 30) == 198; }

// A close with the map open shuts the map and opens the prompt: one Esc then plays on.
TEST(DesktopWindow, ACloseWithTheMapOpenShutsItForThePrompt) {
  Game g;
  ToPlay(g);
  g.Tap(XK_r);
  ASSERT_TRUE(g.WaitShot(15, ShowsMap));
  g.Close();
  EXPECT_TRUE(g.WaitShot(15, [](const Shot& s) { return desk::ShowsPrompt(s) && !ShowsMap(s); }));
  g.Tap(XK_Escape);
  EXPECT_TRUE(g.WaitShot(15, [](const Shot& s) { return desk::ShowsPlay(s) && !desk::ShowsPrompt(s) && !ShowsMap(s); }));
  EXPECT_TRUE(g.Running());
}

// SIGINT, SIGTERM and SIGHUP end the program at every screen as the quit prompt's B
// does: the volume kept, nothing saved; then it dies of the signal.
TEST(DesktopWindow, ASignalEndsTheProgramCleanlyAtEveryScreen) {
  struct Case {
    const char* where;
    int sig;
  } cases[] = {{"title", SIGHUP}, {"play", SIGINT}, {"prompt", SIGTERM}, {"help", SIGTERM}};
  for (const Case& c : cases) {
    Game g;
    g.Settings(SMALL);
    ToTitle(g);
    int shown = RaiseVolume(g);
    if (strcmp(c.where, "title") != 0) StartGame(g);
    if (!strcmp(c.where, "prompt")) {
      g.Tap(XK_Escape);
      ASSERT_TRUE(g.WaitShot(15, [](const Shot& s) { return desk::ShowsPrompt(s); }));
    }
    if (!strcmp(c.where, "help")) {
      g.Tap(XK_l);
      ASSERT_TRUE(g.WaitShot(15, desk::ShowsHelp));
    }
    kill(g.game, c.sig);
    int status = 0;
    EXPECT_TRUE(desk::WaitFor(10, [&] { return waitpid(g.game, &status, WNOHANG) == g.game; })) << c.where;
    g.exit_status = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << c.where << " " << status;
    std::string settings = desk::ReadAll(g.dir + "/config/vantorel/settings.ini");
    EXPECT_NE(settings.find("volume = " + std::to_string(shown)), std::string::npos) << c.where;
    EXPECT_NE(access((g.dir + "/data/vantorel/SaveFile.sav").c_str(), F_OK), 0) << c.where;
    EXPECT_EQ(desk::ReadAll(g.dir + "/stderr.txt"), "") << c.where;
  }  // A second signal before the first is acted on ends it at once: both arrive together
  // when the stopped program goes on, and the volume changed is not kept.
  Game g;
  g.Settings(SMALL);
  ToTitle(g);
  RaiseVolume(g);
  kill(g.game, SIGSTOP);
  EXPECT_TRUE(desk::WaitFor(5, [&] {  // stopped ('T' in its stat line)
    std::string stat = desk::ReadAll("/proc/" + std::to_string(g.game) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
  }));
  kill(g.game, SIGINT);
  kill(g.game, SIGTERM);
  kill(g.game, SIGCONT);
  int status = 0;
  EXPECT_TRUE(desk::WaitFor(10, [&] { return waitpid(g.game, &status, WNOHANG) == g.game; }));
  g.exit_status = -1;
  EXPECT_TRUE(WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM)) << status;
  EXPECT_EQ(desk::ReadAll(g.dir + "/config/vantorel/settings.ini"), SMALL) << "ended cleanly, not at once";
}

// A window icon mask that will not do is named once; the window opens without it.
TEST(DesktopWindow, ABadIconMaskIsNamedAndTheGameGoesOn) {
  struct Case {
    int kind;  // 0 a file of `bytes` bytes, 1 a folder
    int bytes;
    const char* said;
  } cases[] = {
      {0, 0, "vantorel: dat/d/icon_bitmask.dat is 0 bytes, not 128\n"},
      {0, 100, "vantorel: dat/d/icon_bitmask.dat is 100 bytes, not 128\n"},
      {1, 0, "vantorel: cannot read dat/d/icon_bitmask.dat: Is a directory\n"},
  };
  for (const Case& c : cases) {
    Game g;
    g.Settings(SMALL);
    // The build's data, with dat/d a folder of links but for the mask.
    std::string data = g.dir + "/game";
    mkdir(data.c_str(), 0755);
    mkdir((data + "/dat").c_str(), 0755);
    mkdir((data + "/dat/d").c_str(), 0755);
    for (const char* sub : {"a", "i", "m"})
      ASSERT_EQ(symlink((std::string(VANTOREL_BUILD_DAT) + "/" + sub).c_str(), (data + "/dat/" + sub).c_str()), 0);
    DIR* d = opendir(VANTOREL_BUILD_DAT "/d");
    while (struct dirent* e = d ? readdir(d) : nullptr)
      if (e->d_name[0] != '.' && strcmp(e->d_name, "icon_bitmask.dat") != 0)
        symlink((std::string(VANTOREL_BUILD_DAT) + "/d/" + e->d_name).c_str(), (data + "/dat/d/" + e->d_name).c_str());
    if (d) closedir(d);
    std::string mask = data + "/dat/d/icon_bitmask.dat";
    if (c.kind == 1)
      mkdir(mask.c_str(), 0755);
    else
      desk::WriteFile(mask, std::string((size_t)c.bytes, '\xff'));
    g.Start({"--data", data});
    g.WaitWindow();
    g.TakeShot();
    g.Close();
    EXPECT_EQ(g.WaitExit(30), 0);
    EXPECT_EQ(desk::ReadAll(g.dir + "/stderr.txt"), c.said);
  }
}

TEST(DesktopWindow, LosingFocusInPlayPauses) {
  Game g;
  ToPlay(g);
  g.Unfocus();
  EXPECT_TRUE(g.WaitShot(15, desk::ShowsPause));
}

TEST(DesktopWindow, AReboundKeyWorksAndTheScreenNamesIt) {
  Game g;
  g.Settings(std::string(SMALL) + "[keyboard]\nb = K\nstart = Q, Escape\n");
  g.Start();
  g.WaitWindow();
  ASSERT_TRUE(g.WaitShot(40, [](const Shot& s) { return desk::ShowsText(s, 100, 230, "press q to quit", 255); }));
  // Enter is no longer B: the menu, which takes input now, stays.
  RaiseVolume(g);
  for (int i = 0; i < 3; i++) g.Tap(XK_Return);
  EXPECT_FALSE(g.WaitShot(2, desk::ShowsPlay));
  StartGame(g, XK_k);
  CloseTwice(g, "K");
}

// The bar is drawn over the shown frame (never into the game's Screen, so not in a
// screenshot), and the new volume is in settings.ini after the program ends.
TEST(DesktopWindow, AVolumeChangeShowsABarAndIsKept) {
  Game g;
  g.Settings(SMALL);
  ToTitle(g);
  int shown = RaiseVolume(g);
  EXPECT_EQ(g.WindowPixel(96 + shown, 221), 0x404040u);  // the rest of the bar
  EXPECT_TRUE(desk::ShowsTitle(g.TakeShot()));
  g.Close();
  EXPECT_EQ(g.WaitExit(30), 0);
  std::string settings = desk::ReadAll(g.dir + "/config/vantorel/settings.ini");
  EXPECT_NE(settings.find("volume = " + std::to_string(shown)), std::string::npos) << settings;
}

TEST(DesktopWindow, WithoutASoundDeviceTheStartIsOneLine) {
  Game g;
  unsetenv("SDL_AUDIODRIVER");
  g.Start({}, VANTOREL_BINARY_DIR "/vantorel", false);
  g.WaitWindow();
  g.TakeShot();
  g.Close();
  EXPECT_EQ(g.WaitExit(30), 0);
  std::string err = desk::ReadAll(g.dir + "/stderr.txt");
  EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The colour of (x, y) in an RGB shot of the headless tool.
SDL_Color RgbAt(SDL_Surface* s, int x, int y) {
  const uint8_t* p = (const uint8_t*)s->pixels + y * s->pitch + x * 3;
  SDL_Color c;
  SDL_GetRGB(p[0] | p[1] << 8 | p[2] << 16, s->format, &c.r, &c.g, &c.b);
  return c;
}

// The shots a recording names, in order.
std::vector<std::string> ShotsOf(const std::string& text) {
  std::vector<std::string> shots;
  for (size_t at = text.find("\nshot "); at != std::string::npos; at = text.find("\nshot ", at + 1))
    shots.push_back(text.substr(at + 6, text.find('\n', at + 1) - at - 6));
  return shots;
}

// vantorel-replay ARGS... started in folder; its exit status.
int RunReplay(const std::string& folder, std::vector<std::string> args) {
  mkdir(folder.c_str(), 0755);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv{(char*)"vantorel-replay"};
    for (std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    execv(VANTOREL_BINARY_DIR "/vantorel-replay", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The window's shots (pictures/vantorel/NAME) and the headless tool's (replay_dir/NAME)
// show the same pixels.
void ExpectSameShots(Game& g, const std::string& replay_dir, const std::vector<std::string>& shots) {
  for (const std::string& name : shots) {
    IndexedImage live;
    ASSERT_TRUE(ReadPng8(g.dir + "/pictures/vantorel/" + name, &live)) << name;
    SDL_Surface* replayed = IMG_Load((replay_dir + "/" + name).c_str());
    ASSERT_TRUE(replayed != nullptr) << name;
    int differ = 0;
    // Rows 230..237 are left out: the title's quit hint names the desktop's key ("press
    // esc to quit") where the headless tool, like the console, names START.
    for (int y = 0; y < 240; y++)
      for (int x = 0; x < 320; x++) {
        if (y >= 230 && y < 238) continue;
        const Rgb& a = live.palette[live.pixels[(size_t)y * live.w + x]];
        SDL_Color b = RgbAt(replayed, x, y);
        if ((a.r != b.r || a.g != b.g || a.b != b.b) && differ++ < 3)
          ADD_FAILURE() << name << " at " << x << "," << y << ": " << (int)a.r << "," << (int)a.g << ","
                        << (int)a.b << " vs " << (int)b.r << "," << (int)b.g << "," << (int)b.b << " index "
                        << (int)live.pixels[(size_t)y * live.w + x];
      }
    EXPECT_EQ(differ, 0) << name;
    SDL_FreeSurface(replayed);
  }
}

// The player's saved game in g's save folder, on a save point as vantorel-stage writes
// it; its path, and its bytes in *bytes.
std::string PlayersSave(Game& g, std::string* bytes) {
  std::string folder = g.dir + "/data/vantorel";
  mkdir(folder.c_str(), 0755);
  std::string save = folder + "/SaveFile.sav";
  EXPECT_EQ(system(("cd " VANTOREL_BINARY_DIR " && ./vantorel-stage --seed 4242 --save-point --out " + save +
                    " >/dev/null")
                       .c_str()),
            0);
  *bytes = desk::ReadAll(save);
  return save;
}

TEST(DesktopWindow, ARecordingReplaysHeadlessToTheSameFrames) {
  Game g;
  g.Settings(SMALL);
  std::string rec = g.dir + "/session.txt";
  desk::WriteFile(rec + ".sav", "left from an earlier recording");
  ToTitle(g, {"--record", rec});
  StartGame(g);
  g.Focus();
  g.KeyDown(XK_Right);
  desk::Nap(500);
  g.KeyDown(XK_space);  // charging while walking
  desk::Nap(400);
  g.KeyUp(XK_Right);
  g.KeyUp(XK_space);
  g.TakeShot();
  g.Tap(XK_Down);
  g.TakeShot();
  g.Close();
  g.Close();  // at once: the first one's prompt counts as open
  ASSERT_EQ(g.WaitExit(30), 0);

  std::string text = desk::ReadAll(rec);
  ASSERT_NE(text.find("\nseed "), std::string::npos) << text;
  std::vector<std::string> shots = ShotsOf(text);
  ASSERT_GE(shots.size(), 4u) << text;
  struct stat st;
  EXPECT_NE(stat((rec + ".sav").c_str(), &st), 0) << "a session without a save keeps none";

  std::string replay_dir = g.dir + "/replay";
  ASSERT_EQ(RunReplay(replay_dir, {"--workdir", "work", rec}), 0);
  ExpectSameShots(g, replay_dir, shots);

  // Played back in a window, the same file walks into the game by itself and the
  // program ends with it.
  Game again;
  again.Settings(SMALL);
  again.Start({"--play", rec});
  again.WaitWindow();
  EXPECT_TRUE(again.WaitShot(60, desk::ShowsPlay));
  EXPECT_EQ(again.WaitExit(60), 0);
}

// A session that continues the player's game is recorded with that save beside it, and
// replays from it (headless and in the window) after the player's save has moved on.
TEST(DesktopWindow, ARecordingOfAContinuedGameReplaysFromTheSaveItBeganWith) {
  Game g;
  g.Settings(SMALL);
  std::string before;
  std::string save = PlayersSave(g, &before);
  ASSERT_FALSE(before.empty());
  std::string rec = g.dir + "/continued.txt";
  ToTitle(g, {"--record", rec});
  StartGame(g);  // Enter on "Continue"
  g.Focus();
  g.KeyDown(XK_Left);
  desk::Nap(400);
  g.KeyUp(XK_Left);
  g.TakeShot();
  g.Close();
  g.Close();
  ASSERT_EQ(g.WaitExit(30), 0);
  EXPECT_TRUE(desk::ReadAll(rec + ".sav") == before) << "the starting save is not kept beside the recording";
  std::vector<std::string> shots = ShotsOf(desk::ReadAll(rec));
  ASSERT_GE(shots.size(), 2u);

  desk::WriteFile(save, "the player's game has moved on");
  std::string replay_dir = g.dir + "/replay";
  mkdir(replay_dir.c_str(), 0755);
  desk::WriteFile(replay_dir + "/SaveFile.sav", "another game");
  ASSERT_EQ(RunReplay(replay_dir, {rec}), 0);
  ExpectSameShots(g, replay_dir, shots);
  EXPECT_EQ(desk::ReadAll(replay_dir + "/SaveFile.sav"), "another game");

  Game again;
  again.Settings(SMALL);
  mkdir((again.dir + "/data/vantorel").c_str(), 0755);
  again.Start({"--play", rec});
  again.WaitWindow();
  EXPECT_TRUE(again.WaitShot(60, desk::ShowsPlay));
  EXPECT_EQ(again.WaitExit(60), 0);
  struct stat st;
  EXPECT_NE(stat((again.dir + "/data/vantorel/SaveFile.sav").c_str(), &st), 0);
  EXPECT_EQ(desk::ReadAll(save), "the player's game has moved on");
}

// A recording played back in the window that saves on a save point and turns the
// volume up leaves the player's saved game and settings as they were; the same script
// run headless does save (the staged game continues on a save point).
TEST(DesktopWindow, APlaybackLeavesThePlayersSaveAndVolumeAlone) {
  Game g;
  g.Settings(SMALL);
  std::string before;
  std::string save = PlayersSave(g, &before);
  ASSERT_FALSE(before.empty());
  std::string rec = g.dir + "/session.txt";
  desk::WriteFile(rec, "seed 4242\n206\n1 B\n60\n1 B\n40\n1 VOLUP\n10\n");
  desk::WriteFile(rec + ".sav", before);  // the session began with the player's game

  std::string control = g.dir + "/control";
  ASSERT_EQ(system(("cd " + g.dir + " && " VANTOREL_BINARY_DIR "/vantorel-replay --workdir control " + rec).c_str()), 0);
  ASSERT_NE(desk::ReadAll(control + "/SaveFile.sav"), before) << "the script does not save";

  g.Start({"--play", rec});
  g.WaitWindow();
  EXPECT_EQ(g.WaitExit(60), 0) << desk::ReadAll(g.dir + "/stderr.txt");
  EXPECT_TRUE(desk::ReadAll(save) == before) << "the playback wrote the player's save";
  EXPECT_EQ(desk::ReadAll(g.dir + "/config/vantorel/settings.ini"), SMALL);
  // Nothing of a save in progress (SaveFile.sav.tmp or SaveFile.sav.tmp.PID) stays
  // beside the player's save.
  std::string folder = save.substr(0, save.rfind('/'));
  DIR* d = opendir(folder.c_str());
  ASSERT_TRUE(d != nullptr) << folder;
  while (struct dirent* e = readdir(d)) EXPECT_EQ(strstr(e->d_name, ".sav.tmp"), nullptr) << e->d_name;
  closedir(d);
}

// Whether the desktop's note at the top left of a window at scale 1 reads text: the
// overlay font's covered pixels white, the rest of each glyph cell black.
bool NoteReads(Game& g, const std::string& text, int line = 0) {
  static std::string font = desk::ReadAll(VANTOREL_BUILD_DAT "/d/font.dat");
  XImage* image = XGetImage(g.dpy, g.window, 4, 4 + 10 * line, 8 * (unsigned)text.size(), 8, AllPlanes, ZPixmap);
  if (!image || font.size() != 8192) return false;
  bool reads = true;
  for (size_t i = 0; i < text.size() && reads; i++)
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) {
        bool covered = (unsigned char)font[(unsigned char)text[i] * 64 + r * 8 + c] >= 128;
        uint32_t p = (uint32_t)XGetPixel(image, 8 * (int)i + c, r) & 0xffffff;
        if (p != (covered ? 0xffffffu : 0u)) reads = false;
      }
  XDestroyImage(image);
  return reads;
}

// F12 where the pictures folder cannot be made: one line on the error output with the
// path and the reason, and the note says the shot failed.
TEST(DesktopWindow, AScreenshotThatCannotBeWrittenSaysSo) {
  Game g;
  g.Settings(SMALL);
  ASSERT_EQ(rmdir((g.dir + "/pictures").c_str()), 0);
  desk::WriteFile(g.dir + "/pictures", "a file where the folder would be");
  g.Start({});
  g.WaitWindow();
  std::string err;
  ASSERT_TRUE(desk::WaitFor(20, [&] {
    g.Tap(XK_F12);
    err = desk::ReadAll(g.dir + "/stderr.txt");
    return err.find("screenshot") != std::string::npos;
  }, 200));
  EXPECT_TRUE(desk::WaitFor(2, [&] { return NoteReads(g, "Screenshot failed"); })) << err;
  g.Close();
  EXPECT_EQ(g.WaitExit(30), 0);
  err = desk::ReadAll(g.dir + "/stderr.txt");
  std::string line = "vantorel: cannot write the screenshot " + g.dir + "/pictures/vantorel/vantorel-";
  EXPECT_NE(err.find(line), std::string::npos) << err;
  std::istringstream lines(err);
  for (std::string one; std::getline(lines, one);) {
    if (one.find("screenshot") == std::string::npos) {
      EXPECT_EQ(one, "vantorel: no sound device; playing without sound") << "more than the one line: " << err;
      continue;
    }
    EXPECT_EQ(one.rfind(line, 0), 0u) << one;
    EXPECT_NE(one.find(".png: Not a directory"), std::string::npos) << one;
  }
  EXPECT_EQ(desk::ReadAll(g.dir + "/stdout.txt").find("screenshot"), std::string::npos);  // none claimed
}

// Without the variable (as on a desktop), F12 finds the pictures folder in the
// user-dirs.dirs that xdg-user-dirs writes; one that is the home itself means none, and
// the shot goes to the save folder.
TEST(DesktopWindow, F12TakesThePicturesFolderFromUserDirs) {
  struct Case {
    const char* line;    // nullptr: user-dirs.dirs is a pipe, named and passed over
    const char* folder;  // below the home
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/Bilder/vantorel"},
      {"XDG_PICTURES_DIR=\"$HOME/\"", "/data/vantorel"},
      {nullptr, "/data/vantorel"},
  };
  for (const Case& c : cases) {
    Game g;
    g.pictures_variable = false;
    g.Settings(SMALL);
    if (c.line)
      desk::WriteFile(g.dir + "/config/user-dirs.dirs",
                      std::string("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") + c.line + "\n");
    else
      ASSERT_EQ(mkfifo((g.dir + "/config/user-dirs.dirs").c_str(), 0644), 0);
    ToTitle(g);
    bool shot = desk::WaitFor(20, [&] {
      g.Tap(XK_F12);
      DIR* d = opendir((g.dir + c.folder).c_str());
      bool png = false;
      while (struct dirent* e = d ? readdir(d) : nullptr) png = png || strstr(e->d_name, ".png") != nullptr;
      if (d) closedir(d);
      return png;
    }, 300);
    EXPECT_TRUE(shot) << (c.line ? c.line : "a pipe") << ": " << desk::ReadAll(g.dir + "/stdout.txt");
    // The note says where the shot went (the home shown as ~).
    EXPECT_TRUE(desk::WaitFor(3, [&] { return NoteReads(g, "Screenshot saved in", 0) && NoteReads(g, std::string("~") + c.folder, 1); }));
    g.Close();
    EXPECT_EQ(g.WaitExit(30), 0);
    if (!c.line)
      EXPECT_EQ(desk::ReadAll(g.dir + "/stderr.txt"),
                "vantorel: cannot read " + g.dir + "/config/user-dirs.dirs: it is a pipe; ignored\n");
  }
}

}  // namespace
