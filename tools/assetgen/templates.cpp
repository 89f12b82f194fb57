#include "assetgen.h"

bool GenerateTemplates(const std::string&) { return true; }
