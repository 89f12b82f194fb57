// vantorel-replay --bot: runs the program with the bot's buttons given one step at a
// time through the script, as a script would give them; keeps the recording, a line of
// progress every game minute, and the summary at the end.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "boss.h"
#include "bot.h"
#include "demon.h"
#include "dump.h"
#include "ending.h"
#include "game.h"
#include "input.h"
#include "main.h"
#include "mapgen.h"
#include "monkey.h"
#include "platform.h"
#include "player.h"
#include "pngio.h"
#include "rules.h"
#include "save.h"
#include "script_text.h"
#include "scripted.h"

namespace {

// Plays a whole game by feeding the script one step at a time. NextStep is the script's end
// handler, so the one-step line it loads brings it back as soon as that step is used up. In
// between, it updates the counts, adds the step to the recorded holds and asks BotButtons for the
// next mask. The functions share the one run object, which BotRun must reset before it sets the
// handler and makes the first call by hand. Control normally leaves through Finish, which writes
// the outputs and exits the process from inside the handler.
const int MINUTE = 1800;  // frames of 33 ms

struct Run {
  BotOptions options;
  std::vector<MonkeyHold> holds;
  uint32_t held = 0;
  long long deaths = 0, saves = 0, upgrades = 0;
  // Values seen by the previous Count, which finds deaths and upgrades by comparing with them.
  int last_hp = 3, last_levels = 0;
  int finished = 0, ending_frames = 0;
  long long save_stamp = 0;
  int deepest = 0;
} run;

// The tests go from the most to the least specific, so the numbered texts are reached only while
// boss_progress is not 3. A fight with boss_progress 1 gives "boss 2". The result may point to a
// static buffer that the next call overwrites, so it must be used or copied first.
const char* StageName() {
  if (!strcmp(screen_mode, "ending")) return "ending";
  if (boss_state == BOSS_ENDING) return "wuss ending";
  if (boss_progress == 3) {
    if (boss_state != BOSS_NONE) return "final boss";
    return artifacts[ART_CURSED_SEAL] ? "seal taken" : "after the third boss";
  }
  static char text[40];
  int weapons = artifacts[8] + artifacts[9] + artifacts[10];
  if (boss_state != BOSS_NONE)
    snprintf(text, sizeof text, "boss %d", boss_progress + 1);
  else
    snprintf(text, sizeof text, "bosses %d, weapons %d", boss_progress, weapons);
  return text;
}

// The product is widened before multiplying so that it cannot overflow an int. The division rounds
// down, so 199 of 200 kills show as 99. An empty world gives 0 instead of a division by zero.
int KillPercent() { return monster_total > 0 ? (int)((long long)monsters_killed * 100 / monster_total) : 0; }

void Progress(FILE* to) {
  fprintf(to, "bot: frame %d, rooms %d, kills %d%% (%d of %d), %s, lives %d, hp %d, crystals %d, levels %d/%d/%d, room %d: %s\n",
          ScriptStep(), rooms_explored, KillPercent(), monsters_killed, monster_total, StageName(), lives, hp,
          crystals, shield_level, charge_level, refill_level, current_room, BotDoing());
}

std::string Recording() {
  std::string s = "# vantorel-replay --bot" + std::string(run.options.wuss ? " --wuss" : "") + ", seed " +
                  std::to_string(run.options.seed) + (run.finished ? ": the whole game\n" : ": a game not finished\n");
  // Replaying needs the same seed that BotRun gave to ScriptSetSeed, so it comes before the first
  // hold.
  s += "seed " + std::to_string(run.options.seed) + "\n";
  for (const MonkeyHold& h : run.holds) {
    s += std::to_string(h.steps);
    for (int b = 0; b < BTN_COUNT; b++)
      if (h.held & (1u << b)) s += std::string(" ") + ScriptButtonName(b);
    s += "\n";
  }
  return s;
}

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) {
    fprintf(stderr, "vantorel-replay: cannot write %s\n", path.c_str());
    return false;
  }
  // The fwrite runs while the arguments are evaluated, so the data is written before
  // CloseWrittenFile gets the file. The flag it passes is true when fewer bytes were written than
  // asked.
  return CloseWrittenFile(f, path, fwrite(text.data(), 1, text.size(), f) != text.size());
}

