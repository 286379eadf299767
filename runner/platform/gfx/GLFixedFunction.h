// The program that stands for Direct3D 9's fixed-function pipeline: transform to the
// device's pixel grid, vertex lighting, the stage-0 texture blend, fog and the alpha
// test, all switched by uniforms. The same source is linked twice, once with smooth
// and once with flat colour interpolation (the shade mode).
#pragma once

// Attribute locations shared by the fixed-function program and custom programs.
enum GfxAttribLocation {
    GFX_ATTRIB_POSITION = 0,
    GFX_ATTRIB_NORMAL = 1,
    GFX_ATTRIB_COLOUR = 2,
    GFX_ATTRIB_TEXCOORD = 3,
};

extern const char* const kGfxFixedFunctionVertexSource;
extern const char* const kGfxFixedFunctionFragmentSource;
