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
void UpdateCircuitSound();

#endif
