// vantorel-replay: the real program on the scripted backend, with SDL's dummy drivers,
// so a script of button presses runs it without a display, as fast as it can.
#include <errno.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bot.h"
#include "dump.h"
#include "main.h"
#include "monkey.h"
#include "script_text.h"
#include "scripted.h"

#ifndef VANTOREL_BUILD_DAT
#define VANTOREL_BUILD_DAT "dat"
#endif

// Hands back 2, the status of a run that cannot start, so that callers can leave with return
// Usage(...). With a null why it prints the usage text alone, as for --help, which therefore also
// ends with status 2.
static int Usage(const char* why) {
  if (why) fprintf(stderr, "vantorel-replay: %s\n", why);
  fprintf(stderr,
          "usage: vantorel-replay [--seed N] [--workdir DIR] [--trace FILE] [--frame-marks]\n"
          "                       [--allow-outside] SCRIPT\n"
          "       vantorel-replay --monkey FRAMES [--seed N] [--workdir DIR] [--out FILE] [--from SAVE]\n"
          "       vantorel-replay --bot [--wuss] [--seed N] [--record FILE] [--max-frames N]\n"
          "                       [--json FILE] [--keep-saves DIR] [--from SAVE] [--workdir DIR]\n"
          "  --seed N       seed the random generator with N instead of the clock\n"
          "  --workdir DIR  run in DIR (save files go there; dat/ is linked in if missing)\n"
          "  --frame-marks  mark every frame for tools/profile's instruction counter\n"
          "  --trace FILE   write a line for every frame: checksums of the screen, the\n"
          "                 palette and the random generator, the player's main values\n"
          "  --monkey FRAMES  press random buttons for FRAMES frames, checking the world\n"
          "                 after every frame of play; a broken invariant writes the script\n"
          "                 that replays the run to FILE (default monkey-SEED.txt) and\n"
          "                 exits with status 3. Without --workdir it runs in a new\n"
          "                 temporary directory.\n"
          "  --bot          the bot plays a whole game from the splash (New Game, or with\n"
          "                 --wuss the wuss mode) and stops at the ending: status 0 when\n"
          "                 it got there, 1 when not. A line of progress every game minute\n"
          "                 and a summary go to stderr. Without --workdir it runs in a new\n"
          "                 temporary directory.\n"
          "  --from SAVE    (--bot, --monkey) continue the saved game SAVE (a copy of it)\n"
          "  --record FILE  (--bot) write the game as a script that replays it\n"
          "  --max-frames N (--bot) stop after N frames\n"
          "  --json FILE    (--bot) write the summary as JSON: finished, frames, deaths,\n"
          "                 stage and more\n"
          "  --keep-saves DIR  (--bot) keep a copy of every save the bot makes in DIR\n"
          "                 (save-K.sav; DIR/saves.txt names each one's frame and stage)\n"
          "SCRIPT holds one command a line ('#' starts a comment):\n"
          "  N [BUTTON ...]  run N frames with exactly these buttons held\n"
          "                  (UP DOWN LEFT RIGHT UPLEFT UPRIGHT DOWNLEFT DOWNRIGHT START\n"
          "                   SELECT L R A B X Y VOLUP VOLDOWN)\n"
          "  shot PATH       write the screen as last shown (PNG)\n"
          "  dump PATH       write the state (JSON)\n"
          "  quit            send the window's close request\n"
          "  seed N          seed the random generator with N (--seed wins)\n"
          "Relative PATHs are taken from the directory the tool was started in; a PATH\n"
          "outside it (absolute, through .. or a link) is refused unless --allow-outside\n"
          "is given. What is at a PATH is overwritten.\n"
          "A recording that began with a saved game has it beside it as SCRIPT.sav: the run\n"
          "starts from a copy, in a new temporary directory unless --workdir is given.\n");
  return 2;
}

// Returns 1 with *out set, or 0 with *out untouched. The digits are checked by hand first because
// strtoul itself would take leading blanks and a sign, and turn "-1" into a huge number.
static int ParseSeed(const char* text, unsigned* out) {
  if (!*text) return 0;
  for (const char* p = text; *p; p++)
    if (*p < '0' || *p > '9') return 0;
  errno = 0;
  unsigned long v = strtoul(text, nullptr, 10);
  // Where unsigned long has 64 bits the comparison catches what does not fit 32: 4294967295
  // passes, 4294967296 does not. Where it has 32 bits, strtoul reports the overflow through errno
  // instead, which is why errno is cleared before the call.
  if (errno || v > 0xffffffffUL) return 0;
  *out = (unsigned)v;
  return 1;
}

