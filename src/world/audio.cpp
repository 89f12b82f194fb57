// The mixer: one tracker module at a time, the circuit hum looping on channel 0, one-shot
// effects sharing channels 8..15, and the master volume. Which track and which hum is
// the music module's choice. With no audio device the mixer stays closed and every entry
// point does nothing.
#include "assets.h"
#include "audio.h"

#include <SDL_mixer.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>

#include "audio_local.h"
#include "gfx.h"
#include "input.h"
#include "platform.h"
#include "state.h"

const char* const music_tracks[MUSIC_TRACKS] = {
  DAT_M_ICEFRONT, DAT_M_CAVERN, DAT_M_CAVE, DAT_M_CAVE06,
  DAT_M_WOOD, DAT_M_TOVRA_KNARKLOADER_FINAL, DAT_M_FEAR2,
  DAT_M_CV_BOSS, DAT_M_FR_BOSS, DAT_M_CT_BOSS, DAT_M_RPG_BAT1,
  DAT_M_AMBLIGHT, DAT_M_FINALBAT};
AudioState audio_state;

enum { MIXER_CHANNELS = 16, HUM_CHANNEL = 0, FIRST_EFFECT_CHANNEL = 8 };

// The mixer's side, reset by value by ResetAudio once CloseAudio has freed what it holds.
struct AudioMixerState {
  int audio_open = 0;
  Mix_Music* music = nullptr;
  // A channel's chunk and the file it came from. Channels that sound the same file at
  // once share one chunk (four releases in quick succession hold one copy of the
  // converted samples, not four); a chunk is freed when no channel holds it any more.
  Mix_Chunk* channel_chunks[MIXER_CHANNELS] = {};
  std::string channel_files[MIXER_CHANNELS];
  // The master volume while the mixer is closed (the mixer's own default until set).
  int closed_volume = MIX_MAX_VOLUME;
  // Tracks whose file would not load: not tried again until the mixer opens anew (the
  // mixer keeps a little memory for every failed attempt, and the file will not mend
  // itself while the game runs).
  int track_failed[MUSIC_TRACKS] = {};
  // Of those, the ones whose file was not there at all, and the platform's data
  // generation then: the browser fetches the music after the first frame, and a track
  // asked for before its file came is tried again once more files have arrived.
  int track_missing[MUSIC_TRACKS] = {};
  int missing_generation[MUSIC_TRACKS] = {};
  // Effects whose file would not load, not tried again.
  std::set<std::string> failed_effects;
};
static AudioMixerState audio_mixer_state;
static int& audio_open = audio_mixer_state.audio_open;
static Mix_Music*& music = audio_mixer_state.music;
static Mix_Chunk* (&channel_chunks)[MIXER_CHANNELS] = audio_mixer_state.channel_chunks;
static std::string (&channel_files)[MIXER_CHANNELS] = audio_mixer_state.channel_files;
static int& closed_volume = audio_mixer_state.closed_volume;
static int (&track_failed)[MUSIC_TRACKS] = audio_mixer_state.track_failed;
static int (&track_missing)[MUSIC_TRACKS] = audio_mixer_state.track_missing;
static int (&missing_generation)[MUSIC_TRACKS] = audio_mixer_state.missing_generation;
static std::set<std::string>& failed_effects = audio_mixer_state.failed_effects;

// An empty file is no module; the mixer is not even asked (it would keep a little
// memory for the attempt).
static int EmptyFile(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  int empty = fgetc(f) == EOF;
  fclose(f);
  return empty;
}

