#include "dump.h"

int ReplayMain(int, char**) { return 0; }
