// Platform backend: scripted. A virtual clock that every wait advances at once, buttons
// that follow a script or a test, and a copy of every presented frame.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <new>
#include <string>
#include <vector>

#include "keymap.h"
#include "platform.h"
#include "physical_palette.h"
#include "pngio.h"
#include "script_text.h"
#include "scripted.h"

// Sanitizer builds (gcc names them by macros, clang by __has_feature) end a script
// through the full exit, and so does the browser's C library (it has no quick_exit).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__EMSCRIPTEN__)
#define FULL_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FULL_EXIT 1
#endif
#endif
#ifndef FULL_EXIT
#define FULL_EXIT 0
#endif

namespace {

const int SCREEN_PIXELS = 320 * 240;

// ScriptButtonName looks names up by button number, so their order has to follow the BTN_ values.
const char* const button_names[BTN_COUNT] = {
    "UP", "UPLEFT", "LEFT", "DOWNLEFT", "DOWN", "DOWNRIGHT", "RIGHT", "UPRIGHT", "START",
    "SELECT", "L", "R", "A", "B", "X", "Y", "VOLUP", "VOLDOWN"};

enum { CMD_RUN, CMD_SHOT, CMD_DUMP, CMD_QUIT };

// One step of a loaded script. The path serves shots and dumps and already has the base folder in
// front.
struct Command {
  int kind;
  int steps;      // CMD_RUN
  uint32_t held;  // CMD_RUN
  std::string path;
};

// Pending events: a ring; when it is full new events are dropped (as SDL drops them).
const int QUEUE_SIZE = 1024;

// The backend's state for the program's run: the event ring, the virtual clock, the
// script and its hooks, the last frame presented and what the game asked of the window.
struct ScriptedState {
  PlatformEvent queue[QUEUE_SIZE] = {};
  int queue_head = 0, queue_count = 0;

  uint32_t held_mask = 0;
  uint32_t clock_ms = 0;
  int step_count = 0;
  unsigned seed_value = 0;
  int seed_given = 0;
  int kernel_module_ok = 1;
  int platform_inited = 0;

  std::vector<Command> commands;
  size_t next_command = 0;
  int steps_left = 0;
  int script_loaded = 0, script_started = 0, script_failed = 0;
  std::string path_base;

  void (*end_handler)() = nullptr;
  int (*dump_hook)(const char*) = nullptr;
  void (*step_hook)() = nullptr;

  SDL_Surface* screen = nullptr;
  SDL_Color physical[256] = {};
  uint8_t last_frame[SCREEN_PIXELS] = {};
  uint8_t last_palette[768] = {};
  int present_count = 0;