// A file read through a buffer of its own. The tracker loader reads a module a byte or
// two at a time; through the C library's stream each read is a call chain of a few
// hundred instructions, which made starting a track cost about 90 M instructions on
// the console. The bytes and positions are the plain file's.
namespace {
struct BufferedFile {
  FILE* f;
  long start;  // file offset of buf[0]
  int len, pos;  // bytes held, next byte to hand out
  int stop;      // single bytes are handed out straight from buf while pos < stop
  // A load ahead pauses (calls pause) once the position reaches pause_at, then goes on
  // for another slice bytes; slice 0 never pauses. A seek keeps the bytes left before
  // the pause: the loader reads headers, then goes back for the samples.
  long pause_at;
  int slice;
  void (*pause)();
  unsigned char buf[8192];
};

BufferedFile* FileOf(SDL_RWops* rw) { return (BufferedFile*)rw->hidden.unknown.data1; }

// The fast path ends at the buffer's end or at the next pause, whichever comes first.
void SetStop(BufferedFile* b) {
  b->stop = b->len;
  if (b->slice > 0) {
    const long left = b->pause_at - b->start;
    if (left < b->stop) b->stop = left < 0 ? 0 : (int)left;
  }
}

// A seek's result; the pause comes after the bytes that were left before it.
int SeekTo(BufferedFile* b, long left, int result) {
  b->pause_at = b->start + b->pos + left;
  SetStop(b);
  return result;
}

// The file's own position stays at start + len, the end of what the buffer holds.
int SDLCALL BufferedSeek(SDL_RWops* rw, int offset, int whence) {
  BufferedFile* b = FileOf(rw);
  const long here = b->start + b->pos;
  const long left = b->pause_at - here;
  long long target;
  if (whence == SEEK_SET) {
    target = offset;
  } else if (whence == SEEK_CUR) {
    target = (long long)here + offset;
  } else if (whence == SEEK_END) {
    if (fseek(b->f, 0, SEEK_END) != 0) return -1;
    const long end = ftell(b->f);
    b->start = end;
    b->len = b->pos = 0;
    target = end < 0 ? -1 : (long long)end + offset;
  } else {
    return -1;
  }
  if (target < 0 || target > 0x7fffffffLL) {
    // Refused: the position stays where it was (finding the end moved the file's).
    if (whence == SEEK_END && fseek(b->f, here, SEEK_SET) == 0) b->start = here;
    return SeekTo(b, left, -1);
  }
  if (target >= b->start && target <= b->start + b->len) {
    b->pos = (int)(target - b->start);
    return SeekTo(b, left, (int)target);
  }
  if (fseek(b->f, (long)target, SEEK_SET) != 0) return SeekTo(b, left, -1);
  b->start = (long)target;
  b->len = b->pos = 0;
  return SeekTo(b, left, (int)target);
}

int ReadFromBuffer(BufferedFile* b, void* ptr, int size, int maxnum) {
  if (size <= 0 || maxnum <= 0) return 0;
  size_t want = (size_t)size * (size_t)maxnum, got = 0;
  unsigned char* out = (unsigned char*)ptr;
  while (got < want) {
    if (b->pos == b->len) {
      b->start += b->len;
      b->len = b->pos = 0;
      if (want - got >= sizeof b->buf) {  // a large read goes straight to the file
        size_t n = fread(out + got, 1, want - got, b->f);
        b->start += (long)n;
        got += n;
        break;
      }
      b->len = (int)fread(b->buf, 1, sizeof b->buf, b->f);
      if (b->len == 0) break;
    }
    size_t n = (size_t)(b->len - b->pos);
    if (n > want - got) n = want - got;
    memcpy(out + got, b->buf + b->pos, n);
    b->pos += (int)n;
    got += n;
  }
  return (int)(got / (size_t)size);
}

__attribute__((noinline)) int ReadThrough(BufferedFile* b, void* ptr, int size, int maxnum) {
  if (b->slice > 0 && b->start + b->pos >= b->pause_at) {
    b->pause();
    b->pause_at = b->start + b->pos + b->slice;
  }
  const int n = ReadFromBuffer(b, ptr, size, maxnum);
  SetStop(b);
  return n;
}

int SDLCALL BufferedRead(SDL_RWops* rw, void* ptr, int size, int maxnum) {
  BufferedFile* b = FileOf(rw);
  if (size == 1 && maxnum == 1 && b->pos < b->stop) {  // the loader's usual read
    *(unsigned char*)ptr = b->buf[b->pos++];
    return 1;
  }
  return ReadThrough(b, ptr, size, maxnum);
}

int SDLCALL BufferedWrite(SDL_RWops*, const void*, int, int) { return -1; }

int SDLCALL BufferedClose(SDL_RWops* rw) {
  if (!rw) return 0;
  BufferedFile* b = FileOf(rw);
  int r = fclose(b->f) == 0 ? 0 : -1;
  delete b;
  SDL_FreeRW(rw);
  return r;
}
}  // namespace

