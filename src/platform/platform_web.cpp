// Platform backend: the browser (built with emscripten, see web/). The Screen is shown
// through the physical palette on the page's canvas, which the page scales by whole
// factors. The keyboard works as on the desktop, through the same key table and labels;
// gamepads come through the browser's Gamepad API in its standard layout. Every wait of
// FrameDelay yields to the browser (ASYNCIFY), and a frame that needed no wait yields
// once anyway, so the page never freezes. The saved game is kept in IndexedDB: the page
// mounts it at /save and copies it beside the data before the game starts; a new save
// is copied back and synced before the game hears that it was saved (PlatformKeepSave).
// The page's touch controls hold buttons as one more source beside keys and pads, and
// the page hears the game's screen, pause and music every frame (its body's data-*
// hooks). The music is fetched by the page after the first frame (PlatformDataGeneration).
#include <SDL_mixer.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "keymap.h"
#include "platform.h"
#include "physical_palette.h"
#include "script_text.h"
#include "web.h"

#include <vector>

namespace {

const int W = 320, H = 240;
const char* const SAVE_NAME = "SaveFile.sav";

// A recording or the play of one: the buttons change only between frames, as a replay
// script gives them (the desktop's --record and --play).
const uint32_t ALL_BUTTONS = (1u << BTN_COUNT) - 1;

// The backend's state for the page's run.
struct WebState {
  SDL_Surface* screen = nullptr;
  SDL_Color physical[256] = {};
  uint32_t rgba[W * H] = {};

  Bindings bindings{};
  int label_source = LABEL_KEYBOARD;

  double start_ms = 0, last_yield_ms = 0;
  int slept = 0;
  unsigned frames_done = 0;

  // What holds each button: keys and gamepad inputs, counted; a press is reported when
  // the first starts, a release when the last stops. The directions make up the d-pad.
  int holders[BTN_COUNT] = {};
  unsigned char key_counted[SDLK_LAST] = {};  // the button the key holds + 1, 0 for none
  int pad_held[BTN_COUNT] = {};               // the button the pad's button holds + 1
  int (*help_open)() = nullptr;
  int (*volume_of)() = nullptr;
  const char* (*screen_of)() = nullptr;
  int (*paused_of)() = nullptr;
  int (*in_play)() = nullptr;
  const char* shown_screen = nullptr;  // what the page last heard
  int shown_paused = -1;
  int shown_music = -1;
  unsigned touch_mask = 0;         // the buttons the touch controls hold (1 << BTN_*)
  int touch_held[BTN_COUNT] = {};  // the button each touch bit holds + 1
  int shown_volume = -1;           // the volume the page last heard of
  int dpad = -1;
  unsigned pads_sampled_at = ~0u;

  PlatformEvent pending[64] = {};
  int pending_head = 0, pending_count = 0;

  int quantized = 0;
  int recording = 0;
  std::string record_text;
  int run_steps = 0;
  uint32_t step_mask = 0, touched = 0;
  std::vector<PlayCommand> play_commands;
  size_t play_next = 0;
  int play_left = 0;
  unsigned play_seed = 0;
  int play_seed_given = 0;

