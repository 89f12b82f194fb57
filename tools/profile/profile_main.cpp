// vantorel-profile: runs measured frames between frame marks, for instruction counts under
// qemu with tools/profile/insn_plugin.c (scripts/console-profile drives it).
//   vantorel-profile heavy|heavy_charging|room_palette FRAMES
// heavy: DrawEntities plus MoveEntities in the heavy scene, each frame from the same state;
// heavy_charging: the same while the circuit charges; room_palette: one RoomPalette.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demon.h"
#include "frame_mark.h"
#include "gfx.h"
#include "view.h"
#include "heavy_scene.h"

int main(int argc, char** argv) {
  if (argc != 3 || atoi(argv[2]) <= 0) {
    fprintf(stderr, "usage: vantorel-profile heavy|heavy_charging|room_palette FRAMES\n");
    return 2;
  }
  const char* mode = argv[1];
  int frames = atoi(argv[2]);
  int heavy = !strcmp(mode, "heavy") || !strcmp(mode, "heavy_charging");
  if (!heavy && strcmp(mode, "room_palette")) {
    fprintf(stderr, "vantorel-profile: unknown mode %s\n", mode);
    return 2;
  }
  BuildHeavyScene();
  SetHeavySceneCharging(!strcmp(mode, "heavy_charging"));
  for (int i = 0; i < frames; i++) {
    if (heavy) RestoreHeavyScene();
    FrameMarkBegin();
    if (heavy) {
      DrawEntities();
      MoveEntities();
    } else {
      RoomPalette(0.5f);
    }
    FrameMarkEnd();
  }
  return 0;
}
