// The composer: turns a TrackSpec into tracker patterns. Harmony comes from the scale
// (chords stacked in thirds of the scale, so the mode colours them), the melody from a
// motif per section developed over four-bar phrases, the rest from each voice's role and
// style. Every choice draws from AssetRandom seeded by the track and the section, so a
// repeated section repeats exactly and the files are the same on every build.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "assetgen.h"
#include "music_compose.h"

namespace {

// Semitone offsets above the key, rising from 0 within one octave. `size` says how many entries of
// `steps` are used, and it is also the number of scale indices in an octave.
struct ScaleDef {
  int size;
  int steps[8];
};

// Indexed directly by `TrackSpec::scale`, so the order of the rows is part of the track data: a
// new scale belongs at the end.
const ScaleDef scale_defs[] = {
  {7, {0, 2, 4, 5, 7, 9, 11}},      // ionian
  {7, {0, 2, 3, 5, 7, 9, 10}},      // dorian
  {7, {0, 1, 3, 5, 7, 8, 10}},      // phrygian
  {7, {0, 2, 4, 6, 7, 9, 11}},      // lydian
  {7, {0, 2, 4, 5, 7, 9, 10}},      // mixolydian
  {7, {0, 2, 3, 5, 7, 8, 10}},      // aeolian
  {7, {0, 1, 3, 5, 6, 8, 10}},      // locrian
  {7, {0, 2, 3, 5, 7, 8, 11}},      // harmonic minor
  {7, {0, 1, 4, 5, 7, 8, 10}},      // phrygian dominant
  {6, {0, 2, 4, 6, 8, 10}},         // whole tone
  {5, {0, 3, 5, 7, 10}},            // minor pentatonic
  {8, {0, 1, 3, 4, 6, 7, 9, 10}},   // octatonic (half-whole)
  {7, {0, 2, 3, 6, 7, 8, 11}},      // hungarian minor
};

// Tones are stored as scale indices, not semitones, so the same chord changes colour with the
// scale. They may run past the octave, as 8 does in a seven-note scale.
struct Chord {
  int tones[5];  // scale indices, lowest first
  int count;
  int root;      // scale index
};

// Spans follow each other without gaps and together cover the section. The last one may be shorter
// than the rest.
struct Span {  // one chord over rows [start, start + length) of a section
  int start, length;
  Chord chord;
};

// Writes one section at a time into `grid`, and each section replaces the one before. The
// instrument table, in contrast, grows across the whole song. The spec is held by reference and
// has to outlive the composer.
struct Composer {
  const TrackSpec& spec;
  const ScaleDef& scale;
  TrackerFormat format;
  int rpb, bpb, bar_rows, channels;
  std::vector<TrackerInstrument> instruments;
  std::map<std::pair<int, int>, int> instrument_index;  // (kind, root) -> 1-based
  // Filled by ComposeSong before any section is written, because the role writers index it by
  // channel.
  std::vector<int> voice_root;                           // per voice, its tonal sample root
  // The section being written: rows x channels.
  std::vector<TrackerCell> grid;
  // Row count of the current section. Put, Off and Effect drop anything outside it, so writers may
  // run past the end without checking.
  int rows = 0;
  std::vector<int> sounding;  // per channel: a sustained note may still ring
  bool failed = false;

  // XM gets an even channel count: an odd number of voices is padded with one silent channel.
  Composer(const TrackSpec& s)
      : spec(s), scale(scale_defs[s.scale]), format(s.format), rpb(s.rows_per_beat),
        bpb(s.beats_per_bar), bar_rows(s.rows_per_beat * s.beats_per_bar),
        channels(s.voice_count + (s.format == FORMAT_XM && s.voice_count % 2)) {}

  TrackerCell& Cell(int row, int ch) { return grid[(size_t)row * channels + ch]; }

  // Turns a scale index into a MIDI note, where index 0 is the key itself. The division rounds
  // down for negative indices: in the seven-note major scale, -1 gives octave -1 and degree 6,
  // which is key - 12 + 11, one semitone below the key.
  int Midi(int idx) const {
    int n = scale.size;
    int oct = idx >= 0 ? idx / n : -((-idx + n - 1) / n);
    int deg = idx - oct * n;
    return spec.key + 12 * oct + scale.steps[deg];
  }
  // The scale index whose note is nearest to a MIDI note (lower on a tie).
  int IndexNear(int midi) const {
    int best = 0, dist = 1000;
    // A straight-line estimate, since scale steps are uneven. The loop then searches a little more
    // than an octave of indices on both sides of it.
    int guess = (midi - spec.key) * scale.size / 12;
    for (int i = guess - scale.size - 2; i <= guess + scale.size + 2; i++) {
      int d = abs(Midi(i) - midi);
      if (d < dist) {
        dist = d;
        best = i;
      }
    }
    return best;
  }
  // Compares modulo the scale size, so a chord tone counts in any octave. Adding `n` before the
  // second modulo keeps negative differences in range.
  bool IsChordTone(int idx, const Chord& c) const {
    int n = scale.size;
    for (int j = 0; j < c.count; j++)
      if ((((idx - c.tones[j]) % n) + n) % n == 0) return true;
    return false;
  }
  // The chord tone (scale index) nearest to idx.
  int SnapToChord(int idx, const Chord& c) const {
    // Searches outwards and tries below before above, so a tie goes to the lower note. One octave
    // of distance is enough to meet any chord tone.
    for (int d = 0; d <= scale.size; d++) {
      if (IsChordTone(idx - d, c)) return idx - d;
      if (IsChordTone(idx + d, c)) return idx + d;
    }
    return idx;
  }
  // MIDI note of the chord tone nearest to a MIDI target, skipping `avoid` notes.
  int ChordNoteNear(int target, const Chord& c, const std::vector<int>& avoid) const {
    // If no chord tone in reach is free, the target itself comes back, whether or not it belongs
    // to the chord.
    int best = target, dist = 1000;
    for (int m = target - 12; m <= target + 12; m++) {
      int idx = IndexNear(m);
      // IndexNear rounds to the scale, so a note that doesn't survive the trip back through Midi
      // lies outside the scale and is skipped.
      if (Midi(idx) != m || !IsChordTone(idx, c)) continue;
      bool taken = false;
      for (int a : avoid) taken = taken || a == m;
      if (taken) continue;
      int d = abs(m - target);
      if (d < dist) {
        dist = d;
        best = m;
      }
    }
    return best;
  }

