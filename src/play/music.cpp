// Music by depth and boss state, and the circuit hum by the charge: what the mixer
// (audio) plays, chosen every frame from where the player is and what is going on, and
// the track likely to come next (handed to the mixer to load ahead).
#include "music.h"

#include <limits.h>
#include <stdlib.h>

#include "audio.h"
#include "boss.h"
#include "mapgen.h"
#include "player.h"

void UpdateAudio() {
  ApplyVolume();
  UpdateMusic();
  UpdateCircuitSound();
}

// The depth track; the middle tracks hold on a little past their band so that walking
// along a border does not flip the music back and forth.
static int DepthTrack(int d, int playing) {
  if (playing == TRACK_MIDDLE && d >= 10 && d <= 30) return TRACK_MIDDLE;
  if (playing == TRACK_DEEP && d >= 25 && d <= 45) return TRACK_DEEP;
  if (d <= 15) return TRACK_SHALLOW;
  if (d <= 30) return TRACK_MIDDLE;
  if (d <= 39) return TRACK_DEEP;
  return TRACK_DEEPEST;
}

// A boss room's music in this boss state with this many boss lives: the fight's track,
// silence before and after it.
static int BossTrack(int state, int lives) {
  if (state != BOSS_FIGHT) return TRACK_NONE;
  if (boss_progress >= 0 && boss_progress < FINAL_BOSS) return TRACK_BOSS + boss_progress;
  if (boss_progress == FINAL_BOSS && HasAgateKnife(shield_level))
    return lives > 1 ? TRACK_KNIFE_BOSS : TRACK_BOSS;
  if (boss_progress == FINAL_BOSS) return TRACK_FINAL_BOSS;
  return TRACK_NONE;
}

// The track of room r while playing plays, in this boss state.
static int RoomTrack(int r, int playing, int state, int lives) {
  const Room& room = rooms[r];
  int track = DepthTrack(room.depth, playing);
  if (room.kind == ROOM_ARTIFACT) track = TRACK_ARTIFACT;
  if (artifacts[ART_CURSED_SEAL]) track = TRACK_SEAL;
  if (room.kind == ROOM_BOSS) track = BossTrack(state, lives);
  if (r == 0 && boss_progress == FINAL_BOSS && state > BOSS_FIGHT) track = TRACK_AFTERMATH;
  return track;
}

static int InRoom(int r) { return r >= 0 && r < MAX_ROOMS; }

int ChooseTrack() {
  // Outside a room (before a game has placed the player) the music stays as it is.
  if (!InRoom(current_room)) return current_track;
  return RoomTrack(current_room, current_track, boss_state, boss_lives);
}

// What a room will play once it is not silent: a boss room not yet beaten its fight.
static int TrackAheadIn(int r, int playing) {
  if (rooms[r].kind == ROOM_BOSS && boss_state < BOSS_FIGHT) return RoomTrack(r, playing, BOSS_FIGHT, boss_lives);
  return RoomTrack(r, playing, boss_state, boss_lives);
}

// At one hit point from a respawn: the checkpoint room's track (the final fight starts
// over in its own arena instead).
static int RespawnTrack(int now) {
  if (hp != 1 || (boss_progress == FINAL_BOSS && boss_state != BOSS_NONE)) return TRACK_NONE;
  const int r = room_at(CellOf(checkpoint_x), CellOf(checkpoint_y));
  const int t = InRoom(r) ? RoomTrack(r, now, boss_state, boss_lives) : TRACK_NONE;
  return t != now ? t : TRACK_NONE;
}

int ExpectedTrack() {
  if (!InRoom(current_room)) return TRACK_NONE;
  const int now = ChooseTrack();
  const Room& room = rooms[current_room];
  if (room.kind == ROOM_BOSS && boss_state < BOSS_FIGHT) return TrackAheadIn(current_room, now);
  if (room.kind == ROOM_BOSS && boss_state == BOSS_FIGHT) {
    // In a fight: the final fight's last life with the knife, a respawn, and from the
    // boss's last life the music of its end (the room's own, or the aftermath).
    const int last = BossTrack(BOSS_FIGHT, 1);
    if (last != now) return last;
    const int respawn = RespawnTrack(now);
    if (respawn != TRACK_NONE || boss_lives > 1) return respawn;
    if (boss_progress == FINAL_BOSS) return TRACK_AFTERMATH;
    return artifacts[ART_CURSED_SEAL] ? TRACK_SEAL : DepthTrack(room.depth, TRACK_NONE);
  }
  const int respawn = RespawnTrack(now);
  if (respawn != TRACK_NONE) return respawn;
  // The Cursed Seal's pedestal, once the kills allow taking it.
  if (room.kind == ROOM_FINAL && !artifacts[ART_CURSED_SEAL] && KillQuotaMet()) return TRACK_SEAL;
  if (boss_progress == FINAL_BOSS && boss_state > BOSS_FIGHT) {
    // After the final boss the aftermath; in its room the ending comes next.
    return current_room != 0 ? TRACK_AFTERMATH : TRACK_NONE;
  }
  // Otherwise the room behind the nearest door that plays another track; failing that,
  // a room one further on, behind the nearest door that leads to one (a small room is
  // crossed in a few frames, too few to load a track).
  const int px = CellOf(PlayerCentreX()), py = CellOf(PlayerCentreY());
  int best = TRACK_NONE, best_distance = INT_MAX, further = TRACK_NONE, further_distance = INT_MAX;
  for (const Door* d = room.doors; d; d = d->next) {
    if (!InRoom(d->to_room)) continue;
    const int t = TrackAheadIn(d->to_room, now);
    const int distance = abs(d->x - px) + abs(d->y - py);
    if (t != now && t != TRACK_NONE) {
      if (distance < best_distance) {
        best = t;
        best_distance = distance;
      }
    } else if (t == now && distance < further_distance) {
      for (const Door* e = rooms[d->to_room].doors; e; e = e->next) {
        const int u = InRoom(e->to_room) ? TrackAheadIn(e->to_room, now) : TRACK_NONE;
        if (u != now && u != TRACK_NONE) {
          further = u;
          further_distance = distance;
          break;
        }
      }
    }
  }
  return best != TRACK_NONE ? best : further;
}

void UpdateMusic() {
  PlayTrack(ChooseTrack());
  ExpectTrack(ExpectedTrack());
}

void UpdateCircuitSound() { UpdateHum(circuit_charge, circuit_max); }
