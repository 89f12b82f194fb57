// Desktop backend, input: keyboard and joystick 0 through the bindings of the key
// table, onto the console's button numbers; the window's close button, focus loss and
// the help viewer's Esc as the launcher's context says; and --record / --play, where
// the buttons change only between frames so that a recording replays exactly.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform_desktop_local.h"
#include "script_text.h"

namespace {

const int AXIS_DEADZONE = 16000;
const int QUEUE_SIZE = 256;
const uint32_t ALL_BUTTONS = (1u << BTN_COUNT) - 1;

// The input's state for the program's run: the event ring, what each source holds,
// --record's and --play's frame-boundary buttons, and the texts PlatformButtonKeys
// returns (one per button, so that two shown side by side stay apart).
struct DesktopInputState {
  PlatformEvent queue[QUEUE_SIZE] = {};
  int queue_head = 0, queue_count = 0;

  SDL_Joystick* joystick = nullptr;
  int last_source = LABEL_KEYBOARD;

  // The button each source holds (button + 1, 0 for none), and how many sources hold
  // each button.
  unsigned char key_holds[SDLK_LAST] = {};
  unsigned char pad_button_holds[32] = {};
  unsigned char hat_holds[4][4] = {};   // hat, direction bit
  unsigned char axis_holds[8][2] = {};  // axis, 0 negative / 1 positive half
  int hat_value[4] = {};
  int axis_half[8] = {};  // -1, 0, +1
  int holders[BTN_COUNT] = {};
  int dpad = -1;  // the d-pad button reported held, -1 for none

  // --record and --play: buttons change at frame boundaries only.
  int quantized = 0;  // record or play
  FILE* record_file = nullptr;
  uint32_t step_mask = 0;  // what the game sees as held during this frame
  uint32_t touched = 0;    // buttons pressed at any moment of this frame
  int quits_pending = 0;
  int run_steps = 0;
  unsigned seed_used = 0;
  int presents_in_step = 0;
  int shot_wanted = 0;  // 1: F12 was pressed during this frame; 2: being taken

  std::vector<PlayCommand> play_commands;
  size_t play_next = 0;
  int play_left = 0;
  int play_seed_given = 0;
  unsigned play_seed = 0;

