// vantorel-replay --monkey: random holds of random buttons through the title menu,
// games, the quit prompt, game over, Continue, the help viewer and the map, with the
// world's invariants checked after every frame of play. A broken invariant leaves the
// script of the run so far (seed and holds), which replays it exactly.
#include "monkey.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "boss.h"
#include "dump.h"
#include "demon.h"
#include "game.h"
#include "input.h"
#include "main.h"
#include "mapgen.h"
#include "platform.h"
#include "player.h"
#include "pngio.h"
#include "save.h"
#include "scripted.h"
#include "splitmix.h"

// ---------------------------------------------------------------- invariants

namespace {

// Longer than any list a world can hold: a list still going past it is a loop.
const size_t LIST_LIMIT = 50000000;

// Holds the latest message. The checks return a pointer to it, so the text lasts only until the
// next Broken call; Fail copies it before dumping the state.
char broken[300];

// Returns the buffer so that a check can report and leave in one statement. Longer messages are
// cut to fit.
const char* Broken(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(broken, sizeof broken, format, args);
  va_end(args);
  return broken;
}

// The monster list changes only when a world is made or loaded, so its sorted copy
// (for the membership of the active list) is made again only then: whenever the list
// differs from the copy in order. (A new world may reuse the old one's addresses.)
std::vector<const Monster*> listed_monsters, sorted_monsters;

// Looks up the address without reading through it, so a stray pointer can be tested. It is right
// only after CheckMonsters has brought sorted_monsters up to date.
bool InMonsterList(const Monster* m) {
  return std::binary_search(sorted_monsters.begin(), sorted_monsters.end(), m);
}

// Checks in three stages: the full list, the room counters against it, then the active list. The
// order matters because the active list is judged by the count and the sorted copy that the
// earlier stages make.
const char* CheckMonsters() {
  static int living[MAX_ROOMS];
  // The array is static, so it keeps the last call's counts until they are cleared.
  memset(living, 0, sizeof living);
  size_t count = 0, marked_active = 0;
  bool same = true;
  for (const Monster* m = monsters; m; m = m->next) {
    if (count >= listed_monsters.size() || listed_monsters[count] != m) same = false;
    if (++count > LIST_LIMIT) return Broken("the monster list does not end");
    if (m->room < 0 || m->room >= MAX_ROOMS) return Broken("a monster is in room %d", m->room);
    if (m->type < 0 || m->type >= MONSTER_KINDS) return Broken("a monster is of kind %d", m->type);
    if (m->delete_me) continue;
    living[m->room]++;
    if (m->active) marked_active++;
  }
  for (int r = 0; r < MAX_ROOMS; r++)
    if (rooms[r].enemy_count != living[r])
      return Broken("room %d counts %d monsters, %d live in it", r, rooms[r].enemy_count, living[r]);
  // The count is compared as well because a list that only lost its tail still matches the copy up
  // to its end: 3 monsters against a copy of 5 leave same true.
  if (!same || count != listed_monsters.size()) {
    listed_monsters.clear();
    for (const Monster* m = monsters; m; m = m->next) listed_monsters.push_back(m);
    sorted_monsters = listed_monsters;
    std::sort(sorted_monsters.begin(), sorted_monsters.end());
  }
  size_t on_list = 0;
  for (const Monster* m = active_monsters; m; m = m->next_active) {
    // Also stops a looping active list, which would outgrow the monster list.
    if (++on_list > count) return Broken("the active list is longer than the monster list");
    // Must come before the fields of m are read, since an address outside the monster list may
    // point to freed memory.
    if (!InMonsterList(m)) return Broken("a monster of the active list is not in the monster list");
    if (m->delete_me) return Broken("a dead monster is on the active list after the sweep");
    if (!m->active) return Broken("a monster of the active list is not marked active");
  }
  // The loop has shown that each entry on the active list is alive and marked, so a difference
  // here means that a marked monster is missing from it.
  if (on_list != marked_active)
    return Broken("%zu living monsters are marked active, %zu are on the active list", marked_active, on_list);
  return nullptr;
}

const char* CheckShots() {
  size_t count = 0;
  for (const Shot* s = shots; s; s = s->next)
    if (++count > LIST_LIMIT) return Broken("the shot list does not end");
  return nullptr;
}

// Collects the addresses of the whole gem list, then walks the room lists against them. Gems
// marked delete_me count neither as live nor towards gem_count, but they must still be linked in
// their room's list.
const char* CheckGems() {
  static std::vector<const Gem*> all;
  all.clear();
  size_t live = 0;
  for (const Gem* g = gems; g; g = GemNext(g)) {
    if (all.size() >= LIST_LIMIT) return Broken("the gem list does not end");
    all.push_back(g);
    if (g->room < 0 || g->room >= MAX_ROOMS) return Broken("a gem is in room %d", g->room);
    if (g->delete_me) continue;
    live++;
    // Gem positions are in pixels and room_at takes cells of 32: a gem at (70, 40) lies in cell
    // (2, 1).
    int at = room_at(g->x / 32, g->y / 32);
    if (at != g->room) return Broken("a gem of room %d lies at (%d, %d), in room %d", g->room, g->x, g->y, at);
  }
  if ((long long)live != gem_count) return Broken("gem_count is %d, %zu gems lie about", gem_count, live);
  std::sort(all.begin(), all.end());
  size_t in_rooms = 0;
  for (int r = 0; r < MAX_ROOMS; r++) {
    const Gem* before = nullptr;
    for (const Gem* g = room_gems[r]; g; g = GemNextInRoom(g)) {
      // Ends the walk if a room list loops, and keeps the subtraction after the loops from going
      // below zero.
      if (++in_rooms > all.size()) return Broken("the room lists hold more gems than the gem list");
      if (!std::binary_search(all.begin(), all.end(), g)) return Broken("room %d's list holds a gem not in the gem list", r);
      if (g->room != r) return Broken("room %d's list holds a gem of room %d", r, g->room);
      // The first gem of a room must have no predecessor, and each later one must point back to
      // the gem just visited.
      if (GemPrevInRoom(g) != before) return Broken("room %d's gem list is not linked back", r);
      before = g;
    }
  }
  if (in_rooms != all.size()) return Broken("%zu gems are in no room's list", all.size() - in_rooms);
  return nullptr;
}

// Accepts 0 to 25 and the single value 30; 26 to 29 are invalid.
bool LevelInRange(int v) { return (v >= 0 && v <= 25) || v == 30; }

const char* CheckPlayer() {
  // The offsets lead from the player's position to the centre, which is then turned into a cell:
  // (100, 60) gives (108, 72) and so cell (3, 2).
  int cx = (player_x + 8) / 32, cy = (player_y + 12) / 32;
  if (room_at(cx, cy) < 0) return Broken("the player's centre cell (%d, %d) is in no room", cx, cy);
  // -1 is allowed here, so code that indexes rooms by current_room has to test it first.
  if (current_room < -1 || current_room >= MAX_ROOMS) return Broken("the current room is %d", current_room);
  int max_hp = shield_level == 30 ? 6 : 3;
  if (hp < 0 || hp > max_hp) return Broken("hp is %d, not in 0..%d", hp, max_hp);
  if (lives < 0) return Broken("lives is %d", lives);
  if (life_progress < 0 || life_progress > 87) return Broken("the extra-life meter is %d", life_progress);
  if (!LevelInRange(shield_level) || !LevelInRange(charge_level) || !LevelInRange(refill_level))
    return Broken("the levels are %d, %d, %d", shield_level, charge_level, refill_level);
  // Levels 4 and 6 give 10 * 50 + 250 = 750. The charge may be negative, down to -750 in this
  // case.
  int cap = (charge_level + refill_level) * 50 + 250;
  if (circuit_max != cap) return Broken("the circuit's maximum is %d, its levels make %d", circuit_max, cap);
  if (circuit_charge < -cap || circuit_charge > cap) return Broken("the circuit charge is %d of %d", circuit_charge, cap);
  if (shield_hp < 0 || shield_hp > 30) return Broken("the shield strength is %d", shield_hp);
  if (crystals < 0) return Broken("the crystals are %d", crystals);
  if (boss_progress < 0 || boss_progress > 3) return Broken("%d bosses are beaten", boss_progress);
  if (rooms_explored < 0 || rooms_explored > MAX_ROOMS) return Broken("%d rooms are explored", rooms_explored);
  return nullptr;
}

}  // namespace

