// HALDOR VOSKEL: the final arena in the centre room, the final boss's moves, attack
// phases and look, and its defeat: the blast, the Divine Seal and the fade to the end.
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

BossFinalState boss_final_state;

namespace {

int& picture_tried = boss_sprite_state.picture_tried;

// The inner rectangle of the arena that the edge beams run along, in world pixels.
const int EDGE_LEFT = 7904, EDGE_RIGHT = 8480, EDGE_TOP = 8000, EDGE_BOTTOM = 8416;

const char* const SEAL_TEXT = "*** Divine Seal ***";
// The seal lines, centred on the 320-pixel screen, near its top and its bottom.
const int SEAL_TEXT_X = (SCREEN_W - 19 * 8) / 2, SEAL_TEXT_TOP = 50, SEAL_TEXT_BOTTOM = 190;

// A wall of the same side in place of a door facing a room that is being walled off.
int WallFor(int code) {
  if (code >= TILE_BOSS_DOOR_S && code <= TILE_BOSS_DOOR_W) return code - 34;
  if (code >= TILE_SEALED_S && code <= TILE_SEALED_W) return code - 17;
  if (code >= TILE_DOOR_S && code <= TILE_DOOR_W) return code - 9;
  return code;
}

// A shot leaving from 12 pixels out along `from`, flying along `angle`.
void FireFrom(int kind, double angle, double from, float speed, int sturdy) {
  float a = (float)angle, p = (float)from;
  int x = (int)(boss_x + 12 * TableCos(p)), y = (int)(boss_y + 12 * TableSin(p));
  SpawnBossShot(x, y, kind, a, speed, sturdy);
}

void Fire(int kind, double angle, float speed, int sturdy) {
  FireFrom(kind, angle, angle, speed, sturdy);
}

void Move(float aim) {
  int v = HasAgateKnife(shield_level) ? 5 : 4;
  int x = (int)(boss_x + (float)v * TableCos(final_heading));
  int y = (int)(boss_y + (float)v * TableSin(final_heading));
  if (BossSpotFree(x, y)) {
    boss_x = x;
    boss_y = y;
    final_heading = TurnToward(final_heading, aim, 0.3f);
  } else {
    final_heading = TurnToward(final_heading, RandomAngle(), 1.0f);
  }
}

// A beam from the point travelling along one side of the arena, roughly at the player.
void EdgeBeam(int side, int start, int length, float turn, int cost, double offset) {
  float f = (float)(fight_frames % 50) / 49.0f;
  float px, py;
  switch (side) {
    case 0: px = EDGE_LEFT + 576 * f; py = EDGE_TOP; break;
    case 1: px = EDGE_RIGHT - 576 * f; py = EDGE_BOTTOM; break;
    case 2: px = EDGE_LEFT; py = EDGE_TOP + 416 * f; break;
    default: px = EDGE_RIGHT; py = EDGE_BOTTOM - 416 * f; break;
  }
  int x = (int)px, y = (int)py;
  float angle = (float)(AimAtPlayer(x, y) - 0.1 + (Rand() % 16) * 0.125);
  if (offset != 0) angle = (float)(angle + offset);
  SpawnFreeBeam(x, y, angle, start, length, turn, cost);
}

// A straight sturdy shot and two carriers, all from 12 pixels along one random angle.
void Trio() {
  float a = RandomAngle();
  FireFrom(SHOT_SHEDDING, a, a, 6.0f, 1);
  FireFrom(SHOT_SPLITTING, a + 1.0, a, 6.0f, 1);
  FireFrom(SHOT_CARRIER, a + 1.0, a, 6.0f, 1);
}

void Phase(int p, float h) {
  int t = fight_frames, S = shield_level;
  double spin = M_PI * t / 33;
  switch (p) {
    case 0:
      for (int k = 0; k < 4; k++) Fire(SHOT_STRAIGHT, k * M_PI / 2 + spin, 5.0f, 0);
      for (int k = 0; k < 4; k++) Fire(SHOT_STRAIGHT, k * M_PI / 2 + 2 * spin, 8.0f, 0);
      for (int k = 0; k < 4; k++) Fire(SHOT_STRAIGHT, RandomAngle(), 12.0f, 0);
      break;
    case 1:
      if (t % 100 <= 79)
        for (int k = 0; k < 6; k++) Fire(SHOT_HOMING, RandomAngle(), 1.0f, 0);
      if (t % 100 == 88) home_signal = 1;
      if (t % 100 == 92) home_signal = 0;
      for (int k = 0; k < 8; k++) Fire(SHOT_STRAIGHT, k * M_PI / 4 + spin, 10.0f, 0);
      break;
    case 2:
      if (t % 4 == 2) {
        double a = h + spin;
        Fire(SHOT_BEAM_LEAVING, a, 10.0f, 1);
        Fire(SHOT_BEAM_LEAVING, a, 5.0f, 1);
      }
      for (int k = 0; k < 4; k++) Fire(SHOT_STRAIGHT, h + k * M_PI / 6 + spin, 5.0f, 0);
      break;
    case 3:
      if (t % 30 == 29) {
        static const float speeds[7] = {10.0f, 9.99f, 9.98f, 9.97f, 9.96f, 9.95f, 9.94f};
        float a = RandomAngle();
        for (float s : speeds) Fire(SHOT_BEAM_LEAVING, a, s, 1);
      }
      if (t % 40 == 39) Trio();
      if (t % 50 == 49) {
        home_signal = 0;
        for (int k = 0; k < 60; k++) Fire(SHOT_HOMING, RandomAngle() + k * 2 * M_PI / 60, 1.0f, 1);
      }
      if (t % 50 == 45) home_signal = 1;
      if (t % 10 == 2) {
        double a = h + spin;
        Fire(SHOT_BEAM_LEAVING, a, 10.0f, 1);
        Fire(SHOT_BEAM_LEAVING, a, 7.5f, 1);
        Fire(SHOT_BEAM_LEAVING, a, 5.0f, 1);
      }
      break;
    case 4:
      if (t % 80 == 79) {
        static const float speeds[5] = {10.0f, 9.98f, 9.96f, 9.94f, 9.92f};
        float a = RandomAngle();
        for (float s : speeds) Fire(SHOT_BEAM_LEAVING, a, s, 1);
      }
      if (t % 90 == 89) Trio();
      if (t % 100 == 99) {
        home_signal = 0;
        for (int k = 0; k < 60; k++) {
          double a = RandomAngle() + k * 2 * M_PI / 60;
          for (int s = 1; s <= 4; s++) Fire(SHOT_HOMING, a, (float)s, 1);
        }
      }
      if (t % 100 == 95) home_signal = 1;
      if (t % 10 == 3) EdgeBeam((t / 10) % 4, 8, 2, 0, S / 2 + 1, 0);
      if (t % 6 == 2) {
        double a = h + spin;
        Fire(SHOT_BEAM_LEAVING, a, 10.0f, 1);
        Fire(SHOT_BEAM_LEAVING, a, 5.0f, 1);
      }
      break;
    case 5:
      if (t % 8 == 7) EdgeBeam((t / 8) % 4, 5, 5, 0.03f, S / 3 + 1, -0.18);
      // k and k + 4 share a direction: seven shots on four directions.
      for (int k = 0; k < 7; k++) Fire(SHOT_STRAIGHT, h + k * M_PI / 2 + spin, 8.0f, 0);
      for (int k = 0; k < 7; k++) Fire(SHOT_REAIMING, h + M_PI / 4 + k * M_PI / 2 + spin, 8.0f, 0);
      break;
    default: break;
  }
}

// The knife variant's last life: the boss chases a Lissajous figure over the arena.
void Sweep() {
  int t = fight_frames;
  const Room& r = rooms[current_room >= 0 && current_room < MAX_ROOMS ? current_room : 0];
  float T = (float)t / 30.0f;
  float ax = (float)(1.33 - boss_hp / 1200.0), ay = (float)(0.7 + boss_hp / 1500.0);
  int tx = (int)((0.5f * TableSin(ax * T) + 0.5f) * (float)(CellStart(r.w) - 4 * CELL)) + CellStart(r.x) + 2 * CELL;
  int ty = (int)((0.5f * TableCos(ay * T) + 0.5f) * (float)(CellStart(r.h) - 4 * CELL)) + CellStart(r.y) + 2 * CELL;
  if (Distance(tx, ty, boss_x, boss_y) <= 23) {
    boss_x = tx;
    boss_y = ty;
  } else {
    float b = Bearing(boss_x, boss_y, tx, ty);
    boss_x = (int)(boss_x + 24 * TableCos(b));
    boss_y = (int)(boss_y + 24 * TableSin(b));
  }
  if (t % 50 == 49) {
    home_signal = 1;
  } else {
    home_signal = 0;
    for (int k = 0; k < 20; k++) Fire(SHOT_HOMING, RandomAngle(), 1.0f, 0);
  }
  if ((t / 50) % 4 == 3) home_signal = 1;
  double spin = M_PI * t / 33;
  for (int k = 0; k < 24; k++) Fire(SHOT_STRAIGHT, k * M_PI / 15 + spin, 10.0f, 0);
}

void DivineSeal() {
  DrawText(SEAL_TEXT_X, SEAL_TEXT_TOP, SEAL_TEXT, 1);
  DrawText(SEAL_TEXT_X, SEAL_TEXT_BOTTOM, SEAL_TEXT, 1);
  circuit_charge = (int)(circuit_max * 0.75 * ending_timer / 220);
  int cx = PlayerCentreX(), cy = PlayerCentreY();
  for (int i = 0; i < 10; i++) {
    int d = 50 + Rand() % 350;
    int r = 5 + Rand() % 30;
    int colour = 128 + Rand() % 128;
    int x = (int)(cx + TableCos(seal_angle) * (float)d);
    int y = (int)(cy + TableSin(seal_angle) * (float)d);
    DrawRing(x - scroll_x, y - scroll_y, r, colour);
  }
  seal_angle = (float)(seal_angle - 0.025);
  for (int i = 0; i < 5; i++) {
    DrawBolt(cx - scroll_x, cy - scroll_y, 450, seal_angle);
    seal_angle = (float)(seal_angle + 0.01);
  }
  seal_angle = (float)(seal_angle + 0.03);
  if (ending_timer % 30 == 29) seal_angle = RandomAngle();
  DrawRing(cx - scroll_x, cy - scroll_y, (ending_timer % 30) * 15, 255);
  DrawRing(cx - scroll_x, cy - scroll_y, ((ending_timer + 15) % 30) * 15, 255);
  if (ending_timer == 200) CullMonsters(1);
  ending_timer += 1;
}

}  // namespace

