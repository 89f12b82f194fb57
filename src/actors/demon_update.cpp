// The per-frame step of the entities: gem pickup, monsters, the flight of shots and
// their hits on the player and the shield, beams; drops, circuit hits, cancelling
// shots and the crystal device's gathering.
#include <limits.h>
#include <assert.h>
#include <math.h>
#include <stdlib.h>

#include "assets.h"
#include "audio.h"
#include "boss.h"
#include "demon.h"
#include "bitmath.h"
#include "gfx.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "rng.h"

// Advances gems, monsters and shots by one frame and holds the rules for damage, drops and
// gathering. MoveEntities drives the frame: pickup first, then the active monsters, then the
// shots, then the sweep. UpdateShot hands a shot that isn't dying to Flight, which moves it, tests
// the walls and ends in BeamRules for beams or HitTest for the rest. Entities are marked through
// delete_me or dying instead of being freed in the middle of a list walk. A hit on the player only
// starts hurt_timer; ResolveHurt in the player code takes the hit point later.
static const double PI = 3.14159265358979323846;


// Bounds on the few loops whose end depends on geometry.
#define REFLECT_STEPS 256
// BeamRay advances 2 pixels a step, so this caps a ray at 40000 pixels.
#define RAY_STEPS 20000

// Gives null for a number outside the room table, so callers test the result before using it.
static Room* RoomOf(int r) { return (r >= 0 && r < MAX_ROOMS) ? &rooms[r] : nullptr; }

// The cell of a shot's position.
static inline int CellOf(float v) { return CellOfFloat(v); }  // (int)(v / CELL), CELL = 32

// Starts the dying count that UpdateShot carries on; from here the shot no longer flies or hits.
static inline void Burst(Shot* s) { s->dying = 1; }

// Drops either the crystals or, rarely, a heart in their place. The heart's chance in 1000 grows
// with the logarithm of the value: 100 gives (int)4.6 = 4, so 2 + 4 / 4 = 3, or 8 when the player
// is down to one hit point.
void DropCrystal(int x, int y, int room, int value) {
  // ResolveHurt can pass an amount of 0, and the logarithm below needs a positive value.
  if (value <= 0) return;
  int r = Rand() % 1000;
  int L = (int)log((double)value);
  if (r < 2 + L / 4 + (hp == 1 ? 5 : 0))
    CreateGem(x, y, room, HEART_VALUE);
  else
    CreateGem(x, y, room, value);
}

void HitMonster(Monster* m) {
  // A hit in progress must not restart, or hit_timer would be set back to 1 by every further blow.
  if (m->hit_timer > 0 || m->delay > 0 || m->delete_me) return;
  Uint32 now = PlatformTicks();
  // One blast can strike several monsters in the same frame; the 100 ms gap keeps their sounds
  // from piling up.
  if (now - hit_sound_ms > 100) {
    PlaySound(DAT_A_ENEMYHIT, 128, DistanceToPlayer(m->x, m->y));
    hit_sound_ms = now;
  }
  m->hit_timer = 1;
}

void HitMonsters(int x, int y, int radius, int power) {
  int room = room_at(CellOf(x), CellOf(y));
  for (Monster* m = active_monsters; m; m = m->next_active) {
    int dx = m->x - x, dy = m->y - y;
    int d = FastRoot(dx * dx + dy * dy);
    // The radius is exclusive, and a monster whose resist equals the power is still hit. The room
    // test keeps a blast from reaching through a wall into the next room.
    if (d < radius && m->resist <= power && m->room == room) HitMonster(m);
  }
}

void CancelShots(int x, int y, int radius) {
  for (Shot* s = shots; s; s = s->next) {
    // AnimateBlast calls this frame after frame with a growing radius, so a shot already dying
    // must be skipped or its count would start again each time.
    if (s->delete_me || s->dying || s->sturdy) continue;
    int dx = (int)(s->x - x), dy = (int)(s->y - y);
    if (FastSqrt((float)(dx * dx + dy * dy)) < radius) s->dying = 1;
  }
}

