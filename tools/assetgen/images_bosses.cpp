#include "images_kit.h"

namespace art {

bool GenerateBossImages(const std::string&) { return true; }

}  // namespace art
