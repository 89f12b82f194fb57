// The thirteen pieces of dat/m. Each is described by its own meter, tempo, scale,
// progressions, form and band; the composer (music_compose.cpp) writes the notes.
#include <stdio.h>

#include "assetgen.h"
#include "music_compose.h"

#define N INS_COUNT  // no instrument
#define NOPAT {nullptr, nullptr, nullptr}, nullptr
#define COUNT(a) (int)(sizeof(a) / sizeof((a)[0]))

// ---- 0 ICEFRONT.S3M: the upper halls. Cold, open, glassy: lydian, open fifths. -------
static const VoiceSpec ice_voices[] = {
  {ROLE_PAD, {INS_PAD_GLASS, N, N}, 60, 34, 64, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_GLASS, N, N}, 67, 30, 192, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_BASS, {INS_BASS_SUB, N, N}, 40, 44, 128, BASS_HOLD, 0, NOPAT},
  {ROLE_LEAD, {INS_LEAD_FLUTE, N, N}, 76, 40, 100, MELODY_SPARSE, 0, NOPAT},
  {ROLE_ECHO, {INS_LEAD_FLUTE, N, N}, 76, 22, 210, 0, 6, NOPAT},
  {ROLE_BELL, {INS_GLOCK, N, N}, 84, 30, 160, 0, 0, NOPAT},
  {ROLE_ARP, {INS_MUSICBOX, N, N}, 72, 24, 90, ARP_UPDOWN, 4, NOPAT},
  {ROLE_DRUMS, {INS_RIM, INS_SHAKER, INS_CRASH}, 60, 30, 140, 0, 0,
   {"..2...2...2...2.", "1.2...2.1.2...2.", "1.2.2.2.1.2.2.22"}, "1.2.2.2.1.1.1.1."},
};
// The flute's tune: a question that stops on the raised fourth's chord, its answer
// coming home; a second verse that climbs to the high tonic; a middle eight that rises
// over the minor chords and hangs on the dominant.
static const char ice_a[] =
  "5,4 14 24 34 | 58 34 24 | 46 32 24 14 | 212 r4 |"
  "5,4 14 24 34 | 68 54 34 | 24 32 22 7,4 24 | 112 r4";
static const char ice_a2[] =
  "5,4 12 22 34 54 | 64 54 34 24 | 48 54 44 | 34 28 r4 |"
  "5,4 14 34 54 | 88 74 64 | 54 34 24 7,4 | 116";
static const char ice_b[] =
  "36 52 68 | 54 34 18 | 46 52 68 | 44 24 7,8 |"
  "66 82 98 | 84 64 48 | 54 64 54 24 | 512 r4";
static const char ice_b2[] =
  "34 54 68 | 52 62 54 38 | 44 54 68 | 54 44 28 |"
  "66 82 98 | 86 62 48 | 54 34 24 5,4 | 112 r4";
static const SectionSpec ice_sections[] = {
  {'I', "12 5s", 4, 2, L_PAD | L_BELL | L_BASS | L_DRUMS | L_ARP, 0, 3, nullptr},
  {'A', "1 2 6 5", 8, 2, L_PAD | L_BASS | L_LEAD | L_ECHO | L_BELL | L_DRUMS, 1, 1, ice_a},
  {'D', "1 2 6 5", 8, 2, L_PAD | L_BASS | L_LEAD | L_ECHO | L_BELL | L_DRUMS, 1, 2, ice_a2},
  {'B', "6 7 2 5s", 8, 2, L_ALL, 2, 2, ice_b},
  {'E', "6 7 2 5s", 8, 2, L_ALL, 2, 3, ice_b2},
  {'C', "1 2", 8, 4, L_PAD | L_ARP | L_BELL | L_BASS, 3, 1, nullptr},
};