// Returns nullptr when the world is sound, otherwise the first broken rule. Each check runs only
// while why is still nullptr, so a later one cannot replace the message.
const char* BrokenInvariant() {
  if (!map.tiles || !map.room_ids) return Broken("a game is running without a world");
  const char* why = CheckMonsters();
  if (!why) why = CheckShots();
  if (!why) why = CheckGems();
  if (!why) why = CheckPlayer();
  return why;
}

// ---------------------------------------------------------------- the script

std::string MonkeyScript(const MonkeyHold* holds, size_t count, unsigned seed, const std::string& why) {
  std::string s = "# vantorel-replay --monkey, seed " + std::to_string(seed) + ": " + why + "\n";
  s += "# Replays the run: vantorel-replay --workdir EMPTY_NEW_DIR THIS_FILE\n";
  s += "seed " + std::to_string(seed) + "\n";
  for (size_t i = 0; i < count;) {
    // Neighbouring holds with the same buttons are joined: 5 and 7 steps become one line of 12. A
    // single hold must not be longer than 100000000 steps, or j would stay at i and the loop would
    // not advance.
    long long steps = 0;
    size_t j = i;
    while (j < count && holds[j].held == holds[i].held && steps + holds[j].steps <= 100000000) steps += holds[j++].steps;
    s += std::to_string(steps);
    for (int b = 0; b < BTN_COUNT; b++)
      if (holds[i].held & (1u << b)) s += std::string(" ") + ScriptButtonName(b);
    s += "\n";
    i = j;
  }
  return s;
}

