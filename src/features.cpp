// Room features and the message box. The features themselves come later; the door
// sealing and the message texts are used by the game loop already.
#include "features.h"

#include "mapgen.h"

// Seals a room's doors in the map and turns message ids into text; the other calls do nothing, and
// the checkpoint search answers -1 for every position.
void UpdateFeature(int, int) {}
void UseFeature(int, int, int) {}
void OpenChest(int, int) {}
int NearestCheckpointRoom(int, int) { return -1; }
void TeleportToRoom(int) {}
void TeleportToNextCheckpoint() {}
void DrawCompass() {}

// Scans the room's rectangle, right and bottom edges exclusive. The index is used unchecked, so it
// must be a valid entry of rooms.
void SealRoomDoors(int room) {
  const Room& r = rooms[room];
  for (int y = r.y; y < r.y + r.h; y++)
    for (int x = r.x; x < r.x + r.w; x++) {
      int t = tile_at(x, y);
      // Each door code moves up by 8, so TILE_DOOR_S becomes TILE_DOOR_S + 8 and the doors stay
      // distinct. The cell's current room id is passed along with the new tile.
      if (t >= TILE_DOOR_S && t <= TILE_DOOR_W) set_cell(x, y, t + 8, room_at(x, y));
    }
}

// The ids have gaps: 9, for instance, gets the error text, so the result is never null. The
// strings are literals and must not be freed.
const char* MessageText(int id) {
  switch (id) {
    case 1: return "Ancient artifact: Complete Map";
    case 2: return "Ancient artifact: Shield boost";
    case 3: return "Ancient artifact: Extra crystal efficiency";
    case 4: return "Ancient artifact: Circuit booster";
    case 5: return "Ancient artifact: Metabolism increase";
    case 6: return "Ancient artifact: Dodge enhancer";
    case 7: return "Ancient artifact: Ethereal Monocle";
    case 8: return "Ancient artifact: Crystal gatherer";
    case 10: return "Enhancement: Shield upgrade";
    case 11: return "Enhancement: Circuit charge upgrade";
    case 12: return "Enhancement: Circuit refill upgrade";
    case 20: return "Reward: Psi crystals";
    case 30: return "Holy Sword 'Balmung' answers your call";
    case 31: return "Mystic Halberd 'Amenonuhoko' answers your call";
    case 32: return "Divine Bow 'Gandiva' answers your call";
    case 33: return "You capture the cursed seal. Return to the entrance";
    case 40: return "Balmung will remain here, where the ley lines are strong";
    case 41: return "Amenonuhoko will remain here, where the ley lines are strong";
    case 42: return "Gandiva will remain here, where the ley lines are strong";
    case 50: return ". . . . . .   retrieved 'Agate Knife'";
    default: return "ERROR: NO MESSAGE VALUE GIVEN";
  }
}
