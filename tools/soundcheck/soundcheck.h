// Measurements of the game's sound as a player hears it: the pitch of every melodic
// instrument of the modules (rendered by libxmp), the offset, loop seam and loudness of
// the effects, and the game's own mix (SDL_mixer) of music and effects in a fight.
// Shared by vantorel-soundcheck (the report) and the tests.
#ifndef VANTOREL_SOUNDCHECK_H
#define VANTOREL_SOUNDCHECK_H

#include <stdint.h>

#include <string>
#include <vector>

// ---- signals ------------------------------------------------------------------------

// A mono 16-bit WAV as floats in -1..1. False when the file is not one.
struct Wav {
  int rate = 0;
  std::vector<float> s;
};
bool ReadWav(const std::string& path, Wav* out);

double MeanOf(const std::vector<float>& s);
// Root mean square of s[begin, end) in dB below full scale (-200 for silence).
double RmsDb(const std::vector<float>& s, size_t begin = 0, size_t end = (size_t)-1);
double PeakDb(const std::vector<float>& s);
double ToDb(double amplitude);

// Where a looped sound wraps: the step from its last sample to its first, and the share
// of the sound's own sample steps that are smaller (0.5 is a typical step, 1.0 the
// largest). The same for the second difference, which shows a kink.
struct Seam {
  double step = 0, step_rank = 0;
  double bend = 0, bend_rank = 0;
};
Seam LoopSeam(const std::vector<float>& s);

// The fundamental of a periodic sound, searched between lo_hz and hi_hz (difference
// function of the YIN kind, refined over several periods). 0 when nothing periodic.
double Fundamental(const std::vector<float>& s, int rate, double lo_hz, double hi_hz);
// The frequency of the strongest spectral peak between lo_hz and hi_hz (Hann window,
// interpolated), for struck tones whose partials are not harmonic; its level relative
// to the strongest peak anywhere goes to *relative_db.
double PeakFrequency(const std::vector<float>& s, int rate, double lo_hz, double hi_hz,
                     double* relative_db);

double Cents(double hz, double reference_hz);
double MidiHz(double midi);

// ---- modules (libxmp) ------------------------------------------------------------------

// One melodic instrument of a module played alone at one note.
struct PitchReading {
  std::string instrument;
  int midi = 0;            // the tempered note nearest to what sounds
  double expected_hz = 0;  // that note's frequency
  double measured_hz = 0;  // 0: no pitch found
  double cents = 0;        // from that note
  bool struck = false;     // measured as its strongest partial, not the period
};
// Every instrument of the module whose name is a melodic one, at the lowest, the most
// used and the highest note the module plays it at. False when the module does not load.
bool ModulePitches(const std::string& path, std::vector<PitchReading>* out);
// True for the instruments that carry a pitch, by the names the generator gives them.
bool IsMelodicName(const std::string& name, bool* struck);
// Drum notes (every instrument that is not a melodic one) per second over one pass.
double DrumHitsPerSecond(const std::string& path);

// ---- the game's mix (SDL_mixer on the disk driver, the game's audio module) ----------

struct MixEvent {
  double at;         // seconds from the start
  std::string path;  // dat/a/...
  int volume;        // as the game passes it to PlaySound
  int distance;      // pixels
};
struct MixRender {
  std::vector<float> left, right;  // the mixer's output
  int clipped = 0;                 // samples at full scale
  int effects_played = 0;          // events that found a channel
  double busy_channels = 0;        // effect channels sounding, on average over the buffers
  long buffers = 0;
  // Where the music was found ended after a buffer (the mixer's own loop would start it
  // again there) and where the game started it again (frames).
  std::vector<long> ends, restarts;
};
// How the music plays in a render: once; looping as the game loops it (played once and
// started again at its restart order by the game's frame); or the mixer's own loop
// (which starts a module again at its first order).
enum MusicPlay { MUSIC_ONCE, MUSIC_GAME_LOOP, MUSIC_MIXER_LOOP };
// Plays `music` (empty: none) from its start, or from order start_order, and the events
// through the game's PlaySound, with the master volume reset every 33 ms frame as the
// game does, and records `seconds` of what the mixer puts out. Paths are taken from the
// working directory; the game's loop needs one of the game's tracks. False when the
// mixer cannot be opened on the disk driver.
bool RenderGameMix(const std::string& music, const std::vector<MixEvent>& events,
                   double seconds, int master_volume, MixRender* out, MusicPlay how = MUSIC_ONCE,
                   int start_order = 0);
// Where a looping piece comes round, through the game's mix at full volume: the level in
// the 2 s before the point and the 2 s after, the longest run of silence within half a
// second of it, and how long after the end the game started it again.
struct LoopSeamReading {
  double before_db = 0, after_db = 0;
  double silent_ms = 0;  // every sample zero
  double late_ms = 0;    // from the end to the game's restart (the mixer's own loop: 0)
  double at_seconds = 0;  // the seam
  int restart_order = 0;  // what the game reads from the file
};
bool MusicLoopSeam(const std::string& path, MusicPlay how, LoopSeamReading* out);
// The level on either side of the loop point as the game loops the piece.
bool MusicLoopLevels(const std::string& path, double* before_db, double* after_db);
// A fight of `seconds`: volleys of the deeper monsters, shield and player hits, blows on
// a boss, circuit releases and hearts, as a heavy fight brings them (fixed seed).
std::vector<MixEvent> BusyFight(double seconds, uint32_t seed);
// The eight effects the mixer can play at once, loudest first, all started together
// every `every` seconds.
std::vector<MixEvent> LoudestBarrage(const std::string& dat_a, double seconds, double every);
double ModuleSeconds(const std::string& path);

#endif
