// Entity records and lists: monsters, shots, gems, the room gem lists, the grid of
// monster positions, the end-of-frame sweep and the release of a game's entities.
#include "demon.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gfx.h"
#include "mapgen.h"
#include "record.h"
#include "rng.h"
#include "state.h"

DemonState demon_state;
DemonImagesState demon_images_state;
DemonGemState demon_gem_state;

// An entity list lost its shape: stop with the failed condition, like the generator.
static void DemonAssert(const char* condition, const char* routine) {
  fprintf(stderr, "src\\demon:%s: Assertion '%s' failed.\n", routine, condition);
  fflush(stderr);
  abort();
}

static int GridIndex(int v) {
  int i = v / 1100;
  if (i < 0) return 0;
  if (i > 19) return 19;
  return i;
}

// Monster records and grid nodes are taken from blocks and freed only all together: a
// world holds ten thousand monsters and about as many grid nodes again, none freed
// before the game ends, and an allocation of its own would add a 16-byte header to
// every one (as large as a node). A block is not cleared when made: only the records
// taken are touched.
template <typename T, int N>
struct RecordBlocks {
  struct Block {
    Block* next;
    int used;
    T records[N];
  };
  Block* head;
  const char* what;

  T* Take() {
    if (!head || head->used == N) {
      Block* b = (Block*)malloc(sizeof(Block));
      if (!b) {
        fprintf(stderr, "vantorel: out of memory for %s\n", what);
        exit(1);
      }
      b->next = head;
      b->used = 0;
      head = b;
    }
    T* r = &head->records[head->used++];
    memset(r, 0, sizeof *r);
    return r;
  }
  void FreeAll() {
    while (head) {
      Block* next = head->next;
      free(head);
      head = next;
    }
  }
};
// The record allocators: monsters and their grid nodes in blocks freed all at once.
static struct DemonBlocksState {
  RecordBlocks<Monster, 512> monsters = {nullptr, "the monsters"};
  RecordBlocks<GridNode, 2048> grid = {nullptr, "the monster grid"};
} demon_blocks_state;
static RecordBlocks<Monster, 512>& monster_blocks = demon_blocks_state.monsters;
static RecordBlocks<GridNode, 2048>& grid_blocks = demon_blocks_state.grid;
// Crystals (a save may hold millions) come from blocks of their own, on boundaries
// that let a record's address give its number (demon.h). A record picked up goes on a
// list of free ones that the next crystal takes first.
static uint32_t& gem_blocks_made = demon_gem_state.gem_blocks_made;
static uint32_t& gem_block_used = demon_gem_state.gem_block_used;
static uint32_t& free_gems = demon_gem_state.free_gems;

// A new record, zeroed and unlinked; nullptr when every number is taken (more crystals
// than any game makes, and more than memory holds).
static Gem* NewGemRecord() {
  Gem* g;
  if (free_gems != GEM_NONE) {
    g = GemOfNumber(free_gems);
    free_gems = (uint32_t)g->next;
  } else {
    if (gem_blocks_made == 0 || gem_block_used == GEM_BLOCK_RECORDS) {
      if (gem_blocks_made == GEM_MAX_BLOCKS) return nullptr;
      void* b = nullptr;
      if (posix_memalign(&b, GEM_BLOCK_ALIGN, sizeof(GemBlock)) != 0) {
        fprintf(stderr, "vantorel: out of memory for the crystals\n");
        exit(1);
      }
      GemBlock* block = (GemBlock*)b;
      block->number = gem_blocks_made;
      gem_block_table[gem_blocks_made++] = block;
      gem_block_used = 0;
    }
    g = &gem_block_table[gem_blocks_made - 1]->records[gem_block_used++];
  }
  memset((void*)g, 0, sizeof *g);
  g->next = g->prv_in_room = GEM_NONE;
  g->nxt_in_room = GEM_NONE;
  return g;
}

static void FreeGemRecord(Gem* g) {
  g->next = free_gems;
  free_gems = GemNumber(g);
}

static void FreeGemBlocks() {
  for (uint32_t i = 0; i < gem_blocks_made; i++) {
    free(gem_block_table[i]);
    gem_block_table[i] = nullptr;
  }
  gem_blocks_made = gem_block_used = 0;
  free_gems = GEM_NONE;
}

Monster* NewMonsterRecord() { return monster_blocks.Take(); }