static int MaxHp() { return HasAgateKnife(shield_level) ? 6 : 3; }

// Set by TakeGem, passed to SweepEntities at the end of MoveEntities and then cleared, so it
// covers one frame's pickups.
static int& gems_taken = demon_gem_state.gems_taken;

// Crystals go to the purse. A heart restores a hit point, or at full health feeds the extra-life
// meter, which stands still in wuss mode.
static void TakeGem(Gem* g) {
  g->delete_me = 1;
  gems_taken = 1;
  gem_count -= 1;
  assert(gem_count >= 0);  // every living gem was counted once
  if (g->value != HEART_VALUE) {
    crystals = crystals > INT_MAX - g->value ? INT_MAX : crystals + g->value;  // a full purse stays full
    return;
  }
  if (hp < MaxHp()) {
    PlaySound(DAT_A_CRYSTAL, 64, 0);
    hp += 1;
    return;
  }
  if (wuss_mode) return;
  PlaySound(DAT_A_TONE, 64, 0);
  // The fewer the lives, the more a heart counts. From an empty meter with one life, six hearts
  // make 90, which buys a life and leaves 2.
  if (lives == 1)
    life_progress += 15;
  else if (lives <= 9)
    life_progress += 4;
  else
    life_progress += 1;
  if (life_progress > 87) {
    // The excess carries over, and the meter stays within 0..87, the range a save may hold.
    life_progress -= 88;
    lives += 1;
    PlaySound(DAT_A_CRYSTAL2, 100, 0);
  }
}

static void PickUpGems() {
  Room* rm = RoomOf(current_room);
  if (!rm || rm->kind == ROOM_BOSS || rm->kind == ROOM_ARTIFACT) return;
  for (Gem* g = room_gems[current_room]; g; g = GemNextInRoom(g)) {
    if (g->room != current_room || g->delete_me) continue;
    // The pull covers about a tenth of the distance each frame: with the player's x at 200 and the
    // gem at 104 it moves (96 + 4) / 10 = 10 pixels. Integer division ends the pull within 9
    // pixels of the target, near enough for the pickup test below.
    if (artifacts[ART_GATHERER]) {
      g->x += (player_x - g->x + 4) / 10;
      g->y += (player_y - g->y + 12) / 10;
    }
    if (DistanceToPlayer(g->x, g->y) <= 19) TakeGem(g);
  }
}

static inline void Step(Shot* s) {
  s->x += TableCos(s->angle) * s->speed;
  s->y += TableSin(s->angle) * s->speed;
}

// A reflected shot leaves the shield along its new direction. A shot too slow to get
// out in a few hundred steps is set just outside the shield instead.
static void LeaveShield(Shot* s) {
  for (int i = 0; i < REFLECT_STEPS; i++) {
    if (DistanceToPlayer((int)s->x, (int)s->y) > 29) return;
    Step(s);
  }
  if (DistanceToPlayer((int)s->x, (int)s->y) > 29) return;
  float cx = (float)PlayerCentreX(), cy = (float)PlayerCentreY();
  s->x = cx + TableCos(s->angle) * 31.0f;
  s->y = cy + TableSin(s->angle) * 31.0f;
}

