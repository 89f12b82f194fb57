// Dump section of the entities: the counters, and the living population of the
// player's room and of the whole world.
#include "demon.h"
#include "dump.h"
#include "player.h"

// Walks the lists of active monsters, shots and the current room's gems, and writes its counts
// beside the game's own counters as one JSON object. Entries marked delete_me are still linked but
// no longer count, so each walk skips them. When current_room is no valid index, the gem walk is
// left out and room_gems stays 0.
void DumpEntities(JsonWriter& j) {
  int room_monsters = 0, room_shots = 0, room_gem_count = 0;
  int live_shots = 0, live_active = 0;
  for (Monster* m = active_monsters; m; m = m->next_active) {
    if (m->delete_me) continue;
    live_active++;
    if (m->room == current_room) room_monsters++;
  }
  for (Shot* s = shots; s; s = s->next) {
    if (s->delete_me) continue;
    live_shots++;
    if (s->room == current_room) room_shots++;
  }
  if (current_room >= 0 && current_room < MAX_ROOMS)
    for (Gem* g = room_gems[current_room]; g; g = GemNextInRoom(g))
      if (!g->delete_me && g->room == current_room) room_gem_count++;
  j.BeginObject("entities");
  j.Int("monster_total", monster_total);
  j.Int("monsters_killed", monsters_killed);
  j.Int("gem_count", gem_count);
  j.Int("deepest_visit", deepest_visit);
  j.Int("room_active_monsters", room_monsters);
  j.Int("room_shots", room_shots);
  j.Int("room_gems", room_gem_count);
  j.Int("live_shots", live_shots);
  j.Int("active_monsters", live_active);
  j.EndObject();
}