// ---------------------------------------------------------------- the run

namespace {

struct Run {
  long long frames;
  unsigned seed;
  std::string script_path;
  uint64_t random;
  std::vector<MonkeyHold> holds;
  // What the run went through.
  long long play_frames, games, continued, game_overs, saves, helps, maps;
  int deepest, explored;
  std::string last_mode;
  int last_map_open;
  long long save_stamp;
} run;

// The monkey's own numbers, apart from the game's random sequence.
uint64_t Next() { return SplitMix64(&run.random); }

// Gives 0 to n - 1; n must be positive.
int Below(int n) { return (int)(Next() % (uint64_t)n); }

// Buttons by how often a player reaches for them. START in the title menu would end
// the program, so there it is never pressed.
int PickButton(bool in_menu) {
  static const struct {
    int button, weight;
  } table[] = {
      {BTN_UP, 6},     {BTN_DOWN, 6},    {BTN_LEFT, 6},      {BTN_RIGHT, 6},  {BTN_UPLEFT, 3},
      {BTN_UPRIGHT, 3}, {BTN_DOWNLEFT, 3}, {BTN_DOWNRIGHT, 3}, {BTN_X, 12},     {BTN_B, 8},
      {BTN_A, 2},      {BTN_Y, 2},       {BTN_R, 2},         {BTN_L, 1},      {BTN_SELECT, 2},
      {BTN_START, 1},  {BTN_VOLUP, 1},   {BTN_VOLDOWN, 1},
  };
  // The weights add up to 68. A draw of 40 loses 24 for the four straight directions and 12 for
  // the diagonals, and the 4 left falls within the 12 of BTN_X.
  int total = 0;
  for (const auto& t : table) total += t.weight;
  for (;;) {
    int r = Below(total);
    for (const auto& t : table) {
      if (r < t.weight) {
        // Leaves only the inner loop, so the outer one draws again and the other buttons keep
        // their relative odds.
        if (in_menu && t.button == BTN_START) break;
        return t.button;
      }
      r -= t.weight;
    }
  }
}

MonkeyHold NextHold() {
  MonkeyHold h;
  // Mostly taps and short holds; now and then a long walk, so the monkey gets about.
  int kind = Below(10);
  // Four in ten holds last 1 to 8 steps, four last 1 to 60, and two last 30 to 239.
  h.steps = kind < 4 ? 1 + Below(8) : kind < 8 ? 1 + Below(60) : 30 + Below(210);
  h.held = 0;
  // One hold in ten presses nothing at this point. Otherwise 70% ask for one button, 24% for two
  // and 6% for three; drawing the same button twice leaves fewer.
  if (Below(10) != 0) {
    int n = Below(20) < 14 ? 1 : Below(5) < 4 ? 2 : 3;
    bool in_menu = strcmp(screen_mode, "menu") == 0;
    for (int i = 0; i < n; i++) h.held |= 1u << PickButton(in_menu);
  }
  // Standing on a feature (a save point, a chest, a station, a checkpoint), B is tried
  // more often than chance alone would: saves and Continue come into the run that way.
  if (strcmp(screen_mode, "game") == 0 && map.tiles && Below(2) == 0) {
    int code = tile_at((player_x + 8) / 32, (player_y + 12) / 32);
    if ((code >= TILE_CHECKPOINT && code <= TILE_CRYSTAL_DEVICE) || code == TILE_PEDESTAL) h.held |= 1u << BTN_B;
  }
  return h;
}

// The end handler of the script. The hold is stored in full before it is played, so the last entry
// may be longer than what has run.
void GiveNextHold() {
  MonkeyHold h = NextHold();
  run.holds.push_back(h);
  std::string line = std::to_string(h.steps);
  for (int b = 0; b < BTN_COUNT; b++)
    if (h.held & (1u << b)) line += std::string(" ") + ScriptButtonName(b);
  ScriptLoadText(line + "\n", "monkey");
}

void Report(FILE* to, const char* verdict) {
  fprintf(to,
          "monkey: seed %u, %d frames, %lld of them in play: %lld games (%lld continued), %lld game overs, "
          "%lld saves, help %lld times, map %lld times, %d rooms explored in one game, deepest room depth %d; "
          "%s\n",
          run.seed, ScriptStep(), run.play_frames, run.games, run.continued, run.game_overs, run.saves, run.helps,
          run.maps, run.explored, run.deepest, verdict);
}

// The holds actually run so far: the last one is cut where the run stands.
void Fail(const char* why) {
  // With holds of 10, 20 and 30 steps and a stop at step 25, the script gets 10 and 15, and the
  // third hold is dropped.
  long long left = ScriptStep();
  std::vector<MonkeyHold> ran;
  for (const MonkeyHold& h : run.holds) {
    if (left <= 0) break;
    MonkeyHold k = h;
    if (k.steps > left) k.steps = (int)left;
    ran.push_back(k);
    left -= k.steps;
  }
  std::string text = MonkeyScript(ran.data(), ran.size(), run.seed, std::string("after step ") +
                                                                    std::to_string(ScriptStep()) + ", " + why);
  std::string broken_why = why;  // the dump below reuses the message buffer
  FILE* f = fopen(run.script_path.c_str(), "w");
  bool written = f && CloseWrittenFile(f, run.script_path, fwrite(text.data(), 1, text.size(), f) != text.size());
  std::string dump = run.script_path + ".json";
  // WriteDump stands left of && so that the state is saved even when the script could not be
  // written.
  written = WriteDump(dump.c_str()) == 0 && written;
  Report(stderr, ("BROKEN: " + broken_why).c_str());
  if (written)
    fprintf(stderr, "monkey: the run is replayed by %s; the state it came to is in %s\n", run.script_path.c_str(),
            dump.c_str());
  else
    fprintf(stderr, "monkey: cannot write %s\n", run.script_path.c_str());
  fflush(nullptr);
  // Status 3 sets a broken invariant apart from the 2 of a run that cannot start and the 0 of one
  // that held.
  exit(3);
}

long long SaveStamp() {
  struct stat st;
  if (stat(SAVE_PATH, &st) != 0) return 0;
  return (long long)st.st_ino * 1000003 + st.st_mtim.tv_nsec + st.st_size;
}

void CountWhatHappened(bool in_play) {
  std::string mode = screen_mode;
  if (mode != run.last_mode) {
    // Coming back from the help viewer is the same game going on, so it is not counted again.
    if (mode == "game" && run.last_mode != "help") {
      run.games++;
      if (loading_save) run.continued++;
    }
    if (mode == "help") run.helps++;
    // A game over is inferred from arriving in the menu with no lives left. The splash and help
    // screens are left out because they also lead to the menu without a game having ended.
    if (mode == "menu" && run.last_mode != "help" && run.last_mode != "splash" && lives == 0 && !wuss_mode)
      run.game_overs++;
    run.last_mode = mode;
  }
  if (!in_play) return;
  run.play_frames++;
  // Counts only the step on which the map opens, not each frame it stays open.
  if (map_open && !run.last_map_open) run.maps++;
  run.last_map_open = map_open;
  if (deepest_visit > run.deepest) run.deepest = deepest_visit;
  if (rooms_explored > run.explored) run.explored = rooms_explored;
  // The save file is looked at on every 8th frame of play, so saves closer together than that may
  // count as one.
  if (run.play_frames % 8 == 0) {
    long long stamp = SaveStamp();
    if (stamp != run.save_stamp && stamp != 0) run.saves++;
    run.save_stamp = stamp;
  }
}

}  // namespace