// The shield acts first, at up to 29 pixels, and pays one point for each shot. Neither the shield
// nor the body reacts while hurt_timer runs, so one hit is resolved before another can land.
static void HitTest(Shot* s) {
  int d = DistanceToPlayer((int)s->x, (int)s->y);
  if (d <= 29 && hurt_timer == 0 && shield_level > 0 && shield_hp > 0) {
    shield_hp -= 1;
    if (s->type == SHOT_STREAK) {
      Burst(s);
    } else {
      s->angle = (float)(s->angle + PI);
      Uint32 now = PlatformTicks();
      if (now - shield_sound_ms > 150) {
        PlaySound(DAT_A_SHIELDHIT, 50, 0);
        shield_sound_ms = now;
      }
      // Left inside the shield's reach, the shot would be caught again next frame, cost another
      // point and be turned back towards the player.
      LeaveShield(s);
    }
  }
  if (!s->dying && d < 6 - 2 * artifacts[ART_DODGE_ENHANCER] && hurt_timer == 0) {
    PlaySound(DAT_A_PLAYERHURT, 128, 0);
    hurt_timer = 1;
  }
}

// The shield's reach as a squared distance, worked out on first use.
struct DemonUpdateTables {
  int reach29 = -1;
  int Reach29() {
    if (reach29 < 0) reach29 = SquaredReach(29);
    return reach29;
  }
};
static DemonUpdateTables demon_update_tables;

// The burning ray of a beam against the shield and the player.
static void BeamRay(Shot* s) {
  float dx = TableCos(s->angle) * 2.0f, dy = TableSin(s->angle) * 2.0f;
  RayStepper px(s->x, dx), py(s->y, dy);
  int hurt_radius = 4 - 2 * artifacts[ART_DODGE_ENHANCER];
  // A player already hurt is out of the beam's reach for now.
  if (hurt_timer != 0) return;
  const int reach29 = demon_update_tables.Reach29();
  const int pcx = PlayerCentreX(), pcy = PlayerCentreY();
  // No cell of the map has this number, so the first step always looks up its tile.
  int cell_x = INT_MIN, cell_y = 0;
  for (int i = 0; i < RAY_STEPS; i++, px.Step(), py.Step()) {
    const int cx = px.Cell(), cy = py.Cell();  // CellOf
    if (cx != cell_x || cy != cell_y) {  // a ray takes several steps in each cell
      if (is_solid(tile_at(cx, cy))) return;
      cell_x = cx;
      cell_y = cy;
    }
    const int ix = px.Trunc() - pcx, iy = py.Trunc() - pcy, v = ix * ix + iy * iy;
    // Comparing squares spares the root for steps out of reach.
    if (v > reach29) continue;  // DistanceToPlayer above 29
    int d = FastRoot(v);
    if (shield_level > 0 && shield_hp > 0) {
      // A beam takes its whole cost at once. With a cost of 2, a strength of 3 drops to 1 and
      // stops the beam; a strength of 1 is used up and the ray goes on towards the player.
      shield_hp -= s->shield_cost;
      if (shield_hp >= 0) {
        Burst(s);
        return;
      }
      shield_hp = 0;
    }
    if (d < hurt_radius) {
      hurt_timer = 1;
      PlaySound(DAT_A_PLAYERHURT, 128, 0);
      Burst(s);
      return;
    }
  }
}

static void BeamRules(Shot* s) {
  // A beam has no flight of its own: its origin is pinned to the shot that carries it or, failing
  // that, to its monster.
  if (s->parent) {
    s->x = s->parent->x;
    s->y = s->parent->y;
  } else if (s->owner) {
    s->x = (float)s->owner->x;
    s->y = (float)s->owner->y;
  }
  // The wall test in Flight may already have burst the beam this frame.
  if (s->dying) return;
  // With a start of 20 and a length of 10 the beam burns at ages 21 to 30 and bursts at 31.
  if (s->beam_start < s->age && s->age <= s->beam_start + s->beam_length) BeamRay(s);
  // Up to 10, turn is a fixed change of angle per frame. Above 10 it selects tracking: the gap to
  // the player's direction is divided by turn - 9, so 12 closes it by thirds and larger values
  // follow more slowly.
  if (s->turn > 10) {
    double k = s->turn - 9;
    float aim = AimAtPlayer((int)s->x, (int)s->y);
    if (s->angle > aim) {
      s->angle = (float)(s->angle - ((double)s->angle - aim) / k);
      aim = AimAtPlayer((int)s->x, (int)s->y);
      s->angle = (float)(s->angle - ((double)s->angle - aim) / k);
    } else {
      s->angle = (float)(s->angle + ((double)aim - s->angle) / k);
    }
  } else {
    s->angle += s->turn;
  }
  if (s->age > s->beam_start + s->beam_length) Burst(s);
}

