// The player: position, camera, health, items and progress (PlayerState), walking and
// doors, hurt and death, the PSI circuit and the reflect shield.
#ifndef VANTOREL_PLAYER_H
#define VANTOREL_PLAYER_H

#include <stdint.h>

#include "rules.h"

// PlayerState: global 32-bit integers (agate_phase is a float).
extern int player_x, player_y;          // top-left of the 16x24 box
extern int checkpoint_x, checkpoint_y;  // respawn point
extern int entry_x, entry_y;            // position when the current room was entered
extern int scroll_x, scroll_y;          // world pixel at screen (0, 0)
extern int camera_mode;                 // 0 follow, 1 start a glide, 2 gliding
extern int current_room, last_room;
extern int player_dir;                  // 0 up, 1 down, 2 right, 3 left
extern int walk_step, walk_div;
extern int player_speed;
extern int hp, lives, life_progress;
extern int hurt_timer;
extern int crystals;
extern int rooms_explored, checkpoints_found;
extern int circuit_charge, circuit_max, circuit_radius;
extern int charge_level, refill_level, shield_level;
extern int shield_hp, shield_regen;
extern int release_timer, release_x, release_y, release_radius, release_power;
extern int artifacts[ARTIFACT_COUNT];
extern int wuss_mode;
extern int play_time_ms;
extern int agate_room;
extern float agate_phase;
extern int seal_timer, seal_x, seal_y, seal_key;
extern int seal_sound_ms;
extern int shield_anim;  // frames counted by DrawShield

// The centre of the player's box.
inline int PlayerCentreX() { return player_x + PLAYER_CENTRE_X; }
inline int PlayerCentreY() { return player_y + PLAYER_CENTRE_Y; }

// New-game values.
void ResetGameState();
// The game-state record of the save file.
void WritePlayerState();
void ReadPlayerState();

// Frame step 2: a hit resolved after 31 frames; death and respawn.
void ResolveHurt();
// Frame step 3: circuit_max and circuit_radius.
void UpdateCircuitStats();
// Frame step 17: the movement step, with the circuit update in its middle.
void MovePlayer();
// Charge, refill or release (run by MovePlayer).
void UpdateCircuit();
int TryMovePlayer(int x, int y);
void TryOpenBossDoor(int cx, int cy);
void UpdateCamera(int tx, int ty);
void FirstVisit(int room);
// Frame step 7.10, while seal_timer > 0.
void AnimateBossDoor();

void ReleaseCircuit();
// Frame step 7.11, while release_timer > 0. Returns 1 when it found the game paused
// (the loop then skips shield regeneration this frame).
int AnimateBlast();
// Frame step 7.12.
void RegenerateShield();
void DrawShield();
void DrawChargePreview();
void DrawBolt(int x, int y, int r, float angle);
void DrawLine(int x1, int y1, int x2, int y2, int colour);

#endif