  // The texts WebKeyList and WebRecording hand to the page.
  std::string key_list_text, recording_text;
} platform_web_state;
auto& screen = platform_web_state.screen;
auto& physical = platform_web_state.physical;
auto& rgba = platform_web_state.rgba;
auto& bindings = platform_web_state.bindings;
auto& label_source = platform_web_state.label_source;
auto& start_ms = platform_web_state.start_ms;
auto& last_yield_ms = platform_web_state.last_yield_ms;
auto& slept = platform_web_state.slept;
auto& frames_done = platform_web_state.frames_done;
auto& holders = platform_web_state.holders;
auto& key_counted = platform_web_state.key_counted;
auto& pad_held = platform_web_state.pad_held;
auto& help_open = platform_web_state.help_open;
auto& volume_of = platform_web_state.volume_of;
auto& screen_of = platform_web_state.screen_of;
auto& paused_of = platform_web_state.paused_of;
auto& in_play = platform_web_state.in_play;
auto& shown_screen = platform_web_state.shown_screen;
auto& shown_paused = platform_web_state.shown_paused;
auto& shown_music = platform_web_state.shown_music;
auto& touch_mask = platform_web_state.touch_mask;
auto& touch_held = platform_web_state.touch_held;
auto& shown_volume = platform_web_state.shown_volume;
auto& dpad = platform_web_state.dpad;
auto& pads_sampled_at = platform_web_state.pads_sampled_at;
auto& pending = platform_web_state.pending;
auto& pending_head = platform_web_state.pending_head;
auto& pending_count = platform_web_state.pending_count;
auto& quantized = platform_web_state.quantized;
auto& recording = platform_web_state.recording;
auto& record_text = platform_web_state.record_text;
auto& run_steps = platform_web_state.run_steps;
auto& step_mask = platform_web_state.step_mask;
auto& touched = platform_web_state.touched;
auto& play_commands = platform_web_state.play_commands;
auto& play_next = platform_web_state.play_next;
auto& play_left = platform_web_state.play_left;
auto& play_seed = platform_web_state.play_seed;
auto& play_seed_given = platform_web_state.play_seed_given;


void Push(int type, int button) {
  if (pending_count >= 64) return;
  pending[(pending_head + pending_count) % 64] = PlatformEvent{type, button};
  pending_count++;
}

int DpadButton() {
  return DpadFromDirections(holders[BTN_UP] > 0, holders[BTN_DOWN] > 0, holders[BTN_LEFT] > 0,
                            holders[BTN_RIGHT] > 0);
}

int IsDirection(int b) { return b == BTN_UP || b == BTN_DOWN || b == BTN_LEFT || b == BTN_RIGHT; }

void UpdateDpad() {
  int d = DpadButton();
  if (d == dpad) return;
  if (!quantized) {
    if (dpad >= 0) Push(PEV_RELEASE, dpad);
    if (d >= 0) Push(PEV_PRESS, d);
  } else if (d >= 0) {
    touched |= 1u << d;
  }
  dpad = d;
}

// A press while recording shows in the next frame even if it is let go within this one.
void Hold(int button) {
  if (button < 0 || button >= BTN_COUNT) return;
  if (holders[button]++ == 0 && !IsDirection(button)) {
    if (quantized)
      touched |= 1u << button;
    else
      Push(PEV_PRESS, button);
  }
  if (IsDirection(button)) UpdateDpad();
}

void Unhold(int button) {
  if (button < 0 || button >= BTN_COUNT || holders[button] == 0) return;
  if (--holders[button] == 0 && !IsDirection(button) && !quantized) Push(PEV_RELEASE, button);
  if (IsDirection(button)) UpdateDpad();
}

uint32_t LiveMask() {
  uint32_t m = 0;
  for (int b = BTN_START; b < BTN_COUNT; b++)
    if (holders[b] > 0) m |= 1u << b;
  if (dpad >= 0) m |= 1u << dpad;
  return m;
}

// ---- recordings ---------------------------------------------------------------------

void WriteRun() {
  if (!recording || run_steps == 0) return;
  record_text += std::to_string(run_steps);
  for (int b = 0; b < BTN_COUNT; b++)
    if (step_mask & (1u << b)) record_text += std::string(" ") + ConsoleButtonLabel(b);
  record_text += "\n";
  run_steps = 0;
}

// The held buttons of the next frame: events for what changed, in button order, after
// the quit requests of the frame just ended (as a replay script delivers them).
void SetStepMask(uint32_t mask, int quits) {
  if (mask != step_mask || quits) WriteRun();
  for (int i = 0; i < quits; i++) Push(PEV_QUIT, 0);
  for (int b = 0; b < BTN_COUNT; b++) {
    uint32_t bit = 1u << b;
    if ((mask & bit) && !(step_mask & bit)) Push(PEV_PRESS, b);
    if (!(mask & bit) && (step_mask & bit)) Push(PEV_RELEASE, b);
  }
  step_mask = mask;
}

// The end of a recording being played: its last frame stays until the visitor plays
// on, then the buttons are the visitor's again.
void EndPlayback(int quits) {
  play_commands.clear();
  EM_ASM({ Module.playbackHeld = 1; if (Module.webPlaybackEnded) Module.webPlaybackEnded(); });
  while (EM_ASM_INT({ return Module.playbackHeld ? 1 : 0; })) emscripten_sleep(100);
  last_yield_ms = emscripten_get_now();
  SetStepMask(0, quits);
  quantized = 0;
}

void PlayCommands() {
  int quits = 0;
  play_left = NextPlayHold(play_commands, &play_next, SetStepMask, &quits);
  if (play_left > 0) return;
  EndPlayback(quits);
}

// One frame of a recording or of its play.
void StepDone() {
  if (!play_commands.empty()) {
    if (play_left > 0) play_left--;
    if (play_left == 0) PlayCommands();
    return;
  }
  run_steps++;
  uint32_t mask = (LiveMask() | touched) & ALL_BUTTONS;
  touched = 0;
  SetStepMask(mask, 0);
}

// START pressed in the help viewer closes it as SELECT would, as on the desktop (the
// help's own text says Esc closes it).
int PressedButton(int button) {
  return button == BTN_START && help_open && help_open() ? BTN_SELECT : button;
}

// ---- gamepads ---------------------------------------------------------------------

// The standard layout's buttons as the desktop's pad numbers (the common USB layout):
// faces 0..3 and shoulders 4, 5 are the same; back 8 and start 9 are 6 and 7 there.
int DesktopPadButton(int standard) {
  if (standard >= 0 && standard <= 5) return standard;
  if (standard == 8) return 6;
  if (standard == 9) return 7;
  return -1;
}

void SamplePads() {
  if (pads_sampled_at == frames_done || !play_commands.empty()) return;
  pads_sampled_at = frames_done;
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
  int now[BTN_COUNT] = {0};
  int n = emscripten_get_num_gamepads();
  for (int i = 0; i < n; i++) {
    EmscriptenGamepadEvent pad;
    if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
    for (int k = 0; k < pad.numButtons && k < 64; k++) {
      if (!pad.digitalButton[k]) continue;
      int b = -1;
      if (k >= 12 && k <= 15) {
        static const int dirs[4] = {BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT};
        b = dirs[k - 12];
      } else {
        b = ButtonForPadButton(bindings, DesktopPadButton(k));
      }
      if (b >= 0 && b < BTN_COUNT) now[b] = 1;
    }
    if (pad.numAxes >= 2) {
      if (pad.axis[0] < -0.5) now[BTN_LEFT] = 1;
      if (pad.axis[0] > 0.5) now[BTN_RIGHT] = 1;
      if (pad.axis[1] < -0.5) now[BTN_UP] = 1;
      if (pad.axis[1] > 0.5) now[BTN_DOWN] = 1;
    }
  }
  for (int b = 0; b < BTN_COUNT; b++) {
    if (now[b] == (pad_held[b] > 0)) continue;
    label_source = LABEL_GAMEPAD;
    if (now[b]) {
      pad_held[b] = PressedButton(b) + 1;
      Hold(pad_held[b] - 1);
    } else {
      Unhold(pad_held[b] - 1);
      pad_held[b] = 0;
    }
  }
}

// ---- the saved game ------------------------------------------------------------------

// The game's screen and pause as the page's hooks, when either changed.
void TellState() {
  const char* screen = screen_of ? screen_of() : "";
  int paused = paused_of ? paused_of() : 0;
  int music = Mix_PlayingMusic();
  if (shown_screen && !strcmp(screen, shown_screen) && paused == shown_paused && music == shown_music) return;
  shown_screen = screen;
  shown_paused = paused;
  shown_music = music;
  EM_ASM({ if (Module.webState) Module.webState(UTF8ToString($0), $1, $2); }, screen, paused, music);
}

void Yield(uint32_t ms) {
  emscripten_sleep(ms);
  slept = 1;
  last_yield_ms = emscripten_get_now();
}

}  // namespace

