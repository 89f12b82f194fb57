// Bosses: the encounter state machine, pedestals and the kill quota, the boss bar and
// dialogue, the attack patterns, the final boss and the final room.
#ifndef VANTOREL_BOSS_H
#define VANTOREL_BOSS_H

#include "rules.h"

extern int boss_progress;  // bosses beaten, 0..3
extern int boss_state;     // BossState
extern int boss_room;
extern int boss_down;
extern int boss_flash;
extern int dialogue_step;
extern int dialogue_seen;
extern int home_signal;    // kind-7 shots home on the player while set
extern int boss_x, boss_y, boss_hp, boss_lives, boss_armour;
extern float damage_scale;
extern int boss_prev_x, boss_prev_y;  // where the second disc of a life loss is drawn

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
