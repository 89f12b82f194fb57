// Bosses: the encounter state machine, pedestals and the kill quota, the boss bar and
// dialogue, the attack patterns, the final boss and the final room.
#ifndef VANTOREL_BOSS_H
#define VANTOREL_BOSS_H

#include "rules.h"

// The encounter's state, reset by value for a new game (ResetBosses).
struct BossEncounterState {
  int boss_progress = 0;  // bosses beaten, 0..3
  int boss_state = 0;     // BossState
  int boss_room = 0;
  int boss_down = 0;
  int boss_flash = 0;
  int dialogue_step = 0;
  int dialogue_seen = 0;
  int home_signal = 0;    // kind-7 shots home on the player while set
  int boss_x = 0, boss_y = 0, boss_hp = 0, boss_lives = 0, boss_armour = 0;
  float damage_scale = 0;
  int boss_prev_x = 0, boss_prev_y = 0;  // where the second disc of a life loss is drawn
};
extern BossEncounterState boss_encounter_state;
inline int& boss_progress = boss_encounter_state.boss_progress;
inline int& boss_state = boss_encounter_state.boss_state;
inline int& boss_room = boss_encounter_state.boss_room;
inline int& boss_down = boss_encounter_state.boss_down;
inline int& boss_flash = boss_encounter_state.boss_flash;
inline int& dialogue_step = boss_encounter_state.dialogue_step;
inline int& dialogue_seen = boss_encounter_state.dialogue_seen;
inline int& home_signal = boss_encounter_state.home_signal;
inline int& boss_x = boss_encounter_state.boss_x;
inline int& boss_y = boss_encounter_state.boss_y;
inline int& boss_hp = boss_encounter_state.boss_hp;
inline int& boss_lives = boss_encounter_state.boss_lives;
inline int& boss_armour = boss_encounter_state.boss_armour;
inline float& damage_scale = boss_encounter_state.damage_scale;
inline int& boss_prev_x = boss_encounter_state.boss_prev_x;
inline int& boss_prev_y = boss_encounter_state.boss_prev_y;

// The dialogue before a fight: blocks of rows, one row a message. side 0 the boss
// speaks (upper box), 1 SOVAN (lower box); lines sets the box height; last ends the
// block. Block b belongs to boss b; the final boss has block 3, or 4 with the Agate Knife.
struct DialogueRow {
  int side;
  int lines;
  int last;
  const char* text;
};
#define DIALOGUE_BLOCKS 5
#define DIALOGUE_ROWS 12
extern const DialogueRow dialogue_table[DIALOGUE_BLOCKS][DIALOGUE_ROWS];

void ResetBosses();
void StartBossFight(int room);
void UpdateBoss();
void DrawBossBar(int fill);
void ShowBossDialogue();
void DamageBoss(int x, int y, int radius, int power);
int KillQuotaMet();
void UpdatePedestal();
void DrawHeldItem(int k);
float TurnToward(float angle, float target, float step);
void ReleaseBossSurfaces();

// Once, when the Cursed Seal is taken: the final arena in room 0 (boss_final.cpp).
void SetUpFinalRoom();

#endif
