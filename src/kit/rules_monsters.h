// The monster kinds, one row each: the sprite sheet, the numbers a new monster starts
// with, its volley's sound, when it wakes and where the population draws it. The game,
// the data generator (the sheets) and the tests read these rows; a new kind is a row
// here, its volley in FireVolley and its drawing in the data generator.
#ifndef VANTOREL_RULES_MONSTERS_H
#define VANTOREL_RULES_MONSTERS_H

#include "assets.h"

// The sprite sheets. A sheet holds one row of square frames per hit its kind can take
// (row = hits); the columns are animation frames.
enum MonsterSheetId {
  SHEET_WISP, SHEET_BAT, SHEET_SPINED_EYE, SHEET_BEETLE, SHEET_SKULL,
  SHEET_SENTINEL, SHEET_SPIDER, SHEET_WRAITH, SHEET_GOLEM, SHEET_ARCHDEMON,
  MONSTER_SHEETS
};
struct MonsterSheet {
  const char* file;
  int side;  // a frame's side in pixels
  int rows;
};
inline constexpr MonsterSheet kMonsterSheets[MONSTER_SHEETS] = {
    {DAT_I_MONS1, 24, 1},  {DAT_I_MONS2, 28, 1},  {DAT_I_MONS3, 32, 1},
    {DAT_I_MONS4, 32, 2},  {DAT_I_MONS5, 36, 1},  {DAT_I_MONS6, 36, 1},
    {DAT_I_MONS7, 40, 2},  {DAT_I_MONS8, 40, 1},  {DAT_I_MONS9, 44, 4},
    {DAT_I_MONS10, 48, 8},
};

// Kinds 0..8 grow stronger with the depth that admits them; 9 is never drawn in the
// normal view, 10 only comes with the final wave.
enum {
  MONSTER_INVISIBLE = 9,
  MONSTER_FINAL_WAVE = 10
};

// The population draws a kind by depth (one band of SPAWN_BAND depths after another,
// from spawn_depth on), by chance past spawn_depth (one in spawn_odds), or never.
enum MonsterSpawn { SPAWN_BY_DEPTH, SPAWN_BY_CHANCE, SPAWN_NEVER };
#define SPAWN_BAND 5
// A weapon room adds a draw of WEAPON_ROOM_STEPS kinds up; a draw past the deepest kind
// drawn by depth takes one of the SPAWN_STAND_INS kinds below it instead.
#define WEAPON_ROOM_STEPS 3
#define SPAWN_STAND_INS 3
// A kind fires its own volley (the one of its kind number) or, each time, the volley of
// one of the first FINAL_WAVE_VOLLEYS kinds (VOLLEY_ANY) and then waits that kind's period.
#define VOLLEY_OWN 0
#define VOLLEY_ANY 1

struct MonsterKind {
  int sheet;
  int max_hits, resist, move_period, fire_period, drop_min, drop_max, cost;
  int resist_per_depth;  // 1: resist is that many per depth of its room
  int unlock_depth;      // wakes once deepest_visit reaches it
  int spawn, spawn_depth, spawn_odds;
  int volley;            // VOLLEY_OWN or VOLLEY_ANY
  const char* sound;     // its own volley's ("" for none), at this volume; the clock then
  int volume;            // waits gap milliseconds
  unsigned gap;
};