  // Returns the 1-based instrument number and creates the instrument on first use, so voices with
  // the same kind and root share one. Drums are all keyed to root 60, whatever root the caller
  // passes.
  int InstrumentFor(InstrumentKind kind, int root) {
    if (IsDrum(kind)) root = 60;
    auto key = std::make_pair((int)kind, root);
    auto it = instrument_index.find(key);
    if (it != instrument_index.end()) return it->second;
    instruments.push_back(MakeInstrument(kind, format, root));
    int index = (int)instruments.size();
    instrument_index[key] = index;
    return index;
  }

  // The sample root that lets a voice play an octave either side of its centre.
  int RootFor(InstrumentKind kind, int centre) {
    // Tries the C of each octave from 24 to 96. Each playable note within an octave of the centre
    // scores 100, and the distance to the centre mainly settles ties: if 60 and 72 both cover all
    // 25 notes around 64, they score 2496 and 2492, and 60 wins.
    int best = 60, best_score = -1000;
    for (int root = 24; root <= 96; root += 12) {
      TrackerInstrument probe;
      probe.rate = GridRate(format, format == FORMAT_MOD ? 16574.27 : 24000);
      probe.root = root;
      int lo, hi;
      NoteRange(format, probe, &lo, &hi);
      int covered = 0;
      for (int m = centre - 12; m <= centre + 12; m++) covered += m >= lo && m <= hi;
      int score = covered * 100 - abs(root - centre);
      if (score > best_score) {
        best_score = score;
        best = root;
      }
    }
    (void)kind;
    return best;
  }

  // Writes note, instrument and volume, replacing what the cell held but leaving its effect alone.
  // Notes outside the sample's range move by octaves, which keeps their pitch class. The volume is
  // scaled by the track gain in percent and then clamped to 0..64, so callers may pass values
  // beyond that.
  void Put(int row, int ch, int ins, int midi, int volume) {
    if (row < 0 || row >= rows) return;
    TrackerCell& c = Cell(row, ch);
    const TrackerInstrument& ti = instruments[ins - 1];
    int lo, hi;
    NoteRange(format, ti, &lo, &hi);
    while (midi < lo) midi += 12;
    while (midi > hi) midi -= 12;
    c.note = (uint8_t)midi;
    c.instrument = (uint8_t)ins;
    volume = volume * spec.gain / 100;
    c.volume = (int16_t)(volume < 0 ? 0 : volume > 64 ? 64 : volume);
  }
  void Off(int row, int ch) {
    if (row < 0 || row >= rows) return;
    TrackerCell& c = Cell(row, ch);
    // A note already in the cell wins over the note-off, so a late release can't erase a new
    // attack.
    if (c.note == NOTE_NONE) c.note = NOTE_OFF;
  }
  void Effect(int row, int ch, int fx, int param) {
    if (row < 0 || row >= rows) return;
    TrackerCell& c = Cell(row, ch);
    // The first effect written to a cell stays, and later ones are dropped silently.
    if (c.effect == FX_NONE) {
      c.effect = (uint8_t)fx;
      c.param = (uint8_t)param;
    }
  }

  // Reads a scale degree digit followed by flags: `s` and `2` replace the third, `7` adds the
  // seventh and `5` leaves the third out. For example, "5s7" has degree 4 and gives the tones 4,
  // 7, 8 and 10. If both `s` and `2` appear, `s` wins.
  static Chord ParseChord(const char* tok, int len) {
    Chord c = {};
    int degree = tok[0] - '1';
    c.root = degree;
    bool sus4 = false, sus2 = false, seventh = false, bare = false;
    for (int i = 1; i < len; i++) {
      if (tok[i] == 's') sus4 = true;
      if (tok[i] == '2') sus2 = true;
      if (tok[i] == '7') seventh = true;
      if (tok[i] == '5') bare = true;
    }
    c.tones[c.count++] = degree;
    if (!bare) c.tones[c.count++] = degree + (sus4 ? 3 : sus2 ? 1 : 2);
    c.tones[c.count++] = degree + 4;
    if (seventh) c.tones[c.count++] = degree + 6;
    return c;
  }

  std::vector<Span> Spans(const SectionSpec& sec) {
    std::vector<Chord> chords;
    const char* p = sec.chords;
    while (*p) {
      while (*p == ' ') p++;
      const char* s = p;
      while (*p && *p != ' ') p++;
      if (p > s) chords.push_back(ParseChord(s, (int)(p - s)));
    }
    // A section without chords rests on the triad of the first degree.
    if (chords.empty()) chords.push_back(ParseChord("1", 1));
    // A `chord_bars` of zero means two chords per bar: with 16 rows to the bar, each span is 8
    // rows.
    int span_rows = sec.chord_bars > 0 ? sec.chord_bars * bar_rows : bar_rows / 2;
    std::vector<Span> spans;
    int total = sec.bars * bar_rows;
    for (int start = 0, i = 0; start < total; start += span_rows, i++) {
      // The chord list repeats until the section is full, and the last span is cut at the
      // section's end.
      Span sp = {start, span_rows < total - start ? span_rows : total - start,
                 chords[i % chords.size()]};
      spans.push_back(sp);
    }
    return spans;
  }

  // Relies on the order of InstrumentKind: each kind up to and including INS_WIND counts as
  // sustained. WriteSection uses this to release notes of voices that drop out, so a new kind must
  // go on the correct side.
  bool IsSustained(InstrumentKind k) const { return k <= INS_WIND; }

  // Energy 2 is neutral and each level above or below shifts the volume by 4. The result isn't
  // limited here, since Put clamps it.
  int Volume(const VoiceSpec& v, const SectionSpec& sec, int accent) const {
    return v.volume + (sec.energy - 2) * 4 + accent;
  }

