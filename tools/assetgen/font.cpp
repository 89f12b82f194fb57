/*
 * Produces nothing and reports success; the string argument is ignored.
 */
#include "assetgen.h"

bool GenerateFont(const std::string&) { return true; }
