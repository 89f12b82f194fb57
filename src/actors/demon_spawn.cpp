// Monster kinds, world population, activation, and the population changes of the boss
// fights (scaling, culls, the final wave).
#include <assert.h>
#include <stdlib.h>

#include <vector>

#include "assets.h"
#include "boss.h"
#include "demon.h"
#include "gfx.h"
#include "mapgen.h"
#include "player.h"
#include "rng.h"
#include "state.h"

// Random picks of a spot for a new monster in a room known to hold one. The rarest
// spot (one 2x2 patch in a corner of the largest hall) is hit once in some 700 picks,
// so giving up here only makes the end certain.
#define SPOT_TRIES 1000000
// Random picks of a room for a final-wave monster. One fitting room among 3000 is
// found within this many picks except with odds of about e^-300; past them the first
// fitting room in index order is taken.
#define FINAL_ROOM_PICKS 1000000

// Rooms a final-wave monster may be sent to; built for each world on first need.
struct DemonSpawnState {
  int final_rooms[MAX_ROOMS] = {};
  int final_room_count = -1;
};
static DemonSpawnState demon_spawn_state;
static int (&final_rooms)[MAX_ROOMS] = demon_spawn_state.final_rooms;
static int& final_room_count = demon_spawn_state.final_room_count;

void LoadMonsterImages() {
  // Kept from one game to the next; only missing ones are (re)tried.
  for (int i = 0; i < MONSTER_SHEETS; i++)
    if (!monster_sprites[i]) monster_sprites[i] = LoadImage(kMonsterSheets[i].file, 255);
  if (!reticle) reticle = LoadImage(DAT_I_RETICLE, 255);
  if (!inrange) inrange = LoadImage(DAT_I_INRANGE, 255);
  if (!hidden_marker) hidden_marker = LoadImage(DAT_I_HIDDEN_MONSTER, 255);
}

static Room* RoomOf(int r) { return (r >= 0 && r < MAX_ROOMS) ? &rooms[r] : nullptr; }

// A random starting column of the sheet; the draw is made even without a sheet so that
// the random sequence does not depend on the art.
static int RandomFrame(SDL_Surface* sheet, int max_hits) {
  int r = Rand();
  if (!sheet || max_hits <= 0) return 0;
  int f = sheet->h / max_hits;
  if (f <= 0 || sheet->w / f <= 0) return 0;
  return f * (r % (sheet->w / f));
}

Monster* SpawnMonster(int x, int y, int room, int kind) {
  if (kind < 0 || kind >= MONSTER_KINDS) kind = 0;
  Monster* m = NewMonsterRecord();
  m->x = x;
  m->y = y;
  m->room = room;
  Room* rm = RoomOf(room);
  if (rm) rm->enemy_count += 1;
  m->timer = Rand() % 65536;
  m->type = kind;
  m->target_door = nullptr;

  const MonsterKind& k = kMonsterKinds[kind];
  m->sprite = monster_sprites[k.sheet];
  m->max_hits = k.max_hits;
  m->resist = k.resist;
  if (k.resist_per_depth) m->resist = k.resist * (rm ? rm->depth : 0);
  m->move_period = k.move_period;
  m->fire_period = k.fire_period;
  m->drop_min = k.drop_min;
  m->drop_max = k.drop_max;
  m->cost = k.cost;
  m->angle = 0;

  if (wuss_mode) {
    m->resist = (4 * m->resist) / 5;
    m->fire_period = m->fire_period + m->fire_period / 2;
    m->move_period = 2 * m->move_period;
  }
  if (rm && rm->kind == ROOM_WEAPON) {
    m->resist = 3 * m->resist / 2;
    if (m->resist > 1500) m->resist = 1500;
    m->fire_period -= 1;
  }
  m->frame_x = RandomFrame(m->sprite, m->max_hits);

  m->next = monsters;
  monsters = m;
  GridInsert(m);
  monster_total += 1;
  return m;
}