void SetUpFinalRoom() {
  int fr = room_table.final_room;
  if (fr >= 0 && fr < MAX_ROOMS) {
    checkpoint_x = RoomCentreX(rooms[fr]);
    checkpoint_y = RoomCentreY(rooms[fr]);
  }
  Room& arena = rooms[0];
  arena.kind = ROOM_BOSS;
  LoadTemplate(arena.x + 1, arena.y + 1, arena.w - 2, arena.h - 2, DAT_D_FBOSSROOM);
  // Wall off every room not yet seen: the neighbour's door becomes wall, and the room's
  // own door records go (the neighbour keeps its record; only its tile changes).
  int count = room_table.room_count < MAX_ROOMS ? room_table.room_count : MAX_ROOMS;
  // A monster walking to a door keeps that door's record; those of the rooms walled off
  // are freed below, so their walkers forget them and pick again.
  for (Monster* m = monsters; m; m = m->next)
    if (m->target_door && m->room >= 0 && m->room < count && !rooms[m->room].visited)
      m->target_door = nullptr;
  for (int r = 0; r < count; r++) {
    Room& room = rooms[r];
    if (room.visited) continue;
    Door* d = room.doors;
    while (d) {
      int code = tile_at(d->to_x, d->to_y);
      int wall = WallFor(code);
      if (wall != code) set_cell(d->to_x, d->to_y, wall, room_at(d->to_x, d->to_y));
      Door* next = d->next;
      free(d);
      d = next;
    }
    room.doors = nullptr;
    room.door_count = 0;
  }
  FinalWaveMonsters();
}

