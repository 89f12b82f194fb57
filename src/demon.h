// Entities: monsters, shots and gems; world population, behaviour and volleys, the
// per-frame update and the drawing.
#ifndef VANTOREL_DEMON_H
#define VANTOREL_DEMON_H

#include <SDL.h>

#include "rules.h"

struct Door;

#define HEART_VALUE 31337
#define MONSTER_SHEETS 10  // kinds 0 and 9 share the first sheet

struct Monster {
  int x, y;          // centre
  int room;
  int max_hits;
  int hits;
  int resist;
  int type;          // monster kind 0..10
  SDL_Surface* sprite;
  int frame_x;
  int cost;
  int delay;
  int move_period;
  int timer;
  int active;
  int fire_period;
  float angle;
  int drop_min, drop_max;
  Monster* next;
  Monster* next_active;
  int delete_me;
  int hit_timer;
  Door* target_door;
};

struct Shot {
  float x, y;
  Monster* owner;
  Shot* parent;
  int room;
  float speed;
  float angle;
  int type;          // ShotKind
  int age;
  int sturdy;
  float saved_angle;
  int beam_start, beam_length;
  float turn;
  int shield_cost;
  Shot* next;
  int dying;
  int delete_me;
};

struct Gem {
  int x, y;          // centre
  int room;
  int anim;
  Gem* next;
  Gem* nxt_in_room;
  Gem* prv_in_room;
  int value;         // HEART_VALUE marks a heart
  int delete_me;
};

struct GridNode {
  Monster* monster;
  GridNode* next;
};

extern Monster* monsters;
extern Monster* active_monsters;
extern Shot* shots;
extern Gem* gems;
extern Gem* room_gems[MAX_ROOMS];
extern int gem_count;
extern int monster_total;
extern int monsters_killed;
extern int deepest_visit;
extern int spread_marks[MAX_ROOMS];
extern GridNode* monster_grid[20][20];
extern SDL_Surface* monster_sprites[MONSTER_SHEETS];

// Images of the entity drawing (the monster sheets and the three markers are loaded by
// LoadMonsterImages, the rest on first use).
extern SDL_Surface* reticle;
extern SDL_Surface* inrange;
extern SDL_Surface* hidden_marker;
extern SDL_Surface* teleflash;
extern SDL_Surface* gem_image;
extern SDL_Surface* star_images[3];  // star1 (shot kind 1), star2 (kind 3), star3 (kind 6)

// Sound clocks (PlatformTicks milliseconds). The volley clock is shared by every
// monster: a volley sounds only when the gap of the sound played last has passed.
extern Uint32 volley_sound_ms;
extern Uint32 volley_sound_gap;
extern Uint32 shield_sound_ms;
extern Uint32 hit_sound_ms;

// Lists and records.
void ReleaseEntities();
void ReleaseEntityImages();
void CreateGem(int x, int y, int room, int value);
void GridInsert(Monster* m);
GridNode* GridCell(int camera_x, int camera_y);
// Frees every grid node and empties the 400 cells.
void ClearMonsterGrid();
// The end-of-frame sweep (the last step of MoveEntities): frees dead shots and gems,
// takes dead monsters off the active list, and checks the lists.
void SweepEntities();
void WriteEntities();
void ReadEntities();

// Kinds and spawning.
void LoadMonsterImages();
Monster* SpawnMonster(int x, int y, int room, int kind);
Monster* SpawnRandomMonster(int x, int y, int room);
void PopulateWorld();
void ActivateMonster(Monster* m);
void TryActivate(Monster* m);
void EnterRoomMonsters(int room);
void SpreadActivation(int room);
// EnterRoomMonsters for every visited room in order (a continued game), with progress
// called after each room.
void EnterVisitedRoomsMonsters(void (*progress)(int room));
// p / 39 by integer steps, the same float (the streaks' form on the console).
float DivideBy39Bits(float p);
void ActivateRandomMonster();
void ScaleMonsters();
void CullMonsters(int n);
void FinalWaveMonsters();
void ConvertToFinalMonster(Monster* m);

// Behaviour and volleys.
void UpdateMonster(Monster* m);
void TryMoveMonster(Monster* m, int x, int y);
int CanChase(int room);
int CanEnterRoom(int room);
float AimAtPlayer(int x, int y);
int DistanceToPlayer(int x, int y);
Shot* SpawnShot(int x, int y, Monster* owner, int kind, float angle, float speed);
Shot* SpawnBeam(int x, int y, Monster* owner, float angle, int start, int length, float turn, int cost);
Shot* SpawnFreeBeam(int x, int y, float angle, int start, int length, float turn, int cost);
Shot* SpawnBossShot(int x, int y, int kind, float angle, float speed, int sturdy);
// Fires volley k (0..9) from m; returns the period a kind-10 monster takes next.
int FireVolley(Monster* m, int k);
void PlayShotSound(int k, int distance);
void ClearArtifactRoom(int room);

// The per-frame update.
void MoveEntities();
void UpdateShot(Shot* s);
void DropCrystal(int x, int y, int room, int value);
void HitMonster(Monster* m);
void HitMonsters(int x, int y, int radius, int power);
void CancelShots(int x, int y, int radius);
void GatherCrystals();

// Drawing.
void DrawEntities();
void DrawMonster(Monster* m);
void DrawShot(Shot* s);
void DrawGem(Gem* g);
void DrawHiddenMarker(int x, int y);

#endif
