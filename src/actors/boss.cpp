// Boss encounters: the state machine and its per-frame dispatch, the intro, the final
// dialogue, the boss bar, blast damage, lives and the life-loss animation, the victory
// over the first three bosses, the kill quota, the pedestals and the held-item icon.
// The fights themselves are in boss_fight.cpp and boss_final.cpp.
#include "assets.h"
#include "boss_local.h"

#include <math.h>
#include <stdlib.h>

#include "audio.h"
#include "demon.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "player.h"
#include "rng.h"
#include "state.h"

BossEncounterState boss_encounter_state;

static const int QUOTA_PERCENT[4] = {15, 40, 60, 75};

// What the encounter shows, reset by value with it.
struct BossShowState {
  // Intro and life-loss animation counters.
  int bar_fill = 0;
  int intro_ring = 0;
  int intro_shrink = 128;
  int burst_radius = 0;
  int burst_shrink = 128;
  // Pedestal pickup progress and the two bob counters.
  int pickup_timer = 0;
  int pedestal_phase = 0;
  int carry_phase = 0;
};
static BossShowState boss_show_state;
static int& bar_fill = boss_show_state.bar_fill;
static int& intro_ring = boss_show_state.intro_ring;
static int& intro_shrink = boss_show_state.intro_shrink;
static int& burst_radius = boss_show_state.burst_radius;
static int& burst_shrink = boss_show_state.burst_shrink;
static int& pickup_timer = boss_show_state.pickup_timer;
static int& pedestal_phase = boss_show_state.pedestal_phase;
static int& carry_phase = boss_show_state.carry_phase;

// The bar's icon, loaded on first use.
struct BossIconState {
  SDL_Surface* boss_icon = nullptr;
  int boss_icon_tried = 0;
};
static BossIconState boss_icon_state;
static SDL_Surface*& boss_icon = boss_icon_state.boss_icon;
static int& boss_icon_tried = boss_icon_state.boss_icon_tried;

// The boss bar hangs just below the 29-pixel top panel and stops short of the
// artifacts columns (x >= 254), so that no icon ever covers it.
static const int BAR_FRAME_W = 238;  // outer frame; the next two are 236 and 234
static const int BAR_FULL = BAR_FRAME_W - 10;

// Dialogue boxes: the whole screen width; the upper box hangs from the top panel, the
// lower one stands on the bottom panel.
static const int DIALOGUE_TOP = 29;
static const int DIALOGUE_BOTTOM = SCREEN_H - 14;

struct BossKind {
  int lives, armour;
  float scale;
  const char* name;
};

static const BossKind BOSS_KINDS[4] = {
    {3, 75, 1.0f, "MERIDIAN"},
    {3, 75, 0.8f, "ATARAXIA"},
    {4, 90, 1.25f, "MERODACH"},
    {2, 120, 0.4f, "HALDOR VOSKEL"},
};
static const BossKind FINAL_WITH_KNIFE = {3, 120, 0.5f, "??????????????"};

#define ROW(side, lines, last, text) {side, lines, last, text}