static void Flight(Shot* s) {
  if (s->type == SHOT_HOMING && home_signal) {
    s->type = SHOT_STREAK;
    s->speed = 10;
    s->angle = (s->angle + AimAtPlayer((int)s->x, (int)s->y)) / 2;
  }
  Step(s);
  switch (s->type) {
    case SHOT_SHEDDING:
      if (s->age % 20 == 19) {
        // Sheds to alternate sides: at ages 19 and 59 a quarter turn one way, at 39 and 79 the
        // other.
        float a = s->age % 40 == 19 ? (float)(s->angle - PI / 2) : (float)(s->angle + PI / 2);
        SpawnShot((int)s->x, (int)s->y, s->owner, SHOT_REAIMING, a, (float)(0.75 * s->speed));
      }
      break;
    case SHOT_CARRIER:
      if (s->age % 40 == 39) {
        // Integer division on purpose of the angle in radians: ages 39, 79 and 119 give 1, 2 and
        // 3, so each set of three beams starts turned from the last.
        double base = s->age / 30;
        for (int j = 0; j < 3; j++) {
          Shot* b = SpawnBeam((int)s->x, (int)s->y, s->owner, (float)(base + j * (2 * PI / 3)),
                              20, 10, 0.05f, 2);
          // Makes BeamRules move the beam along with this shot.
          b->parent = s;
        }
      }
      break;
    case SHOT_SPLITTING:
      if (s->age <= 99) {
        // Splits at ages 9, 29, 49, 69 and 89 and straightens out ten frames after each, so one
        // shot can become 32 before all of them aim at the player at age 100.
        if (s->age % 20 == 9) {
          Shot* c = SpawnShot((int)s->x, (int)s->y, s->owner, SHOT_SPLITTING, (float)(s->angle + PI / 4), s->speed);
          // The copy shares the clock, so both halves straighten, split and aim at the same ages.
          c->age = s->age;
          c->saved_angle = s->angle;
          s->saved_angle = s->angle;
          s->angle = (float)(s->angle - PI / 4);
        } else if (s->age % 20 == 19) {
          s->angle = s->saved_angle;
        }
      } else if (s->age == 100) {
        s->angle = AimAtPlayer((int)s->x, (int)s->y);
        s->speed = (float)(s->speed * 1.5);
      }
      break;
    default: break;
  }
  if (is_solid(tile_at(CellOf(s->x), CellOf(s->y)))) {
    // In the player's room this kind turns at a wall towards the player and survives if the spot
    // one and a half steps ahead is free.
    if (s->type == SHOT_REAIMING && s->room == current_room) {
      s->angle = AimAtPlayer((int)s->x, (int)s->y);
      double ax = s->x + TableCos(s->angle) * s->speed * 1.5;
      double ay = s->y + TableSin(s->angle) * s->speed * 1.5;
      if (is_solid(tile_at((int)(ax / CELL), (int)(ay / CELL)))) Burst(s);
    } else {
      Burst(s);
    }
  }
  if (s->type == SHOT_BEAM)
    BeamRules(s);
  else
    HitTest(s);
}

