// Entities: monsters, shots and gems; world population, behaviour and volleys, the
// per-frame update and the drawing.
#ifndef VANTOREL_DEMON_H
#define VANTOREL_DEMON_H

#include <SDL.h>
#include <stdint.h>

#include "record.h"
#include "rules.h"

struct Door;
struct Gem;
struct Monster;

#define HEART_VALUE 31337

// The entity records, one line a field: F(type, name, saved, lowest, highest, what the
// save check calls it). The SAVED lines, in order, are the record of the save file
// (five bytes each; lowest..highest is what a save may hold, and may use the fields
// above and SAVED_ROOMS, the rooms of the saved world). A saved monster or crystal is
// made anew from its record (SpawnMonster, CreateGem), so the rest starts over.
#define MONSTER_FIELDS(F)                                                          \
  F(int, x, SAVED, 0, MAP_PIXELS - 1, "a monster's x") /* centre */               \
  F(int, y, SAVED, 0, MAP_PIXELS - 1, "a monster's y")                            \
  F(int, room, SAVED, 0, SAVED_ROOMS - 1, "a monster's room")                     \
  F(int, max_hits, NOT_SAVED, 0, 0, "")                                           \
  F(int, hits, NOT_SAVED, 0, 0, "")                                               \
  F(int, resist, NOT_SAVED, 0, 0, "")                                             \
  F(int, type, SAVED, 0, MONSTER_KINDS - 1, "a monster's kind") /* 0..10 */       \
  F(SDL_Surface*, sprite, NOT_SAVED, 0, 0, "")                                    \
  F(int, frame_x, NOT_SAVED, 0, 0, "")                                            \
  F(int, cost, NOT_SAVED, 0, 0, "")                                               \
  F(int, delay, NOT_SAVED, 0, 0, "")                                              \
  F(int, move_period, NOT_SAVED, 0, 0, "")                                        \
  F(int, timer, NOT_SAVED, 0, 0, "")                                              \
  F(int, active, NOT_SAVED, 0, 0, "")                                             \
  F(int, fire_period, NOT_SAVED, 0, 0, "")                                        \
  F(float, angle, NOT_SAVED, 0, 0, "")                                            \
  F(int, drop_min, NOT_SAVED, 0, 0, "")                                           \
  F(int, drop_max, NOT_SAVED, 0, 0, "")                                           \
  F(Monster*, next, NOT_SAVED, 0, 0, "")                                          \
  F(Monster*, next_active, NOT_SAVED, 0, 0, "")                                   \
  F(int, delete_me, NOT_SAVED, 0, 0, "")                                          \
  F(int, hit_timer, NOT_SAVED, 0, 0, "")                                          \
  F(Door*, target_door, NOT_SAVED, 0, 0, "")

// The crystal's saved fields; its record (below) is laid out by hand, since a game may
// hold millions of them.
#define GEM_FIELDS(F)                                                              \
  F(int, x, SAVED, 0, MAP_PIXELS - 1, "a crystal's x") /* centre */               \
  F(int, y, SAVED, 0, MAP_PIXELS - 1, "a crystal's y")                            \
  F(int, room, SAVED, 0, SAVED_ROOMS - 1, "a crystal's room")                     \
  F(int, value, SAVED, 0, 0x7fffffff, "a crystal's value") /* HEART_VALUE: a heart */

// The records, and their layouts: a slot of five bytes for each saved line.
#define ENTITY_MEMBER(type, name, saved, lo, hi, what) type name;
#define MONSTER_SLOT(type, name, saved, lo, hi, what) RECORD_SLOT_##saved(MONSTER_SLOT_, name)
#define GEM_SLOT(type, name, saved, lo, hi, what) RECORD_SLOT_##saved(GEM_SLOT_, name)

struct Monster {
  MONSTER_FIELDS(ENTITY_MEMBER)
};
// A crystal or a heart lying in a room: 20 bytes. x and y fit 16 bits (a crystal lies on
// an open cell of the map, whose cells are below MAP_PIXELS / 32), room 12 bits (below
// MAX_ROOMS), and anim is only ever drawn modulo 4, which two bits keep as they count on.
// The lists link records by their numbers (GEM_NONE: no record): `next` is the list
// `gems`, `nxt_in_room`/`prv_in_room` the list of the room; reach them through the
// accessors below.
struct __attribute__((packed, aligned(4))) Gem {
  int16_t x, y;  // centre
  int32_t value;  // HEART_VALUE: a heart
  uint64_t next : 26, prv_in_room : 26, room : 12;
  uint32_t nxt_in_room : 26, anim : 2, delete_me : 1;
};
static_assert(sizeof(Gem) == 20, "a crystal's record is 20 bytes");
static_assert(MAP_PIXELS <= 32767 && MAX_ROOMS <= 4096, "a crystal's fields hold the map's positions and rooms");