  // ---- roles ----

  void WritePad(int ch, const VoiceSpec& v, const SectionSpec& sec, const std::vector<Span>& spans,
                std::vector<std::vector<int>>& taken, AssetRandom& rng) {
    int ins = InstrumentFor(v.ins[0], voice_root[ch]);
    int prev = -1;
    for (size_t s = 0; s < spans.size(); s++) {
      const Span& sp = spans[s];
      // Two parts previous note to one part centre: the line moves smoothly but is drawn back to
      // its register. From 67 with centre 60 the target is (134 + 60) / 3 = 64.
      int target = prev < 0 ? v.centre : (prev * 2 + v.centre) / 3;
      int note = ChordNoteNear(target, sp.chord, taken[s]);
      // `taken` is shared by the pad voices of a section, so each later pad looks for a different
      // note of the same chord.
      taken[s].push_back(note);
      if (v.style == PAD_PULSE) {
        int step = v.param > 0 ? v.param : rpb;
        for (int r = 0; r < sp.length; r += step) {
          int accent = (sp.start + r) % bar_rows == 0 ? 6 : 0;
          Put(sp.start + r, ch, ins, note, Volume(v, sec, accent - (int)rng.Below(3)));
          // The cut goes on the last row of the step, which separates the repeated notes. With
          // one-row steps it would land on the attack itself.
          if (step >= 2) Effect(sp.start + r + step - 1, ch, FX_NOTE_CUT, 3);
        }
      } else if (note != prev || s == 0) {
        if (v.style == PAD_SWELL) {
          // Starts at a third of the volume, and the slides on the following rows raise it for at
          // most two bars.
          Put(sp.start, ch, ins, note, Volume(v, sec, 0) / 3);
          for (int r = 1; r < sp.length && r < 2 * bar_rows; r++) Effect(sp.start + r, ch, FX_VOLSLIDE, 0x10);
        } else {
          Put(sp.start, ch, ins, note, Volume(v, sec, 0));
        }
      }
      prev = note;
    }
  }

  int BassNote(const Chord& c, int tone, const VoiceSpec& v) const {
    // tone: 0 root, 1 fifth, 2 octave, 3 the scale step below the root
    int idx = c.root + (tone == 1 ? 4 : tone == 2 ? scale.size : tone == 3 ? -1 : 0);
    // Folds the note into centre - 7 to centre + 5, so the bass keeps its register whatever the
    // chord. With centre 40, a root at 48 becomes 36.
    int m = Midi(idx);
    while (m < v.centre - 7) m += 12;
    while (m > v.centre + 5) m -= 12;
    // The fold has just undone the octave in `idx`, so it is added again here, above the folded
    // root.
    if (tone == 2) m += 12;
    return m;
  }

  void WriteBass(int ch, const VoiceSpec& v, const SectionSpec& sec, const std::vector<Span>& spans,
                 AssetRandom& rng) {
    int ins = InstrumentFor(v.ins[0], voice_root[ch]);
    for (size_t s = 0; s < spans.size(); s++) {
      const Span& sp = spans[s];
      // The last span takes the section's first chord as its next one, so the bass leads back as
      // if the section repeated.
      const Chord& next = spans[(s + 1) % spans.size()].chord;
      switch (v.style) {
        case BASS_HOLD: {
          // Long chords are struck again every two bars.
          for (int r = 0; r < sp.length; r += 2 * bar_rows) Put(sp.start + r, ch, ins, BassNote(sp.chord, 0, v), Volume(v, sec, 0));
          break;
        }
        case BASS_PULSE: {
          int step = v.param > 0 ? v.param : 2;
          for (int r = 0; r < sp.length; r += step) {
            int beat = (sp.start + r) % rpb == 0;
            int tone = 0;
            // The last step before the chord changes turns to the fifth one time in three.
            // Elsewhere every fourth step has an even chance of jumping to the octave.
            if (r + step >= sp.length && rng.Below(3) == 0) tone = 1;
            else if ((r / step) % 4 == 3 && rng.Below(2)) tone = 2;
            Put(sp.start + r, ch, ins, BassNote(sp.chord, tone, v), Volume(v, sec, beat ? 4 : -2));
          }
          break;
        }
        case BASS_ROOT_FIFTH: {
          for (int r = 0; r < sp.length; r += rpb) {
            int beat = ((sp.start + r) % bar_rows) / rpb;
            // The fifth falls on the middle beat: the third beat of four, or the second of three.
            // The other beats choose between root and octave.
            int tone = beat == 0 ? 0 : (beat == bpb / 2 ? 1 : (rng.Below(2) ? 2 : 0));
            int m = BassNote(sp.chord, tone, v);
            // Before a change of root, the last beat plays the scale step just above or below the
            // coming root, which overrides the tone chosen above.
            if (r + rpb >= sp.length && next.root != sp.chord.root) {
              int target = BassNote(next, 0, v);
              m = Midi(IndexNear(target) + (rng.Below(2) ? 1 : -1));
            }
            Put(sp.start + r, ch, ins, m, Volume(v, sec, beat == 0 ? 4 : 0));
            if (rpb >= 2 && rng.Below(4) == 0) Off(sp.start + r + rpb - 1, ch);
          }
          break;
        }
        // Walks one or two scale steps per beat towards the next chord's root, starting on the
        // current root.
        case BASS_WALK: {
          int idx = IndexNear(BassNote(sp.chord, 0, v));
          int target = IndexNear(BassNote(next, 0, v));
          int beats = sp.length / rpb;
          for (int b = 0; b < beats; b++) {
            int m;
            if (b == 0) {
              m = Midi(idx);
            } else if (b == beats - 1) {
              // Arrives from the side the line is on: one step below the target if it lies higher,
              // otherwise one step above.
              m = Midi(target + (target > idx ? -1 : 1));
            } else {
              idx += (target >= idx ? 1 : -1) * (1 + (int)rng.Below(2));
              // A line that strays too far from the centre starts again from the root.
              if (Midi(idx) < v.centre - 10 || Midi(idx) > v.centre + 8) idx = IndexNear(BassNote(sp.chord, 0, v));
              m = Midi(idx);
            }
            Put(sp.start + b * rpb, ch, ins, m, Volume(v, sec, b == 0 ? 4 : 0));
          }
          break;
        }
        case BASS_RIFF: {
          const char* riff = v.patterns[0] ? v.patterns[0] : "1...";
          int len = (int)strlen(riff);
          for (int r = 0; r < sp.length; r++) {
            // The riff is read by position in the bar, not in the span, so a chord change in
            // mid-bar doesn't restart it. A riff shorter than the bar repeats. `1`, `5`, `8` and
            // `7` pick BassNote's tones, `-` releases the note, and other signs leave the row
            // empty.
            char c = riff[((sp.start + r) % bar_rows) % len];
            int tone = c == '1' ? 0 : c == '5' ? 1 : c == '8' ? 2 : c == '7' ? 3 : -1;
            if (tone >= 0) Put(sp.start + r, ch, ins, BassNote(sp.chord, tone, v), Volume(v, sec, (sp.start + r) % rpb == 0 ? 4 : 0));
            else if (c == '-') Off(sp.start + r, ch);
          }
          break;
        }
      }
    }
  }

