#include "assetgen.h"

bool GenerateSounds(const std::string&) { return true; }
