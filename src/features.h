// Room features (checkpoints, chests, upgrade stations, save points, the crystal device,
// the compass) and the message box.
#ifndef VANTOREL_FEATURES_H
#define VANTOREL_FEATURES_H

// The teleport cursor is the automap's view centre (automap_cursor_x/_y, automap.h).

void UpdateFeature(int column, int row);
void UseFeature(int code, int column, int row);
void OpenChest(int room, int parity);
int NearestCheckpointRoom(int px, int py);
void TeleportToRoom(int r);
void TeleportToNextCheckpoint();
void DrawCompass();
void SealRoomDoors(int room);
// Text of an event message id.
const char* MessageText(int id);

#endif
