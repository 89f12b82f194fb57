// Placeholders for the boss fights until boss_fight.cpp and boss_final.cpp arrive;
// delete this file when they do.
#include "boss.h"

int trail_len;

void InitBossPattern() {}
void BossFight() {}
void DrawBoss() {}
void FinalBossDefeated() {}
void SetUpFinalRoom() {}
void ReleaseBossFightImages() {}
