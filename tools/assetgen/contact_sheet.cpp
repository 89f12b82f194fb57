#include "assetgen.h"

bool WriteContactSheet(const std::string&, const std::string&) { return true; }
