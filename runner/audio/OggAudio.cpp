/*
 * Defines the one shared hook table, holding its header's defaults at first.
 */
#include "audio/OggAudio.h"

OggAudioHooks g_OggAudioHooks;
