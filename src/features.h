// Room features (checkpoints, chests, upgrade stations, save points, the crystal device,
// the compass) and the message box.
#ifndef VANTOREL_FEATURES_H
#define VANTOREL_FEATURES_H

extern int teleport_cursor_x, teleport_cursor_y;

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
