// The ending scenes and the credits (built later).
#include "ending.h"

void RunEnding() {}
void ReleaseEndingImages() {}
