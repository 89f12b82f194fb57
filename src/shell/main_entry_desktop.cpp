// The desktop launcher around VantorelMain: the command line, settings.ini, the data
// and save folders, and what the window's close button, focus loss and Esc in the help
// viewer mean at each moment of the game.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "audio.h"
#include "desktop.h"
#include "game.h"
#include "input.h"
#include "main.h"
#include "platform.h"
#include "script_text.h"
#include "settings.h"

#ifndef VANTOREL_VERSION
#define VANTOREL_VERSION "0"
#endif
#ifndef VANTOREL_DATA_DIR
#define VANTOREL_DATA_DIR "/usr/share/vantorel"
#endif

namespace {

std::string settings_path;
int volume_at_start;

const char* const usage_text =
    "usage: vantorel [OPTION...]\n"
    "  --scale N       window size as a whole factor of 320x240 (1 to 8)\n"
    "  --fullscreen    start in full screen\n"
    "  --windowed      start in a window\n"
    "  --data DIR      the folder that holds the game's dat/ folder\n"
    "  --save-dir DIR  where the saved game is kept (default $XDG_DATA_HOME/vantorel)\n"
    "  --record FILE   record the session as a vantorel-replay script (and the saved\n"
    "                  game it starts from as FILE.sav)\n"
    "  --play FILE     play a recorded session back in the window (its saves go to a\n"
    "                  temporary folder)\n"
    "  --help          show this and exit\n"
    "  --version       show the version and exit\n"
    "Settings: $XDG_CONFIG_HOME/vantorel/settings.ini (default ~/.config/vantorel/).\n";

int Usage(const char* why) {
  if (why) fprintf(stderr, "vantorel: %s\n", why);
  fputs(usage_text, stderr);
  return 2;
}

int MakeFolders(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); i++) {
    if (i < dir.size() && dir[i] != '/') continue;
    if (mkdir(dir.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST) return 0;
  }
  return 1;
}

// Whether the program can make files in dir: one is made and taken away again (errno
// says why not).
int CanWriteIn(const std::string& dir) {
  std::string probe = dir + "/.vantorel-" + std::to_string(getpid());
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  close(fd);
  unlink(probe.c_str());
  return 1;
}

// $VAR, else $HOME/fallback, else "" (no home at all).
std::string XdgFolder(const char* var, const char* fallback) {
  const char* v = getenv(var);
  if (v && v[0] == '/') return v;
  const char* home = getenv("HOME");
  if (!home || !*home) return "";
  return std::string(home) + "/" + fallback;
}

// The folder of one user-dirs.dirs line XDG_PICTURES_DIR="$HOME/Pictures": 1 when the
// line sets it (*dir "" when it names the home itself, which means none).
int PicturesLine(const std::string& line, const char* home, std::string* dir) {
  const char* p = line.c_str() + strspn(line.c_str(), " \t");
  const char key[] = "XDG_PICTURES_DIR=\"";
  if (strncmp(p, key, sizeof key - 1) != 0) return 0;
  p += sizeof key - 1;
  const char* end = strchr(p, '"');
  if (!end) return 0;
  std::string d(p, end);
  if (d.compare(0, 5, "$HOME") == 0 && (d.size() == 5 || d[5] == '/'))
    d = home && *home ? std::string(home) + d.substr(5) : "";
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  *dir = !d.empty() && d[0] == '/' && (!home || d != home) ? d : "";
  return 1;
}

// The pictures folder: $XDG_PICTURES_DIR, else the one the user's user-dirs.dirs names
// (xdg-user-dirs writes XDG_PICTURES_DIR="$HOME/Pictures" there; a desktop sets no
// variable; the last line counts), else "". Only a regular file is read.
std::string PicturesFolder() {
  const char* v = getenv("XDG_PICTURES_DIR");
  if (v && v[0] == '/') return v;
  std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return "";
  std::string path = config + "/user-dirs.dirs", text, why;
  int cut = 0;
  int r = ReadConfigFile(path, 1u << 20, &text, &cut, &why);
  if (r == CONFIG_FAILED) fprintf(stderr, "vantorel: cannot read %s: %s; ignored\n", path.c_str(), why.c_str());
  if (r != CONFIG_READ) return "";
  std::string found, dir;
  for (size_t pos = 0; pos < text.size();) {
    size_t stop = text.find('\n', pos);
    if (stop == std::string::npos) stop = text.size();
    std::string line = text.substr(pos, stop - pos);
    pos = stop + 1;
    if (line.find('\0') == std::string::npos && PicturesLine(line, getenv("HOME"), &dir)) found = dir;
  }
  return found;
}

int HasData(const std::string& dir) {
  struct stat st;
  return stat((dir + "/dat/d/font.dat").c_str(), &st) == 0;
}