// Text layout: the speaker's label, a line of two blanks, then the message lines, each
// indented by two blanks. A line holds at most 38 characters with its indent, so the
// whole of it fits on the screen from x = 8.
const DialogueRow dialogue_table[DIALOGUE_BLOCKS][DIALOGUE_ROWS] = {
    // MERIDIAN
    {
        ROW(0, 4, 0,
            "MERIDIAN:\n  \n"
            "  Wanderer. You wander too, I see.\n"
            "  Walk with me until you fall."),
        ROW(1, 3, 0,
            "SOVAN:\n  \n"
            "  I did not come here to wander."),
        ROW(0, 3, 1,
            "MERIDIAN:\n  \n"
            "  Everyone who comes here wanders."),
    },
    // ATARAXIA
    {
        ROW(0, 3, 0,
            "ATARAXIA:\n  \n"
            "  Be still. Nothing here needs you."),
        ROW(1, 3, 0,
            "SOVAN:\n  \n"
            "  The shadows say otherwise."),
        ROW(0, 3, 0,
            "ATARAXIA:\n  \n"
            "  The shadows are still too. Mostly."),
        ROW(1, 3, 0,
            "SOVAN:\n  \n"
            "  Then I will be the thing that moves."),
        ROW(0, 3, 1,
            "ATARAXIA:\n  \n"
            "  Then the ring will turn on you."),
    },
    // MERODACH
    {
        ROW(0, 3, 0,
            "MERODACH:\n  \n"
            "  Many hands. One grip. Come closer."),
        ROW(1, 3, 1,
            "SOVAN:\n  \n"
            "  I can reach you from here."),
    },
    // HALDOR VOSKEL explains himself.
    {
        ROW(1, 6, 0,
            "SOVAN:\n  \n"
            "  The seal is here, Haldor Voskel.\n"
            "  Three guardians lie dead below, and\n"
            "  their weapons pin the ley lines.\n"
            "  Now tell me why you sent me down."),
        ROW(0, 9, 0,
            "HALDOR VOSKEL:\n  \n"
            "  Sent you? I only left a door open.\n"
            "  Every adept who wakes in these halls\n"
            "  believes the way down was his idea.\n"
            "  The complex remakes itself for each\n"
            "  of you: three thousand rooms, new\n"
            "  every time, and the same shadows\n"
            "  waiting in the deep ones."),
        ROW(0, 9, 0,
            "HALDOR VOSKEL:\n  \n"
            "  I was its keeper once. The guardians\n"
            "  were mine: MERIDIAN to wander the\n"
            "  outer halls, ATARAXIA to turn the\n"
            "  middle rings, MERODACH to hold the\n"
            "  deep places with its many hands.\n"
            "  They kept the ley lines knotted, and\n"
            "  the knots kept the seal asleep."),
        ROW(0, 9, 0,
            "HALDOR VOSKEL:\n  \n"
            "  A sleeping seal is a useless thing.\n"
            "  It holds every shadow of this place\n"
            "  and none of that strength answers\n"
            "  while the guardians stand. I could\n"
            "  not raise a hand against my own\n"
            "  work. You could. You did, three\n"
            "  times, and never once asked why."),
        ROW(0, 9, 0,
            "HALDOR VOSKEL:\n  \n"
            "  Each weapon you carried was a key,\n"
            "  and each one you left behind is a\n"
            "  nail: Balmung, Amenonuhoko, Gandiva,\n"
            "  driven into the lines where they run\n"
            "  strongest, so the power no longer\n"
            "  sinks into the deep. It rises. It\n"
            "  comes here, to the entrance."),
        ROW(0, 8, 0,
            "HALDOR VOSKEL:\n  \n"
            "  And then you walked into the deepest\n"
            "  room and picked up the seal, as I\n"
            "  knew you would. The halls behind you\n"
            "  closed. The shadows thinned. All\n"
            "  that is left down here is what the\n"
            "  seal holds, and the one holding it."),
        ROW(0, 9, 0,
            "HALDOR VOSKEL:\n  \n"
            "  Do not look at me like that. I am\n"
            "  no monster. Monsters are what the\n"
            "  seal keeps. I am the one who will\n"
            "  wear it. Above us lies a world that\n"
            "  has never heard of PSI, never felt\n"
            "  a shadow. It will learn to kneel\n"
            "  before the day is out."),
        ROW(0, 9, 0,
            "HALDOR VOSKEL:\n  \n"
            "  I offer you this once, adept. Give\n"
            "  me the seal and walk out into the\n"
            "  light. You have done more than any\n"
            "  before you. You have earned a quiet\n"
            "  life, and I will see that you have\n"
            "  one. Keep it, and these halls will\n"
            "  keep you."),
        ROW(0, 4, 0,
            "HALDOR VOSKEL:\n  \n"
            "  Well? The seal, SOVAN.\n"
            "  Put it in my hand."),
        ROW(1, 4, 0,
            "SOVAN:\n  \n"
            "  No. It stays with me, and you stay\n"
            "  down here with your shadows."),
        ROW(0, 3, 1,
            "HALDOR VOSKEL:\n  \n"
            "  Then I will take it from your ashes."),
    },
    // With the Agate Knife, SOVAN unmasks him.
    {
        ROW(1, 8, 0,
            "SOVAN:\n  \n"
            "  Stop there. Before you speak, look\n"
            "  at what I found in the last room of\n"
            "  the complex: a knife of grey agate\n"
            "  with your name cut into the haft.\n"
            "  Haldor Voskel carved it to cut away\n"
            "  lies. Tell me yours again."),
        ROW(0, 7, 0,
            "HALDOR VOSKEL????:\n  \n"
            "  A trinket. The halls are full of\n"
            "  them. I am Haldor Voskel, keeper of\n"
            "  this place, and I have waited long\n"
            "  for the seal you carry. Give it to\n"
            "  me."),
        ROW(1, 6, 0,
            "SOVAN:\n  \n"
            "  In its edge you have no face at all.\n"
            "  The keeper died down here long ago.\n"
            "  His name is cut in the walls below.\n"
            "  You only wore what was left of him."),
        ROW(0, 7, 0,
            "HALDOR VOSKEL????:\n  \n"
            "  Careful with that blade. You do not\n"
            "  know what you are cutting. He broke\n"
            "  the seal himself, and I was what\n"
            "  came out. I kept his name warm."),
        ROW(1, 5, 0,
            "SOVAN:\n  \n"
            "  Then the guardians never kept\n"
            "  thieves from the seal. They kept the\n"
            "  world from you."),
        ROW(0, 3, 0,
            "????:\n  \n"
            "  NAMES ARE A SMALL THING TO LOSE."),
        ROW(1, 7, 0,
            "SOVAN:\n  \n"
            "  I carried his weapons and left them\n"
            "  in the lines. I carried his seal up\n"
            "  from the deep. Now I hold his knife.\n"
            "  Whatever you are, this is the last\n"
            "  room you will ever stand in."),
        ROW(0, 3, 1,
            "????:\n  \n"
            "  THEN COME, AND BE SEALED WITH ME."),
    },
};