SDL_RWops* OpenSlicedFile(const char* path, int slice, void (*pause)()) {
  FILE* f = fopen(path, "rb");
  if (!f) return nullptr;
  setvbuf(f, nullptr, _IONBF, 0);  // the buffer below is the only one
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    fclose(f);
    return nullptr;
  }
  BufferedFile* b = new BufferedFile;
  b->f = f;
  b->start = 0;
  b->len = b->pos = 0;
  b->slice = slice > 0 && pause ? slice : 0;
  b->pause = pause;
  b->pause_at = b->slice;
  SetStop(b);
  rw->seek = BufferedSeek;
  rw->read = BufferedRead;
  rw->write = BufferedWrite;
  rw->close = BufferedClose;
  rw->hidden.unknown.data1 = b;
  return rw;
}

SDL_RWops* OpenBufferedFile(const char* path) { return OpenSlicedFile(path, 0, nullptr); }

// A tracker module through the buffered file; the mixer closes the file with the music.
static Mix_Music* LoadModule(const char* path, int slice) {
  SDL_RWops* rw = OpenSlicedFile(path, slice, AheadPause);
  return rw ? Mix_LoadMUSType_RW(rw, MUS_MOD, 1) : nullptr;
}

static int FileThere(const char* path) {
  FILE* f = fopen(path, "rb");
  if (f) fclose(f);
  return f != nullptr;
}

static Mix_Music* LoadTrack(int track) {
  if (track < 0 || track >= MUSIC_TRACKS || track_failed[track]) return nullptr;
  const char* path = music_tracks[track];
  Mix_Music* m = EmptyFile(path) ? nullptr : LoadModule(path, 0);
  if (!m) {
    // A file still missing when tried again was named the first time.
    const int missing = !FileThere(path);
    if (!(missing && track_missing[track])) fprintf(stderr, "vantorel: cannot load the music %s\n", path);
    track_failed[track] = 1;
    track_missing[track] = missing;
    missing_generation[track] = PlatformDataGeneration();
  }
  return m;
}

// Loading ahead: the track the music module expects next, and the one module kept
// loaded besides the playing one.
static struct AudioExpectState {
  int track_expected = TRACK_NONE;
  int expectation_new = 0;  // changed since the last frame asked for a slice
  Mix_Music* ready_music = nullptr;
  int ready_track = TRACK_NONE;
  // Tracks that would not load ahead: left to load on their frame (which names them).
  int ahead_failed[MUSIC_TRACKS] = {};
  TrackStartCounts start_counts = {};
} audio_expect_state;
static int& track_expected = audio_expect_state.track_expected;
static int& expectation_new = audio_expect_state.expectation_new;
static Mix_Music*& ready_music = audio_expect_state.ready_music;
static int& ready_track = audio_expect_state.ready_track;
static int (&ahead_failed)[MUSIC_TRACKS] = audio_expect_state.ahead_failed;
static TrackStartCounts& start_counts = audio_expect_state.start_counts;

// A slice of the file between pauses: about a million instructions of the tracker
// library's reading and converting on the console.
enum { AHEAD_SLICE_BYTES = 40 * 1024 };

Mix_Music* LoadTrackAhead(int track) {
  if (track < 0 || track >= MUSIC_TRACKS) return nullptr;
  const char* path = music_tracks[track];
  return EmptyFile(path) ? nullptr : LoadModule(path, AHEAD_SLICE_BYTES);
}

static void DropReadyMusic() {
  if (ready_music) Mix_FreeMusic(ready_music);
  ready_music = nullptr;
  ready_track = TRACK_NONE;
}

// The finished job's module becomes the ready one.
static void CollectAhead() {
  const int t = AheadTrack();
  Mix_Music* m = AheadTakeResult();
  if (m) {
    ready_music = m;
    ready_track = t;
  } else if (t >= 0 && t < MUSIC_TRACKS) {
    ahead_failed[t] = 1;
  }
}

// The tracker library loads one module at a time: a load ahead is finished first.
static void FinishAhead() {
  if (!AheadBusy()) return;
  while (AheadBusy()) AheadSlice();
  CollectAhead();
}

void ExpectTrack(int track) {
  if (track == track_expected) return;
  track_expected = track;
  expectation_new = 1;
}

