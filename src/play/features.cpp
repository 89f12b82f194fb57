// Room features and the message box.
//
// Every frame the game loop hands us the cell under the player's centre. A feature there
// puts its text in the box (and B performs its action); on any other cell the pending
// event message shows until its timer runs out.
#include "assets.h"
#include "features.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio.h"
#include "automap.h"
#include "boss.h"
#include "demon.h"
#include "exactmath.h"
#include "gfx.h"
#include "view.h"
#include "input.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "save.h"
#include "rng.h"
#include "state.h"

FeaturesState features_state;

// The rooms NearestCheckpointRoom's search has reached.
struct FeaturesScratch {
  unsigned char seen[MAX_ROOMS] = {};
};
static FeaturesScratch features_scratch;

enum { MESSAGE_MAX = 100 };

void ResetFeatures() { ResetState(features_state); }

static int ValidRoom(int r) { return r >= 0 && r < MAX_ROOMS; }

static int UsableCheckpoint(int r) {
  return ValidRoom(r) && rooms[r].checkpoint == 1 && rooms[r].visited == 1;
}

// crystals += n, stopping at the largest int.
static void AddCrystals(int n) {
  if (n <= 0) return;
  crystals = crystals > INT_MAX - n ? INT_MAX : crystals + n;
}

// The text of the feature at the cell; empty when it has none.
static void FeatureText(int code, int column, int row, char* text) {
  text[0] = 0;
  switch (code) {
    case TILE_CHECKPOINT:
      if (artifacts[ART_CURSED_SEAL])
        strcpy(text, "This is a checkpoint, but it doesn't seem to be working");
      else if (checkpoints_found < 2)
        strcpy(text, "This is a checkpoint. You will return here when you die.");
      else
        snprintf(text, MESSAGE_MAX + 1, "Press %s to teleport between checkpoints.", PlatformButtonLabel(BTN_B));
      break;
    case TILE_CHEST:
      snprintf(text, MESSAGE_MAX + 1, "Press %s to open the storage chest", PlatformButtonLabel(BTN_B));
      break;
    case TILE_UPGRADE_SHIELD:
      if (shield_level < STATION_TOP_LEVEL)
        snprintf(text, MESSAGE_MAX + 1, "Press %s to upgrade shields (%d crystals)", PlatformButtonLabel(BTN_B),
                 UpgradeCost(0));
      else
        strcpy(text, "Your shield is already at full efficiency");
      break;
    case TILE_UPGRADE_CHARGE:
      if (charge_level < STATION_TOP_LEVEL)
        snprintf(text, MESSAGE_MAX + 1, "Press %s to upgrade circuit charge (%d crystals)",
                 PlatformButtonLabel(BTN_B), UpgradeCost(1));
      else
        strcpy(text, "Your circuit charge rate is already at its highest");
      break;
    case TILE_UPGRADE_REFILL:
      if (refill_level < STATION_TOP_LEVEL)
        snprintf(text, MESSAGE_MAX + 1, "Press %s to upgrade circuit refill (%d crystals)",
                 PlatformButtonLabel(BTN_B), UpgradeCost(2));
      else
        strcpy(text, "Your circuit refill rate is already at its highest");
      break;
    case TILE_SAVE_POINT:
      // A failed save is told at once, over the point's own text.
      if (save_in_use)
        strcpy(text, SAVE_IN_USE_TEXT);
      else if (message_id != MESSAGE_SAVE_FAILED)
        snprintf(text, MESSAGE_MAX + 1, "Press %s to record your progress", PlatformButtonLabel(BTN_B));
      break;
    case TILE_CRYSTAL_DEVICE:
      if (gem_count > 0)
        snprintf(text, MESSAGE_MAX + 1, "Press %s to activate the crystal device", PlatformButtonLabel(BTN_B));
      else
        strcpy(text, "This is a crystal device. It isn't working at the moment.");
      break;
    case TILE_PEDESTAL: {
      int r = room_at(column, row);
      if (ValidRoom(r) && rooms[r].kind == ROOM_WEAPON && !KillQuotaMet())
        strcpy(text,
               "The artifact is tainted with shadow. \nYou must slay more of the shadow \nfirst.");
      break;
    }
    case TILE_COMPASS: DrawCompass(); break;
    default:
      if (fresh_game && help_hint_frames <= 59) {
        snprintf(text, MESSAGE_MAX + 1, "Press %s to read the help file", PlatformButtonLabel(BTN_L));
        help_hint_frames += 1;
      }
      break;
  }
}

