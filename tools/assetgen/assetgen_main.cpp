// assetgen --out DIR            writes dat/ into DIR
// assetgen --contact-sheet PNG  [--out DIR] writes the art review sheet (generating DIR first)
// assetgen --icons DIR          writes only the desktop's application icons into DIR
// assetgen --browser-help FILE  writes the browser page's help file
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <set>
#include <string>

#include "assetgen.h"
#include "assets.h"

// Turns the command line into generated asset files. The icon and browser help modes return from
// inside the argument loop, so what follows them is not read. Otherwise the folders are made
// first, then the generators run in table order and the first failure ends the run with status 1,
// leaving the files already written. The contact sheet comes last because it reads the finished
// images back from disk.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so the file is closed even after a short write; its result counts because
  // buffered bytes may fail only when flushed.
  ok = (fclose(f) == 0) && ok;
  if (!ok) fprintf(stderr, "assetgen: error writing %s\n", path.c_str());
  return ok;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// An existing folder counts as success, so a rerun works. One level is made per call: the parent
// must exist.
static bool MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What this run wrote (since `start`) is exactly the manifest of data files. A file of an
// earlier run that is no data file any more is named and left alone.
static bool WroteTheManifest(const std::string& out, time_t start) {
  bool ok = true;
  std::set<std::string> listed;
  for (const char* path : kDataFiles) {
    std::string name = path + strlen("dat/");
    listed.insert(name);
    struct stat st;
    if (stat((out + "/" + name).c_str(), &st) != 0 || st.st_mtime < start) {
      fprintf(stderr, "assetgen: %s of the manifest (src/platform/assets.h) was not written\n", path);
      ok = false;
    }
  }
  for (const char* sub : {"i", "a", "m", "d"}) {
    DIR* d = opendir((out + "/" + sub).c_str());
    if (!d) continue;
    while (struct dirent* e = readdir(d)) {
      std::string name = std::string(sub) + "/" + e->d_name;
      struct stat st;
      if (e->d_name[0] == '.' || listed.count(name) || stat((out + "/" + name).c_str(), &st) != 0) continue;
      if (st.st_mtime >= start) {
        fprintf(stderr, "assetgen: wrote dat/%s, which the manifest (src/platform/assets.h) does not list\n", name.c_str());
        ok = false;
      } else {
        fprintf(stderr, "assetgen: %s/%s is left from an earlier run and is no data file\n", out.c_str(), name.c_str());
      }
    }
    closedir(d);
  }
  return ok;
}

static void Usage() {
  fprintf(stderr, "usage: assetgen --out DIR [--contact-sheet FILE.png] | --icons DIR | --browser-help FILE\n");
}

int main(int argc, char** argv) {
  std::string out = "dat", sheet;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!strcmp(argv[i], "--icons") && i + 1 < argc) {
      std::string icons = argv[++i];
      return MakeDir(icons) && GenerateIcons(icons) ? 0 : 1;
    } else if (!strcmp(argv[i], "--browser-help") && i + 1 < argc) {
      return GenerateBrowserHelpFile(argv[i + 1]) ? 0 : 1;
    } else if (!strcmp(argv[i], "--contact-sheet") && i + 1 < argc) {
      sheet = argv[++i];
    } else {
      Usage();
      return 2;
    }
  }
  for (const char* sub : {"", "/i", "/a", "/m", "/d"}) {
    if (!MakeDir(out + sub)) {
      fprintf(stderr, "assetgen: cannot create %s%s\n", out.c_str(), sub);
      return 1;
    }
  }
  const time_t start = time(nullptr) - 1;  // file times may trail the clock a little
  struct Step {
    const char* name;
    bool (*run)(const std::string&);
  };
  const Step steps[] = {{"font", GenerateFont},       {"help file", GenerateHelpFile},
                        {"templates", GenerateTemplates}, {"images", GenerateImages},
                        {"sounds", GenerateSounds},   {"music", GenerateMusic}};
  for (const Step& s : steps) {
    if (!s.run(out)) {
      fprintf(stderr, "assetgen: %s failed\n", s.name);
      return 1;
    }
  }
  if (!WroteTheManifest(out, start)) return 1;
  if (!sheet.empty() && !WriteContactSheet(out, sheet)) {
    fprintf(stderr, "assetgen: contact sheet failed\n");
    return 1;
  }
  return 0;
}
