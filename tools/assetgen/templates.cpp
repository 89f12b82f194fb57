// Room templates: the hand-made interiors stamped over the generated floor, and the
// stream picture of the ending. Each file is a headerless grid of tile codes, one byte
// per cell, row by row.
//
// What the template codes depict (the tile set draws them this way):
//   code  char  solid  picture
//    0     P     yes   stone pillar, square and plain
//    1     r     yes   broken pillar, a stump in its own rubble
//    2     S     yes   statue on a plinth
//    3     B     yes   brazier, a lit fire bowl on an iron stand
//   12     .     no    plain floor (the room's own first floor code)
//   25     C     no    checkpoint
//   33     c     no    carpet, a red runner with a gold border
//   34     o     yes   boulder
//   35     x     yes   rubble, a heap of fallen masonry
//   36     *     yes   crystal cluster growing from the floor
//   37     O     yes   black obelisk carved with glowing runes
//   42     W     no    pedestal of a weapon shrine
//   43     g     no    iron grate over a dark drain
//   44     m     no    inlaid mosaic, the lines of a ritual circle
//   54     ~     no    shallow water, a running stream
//   55     ,     no    moss and short grass
//   56     _     no    sand and gravel of a stream bank
#include "assetgen.h"

#include <stdio.h>
#include <string.h>

namespace {

struct Legend {
  char ch;
  uint8_t code;
};

const Legend kLegend[] = {
    {'P', 0},  {'r', 1},  {'S', 2},  {'B', 3},  {'.', 12}, {'C', 25}, {'c', 33}, {'o', 34},
    {'x', 35}, {'*', 36}, {'O', 37}, {'W', 42}, {'g', 43}, {'m', 44}, {'~', 54}, {',', 55},
    {'_', 56},
};

// The start room: an open hall. A runner leads north and south through the middle,
// crossed by another where the player starts; the checkpoint stands on a small
// mosaic dais, four pillar pairs frame the corners.
const char* const kCentre[13] = {
    "........cc........",
    ".PP.....cc.....PP.",
    ".P......cmmm....P.",
    "........cmCm......",
    "........cmmm......",
    "...g....cc....g...",
    "...cccccccccccc...",
    "...g....cc....g...",
    "........cc........",
    "........cc........",
    ".P......cc......P.",
    ".PP.....cc.....PP.",
    "........cc........",
};

// A weapon shrine: a sanctum of statues around the pedestal, open on all four sides,
// with mosaic inside and the runner crossing it. The ring along the walls stays free
// so every door leads round to an opening.
const char* const kWeapon[13] = {
    "..................",
    ".B..............B.",
    ".....SSSS.SSSS....",
    ".....SmmmcmmmS....",
    ".....Sm..c..mS....",
    ".....Sm.gcg.mS....",
    ".....ccccWcccc....",
    ".....Sm.gcg.mS....",
    ".....Sm..c..mS....",
    ".....SmmmcmmmS....",
    ".....SSSS.SSSS....",
    ".B..............B.",
    "..................",
};

// A boss arena: open ground to dodge on, a ritual circle in the middle and a pillar
// near each corner to duck behind.
const char* const kBoss[13] = {
    "..................",
    "..................",
    "..P............P..",
    "......mmmmmm......",
    ".....m......m.....",
    "....m...gg...m....",
    "....m..g..g..m....",
    "....m...gg...m....",
    ".....m......m.....",
    "......mmmmmm......",
    "..P............P..",
    "..................",
    "..................",
};

// The final arena in the start room: a great double sigil of mosaic and carpet round a
// drain, and an obelisk in each corner; everything else is open floor to fight on.
const char* const kFinal[13] = {
    "..................",
    ".O..............O.",
    "......mmmmmm......",
    "....mm..cc..mm....",
    "...m...cmmc...m...",
    "...m..cm..mc..m...",
    "...mccm.gg.mccm...",
    "...m..cm..mc..m...",
    "...m...cmmc...m...",
    "....mm..cc..mm....",
    "......mmmmmm......",
    ".O..............O.",
    "..................",
};

// The stream of the ending, stamped at the map's top-left corner: water runs along
// the top, a sandy bank below it, then moss with stones and fallen masonry. A brook
// branches off on the left and winds down to the bottom edge.
const char* const kStream[27] = {
    "~~~~~~~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~~~~~~~",
    "~~~~~~~~~~~~~~~~~~~~~~",
    "~~o~~~~~~~~~~~~~~~o~~~",
    "_~~~__~~~____~~~~___~_",
    "_~~_,,__________,,___,",
    ",_~~_,,,,,,,,,,,,,__,,",
    ",_~~_,,,,,,,,,,,,,,,x,",
    ",,_~~_,,,,,,,,,,,,,,,,",
    ",x_~~_,,,,,,,,,,,,o,,,",
    ",,_~~_,,,_,,,,,,,,,,,,",
    ",,,_~~_,___,,,,,,,x,,,",
    ",,o_~~_,,_,,,,,,,,,,,,",
    ",,,_~~_,,,,,,,r,,,,,,,",
    ",,,,_~~_x,,,,,,,,,,o,,",
    ",,,,_~~_,,,,,,,,,,,,,,",
    ",,,,_~~_,,,,,,,,,,,,,,",
    ",,,_~~_,,,,,o,,,,,,*,,",
    ",,,_~~_,,,,,,,,,,,,,,,",
    ",,_~~_,,,,,,,,x,,,,,,,",
    ",,_~~_,,,,,,,,,,,,,,,,",
    ",,,_~~_,,,,,,,,,,,o,,,",
    ",,,_~~~_,,,,,,,,,,,,,,",
    ",o,,_~~~__,,,,,,,,,,,,",
    ",,,,_~~~~~___,,,,x,,,,",
    ",,,,,__~~~~~~____,,,,,",
    ",,,,,,,_~~~~~~~~~~~~~~",
};

bool Encode(const char* name, const char* const* rows, int columns, int count,
            std::vector<uint8_t>& out) {
  out.clear();
  for (int i = 0; i < count; i++) {
    if ((int)strlen(rows[i]) != columns) {
      fprintf(stderr, "assetgen: template %s row %d is not %d cells wide\n", name, i, columns);
      return false;
    }
    for (int j = 0; j < columns; j++) {
      bool found = false;
      for (const Legend& l : kLegend) {
        if (l.ch == rows[i][j]) {
          out.push_back(l.code);
          found = true;
          break;
        }
      }
      if (!found) {
        fprintf(stderr, "assetgen: template %s row %d column %d: unknown cell '%c'\n", name, i, j,
                rows[i][j]);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool GenerateTemplates(const std::string& dat) {
  struct File {
    const char* name;
    const char* const* rows;
    int columns, count;
  };
  const File files[] = {
      {"centre.loc", kCentre, 18, 13},    {"weapon.loc", kWeapon, 18, 13},
      {"bossroom.loc", kBoss, 18, 13},    {"fbossroom.loc", kFinal, 18, 13},
      {"cstream.loc", kStream, 22, 27},
  };
  std::vector<uint8_t> bytes;
  for (const File& f : files) {
    if (!Encode(f.name, f.rows, f.columns, f.count, bytes)) return false;
    if (!WriteBytes(dat + "/d/" + f.name, bytes)) return false;
  }
  return true;
}