std::string Json(const char* why) {
  JsonWriter j;
  j.Int("finished", run.finished);
  j.Int("seed", run.options.seed);
  j.Int("wuss", run.options.wuss);
  j.Int("frames", ScriptStep());
  j.Int("play_time_ms", play_time_ms);
  j.Int("deaths", run.deaths);
  j.Str("stage", StageName());
  j.Str("ended", why);
  j.Int("boss_progress", boss_progress);
  j.Int("rooms_explored", rooms_explored);
  j.Int("deepest", run.deepest);
  j.Int("kills", monsters_killed);
  j.Int("monster_total", monster_total);
  j.Int("kill_percent", KillPercent());
  j.Int("lives", lives);
  j.Int("crystals", crystals);
  j.Int("upgrades", run.upgrades);
  j.Int("saves", run.saves);
  int levels[3] = {shield_level, charge_level, refill_level};
  j.IntArray("levels", levels, 3);
  j.IntArray("artifacts", artifacts, ARTIFACT_COUNT);
  return j.Finish();
}

// Does not return. A failed output turns the status into 2, even when the game was finished.
void Finish(const char* why) {
  const BotOptions& o = run.options;
  fprintf(stderr, "bot: seed %u%s: %s after %d frames (play time %d:%02d), %lld deaths, %lld upgrades, %lld saves\n",
          o.seed, o.wuss ? " (wuss)" : "", why, ScriptStep(), play_time_ms / 60000, play_time_ms / 1000 % 60,
          run.deaths, run.upgrades, run.saves);
  Progress(stderr);
  bool ok = true;
  if (!o.record.empty()) {
    // The write stands left of && so that it runs whatever ok already is; the other way round, one
    // failure would skip the outputs after it.
    ok = WriteText(o.record, Recording()) && ok;
    // The replay starts from the same save, kept beside the recording.
    std::string beside = o.record + ".sav";
    if (!o.from.empty()) ok = CopyWholeFile(o.from, beside) && ok;
    else remove(beside.c_str());
  }
  if (!o.json.empty()) ok = WriteText(o.json, Json(why)) && ok;
  fflush(nullptr);
  exit(!ok ? 2 : run.finished ? 0 : 1);
}

// Folds inode, nanoseconds of the change time and size into one number, so a replaced file as well
// as one rewritten in place shows up as a different value. 0 stands for no save file.
long long SaveStamp() {
  struct stat st;
  if (stat(SAVE_PATH, &st) != 0) return 0;
  return (long long)st.st_ino * 1000003 + st.st_mtim.tv_nsec + st.st_size;
}

// A copy of every save the bot makes, for games continued from the bot's stages
// (--keep-saves DIR): DIR/save-K.sav, and a line "K FRAME STAGE" in DIR/saves.txt.
void KeepSave() {
  const std::string& dir = run.options.keep_saves;
  if (dir.empty()) return;
  // Count has already raised run.saves, so the first copy is save-1.sav.
  std::string name = "save-" + std::to_string(run.saves) + ".sav";
  if (!CopyWholeFile(SAVE_PATH, dir + "/" + name)) {
    fprintf(stderr, "vantorel-replay: cannot copy the save to %s\n", dir.c_str());
    return;
  }
  // Opened for appending because each save adds one line. BotRun accepts a folder that already
  // exists, so lines of earlier runs stay in it.
  FILE* f = fopen((dir + "/saves.txt").c_str(), "a");
  if (!f) return;
  fprintf(f, "%s %d %s\n", name.c_str(), ScriptStep(), StageName());
  fclose(f);
}