#undef ROW

static int ValidRoom(int r) { return r >= 0 && r < MAX_ROOMS; }

// boss_progress as an index into the per-boss tables.
static int BossIndex() {
  if (boss_progress < 0) return 0;
  if (boss_progress > FINAL_BOSS) return FINAL_BOSS;
  return boss_progress;
}

static const BossKind& CurrentBossKind() {
  int b = BossIndex();
  if (b == FINAL_BOSS && HasAgateKnife(shield_level)) return FINAL_WITH_KNIFE;
  return BOSS_KINDS[b];
}

static void RoomCentre(int r, int* x, int* y) {
  *x = RoomCentreX(rooms[r]);
  *y = RoomCentreY(rooms[r]);
}

// A black disc under a ring of the same radius, at a world point.
static void DiscAndRing(int x, int y, int r) {
  DrawRingFast(x - scroll_x, y - scroll_y, r, 0, 0);
  DrawRing(x - scroll_x, y - scroll_y, r, 96);
}

// Icon of pedestal item k (0..3) on the artifacts sheet.
static void DrawItemIcon(int k, int x, int y) {
  if (k < 0 || k > 3 || !Screen) return;
  SDL_Surface* sheet = ArtifactsImage();
  if (!sheet) return;
  BlitImage(sheet, 32 * (ART_PEDESTAL + k), 0, 32, 32, x, y);
}

// Nothing of a game that ended half-way through a dialogue, an intro, a pickup or a
// fight reaches the next one: the next game's bosses start as the first game's.
void ResetBosses() {
  static_assert(BOSS_NONE == 0, "a new game's encounter state is all zero");
  ResetState(boss_encounter_state);
  ResetState(boss_show_state);
  ResetBossPatterns();
}

void StartBossFight(int room) {
  if (!ValidRoom(room)) return;
  boss_state = BOSS_INTRO;
  boss_hp = 1000;
  boss_room = room;
  boss_down = 0;
  boss_flash = 0;
  RoomCentre(room, &boss_x, &boss_y);
  circuit_charge = 0;
  dialogue_step = 0;
  // Every encounter opens with the whole intro, even after one that was cut short.
  bar_fill = 0;
  intro_ring = 0;
  intro_shrink = 128;

  const BossKind& kind = CurrentBossKind();
  boss_lives = kind.lives;
  boss_armour = kind.armour;
  damage_scale = kind.scale;
  if (wuss_mode) {
    damage_scale = (float)(damage_scale * 1.2);
    boss_armour = (int)(boss_armour * 0.8);
  }
  InitBossPattern();
}