  // A length may cover several beats, because a hold extends the note before it.
  struct Note {
    int start, length;  // rows within the bar
    bool rest;
  };

  // One bar of melody rhythm, built beat by beat.
  std::vector<Note> RhythmBar(int style, AssetRandom& rng, bool first) {
    // weights: quarter, hold, rest, eighths, dotted, sixteenths
    static const int weights[4][6] = {
      {4, 6, 3, 1, 0, 0},   // sparse
      {5, 3, 1, 4, 2, 0},   // lyrical
      {2, 0, 1, 5, 2, 3},   // riff
      {4, 2, 1, 2, 5, 1},   // fanfare
    };
    std::vector<Note> notes;
    for (int b = 0; b < bpb; b++) {
      int at = b * rpb;
      int total = 0;
      for (int w : weights[style]) total += w;
      int pick = (int)rng.Below(total), kind = 0;
      while (pick >= weights[style][kind]) pick -= weights[style][kind++];
      // The opening bar of a motif has to start with a note, not with a hold or a rest.
      if (first && b == 0 && (kind == 1 || kind == 2)) kind = 0;
      // What the beat can be divided into: halves, dotted, threes or fours.
      if (kind == 4 && rpb % 4) kind = rpb % 3 == 0 ? 5 : 3;
      if (kind == 3 && rpb % 2) kind = rpb % 3 == 0 ? 5 : 0;
      if (kind == 5 && rpb % 3 && rpb % 4) kind = rpb % 2 ? 0 : 3;
      switch (kind) {
        case 0: notes.push_back({at, rpb, false}); break;
        case 1:
          if (notes.empty()) notes.push_back({at, rpb, false});
          else notes.back().length += rpb;
          break;
        case 2: notes.push_back({at, rpb, true}); break;
        case 3:
          notes.push_back({at, rpb / 2, false});
          notes.push_back({at + rpb / 2, rpb - rpb / 2, false});
          break;
        case 4:
          notes.push_back({at, rpb * 3 / 4, false});
          notes.push_back({at + rpb * 3 / 4, rpb - rpb * 3 / 4, false});
          break;
        case 5: {
          // A beat divisible by three is split into a triplet, even if four would also fit: 6 rows
          // give notes at 0, 2 and 4.
          int parts = rpb % 3 == 0 ? 3 : 4;
          for (int j = 0; j < parts; j++) notes.push_back({at + j * rpb / parts, rpb / parts, false});
          break;
        }
      }
    }
    return notes;
  }

  // Draws one melodic move in scale steps for each entry of a rhythm bar, rests included, so the
  // two lists share an index. Fanfares favour leaps, riffs favour repeated notes, and the other
  // styles mostly move by single steps.
  std::vector<int> Steps(int count, int style, AssetRandom& rng) {
    std::vector<int> steps;
    for (int i = 0; i < count; i++) {
      int r = (int)rng.Below(10);
      int s;
      if (style == MELODY_FANFARE) s = r < 3 ? 2 : r < 5 ? -1 : r < 7 ? 4 : r < 9 ? -2 : 0;
      else if (style == MELODY_RIFF) s = r < 4 ? 0 : r < 6 ? 1 : r < 8 ? -1 : r < 9 ? 2 : -3;
      else s = r < 3 ? 1 : r < 6 ? -1 : r < 7 ? 2 : r < 8 ? -2 : r < 9 ? 3 : 0;
      steps.push_back(s);
    }
    return steps;
  }