inline constexpr MonsterKind kMonsterKinds[] = {
    //sheet           hits resist move fire drops       cost /depth wakes spawn            from odds volley      sound            volume gap
    {SHEET_WISP,       1,   20,    3,   20,  0,    3,    1,   0,     0,    SPAWN_BY_DEPTH,  0,   1,   VOLLEY_OWN, DAT_A_MONS0SHOT, 48,    200},
    {SHEET_BAT,        1,   50,    4,   25,  2,    6,    1,   0,     0,    SPAWN_BY_DEPTH,  5,   1,   VOLLEY_OWN, DAT_A_MONS1SHOT, 112,   500},
    {SHEET_SPINED_EYE, 1,   180,   5,   40,  8,    15,   1,   0,     0,    SPAWN_BY_DEPTH,  10,  1,   VOLLEY_OWN, DAT_A_MONS2SHOT, 110,   1000},
    {SHEET_BEETLE,     2,   220,   3,   24,  12,   20,   1,   0,     5,    SPAWN_BY_DEPTH,  15,  1,   VOLLEY_OWN, DAT_A_MONS3SHOT, 110,   500},
    {SHEET_SKULL,      1,   360,   3,   32,  18,   32,   2,   0,     10,   SPAWN_BY_DEPTH,  20,  1,   VOLLEY_OWN, DAT_A_MONS4SHOT, 110,   900},
    {SHEET_SENTINEL,   1,   450,   3,   2,   32,   64,   2,   0,     15,   SPAWN_BY_DEPTH,  25,  1,   VOLLEY_OWN, DAT_A_MONS5SHOT, 80,    60},
    {SHEET_SPIDER,     2,   450,   4,   10,  50,   100,  2,   0,     20,   SPAWN_BY_DEPTH,  30,  1,   VOLLEY_OWN, DAT_A_MONS6SHOT, 110,   1000},
    {SHEET_WRAITH,     1,   500,   4,   27,  80,   160,  3,   0,     25,   SPAWN_BY_DEPTH,  35,  1,   VOLLEY_OWN, DAT_A_MONS7SHOT, 110,   600},
    {SHEET_GOLEM,      4,   500,   2,   8,   200,  400,  4,   0,     30,   SPAWN_BY_DEPTH,  40,  1,   VOLLEY_OWN, DAT_A_MONS8SHOT, 110,   700},
    // the invisible one: the wisp's sheet, never drawn in the room; resist 20 per depth
    {SHEET_WISP,       1,   20,    3,   21,  300,  600,  3,   1,     10,   SPAWN_BY_CHANCE, 15,  64,  VOLLEY_OWN, DAT_A_MONS9SHOT, 110,   242},
    // the final wave's: it sounds the volley it fires
    {SHEET_ARCHDEMON,  8,   500,   1,   4,   5000, 6000, 6,   0,     0,    SPAWN_NEVER,     0,   0,   VOLLEY_ANY, "",              0,     0},
};

inline constexpr int MONSTER_KINDS = (int)(sizeof kMonsterKinds / sizeof kMonsterKinds[0]);
// The volleys the final wave draws among: those of the kinds before it.
inline constexpr int FINAL_WAVE_VOLLEYS = MONSTER_FINAL_WAVE;
// The kinds drawn by depth come first too, band after band.
constexpr int CountDepthKinds() {
  int n = 0;
  while (n < MONSTER_KINDS && kMonsterKinds[n].spawn == SPAWN_BY_DEPTH) n++;
  return n;
}
inline constexpr int DEPTH_KINDS = CountDepthKinds();

constexpr bool MonsterRowsFit() {
  for (int k = 0; k < MONSTER_KINDS; k++) {
    const MonsterKind& r = kMonsterKinds[k];
    if (kMonsterSheets[r.sheet].rows != r.max_hits) return false;
    if ((r.volley == VOLLEY_OWN) != (r.sound[0] != '\0')) return false;
    if (k < FINAL_WAVE_VOLLEYS && r.volley != VOLLEY_OWN) return false;
    if ((r.spawn == SPAWN_BY_DEPTH) != (k < DEPTH_KINDS)) return false;
    if (r.spawn == SPAWN_BY_DEPTH && (r.spawn_depth != SPAWN_BAND * k || r.spawn_odds != 1)) return false;
    if (r.spawn == SPAWN_BY_CHANCE && r.spawn_odds < 1) return false;
  }
  return DEPTH_KINDS >= SPAWN_STAND_INS;
}
static_assert(MonsterRowsFit(), "a kind's sheet has a row per hit; a sound for each own volley; depth bands first, in order");
static_assert(kMonsterKinds[MONSTER_FINAL_WAVE].volley == VOLLEY_ANY, "the final wave fires the others' volleys");

#endif
