// The entity section of the replay dump.
#include "dump.h"
#include "test_demon_fixture.h"

// Fills two adjoining rooms with live, dead and sleeping entities, then looks for each expected
// count in the dump's text, for the player's room and for the whole world.
TEST_F(DemonWorld, DumpCountsTheRoomAndTheWorld) {
  MakeRoom(1, 100, 100, 8, 8);
  MakeRoom(2, 108, 100, 8, 8);
  // Comes after MakeRoom because current_room is looked up from the map; here it becomes room 1.
  PlacePlayer(103 * 32, 103 * 32);
  deepest_visit = 7;
  Monster* a = SpawnMonster(102 * 32, 102 * 32, 1, 0);
  Monster* b = SpawnMonster(104 * 32, 102 * 32, 1, 0);
  Monster* c = SpawnMonster(110 * 32, 102 * 32, 2, 0);
  SpawnMonster(111 * 32, 102 * 32, 2, 0);  // asleep
  for (Monster* m : {a, b, c}) ActivateMonster(m);
  // No sweep runs, so b stays linked and only its flag excludes it: a and c give 2 active, a alone
  // 1 in the room.
  b->delete_me = 1;
  monsters_killed = 1;
  SpawnShot(102 * 32, 104 * 32, a, 0, 0, 1);
  SpawnShot(102 * 32, 105 * 32, a, 0, 0, 1)->delete_me = 1;
  SpawnShot(110 * 32, 104 * 32, c, 0, 0, 1);
  CreateGem(102 * 32, 103 * 32, 1, 3);
  CreateGem(110 * 32, 103 * 32, 2, 3);
  JsonWriter j;
  DumpEntities(j);
  std::string s = j.Finish();
  for (const char* want :
       {"\"monster_total\": 4", "\"monsters_killed\": 1", "\"gem_count\": 2", "\"deepest_visit\": 7",
        "\"room_active_monsters\": 1", "\"room_shots\": 1", "\"room_gems\": 1", "\"live_shots\": 2",
        "\"active_monsters\": 2"})
    EXPECT_NE(s.find(want), std::string::npos) << want << " in " << s;
}