  // Builds four-bar phrases: the motif, an answer, the motif again from a nearby start, then a
  // cadence. The cadence needs a fourth bar, so a section of 6 bars ends on the answer `bar_b2`
  // instead.
  void WriteLead(int ch, const VoiceSpec& v, const SectionSpec& sec, const std::vector<Span>& spans) {
    int ins = InstrumentFor(v.ins[0], voice_root[ch]);
    // Seeded by the motif number and not by section or channel, so sections with the same motif
    // share its rhythm and steps. The draws below have a fixed order, and adding or moving one
    // changes the melodies that follow from it.
    AssetRandom rng(spec.seed * 2654435761u + (uint32_t)sec.motif * 40503u + 17u);
    std::vector<Note> bar_a = RhythmBar(v.style, rng, true);
    std::vector<Note> bar_b = RhythmBar(v.style, rng, false);
    std::vector<Note> bar_b2 = RhythmBar(v.style, rng, false);
    std::vector<int> steps_a = Steps((int)bar_a.size(), v.style, rng);
    std::vector<int> steps_b = Steps((int)bar_b.size(), v.style, rng);
    std::vector<int> steps_b2 = Steps((int)bar_b2.size(), v.style, rng);
    int centre_idx = IndexNear(v.centre);
    int idx = centre_idx;
    auto chord_at = [&](int row) -> const Chord& {
      for (const Span& sp : spans)
        if (row >= sp.start && row < sp.start + sp.length) return sp.chord;
      return spans.back().chord;
    };
    for (int bar = 0; bar < sec.bars; bar++) {
      int phrase_bar = bar % 4;
      bool last_phrase = bar / 4 == (sec.bars - 1) / 4;
      int base = bar * bar_rows;
      std::vector<Note> notes;
      std::vector<int> steps;
      if (phrase_bar == 0 || phrase_bar == 2) {
        notes = bar_a;
        steps = steps_a;
        // The return of the motif starts on a chord tone within reach of the centre, so it is
        // varied but recognisable.
        if (phrase_bar == 2) idx = SnapToChord(centre_idx + (int)rng.Below(3) - 1, chord_at(base));
        else idx = centre_idx;
      } else if (phrase_bar == 1) {
        notes = (bar / 4) % 2 ? bar_b2 : bar_b;
        steps = (bar / 4) % 2 ? steps_b2 : steps_b;
      } else {
        // Cadence: land on a chord tone and hold it.
        const Chord& c = chord_at(base);
        // The final phrase aims for the chord's root near the centre, earlier phrases for the
        // chord tone closest to where the line stands. With centre 16, root 4 and seven notes,
        // this gives 4 + 7 * 1 = 11, which the loops below lift to 18. Moving by whole octaves
        // keeps it a chord tone.
        int target = SnapToChord(last_phrase ? c.root + scale.size * ((centre_idx - c.root) / scale.size) : idx, c);
        while (target < centre_idx - 4) target += scale.size;
        while (target > centre_idx + 5) target -= scale.size;
        // With four beats or more the cadence has two halves, an approach note and a held one.
        // Shorter bars hold the target throughout.
        int hold = bpb >= 4 ? bar_rows / 2 : bar_rows;
        if (bpb >= 4) {
          // Gives the step above the target if the chord contains it, otherwise the target again,
          // because SnapToChord looks below first.
          int pre = SnapToChord(target + 1, c);
          Put(base, ch, ins, Midi(pre), Volume(v, sec, 2));
        }
        Put(base + bar_rows - hold, ch, ins, Midi(target), Volume(v, sec, 0));
        if (hold >= 2 * rpb) {
          for (int r = base + bar_rows - hold + rpb; r < base + bar_rows; r++) Effect(r, ch, FX_VIBRATO, 0x43);
        }
        if (last_phrase && bar == sec.bars - 1) Off(base + bar_rows - 1, ch);
        // The next bar begins a new phrase and resets `idx`, so the held note has no effect on it.
        idx = target;
        continue;
      }
      for (size_t i = 0; i < notes.size(); i++) {
        const Note& n = notes[i];
        int row = base + n.start;
        if (n.rest) {
          Off(row, ch);
          continue;
        }
        int next = idx + steps[i];
        // A step that would leave the range from 5 below to 6 above the centre is taken in the
        // other direction: with centre 10, a step of +2 from 15 goes to 13.
        if (next > centre_idx + 6 || next < centre_idx - 5) next = idx - steps[i];
        idx = next;
        // Notes on the first, third and further odd beats are pulled to the chord. Those in
        // between may be passing notes, which keeps the harmony clear without making the tune an
        // arpeggio.
        if (n.start % rpb == 0 && (n.start / rpb) % 2 == 0) idx = SnapToChord(idx, chord_at(row));
        int accent = n.start == 0 ? 4 : (n.start % rpb == 0 ? 2 : 0);
        Put(row, ch, ins, Midi(idx), Volume(v, sec, accent));
        // Vibrato starts after the first beat of a long note, so the attack stays plain.
        if (n.length >= 2 * rpb) {
          for (int r = row + rpb; r < row + n.length; r++) Effect(r, ch, FX_VIBRATO, 0x43);
        }
      }
    }
  }

  // Reports the fault with up to 12 characters of the melody from that point. `failed` stays set,
  // and it is what makes WriteSection return false, since the result of WriteWrittenLead isn't
  // read there.
  bool MelodyFault(const SectionSpec& sec, const char* at, const char* why) {
    fprintf(stderr, "assetgen: %s section '%c': melody %s at \"%.12s\"\n", spec.file, sec.name, why, at);
    failed = true;
    return false;
  }

  // The lead as written in the section (see SectionSpec::melody). Downbeats are leant
  // on, the higher notes of a phrase a little louder, long notes sung with vibrato.
  bool WriteWrittenLead(int ch, const VoiceSpec& v, const SectionSpec& sec) {
    int ins = InstrumentFor(v.ins[0], voice_root[ch]);
    // Degree 1 is the highest key note at or below the voice's centre, so changing the centre can
    // shift the whole melody by octaves.
    int tonic = spec.key;
    while (tonic + 12 <= v.centre) tonic += 12;
    while (tonic > v.centre) tonic -= 12;
    int base = IndexNear(tonic);
    int row = 0, bar = 0, note_row = -1, note_len = 0;
    // Vibrato waits until the note is over, because later holds may still lengthen it. Clearing
    // `note_row` also makes a hold after a rest a fault.
    auto finish = [&]() {
      if (note_row >= 0 && note_len >= 2 * rpb)
        for (int r = note_row + rpb; r < note_row + note_len; r++) Effect(r, ch, FX_VIBRATO, 0x43);
      note_row = -1;
    };
    for (const char* p = sec.melody; *p;) {
      if (*p == ' ') {
        p++;
        continue;
      }
      const char* at = p;
      if (*p == '|') {
        // Each bar line must fall exactly where its bar ends. A note may still ring across it by
        // means of a hold in the next bar.
        if (row != (bar + 1) * bar_rows) return MelodyFault(sec, at, "bar of the wrong length");
        bar++;
        p++;
        continue;
      }
      char kind = *p;
      int degree = 0, semis = 0;
      if (kind >= '1' && kind <= '9') {
        degree = kind - '1';
        p++;
        for (; *p == '#' || *p == 'b' || *p == '\'' || *p == ','; p++)
          semis += *p == '#' ? 1 : *p == 'b' ? -1 : *p == '\'' ? 12 : -12;
      } else if (kind == 'r' || kind == '-') {
        p++;
      } else {
        return MelodyFault(sec, at, "has an unknown sign");
      }
      int len = 0;
      while (*p >= '0' && *p <= '9') len = len * 10 + (*p++ - '0');
      if (len <= 0) return MelodyFault(sec, at, "note without a length");
      if (kind == '-') {
        if (note_row < 0) return MelodyFault(sec, at, "holds no note");
        note_len += len;
      } else if (kind == 'r') {
        finish();
        Off(row, ch);
      } else {
        finish();
        int midi = Midi(base + degree) + semis;
        int in_bar = row % bar_rows;
        int accent = in_bar == 0 ? 4 : in_bar % rpb == 0 ? 2 : 0;
        // One volume step for every three semitones above the centre, and one less for every three
        // below: a note 6 above gains 2.
        accent += (midi - v.centre) / 3;
        Put(row, ch, ins, midi, Volume(v, sec, accent));
        note_row = row;
        note_len = len;
      }
      row += len;
    }
    finish();
    // The last bar has no closing bar line, so the count of lines is one less than the bars.
    if (row != sec.bars * bar_rows || bar != sec.bars - 1)
      return MelodyFault(sec, sec.melody, "does not fill the section");
    return true;
  }

