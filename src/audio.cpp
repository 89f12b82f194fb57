// The mixer: one tracker module at a time, the circuit hum looping on channel 0, one-shot
// effects sharing channels 8..15, and the master volume. Which track and which hum is
// the music module's choice. With no audio device the mixer stays closed and every entry
// point does nothing.
#include "audio.h"

#include <SDL_mixer.h>
#include <stdio.h>

#include <string>

#include "gfx.h"
#include "input.h"

const char* const music_tracks[MUSIC_TRACKS] = {
  "dat/m/ICEFRONT.S3M", "dat/m/cavern.xm", "dat/m/cave.xm", "dat/m/cave06.s3m",
  "dat/m/Wood.s3m", "dat/m/tovra_knarkloader_final.xm", "dat/m/fear2.mod",
  "dat/m/Cv_boss.mod", "dat/m/Fr_boss.mod", "dat/m/CT_BOSS.MOD", "dat/m/rpg_bat1.xm",
  "dat/m/amblight.xm", "dat/m/FINALBAT.s3m"};
int current_track = -1;
int volume_offset = 64;
int circuit_sound;

enum { MIXER_CHANNELS = 16, HUM_CHANNEL = 0, FIRST_EFFECT_CHANNEL = 8 };

static int audio_open;
static Mix_Music* music;
// A channel's chunk and the file it came from. Channels that sound the same file at
// once share one chunk (four releases in quick succession hold one copy of the
// converted samples, not four); a chunk is freed when no channel holds it any more.
static Mix_Chunk* channel_chunks[MIXER_CHANNELS];
static std::string channel_files[MIXER_CHANNELS];
// The master volume while the mixer is closed (the mixer's own default until set).
static int closed_volume = MIX_MAX_VOLUME;

// Tracks whose file would not load: not tried again until the mixer opens anew (the
// mixer keeps a little memory for every failed attempt, and the file will not mend
// itself while the game runs).
static int track_failed[MUSIC_TRACKS];

// An empty file is no module; the mixer is not even asked (it would keep a little
// memory for the attempt).
static int EmptyFile(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  int empty = fgetc(f) == EOF;
  fclose(f);
  return empty;
}

static Mix_Music* LoadTrack(int track) {
  if (track < 0 || track >= MUSIC_TRACKS || track_failed[track]) return nullptr;
  Mix_Music* m = EmptyFile(music_tracks[track]) ? nullptr : Mix_LoadMUS(music_tracks[track]);
  if (!m) {
    track_failed[track] = 1;
    fprintf(stderr, "vantorel: cannot load the music %s\n", music_tracks[track]);
  }
  return m;
}

// The chunk of path as another channel holds it, or a new one.
static Mix_Chunk* LoadEffect(const char* path) {
  for (int c = 0; c < MIXER_CHANNELS; c++)
    if (channel_chunks[c] && channel_files[c] == path) return channel_chunks[c];
  return Mix_LoadWAV(path);
}

static void SetChannelChunk(int c, const char* path) {
  channel_chunks[c] = LoadEffect(path);
  channel_files[c] = channel_chunks[c] ? path : "";
}

// Freeing a chunk halts every channel playing it: one still held elsewhere is kept.
static void FreeChannelChunk(int c) {
  Mix_Chunk* chunk = channel_chunks[c];
  channel_chunks[c] = nullptr;
  channel_files[c].clear();
  if (!chunk) return;
  for (int o = 0; o < MIXER_CHANNELS; o++)
    if (channel_chunks[o] == chunk) return;
  Mix_FreeChunk(chunk);
}

static void StopMusic() {
  if (music) {
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    music = nullptr;
  }
}

void OpenAudio() {
  if (audio_open) return;
  if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 512) != 0) return;  // no device: run silent
  Mix_AllocateChannels(MIXER_CHANNELS);
  for (int t = 0; t < MUSIC_TRACKS; t++) track_failed[t] = 0;
  audio_open = 1;
}

void CloseAudio() {
  if (!audio_open) return;
  StopMusic();
  Mix_HaltChannel(-1);
  for (int c = 0; c < MIXER_CHANNELS; c++) FreeChannelChunk(c);
  Mix_CloseAudio();
  audio_open = 0;
  current_track = -1;
  circuit_sound = 0;
}

void ResetAudio() {
  CloseAudio();
  current_track = -1;
  volume_offset = 64;
  circuit_sound = 0;
  closed_volume = MIX_MAX_VOLUME;
}

void PlayTitleMusic() {
  if (!audio_open) return;
  if (current_track == TRACK_TITLE) {
    if (music) Mix_PlayMusic(music, -1);  // from its beginning
    return;
  }
  StopMusic();
  music = LoadTrack(TRACK_TITLE);
  HaltAllChannels();
  if (music) Mix_PlayMusic(music, -1);
  current_track = TRACK_TITLE;
}