// --data, else next to the program (a build tree), else its prefix's share/vantorel.
std::string FindData(const char* given) {
  if (given) return given;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    std::string dir(exe);
    dir.resize(dir.rfind('/'));
    if (HasData(dir)) return dir;
    std::string prefix = dir.substr(0, dir.rfind('/'));
    if (HasData(prefix + "/share/vantorel")) return prefix + "/share/vantorel";
  }
  if (HasData(VANTOREL_DATA_DIR)) return VANTOREL_DATA_DIR;
  return ".";
}

int Context() {
  if (!strcmp(screen_mode, "help")) return DESKTOP_HELP;
  if (strcmp(screen_mode, "game") != 0) return DESKTOP_SHELL;
  if (quit_confirm) return DESKTOP_PROMPT;
  if (map_open) return DESKTOP_MAP;
  return paused ? DESKTOP_PAUSED : DESKTOP_PLAY;
}

int Volume() { return volume; }

void KeepVolume() {
  std::string why;
  if (volume != volume_at_start && !settings_path.empty() && !SaveVolumeSetting(settings_path, volume, &why))
    fprintf(stderr, "vantorel: cannot keep the volume in %s: %s\n", settings_path.c_str(), why.c_str());
  volume_at_start = volume;
}

// The end of the program as B on the quit prompt makes it (the game ends without
// saving): the volume kept, the sound and the window closed.
void EndProgram() {
  game_running = 0;
  quit_confirm = 0;
  KeepVolume();
  CloseAudio();
  PlatformQuit();
  fflush(stdout);
}

// A close request where nothing is at stake: the title, the splash, or the quit prompt.
void ExitNow() {
  EndProgram();
  exit(0);
}

// A playback's saves go to a folder of its own, removed at exit: a recording that saves
// must not overwrite the player's saved game. The folder starts with the saved game the
// recording began from, if it began from one (kept beside it), so that it plays as it
// was recorded.
std::string playback_dir;

void RemovePlaybackDir() {
  DIR* d = opendir(playback_dir.c_str());
  if (d) {
    while (struct dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) unlink((playback_dir + "/" + e->d_name).c_str());
    closedir(d);
  }
  rmdir(playback_dir.c_str());
}

// The playback's save folder, with the recording's starting save; "" (the fault on
// stderr) if it cannot be made.
std::string PlaybackSaveFolder(const std::string& play) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vantorel-play-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) {
    fprintf(stderr, "vantorel: cannot make a folder for the playback's saves: %s\n", strerror(errno));
    return "";
  }
  playback_dir = name.data();
  atexit(RemovePlaybackDir);
  std::string start = StartingSavePath(play);
  if (IsRegularFile(start) && !CopyWholeFile(start, playback_dir + "/SaveFile.sav")) {
    fprintf(stderr, "vantorel: cannot copy the recording's saved game %s: %s\n", start.c_str(), strerror(errno));
    return "";
  }
  return playback_dir;
}

// The path with its folder resolved (links, "..", "."), for comparing names of files
// that may not exist yet.
std::string Resolved(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  char buf[PATH_MAX];
  if (!realpath(dir.c_str(), buf)) return path;
  return std::string(buf) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return Resolved(a) == Resolved(b);
}

// --record keeps the saved game the session starts from beside the recording (a stale
// one from an earlier recording is taken away when there is none), never writing over
// the player's save. 0 to go on, else the exit status, the fault on stderr.
int KeepStartingSave(const std::string& record, const std::string& save_file) {
  std::string keep = StartingSavePath(record);
  for (const std::string& path : {record, keep})
    if (SameFile(path, save_file)) {
      fprintf(stderr, "vantorel: --record %s would write over the saved game %s\n", record.c_str(),
              save_file.c_str());
      return 2;
    }
  if (IsRegularFile(save_file)) {
    if (CopyWholeFile(save_file, keep)) return 0;
    fprintf(stderr, "vantorel: cannot keep the saved game beside the recording as %s: %s\n", keep.c_str(),
            strerror(errno));
    return 1;
  }
  if (unlink(keep.c_str()) != 0 && errno != ENOENT) {
    fprintf(stderr, "vantorel: cannot remove the old %s: %s\n", keep.c_str(), strerror(errno));
    return 1;
  }
  return 0;
}

struct Args {
  int scale = -1, fullscreen = -1;
  const char *data = nullptr, *save_dir = nullptr, *record = nullptr, *play = nullptr;
};

