// The player: new-game values, walking with wall slides, doors and boss doors, the
// camera, hurt and death.
#include "assets.h"
#include "player.h"

#include <stdint.h>
#include <stdlib.h>

#include "audio.h"
#include "boss.h"
#include "demon.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "platform.h"
#include "record.h"
#include "rng.h"
#include "state.h"

// Holds the player's state and turns keys, doors and hits into changes of it. MovePlayer works out
// a target and TryMovePlayer accepts it, carries the player through a door or blocks it; a boss
// door goes on to TryOpenBossDoor, whose seal_timer AnimateBossDoor runs to its end. ResolveHurt
// acts on the hurt_timer started by shots and beams, and on death moves the player and sets
// camera_mode for UpdateCamera to glide there. Saving and loading expand the same field table,
// which keeps their order equal.
PlayerState player_state;

static int ValidRoom(int r) { return r >= 0 && r < MAX_ROOMS; }

void ResetGameState() {
  ResetState(player_state.game);
  key_b = 0;
  // Set after the reset, which would clear it.
  fresh_game = 1;
}

void ResetPlayer() {
  ResetState(player_state);
  key_b = 0;
}

// The game-state record of the save: the table's saved fields in order, then the
// artifacts flags.
#define PLAYER_WRITE_SELF(name) WriteInt(name);
// The save holds the checkpoint in the slot of the player's position, so reading it back places
// the player there.
#define PLAYER_WRITE_AT_RESPAWN_X(name) WriteInt(checkpoint_x);
#define PLAYER_WRITE_AT_RESPAWN_Y(name) WriteInt(checkpoint_y);
#define PLAYER_WRITE_NOT_SAVED(name)
// The table's "saved as" word picks the macro by its name, so a new word needs one for writing and
// one for reading.
#define PLAYER_WRITE(name, start, reset, saved, lo, hi, what) PLAYER_WRITE_##saved(name)

void WritePlayerState() {
  PLAYER_FIELDS(PLAYER_WRITE)
  for (int i = 0; i < ARTIFACT_COUNT; i++) WriteByte(artifacts[i] & 255);
}

#define PLAYER_READ_SELF(name) name = ReadInt();
#define PLAYER_READ_AT_RESPAWN_X(name) name = ReadInt();
#define PLAYER_READ_AT_RESPAWN_Y(name) name = ReadInt();
#define PLAYER_READ_NOT_SAVED(name)
#define PLAYER_READ(name, start, reset, saved, lo, hi, what) PLAYER_READ_##saved(name)

void ReadPlayerState() {
  PLAYER_FIELDS(PLAYER_READ)
  for (int i = 0; i < ARTIFACT_COUNT; i++) artifacts[i] = ReadByte();
}

void MovePlayer() {
  // The result is cut to whole pixels: speed 6 with the artifact gives 8.4, so from 100 a step
  // leads to 108 or to 91.
  double d = player_speed * (artifacts[ART_METABOLISM] ? 1.4 : 1.0);
  int x = player_x, y = player_y;
  int probe_x = 0, probe_y = 0;

  if (key_up && !key_down) {
    y = (int)(player_y - d);
    player_dir = 0;
  } else if (key_down && !key_up) {
    y = (int)(player_y + d);
    player_dir = 1;
    // The probe marks the leading edge. Going up or left that is the box's own corner, so the
    // offset stays 0.
    probe_y = PLAYER_H;
  }
  int vertical = key_up || key_down;
  if (key_left && !key_right) {
    x = (int)(player_x - d);
    if (!vertical) player_dir = 3;
  } else if (key_right && !key_left) {
    x = (int)(player_x + d);
    probe_x = PLAYER_W;
    if (!vertical) player_dir = 2;
  }

  // The circuit works from where the player stood before the move.
  UpdateCircuit();

  // Tested after the circuit update, so the circuit also charges and refills while the player
  // stands still.
  if (x == player_x && y == player_y) return;

  // A blocked move is tried again with its vertical part alone, then its horizontal part, which
  // makes the player slide along walls.
  int moved;
  if (CellOf(x + probe_x) == CellOf(player_x) && CellOf(y + probe_y) == CellOf(player_y)) {
    // The leading edge stays in the cells the player already stands in.
    player_x = x;
    player_y = y;
    moved = 1;
  } else if (TryMovePlayer(x, y) || TryMovePlayer(player_x, y)) {
    moved = 1;
  } else if (TryMovePlayer(x, player_y)) {
    player_dir = probe_x > 0 ? 2 : 3;
    moved = 1;
  } else {
    moved = 0;
  }
  // The cycle has four phases of walk_div steps: 32 frames at the starting rate of 8, or 8 frames
  // with the artifact, which advances it by 4.
  if (moved) walk_step = (walk_step + 3 * artifacts[ART_METABOLISM] + 1) % (4 * walk_div);
}

