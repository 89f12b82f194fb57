// The automap. Until it is built, R opens an empty map screen.
#include "automap.h"

int automap_cursor_x, automap_cursor_y;

void StartAutomap() {}
void MarkCurrentRoom(int) {}
void PaintRoom(int, int) {}
void DrawCompleteMap() {}
void DrawAutomap() {}
void ReleaseAutomap() {}