// ---- 1 cavern.xm: the middle caves. Rolling 6/8, dorian, marimba and its echoes. -----
static const VoiceSpec cavern_voices[] = {
  {ROLE_DRUMS, {INS_TOM, INS_SHAKER, INS_RIM}, 60, 42, 128, 0, 0,
   {"A.....2..2..", "A..2.2B..2.2", "A.22.2B.22.1"}, "A.1.1.1.1.11"},
  {ROLE_BASS, {INS_BASS_PLUCK, N, N}, 38, 56, 128, BASS_RIFF, 0,
   {"1.....5..8..", nullptr, nullptr}, nullptr},
  {ROLE_PAD, {INS_PAD_WARM, N, N}, 57, 38, 80, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_WARM, N, N}, 62, 35, 176, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_LEAD, {INS_MARIMBA, N, N}, 69, 56, 110, MELODY_LYRICAL, 0, NOPAT},
  {ROLE_ECHO, {INS_MARIMBA, N, N}, 69, 38, 40, 0, 3, NOPAT},
  {ROLE_ECHO, {INS_MARIMBA, N, N}, 69, 24, 220, 0, 6, NOPAT},
  {ROLE_ARP, {INS_PLUCK, N, N}, 64, 30, 150, ARP_BROKEN, 2, NOPAT},
  {ROLE_COUNTER, {INS_STRINGS, N, N}, 57, 32, 100, 0, 12, NOPAT},
  {ROLE_BELL, {INS_BELL, N, N}, 81, 27, 200, 0, 0, NOPAT},
};
// The marimba's tune rolls in eighths: a phrase that turns on the major fourth and one
// that answers it down to the tonic; the second verse reaches the high D; the middle
// eight sings longer notes over the relative major.
static const char cavern_a[] =
  "52 62 52 34 22 | 16 5,2 6,2 7,2 | 12 22 42 64 52 | 48 r4 |"
  "52 62 52 34 22 | 12 32 52 86 | 72 62 52 34 22 | 26 16";
static const char cavern_a2[] =
  "52 62 82 74 52 | 62 52 32 16 | 12 22 42 62 82 62 | 56 46 |"
  "52 62 82 94 82 | 72 62 52 36 | 42 32 22 7,4 22 | 112";
static const char cavern_b[] =
  "84 72 56 | 36 56 | 74 92 86 | 76 56 |"
  "64 82 96 | 84 62 46 | 54 72 96 | 82 72 62 56";
static const char cavern_b2[] =
  "84 72 54 62 | 52 34 16 | 74 92 84 72 | 56 36 |"
  "64 82 94 82 | 62 52 42 66 | 54 32 26 | 112";
static const SectionSpec cavern_sections[] = {
  {'I', "1 4", 4, 2, L_PAD | L_ARP | L_BELL | L_DRUMS | L_BASS, 0, 3, nullptr},
  {'A', "1 4 1 7", 8, 2, L_DRUMS | L_BASS | L_PAD | L_LEAD | L_ECHO | L_ARP, 1, 2, cavern_a},
  {'D', "1 4 1 7", 8, 2, L_DRUMS | L_BASS | L_PAD | L_LEAD | L_ECHO | L_ARP, 1, 2, cavern_a2},
  {'B', "3 7 4 5", 8, 2, L_ALL, 2, 3, cavern_b},
  {'E', "3 7 4 5", 8, 2, L_ALL, 2, 3, cavern_b2},
  {'C', "2 5 1 4", 8, 2, L_PAD | L_COUNTER | L_BELL | L_BASS | L_DRUMS, 3, 1, nullptr},
};

// ---- 2 cave.xm: deeper. Half-time 4/4, minor pentatonic stacked in fourths, a hollow
// drone, a slow low flute and timpani.
static const VoiceSpec cave_voices[] = {
  {ROLE_DRONE, {INS_DRONE_HOLLOW, N, N}, 45, 36, 128, 0, 4, NOPAT},
  {ROLE_BASS, {INS_BASS_SUB, N, N}, 33, 44, 128, BASS_ROOT_FIFTH, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_DARK, N, N}, 57, 30, 70, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_DARK, N, N}, 64, 26, 186, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_LEAD, {INS_LEAD_FLUTE, N, N}, 64, 44, 120, MELODY_SPARSE, 0, NOPAT},
  {ROLE_ECHO, {INS_LEAD_FLUTE, N, N}, 64, 20, 200, 0, 8, NOPAT},
  {ROLE_DRUMS, {INS_TIMPANI, INS_TOM, INS_HAT}, 60, 36, 128, 0, 0,
   {"A...............", "A.......2.....2.", "A.3.2.3.A.3.2.3."}, "A...2...2.2.2222"},
  {ROLE_BELL, {INS_BELL, N, N}, 76, 18, 90, 0, 0, NOPAT},
};
// A low flute line that climbs a step at a time and falls back to the tonic; sung again
// an octave of ambition higher; the second part leans on the seventh and ends open.
static const char cave_a[] =
  "18 24 34 | 412 32 22 | 44 54 68 | 512 r4 |"
  "66 52 48 | 38 24 34 | 24 14 5,8 | 116";
