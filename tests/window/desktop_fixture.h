// The real desktop game in a virtual display: its own Xvfb on a free display, the program started with temporary home, config, data and
// picture folders, keys typed through XTEST, the window manager's close request, focus
// moved away, and F12 screenshots read back as the game's own palette indices.
#ifndef VANTOREL_DESKTOP_FIXTURE_H
#define VANTOREL_DESKTOP_FIXTURE_H

// gtest before Xlib: Xlib's macros (None, Bool...) would break gtest's own names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pngio.h"
#include "../test_file_fixture.h"

namespace desk {

inline double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

inline void Nap(int ms) { usleep((useconds_t)ms * 1000); }

// Polls until done() or the time is up; returns done()'s last answer.
inline bool WaitFor(double seconds, const std::function<bool()>& done, int poll_ms = 20) {
  double end = Now() + seconds;
  for (;;) {
    if (done()) return true;
    if (Now() > end) return false;
    Nap(poll_ms);
  }
}

inline std::string ReadAll(const std::string& path) { return file_test::ReadFile(path); }

inline void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f != nullptr) << path;
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// A screenshot: the Screen's indices, scaled by the window's factor.
struct Shot {
  IndexedImage image;
  int scale = 0;
  int At(int x, int y) const {
    size_t i = (size_t)(y * scale) * image.w + (size_t)(x * scale);
    return scale > 0 && i < image.pixels.size() ? image.pixels[i] : -1;
  }
};

// The game's font, to find text in a shot: every fully covered pixel of every glyph
// must carry the text's colour.
inline bool ShowsText(const Shot& s, int x, int y, const std::string& text, int colour) {
  static std::string font = ReadAll(VANTOREL_BUILD_DAT "/d/font.dat");
  if (font.size() != 8192 || s.scale == 0) return false;
  for (size_t i = 0; i < text.size(); i++) {
    const unsigned char* g = (const unsigned char*)font.data() + (unsigned char)text[i] * 64;
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++)
        if (g[r * 8 + c] == 255 && s.At(x + 8 * (int)i + c, y + r) != colour) return false;
  }
  return true;
}

inline bool ShowsTitle(const Shot& s) { return ShowsText(s, 92, 230, "press esc to quit", 255); }
// The HUD's frame at the top of the play screen.
inline bool ShowsPlay(const Shot& s) { return s.At(0, 0) == 0 && s.At(1, 1) == 32 && s.At(2, 2) == 64; }
inline bool ShowsPause(const Shot& s) {
  return s.At(128, 108) == 19 && s.At(191, 131) == 19 && ShowsText(s, 136, 116, "Paused", 255);
}
inline bool ShowsPrompt(const Shot& s, const char* key = "B") {
  return s.At(5, 81) == 128 && s.At(21, 89) == 64 &&
         ShowsText(s, 84, 123, std::string("Press ") + key + " to confirm.", 255);
}
inline bool ShowsHelp(const Shot& s) {
  return s.At(23, 23) == 0 && s.At(24, 24) == 200 && s.At(25, 25) == 255 && s.At(27, 27) == 100;
}

struct Game {
  std::string dir;       // the temporary home
  std::string display;   // ":N"
  pid_t xvfb = -1, game = -1;
  Display* dpy = nullptr;
  Window window = 0;
  int exit_status = -2;  // -2 running, -1 killed, else the status
  size_t shots_seen = 0;
  bool pictures_variable = true;  // XDG_PICTURES_DIR set (to dir/pictures) for the program
  const char* program_display = nullptr;  // the program's DISPLAY: ours unless set ("" unsets it)

  Game() {
    char tmpl[] = "/tmp/vantorel_desk_XXXXXX";
    dir = mkdtemp(tmpl);
    for (const char* d : {"/config", "/data", "/pictures"}) mkdir((dir + d).c_str(), 0755);
    mkdir((dir + "/config/vantorel").c_str(), 0755);
    StartX();
  }

