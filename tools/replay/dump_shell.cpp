// The shell's section of the dump: which loop runs, the menu, the buttons and flags.
#include "dump.h"

#include "game.h"
#include "help.h"
#include "input.h"
#include "main.h"
#include "platform.h"
#include "save.h"
#include "scripted.h"

// The first members go straight into the top object, the rest into four nested ones. Values are
// read as they stand at the call. A name may come back at another level, as save_exists does, but
// not twice within one object.
void DumpShell(JsonWriter& j) {
  j.Str("screen", screen_mode);
  j.Int("step", ScriptStep());
  j.Int("clock_ms", ScriptClock());
  j.Int("presents", ScriptPresentCount());
  j.Int("volume", volume);

  j.Int("selection", selection);
  // Asked afresh through SaveFileExists, whereas save_exists under menu is the program's own
  // variable; the two can differ.
  j.Int("save_exists", SaveFileExists() ? 1 : 0);
  j.BeginObject("menu");
  j.Int("menu_active", menu_active);
  j.Int("program_running", program_running);
  j.Int("save_exists", save_exists);
  j.Int("frame_no", frame_no);
  j.Int("cursor_y", cursor_y);
  j.Int("last_dir", last_dir);
  j.Int("wave_phase", wave_phase);
  j.EndObject();

  j.BeginObject("input");
  j.Int("key_up", key_up);
  j.Int("key_down", key_down);
  j.Int("key_left", key_left);
  j.Int("key_right", key_right);
  j.Int("key_circuit", key_circuit);
  j.Int("key_b", key_b);
  j.Int("last_frame_ms", last_frame_ms);
  // Names of the buttons down at this moment. A nullptr name writes an element without a key, and
  // with no button held the array is empty.
  j.BeginArray("held");
  for (int b = 0; b < BTN_COUNT; b++)
    if (PlatformButtonHeld(b)) j.Str(nullptr, ScriptButtonName(b));
  j.EndArray();
  j.EndObject();

  j.BeginObject("flags");
  j.Int("game_running", game_running);
  j.Int("paused", paused);
  j.Int("quit_confirm", quit_confirm);
  j.Int("map_open", map_open);
  j.Int("teleport_view", teleport_view);
  j.Int("show_upgrades", show_upgrades);
  j.Int("show_artifacts", show_artifacts);
  j.Int("upgrades_were_shown", upgrades_were_shown);
  j.Int("ending_pending", ending_pending);
  j.Int("loading_save", loading_save);
  j.Int("fresh_game", fresh_game);
  j.EndObject();

  j.BeginObject("help");
  j.Int("sections", help_section_count);
  j.Int("section", help_section);
  j.Int("cursor", help_cursor);
  j.Int("top", help_top);
  j.Int("frames", help_frames);
  j.EndObject();
}
