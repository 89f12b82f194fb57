// Music, sound effects and the circuit hum.
#include "audio.h"

const char* const music_tracks[MUSIC_TRACKS] = {
  "dat/m/ICEFRONT.S3M", "dat/m/cavern.xm", "dat/m/cave.xm", "dat/m/cave06.s3m",
  "dat/m/Wood.s3m", "dat/m/tovra_knarkloader_final.xm", "dat/m/fear2.mod",
  "dat/m/Cv_boss.mod", "dat/m/Fr_boss.mod", "dat/m/CT_BOSS.MOD", "dat/m/rpg_bat1.xm",
  "dat/m/amblight.xm", "dat/m/FINALBAT.s3m"};
int current_track = -1;
int volume_offset = 64;
int circuit_sound;

void OpenAudio() {}
void CloseAudio() {}
void PlayTitleMusic() {}
void UpdateAudio() {}
void UpdateMusic() {}
int ChooseTrack() { return -1; }
void UpdateCircuitSound() {}
void PlaySound(const char*, int, int) {}
void PlayReleaseSound(int) {}
void PlayEffect(const char*, int) {}
int FindFreeChannel() { return -1; }
int MusicVolume() { return 64; }
void SetMasterVolume(int) {}
void HaltAllChannels() {}
