// A small hand-made world for the entity tests: rooms with walls and floor, door pairs
// between them, on the base fixture's Screen and map with the state of a fresh program.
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
#include "test_game_fixture.h"
#include "test_world_fixture.h"
#include "player.h"
#include "rng.h"

class DemonWorld : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    circuit_radius = -1;
    SeedRandom(1);
  }

  void TearDown() override {
    // The module frees its own images; the fixture's surfaces are freed here.
    SDL_Surface** slots[] = {&reticle, &inrange, &hidden_marker, &teleflash, &gem_image,
                             &star_images[0], &star_images[1], &star_images[2]};
    for (SDL_Surface** p : slots) Disown(p);
    for (int i = 0; i < MONSTER_SHEETS; i++) Disown(&monster_sprites[i]);
    ReleaseEntities();  // monsters point at the fixture's sheets
    for (SDL_Surface* s : own_surfaces) SDL_FreeSurface(s);
    own_surfaces.clear();
    GameTest::TearDown();
  }

  // A room with walls all round and floor inside.
  void MakeRoom(int i, int x, int y, int w, int h, int kind = ROOM_NORMAL, int depth = 0) {
    MakeTestRoom(i, x, y, w, h, kind, 0, depth);
  }

  // A door pair through the shared wall of two rooms standing side by side: cell
  // (x, y) in room a's wall, (x + dx, y + dy) in room b's, dx/dy the step from a to b.
  void Connect(int a, int b, int x, int y, int dx, int dy) {
    int code_a = dx > 0 ? TILE_DOOR_E : dx < 0 ? TILE_DOOR_W : dy > 0 ? TILE_DOOR_S : TILE_DOOR_N;
    int code_b = dx > 0 ? TILE_DOOR_W : dx < 0 ? TILE_DOOR_E : dy > 0 ? TILE_DOOR_N : TILE_DOOR_S;
    set_cell(x, y, code_a, a);
    set_cell(x + dx, y + dy, code_b, b);
    AddDoor(a, x, y, x + dx, y + dy, b);
    AddDoor(b, x + dx, y + dy, x, y, a);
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
    for (Gem* g = gems; g; g = GemNext(g))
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

  std::vector<SDL_Surface*> own_surfaces;
};

#endif