void DrawMessageBox(const char* text) {
  FillRect(0, 100, 320, 54, 200);
  FillRect(5, 105, 310, 44, 32);
  FillRect(10, 110, 300, 34, 64);
  int colour = message_blink % 16 < 8 ? 255 : 192;
  size_t length = strlen(text);
  if (length <= 35) {
    DrawText(280 - 8 * (int)length, 120, text, colour);
  } else if (length <= 70) {
    // Two lines: the break goes after the 35th character.
    char lines[72];
    memcpy(lines, text, 35);
    lines[35] = '\n';
    memcpy(lines + 36, text + 35, length - 35 + 1);
    DrawText(20, 120, lines, colour);
  } else {
    DrawText(20, 120, text, colour);  // long texts carry their own line breaks
  }
  // Only the count modulo 16 matters; wrapping at the top keeps the rhythm.
  message_blink = message_blink == INT_MAX ? 0 : message_blink + 1;
}

void UpdateFeature(int column, int row) {
  int code = tile_at(column, row);
  char text[MESSAGE_MAX + 1];
  FeatureText(code, column, row, text);
  if (text[0] == 0 && message_id != 0) {
    snprintf(text, sizeof text, "%s", MessageText(message_id));
    int before = message_timer;
    message_timer -= 1;
    if (before <= 1) message_id = 0;  // shown once more in this frame
  }
  if (text[0] == 0) return;
  DrawMessageBox(text);
  if (key_b) UseFeature(code, column, row);
}

// B on a station: the level goes up by one when it is below the station's top and the price is there.
static void Upgrade(int* level, int kind) {
  if (*level >= STATION_TOP_LEVEL) return;
  int cost = UpgradeCost(kind);
  if (crystals < cost) return;
  crystals -= cost;
  *level += 1;
  PlaySound(DAT_A_CRYSTAL, 128, 0);
}

void UseFeature(int code, int column, int row) {
  key_b = 0;
  switch (code) {
    case TILE_CHECKPOINT:
      if (artifacts[ART_CURSED_SEAL]) return;  // the seal has silenced the checkpoints
      if (!teleport_view) {
        teleport_view = map_open = paused = 1;
        automap_cursor_x = player_x;
        automap_cursor_y = player_y;
      } else {
        int t = NearestCheckpointRoom(automap_cursor_x, automap_cursor_y);
        if (t == -1) return;
        if (t == current_room)
          TeleportToNextCheckpoint();
        else
          TeleportToRoom(t);
      }
      break;
    case TILE_CHEST: {
      int r = room_at(column, row);
      OpenChest(r, (column + row) % 2);
      set_cell(column, row, TILE_CHEST_OPEN, r);
      break;
    }
    case TILE_UPGRADE_SHIELD: Upgrade(&shield_level, 0); break;
    case TILE_UPGRADE_CHARGE: Upgrade(&charge_level, 1); break;
    case TILE_UPGRADE_REFILL: Upgrade(&refill_level, 2); break;
    case TILE_SAVE_POINT:
      if (save_in_use) break;  // the point's text says why nothing happens
      if (!SaveGame()) {
        message_id = MESSAGE_SAVE_FAILED;
        message_timer = SAVE_FAILED_FRAMES;
      }
      break;
    case TILE_CRYSTAL_DEVICE:
      GatherCrystals();
      PlaySound(DAT_A_CRYSTAL, 80, 0);
      break;
    default: break;
  }
}

void OpenChest(int room, int parity) {
  if (!ValidRoom(room)) return;
  const Room& rm = rooms[room];
  // Only the eight artifact numbers name an artifact; a chest of any other room holds a
  // random reward instead of writing past the artifact flags.
  if (parity == 0 && rm.kind_index >= 0 && rm.kind_index < CHEST_ARTIFACTS) {
    artifacts[rm.kind_index] = 1;
    message_id = rm.kind_index + 1;
    message_timer = 30;
    PlaySound(DAT_A_CRYSTAL2, 128, 0);
    return;
  }
  for (;;) {
    int k = Rand() % 4;
    if (k == 1 && shield_level < STATION_TOP_LEVEL) {
      shield_level += 1;
      message_id = 10;
      break;
    }
    if (k == 2 && charge_level < STATION_TOP_LEVEL) {
      charge_level += 1;
      message_id = 11;
      break;
    }
    if (k == 3 && refill_level < STATION_TOP_LEVEL) {
      refill_level += 1;
      message_id = 12;
      break;
    }
    if (k == 0) {
      message_id = 20;
      // The bound doubles every seven doors of depth. Past depth 146 it no longer fits
      // an int; held wide, it is simply larger than any Rand() from there on.
      int shift = rm.depth / 7;
      if (shift < 0) shift = 0;
      if (shift > 32) shift = 32;
      int64_t bound = (int64_t)1500 << shift;
      AddCrystals((int)(Rand() % bound));
      break;
    }
  }
  PlaySound(DAT_A_TONE, 128, 0);
  message_timer = 30;
}

