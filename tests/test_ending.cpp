// The ending sequence: its order of scenes and frame counts, leaving it, the circuit
// flashes, the palettes of the scenes, the glitter and the texts' layout on the Screen.
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "audio.h"
#include "boss.h"
#include "ending.h"
#include "gfx.h"
#include "input.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "scripted.h"
#include "test_shell_fixture.h"
#include "rng.h"

namespace {

// Frames of the sequence before the credits: 500 flyover and flashes, 30 closing
// flashes, 350 of the first text, then the stream (400 or 250), in the normal ending
// 240 + 60 + 180 frames of glitter, and 500 of the epilogue.
const int FIRST_TEXT_FRAME = 531;  // 1-based frame numbers
const int STREAM_FRAME = 881;
const int NORMAL_CREDITS_FRAME = 2261;
const int TRUE_CREDITS_FRAME = 1631;

std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
void CallHook() {
  if (Hook()) Hook()();
}

// The Screen on the scripted backend, the font, an empty world and the player's
// circuit as after a game.
void SetUpEnding(int shield) {
  shell_test::OpenTestScreen();
  BasePalette();
  LoadFont();
  MapAlloc();
  shield_level = shield;
  circuit_max = 500;
  credits_frame = -5;
}

// Thrown by the frame hook when a run goes on far longer than any test needs.
struct RunawayEnding {};
const int FRAME_LIMIT = 20000;

// Runs RunEnding with hook() after every frame; returns the frames presented, or -1
// when the sequence had not ended after FRAME_LIMIT frames.
int RunWithHook(std::function<void()> hook) {
  int frames = 0;
  Hook() = [&] {
    if (++frames > FRAME_LIMIT) throw RunawayEnding();
    hook();
  };
  ScriptSetStepHook(CallHook);
  int before = ScriptPresentCount();
  bool ended = true;
  try {
    RunEnding();
  } catch (const RunawayEnding&) {
    ended = false;
  }
  ScriptSetStepHook(nullptr);
  Hook() = nullptr;
  return ended ? ScriptPresentCount() - before : -1;
}

uint8_t CanvasAt(int x, int y) {
  SDL_Surface* c = EndingCanvas();
  return ((const uint8_t*)c->pixels)[y * c->pitch + x];
}

struct Rgb {
  int r, g, b;
};
Rgb PaletteAt(int i) { return {ending_palette[i].r, ending_palette[i].g, ending_palette[i].b}; }
Rgb PresentedAt(int i) {
  const uint8_t* p = ScriptLastPalette();
  return {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}
bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Pixels a text paints at full coverage: the font's solid cells of every glyph.
int SolidPixels(const char* text) {
  int n = 0;
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    if (*p == '\n' || *p > 127) continue;
    for (int k = 0; k < 64; k++) n += font[*p * 64 + k] == 255;
  }
  return n;
}

int ScreenPixelsOf(int colour) {
  int n = 0;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) n += shell_test::PixelAt(x, y) == colour;
  return n;
}

// ---------------------------------------------------------------- leaving

TEST(EndingSequence, SelectOrQuitDuringTheFirstFrameEndsItThere) {
  SetUpEnding(0);
  for (int quit = 0; quit <= 1; quit++) {
    int corner = tile_at(0, 0);
    std::vector<std::string> modes;
    int frames = RunWithHook([&] {
      modes.push_back(screen_mode);
      if (quit) ScriptQueueQuit();
      else ScriptPress(BTN_SELECT);
    });
    ScriptRelease(BTN_SELECT);
    ScriptClearEvents();
    EXPECT_EQ(frames, 1) << quit;
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], "ending");
    // No later scene ran: the stream's tiles were never stamped, the credits never began.
    EXPECT_EQ(tile_at(0, 0), corner);
    EXPECT_EQ(credits_frame, -5);
  }
}

TEST(EndingSequence, EndingInputStopsOnlyForSelectOrQuit) {
  SetUpEnding(0);
  struct Case {
    const char* what;
    std::function<void()> queue;
    int stops;
  } cases[] = {
      {"SELECT pressed", [] { ScriptPress(BTN_SELECT); }, 1},
      {"window closed", [] { ScriptQueueQuit(); }, 1},
      {"START pressed", [] { ScriptPress(BTN_START); }, 0},
      {"B pressed", [] { ScriptPress(BTN_B); }, 0},
      {"SELECT released", [] { ScriptPress(BTN_SELECT); ScriptClearEvents(); ScriptRelease(BTN_SELECT); }, 0},
      {"other event", [] { ScriptQueueOther(); }, 0},
      {"A, then SELECT", [] { ScriptPress(BTN_A); ScriptPress(BTN_SELECT); }, 1},
  };
  for (const Case& c : cases) {
    current_room = 17;
    boss_progress = 1;
    boss_state = 0;
    c.queue();
    EXPECT_EQ(EndingInput(), c.stops) << c.what;
    // The final sequence's state, which keeps the ending's music playing.
    EXPECT_EQ(current_room, 0) << c.what;
    EXPECT_EQ(boss_progress, 3) << c.what;
    EXPECT_EQ(boss_state, 4) << c.what;
    if (!c.stops) {
      EXPECT_EQ(ScriptPendingEvents(), 0) << c.what << ": events are used up";
    }
    ScriptSetHeld(0);
    ScriptClearEvents();
  }
}