// Tests the four corners of the box at the target and returns 1 if the player was moved. A door
// acts at once, even when an earlier corner was blocked, which is why a solid corner only sets a
// flag.
int TryMovePlayer(int x, int y) {
  const int corner_x[4] = {x, x + PLAYER_W - 1, x, x + PLAYER_W - 1};
  const int corner_y[4] = {y, y, y + PLAYER_H - 1, y + PLAYER_H - 1};
  int blocked = 0;
  for (int i = 0; i < 4; i++) {
    int cx = CellOf(corner_x[i]), cy = CellOf(corner_y[i]);
    int t = tile_at(cx, cy);
    switch (t) {
      case TILE_DOOR_S:
        player_x = CellStart(cx) + 8;
        // Puts the player beyond the door: a target y of 100 lies in the row starting at 96, so
        // the new y is 192, three cells on.
        player_y = CellStart(CellOf(y)) + 96;
        return 1;
      case TILE_DOOR_N:
        player_x = CellStart(cx) + 8;
        player_y = CellStart(CellOf(y)) - 56;
        return 1;
      case TILE_DOOR_E:
        player_x = CellStart(CellOf(x)) + 96;
        player_y = CellStart(cy) + 4;
        return 1;
      case TILE_DOOR_W:
        player_x = CellStart(CellOf(x)) - 48;
        player_y = CellStart(cy) + 4;
        return 1;
      case TILE_BOSS_DOOR_S:
      case TILE_BOSS_DOOR_N:
      case TILE_BOSS_DOOR_E:
      case TILE_BOSS_DOOR_W:
        // The door blocks this move in any case; it can only be passed once AnimateBossDoor has
        // changed its tile.
        TryOpenBossDoor(cx, cy);
        blocked = 1;
        break;
      default:
        if (is_solid(t)) blocked = 1;
        break;
    }
  }
  if (blocked) return 0;
  player_x = x;
  player_y = y;
  return 1;
}

// Finds the boss room among the door's four neighbours and starts the opening if the player holds
// the artifact that belongs to it.
void TryOpenBossDoor(int cx, int cy) {
  const int nx[4] = {cx + 1, cx - 1, cx, cx};
  const int ny[4] = {cy, cy, cy + 1, cy - 1};
  int boss = -1;
  for (int i = 0; i < 4 && boss < 0; i++) {
    int r = room_at(nx[i], ny[i]);
    if (ValidRoom(r) && rooms[r].kind == ROOM_BOSS) boss = r;
  }
  if (boss < 0) return;
  int key = rooms[boss].kind_index;
  if (key < 0 || key > 2 || !artifacts[ART_PEDESTAL + key]) return;
  seal_x = cx;
  seal_y = cy;
  seal_timer = 1;
  seal_key = key;
  uint32_t now = PlatformTicks();
  // One move can touch the door with two corners, so the sound is limited by time. The unsigned
  // difference stays right when the tick count wraps.
  if ((int32_t)(now - (uint32_t)seal_sound_ms) > 100) {
    PlaySound(DAT_A_CRYSTAL2, 100, 0);
    seal_sound_ms = (int)now;
  }
}

