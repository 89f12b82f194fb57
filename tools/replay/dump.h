// The state dump of replays and tests: one JSON object built by a section per module.
#ifndef VANTOREL_DUMP_H
#define VANTOREL_DUMP_H

#include <string>

// Writes a JSON object member by member.
class JsonWriter {
 public:
  JsonWriter();
  void Int(const char* name, long long v);
  void Float(const char* name, double v);
  void Str(const char* name, const char* v);
  void BeginObject(const char* name);  // nullptr inside an array
  void EndObject();
  void BeginArray(const char* name);
  void EndArray();
  void IntArray(const char* name, const int* v, int n);
  // Closes the top object and returns the text.
  std::string Finish();

 private:
  void Key(const char* name);
  std::string out_;
  bool first_ = true;
};

// Sections, one per module (each in its own file).
void DumpShell(JsonWriter& j);     // screen, step, menu, volume, input and loop flags
void DumpPlayer(JsonWriter& j);    // PlayerState and the game loop's state
void DumpEntities(JsonWriter& j);  // entity counters and the current room's population

// The whole state as JSON text; WriteDump writes it to a file (0 on success).
std::string DumpState();
int WriteDump(const char* path);

// Writes a line for every frame to path from now on (vantorel-replay --trace); 0 when
// the file cannot be made.
int TraceOpen(const char* path);
// Marks every step as a frame for instruction counting under qemu (--frame-marks).
void MarkFrames();

// Runs the real program on the scripted backend (vantorel-replay's work):
// args as on the command line. Returns the exit status.
int ReplayMain(int argc, char** argv);

#endif
