// The heavy entity scene shared by the benchmark and the profiler: 200 active monsters,
// 800 live shots (30 beams) and 20 gems in the player's room, built from seed 7 the same
// way on every compiler. Each measured frame starts from the same state.
#ifndef VANTOREL_HEAVY_SCENE_H
#define VANTOREL_HEAVY_SCENE_H

// Opens the Screen, loads the images and builds the scene once (later calls do nothing).
void BuildHeavyScene();
// Back to the starting state: the same monsters, shots and player.
void RestoreHeavyScene();
int HeavySceneMonsters();
// 1: the player charges the circuit (a reticle on every monster the charge can hurt, the
// in-range ring on those within reach); 0: no charge.
void SetHeavySceneCharging(int charging);

#endif
