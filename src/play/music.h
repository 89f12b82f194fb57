// The music module: which track plays (by the room's depth and kind, the seal and the
// boss fights) and how the circuit hums (by its charge), handed to the mixer (audio.h)
// every frame.
#ifndef VANTOREL_MUSIC_H
#define VANTOREL_MUSIC_H

// Once a frame: the volume, the track and the hum.
void UpdateAudio();
void UpdateMusic();
// The track UpdateMusic would choose now (TRACK_NONE for silence).
int ChooseTrack();
// The track likely to start next: a boss room's fight (in the fight the final fight's
// last life, a respawn's, or at the boss's last life what follows the fight), the
// checkpoint's at one hit point from a respawn, the seal's at its pedestal, the
// aftermath after the final boss (nothing in its room, where the ending follows), else
// the room behind the nearest door of this room that plays another track, else one
// room further on. TRACK_NONE when none is in sight.
int ExpectedTrack();
void UpdateCircuitSound();

#endif