static void BossIntro() {
  if (dialogue_step != 0) {
    DrawBoss();
    DrawBossBar(100);
    return;
  }
  if (bar_fill < 100) {
    bar_fill += 2;
    DrawBossBar(bar_fill);
    return;
  }
  if (intro_ring < 128) {
    intro_ring += 2;
    DiscAndRing(boss_x, boss_y, intro_ring);
  } else if (intro_shrink > 4) {
    intro_shrink -= 2;
    DiscAndRing(boss_x, boss_y, intro_shrink);
    DrawBoss();
  } else {
    DrawBoss();
    if (dialogue_seen == 0 && boss_progress == FINAL_BOSS) {
      dialogue_seen = 1;
      dialogue_step = 1;
    } else {
      boss_state = BOSS_FIGHT;
    }
    bar_fill = 0;
    intro_ring = 0;
    intro_shrink = 128;
  }
  DrawBossBar(100);
}

static void BossLoseLife() {
  if (boss_flash > 0) {
    DrawBoss();
    return;
  }
  if (boss_down == 1) {
    burst_radius = 0;
    burst_shrink = 128;
    RoomCentre(boss_room, &boss_prev_x, &boss_prev_y);
    boss_down = 2;
    return;
  }
  if (burst_radius < 128) {
    burst_radius += 4;
    DiscAndRing(boss_x, boss_y, burst_radius);
    DrawBoss();
    if (boss_lives >= 2) DiscAndRing(boss_prev_x, boss_prev_y, burst_radius);
    return;
  }
  if (burst_shrink > 4) {
    if (burst_shrink == 128) {
      // The boss leaves its burst behind and reappears in the middle of the room.
      boss_prev_x = boss_x;
      boss_prev_y = boss_y;
      RoomCentre(boss_room, &boss_x, &boss_y);
      boss_lives -= 1;
      trail_len = 0;
    }
    burst_shrink -= 4;
    if (boss_lives > 0) {
      DiscAndRing(boss_x, boss_y, burst_shrink);
      DrawBoss();
    }
    DiscAndRing(boss_prev_x, boss_prev_y, burst_shrink);
  }
  if (burst_shrink <= 4) {
    boss_down = 0;
    if (boss_lives <= 0) {
      boss_state = BOSS_BEATEN;
      return;
    }
    boss_hp = 1000;
    if (boss_progress == FINAL_BOSS && boss_lives == 1 && HasAgateKnife(shield_level)) {
      hp = 6;
      damage_scale = 0.2f;
    }
  }
}

// The victory over bosses 0..2: the weapon stays, the room opens, the world hardens.
static void BossDefeated() {
  if (BossIndex() == FINAL_BOSS) {
    FinalBossDefeated();
    return;
  }
  int r = current_room;
  if (!ValidRoom(r)) return;
  Room& room = rooms[r];
  int k = room.kind_index;
  message_id = 40 + k;
  message_timer = 120;
  room.kind = ROOM_CLEARED;
  boss_state = BOSS_NONE;
  boss_progress += 1;
  if (k >= 0 && k < FINAL_BOSS) artifacts[ART_PEDESTAL + k] = 0;
  CullMonsters(4);
  for (int cy = room.y; cy < room.y + room.h; cy++)
    for (int cx = room.x; cx < room.x + room.w; cx++) {
      int t = tile_at(cx, cy);
      if (t < TILE_SEALED_S || t > TILE_SEALED_W) continue;
      set_cell(cx, cy, t - 8, room_at(cx, cy));
      // The partner cell in the neighbour's wall, whatever it showed, becomes the
      // plain door facing this one.
      int px = cx, py = cy, code = 0;
      switch (t) {
        case TILE_SEALED_S: py = cy + 1; code = TILE_DOOR_N; break;
        case TILE_SEALED_N: py = cy - 1; code = TILE_DOOR_S; break;
        case TILE_SEALED_E: px = cx + 1; code = TILE_DOOR_W; break;
        default: px = cx - 1; code = TILE_DOOR_E; break;
      }
      set_cell(px, py, code, room_at(px, py));
    }
  ScaleMonsters();
}

