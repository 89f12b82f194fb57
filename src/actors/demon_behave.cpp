// Monster behaviour: waiting, wandering, chasing through doors, the stun and death of
// a circuit hit; the shot creators, the ten volleys and their sounds, and the opening
// of a cleared artifact room.
#include <assert.h>
#include <math.h>
#include <stdlib.h>

#include "audio.h"
#include "boss.h"
#include "demon.h"
#include "gfx.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "rng.h"

// Steps monsters through their lives. UpdateMonster counts down the delay, then either fires and
// moves the monster or, while hit_timer runs, plays out the stun. Volleys make their shots through
// SpawnShot, which puts them at the head of the shared shots list, where ShotsToCrystals later
// finds them by owner. A room's enemy_count must follow its monsters, so Chase carries it from
// room to room and KillMonster lowers it. A kill in an artifact room leads to ClearArtifactRoom,
// which opens the room once no living active monster is left there.
static const double PI = 3.14159265358979323846;


static Room* RoomOf(int r) { return (r >= 0 && r < MAX_ROOMS) ? &rooms[r] : nullptr; }

float AimAtPlayer(int x, int y) {
  return (float)atan2((double)(PlayerCentreY() - y), (double)(PlayerCentreX() - x));
}

int DistanceToPlayer(int x, int y) {
  int dx = x - PlayerCentreX(), dy = y - PlayerCentreY();
  return FastRoot(dx * dx + dy * dy);
}

// Finds the largest v whose FastRoot is still within d, so that callers can compare squared
// distances without taking a root. With a root that drops its fraction, d = 3 gives 15, because 16
// is the first value to reach 4. The search counts up from 0, so its cost grows with d squared and
// the result is worth keeping.
int SquaredReach(int d) {
  int v = 0;
  while (FastRoot(v + 1) <= d) v++;
  return v;
}

Shot* SpawnShot(int x, int y, Monster* owner, int kind, float angle, float speed) {
  Shot* s = (Shot*)calloc(1, sizeof(Shot));
  s->x = (float)x;
  s->y = (float)y;
  s->owner = owner;
  s->parent = nullptr;
  // A shot without an owner takes the room of the cell it starts in.
  s->room = owner ? owner->room : room_at(CellOf(x), CellOf(y));
  // A random start age keeps shots fired together from blinking in step. Beams and splitting shots
  // restart at 0 below; a beam's warm-up and burning are measured from there.
  s->age = Rand() % 65536;
  s->angle = angle;
  s->speed = speed;
  s->type = kind;
  switch (kind) {
    case SHOT_BEAM:
      s->sturdy = 1;
      s->speed = 0;
      s->age = 0;
      s->beam_start = 30;
      s->beam_length = 30;
      s->turn = 0;
      break;
    case SHOT_SPLITTING: s->age = 0; break;
    case SHOT_SHEDDING:
    case SHOT_STREAK:
    case SHOT_CARRIER:
    case SHOT_HOMING:
    case SHOT_BEAM_LEAVING: s->sturdy = 1; break;
    default: break;
  }
  // Comes after the switch, so it also scales the speed-up of SpawnBossShot: 1.2 * 0.8 leaves 0.96
  // of the asked speed.
  if (wuss_mode) s->speed = (float)(s->speed * 0.8);
  s->next = shots;
  shots = s;
  return s;
}

Shot* SpawnBeam(int x, int y, Monster* owner, float angle, int start, int length, float turn,
                int cost) {
  Shot* s = SpawnShot(x, y, owner, SHOT_BEAM, angle, 0);
  s->turn = turn;
  s->shield_cost = cost;
  s->beam_start = start;
  s->beam_length = length;
  if (wuss_mode) {
    if (length > 1) {
      // The burning time is halved from its front, so the beam still ends at the same age: start
      // 24 and length 4 become 26 and 2, both ending at 28. A length of 1 is left alone, as its
      // half would be 0.
      s->beam_start = start + length - length / 2;
      s->beam_length = length / 2;
    }
    // Rounds up, so a cost of 1 stays 1 and does not become free.
    s->shield_cost = (cost + 1) / 2;
  }
  return s;
}

Shot* SpawnFreeBeam(int x, int y, float angle, int start, int length, float turn, int cost) {
  return SpawnBeam(x, y, nullptr, angle, start, length, turn, cost);
}