TEST(EndingSequence, CreditsStayUntilSelect) {
  SetUpEnding(30);
  SDL_Surface* picture = IMG_Load("dat/i/true_end.png");
  ASSERT_TRUE(picture != nullptr);
  int last_seen = 0;
  bool picture_shown = true;
  Rgb full{0, 0, 0};
  int frames = RunWithHook([&] {
    if (credits_frame < 1) return;
    last_seen = credits_frame;
    if (credits_frame == 3000) {
      for (int y = 0; y < ENDING_H; y += 7)
        for (int x = 0; x < ENDING_W; x += 5)
          if (CanvasAt(x, y) != ((const uint8_t*)picture->pixels)[y * picture->pitch + x]) picture_shown = false;
      full = PresentedAt(200);
      ScriptPress(BTN_SELECT);
    }
  });
  EXPECT_EQ(last_seen, 3000);
  EXPECT_EQ(frames, TRUE_CREDITS_FRAME - 1 + 3000);
  EXPECT_TRUE(picture_shown);
  EXPECT_EQ(full, (Rgb{145, 200, 255}));  // the credits palette, no longer faded
  SDL_FreeSurface(picture);
}

// ---------------------------------------------------------------- order and counts

TEST(EndingSequence, ScenesRunInOrderWithTheirFrameCounts) {
  struct Variant {
    int shield;
    int credits_at;
    Rgb epilogue_entry_100;  // the palette the epilogue inherits
  } variants[] = {
      {0, NORMAL_CREDITS_FRAME, {200, 200, 0}},       // the glitter's
      {30, TRUE_CREDITS_FRAME, {100, 96, 94}},  // the stream's last: s = TableSin(249 / 8) = -0.405
  };
  SetUpEnding(0);
  std::vector<uint8_t> stream_tiles(22 * 27);
  FILE* f = fopen("dat/d/cstream.loc", "rb");
  ASSERT_TRUE(f != nullptr);
  ASSERT_EQ(fread(stream_tiles.data(), 1, stream_tiles.size(), f), stream_tiles.size());
  fclose(f);
  for (const Variant& v : variants) {
    MapAlloc();
    shield_level = v.shield;
    credits_frame = -5;
    glitter[0].y = -12345;
    int corner = tile_at(0, 0), corner_room = room_at(0, 0);
    int step = 0, credits_at = 0, stamped_at = 0, glitter_at = 0, wrong_mode = 0, stamp_wrong = 0;
    Rgb text{}, stream{}, epilogue{};
    int epilogue_at = STREAM_FRAME + (v.shield ? 250 : 880);
    RunWithHook([&] {
      step++;
      if (strcmp(screen_mode, "ending") != 0) wrong_mode++;
      if (!stamped_at && tile_at(0, 0) != corner) {
        stamped_at = step;
        // 22 columns by 27 rows of the template, row by row; rooms kept, nothing beyond.
        for (int r = 0; r <= 27; r++)
          for (int c = 0; c <= 22; c++) {
            int want = r < 27 && c < 22 ? stream_tiles[r * 22 + c] : corner;
            stamp_wrong += tile_at(c, r) != want || room_at(c, r) != corner_room;
          }
      }
      if (!glitter_at && glitter[0].y != -12345) glitter_at = step;
      if (step == FIRST_TEXT_FRAME) text = PresentedAt(100);
      if (step == STREAM_FRAME) stream = PresentedAt(100);
      if (step == epilogue_at) epilogue = PresentedAt(100);
      if (credits_frame == 1 && !credits_at) credits_at = step;
      if (credits_frame == 3) ScriptPress(BTN_SELECT);
    });
    ScriptRelease(BTN_SELECT);
    ScriptClearEvents();
    EXPECT_EQ(wrong_mode, 0);
    EXPECT_EQ(true_ending, v.shield == 30);
    EXPECT_EQ(credits_at, v.credits_at) << "shield " << v.shield;
    EXPECT_EQ(stamped_at, STREAM_FRAME) << "shield " << v.shield;
    EXPECT_EQ(stamp_wrong, 0) << "shield " << v.shield;
    EXPECT_EQ(glitter_at, v.shield ? 0 : STREAM_FRAME + 400) << "shield " << v.shield;
    EXPECT_EQ(text, (Rgb{100, 100, 139}));
    EXPECT_EQ(stream, (Rgb{100, 103, 107}));
    EXPECT_EQ(epilogue, v.epilogue_entry_100) << "shield " << v.shield;
  }
}

