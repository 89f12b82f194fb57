// The player: position, camera, health, items and progress (PlayerState), walking and
// doors, hurt and death, the PSI circuit and the reflect shield.
#ifndef VANTOREL_PLAYER_H
#define VANTOREL_PLAYER_H

#include <limits.h>
#include <stdint.h>

#include "record.h"
#include "rules.h"

// PlayerState, one line a field: F(name, new-game value, reset, saved as, lowest,
// highest, what the save check calls it). Every field is an int of PlayerState.
//   reset     NEW: ResetGameState sets the new-game value, which is also the value at
//             start-up; KEEP: ResetGameState leaves it (the loop places the player, the
//             menu chooses the mode, the loop clears the play time); OTHER: another
//             module's variable that only travels in this record.
//   saved as  SELF, NOT_SAVED, or AT_RESPAWN_X / AT_RESPAWN_Y: the save holds the respawn
//             point in its place, so a continued game starts there.
//   lowest..highest  what a save may hold; the bounds may use the fields above them and
//             SAVED_ROOMS, the rooms of the saved world.
// The saved lines, in table order, are the game-state record of the save file; the
// artifacts flags follow them, one byte each.
#define PLAYER_FIELDS(F)                                                                  \
  F(play_time_ms, 0, KEEP, SELF, 0, INT_MAX, "the play time")                              \
  F(player_x, 0, KEEP, AT_RESPAWN_X, 0, MAP_PIXELS - PLAYER_W, "the player's x")           \
  F(player_y, 0, KEEP, AT_RESPAWN_Y, 0, MAP_PIXELS - PLAYER_H, "the player's y")           \
  F(scroll_x, 0, NEW, SELF, -MAP_PIXELS, 2 * MAP_PIXELS, "the scroll x") /* screen (0, 0) */ \
  F(scroll_y, 0, NEW, SELF, -MAP_PIXELS, 2 * MAP_PIXELS, "the scroll y")                    \
  F(circuit_charge, 0, NEW, SELF, -10000, 10000, "the circuit charge")                     \
  F(checkpoint_x, 0, NEW, SELF, 0, MAP_PIXELS - PLAYER_W, "the checkpoint x") /* respawn */ \
  F(checkpoint_y, 0, NEW, SELF, 0, MAP_PIXELS - PLAYER_H, "the checkpoint y")              \
  F(player_speed, 5, NEW, SELF, 1, 31, "the walking speed")                                \
  F(walk_div, 8, NEW, SELF, 1, 1000, "the walk animation rate")                            \
  F(charge_level, 2, NEW, SELF, 0, TOP_LEVEL, "the charge level")                          \
  F(refill_level, 3, NEW, SELF, 0, TOP_LEVEL, "the refill level")                          \
  F(rooms_explored, 0, NEW, SELF, 0, MAX_ROOMS, "the rooms explored")                      \
  F(shield_level, 0, NEW, SELF, 0, TOP_LEVEL, "the shield level")                          \
  /* Only ever raised while the shield is below full, and by more than it gives back at */ \
  /* the higher levels: it grows over a long game without bound. */                        \
  F(shield_regen, 0, NEW, SELF, 0, INT_MAX, "the shield regeneration")                     \
  F(shield_hp, 0, NEW, SELF, 0, TOP_LEVEL, "the shield strength")                          \
  F(crystals, 0, NEW, SELF, 0, INT_MAX, "the crystals")                                    \
  F(checkpoints_found, 0, NEW, SELF, 0, MAX_ROOMS, "the checkpoints found")                \
  F(hp, 3, NEW, SELF, 0, 6, "the hit points")                                              \
  F(lives, 5, NEW, SELF, 0, 1000000, "the lives")                                          \
  F(life_progress, 0, NEW, SELF, 0, 87, "the extra-life meter")                            \
  F(boss_progress, 0, OTHER, SELF, 0, FINAL_BOSS, "the bosses beaten")                     \
  F(wuss_mode, 0, KEEP, SELF, 0, 1, "the wuss mode flag")                                  \
  F(agate_room, -1, NEW, SELF, -1, SAVED_ROOMS - 1, "the Agate Knife's room")              \
  F(entry_x, 0, NEW, NOT_SAVED, 0, 0, "") /* where the current room was entered */         \
  F(entry_y, 0, NEW, NOT_SAVED, 0, 0, "")                                                  \
  F(camera_mode, 0, NEW, NOT_SAVED, 0, 0, "") /* 0 follow, 1 start a glide, 2 gliding */   \
  F(current_room, 0, NEW, NOT_SAVED, 0, 0, "")                                             \
  F(last_room, -1, NEW, NOT_SAVED, 0, 0, "")                                               \
  F(player_dir, 0, NEW, NOT_SAVED, 0, 0, "") /* 0 up, 1 down, 2 right, 3 left */           \
  F(walk_step, 0, NEW, NOT_SAVED, 0, 0, "")                                                \
  F(hurt_timer, 0, NEW, NOT_SAVED, 0, 0, "")                                               \
  F(circuit_max, 1000, NEW, NOT_SAVED, 0, 0, "")                                           \
  F(circuit_radius, 100, NEW, NOT_SAVED, 0, 0, "")                                         \
  F(release_timer, 0, NEW, NOT_SAVED, 0, 0, "")                                            \
  F(release_x, 0, NEW, NOT_SAVED, 0, 0, "")                                                \
  F(release_y, 0, NEW, NOT_SAVED, 0, 0, "")                                                \
  F(release_radius, 100, NEW, NOT_SAVED, 0, 0, "")                                         \
  F(release_power, 0, NEW, NOT_SAVED, 0, 0, "")                                            \
  F(seal_timer, 0, NEW, NOT_SAVED, 0, 0, "")                                               \
  F(seal_x, 0, NEW, NOT_SAVED, 0, 0, "")                                                   \
  F(seal_y, 0, NEW, NOT_SAVED, 0, 0, "")                                                   \
  F(seal_key, 0, NEW, NOT_SAVED, 0, 0, "")                                                 \
  F(seal_sound_ms, 0, NEW, NOT_SAVED, 0, 0, "")                                            \
  F(shield_anim, 0, NEW, NOT_SAVED, 0, 0, "") /* frames counted by DrawShield */