// ---- called by the page ----------------------------------------------------------------

extern "C" {

// A key of the DOM's KeyboardEvent.code went down (1) or up (0). Returns 1 when the game
// uses the key, so the page keeps the browser from acting on it too.
EMSCRIPTEN_KEEPALIVE int WebKey(const char* code, int down) {
  if (!play_commands.empty()) return 0;  // a recording plays
  int key = KeyFromDomCode(code);
  if (key <= 0 || key >= SDLK_LAST) return 0;
  int button = ButtonForKey(bindings, key);
  if (button < 0) return 0;
  label_source = LABEL_KEYBOARD;
  if (down && !key_counted[key]) {
    key_counted[key] = (unsigned char)(PressedButton(button) + 1);
    Hold(key_counted[key] - 1);
  } else if (!down && key_counted[key]) {
    Unhold(key_counted[key] - 1);
    key_counted[key] = 0;
  }
  return 1;
}

// The page lost the focus: it hears no releases any more, so everything lets go now.
EMSCRIPTEN_KEEPALIVE void WebReleaseAll() {
  for (int b = 0; b < BTN_COUNT; b++) {
    while (holders[b] > 0) Unhold(b);
    pad_held[b] = 0;
    touch_held[b] = 0;
  }
  touch_mask = 0;
  memset(key_counted, 0, sizeof key_counted);
}

// The buttons the touch controls hold now, as bits 1 << BTN_* (the d-pad holds UP, DOWN,
// LEFT and RIGHT, two of them for a diagonal).
EMSCRIPTEN_KEEPALIVE void WebTouch(unsigned mask) {
  if (!play_commands.empty()) mask = 0;
  unsigned changed = mask ^ touch_mask;
  touch_mask = mask;
  for (int b = 0; b < BTN_COUNT; b++) {
    if (!(changed & (1u << b))) continue;
    if (mask & (1u << b)) {
      touch_held[b] = PressedButton(b) + 1;
      Hold(touch_held[b] - 1);
    } else if (touch_held[b]) {
      Unhold(touch_held[b] - 1);
      touch_held[b] = 0;
    }
  }
}

// The page was hidden or lost the focus: everything lets go, and a game in play pauses
// when pause (1) says so, as the desktop does on focus loss.
EMSCRIPTEN_KEEPALIVE void WebFocusLost(int pause) {
  WebReleaseAll();
  if (pause && in_play && in_play() && play_commands.empty()) {
    if (quantized) {
      touched |= 1u << BTN_SELECT;
    } else {
      Push(PEV_PRESS, BTN_SELECT);
      Push(PEV_RELEASE, BTN_SELECT);
    }
  }
}

// The keys of a console button by its settings name ("up", "start", "volume_up"), in
// the settings file's syntax ("B, Z, C, Enter"). Returns 1 when the list was taken; a
// bad list leaves the keys as they were.
EMSCRIPTEN_KEEPALIVE int WebBindKeys(const char* name, const char* list) {
  int button = BindingFromName(name);
  if (button < 0 || !IsBindableButton(button)) return 0;
  std::string error;
  if (!ParseKeyList(&bindings, button, list, &error)) return 0;
  WebReleaseAll();  // a key held under its old meaning lets go
  return 1;
}

// The keys of a console button as WebBindKeys takes them, for the page's settings;
// "" for no such button.
EMSCRIPTEN_KEEPALIVE const char* WebKeyList(const char* name) {
  std::string& text = platform_web_state.key_list_text;
  int button = BindingFromName(name);
  text = button >= 0 && IsBindableButton(button) ? FormatKeyList(bindings, button) : "";
  return text.c_str();
}

// The buttons the game finds held now, as bits 1 << BTN_*, for the page's tests.
EMSCRIPTEN_KEEPALIVE unsigned WebHeldButtons() {
  unsigned mask = 0;
  for (int b = 0; b < BTN_COUNT; b++)
    if (PlatformButtonHeld(b)) mask |= 1u << b;
  return mask;
}

// Before the program starts: its session is recorded (WebRecording gives the script).
EMSCRIPTEN_KEEPALIVE void WebStartRecording() {
  recording = quantized = 1;
  record_text = "# vantorel recording: replay with vantorel-replay FILE or vantorel --play FILE\n";
}

// Before the program starts: the recording (a replay script) is played instead of the
// buttons. Returns 0 after printing why a script cannot be used.
EMSCRIPTEN_KEEPALIVE int WebStartPlayback(const char* text) {
  ScriptText script;
  if (ParseScriptText(text, "recording", &script) != 0) return 0;
  play_commands = PlayCommandsOf(script);
  play_seed = script.seed;
  play_seed_given = script.has_seed;
  play_next = 0;
  play_left = 0;
  quantized = 1;
  return 1;
}

// The recording so far, as a replay script.
EMSCRIPTEN_KEEPALIVE const char* WebRecording() {
  std::string& text = platform_web_state.recording_text;
  WriteRun();
  text = record_text;
  return text.c_str();
}

// Frames finished since the start, for the page's frame-rate display and tests.
EMSCRIPTEN_KEEPALIVE unsigned WebFrames() { return frames_done; }

}  // extern "C"

