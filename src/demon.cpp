// Entity records and lists: monsters, shots, gems, the room gem lists and the grid.
#include "demon.h"

// Holds the heads of the entity lists and the counters that the other modules share; the functions
// have empty bodies or return null or zero. As globals without initialisers, the pointers start
// null and the counts at 0, so a walk over any list ends at once. A monster can be on two lists,
// through next and next_active.
Monster* monsters;
Monster* active_monsters;
Shot* shots;
Gem* gems;
// One list head per room, linked through nxt_in_room; the size must equal MAX_ROOMS, which the
// header's declaration uses.
Gem* room_gems[3000];
int gem_count, monster_total, monsters_killed, deepest_visit;
int spread_marks[3000];
GridNode* monster_grid[20][20];
SDL_Surface* monster_sprites[10];

void ReleaseEntities() {}
void ReleaseEntityImages() {}
void CreateGem(int, int, int, int) {}
void GridInsert(Monster*) {}
// Null is an empty cell: the marker loop in DrawEntities ends at once.
GridNode* GridCell(int, int) { return nullptr; }
void WriteEntities() {}
void ReadEntities() {}
void LoadMonsterImages() {}
// Null means that no monster was made, so a caller must test the result before using it.
Monster* SpawnMonster(int, int, int, int) { return nullptr; }
Monster* SpawnRandomMonster(int, int, int) { return nullptr; }
void PopulateWorld() {}
void ActivateMonster(Monster*) {}
void TryActivate(Monster*) {}
void EnterRoomMonsters(int) {}
void SpreadActivation(int) {}
void ActivateRandomMonster() {}
void ScaleMonsters() {}
void CullMonsters(int) {}
void FinalWaveMonsters() {}
void ConvertToFinalMonster(Monster*) {}
void UpdateMonster(Monster*) {}
void TryMoveMonster(Monster*, int, int) {}
int CanChase(int) { return 0; }
int CanEnterRoom(int) { return 0; }
float AimAtPlayer(int, int) { return 0; }
// Zero counts as touching the player, so BeamWalk stops at its first point.
int DistanceToPlayer(int, int) { return 0; }
Shot* SpawnShot(int, int, Monster*, int, float, float) { return nullptr; }
Shot* SpawnBeam(int, int, Monster*, float, int, int, float, int) { return nullptr; }
Shot* SpawnFreeBeam(int, int, float, int, int, float, int) { return nullptr; }
Shot* SpawnBossShot(int, int, int, float, float, int) { return nullptr; }
void FireVolley(Monster*, int) {}
void PlayShotSound(int, int) {}
void ClearArtifactRoom(int) {}
void MoveEntities() {}
void UpdateShot(Shot*) {}
void DropCrystal(int, int, int, int) {}
void HitMonster(Monster*) {}
void HitMonsters(int, int, int, int) {}
void CancelShots(int, int, int) {}
void GatherCrystals() {}
void DrawEntities() {}
void DrawMonster(Monster*) {}
void DrawShot(Shot*) {}
void DrawGem(Gem*) {}
void DrawHiddenMarker(int, int) {}