  std::string platform_log, caption, icon_caption;
  int icon_given = 0, icon_mask_given = 0;
} platform_scripted_state;
auto& queue = platform_scripted_state.queue;
int& queue_head = platform_scripted_state.queue_head;
int& queue_count = platform_scripted_state.queue_count;
uint32_t& held_mask = platform_scripted_state.held_mask;
uint32_t& clock_ms = platform_scripted_state.clock_ms;
int& step_count = platform_scripted_state.step_count;
unsigned& seed_value = platform_scripted_state.seed_value;
int& seed_given = platform_scripted_state.seed_given;
int& kernel_module_ok = platform_scripted_state.kernel_module_ok;
int& platform_inited = platform_scripted_state.platform_inited;
std::vector<Command>& commands = platform_scripted_state.commands;
size_t& next_command = platform_scripted_state.next_command;
int& steps_left = platform_scripted_state.steps_left;
int& script_loaded = platform_scripted_state.script_loaded;
int& script_started = platform_scripted_state.script_started;
int& script_failed = platform_scripted_state.script_failed;
std::string& path_base = platform_scripted_state.path_base;
auto& end_handler = platform_scripted_state.end_handler;
auto& dump_hook = platform_scripted_state.dump_hook;
auto& step_hook = platform_scripted_state.step_hook;
SDL_Surface*& screen = platform_scripted_state.screen;
auto& physical = platform_scripted_state.physical;
auto& last_frame = platform_scripted_state.last_frame;
auto& last_palette = platform_scripted_state.last_palette;
int& present_count = platform_scripted_state.present_count;
std::string& platform_log = platform_scripted_state.platform_log;
std::string& caption = platform_scripted_state.caption;
std::string& icon_caption = platform_scripted_state.icon_caption;
int& icon_given = platform_scripted_state.icon_given;
int& icon_mask_given = platform_scripted_state.icon_mask_given;

// Builds one comma-separated line in call order, such as "init,screen,present", for a test to
// compare.
void Log(const char* what) {
  if (!platform_log.empty()) platform_log += ",";
  platform_log += what;
}

void Queue(int type, int button) {
  if (queue_count >= QUEUE_SIZE) return;
  queue[(queue_head + queue_count) % QUEUE_SIZE] = PlatformEvent{type, button};
  queue_count++;
}

// The end of the script ends the program. The C library's exit would run the teardown
// of every loaded library (about ninety, most of them the mixer's and the image
// loader's), paging in over a megabyte of their code only to leave. Every stream is
// flushed and quick_exit ends the process without it; it runs what was registered with
// at_quick_exit (a tool's removal of its temporary folder). Sanitizer builds take the
// full exit for their leak and teardown checks.
void DefaultEnd() {
  fflush(nullptr);
#if FULL_EXIT
  exit(ScriptExitStatus());
#else
  quick_exit(ScriptExitStatus());
#endif
}

// The flag is cleared before the handler runs, so ScriptRunning already answers 0 there and a
// script loaded by the handler is not switched off afterwards.
void EndOfScript() {
  script_loaded = 0;
  if (end_handler)
    end_handler();
  else
    DefaultEnd();
}

// Runs commands from next_command up to the next run command that has steps, or to the
// end of the script.
void RunCommands() {
  // For a script of "run 3 steps, shot", the first call sets steps_left to 3 and returns. The
  // third PlatformFrameDone brings it to 0 and calls again, which writes the shot and reaches the
  // end.
  while (next_command < commands.size()) {
    const Command& c = commands[next_command++];
    switch (c.kind) {
      case CMD_RUN:
        ScriptSetHeld(c.held);
        // A run of 0 steps only changes the held buttons; the next command follows within the same
        // frame.
        if (c.steps > 0) {
          steps_left = c.steps;
          return;
        }
        break;
      case CMD_SHOT:
        // A failed shot does not stop the script; it only turns the final exit status into 1.
        if (ScriptWriteShot(c.path.c_str()) != 0) script_failed = 1;
        break;
      case CMD_DUMP:
        // Without a hook a dump is passed over and does not count as a failure.
        if (dump_hook && dump_hook(c.path.c_str()) != 0) script_failed = 1;
        break;
      case CMD_QUIT:
        ScriptQueueQuit();
        break;
    }
  }
  EndOfScript();
}

// Called from PlatformInit, ScriptLoadText and PlatformFrameDone, so script and platform may come
// up in either order; the flags let only one call per load through.
void StartScript() {
  if (!script_loaded || script_started) return;
  script_started = 1;
  RunCommands();
}

// With base "out", "a.png" becomes "out/a.png" while "/tmp/a.png" stays as it is. An empty path
// stays empty, as for commands that carry none.
std::string WithBase(const std::string& path) {
  if (path.empty() || path[0] == '/' || path_base.empty()) return path;
  return path_base + "/" + path;
}

}  // namespace

// ---- Script ----------------------------------------------------------------------

int ScriptButtonFromName(const char* name) { return ScriptButtonFromWord(name); }

const char* ScriptButtonName(int button) {
  return button >= 0 && button < BTN_COUNT ? button_names[button] : nullptr;
}

// Paths are joined while a script is loaded, so this has to come before the load to affect it.
void ScriptSetPathBase(const std::string& dir) { path_base = dir; }

int ScriptLoadText(const std::string& text, const char* name) {
  // The text is parsed in full before any state changes: on a syntax error the call returns 2 and
  // the earlier script and seed remain.
  ScriptText script;
  if (ParseScriptText(text, name, &script) != 0) return 2;
  std::vector<Command> parsed;
  for (const ScriptLine& l : script.lines) {
    int kind = l.kind == SCRIPT_SHOT ? CMD_SHOT : l.kind == SCRIPT_DUMP ? CMD_DUMP : l.kind == SCRIPT_QUIT ? CMD_QUIT : CMD_RUN;
    parsed.push_back(Command{kind, l.steps, l.held, WithBase(l.path)});
  }
  commands = parsed;
  if (script.has_seed) ScriptSetSeed(script.seed);
  next_command = 0;
  steps_left = 0;
  script_loaded = 1;
  script_started = 0;
  // On a running platform the first commands are carried out inside this call, so the counters
  // above must be set by then. A script without any run steps also reaches its end here.
  if (platform_inited) StartScript();
  return 0;
}