// ---------------------------------------------------------------- circuit flashes

TEST(EndingCircuit, FlashesShowThePictureAndTheWindowMovesAtEachRun) {
  SetUpEnding(0);
  SDL_Surface* picture = IMG_Load("dat/i/circuits_1.png");
  ASSERT_TRUE(picture != nullptr);
  ASSERT_EQ(picture->format->BitsPerPixel, 8);
  // The window each run must get: the draws in their order, 16 for every flyover frame
  // (flash, then five rings of three) and two at the first frame of a run.
  const unsigned seed = 4711;
  SeedRandom(seed);
  std::vector<EndingPoint> windows;
  for (int i = 0; i < 500; i++) {
    int t = i % 60;
    if (t >= 24 && t <= 33) {
      if (t == 24) {
        EndingPoint p;
        p.x = Rand() % 641;
        p.y = Rand() % 481;
        windows.push_back(p);
      }
    } else {
      for (int n = 0; n < 16; n++) Rand();
    }
  }
  ASSERT_EQ(windows.size(), 8u);  // runs from 24, 84, .. 444

  SeedRandom(seed);
  int frame = 0, bad_picture = 0, bad_window = 0, bad_palette = 0;
  RunWithHook([&] {
    int i = frame++;
    int t = i % 60;
    bool flash = t >= 24 && t <= 33;
    bool same = true;
    for (int y = 0; y < ENDING_H && same; y += 3)
      for (int x = 0; x < ENDING_W && same; x += 3) {
        int px = circuit_window.x + x, py = circuit_window.y + y;
        same = CanvasAt(x, y) == ((const uint8_t*)picture->pixels)[py * picture->pitch + px];
      }
    if (same != flash) bad_picture++;
    if (flash) {
      const EndingPoint& w = windows[i / 60];
      if (circuit_window.x != w.x || circuit_window.y != w.y) bad_window++;
      // Grey, brightening over the run: min(255, a * i / 4).
      int a = t - 24;
      for (int e : {0, 40, 100, 255})
        if (!(PresentedAt(e) == Rgb{Min(255, a * e / 4), Min(255, a * e / 4), Min(255, a * e / 4)})) bad_palette++;
    }
    if (frame == 500) ScriptPress(BTN_SELECT);
  });
  EXPECT_EQ(frame, 500);
  EXPECT_EQ(bad_picture, 0);
  EXPECT_EQ(bad_window, 0);
  EXPECT_EQ(bad_palette, 0);
  SDL_FreeSurface(picture);
}

// ---------------------------------------------------------------- palettes

