// Music that loops past its intro. The mixer plays a module with its backward jumps
// turned off and, told to loop, starts it again at its first order, intro and all. So
// a track plays once, and on the first frame after it has ended it starts again at the
// order its final jump names, read from the module's own bytes.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "audio.h"
#include "audio_local.h"
#include "platform.h"

namespace {

unsigned Le16(const unsigned char* p) { return p[0] | (unsigned)p[1] << 8; }

// What a jump names on one row of the last pattern: an order, or none.
struct RowJumps {
  int jump = -1;       // the order of the row's Bxx (the last channel's wins)
  bool brk = false;    // a pattern break: the rows after it never play
};

// The last pattern's jump: the first row holding a Bxx, unless a break comes first.
// -1 when none.
template <class RowReader>
int FinalJump(RowReader next_row) {
  for (int row = 0; row < 64; row++) {
    RowJumps r;
    if (!next_row(&r)) return -1;  // cut short
    if (r.jump >= 0) return r.jump;
    if (r.brk) return -1;
  }
  return -1;
}

// ---- XM: the header's restart position.
int XmRestart(const ModuleBytes& m) {
  unsigned char h[68];
  if (!m.Read(0, h, sizeof h)) return 0;
  unsigned length = Le16(h + 64), restart = Le16(h + 66);
  return length <= 256 && restart < length ? (int)restart : 0;
}

// ---- MOD: the last pattern's Bxx, else the restart byte (127 by the usual convention
// when there is none).
int ModChannels(const unsigned char* tag) {
  if (!memcmp(tag, "M.K.", 4) || !memcmp(tag, "M!K!", 4) || !memcmp(tag, "FLT4", 4)) return 4;
  if (tag[0] >= '1' && tag[0] <= '9' && !memcmp(tag + 1, "CHN", 3)) return tag[0] - '0';
  if (tag[0] >= '1' && tag[0] <= '3' && tag[1] >= '0' && tag[1] <= '9' && tag[2] == 'C' &&
      (tag[3] == 'H' || tag[3] == 'N')) {
    int n = (tag[0] - '0') * 10 + tag[1] - '0';
    return n <= 32 ? n : 0;
  }
  return 0;
}

int ModRestart(const ModuleBytes& m) {
  enum { SONG_LENGTH = 950, ORDERS = 952, TAG = 1080, PATTERNS = 1084 };
  unsigned char h[PATTERNS];
  if (!m.Read(0, h, sizeof h)) return 0;
  const int channels = ModChannels(h + TAG), length = h[SONG_LENGTH];
  if (channels == 0 || length < 1 || length > 128) return 0;
  const int pattern = h[ORDERS + length - 1];
  const size_t size = (size_t)64 * channels * 4;
  std::vector<unsigned char> cells(size);
  if (pattern >= 128 || !m.Read(PATTERNS + (unsigned long)pattern * size, cells.data(), size)) return 0;
  const unsigned char* cell = cells.data();
  int jump = FinalJump([&](RowJumps* r) {
    for (int c = 0; c < channels; c++, cell += 4) {
      if ((cell[2] & 15) == 0xB) r->jump = cell[3];
      if ((cell[2] & 15) == 0xD) r->brk = true;
    }
    return true;
  });
  if (jump < 0) jump = h[SONG_LENGTH + 1] == 127 ? 0 : h[SONG_LENGTH + 1];
  return jump < length ? jump : 0;
}

// ---- S3M: the last played pattern's Bxx. Orders are counted as the mixer counts them,
// without the 254 markers it skips; a 255 ends the song.
int S3mRestart(const ModuleBytes& m) {
  enum { ORDERS = 96 };
  unsigned char h[ORDERS + 256];
  if (!m.Read(0, h, ORDERS) || h[29] != 16) return 0;
  const unsigned orders = Le16(h + 32), instruments = Le16(h + 34), patterns = Le16(h + 36);
  if (orders == 0 || orders > 256 || !m.Read(ORDERS, h + ORDERS, orders)) return 0;
  const unsigned char* order = h + ORDERS;
  int played = 0, last = -1;
  for (unsigned t = 0; t < orders && order[t] != 255; t++) {
    if (order[t] == 254) continue;
    played++;
    last = (int)t;
  }
  if (last < 0 || order[last] >= patterns) return 0;
  unsigned char pointer[2], length[2];
  if (!m.Read(ORDERS + orders + 2UL * instruments + 2UL * order[last], pointer, 2)) return 0;
  const unsigned long at = 16UL * Le16(pointer);
  // A full pattern packs into at most 64 rows of 32 channels of 6 bytes and a row end.
  if (!m.Read(at, length, 2) || Le16(length) < 2 || Le16(length) > 2 + 64 * (32 * 6 + 1)) return 0;
  const size_t n = Le16(length) - 2;
  std::vector<unsigned char> packed(n);
  if (!m.Read(at + 2, packed.data(), n)) return 0;
  size_t i = 0;
  int jump = FinalJump([&](RowJumps* r) {
    for (;;) {
      if (i >= n) return false;
      const int what = packed[i++];
      if (what == 0) return true;  // the row's end
      const size_t cell = (what & 32 ? 2 : 0) + (what & 64 ? 1 : 0) + (what & 128 ? 2 : 0);
      if (i + cell > n) return false;
      if (what & 128) {
        const unsigned char* fx = packed.data() + i + cell - 2;
        if (fx[0] == 2) r->jump = fx[1];
        if (fx[0] == 3) r->brk = true;
      }
      i += cell;
    }
  });
  if (jump < 0 || jump >= (int)orders) return 0;
  int position = 0;  // the named order among those the mixer plays
  for (int t = 0; t < jump; t++) {
    if (order[t] == 255) return 0;  // past the song's end
    position += order[t] < 254;
  }
  return position < played ? position : 0;
}

class MemoryBytes : public ModuleBytes {
 public:
  MemoryBytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  bool Read(unsigned long at, unsigned char* out, size_t n) const override {
    if (at > size_ || n > size_ - at) return false;
    if (n) memcpy(out, data_ + at, n);
    return true;
  }