void WebSetHelpCheck(int (*is_open)()) { help_open = is_open; }
void WebSetVolumeCheck(int (*volume)()) { volume_of = volume; }
void WebSetGameState(const char* (*screen)(), int (*paused)(), int (*playing)()) {
  screen_of = screen;
  paused_of = paused;
  in_play = playing;
}

int WebKeptVolume() {
  return EM_ASM_INT({ return Module.webKeptVolume ? Module.webKeptVolume() : -1; });
}

void WebRefuseSave(const char* path) {
  EM_ASM({ if (Module.webRefuseSave) Module.webRefuseSave(UTF8ToString($0)); }, path);
}

void WebAwaitPlayAgain() {
  WriteRun();
  recording = quantized = 0;  // a recording is of one run of the program
  EM_ASM({ Module.playAgain = 0; if (Module.webState) Module.webState('ended', 0); });
  while (!EM_ASM_INT({ return Module.playAgain ? 1 : 0; })) Yield(100);
  shown_screen = nullptr;
}

// ---- the platform interface --------------------------------------------------------------

int PlatformInit() {
  // SDL draws nothing itself: its dummy video driver keeps the surfaces; the sound
  // goes through our Web Audio driver.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  DefaultBindings(&bindings);
  EM_ASM({ if (Module.webApplyKeys) Module.webApplyKeys(); });  // the visitor's own keys
  start_ms = last_yield_ms = emscripten_get_now();
  if (chdir("/vantorel") != 0) return -1;
  if (!play_commands.empty()) PlayCommands();
  return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK);
}