void FinalBossFight(float aim) {
  Move(aim);
  if (HasAgateKnife(shield_level) && boss_lives == 1) {
    Sweep();
    return;
  }
  int base = HasAgateKnife(shield_level) ? 3 : 2;
  int p = 3 * (base - boss_lives) + 2 - boss_hp / 334;
  int passes = HasAgateKnife(shield_level) ? 3 : 1;
  // Each pass turns the pass heading a little; like every heading it is kept as a float.
  float h = final_heading;
  for (int i = 0; i < passes; i++) {
    Phase(p, h);
    h = (float)(h + ((Rand() % 16) * 0.125 - 0.1));
  }
}

void DrawFinalBoss(int f) {
  int r1 = Rand(), r2 = Rand();
  DrawRingFast(boss_x - scroll_x, boss_y - scroll_y, 64 + r1 % 4, 0, ((r2 % 64 - 64) ^ f) & 255);
  int r3 = Rand(), r4 = Rand();
  DrawRingFast(boss_x - scroll_x, boss_y - scroll_y, 48 + r3 % 4, 0, (f ^ (r4 % 64)) & 255);
  if (boss_sprite) BlitWhole(boss_sprite, boss_x - scroll_x - boss_sprite->w / 2, boss_y - scroll_y - boss_sprite->h / 2);
}

void FinalBossDefeated() {
  if (boss_state == BOSS_BEATEN) {
    circuit_charge = 0;
    blast_left = 256;
    blast_radius = 4;
    boss_state = BOSS_SEQUENCE;
    ending_timer = 0;
    seal_angle = RandomAngle();
    if (wuss_mode) ending_timer = 2000;  // no Divine Seal in wuss mode
    return;
  }
  DrawHeldItem(3);
  if (blast_left > 0) {
    DrawRingFast(boss_x - scroll_x, boss_y - scroll_y, blast_radius, blast_radius - blast_left, 0);
    blast_radius += 4;
    blast_left -= 2;
    return;
  }
  if (ending_timer <= 219) {
    DivineSeal();
    return;
  }
  circuit_charge = 0;
  if (boss_state <= BOSS_FADE_LAST) {
    // The fade: one palette step every four frames.
    if (ending_timer % 4 == 3) boss_state += 1;
    ending_timer += 1;
    return;
  }
  if (!wuss_mode) {
    ending_pending = 1;
  } else {
    if (!picture_tried) {
      picture_tried = 1;
      ending_picture = LoadImage(DAT_I_WUSS_ENDING, -1);
    }
    BlitWhole(ending_picture, 0, 0);
  }
  ending_timer += 1;
}

void ResetFinalBoss() { ResetState(boss_final_state); }

void ReleaseFinalPicture() {
  FreeImage(ending_picture);
  picture_tried = 0;
}
