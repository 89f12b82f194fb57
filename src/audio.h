// Music by depth and boss state, sound effects with distance fading, the circuit hum.
#ifndef VANTOREL_AUDIO_H
#define VANTOREL_AUDIO_H

#include "rules.h"

extern const char* const music_tracks[MUSIC_TRACKS];
extern int current_track;   // -1 for none
extern int volume_offset;   // 128 - volume
extern int circuit_sound;   // 0 silent, 1 charge hum, 2 refill hum

void OpenAudio();
void CloseAudio();
// Closes the mixer and puts every value back as at program start.
void ResetAudio();
void PlayTitleMusic();
void UpdateAudio();
void UpdateMusic();
// The track UpdateMusic would choose now (-1 for silence).
int ChooseTrack();
void UpdateCircuitSound();
void PlaySound(const char* path, int volume, int distance);
void PlayReleaseSound(int power);
void PlayEffect(const char* path, int v);
int FindFreeChannel();
// Master volume: the music's current volume, and setting music and every channel.
int MusicVolume();
void SetMasterVolume(int v);
void HaltAllChannels();

#endif
