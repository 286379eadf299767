/*
 * Turns a texture format number into short text for messages, through one switch over the named
 * formats.
 */
#include <string>

#include "platform/gfx/GfxTypes.h"

std::string GfxFormat_Name(uint32_t format) {
    switch (format) {
        case GFX_FMT_A8R8G8B8: return "A8R8G8B8";
        case GFX_FMT_X8R8G8B8: return "X8R8G8B8";
        case GFX_FMT_A4R4G4B4: return "A4R4G4B4";
        case GFX_FMT_D32: return "D32";
        case GFX_FMT_D24S8: return "D24S8";
        case GFX_FMT_D16: return "D16";
        case GFX_FMT_R16F: return "R16F";
        case GFX_FMT_R32F: return "R32F";
        case GFX_FMT_DXT1: return "DXT1";
        case GFX_FMT_DXT2: return "DXT2";
        case GFX_FMT_DXT3: return "DXT3";
        case GFX_FMT_DXT4: return "DXT4";
        case GFX_FMT_DXT5: return "DXT5";
        // Other values come out as decimal digits, so GFX_FMT_UNKNOWN gives "0" and the result is
        // never empty.
        default: return std::to_string(format);
    }
}