TEST(EndingPalettes, EachSceneBuildsItsOwn) {
  SetUpEnding(0);
  true_ending = 0;
  struct Case {
    const char* scene;
    std::function<void()> draw;
    int entry;
    Rgb want;
  } cases[] = {
      // Flyover without a flash: v = s i + (1 - s) 256, s = TableSin(a / 10) 0.2 + 0.4.
      {"flyover 0", [] { SeedRandom(1); DrawFlyover(0); }, 0, {153, 153, 153}},
      {"flyover 0", [] { SeedRandom(1); DrawFlyover(0); }, 100, {193, 193, 193}},
      {"flyover 0", [] { SeedRandom(1); DrawFlyover(0); }, 255, {255, 255, 255}},
      {"flyover 50", [] { SeedRandom(1); DrawFlyover(50); }, 0, {202, 202, 202}},
      {"flyover 59", [] { SeedRandom(1); DrawFlyover(59); }, 100, {223, 223, 223}},  // a / 10 still 5
      {"flyover 60", [] { SeedRandom(1); DrawFlyover(60); }, 100, {202, 202, 202}},
      // Flashes: min(255, a i / 4), and a i / 8 + 25 a from a = 20 in the closing run.
      {"flash 4", [] { DrawCircuitFlash(4, 0); }, 100, {100, 100, 100}},
      {"flash 9", [] { DrawCircuitFlash(9, 0); }, 100, {225, 225, 225}},
      {"flash 9", [] { DrawCircuitFlash(9, 0); }, 120, {255, 255, 255}},
      {"closing 8", [] { DrawCircuitFlash(8, 1); }, 100, {100, 100, 100}},
      {"closing 19", [] { DrawCircuitFlash(19, 1); }, 100, {237, 237, 237}},
      {"closing 19", [] { DrawCircuitFlash(19, 1); }, 0, {0, 0, 0}},
      {"closing 20", [] { DrawCircuitFlash(20, 1); }, 0, {255, 255, 255}},
      // First text: (i, i, 3 i / 4 + 64).
      {"text", [] { DrawEndingText(5); }, 0, {0, 0, 64}},
      {"text", [] { DrawEndingText(5); }, 101, {101, 101, 139}},
      {"text", [] { DrawEndingText(5); }, 255, {255, 255, 255}},
      // Stream: (i, 7 i / 8 + 16 + 16 s, 3 i / 4 + 32 + 32 s), s = TableSin(j / 8).
      {"stream 0", [] { DrawStreamScene(0); }, 0, {0, 16, 32}},
      {"stream 0", [] { DrawStreamScene(0); }, 255, {255, 239, 223}},
      {"stream 8", [] { DrawStreamScene(8); }, 100, {100, 116, 133}},
      {"stream 15", [] { DrawStreamScene(15); }, 100, {100, 116, 133}},  // j / 8 still 1
      {"stream 16", [] { DrawStreamScene(16); }, 255, {255, 253, 252}},
      // Glitter: (2 e, 2 e, 0) below 128, (255, 255, 2 (e - 128) + 1) above.
      {"glitter", [] { DrawGlitter(0); }, 10, {20, 20, 0}},
      {"glitter", [] { DrawGlitter(0); }, 127, {254, 254, 0}},
      {"glitter", [] { DrawGlitter(0); }, 128, {255, 255, 1}},
      {"glitter", [] { DrawGlitter(0); }, 255, {255, 255, 255}},
      // Credits: (0, i, 2 i) and (2 (i - 128) + 1, i, 255), faded by the frame count.
      {"credits 0", [] { credits_frame = 0; DrawCredits(); }, 200, {0, 0, 0}},
      {"credits 40", [] { credits_frame = 40; DrawCredits(); }, 100, {0, 50, 100}},
      {"credits 40", [] { credits_frame = 40; DrawCredits(); }, 200, {72, 100, 127}},
      {"credits 80", [] { credits_frame = 80; DrawCredits(); }, 200, {145, 200, 255}},
      {"credits 850", [] { credits_frame = 850; DrawCredits(); }, 200, {145, 200, 255}},
      {"credits 890", [] { credits_frame = 890; DrawCredits(); }, 200, {72, 100, 127}},
      {"credits 929", [] { credits_frame = 929; DrawCredits(); }, 255, {3, 3, 3}},
      {"credits 930", [] { credits_frame = 930; DrawCredits(); }, 255, {0, 0, 0}},
      {"credits 970", [] { credits_frame = 970; DrawCredits(); }, 100, {0, 50, 100}},
      {"credits 1010", [] { credits_frame = 1010; DrawCredits(); }, 127, {0, 127, 254}},
      {"credits 9000", [] { credits_frame = 9000; DrawCredits(); }, 128, {1, 128, 255}},
  };
  for (const Case& c : cases) {
    memset(ending_palette, 7, sizeof ending_palette);
    c.draw();
    EXPECT_EQ(PaletteAt(c.entry), c.want) << c.scene << ", entry " << c.entry;
  }

  // A flash frame halves red and green; which frames flash is the frame's first draw.
  for (unsigned seed = 1; seed < 200; seed++) {
    SeedRandom(seed);
    bool flash = Rand() % 10 == 9;
    SeedRandom(seed);
    DrawFlyover(0);
    Rgb want = flash ? Rgb{96, 96, 193} : Rgb{193, 193, 193};
    ASSERT_EQ(PaletteAt(100), want) << "seed " << seed;
  }

  // The epilogue keeps the palette it finds.
  DrawStreamScene(16);
  SDL_Color before[256];
  memcpy(before, ending_palette, sizeof before);
  DrawEpilogue(100, 0);
  EXPECT_EQ(memcmp(before, ending_palette, sizeof before), 0);
}

// ---------------------------------------------------------------- flyover and stream

TEST(EndingScenes, RelicsCircleTheMiddleInTheirGlow) {
  SetUpEnding(0);
  struct Case {
    int a, k, cx, cy;
  } cases[] = {
      // R = TableSin(a / 10) 20 + 100, t = k pi / 2 + a / 10; table sine and cosine.
      {0, 0, 420, 240}, {0, 1, 320, 340}, {0, 2, 220, 239}, {0, 3, 320, 140},
      {10, 0, 383, 337}, {10, 1, 222, 303}, {10, 2, 256, 142}, {10, 3, 417, 176},
  };
  for (const Case& c : cases) {
    DrawFlyover(c.a);
    // Straight above the centre: the discs of radius 42, 40, .. 22 in 105, 90, .. |-45|,
    // each showing in the one row below the next smaller disc; black at 19.
    for (int g = 0; g < 11; g++) {
      int n = 105 - 15 * g;
      EXPECT_EQ(CanvasAt(c.cx, c.cy - (41 - 2 * g)), n < 0 ? -n : n) << "a " << c.a << " relic " << c.k << " disc " << g;
    }
    EXPECT_EQ(CanvasAt(c.cx, c.cy - 19), 0) << "a " << c.a << " relic " << c.k;
  }
}

