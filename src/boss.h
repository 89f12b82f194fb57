// Bosses: the encounter state machine, pedestals and the kill quota, the boss bar and
// dialogue, the attack patterns, the final boss and the final room.
#ifndef VANTOREL_BOSS_H
#define VANTOREL_BOSS_H

enum BossState {
  BOSS_NONE = 0, BOSS_INTRO = 1, BOSS_FIGHT = 2, BOSS_BEATEN = 3, BOSS_ENDING = 23
};

extern int boss_progress;  // bosses beaten, 0..3
extern int boss_state;     // BossState, 4..22 the final sequence
extern int boss_room;
extern int boss_down;
extern int boss_flash;
extern int dialogue_step;
extern int dialogue_seen;
extern int home_signal;    // kind-7 shots home on the player while set
extern int boss_x, boss_y, boss_hp, boss_lives, boss_armour;
extern float damage_scale;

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
void SetUpFinalRoom();
void ReleaseBossSurfaces();

#endif
