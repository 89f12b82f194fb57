// The mixer: music tracks, sound effects with distance fading, the circuit hum and the
// master volume. Which track and hum is the music module's choice (music.h).
#ifndef VANTOREL_AUDIO_H
#define VANTOREL_AUDIO_H

#include "rules.h"

extern const char* const music_tracks[MUSIC_TRACKS];
struct AudioState {
  int current_track = -1;   // -1 for none
  int volume_offset = 64;   // 128 - volume
  int circuit_sound = 0;    // 0 silent, 1 charge hum, 2 refill hum
};
extern AudioState audio_state;
inline int& current_track = audio_state.current_track;
inline int& volume_offset = audio_state.volume_offset;
inline int& circuit_sound = audio_state.circuit_sound;

void OpenAudio();
void CloseAudio();
// Closes the mixer and puts every value back as at program start.
void ResetAudio();
void PlayTitleMusic();
// The volume of the input module on the music and every channel.
void ApplyVolume();
// Plays track (looped) unless it already plays; TRACK_NONE stops the music.
void PlayTrack(int track);
// Once a frame: a track that has come to its end starts again at its main section (the
// order its final jump names), not at its intro.
void KeepMusicLooping();
// The order the module file at path goes back to when it loops (0 on anything unexpected).
int ModuleFileRestartOrder(const char* path);
// The track likely to start next (TRACK_NONE for none). Where the mixer can, it is
// loaded ahead in slices from the frame after it was named, so that its start costs
// its frame little.
void ExpectTrack(int track);
// A slice of loading the expected track ahead, for a frame with time to spare; 1 when
// it did some work.
int PrepareTrackSlice();
// Track starts since the reset: from a module loaded ahead, and loaded on their frame.
struct TrackStartCounts {
  int ready = 0, loaded = 0;
};
const TrackStartCounts& TrackStarts();
// The hum of a circuit at this charge of max: the charging hum, the refill hum, or none.
void UpdateHum(int charge, int max);
void PlaySound(const char* path, int volume, int distance);
// The release of a charge of this power from a circuit of this maximum.
void PlayReleaseSound(int power, int max);
void PlayEffect(const char* path, int v);
int FindFreeChannel();
// Master volume: the music's current volume, and setting music and every channel.
int MusicVolume();
void SetMasterVolume(int v);
void HaltAllChannels();
// A file opened for reading through a buffer of its own (the same bytes and positions as
// SDL_RWFromFile, far fewer calls into the C library for small reads); null when it
// cannot be opened. Closed by SDL_RWclose.
struct SDL_RWops* OpenBufferedFile(const char* path);

#endif
