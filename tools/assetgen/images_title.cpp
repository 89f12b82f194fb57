#include "images_kit.h"

namespace art {

bool GenerateTitleImages(const std::string&) { return true; }

}  // namespace art
