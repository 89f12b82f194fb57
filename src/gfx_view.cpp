// Room view, player sprite, artifacts bar and the HUD.
#include "gfx.h"

void DrawRoomView(int, int, int, int) {}
void DrawPlayer(int, int, int, int) {}
void DrawMeter(int, int, int) {}
void DrawArtifacts() {}
int UpgradeCost(int) { return 123; }
void DrawHud() {}
void DrawCircuitMeter() {}
void DrawPauseOverlay() {}
void DrawQuitPrompt() {}
void FormatPlayTime(int, char* out, size_t size) { if (size) out[0] = 0; }
SDL_Surface* ArtifactsImage() { return nullptr; }
void ReleasePresentationImages() {}