static void GridPush(int a, int b, Monster* m) {
  GridNode* n = grid_blocks.Take();
  n->monster = m;
  n->next = monster_grid[a][b];
  monster_grid[a][b] = n;
}

void GridInsert(Monster* m) {
  int a = GridIndex(m->x), b = GridIndex(m->y);
  int a2 = GridIndex(m->x - 320), b2 = GridIndex(m->y - 240);
  GridPush(a, b, m);
  if (a2 != a) GridPush(a2, b, m);
  if (b2 != b) GridPush(a, b2, m);
  if (a2 != a && b2 != b) GridPush(a2, b2, m);
}

GridNode* GridCell(int camera_x, int camera_y) {
  return monster_grid[GridIndex(camera_x)][GridIndex(camera_y)];
}

void ClearMonsterGrid() {
  grid_blocks.FreeAll();
  for (int a = 0; a < 20; a++)
    for (int b = 0; b < 20; b++) monster_grid[a][b] = nullptr;
}

void CreateGem(int x, int y, int room, int value) {
  int cx = CellOf(x), cy = CellOf(y);
  if (is_solid(tile_at(cx, cy))) return;
  if (room_at(cx, cy) != room) return;
  if (value == 0) return;
  // A room of its own is required for the room list; room_at already vouches for it
  // unless the cell lies in no room, which is solid.
  if (room < 0 || room >= MAX_ROOMS) return;
  Gem* g = NewGemRecord();
  if (!g) return;
  g->x = (int16_t)x;
  g->y = (int16_t)y;
  g->room = (unsigned)room & 0xfff;
  g->value = value;
  g->anim = (unsigned)(Rand() % 65536) & 3;  // drawn modulo 4: the two bits that count
  g->next = GemNumber(gems);
  gems = g;
  SetGemPrevInRoom(g, nullptr);
  SetGemNextInRoom(g, room_gems[room]);
  if (room_gems[room]) SetGemPrevInRoom(room_gems[room], g);
  room_gems[room] = g;
  gem_count += 1;
}

static void UnlinkGemFromRoom(Gem* g) {
  if (room_gems[g->room] == g) {
    room_gems[g->room] = GemNextInRoom(g);
    if (GemNextInRoom(g)) SetGemPrevInRoom(GemNextInRoom(g), nullptr);
  } else {
    if (GemPrevInRoom(g)) SetGemNextInRoom(GemPrevInRoom(g), GemNextInRoom(g));
    if (GemNextInRoom(g)) SetGemPrevInRoom(GemNextInRoom(g), GemPrevInRoom(g));
  }
}

void SweepEntities(int walk_gems) {
  // Shots. A beam riding on a carrier that goes now stays where it last was: its
  // link is turned on itself before the carrier's record is freed.
  for (Shot* s = shots; s; s = s->next)
    if (s->parent && s->parent != s && s->parent->delete_me && !s->delete_me) s->parent = s;
  Shot** sp = &shots;
  while (*sp) {
    Shot* s = *sp;
    if (s->delete_me) {
      *sp = s->next;
      free(s);
    } else {
      sp = &s->next;
    }
  }

  // Gems: the dead leave both lists (prev is the last living one before g).
  Gem* prev = nullptr;
  Gem* g = walk_gems ? gems : nullptr;
  while (g) {
    Gem* next = GemNext(g);
    if (g->delete_me) {
      if (prev && !((GemPrevInRoom(GemNext(prev)) != ((void*)0)) ||
                    (room_gems[GemNext(prev)->room] == GemNext(prev))))
        DemonAssert("(g->next->prv_in_room != ((void *)0)) || (room_gems[g->next->room] == g->next)",
                    "MoveEntities");
      UnlinkGemFromRoom(g);
      if (prev)
        prev->next = g->next;
      else
        gems = next;
      FreeGemRecord(g);
    } else {
      prev = g;
    }
    g = next;
  }

  // The active list loses its dead; the records stay in monsters.
  Monster** mp = &active_monsters;
  while (*mp) {
    Monster* m = *mp;
    if (m->delete_me)
      *mp = m->next_active;
    else
      mp = &m->next_active;
  }
  Monster* t = active_monsters;
  if (t) {
    if (!(t->delete_me == 0)) DemonAssert("t->delete_me == 0", "MoveEntities");
    for (t = t->next_active; t; t = t->next_active)
      if (!(!t->delete_me)) DemonAssert("!t->delete_me", "MoveEntities");
  }
}