  std::string key_words[BTN_COUNT];
} platform_desktop_input_state;
auto& queue = platform_desktop_input_state.queue;
int& queue_head = platform_desktop_input_state.queue_head;
int& queue_count = platform_desktop_input_state.queue_count;
SDL_Joystick*& joystick = platform_desktop_input_state.joystick;
int& last_source = platform_desktop_input_state.last_source;
auto& key_holds = platform_desktop_input_state.key_holds;
auto& pad_button_holds = platform_desktop_input_state.pad_button_holds;
auto& hat_holds = platform_desktop_input_state.hat_holds;
auto& axis_holds = platform_desktop_input_state.axis_holds;
auto& hat_value = platform_desktop_input_state.hat_value;
auto& axis_half = platform_desktop_input_state.axis_half;
auto& holders = platform_desktop_input_state.holders;
int& dpad = platform_desktop_input_state.dpad;
int& quantized = platform_desktop_input_state.quantized;
FILE*& record_file = platform_desktop_input_state.record_file;
uint32_t& step_mask = platform_desktop_input_state.step_mask;
uint32_t& touched = platform_desktop_input_state.touched;
int& quits_pending = platform_desktop_input_state.quits_pending;
int& run_steps = platform_desktop_input_state.run_steps;
unsigned& seed_used = platform_desktop_input_state.seed_used;
int& presents_in_step = platform_desktop_input_state.presents_in_step;
int& shot_wanted = platform_desktop_input_state.shot_wanted;
std::vector<PlayCommand>& play_commands = platform_desktop_input_state.play_commands;
size_t& play_next = platform_desktop_input_state.play_next;
int& play_left = platform_desktop_input_state.play_left;
int& play_seed_given = platform_desktop_input_state.play_seed_given;
unsigned& play_seed = platform_desktop_input_state.play_seed;

void Queue(int type, int button) {
  if (queue_count >= QUEUE_SIZE) return;
  queue[(queue_head + queue_count) % QUEUE_SIZE] = PlatformEvent{type, button};
  queue_count++;
  if (type == PEV_PRESS && (button == BTN_VOLUP || button == BTN_VOLDOWN)) ShowVolumeBar();
}

int LiveDpad() {
  return DpadFromDirections(holders[BTN_UP] > 0, holders[BTN_DOWN] > 0, holders[BTN_LEFT] > 0,
                    holders[BTN_RIGHT] > 0);
}

uint32_t LiveMask() {
  uint32_t m = 0;
  for (int b = 0; b < BTN_COUNT; b++)
    if (b >= BTN_START && holders[b] > 0) m |= 1u << b;
  int d = LiveDpad();
  if (d >= 0) m |= 1u << d;
  return m;
}

int IsDirection(int b) { return b == BTN_UP || b == BTN_DOWN || b == BTN_LEFT || b == BTN_RIGHT; }

void UpdateDpad() {
  int d = LiveDpad();
  if (d == dpad) return;
  if (!quantized) {
    if (dpad >= 0) Queue(PEV_RELEASE, dpad);
    if (d >= 0) Queue(PEV_PRESS, d);
  } else if (d >= 0) {
    touched |= 1u << d;
  }
  dpad = d;
}

void Hold(int b) {
  if (b < 0 || b >= BTN_COUNT) return;
  if (holders[b]++ != 0) return;
  if (IsDirection(b)) {
    UpdateDpad();
  } else if (quantized) {
    touched |= 1u << b;
  } else {
    Queue(PEV_PRESS, b);
  }
}

void Unhold(int b) {
  if (b < 0 || b >= BTN_COUNT || holders[b] == 0) return;
  if (--holders[b] != 0) return;
  if (IsDirection(b))
    UpdateDpad();
  else if (!quantized)
    Queue(PEV_RELEASE, b);
}

// A press that lasts no time: the focus-loss pause.
void Tap(int b) {
  if (quantized) {
    touched |= 1u << b;
  } else {
    Queue(PEV_PRESS, b);
    Queue(PEV_RELEASE, b);
  }
}

void CloseRequest(int count) {
  if (quantized)
    quits_pending += count;
  else
    for (int i = 0; i < count; i++) Queue(PEV_QUIT, 0);
}

// A source starts holding button b; START pressed in the help viewer closes it as
// SELECT would.
int Start(unsigned char* slot, int b) {
  if (b < 0 || *slot) return 0;
  if (b == BTN_START && DesktopContext() == DESKTOP_HELP) b = BTN_SELECT;
  *slot = (unsigned char)(b + 1);
  Hold(b);
  return 1;
}

void Stop(unsigned char* slot) {
  if (!*slot) return;
  int b = *slot - 1;
  *slot = 0;
  Unhold(b);
}

// Focus lost: the window no longer hears releases, so everything lets go now.
void ReleaseAll() {
  for (auto& k : key_holds) Stop(&k);
  for (auto& p : pad_button_holds) Stop(&p);
  for (auto& h : hat_holds)
    for (auto& d : h) Stop(&d);
  for (auto& a : axis_holds)
    for (auto& h : a) Stop(&h);
  memset(hat_value, 0, sizeof hat_value);
  memset(axis_half, 0, sizeof axis_half);
}

int PadButtonFor(int kind, int index, int dir) {
  const Bindings& b = desktop_options.settings.bindings;
  for (int button = 0; button < KEYMAP_BUTTONS; button++)
    for (int i = 0; i < b.pad_count[button]; i++) {
      const PadInput& p = b.pads[button][i];
      if (p.kind == kind && p.index == index && p.dir == dir) return button;
    }
  return -1;
}

void KeyEvent(const SDL_KeyboardEvent& k, int down) {
  SDLKey sym = k.keysym.sym;
  if (sym <= 0 || sym >= SDLK_LAST) return;
  if (down) {
    int alt_enter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT);
    if (sym == SDLK_F11 || alt_enter) return ToggleFullscreen();
    if (sym == SDLK_F12) return TakeScreenshot();
    if (!play_commands.empty()) return;
    if (Start(&key_holds[sym], ButtonForKey(desktop_options.settings.bindings, sym))) last_source = LABEL_KEYBOARD;
  } else {
    Stop(&key_holds[sym]);
  }
}

void HatEvent(int hat, int value) {
  if (hat < 0 || hat >= 4) return;
  static const int dirs[4] = {PAD_HAT_UP, PAD_HAT_RIGHT, PAD_HAT_DOWN, PAD_HAT_LEFT};
  for (int i = 0; i < 4; i++) {
    int was = hat_value[hat] & dirs[i], now = value & dirs[i];
    if (now && !was && Start(&hat_holds[hat][i], PadButtonFor(PAD_HAT, hat, dirs[i])))
      last_source = LABEL_GAMEPAD;
    if (!now && was) Stop(&hat_holds[hat][i]);
  }
  hat_value[hat] = value;
}

void AxisEvent(int axis, int value) {
  if (axis < 0 || axis >= 8) return;
  int half = value < -AXIS_DEADZONE ? -1 : value > AXIS_DEADZONE ? 1 : 0;
  if (half == axis_half[axis]) return;
  if (axis_half[axis] != 0) Stop(&axis_holds[axis][axis_half[axis] > 0]);
  if (half != 0 && Start(&axis_holds[axis][half > 0], PadButtonFor(PAD_AXIS, axis, half)))
    last_source = LABEL_GAMEPAD;
  axis_half[axis] = half;
}

