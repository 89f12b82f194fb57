#include "images_kit.h"

namespace art {

bool GenerateMonsterImages(const std::string&) { return true; }

}  // namespace art