void UpdateBoss() {
  if (current_room != boss_room) {
    // The player died and was put back elsewhere: the encounter is off.
    boss_down = 0;
    boss_room = 0;
    trail_len = 0;
    boss_state = BOSS_NONE;
    return;
  }
  if (boss_state == BOSS_INTRO) {
    BossIntro();
  } else if (boss_state == BOSS_FIGHT) {
    if (boss_down > 0)
      BossLoseLife();
    else
      BossFight();
  } else if (boss_state >= BOSS_BEATEN) {
    BossDefeated();
  }
}

void DrawBossBar(int fill) {
  if (!boss_icon_tried) {
    boss_icon_tried = 1;
    boss_icon = LoadImage(DAT_I_BOSS_ICON, -1);
  }
  if (!Screen) return;
  BlitWhole(boss_icon, 0, 29);
  FillRect(16, 28, BAR_FRAME_W, 17, 0);
  FillRect(17, 29, BAR_FRAME_W - 2, 15, 32);
  FillRect(18, 30, BAR_FRAME_W - 4, 13, 64);
  int c = (boss_hp * 127 / 1000 - 128) & 255;
  int length = fill < 100 ? fill * BAR_FULL / 100 : boss_hp * BAR_FULL / 1000;
  FillRect(20, 32, length + 2, 9, (2 * c / 3) & 255);
  FillRect(21, 33, length, 7, c);
  DrawText(22, 33, CurrentBossKind().name, 0);
}

void ShowBossDialogue() {
  int block = BossIndex();
  if (block == FINAL_BOSS && HasAgateKnife(shield_level)) block = 4;
  if (dialogue_step < 1 || dialogue_step > DIALOGUE_ROWS ||
      !dialogue_table[block][dialogue_step - 1].text) {
    dialogue_step = 0;  // no such message
    return;
  }
  if (key_b) {
    key_b = 0;
    const DialogueRow& row = dialogue_table[block][dialogue_step - 1];
    if (row.last || dialogue_step == DIALOGUE_ROWS ||
        !dialogue_table[block][dialogue_step].text) {
      boss_state = BOSS_FIGHT;
      dialogue_step = 0;
      return;
    }
    dialogue_step += 1;
  }
  const DialogueRow& row = dialogue_table[block][dialogue_step - 1];
  int h = 10 * row.lines + 14;
  int top = row.side == 0 ? DIALOGUE_TOP : DIALOGUE_BOTTOM - h;
  FillRect(0, top, SCREEN_W, h, 0);
  FillRect(2, top + 2, SCREEN_W - 4, h - 4, 40);
  FillRect(4, top + 4, SCREEN_W - 8, h - 8, 80);
  DrawText(8, top + 8, row.text, 255);
}

void DamageBoss(int x, int y, int radius, int power) {
  // Only a running fight can be hurt, and not while a life is being lost.
  if (boss_state != BOSS_FIGHT || boss_down != 0) return;
  int d = Distance(x, y, boss_x, boss_y);
  if (d > radius) return;
  int cmax = circuit_max > 0 ? circuit_max : 1;
  int p = power * 400 / cmax + power / 75;
  if (p <= boss_armour) return;
  boss_hp = (int)((float)boss_hp - (float)(p - boss_armour) * damage_scale);
  PlaySound(DAT_A_ENEMYHIT, 128, d / 4);
  boss_flash = 40;
  if (boss_hp <= 0) {
    boss_down = 1;
    boss_hp = 0;
  }
}

// Kills needed for the next pedestal item: n counts the weapons taken so far.
static int QuotaCount() {
  int n = artifacts[ART_BALMUNG] + artifacts[ART_AMENONUHOKO] + artifacts[ART_GANDIVA] + boss_progress;
  if (n < 0) n = 0;
  if (n > 3) n = 3;
  return QUOTA_PERCENT[n] * monster_total / 100;
}

int KillQuotaMet() { return monsters_killed >= QuotaCount(); }