Monster* SpawnRandomMonster(int x, int y, int room) {
  Room* rm = RoomOf(room);
  int d = rm ? rm->depth : 0;
  if (d < 0) d = 0;
  int k = Rand() % (d / SPAWN_BAND + 1);
  if (rm && rm->kind == ROOM_WEAPON) k += Rand() % WEAPON_ROOM_STEPS;
  if (k >= DEPTH_KINDS) k = DEPTH_KINDS - SPAWN_STAND_INS + Rand() % SPAWN_STAND_INS;
  for (int c = DEPTH_KINDS; c < MONSTER_KINDS; c++) {
    const MonsterKind& rare = kMonsterKinds[c];
    if (rare.spawn == SPAWN_BY_CHANCE && d >= rare.spawn_depth && Rand() % rare.spawn_odds == 0) k = c;
  }
  return SpawnMonster(x, y, room, k);
}

// Whether the inside of a room holds a 2x2 patch of free cells, the only kind of spot
// the picking below can find.
static int HasMonsterSpot(const Room& rm) {
  for (int cy = rm.y + 1; cy < rm.y + rm.h - 2; cy++)
    for (int cx = rm.x + 1; cx < rm.x + rm.w - 2; cx++)
      if (!is_solid(tile_at(cx, cy)) && !is_solid(tile_at(cx + 1, cy)) &&
          !is_solid(tile_at(cx, cy + 1)) && !is_solid(tile_at(cx + 1, cy + 1)))
        return 1;
  return 0;
}

// Fills room r with monsters worth its budget; a room without a free spot stays empty.
// Every room with an inside takes its budget draw, also when nothing will stand in it,
// so the rooms after it are filled alike.
static void PopulateRoom(int r) {
  Room& rm = rooms[r];
  int W = rm.w - 2, H = rm.h - 2;
  if (W <= 0 || H <= 0) return;  // no inside: not a room
  int budget = Rand() % (W * H / 4 + 1);
  switch (rm.kind) {
    case ROOM_BOSS: return;
    case ROOM_ARTIFACT: budget = budget + (W * H + budget) / 2; break;
    case ROOM_WEAPON: budget = 50; break;
    default: break;
  }
  // Without a spot (a room one cell across has none) the picking could never end.
  if (budget <= 0 || !HasMonsterSpot(rm)) return;
  while (budget > 0) {
    int gx = 0, gy = 0, found = 0;
    for (int t = 0; t < SPOT_TRIES && !found; t++) {
      gx = CellStart(rm.x + 1) + Rand() % (CellStart(W) - 63);
      gy = CellStart(rm.y + 1) + Rand() % (CellStart(H) - 63);
      found = !is_solid(tile_at(CellOf(gx + 16), CellOf(gy + 16))) &&
              !is_solid(tile_at(CellOf(gx + 48), CellOf(gy + 16))) &&
              !is_solid(tile_at(CellOf(gx + 16), CellOf(gy + 48))) &&
              !is_solid(tile_at(CellOf(gx + 48), CellOf(gy + 48)));
    }
    if (!found) return;
    Monster* m = SpawnRandomMonster(gx + 32, gy + 32, r);
    budget -= m->cost;
  }
}

// Counters, grid and marks of a world about to be filled.
static void StartPopulation() {
  deepest_visit = 0;
  LoadMonsterImages();
  ClearMonsterGrid();
  gem_count = 0;
  monsters_killed = 0;
  monster_total = 0;
  for (int i = 0; i < MAX_ROOMS; i++) spread_marks[i] = 0;
  ResetFinalWave();
}

void LoadPopulation() {
  StartPopulation();
  ReadEntities();
  if (boss_progress > 0) ScaleMonsters();
}

void PopulateWorld() {
  StartPopulation();
  for (int r = 1; r < MAX_ROOMS; r++) {
    PopulateRoom(r);
    if (r % 100 == 99) ShowLoading(2, (float)r / (float)MAX_ROOMS);
  }
}