// The module's state: the table's fields at their new-game values, and the running
// game's flags. A new game resets `game` by value, a new program run all of it.
#define PLAYER_MEMBER_NEW(name, start) int name = start;
#define PLAYER_MEMBER_KEEP(name, start)
#define PLAYER_MEMBER_OTHER(name, start)
#define PLAYER_MEMBER_GAME(name, start, reset, saved, lo, hi, what) PLAYER_MEMBER_##reset(name, start)
#define PLAYER_MEMBER_KEPT(name, start, reset, saved, lo, hi, what) PLAYER_MEMBER_KEPT_##reset(name, start)
#define PLAYER_MEMBER_KEPT_NEW(name, start)
#define PLAYER_MEMBER_KEPT_KEEP(name, start) int name = start;
#define PLAYER_MEMBER_KEPT_OTHER(name, start)
struct PlayerState {
  struct Game {
    PLAYER_FIELDS(PLAYER_MEMBER_GAME)
    // Besides the table: the artifacts flags (saved after the table's fields) and the
    // Agate Knife's motion phase.
    int artifacts[ARTIFACT_COUNT] = {};
    float agate_phase = 0;
    // The running game's flags, read by the modules of every layer above this one and
    // set by the loop, the buttons and the features.
    int paused = 0;
    int quit_confirm = 0;
    int map_open = 0;
    int teleport_view = 0;
    int upgrades_were_shown = 0;
    int ending_pending = 0;
    int fresh_game = 0;  // 1 from a new game's reset until the game has started
    // Event message shown by the feature module while its timer runs.
    int message_id = 0;
    int message_timer = 0;
  } game;
  // Kept between games.
  PLAYER_FIELDS(PLAYER_MEMBER_KEPT)
  int show_upgrades = 0;
  int show_artifacts = 1;  // 1 at program start, not reset between games
  int frame_count = 0;     // frames in which the world view was drawn
};
extern PlayerState player_state;

// The fields by their names.
#define PLAYER_ALIAS_NEW(name) inline int& name = player_state.game.name;
#define PLAYER_ALIAS_KEEP(name) inline int& name = player_state.name;
#define PLAYER_ALIAS_OTHER(name)
#define PLAYER_ALIAS(name, start, reset, saved, lo, hi, what) PLAYER_ALIAS_##reset(name)
PLAYER_FIELDS(PLAYER_ALIAS)
inline int (&artifacts)[ARTIFACT_COUNT] = player_state.game.artifacts;
inline float& agate_phase = player_state.game.agate_phase;

// The record's layout: a slot of 5 bytes for each saved line.

#define PLAYER_SLOT(name, start, reset, saved, lo, hi, what) RECORD_SLOT_##saved(PLAYER_SLOT_, name)
enum PlayerSlot { PLAYER_FIELDS(PLAYER_SLOT) PLAYER_SLOTS };
#define PLAYER_RECORD_BYTES (PLAYER_SLOTS * SAVED_INT_BYTES + ARTIFACT_COUNT)

// The largest circuit charge at these levels (UpdateCircuitStats keeps circuit_max at it).
inline int CircuitMaxFor(int charge_level, int refill_level) {
  return (charge_level + refill_level) * 50 + 250;
}

// The running game's flags, read by the modules of every layer above this one and set
// by the loop, the buttons and the features (PlayerState).
inline int& paused = player_state.game.paused;
inline int& quit_confirm = player_state.game.quit_confirm;
inline int& map_open = player_state.game.map_open;
inline int& teleport_view = player_state.game.teleport_view;
inline int& show_upgrades = player_state.show_upgrades;
inline int& show_artifacts = player_state.show_artifacts;
inline int& upgrades_were_shown = player_state.game.upgrades_were_shown;
inline int& ending_pending = player_state.game.ending_pending;
inline int& fresh_game = player_state.game.fresh_game;
inline int& message_id = player_state.game.message_id;
inline int& message_timer = player_state.game.message_timer;
inline int& frame_count = player_state.frame_count;

// The centre of the player's box.
inline int PlayerCentreX() { return player_x + PLAYER_CENTRE_X; }
inline int PlayerCentreY() { return player_y + PLAYER_CENTRE_Y; }

// New-game values.
void ResetGameState();
// Program-start values: the new game's, and no position, mode or play time yet.
void ResetPlayer();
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

#endif
