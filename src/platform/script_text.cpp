// The replay script reader shared by the scripted backend and the desktop's --play.
#include "script_text.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "keymap.h"

namespace {

// Turns replay script text into a list of run, shot, dump and quit lines plus an optional seed,
// and handles the files around it. ReadScriptFile loads the bytes, ParseScriptText cuts them into
// lines and strips comments, and ParseLine dispatches on the first word, leaving step counts and
// buttons to ParseRun. PlayCommandsOf then reduces the result to steps and held buttons. The
// parsing helpers return 1 for success and 0 after printing a message, while ParseScriptText and
// ReadScriptFile return 0 for success and 2 for failure.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && isspace((unsigned char)s[a])) a++;
  while (b > a && isspace((unsigned char)s[b - 1])) b--;
  return s.substr(a, b - a);
}

int SameWord(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return 0;
  // Equal only if both words ended together: "shot" against "shots" stops at the 's' and gives 0.
  return *a == *b;
}

// "N BUTTON..." into c; 0 after a message.
int ParseRun(const std::string& word, const std::string& rest, const char* name, int line_no, ScriptLine* c) {
  char* stop = nullptr;
  long n = strtol(word.c_str(), &stop, 10);
  // strtol accepts a leading plus, so it is refused by hand. A number too big for long comes back
  // as LONG_MAX and fails the upper limit.
  if (*stop || word[0] == '+' || n < 0 || n > 100000000L) {
    fprintf(stderr, "%s:%d: bad step count '%s'\n", name, line_no, word.c_str());
    return 0;
  }
  c->steps = (int)n;
  size_t p = 0;
  while (p < rest.size()) {
    while (p < rest.size() && isspace((unsigned char)rest[p])) p++;
    size_t q = p;
    while (q < rest.size() && !isspace((unsigned char)rest[q])) q++;
    if (q == p) break;
    std::string b = rest.substr(p, q - p);
    int button = ScriptButtonFromWord(b.c_str());
    if (button < 0) {
      fprintf(stderr, "%s:%d: unknown button '%s'\n", name, line_no, b.c_str());
      return 0;
    }
    // One bit per button index, so index 3 sets 8; naming a button twice changes nothing.
    c->held |= 1u << button;
    p = q;
  }
  return 1;
}

// One line without its comment, trimmed and not empty; 0 after a message.
int ParseLine(const std::string& line, const char* name, int line_no, ScriptText* out) {
  size_t sp = 0;
  while (sp < line.size() && !isspace((unsigned char)line[sp])) sp++;
  std::string word = line.substr(0, sp);
  std::string rest = Trim(line.substr(sp));
  ScriptLine c{SCRIPT_RUN, 0, 0, ""};
  // A signed number goes to ParseRun too, so "-5" is reported as a bad step count rather than an
  // unknown command.
  if (isdigit((unsigned char)word[0]) || ((word[0] == '-' || word[0] == '+') && isdigit((unsigned char)word[1]))) {
    if (!ParseRun(word, rest, name, line_no, &c)) return 0;
  } else if (SameWord(word.c_str(), "shot") || SameWord(word.c_str(), "dump")) {
    c.kind = SameWord(word.c_str(), "shot") ? SCRIPT_SHOT : SCRIPT_DUMP;
    if (rest.empty()) {
      fprintf(stderr, "%s:%d: '%s' needs a file name\n", name, line_no, word.c_str());
      return 0;
    }
    // The whole rest of the line is the name, so it may contain spaces.
    c.path = rest;
  } else if (SameWord(word.c_str(), "seed")) {
    char* stop = nullptr;
    unsigned long v = rest.empty() ? 0 : strtoul(rest.c_str(), &stop, 10);
    // The empty test must come first, because stop is still null then. The digit test refuses
    // "-1", which strtoul would wrap to a huge value.
    if (rest.empty() || !isdigit((unsigned char)rest[0]) || *stop || v > 0xffffffffUL) {
      fprintf(stderr, "%s:%d: 'seed' needs a number from 0 to 4294967295\n", name, line_no);
      return 0;
    }
    out->seed = (unsigned)v;
    out->has_seed = 1;
    // A seed adds no entry to lines: its place in the script does not matter, and a later one
    // replaces an earlier one.
    return 1;
  } else if (SameWord(word.c_str(), "quit")) {
    if (!rest.empty()) {
      fprintf(stderr, "%s:%d: 'quit' takes nothing after it\n", name, line_no);
      return 0;
    }
    c.kind = SCRIPT_QUIT;
  } else {
    fprintf(stderr, "%s:%d: unknown command '%s'\n", name, line_no, word.c_str());
    return 0;
  }
  out->lines.push_back(c);
  return 1;
}

}  // namespace

