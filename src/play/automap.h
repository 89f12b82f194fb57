// The explored-rooms map, its close view and the checkpoint teleport view.
#ifndef VANTOREL_AUTOMAP_H
#define VANTOREL_AUTOMAP_H

#include <SDL.h>

// Centre of the close view, in world pixels (also the teleport cursor).
extern int automap_cursor_x, automap_cursor_y;

// The mini-map: one pixel per world cell, cell (c, r) at pixel (c + 4, r + 4); loaded
// from "dat/i/automap.png" by StartAutomap (nullptr when the file is missing).
extern SDL_Surface* automap_image;
extern int automap_room;        // room last painted as the current one, -1 for none
extern int complete_map_drawn;  // the Complete Map is in automap_image this game
extern int automap_frames;      // frames the automap was drawn (drives the flashing)

// A new picture for a new game (drawn from the visited rooms for a continued one);
// the flashing and the cursor start again.
void StartAutomap();
void MarkCurrentRoom(int room);
void PaintRoom(int room, int colour);
void DrawCompleteMap();
void DrawAutomap();
// Frees the picture and forgets the map's state, as at program start.
void ReleaseAutomap();

#endif