TEST(EndingScenes, StreamRingsSpreadFromThePlayer) {
  SetUpEnding(0);
  // At j = 260 the rings have outer radii 60, 80, 100 around (352 - 32, 240).
  DrawStreamScene(260);
  EXPECT_EQ(CanvasAt(320, 240 - 55), 255);
  EXPECT_EQ(CanvasAt(320, 240 - 75), 225);
  EXPECT_EQ(CanvasAt(320, 240 - 95), 195);
}

TEST(EndingScenes, FlyoverRingsFollowTheFrameDraws) {
  SetUpEnding(0);
  // The frame's draws: the flash, then x, y, r for each of five rings. The last ring
  // lies over the others: a band of 128 (radii r + 96 .. r + 102) under a band of 255
  // (r + 98 .. r + 100). On its centre row the spans are those of the fast square root.
  int checked = 0;
  for (unsigned seed = 1; seed < 400 && checked < 6; seed++) {
    SeedRandom(seed);
    Rand();
    int x = 0, y = 0, r = 0;
    for (int n = 0; n < 5; n++) {
      x = Rand() % 640;
      y = Rand() % 480;
      r = Rand() % 500;
    }
    auto span = [&](int radius) { return (int)FastSqrt((float)(radius * radius)); };
    int grey_in = x + span(r + 96), white_in = x + span(r + 98), white_out = x + span(r + 100),
        grey_out = x + span(r + 102);
    // Only where no relic glow can reach (within 162 of the middle) and on the frame.
    auto clear = [](int px, int py) {
      return px >= 0 && px < ENDING_W && (px - 320) * (px - 320) + (py - 240) * (py - 240) > 170 * 170;
    };
    if (!clear(grey_in, y) || !clear(grey_out - 1, y) || grey_in >= white_in || white_out >= grey_out) continue;
    SeedRandom(seed);
    DrawFlyover(0);
    EXPECT_EQ(CanvasAt(grey_in, y), 128) << "seed " << seed;
    EXPECT_EQ(CanvasAt(white_in - 1, y), 128) << "seed " << seed;
    EXPECT_EQ(CanvasAt(white_in, y), 255) << "seed " << seed;
    EXPECT_EQ(CanvasAt(white_out - 1, y), 255) << "seed " << seed;
    EXPECT_EQ(CanvasAt(white_out, y), 128) << "seed " << seed;
    EXPECT_EQ(CanvasAt(grey_out - 1, y), 128) << "seed " << seed;
    checked++;
  }
  EXPECT_EQ(checked, 6);
}

TEST(EndingScenes, StreamSlidesInThenJittersUnderTheSparkles) {
  SetUpEnding(0);
  SDL_Surface* stream = IMG_Load("dat/i/stream.png");
  SDL_Surface* sparkle = IMG_Load("dat/i/glitter.png");
  ASSERT_TRUE(stream != nullptr && sparkle != nullptr);
  auto pixel = [](SDL_Surface* s, int x, int y) { return ((const uint8_t*)s->pixels)[y * s->pitch + x]; };
  struct Spark {
    int frame, x, y;
  };
  for (int j : {0, 7, 10, 200, 300, 333, 399}) {
    const unsigned seed = 500 + j;
    // Where the frame must put things, from its draws in order: the jitter (w, f) from
    // 300 on, then twenty sparkles (frame, x, y).
    SeedRandom(seed);
    int w = 32, f = j < 10 ? 20 - 2 * j : 0;
    if (j >= 300) {
      int a = Rand() % 32;
      int b = Rand() % 32;
      w = a - b + 32;
      f = Rand() % 8;
    }
    std::vector<Spark> sparks;
    for (int n = 0; n < 20; n++) {
      Spark s;
      s.frame = Rand() % 3;
      s.x = Rand() % 672 - 32;
      s.y = Rand() % 124 + 3;
      sparks.push_back(s);
    }
    SeedRandom(seed);
    DrawStreamScene(j);

    // Seven copies of the stream 128 apart from x = -((20 j) % 128) - w at y = 19 - f,
    // seen wherever no sparkle lies over them.
    int x0 = -((20 * j) % 128) - w, stream_px = 0, stream_bad = 0;
    for (int n = 0; n < 7; n++)
      for (int sy = 0; sy < stream->h; sy++)
        for (int sx = 0; sx < stream->w; sx++) {
          int cx = x0 + 128 * n + sx, cy = 19 - f + sy, v = pixel(stream, sx, sy);
          if (v == 0 || cx < 0 || cx >= ENDING_W || cy < 0) continue;
          bool covered = false;
          for (const Spark& s : sparks) covered |= cx >= s.x && cx < s.x + 32 && cy >= s.y && cy < s.y + 32;
          if (covered) continue;
          stream_px++;
          stream_bad += CanvasAt(cx, cy) != v;
        }
    EXPECT_GT(stream_px, 1000) << "j " << j;
    EXPECT_EQ(stream_bad, 0) << "j " << j;
    // The last sparkle lies over everything.
    const Spark& top = sparks.back();
    int spark_px = 0, spark_bad = 0;
    for (int sy = 0; sy < 32; sy++)
      for (int sx = 0; sx < 32; sx++) {
        int cx = top.x + sx, cy = top.y + sy, v = pixel(sparkle, 32 * top.frame + sx, sy);
        if (v == 0 || cx < 0 || cx >= ENDING_W) continue;
        spark_px++;
        spark_bad += CanvasAt(cx, cy) != v;
      }
    EXPECT_GT(spark_px, 0) << "j " << j;
    EXPECT_EQ(spark_bad, 0) << "j " << j;
  }
  SDL_FreeSurface(stream);
  SDL_FreeSurface(sparkle);
}