// 0 to go on, else the exit status (after --help, --version or a bad option).
int ParseArgs(int argc, char** argv, Args* a) {
  for (int i = 1; i < argc; i++) {
    std::string o = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (o == "--help" || o == "-h") {
      fputs(usage_text, stdout);
      return -1;
    } else if (o == "--version") {
      printf("vantorel %s\n", VANTOREL_VERSION);
      return -1;
    } else if (o == "--fullscreen" || o == "--windowed") {
      a->fullscreen = o == "--fullscreen";
    } else if (o == "--scale" || o == "--data" || o == "--save-dir" || o == "--record" || o == "--play") {
      if (!next || !*next) return Usage((o + " needs a value").c_str());
      i++;
      if (o == "--scale") {
        char* end = nullptr;
        long n = strtol(next, &end, 10);
        if (*end || n < 1 || n > 8) return Usage("--scale needs a whole number from 1 to 8");
        a->scale = (int)n;
      } else if (o == "--data") {
        a->data = next;
      } else if (o == "--save-dir") {
        a->save_dir = next;
      } else if (o == "--record") {
        a->record = next;
      } else {
        a->play = next;
      }
    } else {
      return Usage(("unknown option " + o).c_str());
    }
  }
  if (a->record && a->play) return Usage("--record and --play cannot be used together");
  return 0;
}

// Relative paths of the command line are taken from where the program was started.
std::string Absolute(const char* path, const std::string& cwd) {
  if (!path) return "";
  if (path[0] == '/' || cwd.empty()) return path;
  return cwd + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  int r = ParseArgs(argc, argv, &args);
  if (r != 0) return r < 0 ? 0 : r;

  char cwd_buf[PATH_MAX];
  std::string cwd = getcwd(cwd_buf, sizeof cwd_buf) ? cwd_buf : "";

  Settings settings;
  std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  if (config.empty()) {
    fputs("vantorel: no home folder ($HOME and $XDG_CONFIG_HOME unset); the settings are the defaults\n", stderr);
  } else if (!MakeFolders(config += "/vantorel")) {
    fprintf(stderr, "vantorel: cannot make the settings folder %s: %s; the settings are the defaults\n",
            config.c_str(), strerror(errno));
  } else {
    settings_path = config + "/settings.ini";
    LoadSettings(settings_path, &settings);
  }

  // The saved game has a folder of its own that the game can write, never the data folder.
  std::string save_dir = args.save_dir ? Absolute(args.save_dir, cwd) : XdgFolder("XDG_DATA_HOME", ".local/share");
  if (!args.save_dir && !save_dir.empty()) save_dir += "/vantorel";
  if (!args.play && save_dir.empty()) {
    fputs("vantorel: no home folder ($HOME and $XDG_DATA_HOME unset) for the saved game; give one with "
          "--save-dir DIR\n",
          stderr);
    return 1;
  }
  if (!args.play && (!MakeFolders(save_dir) || !CanWriteIn(save_dir))) {
    fprintf(stderr, "vantorel: cannot write in the save folder %s: %s; give one the game can write with "
            "--save-dir DIR\n",
            save_dir.c_str(), strerror(errno));
    return 1;
  }

  // A playback leaves the player's saved game and volume setting as they are.
  std::string shots_dir = save_dir.empty() ? cwd : save_dir;
  if (args.play) {
    save_dir = PlaybackSaveFolder(Absolute(args.play, cwd));
    if (save_dir.empty()) return 1;
    settings_path.clear();
  }

  std::string data = Absolute(FindData(args.data).c_str(), cwd);
  if (!HasData(data)) {
    fprintf(stderr, "vantorel: the game's data (dat/) is not in %s; give its folder with --data DIR\n",
            data.c_str());
    return 1;
  }
  if (chdir(data.c_str()) != 0) {
    fprintf(stderr, "vantorel: cannot enter %s: %s\n", data.c_str(), strerror(errno));
    return 1;
  }

  DesktopOptions options;
  options.settings = settings;
  if (args.scale > 0) options.settings.scale = args.scale;
  if (args.fullscreen >= 0) options.settings.fullscreen = args.fullscreen;
  if (!save_dir.empty()) options.save_file = save_dir + "/SaveFile.sav";
  std::string pictures = PicturesFolder();
  options.screenshot_dir = !pictures.empty() ? pictures + "/vantorel" : shots_dir;
  options.record_path = Absolute(args.record, cwd);
  if (args.record) {
    int r = KeepStartingSave(options.record_path, options.save_file);
    if (r) return r;
    // A recording that cannot be written stops the start, before a window opens.
    FILE* f = fopen(options.record_path.c_str(), "w");
    if (!f) {
      fprintf(stderr, "vantorel: cannot write the recording %s: %s\n", options.record_path.c_str(), strerror(errno));
      return 2;
    }
    fclose(f);
  }
  DesktopConfigure(options, DesktopHooks{Context, Volume, ExitNow, EndProgram});
  if (args.play && !DesktopLoadPlayback(Absolute(args.play, cwd).c_str())) return 2;

  volume = volume_at_start = settings.volume;
  int status = VantorelMain();
  KeepVolume();
  return status;
}