static const char cave_a2[] =
  "14 24 34 44 | 612 52 42 | 44 54 78 | 612 r4 |"
  "86 72 68 | 54 44 38 | 24 32 22 18 | 112 r4";
static const char cave_b[] =
  "68 74 64 | 512 44 | 54 64 88 | 712 r4 |"
  "66 52 48 | 54 64 48 | 34 24 18 | 212 r4";
static const SectionSpec cave_sections[] = {
  {'I', "1 4", 4, 2, L_DRONE | L_PAD | L_BELL | L_BASS | L_DRUMS, 0, 2, nullptr},
  {'A', "1 4 3 5", 8, 2, L_DRONE | L_BASS | L_PAD | L_LEAD | L_ECHO | L_DRUMS, 1, 1, cave_a},
  {'D', "1 4 3 5", 8, 2, L_DRONE | L_BASS | L_PAD | L_LEAD | L_ECHO | L_DRUMS, 1, 2, cave_a2},
  {'B', "1 5 4 2", 8, 2, L_ALL, 2, 2, cave_b},
  {'C', "4 1 3 5", 8, 2, L_DRONE | L_PAD | L_BELL | L_DRUMS | L_BASS, 3, 3, nullptr},
};

// ---- 3 cave06.s3m: the depths. 5/4 at a crawl, locrian, swelling clusters, a
// heartbeat and struck metal.
static const VoiceSpec deep_voices[] = {
  {ROLE_DRONE, {INS_PAD_DARK, N, N}, 37, 40, 128, 0, 3, NOPAT},
  {ROLE_BASS, {INS_BASS_GRIT, N, N}, 37, 38, 128, BASS_HOLD, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_DARK, N, N}, 52, 34, 60, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_STRINGS, N, N}, 55, 28, 196, PAD_SWELL, 0, NOPAT},
  {ROLE_LEAD, {INS_PAD_CHOIR, N, N}, 61, 38, 128, MELODY_SPARSE, 0, NOPAT},
  {ROLE_DRUMS, {INS_HEART, INS_METAL, INS_GONG}, 60, 40, 128, 0, 0,
   {"A...................", "A.........2.........", "A.......1.A.....2..."}, "A...A...A...A.2.2.2."},
  {ROLE_BELL, {INS_BELL, N, N}, 64, 20, 170, 0, 0, NOPAT},
  {ROLE_COUNTER, {INS_STRINGS, N, N}, 44, 26, 80, 0, 20, NOPAT},
};
// The choir's lament: three slow bars up to the flat second's chord and a long held
// step down; again reaching the high C#; the middle part rises over the major chords of
// the mode and sinks back to its diminished tonic.
static const char deep_a[] =
  "18 24 38 | 48 34 28 | 34 58 44 34 | 216 r4 | 18 34 58 | 68 54 44 24";
static const char deep_a2[] =
  "14 24 312 | 48 64 58 | 88 74 68 | 516 r4 | 64 54 312 | 28 112";
static const char deep_b[] =
  "68 84 68 | 48 64 88 | 712 64 44 | 512 38 | 64 74 812 | 68 44 28";
static const SectionSpec deep_sections[] = {
  {'I', "1", 3, 3, L_DRONE | L_DRUMS | L_PAD | L_BASS | L_BELL, 0, 3, nullptr},
  {'A', "1 2 1 5", 6, 1, L_DRONE | L_BASS | L_PAD | L_DRUMS | L_LEAD, 1, 2, deep_a},
  {'D', "1 2 1 5", 6, 1, L_DRONE | L_BASS | L_PAD | L_DRUMS | L_LEAD, 1, 2, deep_a2},
  {'B', "6 2 7 1", 6, 1, L_ALL, 2, 2, deep_b},
  {'C', "1 5", 6, 3, L_DRONE | L_PAD | L_COUNTER | L_BELL | L_DRUMS, 3, 3, nullptr},
};

