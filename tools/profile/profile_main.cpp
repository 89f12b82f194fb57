// vantorel-profile: runs measured frames between frame marks, for instruction counts under
// qemu with tools/profile/insn_plugin.c (scripts/console-profile drives it).
//   vantorel-profile heavy|heavy_charging|room_palette FRAMES [--print]
//   vantorel-profile save|save_over|continue SAVE    (one mark; dat/ in the working dir)
//   vantorel-profile worldgen FIRST LAST             (one mark a seed)
//   vantorel-profile ending|ending_knife FRAMES [--print]  (one mark a frame)
//   vantorel-profile track_starts [ahead|slices|cold] (one mark a track start, loaded
//                    ahead first; or one a slice of those loads; or loaded on its frame)
//   vantorel-profile track_sound                     (no marks: loaded ahead sounds the same)
//   vantorel-profile mixer SECONDS                   (one mark a mixed buffer, on the
//                                                     mixer's thread; every track)
// heavy: DrawEntities plus MoveEntities in the heavy scene, each frame from the same state;
// heavy_charging: the same while the circuit charges; room_palette: one RoomPalette.
// --print writes, after each frame, checksums of the Screen, the physical palette and the
// random generator, and the shot count (the identity tests compare them across builds).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demon.h"
#include "frame_mark.h"
#include "gfx.h"
#include "view.h"
#include "heavy_scene.h"
#include "profile_scenes.h"
#include "platform.h"
#include "rng.h"

#include <zlib.h>

static int Scene(int argc, char** argv) {
  const char* mode = argv[1];
  if (argc == 3 && !strcmp(mode, "save")) return ProfileSave(argv[2], 0);
  if (argc == 3 && !strcmp(mode, "save_over")) return ProfileSave(argv[2], 1);
  if (argc == 3 && !strcmp(mode, "continue")) return ProfileContinue(argv[2]);
  if (argc == 4 && !strcmp(mode, "worldgen") && atoi(argv[2]) > 0 && atoi(argv[3]) >= atoi(argv[2]))
    return ProfileWorldgen((unsigned)atoi(argv[2]), (unsigned)atoi(argv[3]));
  if ((argc == 3 || (argc == 4 && !strcmp(argv[3], "--print"))) &&
      (!strcmp(mode, "ending") || !strcmp(mode, "ending_knife")) && atoi(argv[2]) > 0)
    return ProfileEnding(!strcmp(mode, "ending_knife"), atoi(argv[2]), argc == 4);
  if (argc == 3 && !strcmp(mode, "mixer") && atoi(argv[2]) > 0) return ProfileMixer(atoi(argv[2]));
  if (argc == 2 && !strcmp(mode, "track_sound")) return ProfileTrackSound();
  if (!strcmp(mode, "track_starts") && argc <= 3) {
    const char* how = argc == 3 ? argv[2] : "ahead";
    if (!strcmp(how, "ahead")) return ProfileTrackStarts(TRACK_STARTS_AHEAD);
    if (!strcmp(how, "slices")) return ProfileTrackStarts(TRACK_STARTS_SLICES);
    if (!strcmp(how, "cold")) return ProfileTrackStarts(TRACK_STARTS_COLD);
  }
  return -1;
}

int main(int argc, char** argv) {
  if (argc >= 2) {
    int status = Scene(argc, argv);
    if (status >= 0) return status;
  }
  int print = argc == 4 && !strcmp(argv[3], "--print");
  if ((argc != 3 && !print) || atoi(argv[2]) <= 0) {
    fprintf(stderr,
            "usage: vantorel-profile heavy|heavy_charging|room_palette FRAMES [--print]\n"
            "       vantorel-profile save|save_over|continue SAVE\n"
            "       vantorel-profile worldgen FIRST LAST\n"
            "       vantorel-profile ending|ending_knife FRAMES [--print]\n"
            "       vantorel-profile mixer SECONDS\n"
            "       vantorel-profile track_starts [ahead|slices|cold]\n"
            "       vantorel-profile track_sound\n");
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
    if (print) {
      RandomState r = GetRandomState();
      int n = 0;
      for (Shot* t = shots; t; t = t->next) n++;
      printf("frame %d screen %08lx palette %08lx random %08lx shots %d\n", i + 1,
             crc32(0, (const Bytef*)Screen->pixels, (uInt)(Screen->pitch * Screen->h)),
             crc32(0, (const Bytef*)PlatformPhysicalPalette(), 256 * sizeof(SDL_Color)),
             crc32(0, (const Bytef*)&r, sizeof r), n);
    }
  }
  return 0;
}
