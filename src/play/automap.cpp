// The automap: a mini-map image with one pixel per world cell, filled in room by room
// as the player explores, and a close view of 54 x 54 cells around a cursor drawn with
// the font's map symbols. The same screen is the checkpoint teleport view, where the
// checkpoint room nearest the cursor flashes.
#include "assets.h"
#include "automap.h"

#include <stdio.h>
#include <string.h>

#include "features.h"
#include "save.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "player.h"
#include "state.h"

AutomapState automap_state;

// Colour of each map class: walls, floors, doors, outside, sealed and boss doors,
// checkpoint, chest, opened chest, other features.
static const int class_colour[9] = {140, 192, 100, 255, 120, 230, 240, 200, 230};
static const int FLOOR_COLOUR = 192;
static const int SOLID_COLOUR = 128;  // walls drawn by the Complete Map
static const int FRAME_COLOUR = 198;

// Image pixel of world cell (0, 0).
static const int IMAGE_BORDER = 4;

// Close view: 54 x 54 cells of 8 pixels, the cursor's cell at screen (108, 121).
static const int VIEW_CELLS = 54;
static const int VIEW_HALF = 27;
static const int VIEW_X = -108, VIEW_Y = -95;

// Mini-map strip on the right of the screen.
static const int STRIP_X = 220, STRIP_Y = 32, STRIP_W = 97, STRIP_H = 236;

// Glyphs of the game font used by the close view.
static const int GLYPH_BOSS_MARK = 26;
static const int GLYPH_PLAYER = 30;
static const int GLYPH_SEALED_MARK = 31;

static int ClassColour(int code) {
  int c = map_class(code);
  return c >= 0 && c < 9 ? class_colour[c] : 255;
}

static int ValidRoom(int r) { return r >= 0 && r < MAX_ROOMS; }

static int RoomsMade() {
  int n = room_table.room_count;
  return n < 0 ? 0 : n > MAX_ROOMS ? MAX_ROOMS : n;
}

// Floor colour of a room that is not the current one: 12 darker every 5 doors of depth,
// checkpoint rooms on a ramp of their own from 150. Wraps round past 0 like a byte.
static int RoomFloorColour(const Room& room) {
  long long v = (room.checkpoint ? 150 : 192) - 12LL * (room.depth / 5);
  return (int)(((v % 256) + 256) % 256);
}

// The font symbol of a wall or door code in the close view, and the mark drawn over it
// for sealed and boss doors (0 for none). Returns 0 for codes that draw no symbol.
static int WallGlyph(int k, int* mark) {
  *mark = 0;
  if (k >= 0 && k <= TILE_CORNER_NW) return k + 10;             // template blocks, walls, corners
  if (k >= 45 && k <= 52) return (k - 45) % 4 + 14;              // decorated: the plain wall of its side
  if (k >= TILE_DOOR_S && k <= TILE_DOOR_W) return k + 9;        // the four door symbols 22..25
  if (k >= TILE_SEALED_S && k <= TILE_SEALED_W) {
    *mark = GLYPH_SEALED_MARK;
    return k - 8 + 9;                                            // the door of that side
  }
  if (k >= TILE_BOSS_DOOR_S && k <= TILE_BOSS_DOOR_W) {
    *mark = GLYPH_BOSS_MARK;
    return k - 25 + 9;
  }
  return 0;
}

static int FeatureGlyph(int k) {
  switch (k) {
    case TILE_CHECKPOINT: return 42;
    case TILE_CHEST: return 43;
    case TILE_UPGRADE_SHIELD:
    case TILE_SAVE_POINT: return 83;
    case TILE_UPGRADE_CHARGE: return 67;
    case TILE_UPGRADE_REFILL: return 82;
    case TILE_CRYSTAL_DEVICE: return 29;
    case TILE_COMPASS: return 28;
    default: return 0;
  }
}

// Writes are guarded against the image's real size: a smaller picture just holds less.
static void PutCell(int column, int row, int colour) {
  if (!automap_image) return;
  long long x = (long long)column + IMAGE_BORDER, y = (long long)row + IMAGE_BORDER;
  if (x < 0 || y < 0 || x >= automap_image->w || y >= automap_image->h) return;
  ((Uint8*)automap_image->pixels)[y * automap_image->pitch + x] = (Uint8)colour;
}