// ---- 4 Wood.s3m: artifact rooms. A still, strange waltz in the whole-tone scale:
// music box, glockenspiel and choir, no drums.
static const VoiceSpec wood_voices[] = {
  {ROLE_PAD, {INS_PAD_CHOIR, N, N}, 60, 31, 90, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_GLASS, N, N}, 65, 29, 170, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_ARP, {INS_MUSICBOX, N, N}, 72, 39, 128, ARP_UPDOWN, 2, NOPAT},
  {ROLE_LEAD, {INS_GLOCK, N, N}, 79, 44, 100, MELODY_SPARSE, 0, NOPAT},
  {ROLE_ECHO, {INS_GLOCK, N, N}, 79, 21, 220, 1, 4, NOPAT},
  {ROLE_BASS, {INS_BASS_SUB, N, N}, 41, 39, 128, BASS_HOLD, 0, NOPAT},
};
static const SectionSpec wood_sections[] = {
  {'A', "1 2", 8, 2, L_PAD | L_ARP | L_BASS, 0, 1, nullptr},
  {'B', "4 3 2 1", 8, 2, L_ALL, 1, 2, nullptr},
  {'C', "1 4", 8, 4, L_PAD | L_ARP | L_LEAD | L_ECHO, 2, 1, nullptr},
};

// ---- 5 tovra_knarkloader_final.xm: the title. A driving minor anthem: fanfare lead,
// sixteenth arpeggios, four-to-the-floor, the VI-VII-i climb.
static const VoiceSpec title_voices[] = {
  {ROLE_DRUMS, {INS_KICK, INS_SNARE, INS_CRASH}, 60, 60, 128, 0, 0,
   {"A.......B.......", "A.....1.B...1...", "A.....1.B..1.1.."}, "A.2.B.2.B.B.BBBB"},
  {ROLE_DRUMS, {INS_HAT, INS_OPENHAT, INS_CLAP}, 60, 41, 150, 0, 0,
   {"1.1.1.1.1.1.1.1.", "1.1.A.1.1.1.A.12", "1111A1111111A1B2"}, "1.1.1.1.AAAAB.B."},
  {ROLE_BASS, {INS_BASS_PLUCK, N, N}, 36, 58, 128, BASS_PULSE, 2, NOPAT},
  {ROLE_PAD, {INS_PAD_WARM, N, N}, 55, 34, 60, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_WARM, N, N}, 60, 31, 128, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_WARM, N, N}, 64, 29, 196, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_LEAD, {INS_LEAD_SAW, N, N}, 72, 55, 120, MELODY_FANFARE, 0, NOPAT},
  {ROLE_ECHO, {INS_LEAD_SAW, N, N}, 72, 22, 220, 0, 3, NOPAT},
  {ROLE_ARP, {INS_LEAD_SQUARE, N, N}, 67, 22, 40, ARP_UP, 1, NOPAT},
  {ROLE_COUNTER, {INS_STRINGS, N, N}, 60, 31, 90, 0, 8, NOPAT},
  {ROLE_BELL, {INS_BELL, N, N}, 84, 26, 170, 0, 0, NOPAT},
  {ROLE_DRUMS, {INS_CRASH, INS_TOM, INS_TIMPANI}, 60, 43, 128, 0, 0,
   {nullptr, "................", "A..............."}, "........2.2.2.22"},
};
static const SectionSpec title_sections[] = {
  {'I', "1 6 3 7", 4, 1, L_PAD | L_ARP | L_BELL | L_DRUMS | L_BASS, 0, 2, nullptr},
  {'A', "1 6 3 7", 8, 1, L_DRUMS | L_BASS | L_PAD | L_LEAD | L_ECHO | L_ARP, 1, 2, nullptr},
  {'B', "4 6 7 1", 8, 1, L_ALL, 2, 3, nullptr},
  {'C', "6 7", 8, 2, L_PAD | L_ARP | L_BELL | L_LEAD | L_ECHO, 3, 1, nullptr},
};

