// The bot's decisions: from the game's state (read, never written) the buttons of the
// next frame. Menu and prompts first; in play it fights the monsters of its room,
// gathers crystals, uses the room's features, and walks door by door to its goal: the
// weapon, boss, seal or final arena the game's progress asks for, else the nearest room
// not yet visited, else the nearest room where monsters still live.
#include "bot.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "boss.h"
#include "demon.h"
#include "game.h"
#include "input.h"
#include "main.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "rules.h"
#include "save.h"
#include "view.h"
#include "splitmix.h"

namespace {

const uint32_t X = 1u << BTN_X, B = 1u << BTN_B;

struct Memory {
  int wuss = 0;
  uint64_t random = 1;
  int last_room = -2;
  int room_frames = 0;       // frames spent in the current room
  int last_x = -1, last_y = -1, still = 0;
  int wander = 0, wander_dir = 0;
  int tap = 0;               // alternates B presses
  int last_save_frame = -100000;
  int saved_stage = -1;      // the stage at the last save
  int blocked[MAX_ROOMS];    // frames left during which a room is not a goal
  int orbit = 1;             // the way it circles: 1 or -1
  int letting_go = 0;        // this frame's buttons release the circuit
  int calm = 0;              // frames standing still in a fight
  int prev_frame = -1;       // frame_count of the last frame seen (it restarts on a continue)
  int last_hp = -1;
  int was_fighting = 0;      // a boss fight ran in the last frame
  int quitting = 0;          // quits to the menu, to continue the save
  int has_save = 0;          // the save holds this game
  int saved_crystals = 0, saved_lives = 0;
  int spent = 0;             // crystals spent on upgrades since the save
  int last_level[3] = {-1, -1, -1}, last_cost[3] = {0, 0, 0};
  int fail_levels[4] = {0, 0, 0, 0};  // the levels at the last death in each boss's fight
  long long clock = 0;       // frames in play, over every continue
  long long fail_clock = -1; // the clock at that death
  long long switch_clock = 0; // the start of the window counting changes of room
  int switches = 0;
  int shut_in = 0;           // frames with every door of the room shut
} bot;

uint64_t Next() { return SplitMix64(&bot.random); }

uint32_t Dir(int dx, int dy) {
  static const int table[3][3] = {
      {BTN_UPLEFT, BTN_UP, BTN_UPRIGHT},
      {BTN_LEFT, -1, BTN_RIGHT},
      {BTN_DOWNLEFT, BTN_DOWN, BTN_DOWNRIGHT},
  };
  dx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  dy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  int b = table[dy + 1][dx + 1];
  return b < 0 ? 0 : 1u << b;
}

bool IsDoor(int t) { return t >= TILE_DOOR_S && t <= TILE_DOOR_W; }
bool IsBossDoor(int t) { return t >= TILE_BOSS_DOOR_S && t <= TILE_BOSS_DOOR_W; }

// ---------------------------------------------------------------- the stage

bool Holding(int k) { return artifacts[ART_PEDESTAL + k] != 0; }
bool SealHeld() { return artifacts[ART_CURSED_SEAL] != 0; }

// The room the game's progress asks for, or -1 (explore and hunt until the quota).
int GoalRoom() {
  if (boss_progress < 3) {
    int best = -1;
    for (int k = 0; k < 3; k++) {
      int boss = 999 + 1000 * k, weapon = 499 + 1000 * k;
      if (boss >= room_table.room_count || rooms[boss].kind != ROOM_BOSS) continue;
      if (Holding(k)) return boss;
      if (best < 0 && KillQuotaMet() && rooms[weapon].kind == ROOM_WEAPON) best = weapon;
    }
    return best;
  }
  if (SealHeld()) return 0;
  if (KillQuotaMet()) return room_table.final_room;
  return -1;
}

int Stage() { return boss_progress * 4 + artifacts[8] + artifacts[9] + artifacts[10] + 2 * SealHeld(); }

int Levels() { return shield_level + charge_level + refill_level; }

// A goal that ends in a boss fight: a boss room, or the seal's room (the final wave
// thins the monsters out once the seal is taken).
bool FightAhead(int goal) {
  if (goal < 0) return false;
  return rooms[goal].kind == ROOM_BOSS || (boss_progress == 3 && goal == room_table.final_room);
}

// After a death in a boss's fight, one level more before the next try, or a hunt of
// 10000 frames for it.
bool NeedsLevels(int goal) {
  if (!FightAhead(goal) || boss_progress > 3) return false;
  int need = bot.fail_levels[boss_progress];
  return need > 0 && Levels() <= need && bot.clock - bot.fail_clock < 10000;
}

// What the save holds, taken when the bot saves (or continues).
void Saved() {
  bot.has_save = 1;
  bot.saved_stage = Stage();
  bot.last_save_frame = frame_count;
  bot.saved_crystals = crystals;
  bot.saved_lives = lives;
  bot.spent = 0;
}

// ---------------------------------------------------------------- rooms and doors

// Rooms the bot walks through: a boss room only as its goal, with the key in hand.
bool Passable(int r, int goal) {
  if (r < 0 || r >= room_table.room_count) return false;
  int k = rooms[r].kind;
  if (k == ROOM_BOSS) return r == goal;
  return true;
}

// Per room: the monsters a full circuit harms, and those it cannot (RefreshTables).
int killable[MAX_ROOMS], too_strong[MAX_ROOMS];

// A door of an artifact room sealed while its monsters live: it opens when the last of
// them dies, so it is a way in (and on) while every one of them can be killed.
bool SealedWay(int room, int t) {
  return t >= TILE_SEALED_S && t <= TILE_SEALED_W && room >= 0 && room < MAX_ROOMS &&
         rooms[room].kind == ROOM_ARTIFACT && killable[room] > 0 && too_strong[room] == 0;
}

bool DoorOpen(const Door* d, int goal) {
  int t = tile_at(d->x, d->y), u = tile_at(d->to_x, d->to_y);
  if ((IsDoor(t) || SealedWay(room_at(d->x, d->y), t)) && (IsDoor(u) || SealedWay(d->to_room, u))) return true;
  // The boss room's own doors open for the weapon.
  return d->to_room == goal && rooms[goal].kind == ROOM_BOSS && (IsBossDoor(t) || IsBossDoor(u) || IsDoor(t));
}

enum Want { WANT_ROOM, WANT_UNVISITED, WANT_MONSTERS, WANT_STATION, WANT_PREY };

// The upgrade stations of each room (bit k for station k, bit 3 a save point), found
// once per world.
uint8_t station_bits[MAX_ROOMS];
const void* stations_of = nullptr;
int stations_total = -1;
int station_kind = 0;  // the one WANT_STATION looks for

void FindStations() {
  if (stations_of == map.tiles && stations_total == room_table.room_count) return;
  stations_of = map.tiles;
  stations_total = room_table.room_count;
  memset(station_bits, 0, sizeof station_bits);
  for (int y = 0; y < map.h; y++)
    for (int x = 0; x < map.w; x++) {
      int t = map.tiles[x + y * map.w];
      if (t < TILE_UPGRADE_SHIELD || t > TILE_SAVE_POINT) continue;
      int r = map.room_ids[x + y * map.w];
      if (r >= 0 && r < MAX_ROOMS) station_bits[r] |= (uint8_t)(1 << (t - TILE_UPGRADE_SHIELD));
    }
}

bool Wanted(int r, Want want, int goal) {
  // The goal is never given up, but a pedestal guarded by a monster the circuit cannot
  // harm waits for more levels.
  if (want == WANT_ROOM) return r == goal && (rooms[r].kind == ROOM_BOSS || too_strong[r] == 0);
  if (bot.blocked[r] > 0) return false;
  switch (want) {
    case WANT_ROOM: return r == goal;
    case WANT_UNVISITED: return !rooms[r].visited && rooms[r].kind != ROOM_BOSS;
    case WANT_MONSTERS: return rooms[r].enemy_count > 0 && rooms[r].kind != ROOM_BOSS;
    case WANT_STATION: return (station_bits[r] >> station_kind) & 1;
    case WANT_PREY: return killable[r] > 0 && rooms[r].kind != ROOM_BOSS;
  }
  return false;
}

// The door of the current room on a shortest way (in rooms) to a wanted room.
// Looks at no more than `limit` rooms.
const Door* NextDoor(int from, Want want, int goal, int* found, size_t limit = MAX_ROOMS) {
  static std::vector<int> prev, queue;
  static std::vector<const Door*> via;
  prev.assign(room_table.room_count, -2);
  via.assign(room_table.room_count, nullptr);
  queue.clear();
  prev[from] = -1;
  queue.push_back(from);
  for (size_t i = 0; i < queue.size() && i < limit; i++) {
    int r = queue[i];
    if (r != from && Wanted(r, want, goal)) {
      *found = r;
      while (prev[r] != from) r = prev[r];
      return via[r];
    }
    for (const Door* d = rooms[r].doors; d; d = d->next) {
      int to = d->to_room;
      if (!Passable(to, goal) || prev[to] != -2 || !DoorOpen(d, goal)) continue;
      prev[to] = r;
      via[to] = d;
      queue.push_back(to);
    }
  }
  *found = -1;
  return nullptr;
}

// ---------------------------------------------------------------- walking in a room

int PlayerCellX() { return CellOf(PlayerCentreX()); }
int PlayerCellY() { return CellOf(PlayerCentreY()); }

bool Walkable(int x, int y, int room) {
  if (room_at(x, y) != room) return false;
  int t = tile_at(x, y);
  return !is_solid(t) && !IsDoor(t) && !IsBossDoor(t);
}

// The buttons that take the player one step along a shortest way of cells to (tx, ty)
// in the current room; 0 when there or when no way is found.
uint32_t WalkToCell(int tx, int ty) {
  int room = current_room;
  const Room& r = rooms[room];
  int w = r.w, h = r.h, ox = r.x, oy = r.y;
  int sx = PlayerCellX() - ox, sy = PlayerCellY() - oy;
  int gx = tx - ox, gy = ty - oy;
  if (gx < 0 || gy < 0 || gx >= w || gy >= h || sx < 0 || sy < 0 || sx >= w || sy >= h) return 0;
  static std::vector<int> dist;
  static std::vector<int> queue;
  dist.assign(w * h, -1);
  queue.clear();
  // From the goal outwards, so that the first step can be read at the start.
  dist[gx + gy * w] = 0;
  queue.push_back(gx + gy * w);
  for (size_t i = 0; i < queue.size(); i++) {
    int c = queue[i], cx = c % w, cy = c / w;
    static const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
      int nx = cx + s[0], ny = cy + s[1];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || dist[nx + ny * w] >= 0) continue;
      if (!Walkable(nx + ox, ny + oy, room) && !(nx == sx && ny == sy)) continue;
      dist[nx + ny * w] = dist[c] + 1;
      queue.push_back(nx + ny * w);
    }
  }
  int here = dist[sx + sy * w];
  // The standing point of a cell: the player's box inside it.
  int px = player_x, py = player_y;
  auto toward = [&](int cx, int cy) {
    int hx = (cx + ox) * CELL + 8 - px, hy = (cy + oy) * CELL + 4 - py;
    int dx = hx > 3 ? 1 : hx < -3 ? -1 : 0;
    int dy = hy > 2 ? 1 : hy < -2 ? -1 : 0;
    return Dir(dx, dy);
  };
  if (here < 0) return toward(gx, gy);  // no way known: straight at it
  if (here == 0) return toward(gx, gy);
  static const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& s : steps) {
    int nx = sx + s[0], ny = sy + s[1];
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
    if (dist[nx + ny * w] == here - 1) {
      // Line up with the row or column first, then step across.
      int hx = (sx + ox) * CELL + 8 - px, hy = (sy + oy) * CELL + 4 - py;
      if (s[0] != 0 && (hy > 3 || hy < -3)) return Dir(s[0], hy);
      if (s[1] != 0 && (hx > 4 || hx < -4)) return Dir(hx, s[1]);
      return Dir(s[0], s[1]);
    }
  }
  return toward(gx, gy);
}

