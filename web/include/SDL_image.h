/* The part of SDL_image that the browser build needs: IMG_Load for the game's PNG images
   (8-bit and smaller paletted or grey PNGs), implemented in web/img_load.c on libpng. */
#ifndef VANTOREL_WEB_SDL_IMAGE_H
#define VANTOREL_WEB_SDL_IMAGE_H

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An 8-bit paletted surface, or NULL with the reason in SDL_GetError(). */
SDL_Surface *IMG_Load(const char *file);
#define IMG_GetError SDL_GetError

#ifdef __cplusplus
}
#endif

#endif
