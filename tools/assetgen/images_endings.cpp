#include "images_kit.h"

namespace art {

bool GenerateEndingImages(const std::string&) { return true; }

}  // namespace art