  // Copies the lead's cells `delay` rows later, so the lead must already be written. Echoes that
  // would fall beyond the section are dropped.
  void WriteEcho(int ch, const VoiceSpec& v, const SectionSpec& sec, int lead_ch) {
    // INS_COUNT stands for no instrument of its own; the echo then plays with the lead's.
    int ins = v.ins[0] == INS_COUNT ? 0 : InstrumentFor(v.ins[0], voice_root[ch]);
    int delay = v.param > 0 ? v.param : 3;
    for (int r = rows - 1; r >= 0; r--) {
      const TrackerCell& src = Cell(r, lead_ch);
      if (src.note == NOTE_NONE || r + delay >= rows) continue;
      if (src.note == NOTE_OFF) {
        Off(r + delay, ch);
        continue;
      }
      // The voice's volume acts as a share of 64: a lead note at 48 and an echo at 32 give 24,
      // before the energy is added.
      int vol = src.volume == VOL_NONE ? v.volume : src.volume * v.volume / 64;
      Put(r + delay, ch, ins ? ins : src.instrument, src.note + (v.style ? 12 : 0), vol + (sec.energy - 2) * 2);
    }
  }

  void WriteCounter(int ch, const VoiceSpec& v, const SectionSpec& sec, const std::vector<Span>& spans,
                    AssetRandom& rng) {
    int ins = InstrumentFor(v.ins[0], voice_root[ch]);
    int prev = v.centre;
    int step = v.param > 0 ? v.param : bar_rows;
    for (const Span& sp : spans) {
      for (int r = 0; r < sp.length; r += step) {
        // Wanders up to two semitones from the last note before settling on the nearest chord
        // tone, so the line moves mostly in small intervals.
        int target = prev + (int)rng.Below(5) - 2;
        std::vector<int> avoid;
        int note = ChordNoteNear(target, sp.chord, avoid);
        if (note < v.centre - 7) note += 12;
        if (note > v.centre + 7) note -= 12;
        // A repeated note rings on within a span but is struck again when a new chord starts.
        if (note != prev || r == 0) Put(sp.start + r, ch, ins, note, Volume(v, sec, r == 0 ? 2 : 0));
        prev = note;
      }
    }
  }

  void WriteArp(int ch, const VoiceSpec& v, const SectionSpec& sec, const std::vector<Span>& spans,
                AssetRandom& rng) {
    int ins = InstrumentFor(v.ins[0], voice_root[ch]);
    int step = v.param > 0 ? v.param : 2;
    for (const Span& sp : spans) {
      std::vector<int> tones;
      // Collects the chord tones from low to high in a window leaning above the centre. The index
      // arithmetic below relies on that order.
      for (int m = v.centre - 5; m <= v.centre + 14; m++) {
        int idx = IndexNear(m);
        if (Midi(idx) == m && IsChordTone(idx, sp.chord)) tones.push_back(m);
      }
      if (tones.empty()) continue;
      int n = (int)tones.size();
      for (int r = 0, i = 0; r < sp.length; r += step, i++) {
        int k;
        switch (v.style) {
          case ARP_UPDOWN: {
            // The turning notes are played once: four tones have a period of 6 and run 0, 1, 2, 3,
            // 2, 1. A single tone needs a period of 1 to avoid dividing by zero.
            int period = n > 1 ? 2 * (n - 1) : 1;
            int p = i % period;
            k = p < n ? p : period - p;
            break;
          }
          case ARP_BROKEN: {
            static const int order[] = {0, 2, 1, 3, 2, 4, 1, 3};
            // The modulo keeps the figure within smaller chords: three tones run 0, 2, 1, 0, 2, 1,
            // 1, 0.
            k = order[i % 8] % n;
            break;
          }
          case ARP_RANDOM: k = (int)rng.Below(n); break;
          default: k = i % n; break;
        }
        int accent = (sp.start + r) % bar_rows == 0 ? 6 : (sp.start + r) % rpb == 0 ? 2 : 0;
        Put(sp.start + r, ch, ins, tones[k], Volume(v, sec, accent));
      }
    }
  }

  // Places sparse notes: seven spans in ten get one, a third of those a beat late. Spans of two
  // bars or more have an even chance of a softer note around the middle.
  void WriteBell(int ch, const VoiceSpec& v, const SectionSpec& sec, const std::vector<Span>& spans,
                 AssetRandom& rng) {
    int ins = InstrumentFor(v.ins[0], voice_root[ch]);
    for (const Span& sp : spans) {
      std::vector<int> avoid;
      if (rng.Below(10) < 7) {
        int note = ChordNoteNear(v.centre + (int)rng.Below(7) - 3, sp.chord, avoid);
        Put(sp.start + (rng.Below(3) == 0 ? rpb : 0), ch, ins, note, Volume(v, sec, 0));
      }
      if (sp.length >= 2 * bar_rows && rng.Below(2)) {
        int note = ChordNoteNear(v.centre + 5, sp.chord, avoid);
        Put(sp.start + sp.length / 2 + rpb * (int)rng.Below(2), ch, ins, note, Volume(v, sec, -6));
      }
    }
  }

