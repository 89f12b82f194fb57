// Inside the boss module: the fights themselves (boss_fight.cpp, boss_final.cpp) as the
// encounter code (boss.cpp) drives them, and their pattern state.
#ifndef VANTOREL_BOSS_LOCAL_H
#define VANTOREL_BOSS_LOCAL_H

#include "boss.h"

// The fights themselves (boss_fight.cpp, boss_final.cpp). The encounter code calls these.
extern int trail_len;       // points of MERIDIAN's trail in use; cleared on reset, abandon, life loss
void InitBossPattern();     // StartBossFight, after boss_x/boss_y and the lives are set
void BossFight();           // one fight frame: boss_state BOSS_FIGHT, boss_down 0
void DrawBoss();            // draws boss boss_progress and counts boss_flash down
void FinalBossDefeated();   // boss 3, every frame from BOSS_BEATEN on
void ReleaseBossFightImages();  // frees the boss sprite and the final picture, if loaded
// The pattern state of every fight back to its values at program start (ResetBosses).
void ResetBossPatterns();

// Pattern state of the fights (boss_fight.cpp); carried from fight to fight within a game.
struct SDL_Surface;
extern int fight_frames;           // +1 every fight frame; every periodic pattern counts it
extern int draw_count;             // +1 every DrawBoss
extern SDL_Surface* boss_sprite;   // the sprite sheet of boss boss_progress, once drawn
extern float meridian_heading;     // MERIDIAN's wandering direction
extern float meridian_turn;        // +1 or -1: the way the heading drifts
extern int trail_x[10], trail_y[10];  // MERIDIAN's trail, newest first
extern float ring_angle;           // ATARAXIA's satellite ring: rotation
extern int ring_radius;            // and radius in pixels
extern int orb_count;              // MERODACH: orbs = lives, rewritten every frame
extern int orb_x[4], orb_y[4];     // orb centres, world pixels
extern float orb_angle[4];         // orb headings
extern int volley_count;           // MERODACH's body volley steps
// Direction from the first point to the second (atan2 in double, returned as float).
float Bearing(int x1, int y1, int x2, int y2);
// 1 when the boss's box centred on (x, y) touches no solid cell: 24x24 for bosses 0..2,
// 12x16 for the final boss.
int BossSpotFree(int x, int y);

// The final boss and the Divine Seal (boss_final.cpp).
extern float final_heading;
extern int ending_timer;           // frames of the Divine Seal sequence
extern float seal_angle;           // direction of the seal's lightning and sparks
extern int blast_left, blast_radius;  // the defeat blast ring: width left, outer radius
extern SDL_Surface* ending_picture;   // the closing picture of a game won in wuss mode
// The final boss's moves and attacks, and its look (flash colour f).
void FinalBossFight(float aim);
void DrawFinalBoss(int f);
void ReleaseFinalPicture();
void ResetFinalBoss();

#endif