Shot* SpawnBossShot(int x, int y, int kind, float angle, float speed, int sturdy) {
  if (boss_progress == FINAL_BOSS && HasAgateKnife(shield_level) && boss_state == BOSS_FIGHT)
    speed = (float)(speed * 1.2);
  Shot* s = SpawnShot(x, y, nullptr, kind, angle, speed);
  // Only ever raises the flag: passing 0 does not take it from a kind that SpawnShot makes sturdy
  // by itself.
  if (sturdy) s->sturdy = 1;
  return s;
}

// Tests the four corners of a 24-pixel box around the new centre. The move is taken whole or not
// at all, so a monster does not slide along a wall.
void TryMoveMonster(Monster* m, int x, int y) {
  if (is_solid(tile_at(CellOf(x - 12), CellOf(y - 12)))) return;
  if (is_solid(tile_at(CellOf(x + 12), CellOf(y - 12)))) return;
  if (is_solid(tile_at(CellOf(x - 12), CellOf(y + 12)))) return;
  if (is_solid(tile_at(CellOf(x + 12), CellOf(y + 12)))) return;
  m->x = x;
  m->y = y;
}

static int ChaseKind(int room) {
  Room* rm = RoomOf(room);
  if (!rm || room == 0) return 0;
  int k = rm->kind;
  return k != ROOM_BOSS && k != ROOM_ARTIFACT && k != ROOM_WEAPON && k != ROOM_FINAL;
}

int CanChase(int room) { return ChaseKind(room); }

int CanEnterRoom(int room) {
  if (!ChaseKind(room)) return 0;
  // ChaseKind has already refused indices outside the table, so rooms[room] can be read here.
  if (artifacts[ART_CURSED_SEAL] && rooms[room].enemy_count > 3) return 0;
  return 1;
}

void PlayShotSound(int k, int distance) {
  if (k < 0 || k >= MONSTER_KINDS || kMonsterKinds[k].volley != VOLLEY_OWN) return;
  Uint32 now = PlatformTicks();
  // One timer serves all kinds: the gap of the sound played last holds back the next, whichever
  // kind fires it. The unsigned difference stays right when the tick count wraps.
  if (now - volley_sound_ms < volley_sound_gap) return;
  const MonsterKind& kind = kMonsterKinds[k];
  PlaySound(kind.sound, kind.volume, distance);
  volley_sound_gap = kind.gap;
  volley_sound_ms = now;
}

// An angle plus an offset, summed in double and kept in single precision.
static inline float Off(float a, double o) { return (float)(a + o); }