void Count() {
  bool in_play = !strcmp(screen_mode, "game") && map.tiles;
  if (!in_play) return;
  // A death is inferred from hp jumping up by more than one between two steps: 0 to 3 counts, 2 to
  // 3 does not.
  if (hp > run.last_hp + 1) {
    run.deaths++;
  }
  run.last_hp = hp;
  int levels = shield_level + charge_level + refill_level;
  // The first reading above 0 only sets the base, so a continued game whose levels add up to 12
  // does not count 12 upgrades. A later sum of 14 then adds 2.
  if (levels > run.last_levels && run.last_levels > 0) run.upgrades += levels - run.last_levels;
  run.last_levels = levels;
  if (deepest_visit > run.deepest) run.deepest = deepest_visit;
  // The file is looked at only on every 16th step to spare system calls, so two saves between two
  // looks count as one.
  if (ScriptStep() % 16 == 0) {
    long long stamp = SaveStamp();
    if (stamp != run.save_stamp && stamp != 0) {
      run.saves++;
      KeepSave();
    }
    // Stored even when it is 0, so a save that appears after the file was gone is seen as new.
    run.save_stamp = stamp;
  }
}

// At every step boundary: the end reached? Else the next step's buttons.
void NextStep() {
  // Counting comes first so that a Finish further down reports this step too.
  Count();
  if (boss_state == BOSS_ENDING && wuss_mode && !strcmp(screen_mode, "game")) {
    // The picture stays until the player leaves: a second of it is the end.
    if (++run.ending_frames >= 30) {
      run.finished = 1;
      Finish("the wuss ending");
    }
  }
  if (!strcmp(screen_mode, "ending") && credits_frame > 0) {
    if (++run.ending_frames >= 30) {
      run.finished = 1;
      Finish("the credits");
    }
  }
  if (ScriptStep() > 0 && ScriptStep() % MINUTE == 0) Progress(stderr);
  if (run.options.max_frames > 0 && ScriptStep() >= run.options.max_frames) Finish("the frame limit");
  uint32_t held = BotButtons();
  // Equal masks in a row become one recorded line. The limit keeps a line at 100000000 steps at
  // most, and a longer hold goes on in a new entry.
  if (!run.holds.empty() && run.holds.back().held == held && run.holds.back().steps < 100000000)
    run.holds.back().steps++;
  else
    run.holds.push_back(MonkeyHold{1, held});
  std::string line = "1";
  for (int b = 0; b < BTN_COUNT; b++)
    if (held & (1u << b)) line += std::string(" ") + ScriptButtonName(b);
  ScriptLoadText(line + "\n", "bot");
}

}  // namespace

int BotRun(const BotOptions& options) {
  struct stat st;
  if (options.from.empty() && stat(SAVE_PATH, &st) == 0) {
    fprintf(stderr, "vantorel-replay: the bot starts without a saved game, and %s is here\n", SAVE_PATH);
    return 2;
  }
  // A folder that is already there is fine; any other failure stops the run before a frame is
  // played.
  if (!options.keep_saves.empty() && mkdir(options.keep_saves.c_str(), 0755) != 0 && errno != EEXIST) {
    fprintf(stderr, "vantorel-replay: cannot make %s: %s\n", options.keep_saves.c_str(), strerror(errno));
    return 2;
  }
  run = Run();
  run.options = options;
  BotReset(options.wuss);
  ScriptSetSeed(options.seed);
  ScriptSetEndHandler(NextStep);
  // The script needs its first step before the program asks for one; the handler takes over after
  // that. BotReset has to come earlier because this call already asks the bot for buttons.
  NextStep();
  VantorelMain();
  // Reached only when the program returns by itself, since the other ends exit inside NextStep.
  // Finish exits here too, so the return below only satisfies the compiler.
  Finish("the program ended");
  return 1;
}