// Crystal records come in blocks of GEM_BLOCK_RECORDS, each block on a boundary of
// GEM_BLOCK_ALIGN bytes (so that a record's block, and with it the record's number, is
// found from its address); a record's number is its block's number times
// GEM_BLOCK_RECORDS plus its place in the block. Records never move.
enum : uint32_t {
  GEM_BLOCK_SHIFT = 14,
  GEM_BLOCK_RECORDS = 1u << GEM_BLOCK_SHIFT,
  GEM_NONE = (1u << 26) - 1,
  GEM_MAX_BLOCKS = GEM_NONE >> GEM_BLOCK_SHIFT,  // numbers up to GEM_NONE - 1
};
constexpr uintptr_t GEM_BLOCK_ALIGN = (uintptr_t)1 << 19;
struct GemBlock {
  uint32_t number;
  Gem records[GEM_BLOCK_RECORDS];
};
static_assert(sizeof(GemBlock) <= GEM_BLOCK_ALIGN, "a crystal block fits its boundary");
// The crystals' lists and the blocks their records live in (demon.cpp), reset by value
// by ResetEntities once ReleaseEntities has freed the blocks.
struct DemonGemState {
  Gem* gems = nullptr;                 // every crystal lying, newest first
  Gem* room_gems[MAX_ROOMS] = {};      // each room's crystals
  int gem_count = 0;
  GemBlock* gem_block_table[GEM_MAX_BLOCKS] = {};
  uint32_t gem_blocks_made = 0, gem_block_used = 0;
  uint32_t free_gems = GEM_NONE;       // picked-up records, taken first by the next crystal
  int gems_taken = 0;                  // a crystal was picked up since the last sweep
};
extern DemonGemState demon_gem_state;
inline GemBlock* (&gem_block_table)[GEM_MAX_BLOCKS] = demon_gem_state.gem_block_table;

inline Gem* GemOfNumber(uint32_t n) {
  return n == GEM_NONE ? nullptr : &gem_block_table[n >> GEM_BLOCK_SHIFT]->records[n & (GEM_BLOCK_RECORDS - 1)];
}
inline uint32_t GemNumber(const Gem* g) {
  if (!g) return GEM_NONE;
  const GemBlock* b = (const GemBlock*)((uintptr_t)g & ~(GEM_BLOCK_ALIGN - 1));
  return b->number << GEM_BLOCK_SHIFT | (uint32_t)(g - b->records);
}
// The links of the crystal lists. Walkers and the code that relinks go through these.
inline Gem* GemNext(const Gem* g) { return GemOfNumber(g->next); }
inline Gem* GemNextInRoom(const Gem* g) { return GemOfNumber(g->nxt_in_room); }
inline Gem* GemPrevInRoom(const Gem* g) { return GemOfNumber((uint32_t)g->prv_in_room); }
inline void SetGemNextInRoom(Gem* g, Gem* next) { g->nxt_in_room = GemNumber(next); }
inline void SetGemPrevInRoom(Gem* g, Gem* prev) { g->prv_in_room = GemNumber(prev); }
enum MonsterSlot { MONSTER_FIELDS(MONSTER_SLOT) MONSTER_SLOTS };
enum GemSlot { GEM_FIELDS(GEM_SLOT) GEM_SLOTS };
#define MONSTER_RECORD_BYTES (MONSTER_SLOTS * SAVED_INT_BYTES)
#define GEM_RECORD_BYTES (GEM_SLOTS * SAVED_INT_BYTES)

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

struct GridNode {
  Monster* monster;
  GridNode* next;
};

inline Gem*& gems = demon_gem_state.gems;
inline Gem* (&room_gems)[MAX_ROOMS] = demon_gem_state.room_gems;
inline int& gem_count = demon_gem_state.gem_count;

// The module's state: the monster and shot lists and the counters of a game, reset by
// value by ResetEntities once ReleaseEntities has freed the records.
struct DemonState {
  Monster* monsters = nullptr;
  Monster* active_monsters = nullptr;
  Shot* shots = nullptr;
  int monster_total = 0;
  int monsters_killed = 0;
  int deepest_visit = 0;
  int spread_marks[MAX_ROOMS] = {};
  GridNode* monster_grid[20][20] = {};
  // Sound clocks (PlatformTicks milliseconds). The volley clock is shared by every
  // monster: a volley sounds only when the gap of the sound played last has passed.
  Uint32 volley_sound_ms = 0;
  Uint32 volley_sound_gap = 150;
  Uint32 shield_sound_ms = 0;
  Uint32 hit_sound_ms = 0;
};
extern DemonState demon_state;
inline Monster*& monsters = demon_state.monsters;
inline Monster*& active_monsters = demon_state.active_monsters;
inline Shot*& shots = demon_state.shots;
inline int& monster_total = demon_state.monster_total;
inline int& monsters_killed = demon_state.monsters_killed;
inline int& deepest_visit = demon_state.deepest_visit;
inline int (&spread_marks)[MAX_ROOMS] = demon_state.spread_marks;
inline GridNode* (&monster_grid)[20][20] = demon_state.monster_grid;
inline Uint32& volley_sound_ms = demon_state.volley_sound_ms;
inline Uint32& volley_sound_gap = demon_state.volley_sound_gap;
inline Uint32& shield_sound_ms = demon_state.shield_sound_ms;
inline Uint32& hit_sound_ms = demon_state.hit_sound_ms;

