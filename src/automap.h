// The explored-rooms map, its close view and the checkpoint teleport view.
#ifndef VANTOREL_AUTOMAP_H
#define VANTOREL_AUTOMAP_H

// Centre of the close view, in world pixels (also the teleport cursor).
extern int automap_cursor_x, automap_cursor_y;

void StartAutomap();
void MarkCurrentRoom(int room);
void PaintRoom(int room, int colour);
void DrawCompleteMap();
void DrawAutomap();
void ReleaseAutomap();

#endif