void PlatformQuit() {
  if (screen) SDL_FreeSurface(screen);
  screen = nullptr;
  SDL_Quit();
}

unsigned PlatformSeed() {
  unsigned seed = play_seed_given ? play_seed : (unsigned)time(nullptr);
  if (recording) record_text += "seed " + std::to_string(seed) + "\n";
  return seed;
}

uint32_t PlatformTicks() { return (uint32_t)(emscripten_get_now() - start_ms); }

void PlatformSleep(uint32_t ms) { Yield(ms); }

void PlatformFrameDone() {
  if (!slept) Yield(0);
  slept = 0;
  frames_done++;
  if (quantized) StepDone();
  TellState();
}

SDL_Surface* PlatformOpenScreen() {
  if (!screen) screen = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 8, 0, 0, 0, 0);
  return screen;
}

void PlatformSetCaption(const char* title, const char*) {
  EM_ASM({ document.title = UTF8ToString($0); }, title ? title : "");
}

void PlatformSetIcon(SDL_Surface*, uint8_t*) {}

void PlatformSetPhysicalPalette(const SDL_Color* colours, int first, int count) {
  StorePhysicalColours(physical, colours, first, count);
}

const SDL_Color* PlatformPhysicalPalette() { return physical; }

void PlatformPresent() {
  if (!screen) return;
  uint32_t map[256];
  for (int j = 0; j < 256; j++)
    map[j] = 0xff000000u | (uint32_t)physical[j].b << 16 | (uint32_t)physical[j].g << 8 | physical[j].r;
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  for (int y = 0; y < H; y++) {
    const uint8_t* src = (const uint8_t*)screen->pixels + y * screen->pitch;
    uint32_t* out = rgba + y * W;
    for (int x = 0; x < W; x++) out[x] = map[src[x]];
  }
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
  EM_ASM({ if (Module.webPresent) Module.webPresent($0); }, rgba);
  // A change of the volume is shown by the page for a moment (the first one seen is
  // the starting volume, not a change).
  int v = volume_of ? volume_of() : -1;
  if (v != shown_volume && shown_volume >= 0) EM_ASM({ if (Module.webVolume) Module.webVolume($0); }, v);
  shown_volume = v;
  // Loading and saving draw many frames without a wait: let the page show them.
  if (emscripten_get_now() - last_yield_ms > 100) Yield(0);
}

int PlatformButtonHeld(int button) {
  if (button < 0 || button >= BTN_COUNT) return 0;
  SamplePads();
  if (quantized) return (step_mask >> button) & 1;
  if (button < 8) return dpad == button;
  return holders[button] > 0;
}

int PlatformPollEvent(PlatformEvent* ev) {
  SamplePads();
  if (pending_count == 0) return 0;
  *ev = pending[pending_head];
  pending_head = (pending_head + 1) % 64;
  pending_count--;
  return 1;
}

const char* PlatformButtonLabel(int button) { return ButtonLabel(bindings, button, label_source); }
const char* PlatformButtonKeys(int) { return nullptr; }

const char* PlatformSaveFile() { return SAVE_NAME; }

// The page stores the new save in IndexedDB and says how that went (Module.saveResult:
// 1 kept, 0 refused, with the previous save put back). The game waits for the answer,
// at most ten seconds, before it shows the result.
int PlatformKeepSave(const char* path) {
  EM_ASM({
    Module.saveResult = -1;
    if (Module.webKeepSave) Module.webKeepSave(UTF8ToString($0));
    else Module.saveResult = 0;
  }, path);
  for (int waited = 0; waited < 10000; waited += 10) {
    int result = EM_ASM_INT({ return Module.saveResult; });
    if (result >= 0) return result;
    Yield(10);
  }
  EM_ASM({ Module.saveResult = 0; });
  return 0;
}

// The files the page wrote into the game's folder since the start (the music).
int PlatformDataGeneration() { return EM_ASM_INT({ return Module.dataGeneration | 0; }); }

int PlatformLoadKernelModule() { return 1; }
void PlatformUnloadKernelModule() {}

// The program has shut down: the launcher offers to play again (WebAwaitPlayAgain).
void PlatformHandOver() {}