int NearestCheckpointRoom(int px, int py) {
  unsigned char (&seen)[MAX_ROOMS] = features_scratch.seen;
  memset(seen, 0, sizeof seen);
  int r = room_at(CellOf(px), CellOf(py));
  if (ValidRoom(r)) {
    seen[r] = 1;
    if (UsableCheckpoint(r)) return r;
  }
  int best = -1, best_distance = 10000000;
  for (int j = 0; j < 27; j++) {
    int cy = CellOf(py) - 27 + 2 * j;
    for (int i = 0; i < 27; i++) {
      int cx = CellOf(px) - 27 + 2 * i;
      r = room_at(cx, cy);
      if (!ValidRoom(r) || seen[r]) continue;
      seen[r] = 1;
      if (!UsableCheckpoint(r)) continue;
      const Room& rm = rooms[r];
      int d = Distance(RoomCentreX(rm), RoomCentreY(rm), px, py);
      if (d < best_distance) {
        best_distance = d;
        best = r;
      }
    }
  }
  return best;
}

void TeleportToRoom(int r) {
  if (!ValidRoom(r)) return;
  if (r == 0) {
    // A fixed point in the start room (cell 257, 253).
    player_x = 8232;
    player_y = 8108;
  } else {
    const Room& rm = rooms[r];
    player_x = CellStart(rm.x + rm.w / 2) + 8;
    player_y = CellStart(rm.y + rm.h / 2) + 4;
  }
  automap_cursor_x = player_x;
  automap_cursor_y = player_y;
  camera_mode = 1;
}

void TeleportToNextCheckpoint() {
  int start = current_room;
  if (!ValidRoom(start)) start = MAX_ROOMS - 1;  // search from room 0
  // At most one full round: back at the start when it is the only usable room, and
  // no move at all when there is none.
  for (int n = 1; n <= MAX_ROOMS; n++) {
    int r = (start + n) % MAX_ROOMS;
    if (UsableCheckpoint(r)) {
      TeleportToRoom(r);
      return;
    }
  }
}

static int RoomDistance(int r) {
  const Room& rm = rooms[r];
  return Distance(PlayerCentreX(), PlayerCentreY(), RoomCentreX(rm), RoomCentreY(rm));
}

int CompassGoalRoom() {
  if (boss_progress >= 0 && boss_progress < FINAL_BOSS) {
    int goal = -1, goal_distance = 0;
    for (int k = 0; k < FINAL_BOSS; k++) {
      int boss = 999 + 1000 * k, weapon = 499 + 1000 * k;
      int candidate = -1;
      if (rooms[boss].kind == ROOM_BOSS) {
        if (artifacts[ART_PEDESTAL + k])
          candidate = boss;
        else if (KillQuotaMet())
          candidate = weapon;
      }
      if (candidate == -1) continue;
      int d = RoomDistance(candidate);
      if (goal == -1 || d < goal_distance) {
        goal = candidate;
        goal_distance = d;
      }
    }
    return goal;
  }
  if (boss_progress == FINAL_BOSS) {
    if (artifacts[ART_CURSED_SEAL]) return 0;
    if (KillQuotaMet() && ValidRoom(room_table.final_room)) return room_table.final_room;
  }
  return -1;
}

int CompassArtifactRoom() {
  int best = -1, best_distance = 0;
  int count = room_table.room_count < MAX_ROOMS ? room_table.room_count : MAX_ROOMS;
  for (int r = 0; r < count; r++) {
    if (rooms[r].kind != ROOM_ARTIFACT) continue;
    int d = RoomDistance(r);
    if (best == -1 || d < best_distance) {
      best = r;
      best_distance = d;
    }
  }
  return best;
}

