// The game's shared rules by name: the world's cells and size, the player's box, the
// artifact flags, the shot and monster kinds, the music tracks, the boss states with
// the final fade, and the Agate Knife. A leaf: it includes only its monster table
// (rules_monsters.h), and every module may include it.
#ifndef VANTOREL_RULES_H
#define VANTOREL_RULES_H

// ---------------------------------------------------------------- the world

// A cell is CELL x CELL world pixels; the map is MAP_CELLS x MAP_CELLS cells.
#define CELL 32
#define MAP_CELLS 512
#define MAP_PIXELS (MAP_CELLS * CELL)
#define MAX_ROOMS 3000

// The cell holding a world pixel (integer division: toward zero, as everywhere), the
// first pixel of a cell, and its middle pixel.
inline int CellOf(int pixel) { return pixel / CELL; }
inline int CellStart(int cell) { return cell * CELL; }
inline int CellMiddle(int cell) { return cell * CELL + CELL / 2; }

// ---------------------------------------------------------------- the player

// The player is a PLAYER_W x PLAYER_H box given by its top-left corner; its centre
// lies PLAYER_CENTRE_X, PLAYER_CENTRE_Y inside.
#define PLAYER_W 16
#define PLAYER_H 24
#define PLAYER_CENTRE_X 8
#define PLAYER_CENTRE_Y 12

// Upgrade levels: stations sell up to STATION_TOP_LEVEL; the Agate Knife raises the
// charge, the refill and the shield to TOP_LEVEL, and a shield at TOP_LEVEL is how the
// game knows the knife was found.
#define STATION_TOP_LEVEL 25
#define TOP_LEVEL 30

inline int HasAgateKnife(int shield_level) { return shield_level == TOP_LEVEL; }

// The artifacts flags: eight artifacts from the artifact rooms, then the pedestal
// items (the three weapons and the Cursed Seal): pedestal item k is flag
// ART_PEDESTAL + k. The artifacts sheet holds their icons in the same order.
enum Artifact {
  ART_COMPLETE_MAP = 0,
  ART_SHIELD_BOOST = 1,
  ART_CRYSTAL_EFFICIENCY = 2,
  ART_CIRCUIT_BOOSTER = 3,
  ART_METABOLISM = 4,
  ART_DODGE_ENHANCER = 5,
  ART_MONOCLE = 6,
  ART_GATHERER = 7,
  ART_PEDESTAL = 8,
  ART_BALMUNG = 8,
  ART_AMENONUHOKO = 9,
  ART_GANDIVA = 10,
  ART_CURSED_SEAL = 11,
  ARTIFACT_COUNT = 12
};
#define CHEST_ARTIFACTS 8  // flags 0..7, one in each artifact room

// ---------------------------------------------------------------- entities

enum ShotKind {
  SHOT_STRAIGHT = 0,
  SHOT_SHEDDING = 1,       // sheds re-aiming side shots
  SHOT_BEAM = 2,
  SHOT_REAIMING = 3,       // re-aimed at the player when it hits a wall
  SHOT_STREAK = 4,         // absorbed by the shield
  SHOT_SPLITTING = 5,      // splits in two every 20 frames, then homes
  SHOT_CARRIER = 6,        // carries rotating beams
  SHOT_HOMING = 7,         // homes on the boss's signal
  SHOT_BEAM_LEAVING = 8,   // leaves a beam where it dies
  SHOT_KINDS = 9
};

// The monster kinds and their table.
#include "rules_monsters.h"

// ---------------------------------------------------------------- music

enum MusicTrack {
  TRACK_NONE = -1,
  TRACK_SHALLOW = 0,     // depth 0..15
  TRACK_MIDDLE = 1,      // depth 16..30
  TRACK_DEEP = 2,        // depth 31..39
  TRACK_DEEPEST = 3,     // depth 40 and more
  TRACK_ARTIFACT = 4,
  TRACK_TITLE = 5,
  TRACK_SEAL = 6,        // while the Cursed Seal is held
  TRACK_BOSS = 7,        // the first boss; tracks 8 and 9 the second and third
  TRACK_FINAL_BOSS = 10,
  TRACK_AFTERMATH = 11,  // room 0 after the final boss
  TRACK_KNIFE_BOSS = 12, // the final boss after the Agate Knife, before its last life
  MUSIC_TRACKS = 13
};

// ---------------------------------------------------------------- bosses

// boss_state: the encounter, and from BOSS_SEQUENCE on the final sequence, whose
// steps BOSS_FADE_FIRST..BOSS_FADE_LAST are the palette fade toward white.
enum BossState {
  BOSS_NONE = 0,
  BOSS_INTRO = 1,
  BOSS_FIGHT = 2,
  BOSS_BEATEN = 3,
  BOSS_SEQUENCE = 4,
  BOSS_FADE_FIRST = 5,
  BOSS_FADE_LAST = 22,
  BOSS_ENDING = 23
};

#define FINAL_BOSS 3  // boss_progress once the three bosses are beaten: the final boss is next

#endif
