// Room features (checkpoints, chests, upgrade stations, save points, the crystal device,
// the compass) and the message box.
#ifndef VANTOREL_FEATURES_H
#define VANTOREL_FEATURES_H

// The teleport cursor is the automap's view centre (automap_cursor_x/_y, automap.h).

struct FeaturesState {
  // Frames in which a message box was drawn (drives the text's blinking); never reset.
  int message_blink = 0;
  // Frames in which the help hint was shown; never reset, so it shows 60 frames a run.
  int help_hint_frames = 0;
};
extern FeaturesState features_state;
inline int& message_blink = features_state.message_blink;
inline int& help_hint_frames = features_state.help_hint_frames;

// Both counters back to 0, as at program start.
void ResetFeatures();

// Per frame: the message box for the feature at the cell (or the event message), and
// the feature's action when B was pressed.
void UpdateFeature(int column, int row);
void UseFeature(int code, int column, int row);
void OpenChest(int room, int parity);
// The usable checkpoint room (checkpoint and visited) nearest to a world pixel, -1 for none.
int NearestCheckpointRoom(int px, int py);
void TeleportToRoom(int r);
void TeleportToNextCheckpoint();
void DrawCompass();
// The rooms the compass points at, -1 for none.
int CompassGoalRoom();
int CompassArtifactRoom();
// The box in the middle of the screen with a text of up to 100 characters, laid out by
// its length; advances message_blink.
void DrawMessageBox(const char* text);
// The event message of a save that failed (the previous save is kept), and its frames.
#define MESSAGE_SAVE_FAILED 60
#define SAVE_FAILED_FRAMES 120
// Text of an event message id.
const char* MessageText(int id);

#endif
