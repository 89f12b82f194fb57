// Writers of MOD, S3M and XM files from a TrackerSong.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "tracker_song.h"

// Serialises a tracker song into the bytes of one of three module formats, appending to a single
// buffer. BuildModule picks the format's builder, which first runs CheckSong and its own size
// limits, then emits header, patterns and samples in the order the format lays them down. Sizes
// and pointers not known in advance are written as zeros and patched later with SetLe16. GridRate
// and NoteRange let a composer ask beforehand which sample rates and notes will fit, using the
// same tuning arithmetic as the builders, so the two sides have to change together.
static const double AMIGA_C2_RATE = 8287.137;  // PAL clock / (2 x period 428)
static const double XM_C4_RATE = 8363.0;

// MOD rounds to 96 steps per octave, the eighths of a semitone its finetune can hold. For example
// 22050 Hz is 135.5 steps above the base rate, rounds to 136 and comes back as about 22124 Hz.
double GridRate(TrackerFormat format, double rate) {
  switch (format) {
    case FORMAT_MOD:
      return AMIGA_C2_RATE * pow(2.0, round(96.0 * log2(rate / AMIGA_C2_RATE)) / 96.0);
    case FORMAT_S3M:
      return round(rate);
    default:
      return rate;
  }
}

// MOD: semitones above C-1 of the note that plays MIDI `root` at the sample's rate,
// split into whole semitones and eighths (the sample's finetune).
static void ModTuning(const TrackerInstrument& ins, int* shift, int* finetune) {
  double eighths = round(96.0 * log2(ins.rate / AMIGA_C2_RATE));
  int e = (int)eighths;
  // Integer division truncates towards zero, so negatives are rounded down by hand to keep the
  // finetune in 0..7. With e = -3, a is -1 and the finetune 5; plain division would give 0 and -3.
  int a = e >= 0 ? e / 8 : -((-e + 7) / 8);
  *finetune = e - 8 * a;       // 0..7
  *shift = 12 + a - ins.root;  // note index = midi + shift
}

// Splits the tuning into the nearest whole semitone and a remainder in 1/128 semitone. A 22050 Hz
// sample with root 60 gives x = 16.78, so the relative note is 17 and the finetune -28. As rel is
// the nearest integer, the remainder stays within -64..64.
static void XmTuning(const TrackerInstrument& ins, int* relnote, int* finetune) {
  double x = 12.0 * log2(ins.rate / XM_C4_RATE) + 60 - ins.root;
  int rel = (int)lround(x);
  int ft = (int)lround((x - rel) * 128.0);
  if (ft > 127) ft = 127;
  if (ft < -128) ft = -128;
  *relnote = rel;
  *finetune = ft;
}

// The limits are the index checks of the builders solved for the MIDI note: 0..35 in the period
// table for MOD, 0..95 for S3M, 1..96 for XM. A 22050 Hz MOD sample with root 60 has shift -31 and
// so plays MIDI 31..66.
void NoteRange(TrackerFormat format, const TrackerInstrument& ins, int* lo, int* hi) {
  if (format == FORMAT_MOD) {
    int shift, ft;
    ModTuning(ins, &shift, &ft);
    *lo = -shift;
    *hi = 35 - shift;
  } else if (format == FORMAT_S3M) {
    *lo = ins.root - 48;
    *hi = ins.root + 47;
  } else {
    *lo = 12;
    *hi = 107;
  }
  // MIDI 0 cannot be used because a cell holds that value for "no note".
  if (*lo < 1) *lo = 1;
  if (*hi > 127) *hi = 127;
}