void PadButtonEvent(int n, int down) {
  if (n < 0 || n >= 32) return;
  if (!down) return Stop(&pad_button_holds[n]);
  if (Start(&pad_button_holds[n], PadButtonFor(PAD_BUTTON, n, 0))) last_source = LABEL_GAMEPAD;
}

// A close request the game has not taken yet: its prompt is as good as open.
int QuitPending() {
  if (quits_pending) return 1;
  for (int i = 0; i < queue_count; i++)
    if (queue[(queue_head + i) % QUEUE_SIZE].type == PEV_QUIT) return 1;
  return 0;
}

void WindowClosed() {
  int context = DesktopContext();
  if ((context == DESKTOP_PLAY || context == DESKTOP_PAUSED || context == DESKTOP_MAP) && QuitPending())
    context = DESKTOP_PROMPT;
  switch (context) {
    case DESKTOP_MAP:
      Tap(BTN_START);  // the map shuts, so that the prompt is not drawn over it
      CloseRequest(1);
      break;
    case DESKTOP_PLAY:
    case DESKTOP_PAUSED: CloseRequest(1); break;  // the quit prompt
    case DESKTOP_HELP: CloseRequest(2); break;    // one closes the viewer, one opens the prompt
    default:
      DesktopFinishRecording();
      if (desktop_hooks.exit_now) desktop_hooks.exit_now();
      CloseRequest(1);
      break;
  }
}

void FocusLost() {
  ReleaseAll();
  if (desktop_options.settings.pause_on_focus_loss && play_commands.empty() &&
      DesktopContext() == DESKTOP_PLAY)
    Tap(BTN_SELECT);
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: KeyEvent(e.key, 1); break;
    case SDL_KEYUP: KeyEvent(e.key, 0); break;
    case SDL_JOYHATMOTION:
      if (e.jhat.which == 0 && play_commands.empty()) HatEvent(e.jhat.hat, e.jhat.value);
      break;
    case SDL_JOYAXISMOTION:
      if (e.jaxis.which == 0 && play_commands.empty()) AxisEvent(e.jaxis.axis, e.jaxis.value);
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (e.jbutton.which == 0 && play_commands.empty())
        PadButtonEvent(e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
      break;
    case SDL_ACTIVEEVENT:
      if ((e.active.state & SDL_APPINPUTFOCUS) && !e.active.gain) FocusLost();
      break;
    case SDL_VIDEORESIZE: ResizeWindow(e.resize.w, e.resize.h); break;
    case SDL_VIDEOEXPOSE: RedrawWindow(); break;
    case SDL_QUIT: WindowClosed(); break;
    default: break;
  }
}

// Takes every event the window system has, so the held buttons are those of this moment.
int TakeSdlEvents() {
  DesktopCheckSignal();
  int any = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    Translate(e);
    any = 1;
  }
  return any;
}

void WriteRun() {
  if (!record_file || run_steps == 0) return;
  fprintf(record_file, "%d", run_steps);
  for (int b = 0; b < BTN_COUNT; b++)
    if (step_mask & (1u << b)) fprintf(record_file, " %s", ConsoleButtonLabel(b));
  fputc('\n', record_file);
  fflush(record_file);
  run_steps = 0;
}

// The held buttons of the next frame: events for what changed, in button order, after
// the close requests of the frame just ended (as a replay script delivers them).
void SetStepMask(uint32_t mask, int quits) {
  if (mask != step_mask || quits) WriteRun();
  for (int i = 0; i < quits; i++) {
    Queue(PEV_QUIT, 0);
    if (record_file) fputs("quit\n", record_file);
  }
  for (int b = 0; b < BTN_COUNT; b++) {
    uint32_t bit = 1u << b;
    if ((mask & bit) && !(step_mask & bit)) Queue(PEV_PRESS, b);
    if (!(mask & bit) && (step_mask & bit)) Queue(PEV_RELEASE, b);
  }
  step_mask = mask;
}

void PlayCommands() {
  int quits = 0;
  play_left = NextPlayHold(play_commands, &play_next, SetStepMask, &quits);
  if (play_left > 0) return;
  // The end of the recording: the session it came from ended here.
  for (int i = 0; i < quits; i++) Queue(PEV_QUIT, 0);
  if (desktop_hooks.exit_now) desktop_hooks.exit_now();
  play_commands.clear();
}

}  // namespace

int DesktopContext() { return desktop_hooks.context ? desktop_hooks.context() : DESKTOP_PLAY; }