void ApplyVolume() {
  volume_offset = 128 - volume;
  if (!audio_open) return;
  Mix_VolumeMusic(volume);
  Mix_Volume(-1, volume);
}

void PlayTrack(int track) {
  if (!audio_open) return;
  if (track == current_track) return;
  StopMusic();
  music = LoadTrack(track);
  if (music) Mix_PlayMusic(music, -1);
  current_track = track;
}

// A sound's own volume under the master volume (128 - volume_offset): scaled, so that
// at the full master volume it is the sound's own and at half it is half. Taking the
// offset away instead would silence every sound no louder than the offset (at the
// starting volume 64, the shield's hit and the hearts) and turn the charging hum's
// rise upside down.
static int ScaledVolume(int v) {
  int master = 128 - volume_offset;
  if (master < 0) master = 0;
  if (v < 0) v = 0;
  if (v > 65536) v = 65536;  // far above what the mixer takes (128); no overflow
  return v * master / 128;
}

// Loads the hum into channel 0's slot and loops it.
static void StartHum(const char* path) {
  FreeChannelChunk(HUM_CHANNEL);
  SetChannelChunk(HUM_CHANNEL, path);
  if (channel_chunks[HUM_CHANNEL]) Mix_PlayChannel(HUM_CHANNEL, channel_chunks[HUM_CHANNEL], -1);
}

void UpdateHum(int charge, int max) {
  if (!audio_open) return;
  int c = charge;
  int m = max > 0 ? max : 1;
  int v = 0;
  if (c == 0 && circuit_sound != 0) {
    Mix_HaltChannel(HUM_CHANNEL);
    circuit_sound = 0;
  }
  if (c > 0) {
    v = ((96 * c / m) * (m / 125 + 12)) / 36 + 32;
    if (circuit_sound == 2) {
      Mix_HaltChannel(HUM_CHANNEL);
      FreeChannelChunk(HUM_CHANNEL);
    }
    if (circuit_sound != 1) {
      StartHum("dat/a/circuitcharge.wav");
      circuit_sound = 1;
    }
  } else if (c < 0) {
    v = (80 * -c) / 3000;
    if (circuit_sound == 1) {
      Mix_HaltChannel(HUM_CHANNEL);
      FreeChannelChunk(HUM_CHANNEL);
    }
    if (circuit_sound != 2) {
      StartHum("dat/a/circuitrecover.wav");
      circuit_sound = 2;
    }
  }
  Mix_Volume(HUM_CHANNEL, ScaledVolume(v));
}

void PlaySound(const char* path, int volume, int distance) {
  if (distance > 1600) return;
  if (distance < 0) distance = 0;  // a negative square root would not be a number
  float root = FastSqrt((float)distance);
  PlayEffect(path, (int)((float)volume * (40.0f - root) / 40.0f));
}

void PlayReleaseSound(int power, int max) {
  int m = max > 0 ? max : 1;
  int sum = (power <= 100 ? 53 * power : 5300) + 2 * power + 5300 * power / m;
  if (sum < 0) sum = 0;
  PlayEffect("dat/a/circuitrelease.wav", (int)FastSqrt((float)sum));
}

void PlayEffect(const char* path, int v) {
  if (!audio_open) return;
  // An effect too quiet to be heard at this master volume is not played: the mixer
  // would take a volume of zero or below as "leave the channel at full volume".
  int level = ScaledVolume(v);
  if (level <= 0) return;
  int c = FindFreeChannel();
  if (c < 0) return;  // eight effects already sound: this one is dropped
  SetChannelChunk(c, path);
  Mix_Volume(c, level);
  if (channel_chunks[c]) Mix_PlayChannel(c, channel_chunks[c], 0);  // a missing file plays nothing
}

int FindFreeChannel() {
  if (!audio_open) return -1;
  for (int c = FIRST_EFFECT_CHANNEL; c < MIXER_CHANNELS; c++) {
    if (!Mix_Playing(c)) {
      FreeChannelChunk(c);  // an earlier effect's chunk is freed only when its channel is reused
      return c;
    }
  }
  return -1;
}

int MusicVolume() {
  if (!audio_open) return closed_volume;
  return Mix_VolumeMusic(-1);
}

void SetMasterVolume(int v) {
  if (v < 0) return;  // as the mixer: a negative volume changes nothing
  if (v > MIX_MAX_VOLUME) v = MIX_MAX_VOLUME;
  closed_volume = v;
  if (!audio_open) return;
  Mix_VolumeMusic(v);
  Mix_Volume(-1, v);
}

void HaltAllChannels() {
  if (!audio_open) return;
  Mix_HaltChannel(-1);
  circuit_sound = 0;  // the hum starts again if the circuit is still charging
}
