// Music by depth and boss state, and the circuit hum by the charge: what the mixer
// (audio) plays, chosen every frame from where the player is and what is going on.
#include "music.h"

#include "audio.h"
#include "boss.h"
#include "mapgen.h"
#include "player.h"

void UpdateAudio() {
  ApplyVolume();
  UpdateMusic();
  UpdateCircuitSound();
}

int ChooseTrack() {
  // Outside a room (before a game has placed the player) the music stays as it is.
  if (current_room < 0 || current_room >= MAX_ROOMS) return current_track;
  const Room& room = rooms[current_room];
  int d = room.depth;
  int k = room.kind;
  int track;
  // Depth track; the middle tracks hold on a little past their band so that walking
  // along a border does not flip the music back and forth.
  if (current_track == TRACK_MIDDLE && d >= 10 && d <= 30) {
    track = TRACK_MIDDLE;
  } else if (current_track == TRACK_DEEP && d >= 25 && d <= 45) {
    track = TRACK_DEEP;
  } else if (d <= 15) {
    track = TRACK_SHALLOW;
  } else if (d <= 30) {
    track = TRACK_MIDDLE;
  } else if (d <= 39) {
    track = TRACK_DEEP;
  } else {
    track = TRACK_DEEPEST;
  }
  if (k == ROOM_ARTIFACT) track = TRACK_ARTIFACT;
  if (artifacts[ART_CURSED_SEAL]) track = TRACK_SEAL;
  if (k == ROOM_BOSS) {
    track = TRACK_NONE;
    if (boss_state == BOSS_FIGHT) {
      if (boss_progress >= 0 && boss_progress < FINAL_BOSS)
        track = TRACK_BOSS + boss_progress;
      else if (boss_progress == FINAL_BOSS && HasAgateKnife(shield_level))
        track = boss_lives > 1 ? TRACK_KNIFE_BOSS : TRACK_BOSS;
      else if (boss_progress == FINAL_BOSS)
        track = TRACK_FINAL_BOSS;
    }
  }
  if (current_room == 0 && boss_progress == FINAL_BOSS && boss_state > BOSS_FIGHT) track = TRACK_AFTERMATH;
  return track;
}

void UpdateMusic() { PlayTrack(ChooseTrack()); }

void UpdateCircuitSound() { UpdateHum(circuit_charge, circuit_max); }