int FireVolley(Monster* m, int k) {
  const int x = m->x, y = m->y;
  // The invisible kind may decide not to fire, so its sound waits until the burst is certain.
  if (k != MONSTER_INVISIBLE) PlayShotSound(k, DistanceToPlayer(x, y));
  const float aim = AimAtPlayer(x, y);
  switch (k) {
    case 0: SpawnShot(x, y, m, SHOT_STRAIGHT, aim, 1.5f); break;
    case 1:
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, 0.1), 2.1f);
      SpawnShot(x, y, m, SHOT_REAIMING, aim, 2.4f);
      SpawnShot(x, y, m, SHOT_REAIMING, Off(aim, -0.1), 2.1f);
      SpawnShot(x, y, m, SHOT_STRAIGHT, aim, 1.7f);
      break;
    case 2: {
      // 26 steps of 0.25 reach 6.25 radians, just short of a full turn, so the ring closes without
      // doubling its first shot.
      for (int i = 0; i < 26; i++) SpawnShot(x, y, m, SHOT_STRAIGHT, aim + 0.25f * i, 1.1f);
      float a = RandomAngle();
      // One shared angle with speeds from 2.5 to 4.4 draws the shots out into a line.
      for (int i = 0; i < 20; i++) SpawnShot(x, y, m, SHOT_STRAIGHT, a, (float)(2.5 + 0.1 * i));
      break;
    }
    case 3:
      SpawnShot(x, y, m, SHOT_STRAIGHT, aim, 2.5f);
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, 0.1), 2.5f);
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, 0.2), 2.5f);
      SpawnShot(x, y, m, SHOT_SHEDDING, aim, 1.5f);
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, -0.2), 2.2f);
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, -0.3), 2.2f);
      break;
    case 4: {
      float o = 0;
      // Two fans cross while they speed up: o runs from 0 to 2, taking one from aim + 0.5 to aim -
      // 1.5, the other from aim - 0.4 to aim + 1.6, and the speed from 1.8 to 2.8.
      for (int i = 0; i < 11; i++) {
        float s = (float)(1.8 + o / 2.0);
        SpawnShot(x, y, m, SHOT_STRAIGHT, (float)(aim + 0.5 - o), s);
        SpawnShot(x, y, m, SHOT_STRAIGHT, (float)(aim - 0.4 + o), s);
        o = (float)(o + 0.2);
      }
      SpawnBeam(x, y, m, aim, 24, 4, 20, 6);
      break;
    }
    case 5: SpawnShot(x, y, m, SHOT_STRAIGHT, aim, 4.0f); break;
    case 6:
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, 0.25), 6);
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, 0.25), 4);
      SpawnShot(x, y, m, SHOT_SPLITTING, Off(aim, -0.05), 4.99f);
      SpawnShot(x, y, m, SHOT_SPLITTING, aim, 4.99f);
      SpawnShot(x, y, m, SHOT_SPLITTING, Off(aim, 0.05), 4.99f);
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, -0.25), 5);
      SpawnShot(x, y, m, SHOT_STRAIGHT, Off(aim, -0.25), 3);
      break;
    case 7: {
      float g = 0;
      for (int i = 0; i < 21; i++) {
        float s1 = (float)(1.8 + g / 2.0), s2 = (float)(4 + 2.0 * g);
        SpawnShot(x, y, m, SHOT_STRAIGHT, (float)(aim + 0.5 - g), s1);
        SpawnShot(x, y, m, SHOT_REAIMING, (float)(aim - 0.4 + g), s1);
        SpawnShot(x, y, m, SHOT_REAIMING, (float)(aim + 0.5 - 2.0 * g), s2);
        SpawnShot(x, y, m, SHOT_STRAIGHT, (float)(aim - 0.4 + 2.0 * g), s2);
        g = (float)(g + 0.1);
      }
      int t = m->timer;
      // Four beams a quarter turn apart. t / 25 is a whole-number division, so the cross turns in
      // jumps of one radian: a timer of 130 gives 5.
      for (int j = 0; j < 4; j++) SpawnBeam(x, y, m, (float)(t / 25 + j * (PI / 2)), 16, 10, 0.08f, 4);
      break;
    }
    case 8: {
      float b = 0;
      for (int i = 0; i < 10; i++) {
        SpawnShot(x, y, m, SHOT_STRAIGHT, (float)(aim + PI / 2 + b), (float)(3 + b / 2.0));
        SpawnShot(x, y, m, SHOT_STRAIGHT, aim, (float)(4.0 + b));
        SpawnShot(x, y, m, SHOT_STRAIGHT, (float)(aim - PI / 2 - b), (float)(3 + b / 2.0));
        b = (float)(b + 0.1);
      }
      // Volleys fall on multiples of fire_period, so the quotient counts them, and while the
      // period stays the same each carrier leaves 0.7 radians further round.
      SpawnShot(x, y, m, SHOT_CARRIER, (float)(0.7 * (m->timer / m->fire_period)), 2);
      break;
    }
    case MONSTER_INVISIBLE: {
      // The nearer the player, the likelier the burst: at distance 0 it always fires.
      int r1 = Rand();
      int r2 = Rand();
      // Up to distance 14 the outer modulus is at most 15, so the remainder stays below 15 and the
      // burst is certain.
      if (r1 % (r2 % (DistanceToPlayer(x, y) + 1) + 1) >= 15) break;
      PlayShotSound(MONSTER_INVISIBLE, DistanceToPlayer(x, y));
      // More resist means a smaller step and more rows of six shots: 1000 gives 0.4, so b takes 0,
      // 0.4 and 0.8 and 18 shots fly.
      float step = (float)(2000 - m->resist) / 2500.0f;
      // A resist of 2000 or more leaves no step: the burst is its first row alone.
      for (float b = 0; b < 1; b += step) {
        double A = -b / 5.0;
        for (int j = 0; j < 3; j++)
          SpawnShot(x, y, m, SHOT_STRAIGHT, (float)(aim + 0.1 + A + j * (2 * PI / 3)), (float)(b / 3.0 + 3.5));
        for (int j = 0; j < 3; j++)
          SpawnShot(x, y, m, SHOT_STREAK, (float)(aim + 0.1 + A + j * (2 * PI / 3)), (float)(5.0 * b + 7));
        // Without this exit a step of 0 or less would never bring b to 1.
        if (step <= 0) break;
      }
      break;
    }
    default: break;
  }
  // The final wave waits the period of the kind whose volley it fired.
  return kMonsterKinds[k >= 0 && k < MONSTER_KINDS && kMonsterKinds[k].volley == VOLLEY_OWN ? k : 0].fire_period;
}

