// Dump section of the player and the game loop: every PlayerState field of its table.
#include "dump.h"
#include "game.h"
#include "mapgen.h"
#include "player.h"

#define DUMP_FIELD_NEW(name) j.Int(#name, name);
#define DUMP_FIELD_KEEP(name) j.Int(#name, name);
#define DUMP_FIELD_OTHER(name)
#define DUMP_FIELD(name, start, reset, saved, lo, hi, what) DUMP_FIELD_##reset(name)

void DumpPlayer(JsonWriter& j) {
  j.BeginObject("player");
  PLAYER_FIELDS(DUMP_FIELD)
  j.IntArray("artifacts", artifacts, ARTIFACT_COUNT);
  j.Float("agate_phase", agate_phase);
  // The room the player stands in.
  if (current_room >= 0 && current_room < MAX_ROOMS) {
    j.Int("depth", rooms[current_room].depth);
    j.Int("kind", rooms[current_room].kind);
  } else {
    j.Int("depth", -1);
    j.Int("kind", -1);
  }
  j.EndObject();

  j.BeginObject("game");
  j.Int("frame_count", frame_count);
  j.Int("max_depth", max_depth);
  j.Int("last_kills", last_kills);
  j.Int("message_id", message_id);
  j.Int("message_timer", message_timer);
  j.EndObject();
}