TEST(EndingSequence, EndingMusicThroughoutAndTheReleaseSoundOnlyInTheNormalEnding) {
  SetUpEnding(0);
  OpenAudio();
  ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1) << "the mixer did not open";
  for (int shield : {0, 30}) {
    MapAlloc();
    shield_level = shield;
    current_track = -1;
    int step = 0, other_track = 0, sound_at = 0;
    RunWithHook([&] {
      step++;
      // The frame's wait comes before its input step, which picks the music.
      if (step > 1) other_track += current_track != 11;
      int playing = 0;
      for (int c = 8; c < 16; c++) playing += Mix_Playing(c) != 0;
      if (playing && !sound_at) sound_at = step;
      if (credits_frame == 2) ScriptPress(BTN_SELECT);
    });
    ScriptRelease(BTN_SELECT);
    ScriptClearEvents();
    EXPECT_EQ(other_track, 0) << "shield " << shield;
    // The release at stream frame 251, which the shorter true ending never reaches.
    EXPECT_EQ(sound_at, shield ? 0 : STREAM_FRAME + 251) << "shield " << shield;
    HaltAllChannels();
  }
  CloseAudio();
}

// ---------------------------------------------------------------- glitter

TEST(EndingGlitter, ParticlesStartFromTheirDrawsThenWaitAndFall) {
  SetUpEnding(0);
  const unsigned seed = 99;
  SeedRandom(seed);
  InitGlitter();
  SeedRandom(seed);
  for (int i = 0; i < GLITTER_COUNT; i++) {
    int rx = Rand() % 101, ry = Rand() % 101, rd = Rand() % 100;
    const GlitterParticle& p = glitter[i];
    ASSERT_EQ(p.x, 320.0f) << i;
    ASSERT_EQ(p.y, 960.0f) << i;
    ASSERT_EQ(p.vx, (float)(rx / 33.333 - 1.5)) << i;
    ASSERT_EQ(p.vy, (float)(ry / 10 - 16.1)) << i;
    ASSERT_EQ(p.delay, rd) << i;
    ASSERT_GE(p.vx, -1.5f);
    ASSERT_LE(p.vx, 1.5f + 1e-3f);
  }
  // One particle on the frame, the rest far off it.
  for (int i = 0; i < GLITTER_COUNT; i++) glitter[i] = GlitterParticle{-5000, -5000, 0, 0, 1000};
  glitter[0] = GlitterParticle{300, 400, 1.5f, -2, 2};
  const struct {
    float x, y, vy;
    int delay;
  } want[] = {
      {300, 400, -2, 1},        // waiting
      {300, 400, -2, 0},
      {301.5f, 398.1f, -1.9f, 0},  // gravity first, then the step
      {303, 396.3f, -1.8f, 0},
      {304.5f, 394.6f, -1.7f, 0},
  };
  for (const auto& w : want) {
    DrawGlitter(100);
    EXPECT_FLOAT_EQ(glitter[0].x, w.x);
    EXPECT_FLOAT_EQ(glitter[0].y, w.y);
    EXPECT_FLOAT_EQ(glitter[0].vy, w.vy);
    EXPECT_EQ(glitter[0].delay, w.delay);
  }
  // Drawn with its centre on (x, y - o): every sparkle has a bright core; the bands
  // around it are at most 64.
  EXPECT_GE(CanvasAt(304, 394 - 100), 200);
  EXPECT_LE(CanvasAt(304 + 40, 394 - 100), 64);
  // The bands: 15 rows each, 64 - m, shifted up by o.
  EXPECT_EQ(CanvasAt(10, 0), 64 - 6);     // row 100 of the bands is band 6
  EXPECT_EQ(CanvasAt(10, 479), 64 - 38);  // row 579: band 38
}

// ---------------------------------------------------------------- texts