void UpdatePedestal() {
  int r = current_room;
  if (!ValidRoom(r)) return;
  Room& room = rooms[r];
  int k = r == room_table.final_room ? FINAL_BOSS : room.kind_index;
  int quota = room.kind == ROOM_CLEARED ? 0 : QuotaCount();
  int cx, cy;
  RoomCentre(r, &cx, &cy);
  int height = 48, bob = 16;

  if (!paused && (room.kind == ROOM_WEAPON || room.kind == ROOM_FINAL) && KillQuotaMet() &&
      (tile_at(CellOf(PlayerCentreX()), CellOf(PlayerCentreY())) == TILE_PEDESTAL ||
       DistanceToPlayer(cx, cy) <= 31) &&
      room.enemy_count == 0) {
    int t = pickup_timer;
    int colour = 64 + Rand() % 192;
    DrawRing(PlayerCentreX() - scroll_x, PlayerCentreY() - scroll_y, 401 - 4 * t, colour);
    pickup_timer += 1;
    if (pickup_timer == 1) PlaySound(DAT_A_CRYSTAL2, 100, 0);
    if (pickup_timer > 100) {
      pickup_timer = 0;
      room.kind = ROOM_CLEARED;
      message_id = 30 + k;
      if (k >= 0 && k <= FINAL_BOSS) artifacts[ART_PEDESTAL + k] = 1;
      message_timer = 120;
      if (k == FINAL_BOSS) SetUpFinalRoom();
    }
    // The item sinks toward the room's centre and stops bobbing.
    height = 48 - t * 48 / 100;
    bob = 16 - t * 16 / 100;
  }

  int x = cx - 16;
  int y = (int)((float)(cy - height - 16) + (float)bob * TableSin((float)(pedestal_phase / 20)));

  if (monsters_killed >= quota) {
    int radius = 35 + 4 * pickup_timer + Rand() % 5;
    int colour = 128 + Rand() % 128;
    DrawRing(x + 16 - scroll_x, y + 16 - scroll_y, radius, colour);
    DrawItemIcon(k, x - scroll_x, y - scroll_y);
  }

  // Shadow motes: the more kills still missing, the more of them.
  int missing = quota - monsters_killed;
  if (missing < 0) missing = 0;
  int motes = (int)(FastSqrt((float)missing) + 5);
  for (int i = 0; i < motes; i++) {
    float a = RandomAngle();
    int dist = Rand() % 20;
    int mx = (int)(cx + TableCos(a) * dist);
    int my = (int)(y + 16 + TableSin(a) * dist);
    int outer = 1 + Rand() % 5;
    DrawRing(mx - scroll_x, my - scroll_y, outer, 0);
    int inner = 1 + Rand() % 3;
    DrawRing(mx - scroll_x, my - scroll_y, inner, 64);
  }

  pedestal_phase += 1;
}

void DrawHeldItem(int k) {
  int y = (int)(player_y - 36 + 4 * TableSin((float)(carry_phase / 20)));
  DrawItemIcon(k, player_x - 8 - scroll_x, y - scroll_y);
  carry_phase += 1;
}

float TurnToward(float angle, float target, float step) {
  const double two_pi = 2.0 * M_PI;
  // An infinite angle can never be raised into a turn: treat it like any non-number.
  if (!isfinite(angle) || !isfinite(target)) exit(1);
  while (angle < 0) angle = (float)(angle + two_pi);
  while (target < 0) target = (float)(target + two_pi);
  float a = (float)(fmodf(angle, (float)two_pi) + two_pi);
  float b = (float)(fmodf(target, (float)two_pi) + two_pi);
  float diff = a - b;
  if (fabsf(diff) <= step || fabs(a + two_pi - b) <= step || fabs(a - (b + two_pi)) <= step)
    return b;
  if (a > b) {
    if (a - b <= M_PI) return a - step;
    if (b + two_pi - a <= M_PI) return a + step;
  } else {
    if (b - a <= M_PI) return a + step;
    if (a + two_pi - b <= M_PI) return a - step;
  }
  exit(1);  // only a non-number angle gets here
}

void ReleaseBossSurfaces() {
  FreeImage(boss_icon);
  ResetState(boss_icon_state);
  ReleaseBossFightImages();
}