int PrepareTrackSlice() {
  if (!audio_open || !AheadAvailable()) return 0;
  const int fresh = expectation_new;
  expectation_new = 0;
  if (!AheadBusy()) {
    const int t = track_expected;
    if (t < 0 || t >= MUSIC_TRACKS || t == current_track || t == ready_track) return 0;
    // Not on the frame that changed the expectation (a room's entry, with its own work).
    if (fresh) return 0;
    if (track_failed[t] || ahead_failed[t]) return 0;
    DropReadyMusic();  // at most one module besides the playing one
    if (!AheadStart(t)) return 0;
  }
  AheadSlice();
  if (!AheadBusy()) CollectAhead();
  return 1;
}

const TrackStartCounts& TrackStarts() { return start_counts; }

// The module of track: the one loaded ahead, or loaded now.
static Mix_Music* TakeTrack(int track) {
  if (track < 0 || track >= MUSIC_TRACKS) return nullptr;  // silence: a load ahead goes on
  FinishAhead();
  if (track == ready_track) {
    Mix_Music* m = ready_music;
    ready_music = nullptr;
    ready_track = TRACK_NONE;
    start_counts.ready++;
    return m;
  }
  start_counts.loaded++;
  return LoadTrack(track);
}

void RetryMissingTrack(int data_generation) {
  const int t = current_track;
  if (!audio_open || music || t < 0 || t >= MUSIC_TRACKS) return;
  if (!track_missing[t] || missing_generation[t] == data_generation) return;
  track_failed[t] = 0;
  FinishAhead();
  music = LoadTrack(t);
  if (!music) missing_generation[t] = data_generation;  // the files there at this try
  PlayMusicLooped(music, t);  // from its beginning, as when it was chosen
}

// Effects that would not load: named once, then left silent until the next reset.

// The chunk of path as another channel holds it, or a new one.
static Mix_Chunk* LoadEffect(const char* path) {
  for (int c = 0; c < MIXER_CHANNELS; c++)
    if (channel_chunks[c] && channel_files[c] == path) return channel_chunks[c];
  if (failed_effects.count(path)) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV(path);
  if (!chunk) {
    failed_effects.insert(path);
    fprintf(stderr, "vantorel: cannot load the sound effect %s: %s\n", path, Mix_GetError());
  }
  return chunk;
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
    ForgetLoopedMusic();
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    music = nullptr;
  }
}

void OpenAudio() {
  if (audio_open) return;
  if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 512) != 0) return;  // no device: run silent
  Mix_AllocateChannels(MIXER_CHANNELS);
  for (int t = 0; t < MUSIC_TRACKS; t++) track_failed[t] = track_missing[t] = ahead_failed[t] = 0;
  audio_open = 1;
}

void CloseAudio() {
  if (!audio_open) return;
  StopMusic();
  FinishAhead();
  DropReadyMusic();
  AheadFreeStack();
  track_expected = TRACK_NONE;
  expectation_new = 0;
  Mix_HaltChannel(-1);
  for (int c = 0; c < MIXER_CHANNELS; c++) FreeChannelChunk(c);
  Mix_CloseAudio();
  audio_open = 0;
  current_track = -1;
  circuit_sound = 0;
}

void ResetAudio() {
  CloseAudio();
  ResetState(audio_state);
  ResetState(audio_mixer_state);
  ResetState(audio_expect_state);  // CloseAudio freed the module kept ready
}

void PlayTitleMusic() {
  if (!audio_open) return;
  if (current_track == TRACK_TITLE) {
    PlayMusicLooped(music, TRACK_TITLE);  // from its beginning
    return;
  }
  StopMusic();
  music = TakeTrack(TRACK_TITLE);
  HaltAllChannels();
  PlayMusicLooped(music, TRACK_TITLE);
  current_track = TRACK_TITLE;
  ExpectTrack(TRACK_SHALLOW);  // a new game starts in room 0, at depth 0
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
  music = TakeTrack(track);
  PlayMusicLooped(music, track);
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
      StartHum(DAT_A_CIRCUITCHARGE);
      circuit_sound = 1;
    }
  } else if (c < 0) {
    v = (80 * -c) / 3000;
    if (circuit_sound == 1) {
      Mix_HaltChannel(HUM_CHANNEL);
      FreeChannelChunk(HUM_CHANNEL);
    }
    if (circuit_sound != 2) {
      StartHum(DAT_A_CIRCUITRECOVER);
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
  PlayEffect(DAT_A_CIRCUITRELEASE, (int)FastSqrt((float)sum));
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