void ReleaseEntities() {
  monster_blocks.FreeAll();  // every record of the list, dead or alive
  Shot* s = shots;
  while (s) {
    Shot* next = s->next;
    free(s);
    s = next;
  }
  FreeGemBlocks();  // every crystal record, lying or picked up
  monsters = nullptr;
  active_monsters = nullptr;
  shots = nullptr;
  gems = nullptr;
  for (int i = 0; i < MAX_ROOMS; i++) room_gems[i] = nullptr;
  // The grid only points at the records just freed: empty it with them.
  ClearMonsterGrid();
}

void ResetEntities() {
  ReleaseEntities();
  ResetState(demon_gem_state);
  ResetState(demon_state);
  ResetFinalWave();
}

void ReleaseEntityImages() {
  FreeImage(gem_image);
  FreeImage(reticle);
  FreeImage(inrange);
  FreeImage(hidden_marker);
  FreeImage(teleflash);
  for (int i = 0; i < 3; i++) FreeImage(star_images[i]);
  for (int i = 0; i < MONSTER_SHEETS; i++) FreeImage(monster_sprites[i]);
  ResetState(demon_images_state);
  ForgetEntityDrawImages();
}

// The entity record of the save: the counters, the living monsters and the crystals
// lying about, each by the saved fields of its table. Shots are not saved.
#define ENTITY_WRITE_SAVED(name) WriteInt(e->name);
#define ENTITY_WRITE_NOT_SAVED(name)
#define ENTITY_WRITE(type, name, saved, lo, hi, what) ENTITY_WRITE_##saved(name)
#define ENTITY_READ_SAVED(name) e.name = ReadInt();
#define ENTITY_READ_NOT_SAVED(name)
#define ENTITY_READ(type, name, saved, lo, hi, what) ENTITY_READ_##saved(name)

static void WriteMonster(const Monster* e) { MONSTER_FIELDS(ENTITY_WRITE) }
static void WriteGem(const Gem* e) { GEM_FIELDS(ENTITY_WRITE) }

// A monster and a crystal are made anew from their saved fields.
static void ReadMonster() {
  Monster e{};
  MONSTER_FIELDS(ENTITY_READ)
  SpawnMonster(e.x, e.y, e.room, e.type);
}

struct SavedGem {
  GEM_FIELDS(ENTITY_MEMBER)
};
static void ReadGem() {
  SavedGem e{};
  GEM_FIELDS(ENTITY_READ)
  CreateGem(e.x, e.y, e.room, e.value);
}

void WriteEntities() {
  WriteInt(monster_total);
  WriteInt(monsters_killed);
  int n = 0;
  for (Monster* m = monsters; m; m = m->next)
    if (!m->delete_me) n++;
  WriteInt(n);
  int written = 0;
  for (Monster* m = monsters; m; m = m->next) {
    if (m->delete_me) continue;
    WriteMonster(m);
    written++;
    if (written % 100 == 0) ShowSaving(2, (float)written / (float)n);
  }
  int count = 0;
  for (Gem* g = gems; g; g = GemNext(g))
    if (!g->delete_me) count++;
  WriteInt(count);
  written = 0;
  for (Gem* g = gems; g; g = GemNext(g)) {
    if (g->delete_me) continue;
    WriteGem(g);
    written++;
    if (written % 100 == 0) ShowSaving(3, (float)written / (float)count);
  }
}

// Each record goes to the front of its list, so the lists come back reversed. The
// save module has checked every record before this runs.
static void LoadingProgress(int i) {
  if (i % 10 == 9) ShowLoading(4, (float)i / (float)MAX_ROOMS);
}

void ReadEntities() {
  monster_total = ReadInt();
  monsters_killed = ReadInt();
  int n = ReadInt();
  for (int i = 0; i < n; i++) {
    ReadMonster();
    monster_total -= 1;  // the saved total already counts it
    if (i % 100 == 99) ShowLoading(2, (float)i / (float)n);
  }
  ShowLoading(2, 1.0f);
  int count = ReadInt();
  for (int i = 0; i < count; i++) {
    ReadGem();
    if (i % 100 == 99) ShowLoading(3, (float)i / (float)count);
  }
  ShowLoading(3, 1.0f);
  EnterVisitedRoomsMonsters(LoadingProgress);
  ShowLoading(4, 1.0f);
}