bool OnCell(int cx, int cy) { return PlayerCellX() == cx && PlayerCellY() == cy; }

// Through a door of the current room: to the cell in front of it, then into it.
uint32_t WalkThrough(const Door* d) {
  int t = tile_at(d->x, d->y);
  int fx = d->x, fy = d->y, px = 0, py = 0;
  switch (t) {
    case TILE_DOOR_E: case TILE_BOSS_DOOR_E: fx -= 1; px = 1; break;
    case TILE_DOOR_W: case TILE_BOSS_DOOR_W: fx += 1; px = -1; break;
    case TILE_DOOR_S: case TILE_BOSS_DOOR_S: fy -= 1; py = 1; break;
    case TILE_DOOR_N: case TILE_BOSS_DOOR_N: fy += 1; py = -1; break;
    default:
      // Which side: the wall the door cell lies in.
      if (d->x == rooms[current_room].x) fx += 1, px = -1;
      else if (d->x == rooms[current_room].x + rooms[current_room].w - 1) fx -= 1, px = 1;
      else if (d->y == rooms[current_room].y) fy += 1, py = -1;
      else fy -= 1, py = 1;
  }
  if (OnCell(fx, fy)) {
    int hx = fx * CELL + 8 - player_x, hy = fy * CELL + 4 - player_y;
    if (px != 0) return Dir(px, hy > 2 || hy < -2 ? hy : 0);
    return Dir(hx > 3 || hx < -3 ? hx : 0, py);
  }
  return WalkToCell(fx, fy);
}

