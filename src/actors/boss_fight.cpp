// The fights of MERIDIAN, ATARAXIA and MERODACH: one frame of movement and fire, and
// how each one looks. The final boss's moves, fire and look are in boss_final.cpp.
#include <SDL.h>
#include <math.h>
#include <stdlib.h>

#include "assets.h"
#include "boss_local.h"
#include "demon.h"
#include "gfx.h"
#include "mapgen.h"
#include "player.h"
#include "rng.h"
#include "state.h"

// One call to BossFight runs a frame: it counts the frame, takes the bearing to the player, draws
// the boss, then moves it and fires, choosing the routines by boss_progress. Drawing is part of
// the simulation, because it counts down the flash, settles the satellite ring and refreshes the
// orb count that the move and attack steps then read. InitBossPattern has to run once the boss has
// its position and lives, since it places the orbs around them. The movers test a spot with
// BossSpotFree before taking it. The attacks grow with shield_level and change with the lives
// left.
BossFightState boss_fight_state;
BossSpriteState boss_sprite_state;

namespace {

const float PI_F = 3.14159265358979f;

// MERIDIAN keeps drawing headings until one frees it; a boss boxed in on every side
// (never in a real arena) gives up after this many and stays where it is.
const int MERIDIAN_TRIES = 10000;
// A tentacle's walk from the body to its orb. The walker turns at most 0.5 a step, so
// an orb right beside the body takes a long spiral (a few hundred steps at worst); the
// bound only guards the drawing against a walk that never closes in.
const int TENTACLE_STEPS = 1024;

struct SpriteFile {
  const char* path;
  int key;
};
// Indexed by boss_progress, so the order has to match the cases in DrawBoss. The number is handed
// to LoadImage as its key.
const SpriteFile SPRITES[4] = {
    {DAT_I_BOSS1, 255}, {DAT_I_BOSS2, 255},
    {DAT_I_BOSS3, 0},   {DAT_I_BOSS4, 0}};

// Which boss the loaded sprite belongs to; -1 stands for none and forces a load on the next draw.
int& sprite_boss = boss_sprite_state.sprite_boss;

// Runs on every draw but loads only when the boss changes. An out-of-range boss_progress falls
// back to the first sprite. The index is recorded even if the load yields nothing, so a failed
// file is not tried again each frame, and the blit helpers test for a null sprite.
void LoadBossSprite() {
  int b = boss_progress < 0 || boss_progress > FINAL_BOSS ? 0 : boss_progress;
  if (sprite_boss == b) return;
  FreeImage(boss_sprite);
  boss_sprite = LoadImage(SPRITES[b].path, SPRITES[b].key);
  sprite_boss = b;
}

// A filled disc at a world position.
void Disc(int x, int y, int r, int colour) {
  DrawRingFast(x - scroll_x, y - scroll_y, r, 0, colour);
}

// Blits the w x h cell at (sx, sy) of the sprite with its centre on world point (x, y).
void BlitCell(int x, int y, int sx, int sy, int w, int h) {
  if (!boss_sprite || !Screen) return;
  int dx = x - scroll_x - w / 2, dy = y - scroll_y - h / 2;
  if (dx < -w || dy < -h || dx > Screen->w || dy > Screen->h) return;
  BlitImage(boss_sprite, sx, sy, w, h, dx, dy);
}

// The whole sprite centred on world point (x, y).
void BlitSprite(int x, int y) {
  if (boss_sprite) BlitCell(x, y, 0, 0, boss_sprite->w, boss_sprite->h);
}

void Fire(int x, int y, int kind, float angle, float speed) {
  SpawnBossShot(x, y, kind, angle, speed, 0);
}

// ---- MERIDIAN ----

void MeridianDrift() {
  // Each call adds 0 to 63/256 of meridian_turn to the heading, and about one call in 48 reverses
  // the turn. MoveMeridian also calls this for each blocked try, so near a wall the heading swings
  // much further in one frame.
  meridian_heading = meridian_heading + (float)(Rand() % 64) / 256.0f * meridian_turn;
  if (Rand() % 48 == 0) meridian_turn = -meridian_turn;
}

// Adds two steps: c + 4 pixels along the wandering heading and c + 2 toward the player. With three
// or two lives c is 0, giving 4 and 2; on the last life c is 1, giving 5 and 3.
void MeridianCandidate(float ca, float sa, int c, int* x, int* y) {
  float h = meridian_heading;
  int X = (int)(boss_x + TableCos(h) * (float)(c + 4));
  *x = (int)(X + ca * (float)(c + 2));
  int Y = (int)(boss_y + TableSin(h) * (float)(c + 4));
  *y = (int)(Y + sa * (float)(c + 2));
}

void MoveMeridian(float ca, float sa) {
  int c = (3 - boss_lives) / 2;
  int x, y;
  MeridianCandidate(ca, sa, c, &x, &y);
  MeridianDrift();
  for (int tries = 0; !BossSpotFree(x, y); tries++) {
    // The position is left alone, but the heading keeps its drift, so the next frame starts its
    // tries from another direction.
    if (tries == MERIDIAN_TRIES) return;
    MeridianDrift();
    MeridianCandidate(ca, sa, c, &x, &y);
  }
  boss_x = x;
  boss_y = y;
}

// A point between the boss and 47 pixels toward the player, x and y drawn apart.
void AlongAim(float ca, float sa, int* x, int* y) {
  int rx = Rand() % 48;
  *x = (int)(boss_x + ca * (float)rx);
  int ry = Rand() % 48;
  *y = (int)(boss_y + sa * (float)ry);
}

void MeridianAttack(float aim, float ca, float sa) {
  // boss_flash falls by one in each DrawBoss, so a boss that has just been set flashing holds its
  // fire until the count is down to 15.
  if (boss_flash > 15) return;
  int S = shield_level, L = boss_lives;
  int bx = (int)(boss_x + 24 * ca), by = (int)(boss_y + 8 * sa);
  // The cost given to the beams, drawn once a frame so that the twins match. With S at 10 the draw
  // is 0 to 5 and K is 0 to 2.
  int K = (Rand() % (S / 2 + 1)) / 2;
  int x, y;
  double d;
  float a;
  if (L >= 3) {
    for (int i = 0; i < S / 5 + 1; i++) {
      AlongAim(ca, sa, &x, &y);
      Fire(x, y, SHOT_REAIMING, (float)(aim + M_PI / 4), 2.0f);
      AlongAim(ca, sa, &x, &y);
      Fire(x, y, SHOT_STRAIGHT, aim, 4.5f);
    }
    d = 0.3;
    a = 0.2f;
  } else if (L == 2) {
    for (int i = 0; i < S / 3 + 1; i++) {
      Fire(boss_x, boss_y, SHOT_REAIMING, RandomAngle(), 3.5f);
      Fire(boss_x, boss_y, SHOT_STRAIGHT, RandomAngle(), 4.5f);
    }
    d = 0.4;
    a = 0.2f;
  } else {
    for (int i = 0; i < S / 4 + 1; i++) {
      Fire(boss_x, boss_y, SHOT_REAIMING, RandomAngle(), 3.5f);
      Fire(boss_x, boss_y, SHOT_STRAIGHT, aim, 5.0f);
      Fire(boss_x, boss_y, SHOT_STRAIGHT, RandomAngle(), 4.5f);
    }
    d = 0.4;
    a = 0.3f;
  }
  // The twin beams live one frame and are made anew every frame, sweeping together.
  float sweep = a * TableSin((float)fight_frames * 0.125f);
  // The sweep a is smaller than the spread d in every branch, so neither twin starts out across
  // the line to the player. With d 0.3 and a 0.2 they swing between 0.1 and 0.5 on either side of
  // it, one full swing taking about 50 frames.
  SpawnFreeBeam(bx, by, (float)(aim + d) + sweep, 0, 1, 0, K);
  SpawnFreeBeam(bx, by, (float)(aim - d) + sweep, 0, 1, 0, K);
  if (L == 2) {
    if (fight_frames % 12 == 0) SpawnFreeBeam(bx, by, RandomAngle(), 24, 8, 0, 4 * K);
  } else if (L <= 1) {
    if (fight_frames % 5 == 0) SpawnFreeBeam(bx, by, RandomAngle(), 16, 16, 0, 4 * K);
    if (fight_frames % 10 == 0) {
      float t = RandomAngle();
      AlongAim(ca, sa, &x, &y);
      Fire(x, y, SHOT_SPLITTING, t, 5.0f);
    }
  }
}

// The trail holds past positions, newest first. A new one is added only when the boss is more than
// 23 pixels from the newest, and a full trail of ten drops its oldest.
void DrawMeridian(int f) {
  if (trail_len > 10) trail_len = 10;
  if (trail_len <= 0) {
    trail_x[0] = boss_x;
    trail_y[0] = boss_y;
    trail_len = 1;
  } else if (Distance(trail_x[0], trail_y[0], boss_x, boss_y) > 23) {
    if (trail_len < 10) trail_len++;
    // Shifted from the tail end, so that each entry is copied before it is overwritten.
    for (int k = trail_len - 1; k > 0; k--) {
      trail_x[k] = trail_x[k - 1];
      trail_y[k] = trail_y[k - 1];
    }
    trail_x[0] = boss_x;
    trail_y[0] = boss_y;
  } else {
    // The boss stays close: the trail quivers.
    for (int k = 0; k < trail_len; k++) {
      trail_x[k] += Rand() % 3 - 1;
      trail_y[k] += Rand() % 3 - 1;
    }
  }
  // All the rims go down before any of the bodies, so the overlapping discs merge into one
  // outlined shape. The rim radius falls from 48 to 21 over ten discs, and the body stays 4 pixels
  // inside it.
  for (int k = 0; k < trail_len; k++) Disc(trail_x[k], trail_y[k], 48 - 3 * k, f ^ 96);
  for (int k = 0; k < trail_len; k++) Disc(trail_x[k], trail_y[k], 44 - 3 * k, f);
  BlitSprite(boss_x, boss_y);
}

// ---- ATARAXIA ----

int SatelliteCount() {
  // Satellites increase as lives fall: three lives give 2, one life gives 4. The clamp to 1..5
  // keeps the division in Satellites valid and fits the five-entry arrays of the callers.
  int e = 5 - boss_lives;
  return e < 1 ? 1 : e > 5 ? 5 : e;
}

void Satellites(int cx, int cy, float radius, float angle, int e, int* sx, int* sy) {
  double step = 2.0 * M_PI / e;
  for (int k = 0; k < e; k++) {
    float a = (float)(k * step + angle);
    sx[k] = (int)(cx + TableCos(a) * radius);
    sy[k] = (int)(cy + TableSin(a) * radius);
  }
}

int SatellitesFree(const int* sx, const int* sy, int e) {
  for (int k = 0; k < e; k++)
    if (!BossSpotFree(sx[k], sy[k])) return 0;
  return 1;
}

// A jitter of -6 to 6 pixels on each axis plus a pull of 2 pixels toward the player, or 3 on the
// last life. The satellites are tested at the new place, not the centre, and if one is blocked the
// whole move is dropped for this frame.
void MoveAtaraxia(float ca, float sa) {
  int pull = (3 - boss_lives) / 2 + 2;
  int jx = Rand() % 13 - 6;
  int x = (int)((float)(boss_x + jx) + ca * (float)pull);
  int jy = Rand() % 13 - 6;
  int y = (int)((float)(boss_y + jy) + sa * (float)pull);
  int e = SatelliteCount(), sx[5], sy[5];
  Satellites(x, y, (float)ring_radius, ring_angle, e, sx, sy);
  if (!SatellitesFree(sx, sy, e)) return;
  boss_x = x;
  boss_y = y;
}

void AtaraxiaAttack(float aim, float ca, float sa) {
  if (boss_flash > 30) return;
  int S = shield_level, L = boss_lives, e = SatelliteCount();
  int sx[5], sy[5];
  Satellites(boss_x, boss_y, (float)ring_radius, ring_angle, e, sx, sy);
  // A1: one satellite at a time fires a spray at the player.
  int p1 = 6 * L + 10;
  // The period shortens with lives, from 28 frames at three lives to 16 at one, and the turn
  // passes on each period. With three lives and two satellites, frame 29 fires from satellite 1
  // and frame 57 from satellite 0. The test for p1 > 0 keeps the modulo from dividing by zero.
  if (p1 > 0 && fight_frames % p1 == 1) {
    int s = (fight_frames / p1) % e;
    for (int i = 0; i < S / 2 + 1; i++) {
      float speed = (float)((Rand() % 16) / 10.0 + 7);
      // One r serves both axes, so the shots start strung out on the line toward the player,
      // unlike AlongAim.
      int r = Rand() % 48;
      Fire((int)(sx[s] + ca * (float)r), (int)(sy[s] + sa * (float)r), SHOT_STRAIGHT, aim, speed);
    }
    Fire(sx[s], sy[s], SHOT_STREAK, aim, 10.0f);
  }
  // A2: the centre scatters.
  for (int i = 0; i < e + S / 4; i++) {
    float a = RandomAngle();
    float speed = (float)(Rand() % 16) / 10.0f + 3.0f;
    Fire(boss_x, boss_y, SHOT_STRAIGHT, a, speed);
  }
  // A3
  if (L == 2 && fight_frames % 20 == 1) Fire(boss_x, boss_y, SHOT_SPLITTING, aim, 5.0f);
  // A4: a wall of parallel beams toward the player.
  int p4 = 50 * L + 100;
  // Every 250 frames at three lives, every 150 at one, on the last frame of the period.
  if (p4 > 0 && fight_frames % p4 == p4 - 1) {
    int m = S / 3 + 2;
    for (int k = 0; k < m; k++) {
      float a = (float)k * (2.0f * PI_F) / (float)m;
      int x = (int)(boss_x + 20 * TableCos(a)), y = (int)(boss_y + 20 * TableSin(a));
      SpawnFreeBeam(x, y, aim, 15 + Rand() % 16, 5, 0, S / 3 + 1);
    }
  }
  // A5
  if (L == 2)
    for (int k = 0; k < e; k++)
      for (int i = 0; i < S / 6 + 1; i++) Fire(sx[k], sy[k], SHOT_REAIMING, RandomAngle(), 6.0f);
  // A6
  if (L >= 1 && L <= 2 && fight_frames % (30 * L - 18) == 9)
    for (int k = 0; k < e; k++) SpawnFreeBeam(sx[k], sy[k], aim, 6, 6, 0, S / 6 + 1);
}

void DrawAtaraxia(int f) {
  int e = SatelliteCount(), sx[5], sy[5];
  // The ring breathes and wobbles, unless that would push a satellite into a wall.
  float radius = 64.0f + 24.0f * TableSin((float)draw_count / 80.0f);
  // Two draws of 0 to 15 cancel on average, so the ring trembles by at most 15/128 either way
  // without a steady spin.
  int r1 = Rand() % 16;
  int r2 = Rand() % 16;
  float angle = (float)(ring_angle + r1 / 128.0 - r2 / 128.0);
  Satellites(boss_x, boss_y, radius, angle, e, sx, sy);
  if (SatellitesFree(sx, sy, e)) {
    ring_radius = (int)radius;
    ring_angle = angle;
  }
  // Worked out again because the arrays hold the proposed ring, which may have been refused, and
  // an accepted radius has been cut to a whole number.
  Satellites(boss_x, boss_y, (float)ring_radius, ring_angle, e, sx, sy);
  for (int pass = 0; pass < 2; pass++)
    for (int k = 0; k < e; k++) {
      // The last satellite links back to the first. With a single satellite it is its own
      // neighbour and all five discs land on it.
      int nx = sx[(k + 1) % e], ny = sy[(k + 1) % e];
      // Five discs join each pair of neighbours, thick at the ends and thin between: the rim
      // radius is 48, 36, 24, 36, 48 before the random 0 to 5.
      for (int s = 0; s <= 4; s++) {
        int x = sx[k] + s * (nx - sx[k]) / 4, y = sy[k] + s * (ny - sy[k]) / 4;
        if (pass == 0)
          Disc(x, y, 24 + abs(12 * s - 24) + Rand() % 6, f ^ 96);
        else
          Disc(x, y, 20 + abs(10 * s - 20) + Rand() % 6, f);
      }
    }
  for (int k = 0; k < e; k++) BlitSprite(sx[k], sy[k]);
}

// ---- MERODACH ----

int LivesAsOrbs() {
  int n = boss_lives;
  return n < 0 ? 0 : n > 4 ? 4 : n;
}

// Each orb's heading turns toward the player and then, by half as much, toward a resting direction
// of its own, which keeps the orbs from all taking the same line. With no orbs the loop never
// runs, so the modulo by n is never reached.
void MoveOrbs() {
  int n = orb_count;
  for (int j = 0; j < n; j++) {
    orb_angle[j] = TurnToward(orb_angle[j], AimAtPlayer(orb_x[j], orb_y[j]), 0.2f);
    orb_angle[j] = TurnToward(orb_angle[j], (float)(j * (2.0 * M_PI / n) + M_PI / 4), 0.1f);
    int x = orb_x[j], y = orb_y[j];
    // One orb steps per frame, in turn: with four orbs each steps every fourth frame, while a lone
    // orb steps every frame.
    if (fight_frames % n == j) {
      float e = n == 1 ? 2.0f : 0.0f;
      x = (int)(orb_x[j] + 4 * TableCos(orb_angle[j]) + e);
      y = (int)(orb_y[j] + 4 * TableSin(orb_angle[j]) + e);
    }
    // Orbs push each other apart.
    for (int k = 0; k < n; k++) {
      if (k == j || Distance(orb_x[j], orb_y[j], orb_x[k], orb_y[k]) > 199) continue;
      // The bearing runs from the other orb to this one, so the push is away from it. Orbs earlier
      // in the loop have already moved this frame.
      float b = Bearing(orb_x[k], orb_y[k], orb_x[j], orb_y[j]);
      x = (int)(x + 2 * TableCos(b));
      y = (int)(y + 2 * TableSin(b));
      orb_angle[j] = TurnToward(orb_angle[j], b, 0.1f);
    }
    // Up to ten spots are tested. Each retry starts again from the orb's present place, 5 pixels
    // off in a random direction, and after the tenth failure the orb stays put.
    for (int tries = 1;; tries++) {
      if (BossSpotFree(x, y)) {
        orb_x[j] = x;
        orb_y[j] = y;
        break;
      }
      if (tries == 10) break;
      float dir = (float)(AimAtPlayer(orb_x[j], orb_y[j]) - 0.3 + (Rand() % 16) * 0.6);
      x = (int)(orb_x[j] + 5 * TableCos(dir));
      y = (int)(orb_y[j] + 5 * TableSin(dir));
      if (n == 1) {
        orb_angle[0] = TurnToward(orb_angle[0], AimAtPlayer(x, y), 0.2f);
        x = (int)(x + 3 * TableCos(orb_angle[0]));
        y = (int)(y + 3 * TableSin(orb_angle[0]));
      }
    }
  }
}

void MerodachAttack(float aim) {
  if (boss_flash > 30) return;
  int n = orb_count, S = shield_level;
  // The picks below take a modulo by n, so a boss with no orbs must leave here.
  if (n < 1) return;
  // The orb shot.
  int i;
  float a;
  if (n == 1) {
    i = 0;
    float r = RandomAngle();
    // A random direction bent by up to 1.5 radians toward the player, so the lone orb's fire is
    // wild but leans his way.
    a = TurnToward(r, AimAtPlayer(orb_x[0], orb_y[0]), 1.5f);
  } else if (fight_frames % 2 == 0) {
    i = fight_frames % n;
    a = orb_angle[i];
  } else {
    // With four orbs, even frames use orbs 0 and 2 along their headings, and odd frames use 3 and
    // 1 aimed at the player. With three orbs, each one gets both kinds in turn.
    i = (fight_frames + 2) % n;
    a = AimAtPlayer(orb_x[i], orb_y[i]);
  }
  int x = (int)(orb_x[i] + 8 * TableCos(orb_angle[i]));
  int y = (int)(orb_y[i] + 8 * TableSin(orb_angle[i]));
  Fire(x, y, SHOT_STRAIGHT, a, 10.0f);
  // The body volley.
  int m = n - S / 6 + 6;
  // m is the spacing of the volley: four orbs and S at 12 give 8, so three shots a frame. High
  // shield levels would bring it to zero or below, and the modulo needs at least 1.
  if (m < 1) m = 1;
  for (int step = 0; step < 24; step++) {
    if (volley_count % m == 0) {
      float t = RandomAngle();
      if (n > 2) {
        Fire((int)(boss_x + 8 * TableCos(t)), (int)(boss_y + 8 * TableSin(t)), SHOT_STRAIGHT, t, 5.0f);
      } else {
        if (n == 1) t = TurnToward(t, aim, 0.66f);
        Fire((int)(boss_x + 24 * TableCos(t)), (int)(boss_y + 24 * TableSin(t)), SHOT_STREAK, t, 12.0f);
      }
    }
    // The count carries over between frames, so the spacing holds even when m does not divide 24;
    // with m at 7 a frame gives three or four shots.
    volley_count += 1;
  }
  // Cross beams, once it is down to three orbs.
  if (n <= 3 && fight_frames % 5 == 0) {
    // The orbs take turns, a new one every five frames, each sending four beams at right angles.
    int k = (fight_frames / 5) % n;
    float b = orb_angle[k];
    for (int q = 0; q < 4; q++) {
      SpawnFreeBeam(orb_x[k], orb_y[k], b, 1, 10, 0.05f, S / 7 - n + 3);
      b = (float)(b + M_PI / 2);
    }
  }
  // The last orb.
  if (n == 1 && fight_frames % 30 < S) {
    // This runs for the first S frames of every 30, so from S 30 upward it fires on every frame.
    float r = RandomAngle();
    float t = TurnToward(r, aim, 1.0f);
    Fire((int)(orb_x[0] + 24 * TableCos(t)), (int)(orb_y[0] + 24 * TableSin(t)), SHOT_REAIMING, t, 11.0f);
  }
}

// The walk of tentacle i from the body to its orb; returns the number of steps.
int TentacleWalk(int i, int n, int* wx, int* wy) {
  int x = boss_x, y = boss_y, steps = 0;
  // The same resting direction MoveOrbs uses, so the tentacles leave the body fanned out and curve
  // in to their orbs.
  float g = (float)(i * (2.0 * M_PI / n) + M_PI / 4);
  while (steps < TENTACLE_STEPS && Distance(x, y, orb_x[i], orb_y[i]) > 12) {
    g = TurnToward(g, Bearing(x, y, orb_x[i], orb_y[i]), 0.5f);
    x = (int)(x + 12 * TableCos(g));
    y = (int)(y + 12 * TableSin(g));
    wx[steps] = x;
    wy[steps] = y;
    steps++;
  }
  return steps;
}

// The tentacles' points, walked anew every frame.
struct BossFightScratch {
  // One row per orb. Only the first steps[i] points of a row belong to the current frame; the rest
  // are left from longer walks. As a global, the 8192 ints stay off the stack.
  int wx[4][TENTACLE_STEPS] = {}, wy[4][TENTACLE_STEPS] = {};
};
BossFightScratch boss_fight_scratch;

void DrawMerodach(int f) {
  Disc(boss_x, boss_y, 48, f);
  // Refreshed before MoveOrbs and MerodachAttack run in the same frame, so a lost life removes its
  // orb from the picture, the movement and the fire together.
  orb_count = LivesAsOrbs();
  int n = orb_count;
  int (&wx)[4][TENTACLE_STEPS] = boss_fight_scratch.wx;
  int (&wy)[4][TENTACLE_STEPS] = boss_fight_scratch.wy;
  int steps[4];
  for (int i = 0; i < n; i++) {
    steps[i] = TentacleWalk(i, n, wx[i], wy[i]);
    for (int s = 0; s < steps[i]; s++) Disc(wx[i][s], wy[i][s], 16 + Rand() % 8, f);
  }
  for (int i = 0; i < n; i++) Disc(orb_x[i], orb_y[i], 28, f);
  // While the flash colour is on, the cells come from the second row of the sprite, 32 pixels
  // down.
  int row = f != 0 ? 32 : 0;
  for (int i = 0; i < n; i++)
    for (int s = 0; s < steps[i]; s++) BlitCell(wx[i][s], wy[i][s], 32, row, 32, 32);
  for (int i = 0; i < n; i++) BlitCell(orb_x[i], orb_y[i], 0, row, 32, 32);
  BlitCell(boss_x, boss_y, 0, row, 32, 32);
}

}  // namespace