void MonkeyAfterStep() {
  bool in_play = strcmp(screen_mode, "game") == 0 && game_running && map.tiles;
  // Comes before the checks so that the report of a failure includes this frame.
  CountWhatHappened(in_play);
  if (in_play) {
    if (const char* why = BrokenInvariant()) Fail(why);
  }
  // Tested after the invariants, so the last frame is checked before the run is declared good.
  if (ScriptStep() >= run.frames) {
    Report(stdout, "every invariant held");
    fflush(nullptr);
    exit(0);
  }
}

void MonkeyStart(long long frames, unsigned seed, const std::string& script_path) {
  run = Run();
  run.frames = frames;
  run.seed = seed;
  run.script_path = script_path;
  // Spreads small seeds over 64 bits so that neighbouring ones start far apart; seed 0 starts at
  // 1.
  run.random = seed * 0x2545F4914F6CDD1Dull + 1;
  // Starting from the current screen keeps it from being counted as a change on the first step.
  run.last_mode = screen_mode;
  ScriptSetSeed(seed);
  ScriptSetEndHandler(GiveNextHold);
  ScriptSetStepHook(MonkeyAfterStep);
  // The first hold is loaded by hand, because the handler is called only when a script has run
  // out.
  GiveNextHold();
}

int MonkeyRun(long long frames, unsigned seed, const std::string& script_path, bool continued) {
  struct stat st;
  // A leftover save would make the run depend on more than its seed, so it is refused unless the
  // caller asked to continue.
  if (!continued && stat(SAVE_PATH, &st) == 0) {
    fprintf(stderr, "vantorel-replay: the monkey starts without a saved game, and %s is here\n", SAVE_PATH);
    return 2;
  }
  MonkeyStart(frames, seed, script_path);
  int status = VantorelMain();
  // Reached only when the program returns before the frame limit, since both a broken invariant
  // and the limit exit inside the step hook.
  Report(stdout, "the program ended by itself");
  return status;
}
