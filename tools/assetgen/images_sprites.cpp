#include "images_kit.h"

namespace art {

bool GenerateSpriteImages(const std::string&) { return true; }

}  // namespace art