// ---- 6 fear2.mod: the cursed seal is held. Four channels of dread: octatonic, a
// heartbeat, wind and a thin high line.
static const VoiceSpec fear_voices[] = {
  {ROLE_DRUMS, {INS_HEART, INS_METAL, INS_GONG}, 60, 54, 128, 0, 0,
   {"A...............", "A.......2.......", "A...1...A...1..2"}, "A...A...A.A.AAAA"},
  {ROLE_DRONE, {INS_PAD_DARK, N, N}, 35, 58, 128, 0, 2, NOPAT},
  {ROLE_LEAD, {INS_STRINGS, N, N}, 71, 38, 128, MELODY_SPARSE, 0, NOPAT},
  {ROLE_PAD, {INS_WIND, N, N}, 59, 42, 128, PAD_SWELL, 0, NOPAT},
};
static const SectionSpec fear_sections[] = {
  {'A', "1 2", 8, 2, L_DRUMS | L_DRONE | L_PAD, 0, 1, nullptr},
  {'B', "1 3 2 4", 8, 1, L_ALL, 1, 2, nullptr},
  {'C', "1 5", 8, 2, L_ALL, 2, 3, nullptr},
};

// ---- 7 Cv_boss.mod: the first boss. 140 bpm, phrygian, a grinding eighth-note bass,
// a riffing square lead and a plucked arpeggio.
static const VoiceSpec cv_voices[] = {
  {ROLE_DRUMS, {INS_KICK, INS_SNARE, INS_HAT}, 60, 54, 128, 0, 0,
   {"A.3.B.3.A.3.B.3.", "A.3.B.3.A.1.B.3.", "A.3B3.3.A.1B3.3B"}, "A.B.B.B.BBB.BBBB"},
  {ROLE_BASS, {INS_BASS_GRIT, N, N}, 40, 50, 128, BASS_PULSE, 2, NOPAT},
  {ROLE_LEAD, {INS_LEAD_SQUARE, N, N}, 71, 46, 128, MELODY_RIFF, 0, NOPAT},
  {ROLE_ARP, {INS_PLUCK, N, N}, 64, 36, 128, ARP_BROKEN, 2, NOPAT},
};
static const SectionSpec cv_sections[] = {
  {'A', "1 2 7 1", 8, 1, L_ALL, 1, 2, nullptr},
  {'B', "6 7 2 1", 8, 1, L_ALL, 2, 3, nullptr},
  {'C', "1 2", 8, 2, L_DRUMS | L_BASS | L_ARP, 3, 1, nullptr},
};

// ---- 8 Fr_boss.mod: the second boss. 7/8 (2+2+3), phrygian dominant, toms and claps,
// a bass riff that limps on purpose.
static const VoiceSpec fr_voices[] = {
  {ROLE_DRUMS, {INS_TOM, INS_CLAP, INS_SHAKER}, 60, 52, 128, 0, 0,
   {"A.3.A.3.A.3.3.", "A.3.B.3.A.3.B3", "A3.3B3.3A3.3B3"}, "A.1.1.B.1.1.BB"},
  {ROLE_BASS, {INS_BASS_PLUCK, N, N}, 40, 50, 128, BASS_RIFF, 0,
   {"1.1.5.1.1.8.7.", nullptr, nullptr}, nullptr},
  {ROLE_LEAD, {INS_LEAD_SAW, N, N}, 69, 44, 128, MELODY_RIFF, 0, NOPAT},
  {ROLE_ARP, {INS_MARIMBA, N, N}, 64, 38, 128, ARP_UPDOWN, 2, NOPAT},
};
static const SectionSpec fr_sections[] = {
  {'A', "1 2", 8, 1, L_ALL, 1, 2, nullptr},
  {'B', "6 7 2 1", 8, 1, L_ALL, 2, 3, nullptr},
  {'C', "4 1", 8, 2, L_DRUMS | L_BASS | L_ARP, 3, 1, nullptr},
};