TEST(EndingTexts, EveryLineFitsTheScreenWithoutTouchingAnother) {
  SetUpEnding(0);
  for (int v = 0; v <= 1; v++) {
    for (int l = 0; l < ENDING_TEXT_LINES; l++) EXPECT_LE(strlen(ending_text[v][l]), 63u);
    for (int l = 0; l < EPILOGUE_LINES; l++) EXPECT_LE(strlen(epilogue_text[v][l]), 62u);

    // At frame 200 every line of the first text is black (255 - 2000 + 100 l < 0) on
    // near-white: each solid font cell must come out as one black pixel of its own.
    true_ending = v;
    SDL_FillRect(EndingCanvas(), nullptr, 255);
    DrawEndingText(200);
    int want = 0;
    for (int l = 0; l < ENDING_TEXT_LINES; l++) want += SolidPixels(ending_text[v][l]);
    EXPECT_GT(want, 0);
    EXPECT_EQ(ScreenPixelsOf(0), want) << "first text, variant " << v;

    // Epilogue frame 286 (b = 200): every line at 255 over the dark gradients.
    DrawEpilogue(286, v);
    want = 0;
    for (int l = 0; l < EPILOGUE_LINES; l++) want += SolidPixels(epilogue_text[v][l]);
    EXPECT_EQ(ScreenPixelsOf(255), want) << "epilogue, variant " << v;
  }

  // The credits roll: entry e is at mid-height, and at 255, at frame 50 e + 280.
  int breaks = 0;
  for (const char* p = credits_text[CREDIT_ENTRIES - 1]; *p; p++) breaks += *p == '\n';
  EXPECT_GE(breaks, 3) << "the last entry is a list of several lines";
  for (int e = 0; e < CREDIT_ENTRIES; e++) {
    credits_frame = 50 * e + 280;
    DrawCredits();
    EXPECT_EQ(ScreenPixelsOf(255), SolidPixels(credits_text[e])) << "credits entry " << e;
  }
}

// Where the texts stand on the Screen: x 34, the first text's lines from y 70 and the
// epilogue's from y 45, 10 apart; the credits at x 60 and half their frame height.
const int TEXT_X = 34, FIRST_TEXT_Y = 70, EPILOGUE_Y = 45, CREDITS_X = 60;

// The Screen pixel under the first solid font cell of a text drawn at (x, y).
int ColourOfTextAt(int x, int y, const char* text) {
  for (int g = 0; text[g] && text[g] != '\n'; g++)
    for (int c = 0; c < 8; c++)
      for (int r = 0; r < 8; r++)
        if (font[(unsigned char)text[g] * 64 + c * 8 + r] == 255) return shell_test::PixelAt(x + 8 * g + c, y + r);
  return -1;
}

TEST(EndingTexts, LinesTakeTheirColoursFrameByFrame) {
  SetUpEnding(0);
  struct Case {
    int epilogue, frame, variant, line, want;
  } cases[] = {
      // First text, a < 300: clamp(255 - 10 a + 100 l, 0, 255).
      {0, 20, 0, 0, 55}, {0, 20, 0, 1, 155}, {0, 20, 1, 2, 255}, {0, 26, 1, 1, 95},
      // From 300 on, every line in (5 a + 41) mod 256.
      {0, 300, 0, 0, 5}, {0, 320, 0, 9, 105}, {0, 349, 1, 4, 250},
      // Epilogue, b = 350 k / 500 below 300: 255 - clamp(255 - 10 b + 100 l, 0, 255).
      {1, 100, 0, 4, 255}, {1, 100, 0, 5, 200}, {1, 100, 0, 6, 100}, {1, 100, 1, 8, 0},
      // From b = 300 on (k 429), all lines in (214 - 5 b) mod 256.
      {1, 429, 0, 0, 250}, {1, 450, 1, 14, 175}, {1, 499, 0, 2, 5},
  };
  for (const Case& c : cases) {
    true_ending = c.variant;
    SDL_FillRect(EndingCanvas(), nullptr, 255);
    const char* text;
    int y;
    if (c.epilogue) {
      DrawEpilogue(c.frame, c.variant);
      text = epilogue_text[c.variant][c.line];
      y = EPILOGUE_Y + 10 * c.line;
    } else {
      DrawEndingText(c.frame);
      text = ending_text[c.variant][c.line];
      y = FIRST_TEXT_Y + 10 * c.line;
    }
    ASSERT_GT(strlen(text), 0u) << "pick a line with text";
    EXPECT_EQ(ColourOfTextAt(TEXT_X, y, text), c.want)
        << (c.epilogue ? "epilogue" : "first text") << " frame " << c.frame << " line " << c.line;
  }
}

