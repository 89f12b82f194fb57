// Fuzz target: the saved game through the real Continue path, and a few frames of play
// after a save that was accepted. The first input byte picks how the rest is used:
//   even: the rest is the file SaveFile.sav itself (gzip or not);
//   odd:  the rest is the plain content after a sound map (marker, header and cells
//         of a small world): rooms, doors, monsters, crystals and the game state,
//         scrambled and stored behind it as a second gzip member.
// Files whose first byte is not the marker end the program by design (status 2), a
// path the unit tests cover; they are not run here.
#include <string.h>
#include <zlib.h>

#include <string>

#include "demon.h"
#include "fuzz_common.h"
#include "game.h"
#include "mapgen.h"
#include "save.h"
#include "test_file_fixture.h"

namespace {

std::string map_member;   // gzip member: the small world's content up to its rooms
size_t map_bytes;         // how many content bytes that member holds

std::string GzipMember(const std::string& content, int level) {
  z_stream z = {};
  deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, content.size()) + 32, '\0');
  z.next_in = (Bytef*)content.data();
  z.avail_in = (uInt)content.size();
  z.next_out = (Bytef*)&out[0];
  z.avail_out = (uInt)out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The first content byte as the loader reads it (unscrambled), -1 when there is none.
int FirstContentByte(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return -1;
  unsigned char b;
  int n = gzread(f, &b, 1);
  gzclose(f);
  return n == 1 ? (b ^ SAVE_MASK) : -1;  // the first byte's key is the mask alone
}

// The small world's save as the game writes it.
std::string SmallWorldSave() {
  FuzzSmallWorld();
  WriteSaveFile("small.sav");
  FuzzEndWorld();
  std::string file = FuzzRead("small.sav");
  unlink("small.sav");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string seeds = FuzzStart(argc, argv);
  std::string file = SmallWorldSave();
  FuzzWrite("small.sav", file);
  std::string content = file_test::Gunzip("small.sav");
  unlink("small.sav");
  map_bytes = SAVE_ROOMS_AT;
  map_member = GzipMember(content.substr(0, map_bytes), 6);
  if (!seeds.empty()) {
    FuzzSeed(seeds, "save-file", std::string(1, '\0') + file);
    // The records after the map, unscrambled.
    std::string rest = content.substr(map_bytes);
    for (size_t i = 0; i < rest.size(); i++) rest[i] = (char)(rest[i] ^ ((map_bytes + i) & 255) ^ SAVE_MASK);
    FuzzSeed(seeds, "save-records", std::string(1, '\1') + rest);
    FuzzSeed(seeds, "save-plain", std::string(1, '\0') + content.substr(0, 4000));
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    std::string rest((const char*)data + 1, size - 1);
    for (size_t i = 0; i < rest.size(); i++) rest[i] = (char)(rest[i] ^ ((map_bytes + i) & 255) ^ SAVE_MASK);
    FuzzWrite(SAVE_PATH, map_member + GzipMember(rest, 0));
  } else {
    FuzzWrite(SAVE_PATH, data + 1, size - 1);
  }
  int first = FirstContentByte(SAVE_PATH);
  if (first >= 0 && first != SAVE_MARKER) return 0;
  StartGame(SAVE_PATH);
  if (loading_save) FuzzPlay(12);
  EndGame();
  FuzzEndWorld();
  return 0;
}
