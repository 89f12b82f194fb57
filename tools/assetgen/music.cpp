#include "assetgen.h"

bool GenerateMusic(const std::string&) { return true; }