// ---------------------------------------------------------------- activation

void ActivateMonster(Monster* m) {
  if (m->active) return;
  assert(deepest_visit >= 0);  // the unlock rule counts from depth 0
  int k = m->type >= 0 && m->type < MONSTER_KINDS ? m->type : 0;
  if (deepest_visit < kMonsterKinds[k].unlock_depth) return;
  m->next_active = active_monsters;
  active_monsters = m;
  m->active = 1;
}

void TryActivate(Monster* m) {
  Room* rm = RoomOf(m->room);
  if (rm && (rm->kind == ROOM_BOSS || rm->kind == ROOM_ARTIFACT)) return;
  ActivateMonster(m);
}

// Room entry and its spread draw once for every monster of the world list, in list order,
// whatever room it is in. The draws that decide nothing are skipped in bulk: an index of
// the list by room (each monster with its place in the list) tells which draws belong to
// the room at hand. The index holds while no monster is added, removed or moves to
// another room, which none of the activation does.
namespace {
struct ActivationIndex {
  std::vector<int> start;      // per room, first entry in `order`; MAX_ROOMS + 1 of them
  std::vector<Monster*> order;  // monsters grouped by room, in list order within a room
  std::vector<int> place;       // each one's position in the world list
  long length = 0;              // monsters in the world list
  int users = 0;                // open batches
  // Far draws, for a batch that spreads into more than one room: the first spread walks
  // the list, the second makes these and every spread then reaches its own draws.
  int spreads = 0;
  bool reaching = false;
  std::vector<RandomReach> marks;  // reach of the draw at place k * REACH_EVERY
  RandomLeap leap;                 // the whole list's draws
};
ActivationIndex demon_spawn_scratch;
ActivationIndex& act = demon_spawn_scratch;
// Places between two marks: a draw is reached in at most this many steps from one.
const long REACH_EVERY = 32;

void BuildActivationIndex() {
  act.start.assign(MAX_ROOMS + 2, 0);
  long n = 0;
  for (Monster* m = monsters; m; m = m->next, n++)
    if (m->room >= 0 && m->room < MAX_ROOMS) act.start[m->room + 2]++;
  for (int r = 0; r < MAX_ROOMS; r++) act.start[r + 2] += act.start[r + 1];
  act.order.resize(act.start[MAX_ROOMS + 1]);
  act.place.resize(act.order.size());
  long k = 0;
  for (Monster* m = monsters; m; m = m->next, k++) {
    if (m->room < 0 || m->room >= MAX_ROOMS) continue;
    int at = act.start[m->room + 1]++;
    act.order[at] = m;
    act.place[at] = (int)k;
  }
  act.length = n;
  act.spreads = 0;
  act.reaching = false;
}

// One walk of the reaches: a mark at every REACH_EVERY-th place's draw, and the leap over
// the whole list on the way.
void MakeReaches() {
  act.marks.clear();
  RandomReach r = ReachStart();
  bool leapt = false;
  for (long p = 0; p < act.length; p += REACH_EVERY) {
    long n = 31 + p;  // the draw at place p is word 31 + p
    if (!leapt && act.length <= n) {
      while (r.n < act.length) ReachStep(r);
      MakeLeap(act.leap, r);
      leapt = true;
    }
    while (r.n < n) ReachStep(r);
    act.marks.push_back(r);
  }
  if (!leapt) {
    while (r.n < act.length) ReachStep(r);
    MakeLeap(act.leap, r);
  }
  act.reaching = true;
}

bool Reaching() {
  if (!RandomStateIsRegular(random_state)) return false;
  if (!act.reaching && act.spreads++ > 0) MakeReaches();
  return act.reaching;
}

// Room r's spread draws without the ones between: each from the nearest mark before it,
// then the state after the whole list.
void SpreadReached(int r) {
  const RandomState s = GetRandomState();
  const RandomWords words = OldestFirst(s);
  RandomReach reach;
  long at = -1;
  for (int i = act.start[r]; i < act.start[r + 1]; i++) {
    long p = act.place[i];
    if (at < 0 || p - at > REACH_EVERY) {
      reach = act.marks[p / REACH_EVERY];
      at = p / REACH_EVERY * REACH_EVERY;
    }
    for (; at < p; at++) ReachStep(reach);
    int draw = (int)(RandomWordAt(words, reach) >> 1);
    Monster* m = act.order[i];
    if (m->delete_me || draw % 4 != 0 || m->active) continue;
    TryActivate(m);
  }
  SetRandomState(LeapFrom(s, act.leap));
}

struct ActivationBatch {
  ActivationBatch() {
    if (act.users++ == 0) BuildActivationIndex();
  }
  ~ActivationBatch() { act.users--; }
};

void SpreadIndexed(int r) {
  Room* rm = RoomOf(r);
  if (!rm || spread_marks[r]) return;
  spread_marks[r] = 1;
  if (Reaching()) {
    SpreadReached(r);
  } else {
    long drawn = 0;
    for (int i = act.start[r]; i < act.start[r + 1]; i++) {
      Monster* m = act.order[i];
      SkipRandom(act.place[i] - drawn);
      int draw = Rand();
      drawn = act.place[i] + 1;
      if (m->delete_me || draw % 4 != 0 || m->active) continue;
      TryActivate(m);
    }
    SkipRandom(act.length - drawn);
  }
  for (Door* d = rm->doors; d; d = d->next)
    if (Rand() % 3 == 0) SpreadIndexed(d->to_room);
}

void EnterRoomIndexed(int r) {
  Room* rm = RoomOf(r);
  if (!rm) return;
  if (rm->depth > deepest_visit) deepest_visit = rm->depth;
  for (int i = act.start[r]; i < act.start[r + 1]; i++) {
    Monster* m = act.order[i];
    if (m->delete_me || m->active) continue;
    ActivateMonster(m);
    // The warp-in of an artifact room's guardians, locked kinds included.
    if (rm->kind == ROOM_ARTIFACT) m->delay = 50 + Rand() % 1500;
  }
  for (Door* d = rm->doors; d; d = d->next) {
    int even = (Rand() & 1) == 0;
    Room* to = RoomOf(d->to_room);
    if (even && to && to->kind != ROOM_BOSS && to->kind != ROOM_ARTIFACT)
      SpreadIndexed(d->to_room);
  }
}
}  // namespace

