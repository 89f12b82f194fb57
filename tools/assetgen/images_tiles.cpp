#include "images_kit.h"

namespace art {

bool GenerateTileImages(const std::string&) { return true; }

}  // namespace art
