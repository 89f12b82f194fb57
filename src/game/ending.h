// The ending scenes and the credits.
//
// The scenes are composed for a 640x480 frame (the ending canvas) and every frame is
// shrunk by two onto the 320x240 Screen; the texts are then written straight onto the
// Screen in its own pixels, at full glyph size, so that they stay readable.
#ifndef VANTOREL_ENDING_H
#define VANTOREL_ENDING_H

#include <SDL.h>

#define ENDING_W 640
#define ENDING_H 480
#define GLITTER_COUNT 500
#define ENDING_TEXT_LINES 10
#define EPILOGUE_LINES 15
#define CREDIT_ENTRIES 9

// Top-left corner of the part of the circuit picture on show.
struct EndingPoint {
  int x, y;
};

// One particle of the glitter shower; it waits delay frames before it moves.
struct GlitterParticle {
  float x, y, vx, vy;
  int delay;
};

struct EndingState {
  // Rewritten by every scene, loaded into the physical palette every frame.
  SDL_Color ending_palette[256] = {};
  EndingPoint circuit_window = {0, 0};
  GlitterParticle glitter[GLITTER_COUNT] = {};
  int credits_frame = 0;
  // The variant being played: 1 for the true ending (the Agate Knife was found).
  int true_ending = 0;
  SDL_Surface* saved_screen = nullptr;  // the Screen while the canvas stands in for it
};
extern EndingState ending_state;
inline SDL_Color (&ending_palette)[256] = ending_state.ending_palette;
inline EndingPoint& circuit_window = ending_state.circuit_window;
inline GlitterParticle (&glitter)[GLITTER_COUNT] = ending_state.glitter;
inline int& credits_frame = ending_state.credits_frame;
inline int& true_ending = ending_state.true_ending;

// Texts, [0] the normal ending, [1] the true ending. The credits' last entry holds
// several lines joined by '\n'.
extern const char* const ending_text[2][ENDING_TEXT_LINES];
extern const char* const epilogue_text[2][EPILOGUE_LINES];
extern const char* const credits_text[CREDIT_ENTRIES];

// The whole sequence; returns when it has run to the end or the player left it.
void RunEnding();
// Per frame: keeps the music on the ending track, updates audio, reads the events.
// 1 when SELECT was pressed or the window was asked to close.
int EndingInput();
void ApplyEndingPalette();

void DrawFlyover(int a);
void DrawCircuitFlash(int a, int mode);
void DrawEndingText(int a);
void DrawStreamScene(int j);
void InitGlitter();
void DrawGlitter(int o);
void DrawEpilogue(int k, int variant);
void DrawCredits();

// The 640x480 frame the scenes are composed in (created on first use; nullptr when it
// could not be made, and the scenes then draw straight onto the Screen, clipped).
SDL_Surface* EndingCanvas();

// At program exit: frees the six ending images and the canvas.
void ReleaseEndingImages();
// The scenes' state as at program start (the images apart).
void ResetEnding();

#endif