// Pixel data of the image is written directly; lock it where the library asks for it.
static int LockImage() {
  if (!automap_image) return 0;
  if (SDL_MUSTLOCK(automap_image) && SDL_LockSurface(automap_image) != 0) return 0;
  return 1;
}
static void UnlockImage() {
  if (automap_image && SDL_MUSTLOCK(automap_image)) SDL_UnlockSurface(automap_image);
}

// The picture's pixels are palette indices: one stored any other way is refused, and
// the map then goes without its mini-map rather than misreading it.
static SDL_Surface* LoadAutomapImage() {
  SDL_Surface* image = LoadImage(DAT_I_AUTOMAP, -1);
  if (image && image->format->BytesPerPixel != 1) {
    fprintf(stderr, "vantorel: dat/i/automap.png is not an 8-bit paletted image\n");
    SDL_FreeSurface(image);
    image = nullptr;
  }
  return image;
}

static void MarkVisitedRooms() {
  int n = RoomsMade();
  for (int r = 0; r < n; r++)
    if (rooms[r].visited) MarkCurrentRoom(r);
  MarkCurrentRoom(current_room);
}

void StartAutomap() {
  FreeImage(automap_image);
  automap_image = LoadAutomapImage();
  complete_map_drawn = 0;
  automap_room = -1;
  automap_frames = 0;
  automap_cursor_x = automap_cursor_y = 0;
  // The picture is not saved: a continued game draws it again from the visited rooms.
  if (loading_save) {
    if (artifacts[ART_COMPLETE_MAP])
      DrawCompleteMap();
    else
      MarkVisitedRooms();
  }
}

void PaintRoom(int room, int colour) {
  if (!ValidRoom(room) || !LockImage()) return;
  const Room& r = rooms[room];
  // Only the cells that can land in the image are visited.
  long long x0 = r.x, y0 = r.y, x1 = (long long)r.x + r.w, y1 = (long long)r.y + r.h;
  if (x0 < -IMAGE_BORDER) x0 = -IMAGE_BORDER;
  if (y0 < -IMAGE_BORDER) y0 = -IMAGE_BORDER;
  if (x1 > automap_image->w - IMAGE_BORDER) x1 = automap_image->w - IMAGE_BORDER;
  if (y1 > automap_image->h - IMAGE_BORDER) y1 = automap_image->h - IMAGE_BORDER;
  for (long long y = y0; y < y1; y++)
    for (long long x = x0; x < x1; x++) {
      int c = ClassColour(tile_at((int)x, (int)y));
      PutCell((int)x, (int)y, c == FLOOR_COLOUR ? colour : c);
    }
  UnlockImage();
}

void MarkCurrentRoom(int room) {
  if (ValidRoom(automap_room)) PaintRoom(automap_room, RoomFloorColour(rooms[automap_room]));
  automap_room = ValidRoom(room) ? room : -1;
  PaintRoom(automap_room, 0);
}

void DrawCompleteMap() {
  if (map.tiles && LockImage()) {
    for (int y = 0; y < map.h; y++)
      for (int x = 0; x < map.w; x++) {
        int k = tile_at(x, y);
        if (is_solid(k) && k != TILE_OUTSIDE) PutCell(x, y, SOLID_COLOUR);
      }
    UnlockImage();
  }
  MarkVisitedRooms();
  complete_map_drawn = 1;
}

static void MoveCursor() {
  int step = key_circuit ? 3 * CELL : CELL;
  if (key_up) automap_cursor_y -= step;
  if (key_down) automap_cursor_y += step;
  if (key_left) automap_cursor_x -= step;
  if (key_right) automap_cursor_x += step;
  if (automap_cursor_x < 0) automap_cursor_x = 0;
  if (automap_cursor_y < 0) automap_cursor_y = 0;
  if (automap_cursor_x > 16383) automap_cursor_x = 16352;
  if (automap_cursor_y > 16383) automap_cursor_y = 16352;
}