// In radians. World y grows downward, so a positive angle points below the horizontal.
float Bearing(int x1, int y1, int x2, int y2) {
  return (float)atan2((double)(y2 - y1), (double)(x2 - x1));
}

// Tests the four corners of a box around the point: 24 by 24 pixels, or 12 by 16 for the final
// boss. Satellites and orbs are held to the same box as a boss body.
int BossSpotFree(int x, int y) {
  int hx = 12, hy = 12;
  if (boss_progress == FINAL_BOSS) {
    hx = 6;
    hy = 8;
  }
  const int px[4] = {x - hx, x + hx, x - hx, x + hx};
  const int py[4] = {y - hy, y - hy, y + hy, y + hy};
  for (int i = 0; i < 4; i++)
    if (is_solid(tile_at(CellOf(px[i]), CellOf(py[i])))) return 0;
  return 1;
}

// Reads boss_progress, boss_x, boss_y and boss_lives, so these must be set first. All four orbs
// are placed on the diagonals, about 90 pixels off on each axis, whatever the count in play.
void InitBossPattern() {
  if (boss_progress == 2) {
    for (int i = 0; i < 4; i++) {
      float a = (float)(i * (M_PI / 2) + M_PI / 4);
      orb_x[i] = (int)(boss_x + 128 * TableCos(a));
      orb_y[i] = (int)(boss_y + 128 * TableSin(a));
      orb_angle[i] = a;
    }
    orb_count = LivesAsOrbs();
  }
  // Straight up, since y grows downward.
  if (boss_progress == FINAL_BOSS) final_heading = (float)(3 * M_PI / 2);
}

