// The manifest of data files: the data generator writes exactly the files it lists (none
// missing, none besides), and its names are well formed.
#include <gtest/gtest.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "assets.h"
#include "test_game_fixture.h"

// The first test checks the kDataFiles table on its own; the second runs the built assetgen into a
// temporary folder and compares the files it leaves with that table in both directions. Both work
// on sets, so the order of the table does not matter.
TEST(DataManifest, NamesAreUniqueFilesOfTheFourFolders) {
  std::set<std::string> seen;
  for (const char* path : kDataFiles) {
    std::string p = path;
    SCOPED_TRACE(p);
    EXPECT_TRUE(seen.insert(p).second) << "listed twice";
    // Stops the test on a short path, because the index reads below need these characters;
    // "dat/i/x", with 7, is the shortest that passes.
    ASSERT_GT(p.size(), 6u);
    EXPECT_EQ(p.substr(0, 4), "dat/");
    EXPECT_NE(std::string("iamd").find(p[4]), std::string::npos);
    EXPECT_EQ(p[5], '/');
    EXPECT_EQ(p.find('/', 6), std::string::npos);
  }
  EXPECT_EQ((int)seen.size(), DATA_FILE_COUNT);
}

TEST(DataManifest, AssetgenWritesExactlyTheListedFiles) {
  TempDir temp("manifest");
  std::string out = temp.path + "/dat";
  std::string cmd = std::string(VANTOREL_BINARY_DIR) + "/assetgen --out " + out + " > /dev/null 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  std::set<std::string> listed(std::begin(kDataFiles), std::end(kDataFiles)), written;
  for (const char* sub : {"i", "a", "m", "d"}) {
    DIR* d = opendir((out + "/" + sub).c_str());
    ASSERT_NE(d, nullptr) << sub;
    // Names starting with a dot, "." and ".." among them, stay out of the comparison.
    while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') written.insert(std::string("dat/") + sub + "/" + e->d_name);
    closedir(d);
  }
  for (const std::string& f : listed) {
    struct stat st;
    EXPECT_TRUE(written.count(f)) << f << " is listed but not written";
    // An absent file was already reported above, so a failed stat just skips the size check.
    if (stat((temp.path + "/" + f).c_str(), &st) == 0) {
      EXPECT_GT(st.st_size, 0) << f;
    }
  }
  for (const std::string& f : written) EXPECT_TRUE(listed.count(f)) << f << " is written but not listed";
}
