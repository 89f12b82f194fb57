// Dump section of the player and the game loop.
#include "dump.h"
#include "game.h"
#include "mapgen.h"
#include "player.h"

void DumpPlayer(JsonWriter& j) {
  j.BeginObject("player");
  j.Int("player_x", player_x);
  j.Int("player_y", player_y);
  j.Int("checkpoint_x", checkpoint_x);
  j.Int("checkpoint_y", checkpoint_y);
  j.Int("entry_x", entry_x);
  j.Int("entry_y", entry_y);
  j.Int("scroll_x", scroll_x);
  j.Int("scroll_y", scroll_y);
  j.Int("camera_mode", camera_mode);
  j.Int("current_room", current_room);
  j.Int("last_room", last_room);
  if (current_room >= 0 && current_room < MAX_ROOMS) {
    j.Int("depth", rooms[current_room].depth);
    j.Int("kind", rooms[current_room].kind);
  } else {
    j.Int("depth", -1);
    j.Int("kind", -1);
  }
  j.Int("player_dir", player_dir);
  j.Int("walk_step", walk_step);
  j.Int("walk_div", walk_div);
  j.Int("player_speed", player_speed);
  j.Int("hp", hp);
  j.Int("lives", lives);
  j.Int("life_progress", life_progress);
  j.Int("hurt_timer", hurt_timer);
  j.Int("crystals", crystals);
  j.Int("rooms_explored", rooms_explored);
  j.Int("checkpoints_found", checkpoints_found);
  j.Int("circuit_charge", circuit_charge);
  j.Int("circuit_max", circuit_max);
  j.Int("circuit_radius", circuit_radius);
  j.Int("charge_level", charge_level);
  j.Int("refill_level", refill_level);
  j.Int("shield_level", shield_level);
  j.Int("shield_hp", shield_hp);
  j.Int("shield_regen", shield_regen);
  j.Int("shield_anim", shield_anim);
  j.Int("release_timer", release_timer);
  j.Int("release_x", release_x);
  j.Int("release_y", release_y);
  j.Int("release_radius", release_radius);
  j.Int("release_power", release_power);
  j.IntArray("artifacts", artifacts, 12);
  j.Int("wuss_mode", wuss_mode);
  j.Int("play_time_ms", play_time_ms);
  j.Int("agate_room", agate_room);
  j.Float("agate_phase", agate_phase);
  j.Int("seal_timer", seal_timer);
  j.Int("seal_x", seal_x);
  j.Int("seal_y", seal_y);
  j.Int("seal_key", seal_key);
  j.Int("seal_sound_ms", seal_sound_ms);
  j.EndObject();

  j.BeginObject("game");
  j.Int("frame_count", frame_count);
  j.Int("max_depth", max_depth);
  j.Int("last_kills", last_kills);
  j.Int("message_id", message_id);
  j.Int("message_timer", message_timer);
  j.EndObject();
}
