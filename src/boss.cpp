// Boss encounters. The fights themselves come later; until then entering a boss room
// starts nothing and the pedestals stay inert.
#include "boss.h"

#include <math.h>
#include <stdlib.h>

#include "demon.h"
#include "player.h"

// Sets the encounter state back to its start, decides whether enough monsters are dead for the
// current progress, and turns an angle toward another by the shorter way; the other entry points
// have empty bodies.
int boss_progress, boss_state, boss_room, boss_down, boss_flash;
int dialogue_step, dialogue_seen, home_signal;
int boss_x, boss_y, boss_hp, boss_lives, boss_armour;
float damage_scale;

static const int QUOTA_PERCENT[4] = {15, 40, 60, 75};

void ResetBosses() {
  dialogue_seen = 0;
  boss_room = 0;
  boss_progress = 0;
  boss_state = BOSS_NONE;
  boss_flash = 0;
  boss_down = 0;
}

void StartBossFight(int) {}
void UpdateBoss() {}
void DrawBossBar(int) {}
void ShowBossDialogue() {}
void DamageBoss(int, int, int, int) {}

int KillQuotaMet() {
  int n = artifacts[8] + artifacts[9] + artifacts[10] + boss_progress;
  if (n < 0) n = 0;
  if (n > 3) n = 3;
  // With n = 1 and 200 monsters, 80 kills are enough; division rounds down, and a total of 0 is
  // met without a kill.
  return monsters_killed >= QUOTA_PERCENT[n] * monster_total / 100;
}

void UpdatePedestal() {}
void DrawHeldItem(int) {}

float TurnToward(float angle, float target, float step) {
  const double two_pi = 2.0 * M_PI;
  while (angle < 0) angle = (float)(angle + two_pi);
  while (target < 0) target = (float)(target + two_pi);
  float a = (float)(fmodf(angle, (float)two_pi) + two_pi);
  float b = (float)(fmodf(target, (float)two_pi) + two_pi);
  float diff = a - b;
  // The two shifted tests catch angles lying close together across the zero direction.
  if (fabsf(diff) <= step || fabs(a + two_pi - b) <= step || fabs(a - (b + two_pi)) <= step)
    return b;
  if (a > b) {
    if (a - b <= M_PI) return a - step;
    if (b + two_pi - a <= M_PI) return a + step;
  } else {
    if (b - a <= M_PI) return a + step;
    // Angle 0.1 and target 6.2 become about 6.38 and 12.48: the short way is down through zero.
    // Results are not brought back below a full turn.
    if (a + two_pi - b <= M_PI) return a - step;
  }
  exit(1);  // only a non-number angle gets here
}

void ReleaseBossSurfaces() {}
