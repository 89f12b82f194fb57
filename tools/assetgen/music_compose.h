// The composer of the game's music: synthesised instruments, and a song written from a
// per-track description (meter, tempo, scale, progressions, form, instrumentation).
#ifndef VANTOREL_MUSIC_COMPOSE_H
#define VANTOREL_MUSIC_COMPOSE_H

#include <stdint.h>

#include "tracker_song.h"

enum InstrumentKind {
  // Sustained, looped.
  INS_PAD_WARM, INS_PAD_GLASS, INS_PAD_CHOIR, INS_PAD_DARK, INS_STRINGS, INS_ORGAN,
  INS_BASS_SUB, INS_BASS_PLUCK, INS_BASS_GRIT, INS_LEAD_FLUTE, INS_LEAD_SQUARE,
  INS_LEAD_BRASS, INS_LEAD_SAW, INS_DRONE_HOLLOW, INS_WIND,
  // Struck or plucked, one-shot.
  INS_BELL, INS_MARIMBA, INS_MUSICBOX, INS_PLUCK, INS_PIANO, INS_GLOCK,
  // Drums, one-shot, played at their root.
  INS_KICK, INS_KICK_HARD, INS_SNARE, INS_SNARE_TIGHT, INS_HAT, INS_OPENHAT, INS_TOM,
  INS_CLAP, INS_RIM, INS_SHAKER, INS_CRASH, INS_TIMPANI, INS_HEART, INS_METAL, INS_GONG,
  INS_COUNT
};

// The instrument of this kind for this format, sounding MIDI `root` at its own rate.
// The same arguments give the same samples.
TrackerInstrument MakeInstrument(InstrumentKind kind, TrackerFormat format, int root);
bool IsDrum(InstrumentKind kind);

enum Scale {
  SCALE_IONIAN, SCALE_DORIAN, SCALE_PHRYGIAN, SCALE_LYDIAN, SCALE_MIXOLYDIAN, SCALE_AEOLIAN,
  SCALE_LOCRIAN, SCALE_HARMONIC_MINOR, SCALE_PHRYGIAN_DOMINANT, SCALE_WHOLE_TONE,
  SCALE_PENTATONIC_MINOR, SCALE_OCTATONIC, SCALE_HUNGARIAN_MINOR
};

// What a channel plays.
enum Role {
  ROLE_PAD,      // one voice of the chord, voice-led (param: 0 lowest .. 2 highest)
  ROLE_BASS,     // style BASS_*
  ROLE_LEAD,     // the melody, style MELODY_*
  ROLE_ECHO,     // the melody again, param rows later and softer
  ROLE_COUNTER,  // a slow second line under the melody
  ROLE_ARP,      // broken chords, style ARP_*, a note every param rows
  ROLE_BELL,     // sparse high chord tones
  ROLE_DRONE,    // the tonic held, restruck every param bars
  ROLE_DRUMS     // drum patterns (pattern strings below)
};

enum { BASS_HOLD, BASS_PULSE, BASS_ROOT_FIFTH, BASS_WALK, BASS_RIFF };
enum { MELODY_SPARSE, MELODY_LYRICAL, MELODY_RIFF, MELODY_FANFARE };
enum { ARP_UP, ARP_UPDOWN, ARP_BROKEN, ARP_RANDOM };
enum { PAD_SUSTAIN, PAD_PULSE, PAD_SWELL };

// Role bits for a section's layers.
#define L_PAD (1u << ROLE_PAD)
#define L_BASS (1u << ROLE_BASS)
#define L_LEAD (1u << ROLE_LEAD)
#define L_ECHO (1u << ROLE_ECHO)
#define L_COUNTER (1u << ROLE_COUNTER)
#define L_ARP (1u << ROLE_ARP)
#define L_BELL (1u << ROLE_BELL)
#define L_DRONE (1u << ROLE_DRONE)
#define L_DRUMS (1u << ROLE_DRUMS)
#define L_ALL 0xffffu

struct VoiceSpec {
  Role role;
  InstrumentKind ins[3];  // drums: the kit pieces '1', '2', '3' of the patterns
  int centre;             // MIDI note the voice's register is centred on
  int volume;             // 0..64
  int pan;                // 0 left .. 255 right
  int style;
  int param;
  // Drums: one pattern string per energy 1..3 ('1'..'3' normal, 'A'..'C' accented,
  // '.' nothing), a bar long, and a fill for a section's last bar.
  const char* patterns[3];
  const char* fill;
};

struct SectionSpec {
  char name;           // its letter in the form
  const char* chords;  // scale degrees "1 6 4 5"; suffix s sus4, 2 sus2, 7 seventh, 5 bare fifth
  int bars;
  int chord_bars;      // bars per chord (0: two chords per bar)
  unsigned layers;     // L_* bits of the roles that play
  int motif;           // sections with the same motif share their melody
  int energy;          // 1..3: drum pattern and loudness
  // The lead written out, or nullptr for one made from the motif. Bars are separated by
  // '|'; a note is a scale degree 1..9 counted from the tonic at or below the lead's
  // centre, then '#' or 'b' for a semitone up or down, ' or , for an octave up or down,
  // then its length in rows: "5,4" is the fifth an octave down for four rows. "r4" rests
  // four rows, "-4" holds the note before four rows more (across a bar line too).
  const char* melody;
};

struct TrackSpec {
  const char* file;  // under dat/m
  TrackerFormat format;
  const char* title;
  uint32_t seed;
  int bpm;
  int beats_per_bar;
  int rows_per_beat;
  int key;  // MIDI tonic
  Scale scale;
  const char* form;  // section letters
  const SectionSpec* sections;
  int section_count;
  const VoiceSpec* voices;
  int voice_count;  // = channels
  int gain;         // percent applied to every note's volume (the piece's overall level)
};

// Writes the song of the description. Prints its length; false on a fault.
bool ComposeSong(const TrackSpec& spec, TrackerSong* song, double* seconds);

#endif