// The direction from the player towards room r.
static float Bearing(int r) {
  const Room& rm = rooms[r];
  return (float)(AimAtPlayer(RoomCentreX(rm), RoomCentreY(rm)) + M_PI);
}

// The look of one of the compass's two passes.
struct CompassStyle {
  int ring_out, ring_in, colour;     // the ring round the player, also the hub's colour
  int marker_out, marker_in;         // room markers and the hub
  int goal_colour, artifact_colour;  // markers and dots
  int dot;                           // dot radius
};

// The directions of the goal and the artifact room: cos and sin of the single-precision
// bearings as doubles (the float overloads would round a hair's breadth off an axis onto
// the next pixel), correctly rounded, so that every build puts the markers on the same
// pixels.
struct CompassAim {
  double gc, gs, ac, as;
};

static void CompassPass(const CompassStyle& s, int cx, int cy, int goal, int art, const CompassAim& aim) {
  const double gc = aim.gc, gs = aim.gs, ac = aim.ac, as = aim.as;
  DrawRingExact(cx, cy, s.ring_out, s.ring_in, s.colour);
  if (goal != -1)
    DrawRingFast((int)(cx + gc * 85), (int)(cy + gs * 85), s.marker_out, s.marker_in,
                 s.goal_colour);
  if (art != -1)
    DrawRingFast((int)(cx + ac * 85), (int)(cy + as * 85), s.marker_out, s.marker_in,
                 s.artifact_colour);
  for (int t = 25; t <= 221; t += 4) {
    if (goal != -1)
      DrawRing((int)(cx + gc * t / 2), (int)(cy - 4 + gs * t / 2), s.dot, s.goal_colour);
    if (art != -1)
      DrawRing((int)(cx + ac * t / 2), (int)(cy - 4 + as * t / 2), s.dot, s.artifact_colour);
  }
  DrawRingFast(cx, cy - 4, s.marker_out, s.marker_in, s.colour);
}

void DrawCompass() {
  static const CompassStyle bright = {100, 95, 255, 15, 10, 255, 195, 3};
  static const CompassStyle inlay = {98, 96, 128, 13, 11, 128, 78, 2};
  int goal = CompassGoalRoom();
  int art = CompassArtifactRoom();
  if (goal == -1 && art == -1) return;
  float goal_a = goal != -1 ? Bearing(goal) : 0.0f;
  float art_a = art != -1 ? Bearing(art) : 0.0f;
  int cx = PlayerCentreX() - scroll_x, cy = PlayerCentreY() - scroll_y;
  const CompassAim aim = {ExactCos(goal_a), ExactSin(goal_a), ExactCos(art_a), ExactSin(art_a)};
  CompassPass(bright, cx, cy, goal, art, aim);
  CompassPass(inlay, cx, cy, goal, art, aim);
}

const char* MessageText(int id) {
  switch (id) {
    case 1: return "Ancient artifact: Complete Map";
    case 2: return "Ancient artifact: Shield boost";
    case 3: return "Ancient artifact: Extra crystal efficiency";
    case 4: return "Ancient artifact: Circuit booster";
    case 5: return "Ancient artifact: Metabolism increase";
    case 6: return "Ancient artifact: Dodge enhancer";
    case 7: return "Ancient artifact: Ethereal Monocle";
    case 8: return "Ancient artifact: Crystal gatherer";
    case 10: return "Enhancement: Shield upgrade";
    case 11: return "Enhancement: Circuit charge upgrade";
    case 12: return "Enhancement: Circuit refill upgrade";
    case 20: return "Reward: Psi crystals";
    case 30: return "Holy Sword 'Balmung' answers your call";
    case 31: return "Mystic Halberd 'Amenonuhoko' answers your call";
    case 32: return "Divine Bow 'Gandiva' answers your call";
    case 33: return "You capture the cursed seal. Return to the entrance";
    case 40: return "Balmung will remain here, where the ley lines are strong";
    case 41: return "Amenonuhoko will remain here, where the ley lines are strong";
    case 42: return "Gandiva will remain here, where the ley lines are strong";
    case 50: return ". . . . . .   retrieved 'Agate Knife'";
    case MESSAGE_SAVE_FAILED: return "The game could not be saved.";
    default: return "ERROR: NO MESSAGE VALUE GIVEN";
  }
}
