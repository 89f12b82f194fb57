// A small hand-made world for the entity tests: rooms with walls and floor, door pairs
// between them, a Screen with the grey palette, and the entity and player state of a
// fresh game.
#ifndef VANTOREL_TEST_DEMON_FIXTURE_H
#define VANTOREL_TEST_DEMON_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "boss.h"
#include "demon.h"
#include "game.h"
#include "gfx.h"
#include "mapgen.h"
#include "test_world_fixture.h"
#include "player.h"
#include "rng.h"

class DemonWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildSineTable();
    Screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 8, 0, 0, 0, 0);
    ASSERT_NE(Screen, nullptr);
    SDL_Color grey[256];
    for (int j = 0; j < 256; j++) grey[j] = SDL_Color{(Uint8)j, (Uint8)j, (Uint8)j, 0};
    SDL_SetPalette(Screen, SDL_LOGPAL, grey, 0, 256);
    ClearScreen(0);

    MapAlloc();
    memset(&room_table, 0, sizeof room_table);
    ReleaseEntities();
    gem_count = monster_total = monsters_killed = deepest_visit = 0;
    memset(spread_marks, 0, sizeof spread_marks);
    memset(artifacts, 0, sizeof artifacts);
    wuss_mode = 0;
    boss_state = BOSS_NONE;
    boss_progress = 0;
    home_signal = 0;
    paused = 0;
    loading_save = 0;
    hp = 3;
    lives = 5;
    life_progress = 0;
    hurt_timer = 0;
    crystals = 0;
    shield_level = shield_hp = shield_regen = 0;
    circuit_charge = 0;
    circuit_radius = -1;
    scroll_x = scroll_y = 0;
    current_room = 0;
    volley_sound_ms = 0;
    volley_sound_gap = 150;
    SeedRandom(1);
  }

  void TearDown() override {
    ReleaseEntities();
    // The module frees its own images; the fixture's surfaces are freed here.
    SDL_Surface** slots[] = {&reticle, &inrange, &hidden_marker, &teleflash, &gem_image,
                             &star_images[0], &star_images[1], &star_images[2]};
    for (SDL_Surface** p : slots) Disown(p);
    for (int i = 0; i < 10; i++) Disown(&monster_sprites[i]);
    ReleaseEntityImages();
    for (SDL_Surface* s : own_surfaces) SDL_FreeSurface(s);
    own_surfaces.clear();
    MapRelease();
    SDL_FreeSurface(Screen);
    Screen = nullptr;
  }

  // A room with walls all round and floor inside.
  void MakeRoom(int i, int x, int y, int w, int h, int kind = ROOM_NORMAL, int depth = 0) {
    MakeTestRoom(i, x, y, w, h, kind, 0, depth);
  }

  // One Door record of room `from`: its cell (x, y), the partner cell (tx, ty).
  void AddDoorRecord(int from, int x, int y, int tx, int ty, int to) {
    Door* d = (Door*)calloc(1, sizeof(Door));
    d->x = x;
    d->y = y;
    d->to_x = tx;
    d->to_y = ty;
    d->to_room = to;
    d->next = rooms[from].doors;
    rooms[from].doors = d;
    rooms[from].door_count++;
  }

  // A door pair through the shared wall of two rooms standing side by side: cell
  // (x, y) in room a's wall, (x + dx, y + dy) in room b's, dx/dy the step from a to b.
  void Connect(int a, int b, int x, int y, int dx, int dy) {
    int code_a = dx > 0 ? TILE_DOOR_E : dx < 0 ? TILE_DOOR_W : dy > 0 ? TILE_DOOR_S : TILE_DOOR_N;
    int code_b = dx > 0 ? TILE_DOOR_W : dx < 0 ? TILE_DOOR_E : dy > 0 ? TILE_DOOR_N : TILE_DOOR_S;
    set_cell(x, y, code_a, a);
    set_cell(x + dx, y + dy, code_b, b);
    AddDoorRecord(a, x, y, x + dx, y + dy, b);
    AddDoorRecord(b, x + dx, y + dy, x, y, a);
  }

  // Puts the player's centre at world pixel (x, y) and enters the room there.
  void PlacePlayer(int x, int y) {
    player_x = x - 8;
    player_y = y - 12;
    current_room = room_at(player_x / 32, player_y / 32);
  }

  int CountShots(int kind = -1) {
    int n = 0;
    for (Shot* s = shots; s; s = s->next)
      if (!s->delete_me && (kind < 0 || s->type == kind)) n++;
    return n;
  }
  int CountGems(int room = -1) {
    int n = 0;
    for (Gem* g = gems; g; g = g->next)
      if (!g->delete_me && (room < 0 || g->room == room)) n++;
    return n;
  }
  int CountActive() {
    int n = 0;
    for (Monster* m = active_monsters; m; m = m->next_active) n++;
    return n;
  }

  // An 8-bit surface filled with one colour, freed by the fixture.
  SDL_Surface* Surface(int w, int h, int colour, int key = 255) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    SDL_Color grey[256];
    for (int j = 0; j < 256; j++) grey[j] = SDL_Color{(Uint8)j, (Uint8)j, (Uint8)j, 0};
    SDL_SetPalette(s, SDL_LOGPAL | SDL_PHYSPAL, grey, 0, 256);
    SDL_FillRect(s, nullptr, (Uint32)colour);
    if (key >= 0) SDL_SetColorKey(s, SDL_SRCCOLORKEY, (Uint32)key);
    own_surfaces.push_back(s);
    return s;
  }

  void Disown(SDL_Surface** p) {
    if (std::find(own_surfaces.begin(), own_surfaces.end(), *p) != own_surfaces.end()) *p = nullptr;
  }

  void ClearScreen(int v) {
    for (int y = 0; y < Screen->h; y++) memset(Pixel(0, y), v, Screen->w);
  }
  Uint8* Pixel(int x, int y) { return (Uint8*)Screen->pixels + y * Screen->pitch + x; }
  int CountIn(int x0, int y0, int w, int h, int colour) {
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++)
        if (x >= 0 && y >= 0 && x < Screen->w && y < Screen->h) n += *Pixel(x, y) == colour;
    return n;
  }
  int CountColour(int colour) { return CountIn(0, 0, Screen->w, Screen->h, colour); }

  std::vector<SDL_Surface*> own_surfaces;
};

#endif