// Takes every flying shot of m and leaves a crystal where it was.
static void ShotsToCrystals(Monster* m) {
  int S = m->drop_min + m->drop_max;
  // Both divisions drop their fractions: S = 10 with one efficiency artifact gives 10 / 5 + 10 / 4
  // = 4.
  int value = S / 5 + S * artifacts[ART_CRYSTAL_EFFICIENCY] / 4;
  for (Shot* s = shots; s; s = s->next) {
    if (s->delete_me || s->owner != m) continue;
    s->delete_me = 1;
    DropCrystal((int)s->x, (int)s->y, s->room, value);
  }
}

static void KillMonster(Monster* m) {
  // Must be set before ClearArtifactRoom runs below, or the dying monster would count as living
  // and keep the room shut.
  m->delete_me = 1;
  m->hit_timer = 0;
  Room* rm = RoomOf(m->room);
  if (rm) rm->enemy_count -= 1;
  assert(!rm || rm->enemy_count >= 0);  // a room counts each of its living monsters
  monsters_killed += 1;
  int span = m->drop_max - m->drop_min + 1;
  // Both ends are included: a minimum of 2 and a maximum of 5 make a span of 4 and 2 to 5
  // crystals. An empty span falls back to the minimum.
  int n = m->drop_min + (span > 0 ? Rand() % span : 0);
  for (int i = 0; i < n; i++) {
    int gx = m->x + Rand() % 32 - 16;
    int gy = m->y + Rand() % 32 - 16;
    int v = 1 + Rand() % 4;
    v += (Rand() * artifacts[ART_CRYSTAL_EFFICIENCY]) % 3;
    DropCrystal(gx, gy, m->room, v);
  }
  if (rm && rm->kind == ROOM_ARTIFACT) ClearArtifactRoom(m->room);
}

// One movement step of a monster outside the player's room that follows the player.
static void Chase(Monster* m) {
  if (!m->target_door) {
    // Starting from the monster's own distance means only a door leading nearer to the player can
    // win; with none, the monster stays put.
    int best = DistanceToPlayer(m->x, m->y);
    Door* chosen = nullptr;
    for (Door* d = rooms[m->room].doors; d; d = d->next) {
      int dist = DistanceToPlayer(CellMiddle(d->to_x), CellMiddle(d->to_y));
      if (dist < best && CanEnterRoom(room_at(d->to_x, d->to_y))) {
        best = dist;
        chosen = d;
      }
    }
    if (!chosen) return;
    m->target_door = chosen;
  }
  Door* d = m->target_door;
  // Mirrors the far cell across the door to get the cell on this side: a door at 10 leading to 11
  // gives 9. The arrival point below is mirrored the other way, to 12, so the monster jumps the
  // doorway without a collision test.
  int px = CellMiddle(2 * d->x - d->to_x), py = CellMiddle(2 * d->y - d->to_y);
  if (abs(px - m->x) + abs(py - m->y) <= 5) {
    m->x = CellMiddle(2 * d->to_x - d->x);
    m->y = CellMiddle(2 * d->to_y - d->y);
    Room* from = RoomOf(m->room);
    // The counts change together with m->room; otherwise KillMonster would later lower the wrong
    // room's count.
    if (from) from->enemy_count -= 1;
    assert(!from || from->enemy_count >= 0);
    m->room = d->to_room;
    Room* to = RoomOf(m->room);
    if (to) to->enemy_count += 1;
    m->target_door = nullptr;
    return;
  }
  m->angle = (float)atan2((double)(py - m->y), (double)(px - m->x));
  TryMoveMonster(m, (int)((float)m->x + TableCos(m->angle) * 5.0f),
                 (int)((float)m->y + TableSin(m->angle) * 5.0f));
}