int ScriptLoadFile(const char* path) {
  std::string text;
  if (ReadScriptFile(path, &text) != 0) return 2;
  return ScriptLoadText(text, path);
}

void ScriptSetEndHandler(void (*handler)()) { end_handler = handler; }
void ScriptSetDumpHook(int (*hook)(const char* path)) { dump_hook = hook; }
void ScriptSetStepHook(void (*hook)()) { step_hook = hook; }
// The separate flag lets 0 be a real seed rather than mean "none given".
void ScriptSetSeed(unsigned seed) {
  seed_value = seed;
  seed_given = 1;
}
int ScriptExitStatus() { return script_failed ? 1 : 0; }
int ScriptRunning() { return script_loaded; }

void ScriptReset() {
  if (screen) SDL_FreeSurface(screen);
  if (platform_inited) SDL_Quit();
  // Everything else back to its start value, in place (the state holds a frame).
  platform_scripted_state.~ScriptedState();
  new (&platform_scripted_state) ScriptedState();
}

int ScriptStep() { return step_count; }
uint32_t ScriptClock() { return clock_ms; }
void ScriptAdvanceClock(uint32_t ms) { clock_ms += ms; }

// Queues only the differences, in button order rather than releases first. Going from UP (0) to
// LEFT (2) gives release UP, press LEFT; going back gives press UP, then release LEFT.
void ScriptSetHeld(uint32_t mask) {
  // Drops bits that belong to no button. The shift needs BTN_COUNT to stay below 32.
  mask &= (1u << BTN_COUNT) - 1;
  for (int b = 0; b < BTN_COUNT; b++) {
    uint32_t bit = 1u << b;
    if ((mask & bit) && !(held_mask & bit)) Queue(PEV_PRESS, b);
    if (!(mask & bit) && (held_mask & bit)) Queue(PEV_RELEASE, b);
  }
  held_mask = mask;
}

uint32_t ScriptHeld() { return held_mask; }

// Unlike ScriptSetHeld this queues a press even when the button is already down, so a test can
// send repeated presses.
void ScriptPress(int button) {
  if (button < 0 || button >= BTN_COUNT) return;
  held_mask |= 1u << button;
  Queue(PEV_PRESS, button);
}

void ScriptRelease(int button) {
  if (button < 0 || button >= BTN_COUNT) return;
  held_mask &= ~(1u << button);
  Queue(PEV_RELEASE, button);
}

void ScriptQueueQuit() { Queue(PEV_QUIT, 0); }
void ScriptQueueOther() { Queue(PEV_OTHER, 0); }
// Held buttons are left alone: PlatformButtonHeld still reports them after the events are gone.
void ScriptClearEvents() { queue_head = queue_count = 0; }
int ScriptPendingEvents() { return queue_count; }

void ScriptSetKernelModuleResult(int ok) { kernel_module_ok = ok; }
const std::string& ScriptPlatformLog() { return platform_log; }
const std::string& ScriptCaption() { return caption; }
const std::string& ScriptIconCaption() { return icon_caption; }
int ScriptIconGiven() { return icon_given; }
int ScriptIconMaskGiven() { return icon_mask_given; }

int ScriptWriteShot(const char* path) {
  std::vector<uint8_t> rgb((size_t)SCREEN_PIXELS * 3);
  for (int i = 0; i < SCREEN_PIXELS; i++) {
    const uint8_t* c = last_palette + 3 * last_frame[i];
    rgb[3 * i] = c[0];
    rgb[3 * i + 1] = c[1];
    rgb[3 * i + 2] = c[2];
  }
  int error = 0;
  if (!WritePngRgb(path, 320, 240, rgb, &error)) {
    // The write's own reason: a full disk is "No space left on device".
    fprintf(stderr, "cannot write screenshot %s: %s\n", path, strerror(error));
    return 1;
  }
  return 0;
}