 private:
  const unsigned char* data_;
  size_t size_;
};

class FileBytes : public ModuleBytes {
 public:
  explicit FileBytes(FILE* f) : f_(f) {}
  bool Read(unsigned long at, unsigned char* out, size_t n) const override {
    if (at > 0x7fffffffUL || fseek(f_, (long)at, SEEK_SET) != 0) return false;
    return fread(out, 1, n, f_) == n;
  }

 private:
  FILE* f_;
};

struct AudioLoopState {
  Mix_Music* looped = nullptr;  // the music playing once, to be started again at its restart order
  int looped_restart = 0;
};
AudioLoopState audio_loop_state;
Mix_Music*& looped = audio_loop_state.looped;
int& looped_restart = audio_loop_state.looped_restart;

}  // namespace

int ModuleRestartOrder(const ModuleBytes& bytes) {
  // The kind by its tag, as the mixer tells them apart.
  unsigned char tag[48];
  if (bytes.Read(0, tag, 17) && !memcmp(tag, "Extended Module: ", 17)) return XmRestart(bytes);
  if (bytes.Read(0, tag, 48) && !memcmp(tag + 44, "SCRM", 4)) return S3mRestart(bytes);
  return ModRestart(bytes);
}

int ModuleRestartOrder(const unsigned char* data, size_t size) {
  return ModuleRestartOrder(MemoryBytes(data, size));
}

int ModuleFileRestartOrder(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  int r = ModuleRestartOrder(FileBytes(f));
  fclose(f);
  return r;
}

void PlayMusicLooped(Mix_Music* m, int track) {
  looped = nullptr;
  if (!m || Mix_PlayMusic(m, 0) != 0) return;
  looped = m;
  looped_restart = track >= 0 && track < MUSIC_TRACKS ? ModuleFileRestartOrder(music_tracks[track]) : 0;
}

void ForgetLoopedMusic() { looped = nullptr; }

void KeepMusicLooping() {
  RetryMissingTrack(PlatformDataGeneration());
  if (!looped || Mix_PlayingMusic()) return;
  // Started and set to its order in one step: the mixer never plays the first order
  // in between. For a module the position is the order.
  if (Mix_FadeInMusicPos(looped, 0, 0, looped_restart) != 0) looped = nullptr;
}
