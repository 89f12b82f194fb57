// Platform backend: desktop, window side. The Screen is an off-screen 8-bit surface;
// presenting shows it through the physical palette in a window scaled by the largest
// whole factor that fits (a resized window keeps whole factors, centred on black), or
// full screen, letterboxed (F11 or Alt+Enter). F12 writes the frame as a PNG. The
// desktop's own messages (the volume bar, "Screenshot saved") are drawn over the
// presented image, never into the Screen. Without a sound device the game runs silent
// with one line saying so. No command is ever run here: the kernel-module step reports
// success and the hand-over to the console menu simply returns.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#ifdef VANTOREL_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include "assets.h"
#include "physical_palette.h"
#include "platform_desktop_local.h"
#include "pngio.h"

DesktopSharedState platform_desktop_shared_state;

namespace {

// SIGINT, SIGTERM or SIGHUP not yet acted on: the handler's flag stays a plain
// volatile sig_atomic_t object of its own (tests/check_symbols lists it), the one kind
// of object a signal handler may write.
volatile sig_atomic_t signal_seen;

// The window side's state for the program's run.
struct DesktopState {
  SDL_Surface* screen = nullptr;  // the game's 8-bit Screen
  SDL_Surface* window = nullptr;  // the real video surface, created on first need
  SDL_Color physical[256] = {};
  int window_tried = 0;
  int fullscreen = 0;
  int desktop_w = 0, desktop_h = 0;
  int window_scale = 2;

  // The frame as last presented, for redraws and screenshots.
  uint8_t shown[320 * 240] = {};
  SDL_Color shown_palette[256] = {};

  // The overlay: what it shows and until when (ticks).
  uint32_t volume_until = 0, note_until = 0;
  std::string note_text;  // lines separated by '\n'
  unsigned char overlay_font[128 * 64] = {};
  int overlay_font_state = 0;  // 0 not read, 1 read, -1 missing
} platform_desktop_state;
SDL_Surface*& screen = platform_desktop_state.screen;
SDL_Surface*& window = platform_desktop_state.window;
auto& physical = platform_desktop_state.physical;
int& window_tried = platform_desktop_state.window_tried;
int& fullscreen = platform_desktop_state.fullscreen;
int& desktop_w = platform_desktop_state.desktop_w;
int& desktop_h = platform_desktop_state.desktop_h;
int& window_scale = platform_desktop_state.window_scale;
auto& shown = platform_desktop_state.shown;
auto& shown_palette = platform_desktop_state.shown_palette;
uint32_t& volume_until = platform_desktop_state.volume_until;
uint32_t& note_until = platform_desktop_state.note_until;
std::string& note_text = platform_desktop_state.note_text;
auto& overlay_font = platform_desktop_state.overlay_font;
int& overlay_font_state = platform_desktop_state.overlay_font_state;

const uint32_t OVERLAY_MS = 1000;

int WindowFlags() { return SDL_SWSURFACE | SDL_RESIZABLE; }

// The largest whole scale that fits the desktop (with room for the window frame).
int FittingScale() {
  int s = desktop_w / 320, t = (desktop_h - 48) / 240;
  if (t < s) s = t;
  return s < 1 ? 1 : s;
}

void SetMode(int full) {
  window = nullptr;
  if (full && desktop_w >= 320 && desktop_h >= 240)
    window = SDL_SetVideoMode(desktop_w, desktop_h, 32, SDL_SWSURFACE | SDL_FULLSCREEN);
  if (!window) {
    full = 0;
    window = SDL_SetVideoMode(320 * window_scale, 240 * window_scale, 32, WindowFlags());
  }
  if (!window) {
    fprintf(stderr, "vantorel: cannot open the window: %s\n", SDL_GetError());
    return;
  }
  fullscreen = full;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_FillRect(window, nullptr, 0);  // the letterbox borders stay black
}

void EnsureWindow() {
  if (window || window_tried) return;
  window_tried = 1;
  SetMode(desktop_options.settings.fullscreen);
}

int Factor() {
  if (!window) return 0;
  int s = window->w / 320;
  if (window->h / 240 < s) s = window->h / 240;
  return s;
}

int LoadOverlayFont() {
  if (overlay_font_state) return overlay_font_state > 0;
  overlay_font_state = -1;
  FILE* f = fopen(DAT_D_FONT, "rb");
  if (!f) return 0;
  if (fread(overlay_font, 1, sizeof overlay_font, f) == sizeof overlay_font) overlay_font_state = 1;
  fclose(f);
  return overlay_font_state > 0;
}

void FillScaled(int x, int y, int w, int h, Uint32 colour, int s, int ox, int oy) {
  SDL_Rect r = {(Sint16)(ox + x * s), (Sint16)(oy + y * s), (Uint16)(w * s), (Uint16)(h * s)};
  SDL_FillRect(window, &r, colour);
}

// The game's font, in white, at 320x240 coordinates scaled like the frame.
void OverlayText(int x, int y, const char* text, int s, int ox, int oy) {
  if (!LoadOverlayFont()) return;
  Uint32 white = SDL_MapRGB(window->format, 255, 255, 255);
  for (const unsigned char* p = (const unsigned char*)text; *p; p++, x += 8) {
    if (*p > 127) continue;
    const unsigned char* g = overlay_font + *p * 64;
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++)
        if (g[r * 8 + c] >= 128) FillScaled(x + c, y + r, 1, 1, white, s, ox, oy);
  }
}