const uint8_t* ScriptLastFrame() { return last_frame; }
const uint8_t* ScriptLastPalette() { return last_palette; }
int ScriptPresentCount() { return present_count; }

// ---- Platform ----------------------------------------------------------------------

int PlatformInit() {
  Log("init");
  int r = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK);
  if (r != 0) fprintf(stderr, "SDL: %s\n", SDL_GetError());
  platform_inited = 1;
  StartScript();
  return r;
}

void PlatformQuit() {
  Log("quit");
  if (screen) SDL_FreeSurface(screen);
  // Cleared so that a later ScriptReset does not free it again and PlatformOpenScreen makes a new
  // one.
  screen = nullptr;
  SDL_Quit();
  platform_inited = 0;
}

unsigned PlatformSeed() { return seed_given ? seed_value : (unsigned)time(nullptr); }

uint32_t PlatformTicks() { return clock_ms; }
void PlatformSleep(uint32_t ms) { clock_ms += ms; }

// The hook runs before the script's commands, so it sees the step just finished with the buttons
// that were held during it.
void PlatformFrameDone() {
  step_count++;
  if (step_hook) step_hook();
  if (!script_loaded) return;
  // The frame that starts the script is not counted against its first run command, hence the
  // return.
  if (!script_started) {
    StartScript();
    return;
  }
  if (steps_left > 0) steps_left--;
  if (steps_left == 0) RunCommands();
}

SDL_Surface* PlatformOpenScreen() {
  Log("screen");
  // Eight bits per pixel, so the pixels are indices; PlatformPresent takes their colours from the
  // physical palette, not from the surface.
  if (!screen) screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 8, 0, 0, 0, 0);
  return screen;
}

void PlatformSetCaption(const char* title, const char* icon_title) {
  Log("caption");
  caption = title ? title : "";
  icon_caption = icon_title ? icon_title : "";
}

void PlatformSetIcon(SDL_Surface* icon, uint8_t* mask) {
  Log("icon");
  icon_given = icon != nullptr;
  icon_mask_given = mask != nullptr;
}

void PlatformSetPhysicalPalette(const SDL_Color* colours, int first, int count) {
  StorePhysicalColours(physical, colours, first, count);
}

const SDL_Color* PlatformPhysicalPalette() { return physical; }

void PlatformPresent() {
  // Only the first present is logged; one entry per frame would swamp the order of the other
  // calls.
  if (present_count == 0) Log("present");
  present_count++;
  for (int j = 0; j < 256; j++) {
    last_palette[3 * j] = physical[j].r;
    last_palette[3 * j + 1] = physical[j].g;
    last_palette[3 * j + 2] = physical[j].b;
  }
  // Without a screen the present still counts and the palette is still copied; only the pixels
  // stay as they were.
  if (!screen) return;
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  const uint8_t* src = (const uint8_t*)screen->pixels;
  // Copied row by row because the surface's pitch may be wider than 320 bytes.
  for (int y = 0; y < 240; y++) memcpy(last_frame + y * 320, src + y * screen->pitch, 320);
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
}

int PlatformButtonHeld(int button) {
  if (button < 0 || button >= BTN_COUNT) return 0;
  return (held_mask >> button) & 1;
}

int PlatformPollEvent(PlatformEvent* ev) {
  // Returns 0 and leaves ev untouched when nothing waits, otherwise hands out the oldest event and
  // frees its slot.
  if (queue_count == 0) return 0;
  *ev = queue[queue_head];
  queue_head = (queue_head + 1) % QUEUE_SIZE;
  queue_count--;
  return 1;
}

int PlatformLoadKernelModule() {
  Log("module-load");
  return kernel_module_ok;
}

void PlatformUnloadKernelModule() { Log("module-unload"); }

void PlatformHandOver() { Log("handover"); }

const char* PlatformButtonLabel(int button) { return ConsoleButtonLabel(button); }
const char* PlatformButtonKeys(int) { return nullptr; }
const char* PlatformSaveFile() { return "SaveFile.sav"; }

int PlatformKeepSave(const char*) { return 1; }
int PlatformDataGeneration() { return 0; }