void UpdateMonster(Monster* m) {
  // Runs during the delay too, so the firing and moving rhythm does not start from zero when the
  // delay ends.
  m->timer += 1;
  if (m->delay > 0) {
    m->delay -= 1;
    return;
  }
  int k = m->type;
  assert(k >= 0 && k < MONSTER_KINDS);  // a kind of the table (a save's is checked)
  // Drawn at every update, not just when firing, so such a monster uses up a random number each
  // time.
  if (kMonsterKinds[k].volley == VOLLEY_ANY) k = Rand() % FINAL_WAVE_VOLLEYS;

  if (m->hit_timer == 0) {
    if (m->timer % m->fire_period == 0 && m->room == current_room) {
      int next = FireVolley(m, k);
      if (kMonsterKinds[m->type].volley == VOLLEY_ANY) m->fire_period = next;
    }
    if (m->timer % m->move_period == 0) {
      if (m->room == current_room) {
        // The player is here, so a door chosen earlier is dropped and the next chase picks afresh.
        m->target_door = nullptr;
        // The factor is drawn anew from 8 to 13 at each move, so turns come at uneven times.
        if (m->timer % (m->move_period * (8 + Rand() % 6)) == 0) m->angle = RandomAngle();
        TryMoveMonster(m, (int)((float)m->x + TableCos(m->angle) * 5.0f),
                       (int)((float)m->y + TableSin(m->angle) * 5.0f));
      } else if (CanChase(m->room)) {
        Chase(m);
      }
    }
    return;
  }

  m->hit_timer += 1;
  if (m->hit_timer == 3) ShotsToCrystals(m);
  if (m->hit_timer == 20) {
    int h = m->max_hits;
    if (wuss_mode && h > 3) h = 3 * h / 4;
    // Stuns before the last only add a hit: with h = 3 the first two are survived and the third
    // kills. Easy mode lowers h above 3 by a quarter, so 5 becomes 3.
    if (m->hits + 1 < h) {
      m->hits += 1;
      m->hit_timer = 0;
    } else {
      KillMonster(m);
    }
  }
}

// ---------------------------------------------------------------- artifact rooms

static int ChestCellFree(int cx, int cy, int parity) {
  return (cx + cy) % 2 == parity && !is_solid(tile_at(cx, cy));
}

// A free cell for the next chest: random cells of the right parity, drawn until one
// fits, when the drawn rectangle holds such a cell at all. A room that has none is
// scanned instead (a cell not yet holding a chest preferred, then any free cell).
// Returns 0 when the room has no free cell.
static int FindChestCell(const Room& rm, int parity, int* ox, int* oy) {
  const int span_x = rm.w - 2, span_y = rm.h - 2;
  int reachable = 0;
  for (int cy = rm.y; cy < rm.y + span_y && !reachable; cy++)
    for (int cx = rm.x; cx < rm.x + span_x && !reachable; cx++) reachable = ChestCellFree(cx, cy, parity);
  // The scan above proves that a fitting cell can be drawn, so this loop ends. It also keeps out
  // rooms 2 cells wide or high, where the modulus would be 0.
  while (reachable) {
    int cx = rm.x + Rand() % span_x, cy = rm.y + Rand() % span_y;
    if (ChestCellFree(cx, cy, parity)) {
      *ox = cx;
      *oy = cy;
      return 1;
    }
  }
  // Pass 0 wants the right parity and no chest, pass 1 accepts a chest, pass 2 takes either
  // parity.
  for (int pass = 0; pass < 3; pass++)
    for (int cy = rm.y; cy < rm.y + rm.h; cy++)
      for (int cx = rm.x; cx < rm.x + rm.w; cx++) {
        int t = tile_at(cx, cy);
        if (is_solid(t)) continue;
        if (pass < 2 && (cx + cy) % 2 != parity) continue;
        if (pass == 0 && t == TILE_CHEST) continue;
        *ox = cx;
        *oy = cy;
        return 1;
      }
  return 0;
}

void ClearArtifactRoom(int r) {
  Room* rm = RoomOf(r);
  if (!rm) return;
  for (Monster* m = active_monsters; m; m = m->next_active)
    if (!m->delete_me && m->room == r) return;
  for (int row = 0; row < rm->h; row++)
    for (int col = 0; col < rm->w; col++) {
      int t = tile_at(rm->x + col, rm->y + row);
      // The sealed codes must stay consecutive and in the same order as the codes 8 below them,
      // since one subtraction converts them all.
      if (t >= TILE_SEALED_S && t <= TILE_SEALED_W) set_cell(rm->x + col, rm->y + row, t - 8, r);
    }
  // Deeper rooms can give more: depth 20 makes 20 / 8 + 1 = 3, so 2 to 4 chests.
  int n = 2 + Rand() % (rm->depth / 8 + 1);
  for (int i = 0; i < n; i++) {
    int cx, cy;
    // The first chest takes the even cells and the rest the odd ones, so they cannot land on it
    // while cells of their parity exist.
    if (!FindChestCell(*rm, i == 0 ? 0 : 1, &cx, &cy)) break;
    set_cell(cx, cy, TILE_CHEST, r);
  }
  // With the new kind the room admits chasing monsters, and DrawEntities starts to show the
  // crystals lying in it.
  rm->kind = ROOM_CLEARED;
}
