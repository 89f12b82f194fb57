// The in-game loop: the start of a game, one fixed-order frame after another, the Agate
// Knife, and the game-over screen.
#include "assets.h"
#include "game.h"

#include "audio.h"
#include "music.h"
#include "automap.h"
#include "boss.h"
#include "demon.h"
#include "ending.h"
#include "features.h"
#include "gfx.h"
#include "view.h"
#include "help.h"
#include "input.h"
#include "mapgen.h"
#include "worldgen.h"
#include "platform.h"
#include "player.h"
#include "save.h"
#include "state.h"

GameState game_state;

// The agate's picture, loaded on first use.
struct GameAgateState {
  SDL_Surface* agate_image = nullptr;
  int agate_tried = 0;
};
static GameAgateState game_agate_state;
static SDL_Surface*& agate_image = game_agate_state.agate_image;
static int& agate_tried = game_agate_state.agate_tried;

static int ValidRoom(int r) { return r >= 0 && r < MAX_ROOMS; }

// The room of the frame; a player outside every room (never in a sound world) reads
// as standing in an empty normal room.
static const Room& CurrentRoom() {
  static const Room none = {0, 0, 5, 5, -1, 1, 0, 0, 0, ROOM_NORMAL, 0, 0, nullptr};
  return ValidRoom(current_room) ? rooms[current_room] : none;
}

static float DepthRatio() {
  if (max_depth <= 0) return 0.0f;
  return (float)CurrentRoom().depth / (float)max_depth;
}

// Everything a game leaves behind goes before the next one starts, so that a game after
// another plays exactly as the first game of the program would. What stays on purpose:
// the menu's selection, the volume, the HUD toggles, the message blink and help hint
// counts, and the loaded images.
void ResetGame() {
  ResetEntities();
  ResetBosses();
  ResetGameState();
  ResetRoomPalettes();
  ResetHelpView();
}

void ResetGameLoop() {
  ResetState(game_state);
  paused = quit_confirm = map_open = teleport_view = 0;
  show_upgrades = 0;
  show_artifacts = 1;
  upgrades_were_shown = ending_pending = loading_save = fresh_game = 0;
  message_id = message_timer = 0;
  frame_count = 0;
}

void BuildWorld() {
  if (loading_save) {
    MapAlloc();
    generate_attempts = 0;
    ReadMap();
    LoadPopulation();
  } else {
    PrepareWorld();
    PopulateWorld();
  }
}

void StartGame(const char* save_path) {
  ResetGame();
  play_time_ms = 0;
  ShowLoading(0, 0);
  if (save_path && save_path[0]) {
    OpenSaveFile(save_path);
    if (!loading_save) {
      // A damaged save is left on disk as it is and no game starts: the loop ends at
      // once and the player is back at the title menu.
      ShowDamagedSave();
      ResetGameState();
      game_running = 0;
      return;
    }
  }
  BuildWorld();
  ResetBosses();
  ResetGameState();
  if (loading_save) {
    fresh_game = 0;
    ReadPlayerState();
  } else {
    // The middle of the map, inside the centre room.
    player_x = MAP_PIXELS / 2 - PLAYER_CENTRE_X;
    player_y = MAP_PIXELS / 2 - PLAYER_CENTRE_Y;
  }
  StartAutomap();
  if (loading_save) CloseSaveFile();
  max_depth = 0;
  for (int i = 0; i < MAX_ROOMS; i++)
    if (rooms[i].depth > max_depth) max_depth = rooms[i].depth;
  frame_count = 0;
  last_kills = 0;
  game_running = 1;
  screen_mode = "game";
}

// Room entry: the palette, the automap, a boss fight, the checkpoint, the first visit.
static void EnterRoom() {
  last_room = current_room;
  if (!ValidRoom(current_room)) return;
  Room& room = rooms[current_room];
  RoomPalette(DepthRatio());
  MarkCurrentRoom(current_room);
  entry_x = player_x;
  entry_y = player_y;
  if (room.kind == ROOM_BOSS) {
    SealRoomDoors(current_room);
    StartBossFight(current_room);
  }
  if ((room.checkpoint || current_room == 0) && artifacts[ART_CURSED_SEAL] == 0) {
    checkpoint_x = CellStart(room.x + room.w / 2) + 8;
    checkpoint_y = CellStart(room.y + room.h / 2) + 4;
  }
  if (!room.visited) {
    room.visited = 1;
    rooms_explored += 1;
    if (rooms_explored == MAX_ROOMS) agate_room = current_room;
    FirstVisit(current_room);
  }
}

// The Agate Knife wanders over the floor of its room until the player touches it.
static void AgateKnife() {
  if (!agate_tried) {
    agate_tried = 1;
    agate_image = LoadImage(DAT_I_AGATE, 0);
  }
  const Room& room = CurrentRoom();
  int kx = CellStart(room.x + 1) +
           (int)((TableSin((float)(agate_phase * 1.33)) * 0.5 + 0.5) * (CellStart(room.w) - 2 * CELL));
  int ky = CellStart(room.y + 1) +
           (int)((TableCos((float)(agate_phase * 0.7)) * 0.5 + 0.5) * (CellStart(room.h) - 2 * CELL));
  if (Distance(player_x, player_y, kx, ky) < 20) {
    agate_room = -1;
    message_id = 50;
    message_timer = 150;
    PlaySound(DAT_A_CRYSTAL2, 128, 0);
    refill_level = TOP_LEVEL;
    hp = 6;
    shield_level = TOP_LEVEL;
    charge_level = TOP_LEVEL;
  }
  BlitWhole(agate_image, kx - scroll_x - 16, ky - scroll_y - 16);
  agate_phase = (float)(agate_phase + 0.05);
}