// ---------------------------------------------------------------- fighting

int Dist(int ax, int ay, int bx, int by) {
  int dx = ax - bx, dy = ay - by;
  int64_t v = (int64_t)dx * dx + (int64_t)dy * dy;
  int r = 0;
  while ((int64_t)(r + 1) * (r + 1) <= v) r += r < 16 ? 1 : (int)((v - (int64_t)r * r) / (2 * r + 2)) + 1;
  while ((int64_t)r * r > v) r--;
  return r;
}

// The tables of killable and too strong monsters per room, refreshed now and then (a
// sealed room with a monster the circuit cannot harm would hold the bot for good).
int tables_frame = -100000;

int FullPower() { return circuit_max * (charge_level == TOP_LEVEL ? 5 : 4) / 4; }

void RefreshTables() {
  if (frame_count - tables_frame < 300 && frame_count >= tables_frame) return;
  tables_frame = frame_count;
  memset(killable, 0, sizeof killable);
  memset(too_strong, 0, sizeof too_strong);
  int power = FullPower();
  for (const Monster* m = monsters; m; m = m->next) {
    if (m->delete_me || m->room < 0 || m->room >= MAX_ROOMS) continue;
    if (m->resist <= power) killable[m->room]++;
    else too_strong[m->room]++;
  }
}

}  // namespace