static void Put8(std::vector<uint8_t>& b, int v) { b.push_back((uint8_t)v); }
static void PutLe16(std::vector<uint8_t>& b, int v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}
static void PutLe32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
}
static void PutBe16(std::vector<uint8_t>& b, int v) {
  b.push_back((uint8_t)(v >> 8));
  b.push_back((uint8_t)v);
}
// Writes exactly n bytes: longer text is cut, shorter text is padded with zeros, and text that
// fills the field gets no terminator.
static void PutText(std::vector<uint8_t>& b, const std::string& s, size_t n) {
  for (size_t i = 0; i < n; i++) b.push_back(i < s.size() ? (uint8_t)s[i] : 0);
}
// Overwrites two bytes already in the buffer, so the placeholder must have been written first.
static void SetLe16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}
// S3M pointers count 16-byte paragraphs, so whatever they point at must begin on a multiple of 16.
static void Align16(std::vector<uint8_t>& b) {
  while (b.size() % 16) b.push_back(0);
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Peaks beyond -1..1 are clipped rather than wrapped: 1.5 scales to about 190 and is stored as
// 127.
static int Sample8(float v) { return Clamp((int)lrintf(v * 127.0f), -128, 127); }
static int Sample16(float v) { return Clamp((int)lrintf(v * 32767.0f), -32768, 32767); }

// Checks shared by every format; the song's patterns must be whole and every order valid.
static bool CheckSong(const TrackerSong& song, int max_rows, const char* what) {
  for (const TrackerPattern& p : song.patterns) {
    // The builders index cells through At without a bounds check, so the cell count has to match
    // rows times channels exactly.
    if (p.channels != song.channels || p.rows < 1 || p.rows > max_rows ||
        p.cells.size() != (size_t)p.rows * p.channels) {
      fprintf(stderr, "assetgen: %s: malformed pattern in \"%s\"\n", what, song.title.c_str());
      return false;
    }
  }
  for (int o : song.order) {
    if (o < 0 || o >= (int)song.patterns.size()) {
      fprintf(stderr, "assetgen: %s: order names a missing pattern\n", what);
      return false;
    }
  }
  if (song.order.empty()) {
    fprintf(stderr, "assetgen: %s: empty order list\n", what);
    return false;
  }
  if (song.restart < 0 || song.restart >= (int)song.order.size()) {
    fprintf(stderr, "assetgen: %s: restart position past the order list\n", what);
    return false;
  }
  for (const TrackerInstrument& ins : song.instruments) {
    if (ins.loop_length > 0 && ins.loop_start + ins.loop_length > (int)ins.pcm.size()) {
      fprintf(stderr, "assetgen: %s: loop past the end of %s\n", what, ins.name.c_str());
      return false;
    }
  }
  return true;
}

// Always returns false, so a builder can report and give up in one statement. Builders also come
// here when a note's instrument number is not in the song.
static bool NoteError(const TrackerSong& song, int pat, int row, int ch, int note) {
  fprintf(stderr, "assetgen: \"%s\": note %d out of range (pattern %d row %d channel %d)\n",
          song.title.c_str(), note, pat, row, ch);
  return false;
}

// ---- MOD ----------------------------------------------------------------------------

static const int amiga_periods[36] = {
  856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
  428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
  214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Shared by the MOD and XM writers. Command 0xF means speed below 32 and tempo from 32 up, so the
// two clamps keep one from turning into the other. Arpeggio is command 0, which makes a result of
// 0 with a nonzero parameter a real effect; callers must test both values.
static void ModEffect(const TrackerCell& c, int* fx, int* param) {
  *fx = 0;
  *param = 0;
  switch (c.effect) {
    case FX_SPEED: *fx = 0xF; *param = Clamp(c.param, 1, 31); break;
    case FX_TEMPO: *fx = 0xF; *param = Clamp(c.param, 32, 255); break;
    case FX_JUMP: *fx = 0xB; *param = c.param; break;
    case FX_VIBRATO: *fx = 0x4; *param = c.param; break;
    case FX_VOLSLIDE: *fx = 0xA; *param = c.param; break;
    case FX_PORTA: *fx = 0x3; *param = c.param; break;
    case FX_ARPEGGIO: *fx = 0x0; *param = c.param; break;
    case FX_NOTE_CUT: *fx = 0xE; *param = 0xC0 | (c.param & 15); break;
    case FX_NOTE_DELAY: *fx = 0xE; *param = 0xD0 | (c.param & 15); break;
    default: break;
  }
}

static bool BuildMod(const TrackerSong& song, std::vector<uint8_t>& b) {
  if (!CheckSong(song, 64, "MOD")) return false;
  if (song.channels != 4 || song.instruments.size() > 31 || song.patterns.size() > 64 ||
      song.order.size() > 128) {
    fprintf(stderr, "assetgen: MOD \"%s\" exceeds 4 channels, 31 samples, 64 patterns or 128 orders\n",
            song.title.c_str());
    return false;
  }
  PutText(b, song.title, 20);
  std::vector<int> shift(song.instruments.size()), words(song.instruments.size());
  // The header has room for exactly 31 samples, so unused slots are written too.
  for (size_t i = 0; i < 31; i++) {
    if (i >= song.instruments.size()) {
      PutText(b, "", 22);
      PutBe16(b, 0);
      Put8(b, 0);
      Put8(b, 0);
      PutBe16(b, 0);
      PutBe16(b, 1);
      continue;
    }
    const TrackerInstrument& ins = song.instruments[i];
    int ft;
    ModTuning(ins, &shift[i], &ft);
    // MOD counts sample lengths in 16-bit words, rounded up: 5 samples become 3 words, and the
    // data loop at the end pads the sixth byte with zero.
    words[i] = (int)(ins.pcm.size() + 1) / 2;
    if (words[i] > 65535 || (ins.loop_length && (ins.loop_start % 2 || ins.loop_length % 2))) {
      fprintf(stderr, "assetgen: MOD sample %s too long or its loop not word-aligned\n",
              ins.name.c_str());
      return false;
    }
    PutText(b, ins.name, 22);
    PutBe16(b, words[i]);
    Put8(b, ft & 15);
    Put8(b, Clamp(ins.volume, 0, 64));
    PutBe16(b, ins.loop_length ? ins.loop_start / 2 : 0);
    // A loop length of one word is the MOD convention for a sample that does not loop.
    PutBe16(b, ins.loop_length ? ins.loop_length / 2 : 1);
  }
  Put8(b, (int)song.order.size());
  Put8(b, 127);
  for (size_t i = 0; i < 128; i++) Put8(b, i < song.order.size() ? song.order[i] : 0);
  b.insert(b.end(), {'M', '.', 'K', '.'});
  for (size_t p = 0; p < song.patterns.size(); p++) {
    const TrackerPattern& pat = song.patterns[p];
    // A MOD pattern is always 64 rows. A 48-row one gets a break command on row 47, and rows 48 to
    // 63 are filled with empty cells.
    for (int row = 0; row < 64; row++) {
      bool need_break = pat.rows < 64 && row == pat.rows - 1;
      for (int ch = 0; ch < 4; ch++) {
        TrackerCell c = row < pat.rows ? pat.At(row, ch) : TrackerCell();
        int period = 0, smp = 0, fx, param;
        ModEffect(c, &fx, &param);
        // A cell has a single effect column that four things compete for, in this order: the
        // cell's own effect, a note-off, a volume, the pattern break. A volume beside an effect is
        // therefore dropped.
        bool fx_free = fx == 0 && param == 0;
        if (c.note == NOTE_OFF) {
          if (fx_free) {
            fx = 0xC;  // volume 0 stops the note; an effect on the same row wins
            param = 0;
            fx_free = false;
          }
        } else if (c.note != NOTE_NONE) {
          if (c.instrument < 1 || c.instrument > (int)song.instruments.size())
            return NoteError(song, (int)p, row, ch, c.note);
          // With root 60 at 22050 Hz the shift is -31, so MIDI 60 becomes index 29, period 160.
          int q = c.note + shift[c.instrument - 1];
          if (q < 0 || q > 35) return NoteError(song, (int)p, row, ch, c.note);
          period = amiga_periods[q];
          smp = c.instrument;
        }
        if (c.volume != VOL_NONE && fx_free) {
          fx = 0xC;
          param = Clamp(c.volume, 0, 64);
          fx_free = false;
        }
        if (need_break && fx_free) {
          fx = 0xD;  // short pattern: break to the next order
          param = 0;
          need_break = false;
        }
        // The sample number is split over two bytes around the 12-bit period. Sample 17, period
        // 428, volume 64 is packed as 11 AC 1C 40 in hex.
        Put8(b, (smp & 0xF0) | (period >> 8));
        Put8(b, period & 0xFF);
        Put8(b, ((smp & 0x0F) << 4) | fx);
        Put8(b, param);
      }
      // Without the break the padding rows would play as silence, so a last row whose four effect
      // columns are all taken fails the build.
      if (need_break) {
        fprintf(stderr, "assetgen: MOD \"%s\": no free effect for a pattern break\n",
                song.title.c_str());
        return false;
      }
    }
  }
  for (size_t i = 0; i < song.instruments.size(); i++) {
    const std::vector<float>& pcm = song.instruments[i].pcm;
    for (int j = 0; j < words[i] * 2; j++) Put8(b, j < (int)pcm.size() ? Sample8(pcm[j]) : 0);
  }
  return true;
}

// ---- S3M ----------------------------------------------------------------------------

static void S3mEffect(const TrackerCell& c, int* fx, int* param) {
  *fx = 0;
  *param = 0;
  switch (c.effect) {
    case FX_SPEED: *fx = 'A' - '@'; *param = Clamp(c.param, 1, 255); break;
    case FX_TEMPO: *fx = 'T' - '@'; *param = Clamp(c.param, 33, 255); break;
    case FX_JUMP: *fx = 'B' - '@'; *param = c.param; break;
    case FX_VIBRATO: *fx = 'H' - '@'; *param = c.param; break;
    case FX_VOLSLIDE: *fx = 'D' - '@'; *param = c.param; break;
    case FX_PORTA: *fx = 'G' - '@'; *param = c.param; break;
    case FX_ARPEGGIO: *fx = c.param ? 'J' - '@' : 0; *param = c.param; break;
    case FX_NOTE_CUT: *fx = 'S' - '@'; *param = 0xC0 | (c.param & 15); break;
    case FX_NOTE_DELAY: *fx = 'S' - '@'; *param = 0xD0 | (c.param & 15); break;
    default: break;
  }
}

static bool BuildS3m(const TrackerSong& song, std::vector<uint8_t>& b) {
  if (!CheckSong(song, 64, "S3M")) return false;
  int nins = (int)song.instruments.size(), npat = (int)song.patterns.size();
  if (song.channels > 16 || nins > 99 || npat > 100 || song.order.size() > 254) {
    fprintf(stderr, "assetgen: S3M \"%s\" exceeds 16 channels, 99 samples or 100 patterns\n",
            song.title.c_str());
    return false;
  }
  std::vector<int> orders(song.order.begin(), song.order.end());
  // 255 marks the end of the song, and a second one evens out the count: 7 orders are stored as 8
  // entries, 8 orders as 10.
  orders.push_back(255);
  if (orders.size() % 2) orders.push_back(255);
  PutText(b, song.title, 28);
  Put8(b, 0x1A);
  Put8(b, 16);
  PutLe16(b, 0);
  PutLe16(b, (int)orders.size());
  PutLe16(b, nins);
  PutLe16(b, npat);
  PutLe16(b, 0);       // flags
  PutLe16(b, 0x1320);  // made as by Scream Tracker 3.20
  PutLe16(b, 2);       // unsigned samples
  b.insert(b.end(), {'S', 'C', 'R', 'M'});
  Put8(b, 64);  // global volume
  Put8(b, song.speed);
  Put8(b, song.tempo);
  Put8(b, 0x80 | 0x30);  // stereo, master volume 48
  Put8(b, 0);
  Put8(b, 0xFC);  // the pan table follows
  for (int i = 0; i < 8; i++) Put8(b, 0);
  PutLe16(b, 0);
  // Channel settings 0 to 7 are left voices and 8 to 15 right ones. Each side overflows into the
  // other when full, which always finds a slot since there are at most 16 channels. Pans of 64,
  // 192 and 128 get settings 0, 8 and 9.
  int left = 0, right = 8;
  for (int ch = 0; ch < 32; ch++) {
    if (ch >= song.channels) {
      Put8(b, 255);
      continue;
    }
    int pan = ch < (int)song.channel_pan.size() ? song.channel_pan[ch] : 128;
    if ((pan < 128 && left < 8) || right >= 16) Put8(b, left++);
    else Put8(b, right++);
  }
  for (int o : orders) Put8(b, o);
  // Remember where the two pointer tables start; their entries are filled in once each header and
  // pattern has a position.
  size_t ins_ptrs = b.size();
  for (int i = 0; i < nins; i++) PutLe16(b, 0);
  size_t pat_ptrs = b.size();
  for (int i = 0; i < npat; i++) PutLe16(b, 0);
  for (int ch = 0; ch < 32; ch++) {
    int pan = ch < (int)song.channel_pan.size() ? song.channel_pan[ch] : 128;
    // Scales the pan to four bits (0, 128 and 255 become 0, 7 and 15); bit 0x20 marks the entry as
    // set.
    Put8(b, 0x20 | Clamp(pan * 15 / 255, 0, 15));
  }
  Align16(b);
  std::vector<size_t> ins_at(nins);
  // Each header is exactly 80 bytes, five paragraphs, so one alignment before the loop keeps them
  // all aligned. Changing a field's size would break the pointers.
  for (int i = 0; i < nins; i++) {
    const TrackerInstrument& ins = song.instruments[i];
    SetLe16(b, ins_ptrs + 2 * i, (int)(b.size() / 16));
    ins_at[i] = b.size();
    Put8(b, 1);  // sampled instrument
    PutText(b, "", 12);
    Put8(b, 0);  // data pointer, filled below
    PutLe16(b, 0);
    PutLe32(b, (uint32_t)ins.pcm.size());
    PutLe32(b, ins.loop_length ? (uint32_t)ins.loop_start : 0);
    // S3M stores the loop's end, not its length: start 100 and length 50 give 150.
    PutLe32(b, ins.loop_length ? (uint32_t)(ins.loop_start + ins.loop_length) : 0);
    Put8(b, Clamp(ins.volume, 0, 64));
    Put8(b, 0);
    Put8(b, 0);
    Put8(b, ins.loop_length ? 1 : 0);
    PutLe32(b, (uint32_t)lround(ins.rate));
    for (int k = 0; k < 12; k++) Put8(b, 0);
    PutText(b, ins.name, 28);
    b.insert(b.end(), {'S', 'C', 'R', 'S'});
  }
  for (int p = 0; p < npat; p++) {
    const TrackerPattern& pat = song.patterns[p];
    Align16(b);
    SetLe16(b, pat_ptrs + 2 * p, (int)(b.size() / 16));
    // Taken before the length word because an S3M pattern's length counts its own two bytes.
    size_t start = b.size();
    PutLe16(b, 0);
    for (int row = 0; row < 64; row++) {
      bool need_break = pat.rows < 64 && row == pat.rows - 1;
      for (int ch = 0; ch < song.channels; ch++) {
        TrackerCell c = row < pat.rows ? pat.At(row, ch) : TrackerCell();
        int fx, param;
        S3mEffect(c, &fx, &param);
        if (need_break && fx == 0) {
          fx = 'C' - '@';
          param = 0;
          need_break = false;
        }
        int note = -1;
        if (c.note == NOTE_OFF) {
          note = 254;
        } else if (c.note != NOTE_NONE) {
          if (c.instrument < 1 || c.instrument > nins) return NoteError(song, p, row, ch, c.note);
          // The root note lands on index 48, octave 4, the pitch at which the header's rate
          // applies. The byte holds the octave in the high nibble and the semitone in the low one,
          // so index 59 becomes 0x4B.
          int q = c.note + 48 - song.instruments[c.instrument - 1].root;
          if (q < 0 || q > 95) return NoteError(song, p, row, ch, c.note);
          note = ((q / 12) << 4) | (q % 12);
        }
        // The low bits name the channel and the high bits say which fields follow. Empty cells
        // must be skipped: for channel 0 a bare byte would be zero, which ends the row.
        int what = ch;
        if (note >= 0) what |= 0x20;
        if (c.volume != VOL_NONE) what |= 0x40;
        if (fx) what |= 0x80;
        if (what == ch) continue;
        Put8(b, what);
        if (what & 0x20) {
          Put8(b, note);
          Put8(b, c.note == NOTE_OFF ? 0 : c.instrument);
        }
        if (what & 0x40) Put8(b, Clamp(c.volume, 0, 64));
        if (what & 0x80) {
          Put8(b, fx);
          Put8(b, param);
        }
      }
      if (need_break) {
        Put8(b, 0x80 | 0);
        Put8(b, 'C' - '@');
        Put8(b, 0);
      }
      Put8(b, 0);
    }
    SetLe16(b, start, (int)(b.size() - start));
  }
  for (int i = 0; i < nins; i++) {
    Align16(b);
    // The data pointer is a 24-bit paragraph number with its high byte stored first, apart from
    // the low word. Offset 0x123450 is paragraph 0x12345, written as 0x01 and then 0x2345.
    size_t para = b.size() / 16;
    b[ins_at[i] + 13] = (uint8_t)(para >> 16);
    SetLe16(b, ins_at[i] + 14, (int)(para & 0xFFFF));
    // Adding 128 gives the unsigned samples the file header declares, with silence at 128.
    for (float v : song.instruments[i].pcm) Put8(b, Sample8(v) + 128);
  }
  return true;
}

// ---- XM -----------------------------------------------------------------------------

// XM patterns take the MOD effect numbers.

static bool BuildXm(const TrackerSong& song, std::vector<uint8_t>& b) {
  if (!CheckSong(song, 256, "XM")) return false;
  int nins = (int)song.instruments.size(), npat = (int)song.patterns.size();
  if (song.channels < 2 || song.channels > 32 || song.channels % 2 || nins > 128 ||
      npat > 256 || song.order.size() > 256) {
    fprintf(stderr, "assetgen: XM \"%s\" needs an even 2..32 channels, <= 128 instruments\n",
            song.title.c_str());
    return false;
  }
  const char* id = "Extended Module: ";
  b.insert(b.end(), id, id + 17);
  PutText(b, song.title, 20);
  Put8(b, 0x1A);
  PutText(b, "vantorel assetgen", 20);
  PutLe16(b, 0x0104);
  // Header size counted from this field on: 4 bytes for itself, 16 for the eight words below and
  // 256 for the order table.
  PutLe32(b, 276);
  PutLe16(b, (int)song.order.size());
  PutLe16(b, song.restart);  // restart position
  PutLe16(b, song.channels);
  PutLe16(b, npat);
  PutLe16(b, nins);
  PutLe16(b, 1);  // linear frequencies
  PutLe16(b, song.speed);
  PutLe16(b, song.tempo);
  for (size_t i = 0; i < 256; i++) Put8(b, i < song.order.size() ? song.order[i] : 0);
  for (int p = 0; p < npat; p++) {
    const TrackerPattern& pat = song.patterns[p];
    PutLe32(b, 9);
    Put8(b, 0);
    PutLe16(b, pat.rows);
    size_t size_at = b.size();
    PutLe16(b, 0);
    // Taken after the size word, since XM counts only the packed cells and not the 9-byte pattern
    // header.
    size_t start = b.size();
    for (int row = 0; row < pat.rows; row++) {
      for (int ch = 0; ch < song.channels; ch++) {
        const TrackerCell& c = pat.At(row, ch);
        int fx, param;
        ModEffect(c, &fx, &param);
        int note = 0;
        if (c.note == NOTE_OFF) {
          note = 97;
        } else if (c.note != NOTE_NONE) {
          if (c.instrument < 1 || c.instrument > nins) return NoteError(song, p, row, ch, c.note);
          // XM numbers notes from 1, so MIDI 60 becomes 49, its C-4; 97 is the key-off.
          note = c.note - 11;
          if (note < 1 || note > 96) return NoteError(song, p, row, ch, c.note);
        }
        // The top bit marks a packed cell and the low five bits tell which fields follow, so an
        // empty cell is the single byte 0x80. Note 60 on instrument 3 at volume 64 is 0x87, 49, 3,
        // 0x50. An arpeggio sets only the parameter bit, as its command number is 0.
        int flags = 0x80;
        if (note) flags |= 1;
        if (note && note != 97 && c.instrument) flags |= 2;
        if (c.volume != VOL_NONE) flags |= 4;
        if (fx) flags |= 8;
        if (param) flags |= 16;
        Put8(b, flags);
        if (flags & 1) Put8(b, note);
        if (flags & 2) Put8(b, c.instrument);
        if (flags & 4) Put8(b, 0x10 + Clamp(c.volume, 0, 64));
        if (flags & 8) Put8(b, fx);
        if (flags & 16) Put8(b, param);
      }
    }
    // The size field has 16 bits. The largest pattern, 256 rows of 32 channels at 6 bytes a cell,
    // takes 49152 bytes.
    if (b.size() - start > 65535) {
      fprintf(stderr, "assetgen: XM pattern too large\n");
      return false;
    }
    SetLe16(b, size_at, (int)(b.size() - start));
  }
  for (int i = 0; i < nins; i++) {
    const TrackerInstrument& ins = song.instruments[i];
    // Both header sizes must match what is written: 263 bytes up to the reserved block, then 40
    // for the sample header.
    PutLe32(b, 263);
    PutText(b, ins.name, 22);
    Put8(b, 0);
    PutLe16(b, 1);
    PutLe32(b, 40);
    for (int k = 0; k < 96; k++) Put8(b, 0);   // every key plays sample 0
    for (int k = 0; k < 96; k++) Put8(b, 0);   // no envelopes
    for (int k = 0; k < 16; k++) Put8(b, 0);   // envelope counts, vibrato, fade-out
    for (int k = 0; k < 22; k++) Put8(b, 0);   // reserved
    int rel, ft;
    XmTuning(ins, &rel, &ft);
    // XM gives length and loop in bytes, hence twice the count of 16-bit samples.
    PutLe32(b, (uint32_t)ins.pcm.size() * 2);
    PutLe32(b, ins.loop_length ? (uint32_t)ins.loop_start * 2 : 0);
    PutLe32(b, ins.loop_length ? (uint32_t)ins.loop_length * 2 : 0);
    Put8(b, Clamp(ins.volume, 0, 64));
    Put8(b, (uint8_t)(int8_t)ft);
    Put8(b, (ins.loop_length ? 1 : 0) | 0x10);  // 16-bit
    Put8(b, Clamp(ins.pan, 0, 255));
    Put8(b, (uint8_t)(int8_t)rel);
    Put8(b, 0);
    PutText(b, ins.name, 22);
    // Samples are stored as differences from the one before, starting from 0 for each instrument.
    // Values 100, 250, 50 are written as 100, 150 and 0xFF38; the wrap to 16 bits is undone when
    // the reader adds them up in 16 bits.
    int prev = 0;
    for (float v : ins.pcm) {
      int s = Sample16(v);
      PutLe16(b, (s - prev) & 0xFFFF);
      prev = s;
    }
  }
  return true;
}

// Any earlier contents of out are discarded. A build that fails midway leaves the bytes written so
// far in it, so use the buffer only when the result is true.
bool BuildModule(TrackerFormat format, const TrackerSong& song, std::vector<uint8_t>* out) {
  out->clear();
  switch (format) {
    case FORMAT_MOD: return BuildMod(song, *out);
    case FORMAT_S3M: return BuildS3m(song, *out);
    default: return BuildXm(song, *out);
  }
}