void EnterRoomMonsters(int r) {
  ActivationBatch batch;
  EnterRoomIndexed(r);
}

void SpreadActivation(int r) {
  ActivationBatch batch;
  SpreadIndexed(r);
}

void EnterVisitedRoomsMonsters(void (*progress)(int room)) {
  ActivationBatch batch;
  for (int i = 0; i < MAX_ROOMS; i++) {
    if (rooms[i].visited) EnterRoomIndexed(i);
    if (progress) progress(i);
  }
}

// Picks by index over every candidate, so a world of any size is covered without a
// bounded collection.
void ActivateRandomMonster() {
  int count = 0;
  for (Monster* m = monsters; m; m = m->next)
    if (!m->delete_me && !m->active) count++;
  if (count == 0) return;
  int pick = Rand() % count;
  for (Monster* m = monsters; m; m = m->next) {
    if (m->delete_me || m->active) continue;
    if (pick-- == 0) {
      TryActivate(m);
      return;
    }
  }
}

// ---------------------------------------------------------------- boss-fight changes

void ScaleMonsters() {
  int n = boss_progress;
  float a = (float)(1.0 + n / 3.0);
  float b = (float)(1.0 + 2.0 * n / 3.0);
  for (Monster* m = monsters; m; m = m->next) {
    if (m->delete_me || m->type == MONSTER_FINAL_WAVE) continue;
    if (m->resist < 750)
      m->resist = (int)(a * m->resist);
    else if (m->resist <= 1499)
      m->resist = 1500;
    m->fire_period = (int)(m->fire_period / b) + 1;
    m->move_period = (int)(m->move_period / b) + 1;
    m->drop_min = (int)(a * m->drop_min);
    m->drop_max = (int)(a * m->drop_max);
  }
}

