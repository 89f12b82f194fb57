// Inside the boss module: the fights themselves (boss_fight.cpp, boss_final.cpp) as the
// encounter code (boss.cpp) drives them, and their pattern state.
#ifndef VANTOREL_BOSS_LOCAL_H
#define VANTOREL_BOSS_LOCAL_H

#include "boss.h"

// Pattern state of the fights (boss_fight.cpp); carried from fight to fight within a
// game, reset by value by ResetBossPatterns.
struct BossFightState {
  int trail_len = 0;          // points of MERIDIAN's trail in use; cleared on reset, abandon, life loss
  int fight_frames = 0;       // +1 every fight frame; every periodic pattern counts it
  int draw_count = 0;         // +1 every DrawBoss
  float meridian_heading = 0; // MERIDIAN's wandering direction
  float meridian_turn = 1.0f; // +1 or -1: the way the heading drifts
  int trail_x[10] = {}, trail_y[10] = {};  // MERIDIAN's trail, newest first
  float ring_angle = 0;       // ATARAXIA's satellite ring: rotation
  int ring_radius = 64;       // and radius in pixels
  int orb_count = 0;          // MERODACH: orbs = lives, rewritten every frame
  int orb_x[4] = {}, orb_y[4] = {};  // orb centres, world pixels
  float orb_angle[4] = {};    // orb headings
  int volley_count = 0;       // MERODACH's body volley steps
};
extern BossFightState boss_fight_state;
inline int& trail_len = boss_fight_state.trail_len;
inline int& fight_frames = boss_fight_state.fight_frames;
inline int& draw_count = boss_fight_state.draw_count;
inline float& meridian_heading = boss_fight_state.meridian_heading;
inline float& meridian_turn = boss_fight_state.meridian_turn;
inline int (&trail_x)[10] = boss_fight_state.trail_x;
inline int (&trail_y)[10] = boss_fight_state.trail_y;
inline float& ring_angle = boss_fight_state.ring_angle;
inline int& ring_radius = boss_fight_state.ring_radius;
inline int& orb_count = boss_fight_state.orb_count;
inline int (&orb_x)[4] = boss_fight_state.orb_x;
inline int (&orb_y)[4] = boss_fight_state.orb_y;
inline float (&orb_angle)[4] = boss_fight_state.orb_angle;
inline int& volley_count = boss_fight_state.volley_count;

// The fights' pictures, freed by ReleaseBossFightImages.
struct SDL_Surface;
struct BossSpriteState {
  SDL_Surface* boss_sprite = nullptr;   // the sprite sheet of boss boss_progress, once drawn
  int sprite_boss = -1;                 // whose sheet boss_sprite holds; a failed load is not retried
  SDL_Surface* ending_picture = nullptr;  // the closing picture of a game won in wuss mode
  int picture_tried = 0;  // the wuss-mode picture is loaded once, even when it is missing
};
extern BossSpriteState boss_sprite_state;
inline SDL_Surface*& boss_sprite = boss_sprite_state.boss_sprite;
inline SDL_Surface*& ending_picture = boss_sprite_state.ending_picture;

// The fights themselves (boss_fight.cpp, boss_final.cpp). The encounter code calls these.
void InitBossPattern();     // StartBossFight, after boss_x/boss_y and the lives are set
void BossFight();           // one fight frame: boss_state BOSS_FIGHT, boss_down 0
void DrawBoss();            // draws boss boss_progress and counts boss_flash down
void FinalBossDefeated();   // boss 3, every frame from BOSS_BEATEN on
void ReleaseBossFightImages();  // frees the boss sprite and the final picture, if loaded
// The pattern state of every fight back to its values at program start (ResetBosses).
void ResetBossPatterns();

// Direction from the first point to the second (atan2 in double, returned as float).
float Bearing(int x1, int y1, int x2, int y2);
// 1 when the boss's box centred on (x, y) touches no solid cell: 24x24 for bosses 0..2,
// 12x16 for the final boss.
int BossSpotFree(int x, int y);

// The final boss and the Divine Seal (boss_final.cpp), reset by value by ResetFinalBoss.
struct BossFinalState {
  float final_heading = 0;
  int ending_timer = 0;           // frames of the Divine Seal sequence
  float seal_angle = 0;           // direction of the seal's lightning and sparks
  int blast_left = 0, blast_radius = 0;  // the defeat blast ring: width left, outer radius
};
extern BossFinalState boss_final_state;
inline float& final_heading = boss_final_state.final_heading;
inline int& ending_timer = boss_final_state.ending_timer;
inline float& seal_angle = boss_final_state.seal_angle;
inline int& blast_left = boss_final_state.blast_left;
inline int& blast_radius = boss_final_state.blast_radius;
// The final boss's moves and attacks, and its look (flash colour f).
void FinalBossFight(float aim);
void DrawFinalBoss(int f);
void ReleaseFinalPicture();
void ResetFinalBoss();

#endif
