// The ending scenes and the credits.
#ifndef VANTOREL_ENDING_H
#define VANTOREL_ENDING_H

void RunEnding();
void ReleaseEndingImages();

#endif