// ---- 9 CT_BOSS.MOD: the third boss. 168 bpm, bare tritone power chords of the locrian
// mode, hard kick and metal, organ stabs under a brass call.
static const VoiceSpec ct_voices[] = {
  {ROLE_DRUMS, {INS_KICK_HARD, INS_SNARE_TIGHT, INS_METAL}, 60, 54, 128, 0, 0,
   {"A..1..1.B..1.1..", "A.1.B.1.A.11B.1.", "A1.1B.1.A11.B.1C"}, "B.B.B.BBA.A.BBBB"},
  {ROLE_BASS, {INS_BASS_GRIT, N, N}, 38, 52, 128, BASS_RIFF, 0,
   {"11.8.1.7.11.5.8.", nullptr, nullptr}, nullptr},
  {ROLE_LEAD, {INS_LEAD_BRASS, N, N}, 69, 46, 128, MELODY_FANFARE, 0, NOPAT},
  {ROLE_PAD, {INS_ORGAN, N, N}, 60, 34, 128, PAD_PULSE, 4, NOPAT},
};
// The breakdown: the brass calls in half time over chords that climb by step from the
// tritone, the organ stabbing under it.
static const char ct_c[] =
  "18 24 14 | 512 r4 | 28 34 24 | 612 r4 | 68 74 84 | 3'12 r4 | 2'4 84 74 54 | 816";
static const SectionSpec ct_sections[] = {
  {'A', "15 25 15 75", 8, 1, L_ALL, 1, 2, nullptr},
  {'B', "65 75 15 25", 8, 1, L_ALL, 2, 3, nullptr},
  {'C', "15 25 65 75", 8, 2, L_DRUMS | L_BASS | L_LEAD | L_PAD, 3, 1, ct_c},
};

// ---- 10 rpg_bat1.xm: the final boss. 150 bpm, hungarian minor, choir and brass over
// timpani and a galloping bass.
static const VoiceSpec bat_voices[] = {
  {ROLE_DRUMS, {INS_KICK_HARD, INS_SNARE, INS_CRASH}, 60, 52, 128, 0, 0,
   {"A.......B.......", "A..1..1.B..1....", "A.1.B.1.A.1.B.11"}, "B.B.BB.BB.BBBBBB"},
  {ROLE_DRUMS, {INS_TIMPANI, INS_TOM, INS_HAT}, 60, 38, 100, 0, 0,
   {"A...............", "3.3.3.3.3.3.3.3.", "A.3.3.3.A.3.3.3."}, "1...2.2.2.2.2222"},
  {ROLE_BASS, {INS_BASS_GRIT, N, N}, 31, 48, 128, BASS_PULSE, 2, NOPAT},
  {ROLE_PAD, {INS_PAD_CHOIR, N, N}, 55, 30, 70, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_CHOIR, N, N}, 62, 28, 186, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_LEAD, {INS_LEAD_BRASS, N, N}, 67, 48, 128, MELODY_FANFARE, 0, NOPAT},
  {ROLE_ECHO, {INS_LEAD_BRASS, N, N}, 67, 18, 210, 0, 4, NOPAT},
  {ROLE_COUNTER, {INS_STRINGS, N, N}, 55, 28, 90, 0, 8, NOPAT},
  {ROLE_ARP, {INS_PLUCK, N, N}, 67, 22, 160, ARP_BROKEN, 2, NOPAT},
  {ROLE_BELL, {INS_BELL, N, N}, 79, 20, 128, 0, 0, NOPAT},
};
static const SectionSpec bat_sections[] = {
  {'I', "1 6", 4, 2, L_DRUMS | L_PAD | L_BELL | L_BASS | L_ARP, 0, 3, nullptr},
  {'A', "1 6 5 1", 8, 1, L_DRUMS | L_BASS | L_PAD | L_LEAD | L_ECHO | L_ARP, 1, 2, nullptr},
  {'B', "6 3 5 1", 8, 1, L_ALL, 2, 3, nullptr},
  {'C', "1 2", 8, 2, L_DRUMS | L_PAD | L_COUNTER | L_BELL | L_BASS, 3, 2, nullptr},
};

