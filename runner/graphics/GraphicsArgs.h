// Argument checks shared by the shader, vertex-format and vertex-buffer built-ins, and the
// texture an argument names.
#pragma once
#include "core/Builtins.h"
#include "core/RuntimeError.h"

struct GRTexture;

inline bool GraphicsArg_IsReal(const DynValue& v) { return v.Kind() == VALUE_REAL; }

inline bool GraphicsArg_AllReal(const DynValue* args, int argc) {
    for (int i = 0; i < argc; ++i) {
        if (!GraphicsArg_IsReal(args[i])) return false;
    }
    return true;
}

// A texture argument may be a real, a pointer, a 32-bit or a 64-bit integer.
inline bool GraphicsArg_IsTextureKind(const DynValue& v) {
    const uint32_t kind = v.Kind();
    return kind == VALUE_REAL || kind == VALUE_PTR || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// Reports the message (fatal or not) when the check failed; answers whether it failed.
inline bool GraphicsArg_Refuse(bool failed, bool fatal, const char* message) {
    if (!failed) return false;
    if (fatal) {
        Runtime_Error("%s", message);
    } else {
        Runtime_NonFatalError("%s", message);
    }
    return true;
}

// The device record of a texture argument: -1 is none, a texture index in use its record, an
// entry handle its page's record; anything else (a pointer included) is none.
GRTexture* GraphicsArg_Texture(const DynValue& v);