  // Holds the key note near the centre regardless of the chords and strikes it again every `param`
  // bars, or every four by default.
  void WriteDrone(int ch, const VoiceSpec& v, const SectionSpec& sec) {
    int ins = InstrumentFor(v.ins[0], voice_root[ch]);
    int every = (v.param > 0 ? v.param : 4) * bar_rows;
    int m = spec.key;
    while (m < v.centre - 6) m += 12;
    while (m > v.centre + 6) m -= 12;
    for (int r = 0; r < rows; r += every) Put(r, ch, ins, m, Volume(v, sec, 0));
  }

  void WriteDrums(int ch, const VoiceSpec& v, const SectionSpec& sec) {
    int ins[3];
    for (int j = 0; j < 3; j++) ins[j] = v.ins[j] == INS_COUNT ? 0 : InstrumentFor(v.ins[j], 60);
    int e = sec.energy < 1 ? 1 : sec.energy > 3 ? 3 : sec.energy;
    const char* pat = nullptr;
    // Takes the pattern for the section's energy, or the nearest lower one that exists. Without
    // any, the voice stays silent.
    for (int j = e - 1; j >= 0 && !pat; j--) pat = v.patterns[j];
    if (!pat) return;
    for (int bar = 0; bar < sec.bars; bar++) {
      // The fill replaces the last bar of the section, but not at the lowest energy.
      const char* p = (bar == sec.bars - 1 && v.fill && e >= 2) ? v.fill : pat;
      int len = (int)strlen(p);
      for (int r = 0; r < bar_rows; r++) {
        char c = p[r % len];
        // `1` to `3` are soft hits and `A` to `C` full ones on the same three instruments. Other
        // signs are silence, and so is a hit on an empty instrument slot.
        int j = c >= '1' && c <= '3' ? c - '1' : c >= 'A' && c <= 'C' ? c - 'A' : -1;
        if (j < 0 || !ins[j]) continue;
        int accent = c >= 'A' ? 0 : -10;
        Put(bar * bar_rows + r, ch, ins[j], 60, Volume(v, sec, accent + (int)rng_drum.Below(3)));
      }
    }
  }
  // The seed given here is replaced in WriteSection before each voice is written.
  AssetRandom rng_drum{0x5eed};

  // Writes the voices in channel order, which matters: pads avoid the notes of earlier pads, and
  // an echo needs the lead before it. `previous` is used just to release voices that stop here.
  bool WriteSection(const SectionSpec& sec, const SectionSpec* previous) {
    rows = sec.bars * bar_rows;
    grid.assign((size_t)rows * channels, TrackerCell());
    std::vector<Span> spans = Spans(sec);
    std::vector<std::vector<int>> taken(spans.size());
    int lead_ch = -1;
    for (int ch = 0; ch < spec.voice_count; ch++) {
      const VoiceSpec& v = spec.voices[ch];
      bool on = (sec.layers & (1u << v.role)) != 0;
      bool was_on = previous && (previous->layers & (1u << v.role)) != 0;
      if (v.role == ROLE_LEAD) lead_ch = ch;
      if (!on) {
        // A sustained sample would otherwise ring on into a section where its voice is silent.
        if (was_on && IsSustained(v.ins[0])) Off(0, ch);
        continue;
      }
      // Seeded by the section's name rather than its place in the form, so a repeat comes out the
      // same and its patterns can be shared. The channel is mixed in to give voices of the same
      // role different choices.
      AssetRandom rng(spec.seed * 31u + (uint32_t)sec.name * 977u + (uint32_t)ch * 131u + 1u);
      rng_drum = AssetRandom(spec.seed + (uint32_t)sec.name * 7u + (uint32_t)ch);
      switch (v.role) {
        case ROLE_PAD: WritePad(ch, v, sec, spans, taken, rng); break;
        case ROLE_BASS: WriteBass(ch, v, sec, spans, rng); break;
        case ROLE_LEAD:
          if (sec.melody) WriteWrittenLead(ch, v, sec);
          else WriteLead(ch, v, sec, spans);
          break;
        case ROLE_ECHO:
          if (lead_ch >= 0 && (sec.layers & L_LEAD)) WriteEcho(ch, v, sec, lead_ch);
          break;
        case ROLE_COUNTER: WriteCounter(ch, v, sec, spans, rng); break;
        case ROLE_ARP: WriteArp(ch, v, sec, spans, rng); break;
        case ROLE_BELL: WriteBell(ch, v, sec, spans, rng); break;
        case ROLE_DRONE: WriteDrone(ch, v, sec); break;
        case ROLE_DRUMS: WriteDrums(ch, v, sec); break;
      }
    }
    return !failed;
  }
};

// Ticks per row and beats per minute of the tracker for a musical tempo.
void TrackerTempo(int bpm, int rows_per_beat, int* speed, int* tempo) {
  // In order of preference: the first speed whose tempo fits 40 to 255 wins.
  static const int speeds[] = {6, 8, 4, 12, 3, 5};
  for (int s : speeds) {
    // A tracker plays 24 * tempo / speed rows a minute, solved here for the tempo. At 180 beats of
    // 8 rows, speeds 6 and 8 give 360 and 480, which are too high, and speed 4 gives 240.
    int t = (int)lround(s * bpm * rows_per_beat / 24.0);
    if (t >= 40 && t <= 255) {
      *speed = s;
      *tempo = t;
      return;
    }
  }
  *speed = 6;
  *tempo = 125;
}

// Puts an effect into a free effect slot of a row, from the last channel down: first
// where nothing else happens (MOD carries volumes and note-offs in the effect slot), then
// beside a note, then anywhere.
bool PlaceEffect(TrackerPattern& p, int row, int fx, int param) {
  for (int pass = 0; pass < 3; pass++) {
    for (int ch = p.channels - 1; ch >= 0; ch--) {
      TrackerCell& c = p.At(row, ch);
      if (c.effect != FX_NONE) continue;
      if (pass == 0 && (c.note != NOTE_NONE || c.volume != VOL_NONE)) continue;
      // In the second pass a note-off is still left alone, as its effect slot may be needed for
      // it.
      if (pass == 1 && c.note == NOTE_OFF) continue;
      c.effect = (uint8_t)fx;
      c.param = (uint8_t)param;
      return true;
    }
  }
  return false;
}

}  // namespace