void DrawOverlay(int s, int ox, int oy) {
  uint32_t now = SDL_GetTicks();
  Uint32 black = SDL_MapRGB(window->format, 0, 0, 0);
  if (now < volume_until && desktop_hooks.volume) {
    int v = desktop_hooks.volume();
    if (v < 0) v = 0;
    if (v > 128) v = 128;
    FillScaled(94, 216, 132, 12, black, s, ox, oy);
    FillScaled(96, 218, 128, 8, SDL_MapRGB(window->format, 64, 64, 64), s, ox, oy);
    FillScaled(96, 218, v, 8, SDL_MapRGB(window->format, 230, 230, 230), s, ox, oy);
  }
  if (now < note_until) {
    int y = 4;
    for (size_t at = 0; at <= note_text.size(); y += 10) {
      size_t end = note_text.find('\n', at);
      if (end == std::string::npos) end = note_text.size();
      std::string line = note_text.substr(at, end - at);
      FillScaled(2, y - 2, 8 * (int)line.size() + 4, y == 4 ? 12 : 10, black, s, ox, oy);
      OverlayText(4, y, line.c_str(), s, ox, oy);
      at = end + 1;
    }
  }
}

void Show() {
  EnsureWindow();
  int s = Factor();
  if (!window || window->format->BytesPerPixel != 4 || s < 1) return;
  int ox = (window->w - 320 * s) / 2, oy = (window->h - 240 * s) / 2;
  Uint32 map[256];
  for (int j = 0; j < 256; j++)
    map[j] = SDL_MapRGB(window->format, shown_palette[j].r, shown_palette[j].g, shown_palette[j].b);
  if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) != 0) return;
  for (int y = 0; y < 240; y++) {
    const Uint8* src = shown + y * 320;
    Uint8* first_row = (Uint8*)window->pixels + (oy + y * s) * window->pitch + ox * 4;
    Uint32* out = (Uint32*)first_row;
    for (int x = 0; x < 320; x++) {
      Uint32 c = map[src[x]];
      for (int k = 0; k < s; k++) *out++ = c;
    }
    for (int k = 1; k < s; k++) memcpy(first_row + k * window->pitch, first_row, (size_t)320 * s * 4);
  }
  if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
  DrawOverlay(s, ox, oy);
  SDL_UpdateRect(window, 0, 0, 0, 0);
}

int MakeFolders(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); i++) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return 0;
  }
  return 1;
}

// vantorel-YYYYMMDD-HHMMSS.png, with -2, -3... for more in the same second.
std::string ScreenshotPath() {
  char stamp[32];
  time_t t = time(nullptr);
  struct tm local;
  localtime_r(&t, &local);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = desktop_options.screenshot_dir + "/vantorel-" + stamp;
  std::string path = base + ".png";
  struct stat st;
  for (int n = 2; stat(path.c_str(), &st) == 0 && n < 100; n++) path = base + "-" + std::to_string(n) + ".png";
  return path;
}

// The folder as a note's line can show it: the home as "~", a long one by its end.
std::string ShortFolder(const std::string& dir) {
  std::string shown = dir;
  const char* home = getenv("HOME");
  size_t n = home ? strlen(home) : 0;
  if (n > 1 && shown.compare(0, n, home) == 0 && (shown.size() == n || shown[n] == '/')) shown = "~" + shown.substr(n);
  if (shown.size() > 38) shown = "..." + shown.substr(shown.size() - 35);
  return shown;
}

void Note(const std::string& text) {
  note_text = text;
  note_until = SDL_GetTicks() + OVERLAY_MS;
  Show();
}

}  // namespace

void DesktopConfigure(const DesktopOptions& options, const DesktopHooks& hooks) {
  desktop_options = options;
  desktop_hooks = hooks;
}

void ToggleFullscreen() {
  EnsureWindow();
  if (!window) return;
  SetMode(!fullscreen);
  Show();
}