void UpdateShot(Shot* s) {
  s->age += 1;
  if (boss_state != BOSS_NONE && boss_state != BOSS_FIGHT && !s->dying) Burst(s);
  if (s->dying == 0) Flight(s);
  // dying is 1 only in the first update after a burst, since it is raised below, so a single beam
  // is released. It starts one step back along the flight.
  if (s->type == SHOT_BEAM_LEAVING && s->dying == 1)
    SpawnFreeBeam((int)(s->x - TableCos(s->angle) * s->speed),
                  (int)(s->y - TableSin(s->angle) * s->speed), AimAtPlayer((int)s->x, (int)s->y),
                  10, 10, 0, shield_level / 6);
  if (room_at(CellOf(s->x), CellOf(s->y)) != s->room) s->delete_me = 1;
  if (s->dying > 0) {
    s->dying += 1;
    // The count runs from 1 to 10, nine updates, before the shot is marked for the sweep.
    if (s->dying > 9) {
      s->delete_me = 1;
      s->dying = 0;
    }
  }
}

void MoveEntities() {
  PickUpGems();
  for (Monster* m = active_monsters; m; m = m->next_active) {
    if (m->delete_me) continue;
    Room* rm = RoomOf(m->room);
    // Monsters of an artifact room stand still until the player is inside it.
    if (rm && rm->kind == ROOM_ARTIFACT && m->room != current_room) continue;
    UpdateMonster(m);
  }
  for (Shot* s = shots; s; s = s->next)
    if (!s->delete_me) UpdateShot(s);
  SweepEntities(gems_taken);
  gems_taken = 0;
}

// Whether the spots GatherCrystals draws in room r can land on a free cell: the inner
// cells, or the centre room's middle block.
static int GatherSpotExists(const Room& r, int centre) {
  // GatherCrystals takes Rand() modulo these sizes, so they must be positive.
  if (CellStart(r.w) - 2 * CELL <= 0 || CellStart(r.h) - 2 * CELL <= 0) return 0;
  int x0 = r.x + 1, x1 = r.x + r.w - 2, y0 = r.y + 1, y1 = r.y + r.h - 2;
  if (centre) {
    // The same block in cells: offsets 192..447 across are cells 6..13, and 192..351 down are
    // cells 6..10.
    x0 = r.x + 6, x1 = r.x + 13, y0 = r.y + 6, y1 = r.y + 10;
  }
  for (int cy = y0; cy <= y1; cy++)
    for (int cx = x0; cx <= x1; cx++)
      if (!is_solid(tile_at(cx, cy))) return 1;
  return 0;
}

void GatherCrystals() {
  // Gems are about to change rooms, so the lists by room are emptied here and rebuilt from the
  // full list at the end.
  for (int i = 0; i < MAX_ROOMS; i++) room_gems[i] = nullptr;
  Room* here = RoomOf(current_room);
  // A room with no free spot keeps every gem where it lies.
  const int spot = here && GatherSpotExists(*here, current_room == 0);
  for (Gem* g = gems; g && spot; g = GemNext(g)) {
    if (g->delete_me) continue;
    Room* own = RoomOf(g->room);
    if (own && own->kind == ROOM_ARTIFACT) continue;
    // Draws until a free cell comes up; this ends only because GatherSpotExists found one.
    for (;;) {
      int px = CellStart(here->x + 1) + Rand() % (CellStart(here->w) - 2 * CELL);
      int py = CellStart(here->y + 1) + Rand() % (CellStart(here->h) - 2 * CELL);
      if (current_room == 0) {
        px = CellStart(here->x) + 192 + Rand() % 256;
        py = CellStart(here->y) + 192 + Rand() % 160;
      }
      if (!is_solid(tile_at(CellOf(px), CellOf(py)))) {
        g->x = px;
        g->y = py;
        g->room = current_room;
        break;
      }
    }
  }
  for (Gem* g = gems; g; g = GemNext(g)) {
    // Each gem goes to the front of its room's list; its old neighbours must be cleared before the
    // former head is linked behind it.
    SetGemPrevInRoom(g, nullptr);
    SetGemNextInRoom(g, room_gems[g->room]);
    if (room_gems[g->room]) SetGemPrevInRoom(room_gems[g->room], g);
    room_gems[g->room] = g;
  }
}