// Prepares voices and instruments, writes each section of the form, cuts it into patterns, places
// the tempo and loop effects and finally merges equal patterns. On a fault it prints a message and
// returns false, and `song` may then be partly filled.
bool ComposeSong(const TrackSpec& spec, TrackerSong* song, double* seconds) {
  Composer comp(spec);
  *song = TrackerSong();
  song->title = spec.title;
  song->channels = comp.channels;
  TrackerTempo(spec.bpm, spec.rows_per_beat, &song->speed, &song->tempo);
  for (int ch = 0; ch < comp.channels; ch++)
    song->channel_pan.push_back(ch < spec.voice_count ? spec.voices[ch].pan : 128);
  for (int ch = 0; ch < spec.voice_count; ch++) {
    const VoiceSpec& v = spec.voices[ch];
    // Has to come before the instruments, which are built from these roots.
    comp.voice_root.push_back(IsDrum(v.ins[0]) ? 60 : comp.RootFor(v.ins[0], v.centre));
  }
  // Instruments in voice order, so their numbers do not depend on the form.
  for (int ch = 0; ch < spec.voice_count; ch++) {
    const VoiceSpec& v = spec.voices[ch];
    for (int j = 0; j < 3; j++) {
      // Voices other than drums play just their first instrument.
      if (j > 0 && v.role != ROLE_DRUMS) break;
      if (v.ins[j] == INS_COUNT) continue;
      int ins = comp.InstrumentFor(v.ins[j], comp.voice_root[ch]);
      comp.instruments[ins - 1].pan = v.pan;
    }
  }
  // Patterns hold whole bars, at most 64 rows and 4 bars: 16 rows to the bar give 4 bars, 24 give
  // 2, and 12 would give 5 but are capped at 4.
  int bars_per_pattern = 64 / comp.bar_rows;
  if (bars_per_pattern > 4) bars_per_pattern = 4;
  if (bars_per_pattern < 1) {
    fprintf(stderr, "assetgen: %s: a bar is longer than a pattern\n", spec.file);
    return false;
  }
  std::vector<TrackerPattern> sequence;
  int form_len = (int)strlen(spec.form);
  // A first section that never comes back is an intro: the piece loops to what follows it.
  bool intro = form_len > 1 && strchr(spec.form + 1, spec.form[0]) == nullptr;
  size_t loop_order = 0;
  long total_rows = 0;
  for (int f = 0; f < form_len; f++) {
    const SectionSpec* sec = nullptr;
    const SectionSpec* prev = nullptr;
    // Wraps around, so the first section is treated as following the last one when the song loops.
    char prev_name = spec.form[(f + form_len - 1) % form_len];
    for (int s = 0; s < spec.section_count; s++) {
      if (spec.sections[s].name == spec.form[f]) sec = &spec.sections[s];
      if (spec.sections[s].name == prev_name) prev = &spec.sections[s];
    }
    if (!sec) {
      fprintf(stderr, "assetgen: %s: form names a missing section '%c'\n", spec.file, spec.form[f]);
      return false;
    }
    if (!comp.WriteSection(*sec, prev)) return false;
    // The loop target is a position in the order list, counted in patterns, not in sections.
    if (intro && f == 1) loop_order = sequence.size();
    for (int bar = 0; bar < sec->bars; bar += bars_per_pattern) {
      int nbars = sec->bars - bar < bars_per_pattern ? sec->bars - bar : bars_per_pattern;
      TrackerPattern p;
      p.channels = comp.channels;
      p.rows = nbars * comp.bar_rows;
      p.cells.assign((size_t)p.rows * p.channels, TrackerCell());
      // Copied out at once, because the next WriteSection clears the grid.
      for (int r = 0; r < p.rows; r++)
        for (int ch = 0; ch < p.channels; ch++) p.At(r, ch) = comp.Cell(bar * comp.bar_rows + r, ch);
      sequence.push_back(p);
      total_rows += p.rows;
    }
  }
  // Tempo at the start (MOD has no header field for it); back to the main section (past
  // the intro) at the end, also as the restart position where the format has one.
  song->restart = (int)loop_order;
  // Placed before equal patterns are merged. In a shared pattern the jump would also fire at its
  // earlier uses and end the song too soon.
  if (!PlaceEffect(sequence.front(), 0, FX_SPEED, song->speed) ||
      !PlaceEffect(sequence.front(), 0, FX_TEMPO, song->tempo) ||
      !PlaceEffect(sequence.back(), sequence.back().rows - 1, FX_JUMP, (int)loop_order)) {
    fprintf(stderr, "assetgen: %s: no free effect slot for tempo or loop\n", spec.file);
    return false;
  }
  for (TrackerPattern& p : sequence) {
    int found = -1;
    for (size_t i = 0; i < song->patterns.size() && found < 0; i++) {
      const TrackerPattern& q = song->patterns[i];
      // A pattern is shared only if its size and every cell match, so one differing note-off is
      // enough to keep two apart.
      if (q.rows == p.rows && q.cells == p.cells) found = (int)i;
    }
    if (found < 0) {
      found = (int)song->patterns.size();
      song->patterns.push_back(p);
    }
    song->order.push_back(found);
  }
  song->instruments = comp.instruments;
  *seconds = total_rows * song->speed * 2.5 / song->tempo;
  return true;
}
