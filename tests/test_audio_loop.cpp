// Music that loops past its intro: where a module starts again, read from its own bytes
// (crafted modules, good and broken, and the game's tracks against an independent
// player), and the seam through the game's mixer, where the game starts the music again.
#include <gtest/gtest.h>
#include <SDL_mixer.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio.h"
#include "audio_local.h"
#ifdef VANTOREL_HAVE_XMP
#include <xmp.h>

#include "soundcheck.h"
#endif

namespace {

typedef std::vector<uint8_t> Bytes;

void Put16(Bytes& b, size_t at, unsigned v) {
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}

Bytes Cut(Bytes b, size_t size) {
  b.resize(std::min(size, b.size()));
  return b;
}

// An XM header and order table.
Bytes Xm(unsigned length, unsigned restart) {
  Bytes b(80 + 256, 0);
  memcpy(b.data(), "Extended Module: ", 17);
  b[37] = 0x1A;
  Put16(b, 58, 0x104);
  Put16(b, 60, 276);
  Put16(b, 64, length);
  Put16(b, 66, restart);
  Put16(b, 68, 4);
  return b;
}

// One effect in a pattern.
struct Fx {
  int row, channel, effect, param;
};

// A MOD: the orders, the restart byte, and effects in the pattern the last order plays.
Bytes Mod(const char* tag, int channels, std::vector<int> orders, int restart_byte, std::vector<Fx> fx) {
  Bytes b(1084, 0);
  b[950] = (uint8_t)orders.size();
  b[951] = (uint8_t)restart_byte;
  int patterns = 0;
  for (size_t i = 0; i < orders.size(); i++) {
    b[952 + i] = (uint8_t)orders[i];
    patterns = std::max(patterns, orders[i] + 1);
  }
  memcpy(b.data() + 1080, tag, 4);
  const size_t size = 64 * channels * 4, last = 1084 + orders.back() * size;
  b.resize(1084 + patterns * size, 0);
  for (const Fx& f : fx) {
    uint8_t* cell = b.data() + last + (f.row * channels + f.channel) * 4;
    cell[2] = (uint8_t)f.effect;
    cell[3] = (uint8_t)f.param;
  }
  return b;
}

// An S3M: the order list as the file holds it (254 a marker, 255 the end), `patterns`
// empty patterns, and effects (1 = A ...) in the one the last played order names.
Bytes S3m(std::vector<int> orders, int patterns, std::vector<Fx> fx) {
  Bytes b(96, 0);
  b[28] = 0x1A;
  b[29] = 16;
  Put16(b, 32, (unsigned)orders.size());
  Put16(b, 36, (unsigned)patterns);
  memcpy(b.data() + 44, "SCRM", 4);
  int last = -1;
  for (int o : orders) {
    if (o == 255) break;
    if (o < 254) last = o;
  }
  for (int o : orders) b.push_back((uint8_t)o);
  const size_t pointers = b.size();
  b.resize(pointers + 2 * patterns, 0);
  for (int p = 0; p < patterns; p++) {
    b.resize((b.size() + 15) / 16 * 16, 0);
    Put16(b, pointers + 2 * p, (unsigned)(b.size() / 16));
    const size_t at = b.size();
    b.resize(at + 2, 0);
    for (int row = 0; row < 64; row++) {
      for (const Fx& f : fx) {
        if (p != last || f.row != row) continue;
        b.push_back((uint8_t)(128 | f.channel));
        b.push_back((uint8_t)f.effect);
        b.push_back((uint8_t)f.param);
      }
      b.push_back(0);
    }
    Put16(b, at, (unsigned)(b.size() - at));
  }
  return b;
}

enum { MOD_JUMP = 0xB, MOD_BREAK = 0xD, S3M_JUMP = 2, S3M_BREAK = 3 };

TEST(AudioLoop, RestartOrderFromTheModulesOwnBytes) {
  const Bytes s3m_good = S3m({0, 1, 2, 1, 3, 255}, 4, {{63, 5, S3M_JUMP, 1}});
  const Bytes mod_good = Mod("M.K.", 4, {0, 1, 2, 1, 3}, 127, {{63, 2, MOD_JUMP, 2}});
  struct Case {
    const char* what;
    Bytes bytes;
    int order;
  } cases[] = {
    {"XM: its restart position", Xm(12, 3), 3},
    {"XM: the last order", Xm(12, 11), 11},
    {"XM: restart past the song", Xm(12, 12), 0},
    {"XM: restart far past the song", Xm(12, 0xFFFF), 0},
    {"XM: no orders", Xm(0, 0), 0},
    {"XM: cut before the restart position", Cut(Xm(12, 3), 66), 0},
    {"XM: cut inside the restart position", Cut(Xm(12, 3), 67), 0},
    {"XM: cut after it", Cut(Xm(12, 3), 68), 3},

    {"MOD: the final jump", mod_good, 2},
    {"MOD: the jump wins over its restart byte", Mod("M.K.", 4, {0, 1, 2}, 0, {{40, 0, MOD_JUMP, 1}}), 1},
    {"MOD: the first row with a jump wins",
     Mod("M.K.", 4, {0, 1, 2}, 127, {{10, 1, MOD_JUMP, 1}, {63, 0, MOD_JUMP, 0}}), 1},
    {"MOD: the last channel on the row wins",
     Mod("M.K.", 4, {0, 1, 2}, 127, {{20, 0, MOD_JUMP, 0}, {20, 3, MOD_JUMP, 2}}), 2},
    {"MOD: a jump beside a break", Mod("M.K.", 4, {0, 1, 2}, 127, {{55, 1, MOD_BREAK, 0}, {55, 3, MOD_JUMP, 1}}), 1},
    {"MOD: a break before the jump", Mod("M.K.", 4, {0, 1, 2}, 127, {{30, 0, MOD_BREAK, 0}, {63, 0, MOD_JUMP, 1}}),
     0},
    {"MOD: no jump, its restart byte", Mod("M.K.", 4, {0, 1, 2}, 1, {}), 1},
    {"MOD: no jump, the byte for none", Mod("M.K.", 4, {0, 1, 2}, 127, {}), 0},
    {"MOD: a jump past the song", Mod("M.K.", 4, {0, 1, 2}, 127, {{63, 0, MOD_JUMP, 3}}), 0},
    {"MOD: a restart byte past the song", Mod("M.K.", 4, {0, 1, 2}, 5, {}), 0},
    {"MOD: eight channels", Mod("8CHN", 8, {0, 1, 2, 1}, 127, {{63, 7, MOD_JUMP, 2}}), 2},
    {"MOD: twelve channels", Mod("12CH", 12, {0, 1, 2}, 127, {{63, 11, MOD_JUMP, 1}}), 1},
    {"MOD: a tag we do not know", Mod("ABCD", 4, {0, 1, 2}, 127, {{63, 0, MOD_JUMP, 1}}), 0},
    {"MOD: cut in the last pattern", Cut(mod_good, mod_good.size() - 1), 0},
    {"MOD: cut in the header", Cut(mod_good, 1000), 0},

    {"S3M: the final jump", s3m_good, 1},
    {"S3M: after a marker, the order as played",
     S3m({0, 254, 1, 2, 3, 255}, 4, {{63, 0, S3M_JUMP, 2}}), 1},
    {"S3M: the last played order before the end mark",
     S3m({0, 1, 2, 255, 3, 255}, 4, {{63, 0, S3M_JUMP, 1}}), 1},
    {"S3M: a jump beside a break", S3m({0, 1, 2, 255}, 3, {{47, 0, S3M_BREAK, 0}, {47, 9, S3M_JUMP, 1}}), 1},
    {"S3M: a break before the jump", S3m({0, 1, 2, 255}, 3, {{20, 0, S3M_BREAK, 0}, {63, 0, S3M_JUMP, 1}}), 0},
    {"S3M: no jump", S3m({0, 1, 2, 255}, 3, {}), 0},
    {"S3M: a jump past the order list", S3m({0, 1, 2, 255}, 3, {{63, 0, S3M_JUMP, 9}}), 0},
    {"S3M: a jump past the song's end", S3m({0, 1, 2, 255, 1}, 3, {{63, 0, S3M_JUMP, 4}}), 0},
    {"S3M: an order naming a missing pattern", S3m({0, 1, 7, 255}, 3, {{63, 0, S3M_JUMP, 1}}), 0},
    {"S3M: cut in the last pattern", Cut(s3m_good, s3m_good.size() - 1), 0},
    {"S3M: cut in the orders", Cut(s3m_good, 98), 0},

    {"nothing", Bytes(), 0},
    {"a few zeros", Bytes(100, 0), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ModuleRestartOrder(c.bytes.data(), c.bytes.size()), c.order) << c.what;
  // A pattern's packed length that claims more than the file holds, or less than a row.
  Bytes lying = s3m_good;
  const size_t pattern = 16 * (lying[96 + 6 + 2 * 3] | lying[96 + 6 + 2 * 3 + 1] << 8);
  Put16(lying, pattern, 60000);
  EXPECT_EQ(ModuleRestartOrder(lying.data(), lying.size()), 0) << "S3M: a pattern longer than the file";
  Put16(lying, pattern, 1);
  EXPECT_EQ(ModuleRestartOrder(lying.data(), lying.size()), 0) << "S3M: a pattern shorter than its length";
  Put16(lying, pattern, 2 + 63 + 2);  // 63 empty rows, then the jump's cell without its value
  EXPECT_EQ(ModuleRestartOrder(lying.data(), lying.size()), 0) << "S3M: a pattern ending inside a cell";
  EXPECT_EQ(ModuleFileRestartOrder("no/such/module.xm"), 0);
}

// The silent game: nothing plays, nothing starts.
TEST(AudioLoop, KeepingTheLoopDoesNothingWhenTheMixerIsClosed) {
  CloseAudio();
  KeepMusicLooping();
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
}

#ifdef VANTOREL_HAVE_XMP

// Every track starts again where an independent player (which follows the jumps) goes
// when it comes round.
TEST(AudioLoop, EveryTrackRestartsWhereAPlayerLoopsIt) {
  for (const char* path : music_tracks) {
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module(ctx, (char*)path), 0) << path;
    ASSERT_EQ(xmp_start_player(ctx, 8000, XMP_FORMAT_MONO), 0) << path;
    xmp_frame_info fi;
    int loops_to = -1;
    for (int frames = 0; frames < 1000000 && xmp_play_frame(ctx) == 0; frames++) {
      xmp_get_frame_info(ctx, &fi);
      if (fi.loop_count > 0) {
        loops_to = fi.pos;
        break;
      }
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    EXPECT_EQ(ModuleFileRestartOrder(path), loops_to) << path;
  }
}

// How far apart two stretches of a render are: the difference's energy over b's.
double Mismatch(const MixRender& a, long at_a, const MixRender& b, long at_b, long n) {
  double diff = 0, power = 0;
  for (long i = 0; i < n; i++) {
    double dl = a.left[at_a + i] - b.left[at_b + i], dr = a.right[at_a + i] - b.right[at_b + i];
    diff += dl * dl + dr * dr;
    power += (double)b.left[at_b + i] * b.left[at_b + i] + (double)b.right[at_b + i] * b.right[at_b + i];
  }
  return power > 0 ? diff / power : 1e9;
}

// Through the game's mixer, each track played as the game plays it: at its end the game
// starts it again within a frame, and what follows is the track from its restart order,
// not its intro.
TEST(AudioLoop, TheGameStartsEachTrackAgainPastItsIntro) {
  const long rate = 22050, frame = rate * 33 / 1000, n = rate;  // one second after the seam
  for (int t = 0; t < MUSIC_TRACKS; t++) {
    const char* path = music_tracks[t];
    const double pass = ModuleSeconds(path);
    MixRender looped, from_restart, from_start;
    ASSERT_TRUE(RenderGameMix(path, {}, pass + 2, 128, &looped, MUSIC_GAME_LOOP)) << path;
    ASSERT_FALSE(looped.ends.empty()) << path;
    ASSERT_FALSE(looped.restarts.empty()) << path;
    const long end = looped.ends[0], seam = looped.restarts[0];
    EXPECT_GE(seam, end) << path;
    EXPECT_LE(seam - end, frame) << path << ": started again within a frame of its end";
    EXPECT_GT(end, (pass - 1) * rate) << path << ": one whole pass first";
    ASSERT_LE(seam + n, (long)looped.left.size()) << path;
    const int order = ModuleFileRestartOrder(path);
    ASSERT_TRUE(RenderGameMix(path, {}, 1.5, 128, &from_restart, MUSIC_ONCE, order)) << path;
    const double same = Mismatch(looped, seam, from_restart, 0, n);
    RecordProperty(std::string("restart_mismatch_") + std::to_string(t), std::to_string(same));
    EXPECT_LT(same, 0.01) << path << ": the seam plays on from order " << order;
    if (order == 0) continue;
    ASSERT_TRUE(RenderGameMix(path, {}, 1.5, 128, &from_start, MUSIC_ONCE, 0)) << path;
    const double intro = Mismatch(looped, seam, from_start, 0, n);
    RecordProperty(std::string("intro_mismatch_") + std::to_string(t), std::to_string(intro));
    EXPECT_GT(intro, 0.1) << path << ": the intro is not played again";
    if (t != TRACK_AFTERMATH) continue;
    // The measure sees the fault: the mixer's own loop plays the intro again.
    MixRender mixer_loop;
    ASSERT_TRUE(RenderGameMix(path, {}, pass + 2, 128, &mixer_loop, MUSIC_MIXER_LOOP)) << path;
    EXPECT_LT(Mismatch(mixer_loop, end, from_start, 0, n), 0.01) << path;
    EXPECT_GT(Mismatch(mixer_loop, end, from_restart, 0, n), 0.1) << path;
  }
}

#endif

}  // namespace
