// A song as tracker patterns, independent of the file format, and the writers of the
// three formats the game plays: ProTracker MOD (4 channels, "M.K."), Scream Tracker 3
// S3M and FastTracker 2 XM.
#ifndef VANTOREL_TRACKER_SONG_H
#define VANTOREL_TRACKER_SONG_H

#include <stdint.h>

#include <string>
#include <vector>

enum TrackerFormat { FORMAT_MOD, FORMAT_S3M, FORMAT_XM };

// Effects the composer uses; each writer maps them to its own command letters.
enum TrackerEffect {
  FX_NONE = 0,
  FX_SPEED,      // ticks per row
  FX_TEMPO,      // beats per minute (32..255)
  FX_JUMP,       // to order position
  FX_VIBRATO,    // speed << 4 | depth
  FX_VOLSLIDE,   // up << 4 | down, per tick
  FX_PORTA,      // slide to the note at this speed
  FX_ARPEGGIO,   // semitones x << 4 | y
  FX_NOTE_CUT,   // after this many ticks
  FX_NOTE_DELAY  // start the note after this many ticks
};

const uint8_t NOTE_NONE = 0;
const uint8_t NOTE_OFF = 255;  // stop the channel's note
const int16_t VOL_NONE = -1;

struct TrackerCell {
  uint8_t note = NOTE_NONE;  // MIDI note number 1..127, or NOTE_OFF
  uint8_t instrument = 0;    // 1-based; every note names its instrument
  int16_t volume = VOL_NONE; // 0..64
  uint8_t effect = FX_NONE;
  uint8_t param = 0;
  bool operator==(const TrackerCell& o) const {
    return note == o.note && instrument == o.instrument && volume == o.volume &&
           effect == o.effect && param == o.param;
  }
};

struct TrackerPattern {
  int rows = 64;
  int channels = 4;
  std::vector<TrackerCell> cells;  // rows x channels, row-major
  TrackerCell& At(int row, int ch) { return cells[(size_t)row * channels + ch]; }
  const TrackerCell& At(int row, int ch) const { return cells[(size_t)row * channels + ch]; }
};

// One sampled instrument: the sample sounds MIDI note `root` when played at `rate` Hz.
struct TrackerInstrument {
  std::string name;
  std::vector<float> pcm;  // -1..1
  double rate = 22050;
  int root = 60;
  int loop_start = 0, loop_length = 0;  // loop_length 0: one-shot
  int volume = 64;                      // default volume 0..64
  int pan = 128;                        // 0 left .. 255 right (XM only)
};

struct TrackerSong {
  std::string title;
  int channels = 4;
  int speed = 6, tempo = 125;
  std::vector<int> channel_pan;  // 0 left .. 255 right per channel (S3M)
  std::vector<TrackerPattern> patterns;
  std::vector<int> order;
  int restart = 0;  // the order position the song loops back to
  std::vector<TrackerInstrument> instruments;
};

// The rate grid each format can tune a sample to: MOD in eighths of a semitone around
// its fixed rates, S3M whole hertz, XM any rate.
double GridRate(TrackerFormat format, double rate);

// The MIDI notes an instrument can play in a format.
void NoteRange(TrackerFormat format, const TrackerInstrument& ins, int* lo, int* hi);

// Builds the file; returns false and prints why when the song does not fit the format
// (a note out of range, too many samples, patterns or channels).
bool BuildModule(TrackerFormat format, const TrackerSong& song, std::vector<uint8_t>* out);

#endif