void AnimateBossDoor() {
  DrawHeldItem(seal_key);
  for (int k = 0; k < 5; k++) {
    // Five rings grow by 5 pixels a frame, 50 apart: the last in the loop appears at timer 11, the
    // first at 51.
    int r = 5 * seal_timer + 50 * k - 250;
    if (r > 0) DrawRing(player_x - scroll_x, player_y - scroll_y, r, 255);
  }
  // While paused the rings are still drawn, but the count stands.
  if (paused) return;
  seal_timer++;
  if (seal_timer > 99) {
    seal_timer = 0;
    // The boss door becomes the plain door it was made from.
    set_cell(seal_x, seal_y, tile_at(seal_x, seal_y) - 25, room_at(seal_x, seal_y));
  }
}

void UpdateCamera(int tx, int ty) {
  if (camera_mode == 0) {
    scroll_x = tx;
    scroll_y = ty;
    return;
  }
  if (camera_mode == 1) camera_mode = 2;
  scroll_x += (tx - scroll_x) / 2;
  scroll_y += (ty - scroll_y) / 2;
  // Halving an integer gap of 1 gives 0, so the glide would never arrive by itself. A gap of 100
  // shrinks to 50, 25, 13, 7, 4, 2 and 1, then snaps.
  if (abs(scroll_x - tx) <= 1 && abs(scroll_y - ty) <= 1) {
    scroll_x = tx;
    scroll_y = ty;
    camera_mode = 0;
  }
}

void ResolveHurt() {
  if (paused || hurt_timer <= 30) return;
  hp -= 1;
  if (hp >= 1) {
    // Clearing the timer lets the player be hit again.
    hurt_timer = 0;
    return;
  }

  // Death.
  if (!wuss_mode) lives -= 1;
  int lost = crystals / 3;
  crystals -= lost;
  // Five per cent of the lost crystals vanish, the rest lie scattered in the room.
  int drop = (int)((int64_t)lost * 95 / 100);
  if (ValidRoom(current_room)) {
    const Room& room = rooms[current_room];
    while (drop > 0) {
      int x = CellStart(room.x) + Rand() % (CellStart(room.w) - 2 * CELL) + CELL;
      int y = CellStart(room.y) + Rand() % (CellStart(room.h) - 2 * CELL) + CELL;
      // At most drop / 4 + 1, which is never more than what is left, so the loop ends at exactly
      // 0. An amount of 0 drops nothing.
      int amount = Rand() % (drop / 4 + 2);
      drop -= amount;
      DropCrystal(x, y, current_room, amount);
    }
  }
  shield_hp = 0;
  hurt_timer = 0;

  if (boss_progress == FINAL_BOSS && boss_state != BOSS_NONE) {
    // The final fight starts over from where the arena was entered.
    player_x = entry_x;
    player_y = entry_y;
    last_room = 1;
  } else {
    player_x = checkpoint_x;
    player_y = checkpoint_y;
  }
  camera_mode = 1;
  // Needs the new position: shots near it would otherwise hit the player on arrival.
  CancelShots(player_x, player_y, 100);
  hp = HasAgateKnife(shield_level) ? 6 : 3;
}

void FirstVisit(int room) {
  if (!ValidRoom(room)) return;
  // Must run once per room, or the same checkpoint would be counted again.
  if (rooms[room].checkpoint) checkpoints_found += 1;
  // Its guardians seal an artifact room until the last of them falls; a room with none
  // left (after the final wave) would never open again.
  if (rooms[room].kind == ROOM_ARTIFACT && rooms[room].enemy_count > 0) SealRoomDoors(room);
  EnterRoomMonsters(room);
}
