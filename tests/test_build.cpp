#include <gtest/gtest.h>

#include "mapgen.h"

// The world accessors answer for cells off the map even before a world exists.
TEST(Build, AccessorsOffTheMap) {
  EXPECT_EQ(tile_at(-1, 0), TILE_OUTSIDE);
  EXPECT_EQ(room_at(-1, 0), -1);
}