void DrawBoss() {
  int f = 0;
  if (boss_flash > 0) {
    // Three frames on and three off: counts 9 to 11 and 3 to 5 draw in 255, 6 to 8 and 2 down to 1
    // in 0.
    f = (boss_flash / 3) % 2 == 1 ? 255 : 0;
    boss_flash -= 1;
  }
  draw_count += 1;
  LoadBossSprite();
  switch (boss_progress) {
    case 0: DrawMeridian(f); break;
    case 1: DrawAtaraxia(f); break;
    case 2: DrawMerodach(f); break;
    case FINAL_BOSS: DrawFinalBoss(f); break;
    default: break;
  }
}

void BossFight() {
  fight_frames += 1;
  float aim = AimAtPlayer(boss_x, boss_y);
  float ca = TableCos(aim), sa = TableSin(aim);
  // Drawn before the move, so the picture shows where the last frame left the boss. It must also
  // come before the attacks, which use the ring and orb count it settles. The aim was taken
  // earlier still, so the shots keep the bearing from before this frame's move.
  DrawBoss();
  switch (boss_progress) {
    case 0:
      MoveMeridian(ca, sa);
      MeridianAttack(aim, ca, sa);
      break;
    case 1:
      MoveAtaraxia(ca, sa);
      AtaraxiaAttack(aim, ca, sa);
      break;
    case 2:
      MoveOrbs();
      MerodachAttack(aim);
      break;
    case FINAL_BOSS: FinalBossFight(aim); break;
    default: break;
  }
}

// Clears the pattern state for both files. sprite_boss lives in boss_sprite_state, which is not
// reset, so a sprite already loaded stays in use.
void ResetBossPatterns() {
  ResetState(boss_fight_state);
  ResetFinalBoss();
}

void ReleaseBossFightImages() {
  FreeImage(boss_sprite);
  // Without this, LoadBossSprite would take the freed sprite as still loaded and skip the reload.
  sprite_boss = -1;
  ReleaseFinalPicture();
}
