/*
 * Turns a script argument into the texture record it names, and adds a family of built-ins to the
 * function registry.
 */
#include "graphics/GraphicsBuiltins.h"

#include "graphics/Texture.h"

GRTexture* GraphicsBuiltin_Texture(const DynValue& v) {
    double value = -1.0;
    switch (v.Kind()) {
        case VALUE_REAL: value = v.real; break;
        case VALUE_INT32: value = v.i32; break;
        case VALUE_INT64: value = static_cast<double>(v.i64); break;
        // A handle the texture built-ins answer: a texture index or a page entry's handle.
        case VALUE_PTR: value = static_cast<double>(reinterpret_cast<intptr_t>(v.ptr)); break;
        default: return nullptr;
    }
    // Each accepted kind has become a double here, so one resolver serves numbers and handles.
    const TextureValue resolved = Texture_ResolveValue(value);
    if (resolved.kind != TextureValueKind::Index && resolved.kind != TextureValueKind::Entry) return nullptr;
    return Texture_GetRecord(resolved.index);
}

void GraphicsBuiltin_Register(const GraphicsBuiltin* entries, size_t count) {
    int index = -1;
    // The first name stands for the whole family, so registering it again adds nothing.
    if (count == 0 || Code_Function_Find(entries[0].name, &index)) return;
    for (size_t i = 0; i < count; ++i) Function_Add(entries[i].name, entries[i].handler, entries[i].argc, 0);
}
