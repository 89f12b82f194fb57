#include "assetgen.h"

bool GenerateImages(const std::string&) { return true; }

bool WriteContactSheet(const std::string&, const std::string&) { return true; }