  ~Game() {
    if (game > 0 && exit_status == -2) {
      kill(game, SIGKILL);
      waitpid(game, nullptr, 0);
    }
    if (dpy) XCloseDisplay(dpy);
    if (xvfb > 0) StopX();
    nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  // An Xvfb of our own on a free display: a random number from a high range, the next
  // one when that is taken (the server then exits at once).
  void StartX() {
    srand((unsigned)getpid() ^ (unsigned)(Now() * 1000));
    for (int attempt = 0; attempt < 20 && !dpy; attempt++) {
      int number = 300 + rand() % 5000;
      display = ":" + std::to_string(number);
      xvfb = fork();
      if (xvfb == 0) {
        int log = open((dir + "/xvfb.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               "-noreset", (char*)nullptr);
        _exit(127);
      }
      std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      WaitFor(10, [&] {
        if (waitpid(xvfb, nullptr, WNOHANG) == xvfb) {  // taken: try another
          xvfb = -1;
          return true;
        }
        if (atoi(ReadAll(lock).c_str()) != xvfb) return false;     // not ours (yet)
        dpy = XOpenDisplay(display.c_str());
        return dpy != nullptr;
      });
      if (!dpy && xvfb > 0) StopX();
    }
    ASSERT_TRUE(dpy != nullptr) << "no Xvfb: " << ReadAll(dir + "/xvfb.txt");
  }

  // Ends our Xvfb. A SIGTERM that lands just before the server goes to sleep is seen
  // only when its ten-minute wait ends, so after a few seconds it is killed, and the
  // lock and socket it then leaves behind are removed.
  void StopX() {
    kill(xvfb, SIGTERM);
    bool ended = WaitFor(5, [&] { return waitpid(xvfb, nullptr, WNOHANG) != 0; });
    if (!ended) {
      kill(xvfb, SIGKILL);
      waitpid(xvfb, nullptr, 0);
      std::string number = display.substr(1);
      std::string lock = "/tmp/.X" + number + "-lock";
      if (atoi(ReadAll(lock).c_str()) == xvfb) {
        unlink(("/tmp/.X11-unix/X" + number).c_str());
        unlink(lock.c_str());
      }
    }
    xvfb = -1;
  }

  void Settings(const std::string& text) { WriteFile(dir + "/config/vantorel/settings.ini", text); }

  // Starts the program; the environment has no sound device unless sound is asked for.
  void Start(std::vector<std::string> args = {}, const std::string& program = VANTOREL_BINARY_DIR "/vantorel",
             bool dummy_audio = true) {
    game = fork();
    if (game == 0) {
      int out = open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("HOME", dir.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
      setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
      if (pictures_variable)
        setenv("XDG_PICTURES_DIR", (dir + "/pictures").c_str(), 1);
      else
        unsetenv("XDG_PICTURES_DIR");
      if (program_display && !*program_display)
        unsetenv("DISPLAY");
      else
        setenv("DISPLAY", program_display ? program_display : display.c_str(), 1);
      if (dummy_audio) setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::vector<char*> argv{(char*)program.c_str()};
      for (std::string& a : args) argv.push_back((char*)a.c_str());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    ASSERT_GT(game, 0);
  }

  bool Running() {
    if (exit_status != -2) return false;
    int status = 0;
    if (waitpid(game, &status, WNOHANG) != game) return true;
    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }

  // The exit status once the program has ended within the time, else -2.
  int WaitExit(double seconds) {
    WaitFor(seconds, [&] { return !Running(); });
    return exit_status;
  }

  static int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

  Window FindTitled(Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
      bool match = strcmp(name, title) == 0;
      XFree(name);
      if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n && !found; i++) found = FindTitled(children[i], title);
      if (children) XFree(children);
    }
    return found;
  }

  // The game's window, once it is mapped with its full size.
  void WaitWindow(double seconds = 20) {
    XSetErrorHandler(IgnoreErrors);
    bool ok = WaitFor(seconds, [&] {
      window = FindTitled(DefaultRootWindow(dpy), "~ v a n t o r e l ~");
      if (!window) return false;
      XWindowAttributes a;
      return XGetWindowAttributes(dpy, window, &a) && a.map_state == IsViewable;
    });
    ASSERT_TRUE(ok) << "no window; stderr: " << ReadAll(dir + "/stderr.txt");
  }

  // The window has been destroyed (the program closed its display).
  bool WindowGone() {
    XWindowAttributes a;
    return !XGetWindowAttributes(dpy, window, &a);
  }

  void Size(int* w, int* h) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, window, &a);
    *w = a.width;
    *h = a.height;
  }

  void Focus() {
    XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
    XSync(dpy, False);
  }

  void KeyDown(KeySym k) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, k), True, CurrentTime);
    XSync(dpy, False);
  }
  void KeyUp(KeySym k) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, k), False, CurrentTime);
    XSync(dpy, False);
  }
  // A press long enough for a frame (33 ms) to see it held.
  void Tap(KeySym k) {
    Focus();
    KeyDown(k);
    Nap(60);
    KeyUp(k);
  }

  void Close() {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, window, False, NoEventMask, &e);
    XSync(dpy, False);
  }

  // The window's colour at (x, y) as shown, overlay included.
  uint32_t WindowPixel(int x, int y) {
    XImage* image = XGetImage(dpy, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xffffffff;
    uint32_t p = (uint32_t)XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return p;
  }

  void Unfocus() {
    XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
  }

  void Resize(int w, int h) {
    XResizeWindow(dpy, window, (unsigned)w, (unsigned)h);
    XSync(dpy, False);
  }

  int ShotsAnnounced() {
    std::string out = ReadAll(dir + "/stdout.txt");
    int n = 0;
    for (size_t at = out.find("screenshot "); at != std::string::npos; at = out.find("screenshot ", at + 1)) n++;
    return n;
  }

  // F12, then the file the game names on its output once it is written.
  Shot TakeShot() {
    Shot s;
    int before = ShotsAnnounced();
    // Once more when the key was lost (a window being resized may miss it).
    bool taken = false;
    for (int i = 0; i < 8 && !taken; i++) {
      Tap(XK_F12);
      taken = WaitFor(2, [&] { return ShotsAnnounced() > before; });
    }
    if (!taken) {
      ADD_FAILURE() << "no screenshot; stderr: " << ReadAll(dir + "/stderr.txt");
      return s;
    }
    std::string out = ReadAll(dir + "/stdout.txt");
    size_t at = out.rfind("screenshot ");
    std::string path = out.substr(at + 11, out.find('\n', at) - at - 11);
    if (!ReadPng8(path, &s.image)) ADD_FAILURE() << path;
    s.scale = s.image.w / 320;
    return s;
  }

  // Screenshots until one shows what is asked for.
  bool WaitShot(double seconds, const std::function<bool(const Shot&)>& shows) {
    return WaitFor(seconds, [&] { return shows(TakeShot()); }, 50);
  }
};

}  // namespace desk

#endif
