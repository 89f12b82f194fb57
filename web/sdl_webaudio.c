/* SDL 1.2 audio driver for the browser, added to SDL's source by scripts/web-deps.
   It opens without a thread: the page's Web Audio callback calls WEBAUD_Mix, which runs
   the application's fill function (SDL_mixer's) into the mixing buffer and hands the
   buffer to the page, which plays it. The page keeps the sound off until the first key
   press, as browsers require, and until then asks for buffers at the same pace and
   drops them, so the mixer's clock runs as if it played. */

#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_audio.h"
#include "../SDL_audio_c.h"
#include "../SDL_audiomem.h"
#include "../SDL_sysaudio.h"

#define WEBAUD_DRIVER_NAME "webaudio"

struct SDL_PrivateAudioData {
	Uint8 *mixbuf;
	Uint32 mixlen;
};

static SDL_AudioDevice *web_device;

static int WEBAUD_Available(void)
{
	return EM_ASM_INT({
		return (typeof AudioContext !== 'undefined' ||
		        typeof webkitAudioContext !== 'undefined') &&
		       typeof Module.webAudioOpen === 'function' ? 1 : 0;
	});
}

static void WEBAUD_WaitAudio(SDL_AudioDevice *dev) {}
static void WEBAUD_PlayAudio(SDL_AudioDevice *dev) {}

static Uint8 *WEBAUD_GetAudioBuf(SDL_AudioDevice *dev)
{
	return dev->hidden->mixbuf;
}

static void WEBAUD_CloseAudio(SDL_AudioDevice *dev)
{
	EM_ASM({ if (Module.webAudioClose) Module.webAudioClose(); });
	web_device = NULL;
	if (dev->hidden->mixbuf) {
		SDL_FreeAudioMem(dev->hidden->mixbuf);
		dev->hidden->mixbuf = NULL;
	}
}

/* Returns 1: SDL starts no thread for dev driver. */
static int WEBAUD_OpenAudio(SDL_AudioDevice *dev, SDL_AudioSpec *spec)
{
	/* The page converts signed 16-bit samples; SDL converts anything else to them. */
	spec->format = AUDIO_S16LSB;
	if (spec->channels > 2) spec->channels = 2;
	SDL_CalculateAudioSpec(spec);
	dev->hidden->mixlen = spec->size;
	dev->hidden->mixbuf = (Uint8 *)SDL_AllocAudioMem(spec->size);
	if (!dev->hidden->mixbuf) {
		SDL_OutOfMemory();
		return -1;
	}
	SDL_memset(dev->hidden->mixbuf, spec->silence, spec->size);
	web_device = dev;
	EM_ASM({ Module.webAudioOpen($0, $1, $2); }, spec->freq, spec->channels, spec->samples);
	return 1;
}

/* One buffer of spec.samples frames, interleaved signed 16-bit: what the application's
   fill function made of it, or silence while paused. NULL when no device is open. */
EMSCRIPTEN_KEEPALIVE Uint8 *WEBAUD_Mix(void)
{
	SDL_AudioDevice *a = web_device;
	if (!a || !a->hidden->mixbuf) return NULL;
	Uint8 *buf = a->hidden->mixbuf;
	SDL_memset(buf, a->spec.silence, a->hidden->mixlen);
	if (!a->enabled || a->paused || !a->spec.callback) return buf;
	if (a->convert.needed) {
		SDL_memset(a->convert.buf, a->spec.silence, a->convert.len);
		a->spec.callback(a->spec.userdata, a->convert.buf, a->convert.len);
		SDL_ConvertAudio(&a->convert);
		Uint32 n = (Uint32)a->convert.len_cvt;
		SDL_memcpy(buf, a->convert.buf, n < a->hidden->mixlen ? n : a->hidden->mixlen);
	} else {
		a->spec.callback(a->spec.userdata, buf, a->hidden->mixlen);
	}
	return buf;
}

static void WEBAUD_DeleteDevice(SDL_AudioDevice *device)
{
	SDL_free(device->hidden);
	SDL_free(device);
}

static SDL_AudioDevice *WEBAUD_CreateDevice(int devindex)
{
	SDL_AudioDevice *dev = (SDL_AudioDevice *)SDL_malloc(sizeof(SDL_AudioDevice));
	if (dev) {
		SDL_memset(dev, 0, sizeof *dev);
		dev->hidden = (struct SDL_PrivateAudioData *)SDL_malloc(sizeof *dev->hidden);
	}
	if (!dev || !dev->hidden) {
		SDL_OutOfMemory();
		if (dev) SDL_free(dev);
		return NULL;
	}
	SDL_memset(dev->hidden, 0, sizeof *dev->hidden);
	dev->OpenAudio = WEBAUD_OpenAudio;
	dev->WaitAudio = WEBAUD_WaitAudio;
	dev->PlayAudio = WEBAUD_PlayAudio;
	dev->GetAudioBuf = WEBAUD_GetAudioBuf;
	dev->CloseAudio = WEBAUD_CloseAudio;
	dev->free = WEBAUD_DeleteDevice;
	return dev;
}

AudioBootStrap WEBAUD_bootstrap = {
	WEBAUD_DRIVER_NAME, "Web Audio, pumped by the page",
	WEBAUD_Available, WEBAUD_CreateDevice
};