// ---- 11 amblight.xm: the end. Calm and hopeful: major key, I-V-vi-IV, keys and flute.
static const VoiceSpec end_voices[] = {
  {ROLE_PAD, {INS_PAD_WARM, N, N}, 57, 28, 80, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_WARM, N, N}, 62, 26, 176, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_BASS, {INS_BASS_SUB, N, N}, 41, 40, 128, BASS_ROOT_FIFTH, 0, NOPAT},
  {ROLE_ARP, {INS_PIANO, N, N}, 65, 34, 110, ARP_BROKEN, 2, NOPAT},
  {ROLE_LEAD, {INS_LEAD_FLUTE, N, N}, 74, 42, 140, MELODY_LYRICAL, 0, NOPAT},
  {ROLE_ECHO, {INS_LEAD_FLUTE, N, N}, 74, 18, 40, 0, 6, NOPAT},
  {ROLE_BELL, {INS_BELL, N, N}, 82, 22, 200, 0, 0, NOPAT},
  {ROLE_DRUMS, {INS_SHAKER, INS_RIM, INS_KICK}, 60, 26, 128, 0, 0,
   {nullptr, "3...1...2...1...", "3.1.1.1.2.1.1.1."}, "3.1.1.1.2.2.2.1."},
};
static const SectionSpec end_sections[] = {
  {'I', "1 5", 4, 2, L_PAD | L_ARP | L_BASS | L_BELL | L_DRUMS, 0, 3, nullptr},
  {'A', "1 5 6 4", 8, 1, L_PAD | L_BASS | L_ARP | L_LEAD | L_ECHO, 1, 1, nullptr},
  {'B', "4 5 3 6", 8, 1, L_ALL, 2, 2, nullptr},
  {'C', "6 4 1 5", 8, 1, L_PAD | L_BASS | L_ARP | L_BELL | L_DRUMS, 3, 2, nullptr},
};

// ---- 12 FINALBAT.s3m: the final boss with the Agate Knife. A 12/8 gallop in harmonic
// minor, three drum lanes, strings and choir, brass countermelody.
static const VoiceSpec final_voices[] = {
  {ROLE_DRUMS, {INS_KICK_HARD, INS_SNARE, INS_CRASH}, 60, 54, 128, 0, 0,
   {"A..1..B..1..", "A.1A.1B.1A.1", "A11A.1B1AA1B"}, "B.BB.BBBBBBB"},
  {ROLE_DRUMS, {INS_HAT, INS_OPENHAT, INS_TOM}, 60, 34, 170, 0, 0,
   {"1.11.11.11.1", "111211121112", "A11A11A11A21"}, "3333333B3333"},
  {ROLE_DRUMS, {INS_TIMPANI, INS_GONG, INS_TOM}, 60, 40, 90, 0, 0,
   {"A...........", "A.....1.....", "A..1..A..1.."}, nullptr},
  {ROLE_BASS, {INS_BASS_GRIT, N, N}, 37, 50, 128, BASS_RIFF, 0,
   {"1.11.15.18.1", nullptr, nullptr}, nullptr},
  {ROLE_PAD, {INS_STRINGS, N, N}, 56, 28, 60, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_STRINGS, N, N}, 61, 26, 196, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_PAD, {INS_PAD_CHOIR, N, N}, 65, 24, 128, PAD_SUSTAIN, 0, NOPAT},
  {ROLE_LEAD, {INS_LEAD_SAW, N, N}, 73, 46, 110, MELODY_FANFARE, 0, NOPAT},
  {ROLE_ECHO, {INS_LEAD_SAW, N, N}, 73, 18, 230, 0, 2, NOPAT},
  {ROLE_ARP, {INS_LEAD_SQUARE, N, N}, 68, 18, 30, ARP_UPDOWN, 1, NOPAT},
  {ROLE_COUNTER, {INS_LEAD_BRASS, N, N}, 61, 30, 150, 0, 6, NOPAT},
  {ROLE_BELL, {INS_BELL, N, N}, 85, 20, 128, 0, 0, NOPAT},
};
static const SectionSpec final_sections[] = {
  {'I', "1 5", 4, 1, L_DRUMS | L_BASS | L_ARP, 0, 2, nullptr},
  {'A', "1 6 4 5", 8, 1, L_DRUMS | L_BASS | L_PAD | L_LEAD | L_ECHO | L_ARP, 1, 2, nullptr},
  {'B', "6 3 4 5", 8, 1, L_ALL, 2, 3, nullptr},
  {'C', "1 4 6 5", 8, 1, L_DRUMS | L_BASS | L_PAD | L_COUNTER | L_BELL, 3, 3, nullptr},
};

