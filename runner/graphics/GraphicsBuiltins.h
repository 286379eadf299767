// What the shader, vertex-format and vertex-buffer built-ins share: argument checks, the
// texture an argument names, and the registration of a family.
#pragma once
#include <cstddef>

#include "core/Builtins.h"
#include "core/RuntimeError.h"

struct GRTexture;

inline bool GraphicsBuiltin_IsReal(const DynValue& v) { return v.Kind() == VALUE_REAL; }

inline bool GraphicsBuiltin_AllReal(const DynValue* args, int argc) {
    for (int i = 0; i < argc; ++i) {
        if (!GraphicsBuiltin_IsReal(args[i])) return false;
    }
    return true;
}

// A texture argument may be a real, a pointer, a 32-bit or a 64-bit integer.
inline bool GraphicsBuiltin_IsTextureKind(const DynValue& v) {
    const uint32_t kind = v.Kind();
    return kind == VALUE_REAL || kind == VALUE_PTR || kind == VALUE_INT32 || kind == VALUE_INT64;
}

// Reports the message (fatal or not) when the check failed; answers whether it failed.
inline bool GraphicsBuiltin_Refuse(bool failed, bool fatal, const char* message) {
    if (!failed) return false;
    if (fatal) {
        Runtime_Error("%s", message);
    } else {
        Runtime_NonFatalError("%s", message);
    }
    return true;
}

// The device record of a texture argument (a number or a handle of the pointer kind): -1 is
// none, a texture index in use its record, an entry handle its page's record; anything else is
// none.
GRTexture* GraphicsBuiltin_Texture(const DynValue& v);

struct GraphicsBuiltin {
    const char* name;
    BuiltinHandler handler;
    int argc;
};
// Registers the names in their order with the registry flag 0; nothing when the first name is
// registered already.
void GraphicsBuiltin_Register(const GraphicsBuiltin* entries, size_t count);
