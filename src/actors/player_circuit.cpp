// The PSI circuit (charge, refill, release and the blast) and the reflect shield, with
// the lightning of the charge preview.
#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include "audio.h"
#include "boss.h"
#include "demon.h"
#include "gfx.h"
#include "input.h"
#include "player.h"
#include "rng.h"

void UpdateCircuitStats() {
  circuit_max = CircuitMaxFor(charge_level, refill_level);
  int c = circuit_charge;
  if (c < 1) {
    circuit_radius = -1;
    return;
  }
  float sum = FastSqrt((float)(c + 1)) * 6 + (float)Min(c / 2, 50);
  int r = (int)(sum * 1.66);
  if (artifacts[ART_CIRCUIT_BOOSTER]) r = (int)(r + r / 2.4);
  circuit_radius = r;
}

// Per-frame gain of a level: a third more in wuss mode, another third at the top level.
static int CircuitRate(int level) {
  return level * (3 + wuss_mode + (level == TOP_LEVEL ? 1 : 0)) / 3;
}

void UpdateCircuit() {
  if (key_circuit && circuit_charge >= 0) {
    circuit_charge += CircuitRate(charge_level);
  } else if (circuit_charge < 0) {
    circuit_charge += CircuitRate(refill_level);
    if (circuit_charge > 0) circuit_charge = 0;
  } else if (!key_circuit && circuit_charge > 0) {
    ReleaseCircuit();
  }
  if (circuit_charge > circuit_max) circuit_charge = circuit_max;
}

void ReleaseCircuit() {
  release_timer = 1;
  release_radius = circuit_radius;
  release_x = player_x;
  release_y = player_y;
  release_power = circuit_charge;
  if (charge_level == TOP_LEVEL) release_power = (int)(circuit_charge * 1.25);
  PlayReleaseSound(release_power, circuit_max);
  // The refill has to recover the whole charge.
  circuit_charge = -circuit_charge;
}

int AnimateBlast() {
  int r = release_radius * release_timer / 20;
  int colour = (int)(unsigned char)(unsigned)(TableSin((float)(release_timer / 20)) * 127 + 127);
  // The ring stays where the blast went off while the screen follows the player.
  DrawRing(release_x - player_x + 164, release_y - player_y + 124, r, colour);
  if (paused) return 1;
  CancelShots(release_x, release_y, r);
  release_timer += 2;
  if (release_timer > 24) {
    release_timer = 0;
    HitMonsters(release_x, release_y, release_radius, release_power);
    if (boss_state == BOSS_FIGHT) DamageBoss(release_x, release_y, release_radius, release_power);
  }
  return 0;
}

void RegenerateShield() {
  if (shield_hp >= shield_level) return;
  int top = shield_level == TOP_LEVEL ? 1 : 0;
  int inc = (shield_level * 3) / (3 - wuss_mode - top);
  // At the top rates the accumulator gains more than a point takes back and grows for
  // as long as the shield is below full: it stops at the largest int.
  auto add = [](int v, int d) { return v > INT_MAX - d ? INT_MAX : v + d; };
  shield_regen = add(shield_regen, inc);
  if (artifacts[ART_SHIELD_BOOST]) shield_regen = add(shield_regen, inc);
  if (shield_regen > 49) {
    shield_regen -= top ? 25 : 50;
    shield_hp += 1;
  }
}

void DrawShield() {
  shield_anim += 1;
  if (shield_level == 0 || shield_hp == 0) return;
  int n = shield_hp;
  int outer, inner, extra;
  if (n <= 15) {
    outer = 28 + n;
    inner = 28 - n;
    extra = 0;
  } else {
    outer = 43;
    inner = 13;
    extra = n - 15;
  }
  // Brighter with strength, four flicker steps, darker while regenerating.
  int colour = ((n * 127 / shield_level) % 256 - shield_regen - (n < shield_level ? 50 : 0) +
                15 * (shield_anim % 4) + 83) % 256;
  if (colour < 0) colour += 256;
  DrawRingFast(164, 124, outer, inner, colour);
  for (int i = 0; i < extra; i++) {
    int d = 30 * (i + 1) / (extra + 1);
    DrawRingFast(164, 124, d + 14, d + 12, 12 * ((i + shield_anim) % 6));
  }
}

void DrawChargePreview() {
  float a = RandomAngle();
  int n = circuit_charge * (circuit_max / 100 + 2) / circuit_max + 1;
  double step = 2 * M_PI / n;
  for (int i = 0; i < n; i++) {
    DrawBolt(PlayerCentreX() - scroll_x, PlayerCentreY() - scroll_y, circuit_radius, a);
    a = (float)(a + (Rand() % 16) * 0.0625 * step);
  }
}

// The point at distance dist from (x, y) along angle a.
static int BoltX(int x, double a, int dist) { return (int)(x + TableCos((float)a) * (float)dist); }
static int BoltY(int y, double a, int dist) { return (int)(y + TableSin((float)a) * (float)dist); }

// The bolts' angle offsets k * M_PI / n for k = 0..15, made by that very expression (the
// same doubles; a double division is a long library call on the console).
namespace {
struct BoltAngles {
  double by120[16], by160[16], by80[16];
  BoltAngles() {
    for (int k = 0; k < 16; k++) {
      by120[k] = k * M_PI / 120;
      by160[k] = k * M_PI / 160;
      by80[k] = k * M_PI / 80;
    }
  }
};
const BoltAngles player_circuit_tables;
}  // namespace

void DrawBolt(int x, int y, int r, float angle) {
  const double A = angle;
  const double spark_from = A - M_PI / 10;
  const BoltAngles& t = player_circuit_tables;
  int colour = Rand() % 128 + 63;
  if (r <= 0) return;
  int jx = x, jy = y;
  int g = 0;
  do {
    int g1 = g + Rand() % 5 + 25;
    int k1 = Rand() % 16;
    int k2 = Rand() % 16;
    double a1 = A + t.by120[k1];
    double a2 = A - t.by120[k2];
    int k3 = Rand() % 16;
    int k4 = Rand() % 16;
    double a3 = A + t.by160[k3] - t.by160[k4];
    int brighter = Rand() % 30;
    int darker = Rand() % 30;
    colour = ClampByte(colour + brighter - darker);

    int p1x = BoltX(x, a1, g1), p1y = BoltY(y, a1, g1);
    int p2x = BoltX(x, a2, g1), p2y = BoltY(y, a2, g1);
    DrawLine(jx, jy, p1x, p1y, colour);
    DrawLine(jx, jy, p2x, p2y, colour);

    for (int s = 0; s < 5; s++) {
      int kx = Rand() % 16;
      int ky = Rand() % 16;
      int spark = Rand() % 128 + 63;
      PutPixel(BoltX(x, spark_from + t.by80[kx], g1), BoltY(y, spark_from + t.by80[ky], g1), spark);
    }

    int g2 = g1 + Rand() % 5 + 25;
    int p3x = BoltX(x, a3, g2), p3y = BoltY(y, a3, g2);
    DrawLine(p1x, p1y, p3x, p3y, colour);
    DrawLine(p2x, p2y, p3x, p3y, colour);
    jx = p3x;
    jy = p3y;
    g = g2;
  } while (g < r);
}