// Images of the entity drawing (the monster sheets and the three markers are loaded by
// LoadMonsterImages, the rest on first use), kept from game to game and freed by
// ReleaseEntityImages.
struct DemonImagesState {
  SDL_Surface* monster_sprites[MONSTER_SHEETS] = {};
  SDL_Surface* reticle = nullptr;
  SDL_Surface* inrange = nullptr;
  SDL_Surface* hidden_marker = nullptr;
  SDL_Surface* teleflash = nullptr;
  SDL_Surface* gem_image = nullptr;
  SDL_Surface* star_images[3] = {};  // star1 (shot kind 1), star2 (kind 3), star3 (kind 6)
};
extern DemonImagesState demon_images_state;
inline SDL_Surface* (&monster_sprites)[MONSTER_SHEETS] = demon_images_state.monster_sprites;
inline SDL_Surface*& reticle = demon_images_state.reticle;
inline SDL_Surface*& inrange = demon_images_state.inrange;
inline SDL_Surface*& hidden_marker = demon_images_state.hidden_marker;
inline SDL_Surface*& teleflash = demon_images_state.teleflash;
inline SDL_Surface*& gem_image = demon_images_state.gem_image;
inline SDL_Surface* (&star_images)[3] = demon_images_state.star_images;

// Lists and records.
// A zeroed monster record, not yet on any list. Records come from blocks and are freed
// all together by ReleaseEntities (dead monsters stay on the full list until then).
Monster* NewMonsterRecord();
void ReleaseEntities();
// The entity module as at program start, its images apart: no records, the counters,
// activation marks and sound clocks at their first values.
void ResetEntities();
// Frees every entity image; the next use loads them again.
void ReleaseEntityImages();
// Forgets which drawing images were tried and what was learnt from them.
void ForgetEntityDrawImages();
void CreateGem(int x, int y, int room, int value);
void GridInsert(Monster* m);
GridNode* GridCell(int camera_x, int camera_y);
// Frees every grid node and empties the 400 cells.
void ClearMonsterGrid();
// The end-of-frame sweep (the last step of MoveEntities): frees dead shots and gems,
// takes dead monsters off the active list, and checks the lists. MoveEntities walks the
// gems only when one was picked up since its last sweep (walk_gems 0 otherwise): a game
// can leave millions lying about.
void SweepEntities(int walk_gems = 1);
void WriteEntities();
void ReadEntities();

// Kinds and spawning.
void LoadMonsterImages();
Monster* SpawnMonster(int x, int y, int room, int kind);
Monster* SpawnRandomMonster(int x, int y, int room);
// The monsters of a new world, and those of a saved one (its entity record, the
// monsters strengthened for the bosses already beaten).
void PopulateWorld();
void LoadPopulation();
void ActivateMonster(Monster* m);
void TryActivate(Monster* m);
void EnterRoomMonsters(int room);
void SpreadActivation(int room);
// EnterRoomMonsters for every visited room in order (a continued game), with progress
// called after each room.
void EnterVisitedRoomsMonsters(void (*progress)(int room));
void ActivateRandomMonster();
void ScaleMonsters();
void CullMonsters(int n);
void FinalWaveMonsters();
void ConvertToFinalMonster(Monster* m);
// Forgets the rooms the final wave may go to (worked out again on first need).
void ResetFinalWave();

// Behaviour and volleys.
void UpdateMonster(Monster* m);
void TryMoveMonster(Monster* m, int x, int y);
int CanChase(int room);
int CanEnterRoom(int room);
float AimAtPlayer(int x, int y);
int DistanceToPlayer(int x, int y);
// The largest squared distance whose root (as DistanceToPlayer takes it) is at most d:
// the root grows with its argument, so comparing squares with it is the same test.
int SquaredReach(int d);
Shot* SpawnShot(int x, int y, Monster* owner, int kind, float angle, float speed);
Shot* SpawnBeam(int x, int y, Monster* owner, float angle, int start, int length, float turn, int cost);
Shot* SpawnFreeBeam(int x, int y, float angle, int start, int length, float turn, int cost);
Shot* SpawnBossShot(int x, int y, int kind, float angle, float speed, int sturdy);
// Fires the volley of kind k from m; returns the period a monster that
// fires any volley (the final wave) takes next.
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
