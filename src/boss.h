// Bosses: the encounter state machine, pedestals and the kill quota, the boss bar and
// dialogue, the attack patterns, the final boss and the final room.
#ifndef VANTOREL_BOSS_H
#define VANTOREL_BOSS_H

#include "rules.h"

extern int boss_progress;  // bosses beaten, 0..3
extern int boss_state;     // BossState
extern int boss_room;
extern int boss_down;
extern int boss_flash;
extern int dialogue_step;
extern int dialogue_seen;
extern int home_signal;    // kind-7 shots home on the player while set
extern int boss_x, boss_y, boss_hp, boss_lives, boss_armour;
extern float damage_scale;
extern int boss_prev_x, boss_prev_y;  // where the second disc of a life loss is drawn

// The dialogue before a fight: blocks of rows, one row a message. side 0 the boss
// speaks (upper box), 1 SOVAN (lower box); lines sets the box height; last ends the
// block. Block b belongs to boss b; the final boss has block 3, or 4 with the Agate Knife.
struct DialogueRow {
  int side;
  int lines;
  int last;
  const char* text;
};
#define DIALOGUE_BLOCKS 5
#define DIALOGUE_ROWS 12
extern const DialogueRow dialogue_table[DIALOGUE_BLOCKS][DIALOGUE_ROWS];

void ResetBosses();
void StartBossFight(int room);
void UpdateBoss();
void DrawBossBar(int fill);
void ShowBossDialogue();
void DamageBoss(int x, int y, int radius, int power);
int KillQuotaMet();
void UpdatePedestal();
void DrawHeldItem(int k);
float TurnToward(float angle, float target, float step);
void ReleaseBossSurfaces();

// The fights themselves (boss_fight.cpp, boss_final.cpp). The encounter code calls these.
extern int trail_len;       // points of MERIDIAN's trail in use; cleared on reset, abandon, life loss
void InitBossPattern();     // StartBossFight, after boss_x/boss_y and the lives are set
void BossFight();           // one fight frame: boss_state BOSS_FIGHT, boss_down 0
void DrawBoss();            // draws boss boss_progress and counts boss_flash down
void FinalBossDefeated();   // boss 3, every frame from BOSS_BEATEN on
void SetUpFinalRoom();      // once, when the Cursed Seal is taken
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
// Inside the module: the final boss's moves and attacks, and its look (flash colour f).
void FinalBossFight(float aim);
void DrawFinalBoss(int f);
void ReleaseFinalPicture();
void ResetFinalBoss();

#endif
