// The player: walking, doors, hurt and death, camera.
#include "player.h"

int player_x, player_y, checkpoint_x, checkpoint_y, entry_x, entry_y;
// Room 0 is a real room, the centre one, so last_room starts at -1, which matches no room index.
int scroll_x, scroll_y, camera_mode, current_room, last_room = -1;
int player_dir, walk_step, walk_div = 8, player_speed = 5;
int hp = 3, lives = 5, life_progress, hurt_timer, crystals;
int rooms_explored, checkpoints_found;
// The charge may go below zero: a save passes its check with circuit_charge anywhere from
// -circuit_max to circuit_max, a bound worked out afresh there from charge_level and refill_level.
int circuit_charge, circuit_max = 1000, circuit_radius = 100;
int charge_level = 2, refill_level = 3, shield_level;
int shield_hp, shield_regen;
int release_timer, release_x, release_y, release_radius = 100, release_power;
// The size has to equal ARTIFACT_COUNT, or this definition conflicts with the declaration in
// player.h; a save's check accepts only 0 or 1 for each entry.
int artifacts[12];
int wuss_mode, play_time_ms, agate_room = -1;
float agate_phase;
int seal_timer, seal_x, seal_y, seal_key, seal_sound_ms;
int shield_anim;

void ResetGameState() {}
void WritePlayerState() {}
void ReadPlayerState() {}
void ResolveHurt() {}
void UpdateCircuitStats() {}
void MovePlayer() {}
void UpdateCircuit() {}
int TryMovePlayer(int, int) { return 0; }
void TryOpenBossDoor(int, int) {}
void UpdateCamera(int, int) {}
void FirstVisit(int) {}
void AnimateBossDoor() {}
void ReleaseCircuit() {}
int AnimateBlast() { return 0; }
void RegenerateShield() {}
void DrawShield() {}
void DrawChargePreview() {}
void DrawBolt(int, int, int, float) {}
void DrawLine(int, int, int, int, int) {}