#define TRACK(file, fmt, title, seed, bpm, beats, rpb, key, scale, form, sec, voi, gain) \
  {file, fmt, title, seed, bpm, beats, rpb, key, scale, form, sec, COUNT(sec), voi, COUNT(voi), gain}

static const TrackSpec tracks[] = {
  TRACK("ICEFRONT.S3M", FORMAT_S3M, "Ice Front", 101, 84, 4, 4, 52, SCALE_LYDIAN, "IADBCAE",
        ice_sections, ice_voices, 76),
  TRACK("cavern.xm", FORMAT_XM, "Cavern", 202, 66, 2, 6, 50, SCALE_DORIAN, "ADBACDE",
        cavern_sections, cavern_voices, 76),
  TRACK("cave.xm", FORMAT_XM, "Cave", 303, 70, 4, 4, 45, SCALE_PENTATONIC_MINOR, "IADBAC",
        cave_sections, cave_voices, 72),
  TRACK("cave06.s3m", FORMAT_S3M, "Cave 06", 404, 58, 5, 4, 37, SCALE_LOCRIAN, "ADBAC",
        deep_sections, deep_voices, 89),
  TRACK("Wood.s3m", FORMAT_S3M, "Wood", 505, 72, 3, 4, 53, SCALE_WHOLE_TONE, "ABACAB",
        wood_sections, wood_voices, 92),
  TRACK("tovra_knarkloader_final.xm", FORMAT_XM, "Vantorel", 606, 124, 4, 4, 48, SCALE_AEOLIAN,
        "IAABCAB", title_sections, title_voices, 76),
  TRACK("fear2.mod", FORMAT_MOD, "Fear", 707, 66, 4, 4, 47, SCALE_OCTATONIC, "AABCAB",
        fear_sections, fear_voices, 98),
  TRACK("Cv_boss.mod", FORMAT_MOD, "Meridian", 808, 140, 4, 4, 40, SCALE_PHRYGIAN, "AABACAB",
        cv_sections, cv_voices, 85),
  TRACK("Fr_boss.mod", FORMAT_MOD, "Ataraxia", 909, 320, 7, 2, 45, SCALE_PHRYGIAN_DOMINANT,
        "AABACAB", fr_sections, fr_voices, 81),
  TRACK("CT_BOSS.MOD", FORMAT_MOD, "Merodach", 1010, 168, 4, 4, 38, SCALE_LOCRIAN, "AABCABA",
        ct_sections, ct_voices, 75),
  TRACK("rpg_bat1.xm", FORMAT_XM, "Haldor Voskel", 1111, 150, 4, 4, 43, SCALE_HUNGARIAN_MINOR,
        "IAABACAB", bat_sections, bat_voices, 78),
  TRACK("amblight.xm", FORMAT_XM, "Amber Light", 1212, 80, 4, 4, 53, SCALE_IONIAN, "IAABCAB",
        end_sections, end_voices, 85),
  TRACK("FINALBAT.s3m", FORMAT_S3M, "Final Battle", 1313, 128, 4, 3, 49, SCALE_HARMONIC_MINOR,
        "IAABACAB", final_sections, final_voices, 83),
};

bool GenerateMusic(const std::string& dat) {
  for (const TrackSpec& t : tracks) {
    TrackerSong song;
    double seconds = 0;
    if (!ComposeSong(t, &song, &seconds)) return false;
    if (seconds < 60) {
      fprintf(stderr, "assetgen: %s lasts only %.1f s\n", t.file, seconds);
      return false;
    }
    std::vector<uint8_t> bytes;
    if (!BuildModule(t.format, song, &bytes)) return false;
    if (!WriteBytes(dat + "/m/" + t.file, bytes)) return false;
  }
  return true;
}