static void WorldView() {
  UpdateCamera(player_x - 156, player_y - 116);
  DrawRoomView(scroll_x, scroll_y, 1, 1);
  int walk_frame = walk_step / walk_div;
  if (hurt_timer != 0) {
    // The hurt player blinks.
    if (frame_count % 2 == 0) DrawPlayer(156, 114, player_dir, walk_frame);
    if (!paused) hurt_timer += 1;
  } else {
    DrawShield();
    if (circuit_charge > 0 && release_timer == 0) DrawChargePreview();
    DrawPlayer(156, 114, player_dir, walk_frame);
  }
  frame_count += 1;
  if (boss_state >= BOSS_INTRO && boss_state <= BOSS_FADE_LAST && !paused) UpdateBoss();
  DrawEntities();
  if (!paused) MoveEntities();
  if (boss_state == BOSS_FIGHT) DrawBossBar(100);
  // The kind is read again before each test: a pedestal may change it.
  if (CurrentRoom().kind == ROOM_WEAPON) UpdatePedestal();
  if (CurrentRoom().kind == ROOM_FINAL && boss_progress == 3) UpdatePedestal();
  if (CurrentRoom().kind == ROOM_CLEARED && current_room % 1000 == 999) UpdatePedestal();
  if (agate_room >= 0 && current_room == agate_room) AgateKnife();
  if (seal_timer > 0) AnimateBossDoor();
  int skip_regen = 0;
  if (release_timer > 0) skip_regen = AnimateBlast();
  if (!paused && !skip_regen) RegenerateShield();
}

int MovementAllowed() {
  const Room& room = CurrentRoom();
  if (hurt_timer != 0 && hp <= 1) return 0;
  // Taking a weapon from its pedestal, and the seal from the final room.
  if (room.kind == ROOM_WEAPON && KillQuotaMet() &&
      tile_at(CellOf(PlayerCentreX()), CellOf(PlayerCentreY())) == TILE_PEDESTAL && room.enemy_count == 0)
    return 0;
  if (room.kind == ROOM_FINAL && KillQuotaMet() &&
      DistanceToPlayer(RoomCentreX(room), RoomCentreY(room)) <= 31 &&
      room.enemy_count == 0 && boss_progress == 3)
    return 0;
  if (camera_mode != 0) return 0;
  if (boss_state == BOSS_INTRO || boss_state >= BOSS_BEATEN) return 0;
  if (seal_timer != 0) return 0;
  if (paused) return 0;
  return 1;
}

int GameFrame() {
  if (!game_running) return 0;
  screen_mode = "game";

  // Hurt and death, then the circuit's figures for this frame.
  ResolveHurt();
  UpdateCircuitStats();

  current_room = room_at(CellOf(player_x), CellOf(player_y));
  if (current_room != last_room) EnterRoom();

  if (monsters_killed != last_kills) {
    RoomPalette(DepthRatio());
    last_kills = monsters_killed;
  } else if (current_room == 0 && artifacts[ART_CURSED_SEAL] == 1) {
    RoomPalette(0.0f);
  }

  if (!map_open) WorldView();

  DrawArtifacts();
  UpdateFeature(CellOf(PlayerCentreX()), CellOf(PlayerCentreY()));

  if (map_open) {
    DrawAutomap();
    if (show_upgrades == 1) {
      show_upgrades = 0;
      upgrades_were_shown = 1;
    }
  } else {
    if (upgrades_were_shown == 1) show_upgrades = 1;
    upgrades_were_shown = 0;
  }

  DrawHud();
  if (boss_state == BOSS_ENDING && !paused) UpdateBoss();
  if (dialogue_step != 0 && !paused) ShowBossDialogue();
  if (paused && !map_open && !quit_confirm) DrawPauseOverlay();
  if (quit_confirm) DrawQuitPrompt();

  PresentScreen();
  UpdateAudio();
  FrameDelay(0);

  int allowed = MovementAllowed();
  ReadInput();
  if (map_open) paused = 1;
  if (allowed) MovePlayer();
  if (frame_count % 330 == 329) ActivateRandomMonster();
  if (quit_confirm && key_b) {
    quit_confirm = 0;
    paused = 0;
    game_running = 0;
  }
  if (lives == 0 && wuss_mode == 0) return 0;
  if (ending_pending) {
    ending_pending = 0;
    RunEnding();
    return 0;
  }
  return 1;
}

void EndGame() {
  if (ending_pending) {
    ending_pending = 0;
    RunEnding();
  }
  if (lives == 0 && wuss_mode == 0) {
    screen_mode = "gameover";
    FillRect(0, 0, SCREEN_W, SCREEN_H, 0);
    DrawText(92, 116, "G A M E   O V E R", 255);
    PresentScreen();
    PlatformSleep(2000);
  }
}

void PlayGame(const char* save_path) {
  StartGame(save_path);
  while (GameFrame()) {
  }
  EndGame();
}

void ReleaseAgateImage() {
  FreeImage(agate_image);
  ResetState(game_agate_state);
}