void ResizeWindow(int w, int h) {
  if (fullscreen || !window) return;
  if (w < 320) w = 320;
  if (h < 240) h = 240;
  SDL_Surface* resized = SDL_SetVideoMode(w, h, 32, WindowFlags());
  if (!resized) return;
  window = resized;
  SDL_FillRect(window, nullptr, 0);
  Show();
}

void RedrawWindow() {
  if (window) Show();
}

void ShowVolumeBar() { volume_until = SDL_GetTicks() + OVERLAY_MS; }

void TakeScreenshot() {
  if (InputDeferScreenshot()) return;
  int s = Factor();
  if (s < 1) s = 1;
  IndexedImage image;
  image.w = 320 * s;
  image.h = 240 * s;
  image.pixels.resize((size_t)image.w * image.h);
  for (int y = 0; y < image.h; y++)
    for (int x = 0; x < image.w; x++) image.pixels[(size_t)y * image.w + x] = shown[(y / s) * 320 + x / s];
  for (int j = 0; j < 256; j++) image.palette.push_back(Rgb{shown_palette[j].r, shown_palette[j].g, shown_palette[j].b});
  std::string path = ScreenshotPath();
  int error = 0;
  if (!MakeFolders(desktop_options.screenshot_dir)) error = errno;
  if (error || !WritePng8(path, image, &error)) {
    fprintf(stderr, "vantorel: cannot write the screenshot %s: %s\n", path.c_str(), strerror(error));
    Note("Screenshot failed");
    return;
  }
  InputNoteScreenshot(path.substr(path.rfind('/') + 1));
  printf("vantorel: screenshot %s\n", path.c_str());
  fflush(stdout);
  Note("Screenshot saved in\n" + ShortFolder(desktop_options.screenshot_dir));
}

// Tries the sound device with the library's own complaints silenced. Without one, the
// game runs on the silent driver and says so once.
static void ChooseAudioDriver() {
  if (getenv("SDL_AUDIODRIVER")) return;
  fflush(stderr);
  int saved = dup(2);
  int null_fd = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null_fd >= 0) dup2(null_fd, 2);
  int ok = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want;
    memset(&want, 0, sizeof want);
    want.freq = 22050;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 512;
    want.callback = [](void*, Uint8* stream, int len) { memset(stream, 0, (size_t)len); };
    ok = SDL_OpenAudio(&want, nullptr) == 0;
    if (ok) SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (saved >= 0 && null_fd >= 0) dup2(saved, 2);
  if (null_fd >= 0) close(null_fd);
  if (saved >= 0) close(saved);
  if (!ok) {
    fprintf(stderr, "vantorel: no sound device; playing without sound\n");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
}

// The first signal is acted on at the next look at the input; a second one, before
// that, ends the program at once.
static void OnSignal(int sig) {
  if (signal_seen) {
    signal(sig, SIG_DFL);
    raise(sig);
  }
  signal_seen = sig;
}

// Installed before SDL starts, so that SDL keeps its own hands off (it would turn them
// into close requests, which in play only open the quit prompt).
static void TakeSignals() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void DesktopCheckSignal() {
  int sig = signal_seen;
  if (!sig) return;
  DesktopFinishRecording();
  if (desktop_hooks.end_program) desktop_hooks.end_program();
  PlatformQuit();
  fflush(stdout);
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

// The X11 driver unless the player chose one: without a display, SDL would otherwise
// fall back to drawing the game as text art in the terminal. 0 with the reason in
// *why when there is no display to open.
static int ChooseVideoDriver(std::string* why) {
  if (getenv("SDL_VIDEODRIVER")) return 1;
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const char* display = getenv("DISPLAY");
  if (!display || !*display) {
    *why = "no display to open a window on (DISPLAY is not set)";
    return 0;
  }
  *why = std::string("cannot open the display ") + display;
  return 1;
}

// A window factor too large for the screen is lowered to the largest that fits.
static void FitScale() {
  int fits = FittingScale();
  window_scale = desktop_options.settings.scale > 0 ? desktop_options.settings.scale : fits;
  if (desktop_w <= 0 || desktop_h <= 0 || window_scale <= fits) return;
  fprintf(stderr, "vantorel: a window of scale %d (%dx%d) does not fit the screen (%dx%d); using scale %d\n",
          window_scale, 320 * window_scale, 240 * window_scale, desktop_w, desktop_h, fits);
  window_scale = fits;
}

int PlatformInit() {
  TakeSignals();
  std::string why;
  if (!ChooseVideoDriver(&why)) {
    SDL_SetError("%s", why.c_str());
    return -1;
  }
  // The display first: without one, that is the only line.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (!why.empty()) SDL_SetError("%s", why.c_str());
    return -1;
  }
  ChooseAudioDriver();
  int r = SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_JOYSTICK);
  if (r != 0) return r;
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  if (info) {
    desktop_w = info->current_w;
    desktop_h = info->current_h;
  }
  FitScale();
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  InputInit();
  return 0;
}