// One cell of the close view at screen (sx, sy); f is 255 while it flashes.
static void DrawMapCell(int column, int row, int sx, int sy, int f) {
  int k = tile_at(column, row);
  FillRect(sx, sy, 8, 8, ClassColour(k) ^ f);
  int feature = FeatureGlyph(k);
  int mark;
  int wall = WallGlyph(k, &mark);
  if (feature) {
    FillRect(sx, sy, 8, 8, 192 ^ f);
    DrawGlyph(sx, sy, feature, f);
  } else if (wall) {
    FillRect(sx, sy, 8, 8, f);
    DrawGlyph(sx, sy, wall, 255 ^ f);
    if (mark) DrawGlyph(sx, sy, mark, 255 ^ f);
  }
  if (column == CellOf(player_x) && row == CellOf(player_y)) {
    FillRect(sx, sy, 8, 8, f);
    DrawGlyph(sx, sy, GLYPH_PLAYER, 255 ^ f);
  }
}

// Copies w x h pixels of the mini-map from image (ix, iy) to screen (sx, sy), clipped
// to both surfaces.
static void CopyStrip(int ix, int iy, int w, int h, int sx, int sy) {
  if (!Screen || !automap_image) return;
  // Trim the rectangle so that every row and column it keeps lies in both surfaces.
  int x0 = 0, y0 = 0, x1 = w, y1 = h;
  if (x0 < -ix) x0 = -ix;
  if (x0 < -sx) x0 = -sx;
  if (y0 < -iy) y0 = -iy;
  if (y0 < -sy) y0 = -sy;
  if (x1 > automap_image->w - ix) x1 = automap_image->w - ix;
  if (x1 > Screen->w - sx) x1 = Screen->w - sx;
  if (y1 > automap_image->h - iy) y1 = automap_image->h - iy;
  if (y1 > Screen->h - sy) y1 = Screen->h - sy;
  if (x0 >= x1 || y0 >= y1 || !LockImage()) return;
  if (SDL_MUSTLOCK(Screen) && SDL_LockSurface(Screen) != 0) {
    UnlockImage();
    return;
  }
  for (int y = y0; y < y1; y++)
    memcpy((Uint8*)Screen->pixels + (sy + y) * Screen->pitch + sx + x0,
           (const Uint8*)automap_image->pixels + (iy + y) * automap_image->pitch + ix + x0,
           (size_t)(x1 - x0));
  if (SDL_MUSTLOCK(Screen)) SDL_UnlockSurface(Screen);
  UnlockImage();
}

void DrawAutomap() {
  MoveCursor();
  int target = NearestCheckpointRoom(automap_cursor_x, automap_cursor_y);
  if (artifacts[ART_COMPLETE_MAP] && !complete_map_drawn) DrawCompleteMap();

  FillRect(2, 32, 216, 190, 255);
  automap_frames += 1;
  int flash = teleport_view && (automap_frames / 3) % 2 == 1;

  int cx = CellOf(automap_cursor_x), cy = CellOf(automap_cursor_y);
  for (int j = 0; j < VIEW_CELLS; j++)
    for (int i = 0; i < VIEW_CELLS; i++) {
      int sx = 8 * i + VIEW_X, sy = 8 * j + VIEW_Y;
      // Over half the view lies beyond the screen's edges, where drawing is clipped away.
      if (sx + 8 <= 0 || sy + 8 <= 0 || sx >= SCREEN_W || sy >= SCREEN_H) continue;
      int column = cx - VIEW_HALF + i, row = cy - VIEW_HALF + j;
      // Unexplored cells, cells of no room and cells off the map stay blank.
      if (!room_visited_at(column, row)) continue;
      int f = flash && room_at(column, row) == target ? 255 : 0;
      DrawMapCell(column, row, sx, sy, f);
    }

  int ox = cx - 100, oy = cy - 114;
  if (ox < 0) ox = 0;
  if (oy < 0) oy = 0;
  if (ox > 411) ox = 411;
  if (oy > 397) oy = 397;
  FillRect(STRIP_X, STRIP_Y, STRIP_W, STRIP_H, 255);
  CopyStrip(ox + 52, oy + 14, STRIP_W, STRIP_H, STRIP_X, STRIP_Y);

  FillRect(0, 29, 320, 3, FRAME_COLOUR);
  FillRect(0, 222, 320, 4, FRAME_COLOUR);
  FillRect(0, 29, 4, 195, FRAME_COLOUR);
  FillRect(217, 29, 3, 195, FRAME_COLOUR);
  FillRect(317, 29, 3, 195, FRAME_COLOUR);
}

void ReleaseAutomap() {
  FreeImage(automap_image);
  ResetState(automap_state);
}
