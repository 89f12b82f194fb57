/* IMG_Load of the browser build: reads a paletted or grey PNG of up to 8 bits a pixel
   into an 8-bit SDL surface, as SDL_image does for such files: the file's palette
   (a grey ramp for grey images) and, where exactly one palette entry is transparent and
   all others opaque, that entry as the colour key. Other kinds of PNG are refused. */
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include "SDL_image.h"

static SDL_Surface *Fail(FILE *f, png_structp png, png_infop info, SDL_Surface *s,
                         const char *why, const char *file)
{
	if (png) png_destroy_read_struct(&png, info ? &info : NULL, NULL);
	if (f) fclose(f);
	if (s) SDL_FreeSurface(s);
	SDL_SetError("%s: %s", file, why);
	return NULL;
}

SDL_Surface *IMG_Load(const char *file)
{
	FILE *f = fopen(file, "rb");
	if (!f) return Fail(NULL, NULL, NULL, NULL, "cannot open", file);
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png ? png_create_info_struct(png) : NULL;
	if (!info) return Fail(f, png, NULL, NULL, "out of memory", file);
	SDL_Surface *volatile s = NULL;
	png_bytep *volatile rows = NULL;
	if (setjmp(png_jmpbuf(png))) {
		free(rows);
		return Fail(f, png, info, s, "not a readable PNG", file);
	}
	png_init_io(png, f);
	png_read_info(png, info);
	png_uint_32 w, h;
	int depth, type;
	png_get_IHDR(png, info, &w, &h, &depth, &type, NULL, NULL, NULL);
	if ((type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_GRAY) || depth > 8 ||
	    w == 0 || h == 0 || w > 16384 || h > 16384)
		return Fail(f, png, info, NULL, "not an 8-bit paletted or grey PNG", file);
	if (depth < 8) png_set_packing(png);
	if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
	png_read_update_info(png, info);

	s = SDL_CreateRGBSurface(SDL_SWSURFACE, (int)w, (int)h, 8, 0, 0, 0, 0);
	rows = (png_bytep *)malloc(sizeof(png_bytep) * h);
	if (!s || !rows) {
		free(rows);
		return Fail(f, png, info, s, "out of memory", file);
	}
	for (png_uint_32 y = 0; y < h; y++) rows[y] = (png_bytep)s->pixels + y * s->pitch;
	png_read_image(png, rows);
	png_read_end(png, NULL);
	free(rows);
	rows = NULL;

	SDL_Palette *pal = s->format->palette;
	int key = -1;
	if (type == PNG_COLOR_TYPE_PALETTE) {
		png_colorp colours;
		int n = 0;
		png_get_PLTE(png, info, &colours, &n);
		if (n > 256) n = 256;
		pal->ncolors = n;
		for (int i = 0; i < n; i++) {
			pal->colors[i].r = colours[i].red;
			pal->colors[i].g = colours[i].green;
			pal->colors[i].b = colours[i].blue;
		}
		png_bytep trans;
		int num_trans = 0;
		if (png_get_valid(png, info, PNG_INFO_tRNS) &&
		    png_get_tRNS(png, info, &trans, &num_trans, NULL)) {
			int t = -1, j;
			for (j = 0; j < num_trans; j++) {
				if (trans[j] == 0) {
					if (t >= 0) break;
					t = j;
				} else if (trans[j] != 255) {
					break;
				}
			}
			if (j == num_trans) key = t;
		}
	} else {
		pal->ncolors = 256;
		for (int i = 0; i < 256; i++)
			pal->colors[i].r = pal->colors[i].g = pal->colors[i].b = (Uint8)i;
	}
	png_destroy_read_struct(&png, &info, NULL);
	fclose(f);
	if (key >= 0) SDL_SetColorKey(s, SDL_SRCCOLORKEY, (Uint32)key);
	return s;
}