// Dies without drops or sound, counted as killed.
static void DieQuietly(Monster* m) {
  m->delete_me = 1;
  monsters_killed += 1;
  m->hit_timer = 0;
  Room* rm = RoomOf(m->room);
  if (rm) rm->enemy_count -= 1;
  assert(!rm || rm->enemy_count >= 0);  // a room counts each of its living monsters
}

void CullMonsters(int n) {
  if (n <= 0) return;
  int c = 0;
  for (Monster* m = monsters; m; m = m->next) {
    if (m->delete_me) continue;
    Room* rm = RoomOf(m->room);
    if (!rm || rm->kind != ROOM_NORMAL) continue;
    if (c % n == n - 1) DieQuietly(m);
    c += 1;
  }
}

void FinalWaveMonsters() {
  int c = 0;
  for (Monster* m = monsters; m; m = m->next) {
    if (m->delete_me) continue;
    if (c % 5 == 4)
      ConvertToFinalMonster(m);
    else
      DieQuietly(m);
    c += 1;
  }
  // An artifact room left before its guardians fell keeps its doors sealed, and the wave
  // has just taken its last guardians without the kill that opens them: open them, or a
  // player who walks in is shut in for good.
  for (int r = 0; r < MAX_ROOMS; r++)
    if (rooms[r].kind == ROOM_ARTIFACT) UnsealRoomDoors(r);
}

void ResetFinalWave() { ResetState(demon_spawn_state); }

static int FinalRoomFits(int r) { return rooms[r].enemy_count <= 3 && rooms[r].visited; }

void ConvertToFinalMonster(Monster* m) {
  if (final_room_count < 0) {
    final_room_count = 0;
    for (int r = 0; r < MAX_ROOMS; r++)
      if (rooms[r].kind == ROOM_NORMAL || rooms[r].kind == ROOM_CLEARED)
        final_rooms[final_room_count++] = r;
  }
  int first_fit = -1;
  for (int i = 0; i < final_room_count && first_fit < 0; i++)
    if (FinalRoomFits(final_rooms[i])) first_fit = final_rooms[i];
  if (first_fit < 0) {
    // No visited room has space left: this one leaves the fight.
    DieQuietly(m);
    return;
  }
  // A room drawn at random among all candidates until one fits.
  int target = -1;
  for (int t = 0; t < FINAL_ROOM_PICKS && target < 0; t++) {
    int r = final_rooms[Rand() % final_room_count];
    if (FinalRoomFits(r)) target = r;
  }
  if (target < 0) target = first_fit;
  Room& to = rooms[target];
  m->x = RoomCentreX(to);
  m->y = RoomCentreY(to);
  Room* from = RoomOf(m->room);
  if (from) from->enemy_count -= 1;
  assert(!from || from->enemy_count >= 0);
  to.enemy_count += 1;
  m->room = target;
  m->target_door = nullptr;  // a door it was walking to belongs to the room it left
  const MonsterKind& k = kMonsterKinds[MONSTER_FINAL_WAVE];
  m->max_hits = k.max_hits;
  m->resist = k.resist;
  m->move_period = k.move_period;
  m->sprite = monster_sprites[k.sheet];
  m->fire_period = 1 + Rand() % k.fire_period;  // a first period of 1 up to its own
  m->drop_min = k.drop_min;
  m->drop_max = k.drop_max;
  m->cost = k.cost;
  m->type = MONSTER_FINAL_WAVE;
  ActivateMonster(m);
}
