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
extern int boss_prev_x, boss_prev_y;  // where the second disc of a life loss is drawn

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

// The fights themselves (boss_fight.cpp, boss_final.cpp). The encounter code calls these.
extern int trail_len;       // points of MERIDIAN's trail in use; cleared on reset, abandon, life loss
void InitBossPattern();     // StartBossFight, after boss_x/boss_y and the lives are set
void BossFight();           // one fight frame: boss_state BOSS_FIGHT, boss_down 0
void DrawBoss();            // draws boss boss_progress and counts boss_flash down
void FinalBossDefeated();   // boss 3, every frame from BOSS_BEATEN on
void SetUpFinalRoom();      // once, when the Cursed Seal is taken
void ReleaseBossFightImages();  // frees the boss sprite and the final picture, if loaded

#endif