TEST(EndingScenes, NoiseAndGradientsAroundTheTexts) {
  SetUpEnding(0);
  // The first text's noise: tile i (column i % 32, row r = i / 32, h = 2 r) at the top
  // and its mirror 460 - 20 r at the bottom, each (h + Rand() % (19 - h) - 19) mod 256,
  // drawn top then bottom.
  const unsigned seed = 77;
  SeedRandom(seed);
  int top[256], bottom[256];
  for (int i = 0; i < 256; i++) {
    int h = 2 * (i / 32);
    top[i] = (h + Rand() % (19 - h) - 19) & 255;
    bottom[i] = (h + Rand() % (19 - h) - 19) & 255;
  }
  SDL_FillRect(EndingCanvas(), nullptr, 255);
  SeedRandom(seed);
  DrawEndingText(5);
  int bad = 0;
  for (int i = 0; i < 256; i++) {
    int c = i % 32, r = i / 32;
    bad += CanvasAt(20 * c, 20 * r) != top[i] || CanvasAt(20 * c + 19, 20 * r + 19) != top[i];
    bad += CanvasAt(20 * c, 460 - 20 * r) != bottom[i] || CanvasAt(20 * c + 19, 479 - 20 * r) != bottom[i];
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(CanvasAt(300, 240), 255) << "the middle keeps the white fill";

  // The epilogue's gradients: 64 bands of 15 rows, the upper from y = -k/2 - 540 in
  // (350 - b) (64 - m) / 350, the lower from 420 - k/2 in (350 - b) m / 350, b = 350 k / 500.
  struct Band {
    int k, y, want;
  } bands[] = {
      {0, 0, 28}, {0, 419, 1}, {0, 420, 0}, {0, 479, 3},
      {3, 419, 0},  // k / 2 = 1 lifts both by a row; b = 2
      {200, 0, 13}, {200, 319, 0}, {200, 320, 0}, {200, 479, 6},
      {201, 469, 5}, {201, 470, 6},  // k / 2 truncates: the lower bands still from y 320
      {499, 0, 0}, {499, 479, 0},
  };
  for (const Band& b : bands) {
    DrawEpilogue(b.k, 0);
    EXPECT_EQ(CanvasAt(600, b.y), b.want) << "k " << b.k << " y " << b.y;
  }
}

TEST(EndingTexts, CreditsRollUpAndGiveWayToTheEndPicture) {
  SetUpEnding(0);
  SDL_Surface* fin = IMG_Load("dat/i/fin.png");
  SDL_Surface* theend = IMG_Load("dat/i/theend.png");
  SDL_Surface* true_end = IMG_Load("dat/i/true_end.png");
  ASSERT_TRUE(fin && theend && true_end);
  auto shows = [](SDL_Surface* image, int x0, int y0) {
    int bad = 0;
    for (int y = 0; y < image->h; y++)
      for (int x = 0; x < image->w; x++)
        bad += CanvasAt(x0 + x, y0 + y) != ((const uint8_t*)image->pixels)[y * image->pitch + x];
    return bad == 0;
  };
  // Entry e stands at y = 100 e - 2 credits_frame + 800 of the frame, in 255 - |y - 240|,
  // and only while 0 <= y < 480.
  struct Case {
    int frame, entry, y;  // y -1: not drawn
  } cases[] = {
      {0, 0, -1}, {200, 0, 400}, {280, 0, 240}, {400, 0, 0}, {401, 0, -1},
      {400, 1, 100}, {630, 8, 340}, {929, 8, -1},
  };
  for (const Case& c : cases) {
    true_ending = 0;
    credits_frame = c.frame;
    DrawCredits();
    const char* text = credits_text[c.entry];
    if (c.y >= 0) {
      EXPECT_EQ(ColourOfTextAt(CREDITS_X, c.y / 2, text), 255 - abs(c.y - 240)) << "frame " << c.frame;
    } else {
      // Not drawn: an entry just above the frame would otherwise show its lower rows.
      int lit = 0;
      for (int y = 0; y < 8; y++)
        for (int x = 0; x < SCREEN_W; x++) lit += shell_test::PixelAt(x, y) != 0;
      EXPECT_EQ(lit, 0) << "frame " << c.frame;
    }
    EXPECT_TRUE(shows(fin, 384, 352)) << "frame " << c.frame;
  }
  for (int variant = 0; variant <= 1; variant++) {
    true_ending = variant;
    credits_frame = 930;
    DrawCredits();
    EXPECT_TRUE(shows(variant ? true_end : theend, 0, 0)) << "variant " << variant;
  }
  SDL_FreeSurface(fin);
  SDL_FreeSurface(theend);
  SDL_FreeSurface(true_end);
}

TEST(EndingSequence, RunsThroughWithoutAnyOfItsFiles) {
  shell_test::TempWorkdir dir(false);
  SetUpEnding(0);
  int corner = tile_at(0, 0);
  int frames = RunWithHook([&] {
    if (credits_frame == 1100) ScriptPress(BTN_SELECT);
  });
  EXPECT_EQ(frames, NORMAL_CREDITS_FRAME - 1 + 1100);
  EXPECT_EQ(tile_at(0, 0), corner);  // no stream template: the map stays as it was
}

}  // namespace