namespace {

// The nearest living monster of the current room that a full circuit can harm.
const Monster* NearestMonster() {
  const Monster* best = nullptr;
  int best_d = 1 << 30;
  int power = FullPower();
  for (const Monster* m = active_monsters; m; m = m->next_active) {
    if (m->delete_me || m->room != current_room || m->resist > power) continue;
    int d = Dist(m->x, m->y, player_x, player_y);
    if (d < best_d) best_d = d, best = m;
  }
  return best;
}

// A shot of this room close by and coming nearer: the step off its line (0 when none
// threatens, or while the shield takes them).
uint32_t Dodge() {
  if (shield_level > 0 && shield_hp > 3 && boss_state == BOSS_NONE) return 0;
  float cx = (float)PlayerCentreX(), cy = (float)PlayerCentreY();
  float best = 1e9f;
  uint32_t step = 0;
  for (const Shot* s = shots; s; s = s->next) {
    if (s->delete_me || s->dying) continue;
    float dx = cx - s->x, dy = cy - s->y;
    float d2 = dx * dx + dy * dy;
    if (d2 > 90.0f * 90.0f || d2 >= best) continue;
    float vx = cosf(s->angle), vy = sinf(s->angle);
    float along = dx * vx + dy * vy;
    if (along <= 0) continue;  // moving away
    float across = dx * vy - dy * vx;
    if (fabsf(across) > 20) continue;
    best = d2;
    // Step to the side the player already is on.
    int sx = across > 0 ? 1 : -1;
    step = Dir((int)(sx * vy * 10), (int)(-sx * vx * 10));
  }
  return step;
}

// Circles (tx, ty) at a distance between near and far: shots aimed at the player go
// where it was. Turns the other way when the walk is blocked.
uint32_t Orbit(int tx, int ty, int near, int far) {
  int px = PlayerCentreX(), py = PlayerCentreY();
  float rx = (float)(tx - px), ry = (float)(ty - py);
  float d = sqrtf(rx * rx + ry * ry);
  if (d < 1) d = 1;
  rx /= d;
  ry /= d;
  if (bot.still > 3) {
    bot.orbit = -bot.orbit;
    bot.still = 0;
  }
  float o = (float)bot.orbit;
  float vx = -ry * o, vy = rx * o;
  float k = d > far ? 0.8f : d < near ? -0.8f : 0.0f;
  vx += rx * k;
  vy += ry * k;
  float ax = fabsf(vx), ay = fabsf(vy);
  int dx = ax > 0.38f * (ax + ay) ? (vx > 0 ? 1 : -1) : 0;
  int dy = ay > 0.38f * (ax + ay) ? (vy > 0 ? 1 : -1) : 0;
  return Dir(dx, dy);
}

// Whether the player's box at top-left (x, y) stands clear of walls and doors.
bool BoxFree(int x, int y) {
  const int cx[4] = {x, x + PLAYER_W - 1, x, x + PLAYER_W - 1};
  const int cy[4] = {y, y, y + PLAYER_H - 1, y + PLAYER_H - 1};
  for (int i = 0; i < 4; i++) {
    int t = tile_at(CellOf(cx[i]), CellOf(cy[i]));
    if (is_solid(t) || IsDoor(t) || IsBossDoor(t)) return false;
  }
  return true;
}

// How dangerous it is to stand with the box's centre at (x, y) in the next frames: the
// shots whose paths pass close, the soonest weighing most.
float ShotDanger(float x, float y) {
  float danger = 0;
  float shield_weight = shield_level == 0 || shield_hp < 4 ? 2.0f : 1.0f;
  for (const Shot* s = shots; s; s = s->next) {
    if (s->delete_me || s->dying) continue;
    float dx = x - s->x, dy = y - s->y;
    if (s->beam_length > 0) {
      // A beam, warning or burning: its ray strips the shield and then hurts.
      int wait = s->beam_start - s->age;
      if (wait < 0) wait = 0;
      if (s->age > s->beam_start + s->beam_length || wait > 24) continue;
      float bx = cosf(s->angle), by = sinf(s->angle);
      if (dx * bx + dy * by <= 0) continue;
      float miss = fabsf(dx * by - dy * bx);
      if (miss < 36) danger += (36 - miss) * (30 - wait) * shield_weight * (1 + s->shield_cost / 2.0f);
      continue;
    }
    if (dx * dx + dy * dy > 160.0f * 160.0f) continue;
    float vx = cosf(s->angle) * s->speed, vy = sinf(s->angle) * s->speed;
    float v2 = vx * vx + vy * vy;
    float t = v2 > 0.01f ? (dx * vx + dy * vy) / v2 : 0;
    if (t < 0) t = 0;
    if (t > 24) continue;
    float ex = s->x + vx * t - x, ey = s->y + vy * t - y;
    float miss = sqrtf(ex * ex + ey * ey);
    // Within 29 pixels the shield takes a shot (a point of it) while it lasts; with
    // the shield gone, one within 6 pixels hurts.
    if (miss < 32) danger += (32 - miss) * (30 - t) * shield_weight;
  }
  return danger;
}

// The step (of the eight, or standing) that keeps the player between near and far
// from (tx, ty) with the fewest shots about to pass, circling when all is quiet.
uint32_t SafeStep(int tx, int ty, int near, int far) {
  static const int dirs[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  int speed = player_speed * (artifacts[ART_METABOLISM] ? 7 : 5) / 5;
  float best = 1e30f;
  int pick = 0;
  float rx = (float)(tx - PlayerCentreX()), ry = (float)(ty - PlayerCentreY());
  float rd = sqrtf(rx * rx + ry * ry) + 0.001f;
  for (int i = 0; i < 9; i++) {
    int nx = player_x + dirs[i][0] * speed, ny = player_y + dirs[i][1] * speed;
    if (i && !BoxFree(nx, ny)) continue;
    float cx = (float)(nx + PLAYER_CENTRE_X), cy = (float)(ny + PLAYER_CENTRE_Y);
    float ddx = cx - tx, ddy = cy - ty;
    float d = sqrtf(ddx * ddx + ddy * ddy);
    float score = ShotDanger(cx, cy) * 4;
    if (d < near) score += (near - d) * 100;
    if (d > far) score += (d - far) * 3;
    // Circling: a step across the line to the target is worth a little.
    float across = (dirs[i][0] * -ry + dirs[i][1] * rx) / rd * (float)bot.orbit;
    score -= across * 4;
    if (i == 0) score += 10;
    if (score < best) best = score, pick = i;
  }
  if (pick == 0 && ++bot.calm > 40) {
    bot.orbit = -bot.orbit;
    bot.calm = 0;
  }
  return Dir(dirs[pick][0], dirs[pick][1]);
}

// The blast radius of a charge (the game's formula, read to choose a distance).
int RadiusOf(int c) {
  if (c < 1) return -1;
  int r = (int)((sqrtf((float)(c + 1)) * 6 + (float)(c / 2 < 50 ? c / 2 : 50)) * 1.66);
  return artifacts[ART_CIRCUIT_BOOSTER] ? (int)(r + r / 2.4) : r;
}

// Whether a blast of this charge ends the boss's current life.
bool Finishes(int charge) {
  int cmax = circuit_max > 0 ? circuit_max : 1;
  int p = charge * 400 / cmax + charge / 75;
  return p > boss_armour && (float)boss_hp - (float)(p - boss_armour) * damage_scale <= 0;
}

// A boss: charged full while circling it as far as a full blast reaches well, let go
// when the blast reaches it (sooner when the charge already ends the boss's life).
uint32_t FightBoss() {
  int d = Dist(boss_x, boss_y, player_x, player_y);
  int full = RadiusOf(circuit_max);
  int near = full / 2 > 200 ? full / 2 : 200, far = full - 120 > 300 ? full - 120 : 300;
  uint32_t walk = SafeStep(boss_x, boss_y, near, far);
  if (circuit_charge < 0) return walk;
  bool ready = circuit_charge >= circuit_max || Finishes(circuit_charge);
  if (ready && circuit_radius > d + 12) return walk;  // X let go
  return walk | X;
}

// A monster: the blast let go as soon as it reaches it with power enough; closer while
// charging, away while the circuit refills, circling all the time so that aimed shots
// miss.
uint32_t FightMonster(const Monster* m) {
  int d = Dist(m->x, m->y, player_x, player_y);
  uint32_t dodge = Dodge();
  if (circuit_charge < 0) {
    if (dodge) return dodge;
    return Orbit(m->x, m->y, 150, 230);
  }
  if (circuit_charge > m->resist && circuit_radius > d + 12) {
    bot.letting_go = 1;
    return dodge;  // X let go
  }
  uint32_t walk;
  int reach = circuit_radius > 40 ? circuit_radius - 30 : 40;
  if (dodge)
    walk = dodge;
  else if (d > 220)
    walk = WalkToCell(CellOf(m->x), CellOf(m->y));
  else
    walk = Orbit(m->x, m->y, reach - 40 < 40 ? 40 : reach - 40, reach);
  return walk | X;
}

// ---------------------------------------------------------------- features

struct Feature {
  int x = -1, y = -1;
};

// The nearest cell of the current room holding a tile the test accepts.
template <class Test>
Feature Find(Test test) {
  const Room& r = rooms[current_room];
  Feature best;
  int best_d = 1 << 30, px = PlayerCellX(), py = PlayerCellY();
  for (int y = r.y; y < r.y + r.h; y++)
    for (int x = r.x; x < r.x + r.w; x++) {
      if (room_at(x, y) != current_room || !test(tile_at(x, y))) continue;
      int d = abs(x - px) + abs(y - py);
      if (d < best_d) best_d = d, best.x = x, best.y = y;
    }
  return best;
}

// Walks to the cell and taps B there.
uint32_t UseAt(const Feature& f) {
  if (OnCell(f.x, f.y)) {
    bot.tap ^= 1;
    return bot.tap ? B : 0;
  }
  return WalkToCell(f.x, f.y);
}

// The station worth buying at now: the cheapest level, when the crystals pay for it.
int StationWanted() {
  int best = -1, best_cost = 0;
  const int levels[3] = {shield_level, charge_level, refill_level};
  for (int k = 0; k < 3; k++) {
    if (levels[k] >= STATION_TOP_LEVEL) continue;
    int cost = UpgradeCost(k);
    if (cost > crystals) continue;
    if (best < 0 || cost < best_cost) best = k, best_cost = cost;
  }
  return best;
}

uint32_t Gather() {
  const Gem* best = nullptr;
  int best_d = 1 << 30;
  for (const Gem* g = room_gems[current_room]; g; g = GemNextInRoom(g)) {
    if (g->delete_me) continue;
    if (g->value == HEART_VALUE && hp >= (shield_level == TOP_LEVEL ? 6 : 3)) continue;
    int d = Dist(g->x, g->y, PlayerCentreX(), PlayerCentreY());
    if (d < best_d) best_d = d, best = g;
  }
  if (!best) return 0;
  int cx = CellOf(best->x), cy = CellOf(best->y);
  if (OnCell(cx, cy)) {
    // Inside the cell: straight at the crystal.
    int hx = best->x - PlayerCentreX(), hy = best->y - PlayerCentreY();
    return Dir(hx > 2 ? 1 : hx < -2 ? -1 : 0, hy > 2 ? 1 : hy < -2 ? -1 : 0) | (hx == 0 && hy == 0 ? 0 : 0);
  }
  return WalkToCell(cx, cy);
}

// ---------------------------------------------------------------- in play

// A save after every step of the progress, and now and then.
// Before a boss fight, a save whenever the levels rose or the crystals grew, so that a
// death in the fight is undone by continuing it.
bool SaveDue() {
  if (Stage() != bot.saved_stage) return true;
  if (frame_count - bot.last_save_frame > 40000) return true;
  return FightAhead(GoalRoom()) && bot.has_save &&
         (bot.spent > 0 || crystals > bot.saved_crystals + bot.saved_crystals / 5 + 100);
}

uint32_t Unstick(uint32_t mask) {
  if (player_x == bot.last_x && player_y == bot.last_y && (mask & ~(X | B)) != 0)
    bot.still++;
  else if (player_x != bot.last_x || player_y != bot.last_y)
    bot.still = 0;
  bot.last_x = player_x;
  bot.last_y = player_y;
  if (bot.still > 20 && bot.wander == 0) {
    bot.wander = 6 + (int)(Next() % 12);
    bot.wander_dir = (int)(Next() % 8);
    bot.still = 0;
  }
  if (bot.wander > 0) {
    bot.wander--;
    static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    return (mask & X) | Dir(dirs[bot.wander_dir][0], dirs[bot.wander_dir][1]);
  }
  return mask;
}

const char* doing = "starting";

uint32_t InRoom() {
  int room = current_room;
  if (room < 0 || room >= room_table.room_count) return Dir(1, 0);
  if (room != bot.last_room) {
    bot.last_room = room;
    bot.room_frames = 0;
    // To and fro through a door, again and again: a random walk away from it.
    if (bot.clock - bot.switch_clock > 600) bot.switch_clock = bot.clock, bot.switches = 0;
    if (++bot.switches > 20 && bot.wander == 0) {
      bot.wander = 30 + (int)(Next() % 30);
      bot.wander_dir = (int)(Next() % 8);
      bot.switches = 0;
    }
  }
  bot.room_frames++;
  RefreshTables();
  int goal = GoalRoom();

  // A boss: full blasts from a distance.
  if (boss_state == BOSS_FIGHT && boss_room == room && boss_down == 0)
    return doing = "boss", FightBoss();
  if (boss_state != BOSS_NONE) return 0;

  bool lingering = bot.room_frames > 5000;  // give the room up
  if (lingering && bot.blocked[room] == 0) bot.blocked[room] = 60000;
  const Monster* m = lingering ? nullptr : NearestMonster();
  if (m) return doing = "monster", FightMonster(m);
  // A charge left over is let go (it refills meanwhile).
  uint32_t dodge = Dodge();
  if (dodge) return dodge;

  if (!lingering) {
    if (uint32_t g = Gather()) return doing = "crystals", g;
    Feature chest = Find([](int t) { return t == TILE_CHEST; });
    if (chest.x >= 0) return doing = "chest", UseAt(chest);
    int want = StationWanted();
    if (want >= 0) {
      int tile = TILE_UPGRADE_SHIELD + want;
      Feature station = Find([tile](int t) { return t == tile; });
      if (station.x >= 0) return doing = "station", UseAt(station);
    }
    if (SaveDue()) {
      Feature save = Find([](int t) { return t == TILE_SAVE_POINT; });
      if (save.x >= 0) {
        uint32_t mask = UseAt(save);
        if (mask & B) Saved();
        return mask;
      }
    }
  }
  if (goal == room) {
    if (rooms[room].kind == ROOM_WEAPON) {
      Feature pedestal = Find([](int t) { return t == TILE_PEDESTAL; });
      if (pedestal.x >= 0) return doing = "pedestal", WalkToCell(pedestal.x, pedestal.y);
    }
    const Room& r = rooms[room];
    doing = "centre";
    return WalkToCell(CellOf(RoomCentreX(r) - 1), CellOf(RoomCentreY(r) - 1));
  }
  int found = -1;
  const Door* d = nullptr;
  int want = StationWanted();
  if (want >= 0) {
    FindStations();
    station_kind = want;
    d = NextDoor(room, WANT_STATION, goal, &found, 40);
  }
  if (!d && SaveDue()) {
    FindStations();
    station_kind = 3;
    d = NextDoor(room, WANT_STATION, goal, &found, 80);
  }
  if (!d && NeedsLevels(goal)) d = NextDoor(room, WANT_PREY, goal, &found);
  if (!d && goal >= 0) d = NextDoor(room, WANT_ROOM, goal, &found);
  if (!d) d = NextDoor(room, WANT_UNVISITED, goal, &found);
  if (!d) d = NextDoor(room, WANT_MONSTERS, goal, &found);
  if (!d) {
    doing = "nowhere";
    // Shut in (a sealed room whose monsters are gone): the save is continued.
    bool shut = true;
    for (const Door* q = rooms[room].doors; q && shut; q = q->next) shut = !DoorOpen(q, goal);
    if (shut && ++bot.shut_in > 3000 && bot.has_save) {
      bot.shut_in = 0;
      bot.quitting = 1;
    }
    // Nowhere to go: the rooms given up are wanted again, and a random walk meanwhile.
    memset(bot.blocked, 0, sizeof bot.blocked);
    if (bot.wander == 0) {
      bot.wander = 20 + (int)(Next() % 20);
      bot.wander_dir = (int)(Next() % 8);
    }
    return 0;
  }
  bot.shut_in = 0;
  static char text[48];
  snprintf(text, sizeof text, "to room %d", found);
  doing = text;
  return WalkThrough(d);
}

// ---------------------------------------------------------------- screens

uint32_t InMenu() {
  if (frame_no <= 32) return 0;
  // Continue a saved game after a game over; otherwise the chosen new game.
  int want = save_exists ? 0 : bot.wuss;
  bot.tap ^= 1;
  if (!bot.tap) return 0;
  if (selection < want) return 1u << BTN_DOWN;
  if (selection > want) return 1u << BTN_UP;
  return B;
}

// The bookkeeping of every frame in play: a continued game, the crystals spent since
// the save, deaths. True when a death in a boss fight is best undone by continuing the
// save (made on the way to the fight): in normal mode it keeps the lives; in wuss mode
// when the death cost more crystals than were gained since; never when the game went
// on a stage since the save.
bool Track() {
  if (frame_count < bot.prev_frame) {
    Saved();  // continued: the game is as saved
    bot.quitting = 0;
    bot.last_hp = -1;
    for (int k = 0; k < 3; k++) bot.last_level[k] = -1;
  }
  bot.prev_frame = frame_count;
  bot.clock++;
  const int levels[3] = {shield_level, charge_level, refill_level};
  for (int k = 0; k < 3; k++) {
    if (bot.last_level[k] >= 0 && levels[k] == bot.last_level[k] + 1) bot.spent += bot.last_cost[k];
    bot.last_level[k] = levels[k];
    bot.last_cost[k] = UpgradeCost(k);
  }
  bool died = bot.last_hp >= 0 && hp > bot.last_hp + 1 && shield_hp == 0;
  bool fighting = bot.was_fighting;
  bot.last_hp = hp;
  bot.was_fighting = boss_state == BOSS_FIGHT;
  if (!died) return false;
  if (fighting && boss_progress <= 3) {
    if (Levels() > bot.fail_levels[boss_progress]) bot.fail_levels[boss_progress] = Levels();
    bot.fail_clock = bot.clock;
  }
  if (!fighting || !bot.has_save || Stage() != bot.saved_stage) return false;
  // The last life lost: the game is over anyway, and the menu continues the save.
  if (!bot.wuss) return lives > 0 && lives < bot.saved_lives;
  return crystals + bot.spent < bot.saved_crystals;
}

}  // namespace

const char* BotDoing() { return doing; }

void BotReset(int wuss) {
  bot = Memory();
  bot.wuss = wuss;
  memset(bot.blocked, 0, sizeof bot.blocked);
  tables_frame = -100000;
}

uint32_t BotButtons() {
  const char* mode = screen_mode;
  // A new game or a continued one: its world is another, even at the same address.
  if (strcmp(mode, "game") != 0) stations_of = nullptr;
  if (!strcmp(mode, "menu")) return InMenu();
  if (!strcmp(mode, "help")) {
    bot.tap ^= 1;
    return bot.tap ? 1u << BTN_SELECT : 0;
  }
  if (strcmp(mode, "game") != 0 || !map.tiles) return 0;
  if (Track()) bot.quitting = 1;
  if (bot.quitting) {
    // START opens the quit prompt, B confirms it; the menu then continues the save.
    bot.tap ^= 1;
    if (!bot.tap) return 0;
    return quit_confirm ? B : 1u << BTN_START;
  }
  for (int r = 0; r < MAX_ROOMS; r++)
    if (bot.blocked[r] > 0) bot.blocked[r]--;
  if (dialogue_step != 0 || quit_confirm || teleport_view || map_open) {
    bot.tap ^= 1;
    if (!bot.tap) return 0;
    return dialogue_step != 0 ? B : 1u << BTN_START;
  }
  if (paused) {
    bot.tap ^= 1;
    return bot.tap ? 1u << BTN_SELECT : 0;
  }
  bot.letting_go = 0;
  uint32_t mask = InRoom();
  // Walking about, the circuit is kept charged for the next room's monsters.
  if (boss_state == BOSS_NONE && circuit_charge >= 0 && !(mask & B) && !bot.letting_go) mask |= X;
  return Unstick(mask);
}