void PlatformQuit() {
  InputQuit();
  if (screen) SDL_FreeSurface(screen);
  screen = nullptr;
  SDL_Quit();
  window = nullptr;
}

unsigned PlatformSeed() { return InputSeed((unsigned)time(nullptr)); }

uint32_t PlatformTicks() { return SDL_GetTicks(); }
void PlatformSleep(uint32_t ms) {
  SDL_Delay(ms);
  DesktopCheckSignal();
}
void PlatformFrameDone() { InputStepDone(); }

SDL_Surface* PlatformOpenScreen() {
  if (!screen) screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 8, 0, 0, 0, 0);
  SDL_ShowCursor(SDL_DISABLE);
  return screen;
}

void PlatformSetCaption(const char* title, const char* icon_title) {
  SDL_WM_SetCaption(title, icon_title);
}

#ifdef VANTOREL_HAVE_X11
// The icon's pixels as _NET_WM_ICON wants them: width, height, then ARGB at this whole
// scale, the mask (a bit a pixel, rows of whole bytes) as the alpha.
static void AppendArgb(SDL_Surface* icon, const uint8_t* mask, int scale, std::vector<unsigned long>* out) {
  out->push_back((unsigned long)(icon->w * scale));
  out->push_back((unsigned long)(icon->h * scale));
  int bpp = icon->format->BytesPerPixel, row_bytes = (icon->w + 7) / 8;
  for (int y = 0; y < icon->h * scale; y++)
    for (int x = 0; x < icon->w * scale; x++) {
      int sx = x / scale, sy = y / scale;
      const Uint8* p = (const Uint8*)icon->pixels + sy * icon->pitch + sx * bpp;
      Uint32 value = bpp == 1 ? *p : bpp == 2 ? *(const Uint16*)p : bpp == 4 ? *(const Uint32*)p
                                                                       : (Uint32)(p[0] | p[1] << 8 | p[2] << 16);
      Uint8 r, g, b;
      SDL_GetRGB(value, icon->format, &r, &g, &b);
      int opaque = !mask || (mask[sy * row_bytes + sx / 8] >> (7 - sx % 8) & 1);
      out->push_back((opaque ? 0xff000000ul : 0) | (unsigned long)r << 16 | (unsigned long)g << 8 | b);
    }
}

// SDL 1.2 gives X11 the icon only as WM_HINTS; task bars and window switchers read
// _NET_WM_ICON, set here at 32 and 64 pixels.
static void SetNetWmIcon(SDL_Surface* icon, const uint8_t* mask) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!icon || !window || SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return;
  std::vector<unsigned long> data;
  if (SDL_MUSTLOCK(icon) && SDL_LockSurface(icon) != 0) return;
  for (int scale : {1, 2}) AppendArgb(icon, mask, scale, &data);
  if (SDL_MUSTLOCK(icon)) SDL_UnlockSurface(icon);
  info.info.x11.lock_func();
  Display* display = info.info.x11.display;
  XChangeProperty(display, info.info.x11.wmwindow, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, (const unsigned char*)data.data(), (int)data.size());
  XFlush(display);
  info.info.x11.unlock_func();
}
#else
static void SetNetWmIcon(SDL_Surface*, const uint8_t*) {}
#endif

// The window system takes the icon only before the first video mode, so the window
// is opened right after it.
void PlatformSetIcon(SDL_Surface* icon, uint8_t* mask) {
  int before_window = !window;
  if (icon && before_window) SDL_WM_SetIcon(icon, mask);
  EnsureWindow();
  if (before_window) SetNetWmIcon(icon, mask);
}

void PlatformSetPhysicalPalette(const SDL_Color* colours, int first, int count) {
  StorePhysicalColours(physical, colours, first, count);
}

const SDL_Color* PlatformPhysicalPalette() { return physical; }

void PlatformPresent() {
  if (!screen) return;
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  for (int y = 0; y < 240; y++) memcpy(shown + y * 320, (const Uint8*)screen->pixels + y * screen->pitch, 320);
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  memcpy(shown_palette, physical, sizeof shown_palette);
  InputNotePresent();
  Show();
}

const char* PlatformSaveFile() {
  return desktop_options.save_file.empty() ? "SaveFile.sav" : desktop_options.save_file.c_str();
}

int PlatformKeepSave(const char*) { return 1; }
int PlatformDataGeneration() { return 0; }

int PlatformLoadKernelModule() { return 1; }
void PlatformUnloadKernelModule() {}
void PlatformHandOver() {}
