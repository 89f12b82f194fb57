// Inside the mixer: where a looping module starts again (read from the module's own
// bytes) and the music that plays once and is started again there.
#ifndef VANTOREL_AUDIO_LOCAL_H
#define VANTOREL_AUDIO_LOCAL_H

#include <SDL_mixer.h>
#include <stddef.h>

// A module's bytes, fetched by range: a file is read only where the parser looks.
class ModuleBytes {
 public:
  virtual ~ModuleBytes() = default;
  // Copies n bytes from offset at into out; false when fewer are there.
  virtual bool Read(unsigned long at, unsigned char* out, size_t n) const = 0;
};

// The order a module goes back to when it loops, as the mixer numbers its orders: XM the
// header's restart position; MOD and S3M the order the jump at the end of the last
// pattern names (a MOD without one its restart byte). 0 on anything unexpected: not a
// module we know, cut short, a position past the song.
int ModuleRestartOrder(const ModuleBytes& bytes);
int ModuleRestartOrder(const unsigned char* data, size_t size);

// Plays m once from its start; KeepMusicLooping starts it again at track's restart
// order. Null plays nothing (a track that failed to load stays silent).
void PlayMusicLooped(Mix_Music* m, int track);
// The music is about to be freed: no longer started again.
void ForgetLoopedMusic();
// The track the game wants, when it failed because its file was missing, is loaded
// and played if data_generation (the platform's count of arrived files) has changed
// since; nothing else is touched.
void RetryMissingTrack(int data_generation);

// The buffered file of path (OpenBufferedFile) that calls pause after every slice
// bytes it hands out, counted along the file's positions: a seek keeps the bytes left
// before the next pause. slice 0 or no pause: never pauses.
SDL_RWops* OpenSlicedFile(const char* path, int slice, void (*pause)());

// A track loaded ahead of its frame (audio_ahead.cpp), where the tracker library can
// load a module while another one plays: the load runs as a job on its own stack, a
// slice at a time, one job at a time.
bool AheadAvailable();
// Begins loading track (LoadTrackAhead); false when a job is running or cannot start.
bool AheadStart(int track);
// Runs the job up to its next pause or its end.
void AheadSlice();
// Inside the job, between reads: back to the game until the next slice.
void AheadPause();
bool AheadBusy();
int AheadTrack();
// The module the finished job loaded (null when it would not load), handed over once.
Mix_Music* AheadTakeResult();
void AheadFreeStack();
// The job: the track's module read with a pause after every slice of its file.
Mix_Music* LoadTrackAhead(int track);

#endif