int ScriptButtonFromWord(const char* name) {
  if (!name) return -1;
  for (int b = 0; b < KEYMAP_BUTTONS; b++)
    if (SameWord(name, ConsoleButtonLabel(b))) return b;
  return -1;
}

int ParseScriptText(const std::string& text, const char* name, ScriptText* out) {
  // Results gather here and move to *out at the end, so a bad line leaves the caller's object
  // untouched.
  ScriptText parsed;
  // An editor's byte-order mark in front of the first line is no part of it.
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line_no = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    line_no++;
    // Tested before the comment is cut, so a NUL inside a comment is refused as well.
    if (line.find('\0') != std::string::npos) {
      fprintf(stderr, "%s:%d: a NUL byte in the line (not a text file?)\n", name, line_no);
      return 2;
    }
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    // Trimming also drops the '\r' of a line that ends in CRLF.
    line = Trim(line);
    if (!line.empty() && !ParseLine(line, name, line_no, &parsed)) return 2;
    if (end == text.size()) break;
  }
  *out = std::move(parsed);
  return 0;
}

// Far more than a recording of a whole game; a device or a runaway file stops here.
static const size_t MAX_SCRIPT_BYTES = 16u << 20;

int ReadScriptFile(const char* path, std::string* text) {
  FILE* f = fopen(path, "rb");
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0) {
    fprintf(stderr, "%s: cannot read the script: %s\n", path, strerror(errno));
    if (f) fclose(f);
    return 2;
  }
  // On some systems fopen succeeds on a directory and only the read fails, so this case gets its
  // own message.
  if (S_ISDIR(st.st_mode)) {
    fprintf(stderr, "%s: cannot read the script: it is a directory\n", path);
    fclose(f);
    return 2;
  }
  text->clear();
  char buf[4096];
  size_t n;
  while (text->size() <= MAX_SCRIPT_BYTES && (n = fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  int failed = ferror(f);
  // Saved before fclose, which may change errno.
  int error = errno;
  fclose(f);
  if (failed) {
    fprintf(stderr, "%s: cannot read the script: %s\n", path, strerror(error));
    return 2;
  }
  // The loop goes on reading at exactly 16 MiB, so a file of that size passes and one byte more is
  // caught here.
  if (text->size() > MAX_SCRIPT_BYTES) {
    fprintf(stderr, "%s: the script is longer than %zu MiB\n", path, MAX_SCRIPT_BYTES >> 20);
    return 2;
  }
  return 0;
}

// The suffix is appended, not swapped: "run.txt" gives "run.txt.sav".
std::string StartingSavePath(const std::string& script) { return script + ".sav"; }

int IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns 1 on success, or 0 with errno telling the cause.
int CopyWholeFile(const std::string& from, const std::string& to) {
  struct stat st;
  if (stat(from.c_str(), &st) != 0) return 0;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;  // a folder or a device is no saved game
    return 0;
  }
  FILE* in = fopen(from.c_str(), "rb");
  if (!in) return 0;
  int fd = -1;
  // The old target is removed first and O_EXCL insists on a new file, so a link named as the
  // target is replaced instead of written through.
  if (unlink(to.c_str()) == 0 || errno == ENOENT) fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out && fd >= 0) close(fd);
  int ok = out != nullptr;
  char buf[65536];
  size_t n;
  while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
  if (ok && ferror(in)) ok = 0;
  // Kept across the closes and the unlink below, which may overwrite errno, and put back at the
  // end.
  int err = errno;
  fclose(in);
  // Buffered bytes may reach the disk only at this close, so its failure makes the copy fail.
  if (out && fclose(out) != 0 && ok) {
    ok = 0;
    err = errno;
  }
  if (!ok && out) unlink(to.c_str());
  errno = err;
  return ok;
}

// Shot and dump lines are dropped and quit becomes a step count of -1: "60", "shot a.png", "quit"
// give {60, 0} and {-1, 0}.
std::vector<PlayCommand> PlayCommandsOf(const ScriptText& script) {
  std::vector<PlayCommand> commands;
  for (const ScriptLine& l : script.lines) {
    if (l.kind == SCRIPT_RUN) commands.push_back(PlayCommand{l.steps, l.held});
    if (l.kind == SCRIPT_QUIT) commands.push_back(PlayCommand{-1, 0});
  }
  // A script with no run or quit line, such as a lone seed, still yields one command of zero
  // steps, so the list is never empty.
  if (commands.empty()) commands.push_back(PlayCommand{0, 0});
  return commands;
}
