#include "assetgen.h"

bool GenerateHelpFile(const std::string&) { return true; }