int DesktopLoadPlayback(const char* path) {
  play_commands.clear();
  std::string text, why;
  ScriptText script;
  int cut = 0;
  // Only a regular file, as the headless tool's limit has it; its faults named as the
  // program's own ("vantorel: FILE:LINE: ...").
  if (ReadConfigFile(path, 16u << 20, &text, &cut, &why) != CONFIG_READ || cut) {
    if (cut) why = "it is longer than 16 MiB";
    fprintf(stderr, "vantorel: cannot read the recording %s: %s\n", path, why.empty() ? strerror(ENOENT) : why.c_str());
    return 0;
  }
  if (ParseScriptText(text, ("vantorel: " + std::string(path)).c_str(), &script) != 0) return 0;
  // Pictures and dumps are for the headless tool; the window shows everything.
  play_commands = PlayCommandsOf(script);
  if (script.has_seed) {
    play_seed = script.seed;
    play_seed_given = 1;
  }
  return 1;
}

void DesktopFinishRecording() {
  if (!record_file) return;
  WriteRun();
  fclose(record_file);
  record_file = nullptr;
}

unsigned InputSeed(unsigned clock_seed) {
  seed_used = play_seed_given ? play_seed : clock_seed;
  if (record_file) {
    fprintf(record_file, "seed %u\n", seed_used);
    fflush(record_file);
  }
  return seed_used;
}

void InputInit() {
  if (!desktop_options.record_path.empty() && play_commands.empty()) {
    record_file = fopen(desktop_options.record_path.c_str(), "w");
    if (!record_file)
      fprintf(stderr, "vantorel: cannot write the recording %s: %s\n", desktop_options.record_path.c_str(),
              strerror(errno));
    else
      fputs("# vantorel recording: replay with vantorel-replay FILE or vantorel --play FILE\n",
            record_file);
  }
  quantized = record_file || !play_commands.empty();
  if (!play_commands.empty()) PlayCommands();
  if (SDL_NumJoysticks() > 0) {
    joystick = SDL_JoystickOpen(0);
    SDL_JoystickEventState(SDL_ENABLE);
  }
}

void InputNotePresent() { presents_in_step++; }

// A replay takes its shots between frames, of the frame last presented: a recording
// takes its screenshots there too, so both show the same frame.
int InputDeferScreenshot() {
  if (!record_file || presents_in_step == 0 || shot_wanted == 2) return 0;
  shot_wanted = 1;
  return 1;
}

void InputNoteScreenshot(const std::string& name) {
  if (!record_file) return;
  WriteRun();
  fprintf(record_file, "shot %s\n", name.c_str());
  fflush(record_file);
}

void InputQuit() {
  DesktopFinishRecording();
  if (joystick) SDL_JoystickClose(joystick);
  joystick = nullptr;
}

// The end of one frame: with --record or --play the buttons of the next one are set.
void InputStepDone() {
  presents_in_step = 0;
  if (!quantized) return;
  if (!play_commands.empty()) {
    TakeSdlEvents();
    if (play_left > 0) play_left--;
    if (play_left == 0) PlayCommands();
    return;
  }
  run_steps++;
  if (shot_wanted) {
    shot_wanted = 2;
    TakeScreenshot();
    shot_wanted = 0;
  }
  TakeSdlEvents();
  uint32_t mask = (LiveMask() | touched) & ALL_BUTTONS;
  touched = 0;
  int quits = quits_pending;
  quits_pending = 0;
  SetStepMask(mask, quits);
}

int PlatformButtonHeld(int button) {
  if (button < 0 || button >= BTN_COUNT) return 0;
  TakeSdlEvents();
  if (quantized) return (step_mask >> button) & 1;
  if (button < BTN_START) return LiveDpad() == button;
  return holders[button] > 0;
}

int PlatformPollEvent(PlatformEvent* ev) {
  DesktopCheckSignal();
  if (quantized) {
    // Only what the frame boundaries queued: the game sees what a replay would.
    TakeSdlEvents();
    if (queue_count == 0) return 0;
  } else if (queue_count == 0) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return 0;
    Translate(e);
    if (queue_count == 0) {
      // One call takes one event, even one that means nothing to the game.
      ev->type = PEV_OTHER;
      ev->button = 0;
      return 1;
    }
  }
  *ev = queue[queue_head];
  queue_head = (queue_head + 1) % QUEUE_SIZE;
  queue_count--;
  return 1;
}

const char* PlatformButtonLabel(int button) {
  return ButtonLabel(desktop_options.settings.bindings, button, last_source);
}

const char* PlatformButtonKeys(int button) {
  if (button < 0 || button >= BTN_COUNT) return nullptr;
  auto& words = platform_desktop_input_state.key_words;
  words[button] = KeyWords(desktop_options.settings.bindings, button);
  return words[button].c_str();
}