static int ParseFrames(const char* text, long long* out) {
  // Fifteen digits are at most 999999999999999, well inside a long long, so strtoll cannot
  // overflow here and needs no errno check. Leading zeros count towards the fifteen.
  if (!*text || strlen(text) > 15) return 0;
  for (const char* p = text; *p; p++)
    if (*p < '0' || *p > '9') return 0;
  *out = strtoll(text, nullptr, 10);
  // Zero is refused because ReplayMain reads a frame count of 0 as "option not given".
  return *out > 0;
}

// A working directory of the tool's own, removed at exit ("" for none).
static std::string own_dir;

// Callback for nftw. A result other than 0 ends the walk, so the first entry that cannot be
// removed leaves it and whatever was still to come in place.
static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

static void RemoveOwnDir() {
  // FTW_DEPTH visits a folder's contents before the folder, which must be empty by the time remove
  // reaches it. FTW_PHYS keeps the walk from following links: the dat link itself is removed,
  // while without the flag the walk would go into the game data behind it and delete that. The 16
  // limits how many directories are held open at once.
  if (!own_dir.empty()) nftw(own_dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Makes a new temporary working directory; 0 with a message when it cannot.
static int MakeOwnDir(const char* kind) {
  // mkdtemp replaces the six X's in place, so it gets a writable copy with its own terminating
  // zero.
  std::string pattern = std::string("/tmp/vantorel-") + kind + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) {
    fprintf(stderr, "vantorel-replay: cannot make a working directory: %s\n", strerror(errno));
    return 0;
  }
  own_dir = name.data();
  // exit and quick_exit each run only their own list of handlers, so the removal is registered on
  // both. own_dir is set just before, and stays empty if mkdtemp failed.
  atexit(RemoveOwnDir);
#ifndef __EMSCRIPTEN__
  at_quick_exit(RemoveOwnDir);  // the end of a script leaves by quick_exit
#endif
  return 1;
}

// The real place of a path: the file's own when it exists (through links), else its
// folder's with the name; "" when neither can be resolved (nor then written).
static std::string RealPlace(const std::string& path) {
  char buf[PATH_MAX];
  // Resolving the whole path first means that an existing link is judged by the file it leads to
  // and not by where the link lies.
  if (realpath(path.c_str(), buf)) return buf;
  // The path must hold a slash; CheckWrites passes only absolute ones. For a file directly under
  // the root, such as /a.png, the slash is at 0 and the text before it is empty, so "/" is put in
  // as the folder.
  size_t slash = path.rfind('/');
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  if (!realpath(dir.c_str(), buf)) return "";
  std::string name = path.substr(slash + 1);
  if (name == "." || name == "..") return "";
  return std::string(buf) + "/" + name;
}

// A script writes its shots and dumps only below the directory the tool was started in
// unless --allow-outside says otherwise. 0, or 2 with the first path that would not be.
static int CheckWrites(const char* script, const char* start_dir) {
  // Parses the script a second time, apart from ScriptLoadFile, to get at the paths of its shot
  // and dump lines.
  std::string text;
  ScriptText parsed;
  if (ReadScriptFile(script, &text) != 0 || ParseScriptText(text, script, &parsed) != 0) return 2;
  char base[PATH_MAX];
  if (!realpath(start_dir, base)) return 2;
  // The closing slash makes the prefix test stop at a folder's border: with base /home/a,
  // /home/ab/x.png does not count as inside. The root already ends in a slash, and a second one
  // would match no resolved path.
  std::string inside = std::string(base) == "/" ? "/" : std::string(base) + "/";
  for (const ScriptLine& l : parsed.lines) {
    if (l.kind != SCRIPT_SHOT && l.kind != SCRIPT_DUMP) continue;
    std::string full = l.path[0] == '/' ? l.path : std::string(start_dir) + "/" + l.path;
    std::string real = RealPlace(full);
    // Started in /home/work, "shot ../b.png" becomes /home/work/../b.png; if that is no existing
    // file, its folder resolves to /home and the result is /home/b.png, which does not begin with
    // /home/work/ and is refused.
    if (real.empty() || real.compare(0, inside.size(), inside) == 0) continue;
    fprintf(stderr,
            "vantorel-replay: %s: '%s %s' writes outside %s; give --allow-outside to let it\n", script,
            l.kind == SCRIPT_SHOT ? "shot" : "dump", l.path.c_str(), base);
    return 2;
  }
  return 0;
}

// Works in a fixed order: read the options, refuse combinations that do not belong together,
// settle every path while still in the starting directory, enter the working directory, then run
// one of the three modes (bot, monkey or script). A new option that takes a path must be opened or
// made absolute before the chdir.
int ReplayMain(int argc, char** argv) {
  const char* workdir = nullptr;
  const char* script = nullptr;
  const char* out = nullptr;
  const char* trace = nullptr;
  unsigned seed = 0;
  // Kept apart from seed because 0 is a seed that can be asked for.
  int have_seed = 0;
  long long monkey_frames = 0;
  int allow_outside = 0;
  bool bot = false;
  const char* from = nullptr;  // the saved game a --bot or --monkey run continues
  BotOptions bot_options;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (!strcmp(a, "--monkey")) {
      if (i + 1 >= argc || !ParseFrames(argv[i + 1], &monkey_frames)) return Usage("--monkey needs a number of frames");
      i++;
    } else if (!strcmp(a, "--bot")) {
      bot = true;
    } else if (!strcmp(a, "--wuss")) {
      bot_options.wuss = 1;
    } else if (!strcmp(a, "--record")) {
      // Empty values are refused here, so the check after the loop can take an empty string in
      // bot_options to mean that the option was not given.
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--record needs a file name");
      bot_options.record = argv[++i];
    } else if (!strcmp(a, "--keep-saves")) {
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--keep-saves needs a folder");
      bot_options.keep_saves = argv[++i];
    } else if (!strcmp(a, "--json")) {
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--json needs a file name");
      bot_options.json = argv[++i];
    } else if (!strcmp(a, "--max-frames")) {
      if (i + 1 >= argc || !ParseFrames(argv[i + 1], &bot_options.max_frames))
        return Usage("--max-frames needs a number of frames");
      i++;
    } else if (!strcmp(a, "--from")) {
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--from needs a saved game");
      from = argv[++i];
    } else if (!strcmp(a, "--out")) {
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--out needs a file name");
      out = argv[++i];
    } else if (!strcmp(a, "--seed")) {
      if (i + 1 >= argc || !ParseSeed(argv[i + 1], &seed)) return Usage("--seed needs a number");
      have_seed = 1;
      i++;
    } else if (!strcmp(a, "--workdir")) {
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--workdir needs a directory");
      workdir = argv[++i];
    } else if (!strcmp(a, "--allow-outside")) {
      allow_outside = 1;
    } else if (!strcmp(a, "--frame-marks")) {
      // Acts at once, during parsing, so the first marked stretch begins here and takes in the
      // start-up too. --trace installs the same step hook, which looks at both settings, so the
      // two options can be combined in either order.
      MarkFrames();
    } else if (!strcmp(a, "--trace")) {
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--trace needs a file");
      trace = argv[++i];
    } else if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
      return Usage(nullptr);
    } else if (a[0] == '-' && a[1]) {
      // A lone "-" is not treated as an option and goes on to be taken as the script's name.
      return Usage((std::string("unknown option ") + a).c_str());
    } else if (script) {
      return Usage("only one script");
    } else {
      script = a;
    }
  }
  if (monkey_frames && script) return Usage("--monkey runs without a script");
  if (bot && (script || monkey_frames)) return Usage("--bot runs without a script or --monkey");
  if (!bot && (bot_options.wuss || !bot_options.record.empty() || !bot_options.json.empty() ||
               !bot_options.keep_saves.empty() || bot_options.max_frames))
    return Usage("--wuss, --record, --json, --keep-saves and --max-frames belong to --bot");

  if (!monkey_frames && out) return Usage("--out belongs to --monkey");
  if (from && !monkey_frames && !bot) return Usage("--from belongs to --bot and --monkey");
  if (!monkey_frames && !bot && !script) return Usage("no script given");

  char start_dir[PATH_MAX];
  if (!getcwd(start_dir, sizeof start_dir)) {
    fprintf(stderr, "vantorel-replay: cannot read the current directory\n");
    return 2;
  }
  ScriptSetPathBase(start_dir);
  if (script && ScriptLoadFile(script) != 0) return 2;
  // Comes before the trace file is opened and any directory is made, so a refused script leaves
  // nothing behind.
  if (script && !allow_outside && CheckWrites(script, start_dir) != 0) return 2;
  if (have_seed) ScriptSetSeed(seed);
  // Opened before the chdir, so a relative name is taken from the starting directory.
  if (trace && !TraceOpen(trace)) {
    fprintf(stderr, "vantorel-replay: cannot write %s: %s\n", trace, strerror(errno));
    return 2;
  }
  // The clock's seed is picked here because it has to be known: it is handed to the bot or the
  // monkey and forms part of the monkey's default file name. A plain script without --seed gets
  // none from here.
  if ((monkey_frames || bot) && !have_seed) seed = (unsigned)time(nullptr);
  if (bot) {
    bot_options.seed = seed;
    // Files named on the command line are taken from where the tool was started.
    for (std::string* path : {&bot_options.record, &bot_options.json, &bot_options.keep_saves})
      if (!path->empty() && (*path)[0] != '/') *path = std::string(start_dir) + "/" + *path;
  }
  // A recording that began with a saved game starts from a copy of it, in a working
  // directory of its own unless one is given (which must not hold a save already).
  std::string start_save;
  if (script) {
    // Made absolute because the copy is made after the chdir. No file beside the script simply
    // means a run from the beginning.
    start_save = StartingSavePath(script[0] == '/' ? script : std::string(start_dir) + "/" + script);
    if (!IsRegularFile(start_save)) start_save.clear();
  }
  std::string from_save;
  if (from) {
    from_save = from[0] == '/' ? std::string(from) : std::string(start_dir) + "/" + from;
    if (!IsRegularFile(from_save)) {
      fprintf(stderr, "vantorel-replay: %s is not a saved game's file\n", from);
      return 2;
    }
    // Cannot replace a script's own starting save, since --from needs --bot or --monkey and both
    // refuse a script.
    start_save = from_save;
    bot_options.from = from_save;
  }
  // Tested before the chdir, while a relative workdir still means what the user typed. A temporary
  // directory needs no such test, being new and empty.
  if (!start_save.empty() && workdir && IsRegularFile(std::string(workdir) + "/SaveFile.sav")) {
    fprintf(stderr,
            "vantorel-replay: %s already holds a saved game; the script starts from %s: give a new --workdir\n",
            workdir, start_save.c_str());
    return 2;
  }
  // A plain script with neither a starting save nor --workdir runs in the current directory.
  if ((monkey_frames || bot || !start_save.empty()) && !workdir) {
    if (!MakeOwnDir(monkey_frames ? "monkey" : bot ? "bot" : "replay")) return 2;
    // Points into own_dir's buffer, which stays valid because own_dir is not changed again.
    workdir = own_dir.c_str();
  }

  if (workdir) {
    struct stat st;
    // mkdir makes only the last folder of the path, so its parent must exist. If workdir is an
    // ordinary file, stat succeeds and the chdir below reports the error.
    if (stat(workdir, &st) != 0 && mkdir(workdir, 0755) != 0) {
      fprintf(stderr, "vantorel-replay: cannot create %s: %s\n", workdir, strerror(errno));
      return 2;
    }
    if (chdir(workdir) != 0) {
      fprintf(stderr, "vantorel-replay: cannot enter %s: %s\n", workdir, strerror(errno));
      return 2;
    }
  }
  if (!start_save.empty() && !CopyWholeFile(start_save, "SaveFile.sav")) {
    fprintf(stderr, "vantorel-replay: cannot copy the saved game %s: %s\n", start_save.c_str(), strerror(errno));
    return 2;
  }
  struct stat st;
  // lstat looks at the entry itself, so whatever is already called dat is kept, even a link that
  // leads nowhere. A failed link only prints a message and the run goes on.
  if (lstat("dat", &st) != 0 && symlink(VANTOREL_BUILD_DAT, "dat") != 0)
    fprintf(stderr, "vantorel-replay: cannot link %s as dat: %s\n", VANTOREL_BUILD_DAT,
            strerror(errno));

  // Must be set before SDL starts, as it reads them then. The 1 overrides values the user's
  // environment may already have.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ScriptSetDumpHook(WriteDump);
  if (bot) return BotRun(bot_options);
  if (monkey_frames) {
    std::string path = out ? out : "monkey-" + std::to_string(seed) + ".txt";
    // The current directory is now the working one, which may be temporary and removed at exit; a
    // script written there would be lost with it.
    if (path[0] != '/') path = std::string(start_dir) + "/" + path;
    return MonkeyRun(monkey_frames, seed, path, !from_save.empty());
  }
  int status = VantorelMain();
  // A failure of the program itself takes precedence; the script's status counts only when
  // VantorelMain returned 0.
  return status != 0 ? status : ScriptExitStatus();
}
