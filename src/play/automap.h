// The explored-rooms map, its close view and the checkpoint teleport view.
#ifndef VANTOREL_AUTOMAP_H
#define VANTOREL_AUTOMAP_H

#include <SDL.h>

struct AutomapState {
  // Centre of the close view, in world pixels (also the teleport cursor).
  int automap_cursor_x = 0, automap_cursor_y = 0;
  // The mini-map: one pixel per world cell, cell (c, r) at pixel (c + 4, r + 4); loaded
  // from "dat/i/automap.png" by StartAutomap (nullptr when the file is missing).
  SDL_Surface* automap_image = nullptr;
  int automap_room = -1;        // room last painted as the current one, -1 for none
  int complete_map_drawn = 0;   // the Complete Map is in automap_image this game
  int automap_frames = 0;       // frames the automap was drawn (drives the flashing)
};
extern AutomapState automap_state;
inline int& automap_cursor_x = automap_state.automap_cursor_x;
inline int& automap_cursor_y = automap_state.automap_cursor_y;
inline SDL_Surface*& automap_image = automap_state.automap_image;
inline int& automap_room = automap_state.automap_room;
inline int& complete_map_drawn = automap_state.complete_map_drawn;
inline int& automap_frames = automap_state.automap_frames;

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
