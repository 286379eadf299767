// The OpenGL device's render, sampler and texture stage states.
#include "platform/gfx/GLDevice.h"

namespace {
namespace KW_LOCAL {

// Keeps the device's render, sampler and stage states and turns them into OpenGL calls. The three
// setters share one path: check the range, return early if the value is unchanged, call DrawHeld,
// store the value, then act on it. DrawHeld has to come before the store so that held drawing goes
// out under the old value. The apply methods read the stored arrays and not an argument, so they
// can be run again at any time to send the current state. States without an OpenGL counterpart
// here go to the fixed-function side through FixedFunctionKeyChanged or FixedFunctionStale.
GLenum CompareFunc(uint32_t func) {
    switch (func) {
        case GFX_CMP_NEVER: return GL_NEVER;
        case GFX_CMP_LESS: return GL_LESS;
        case GFX_CMP_EQUAL: return GL_EQUAL;
        case GFX_CMP_LESSEQUAL: return GL_LEQUAL;
        case GFX_CMP_GREATER: return GL_GREATER;
        case GFX_CMP_NOTEQUAL: return GL_NOTEQUAL;
        case GFX_CMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// The two BOTH... source modes have no single factor and would fall to GL_ONE here; ApplyBlend
// replaces the pair after calling this.
GLenum BlendFactor(uint32_t blend) {
    switch (blend) {
        case GFX_BLEND_ZERO: return GL_ZERO;
        case GFX_BLEND_ONE: return GL_ONE;
        case GFX_BLEND_SRCCOLOR: return GL_SRC_COLOR;
        case GFX_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case GFX_BLEND_SRCALPHA: return GL_SRC_ALPHA;
        case GFX_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case GFX_BLEND_DESTALPHA: return GL_DST_ALPHA;
        case GFX_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case GFX_BLEND_DESTCOLOR: return GL_DST_COLOR;
        case GFX_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case GFX_BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        case GFX_BLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
        case GFX_BLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

// With GL_MIN and GL_MAX the library ignores the blend factors and compares the plain colours.
GLenum BlendEquation(uint32_t op) {
    switch (op) {
        case GFX_BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case GFX_BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case GFX_BLENDOP_MIN: return GL_MIN;
        case GFX_BLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

// The SAT operations stop at the ends of the range, while the plain ones wrap: on an 8-bit stencil
// 255 stays 255 with GL_INCR and becomes 0 with GL_INCR_WRAP.
GLenum StencilOp(uint32_t op) {
    switch (op) {
        case GFX_STENCILOP_ZERO: return GL_ZERO;
        case GFX_STENCILOP_REPLACE: return GL_REPLACE;
        case GFX_STENCILOP_INCRSAT: return GL_INCR;
        case GFX_STENCILOP_DECRSAT: return GL_DECR;
        case GFX_STENCILOP_INVERT: return GL_INVERT;
        case GFX_STENCILOP_INCR: return GL_INCR_WRAP;
        case GFX_STENCILOP_DECR: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// The library's state always matches the states kept here (a call that changes it for a moment
// puts it back), so a state set to the value it has asks nothing of the library.
bool GLDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= GFX_RS_COUNT) return false;
    if (m_RenderStates[state] == value) return true;
    DrawHeld();
    m_RenderStates[state] = value;
    ApplyRenderState(state);
    return true;
}

void GLDevice::ApplyRenderState(uint32_t state) {
    const uint32_t* rs = m_RenderStates;
    switch (state) {
        case GFX_RS_ZENABLE:
            if (rs[state] != 0) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
            break;
        // The depth mask also governs depth clears, which is why AllocateStorage opens it before
        // clearing a new buffer.
        case GFX_RS_ZWRITEENABLE: glDepthMask(rs[state] != 0 ? GL_TRUE : GL_FALSE); break;
        case GFX_RS_ZFUNC: glDepthFunc(KW_LOCAL::CompareFunc(rs[state])); break;
        case GFX_RS_FILLMODE:
            glPolygonMode(GL_FRONT_AND_BACK, rs[state] == GFX_FILL_POINT       ? GL_POINT
                                             : rs[state] == GFX_FILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
            break;
        case GFX_RS_CULLMODE:
            // Window rows grow downwards as on the device, but the library judges the
            // winding with y upwards: clockwise on the screen is counter-clockwise to it.
            if (rs[state] == GFX_CULL_CW) {
                // Both culling modes keep GL_CW as the front face and differ in the side dropped.
                // GFX_CULL_CW drops the back, which is counter-clockwise to the library and so
                // clockwise on the screen; GFX_CULL_CCW drops the front.
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CW);
                glCullFace(GL_BACK);
            } else if (rs[state] == GFX_CULL_CCW) {
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CW);
                glCullFace(GL_FRONT);
            } else {
                glDisable(GL_CULL_FACE);
            }
            break;
        case GFX_RS_ALPHABLENDENABLE:
            if (rs[state] != 0) glEnable(GL_BLEND); else glDisable(GL_BLEND);
            break;
        case GFX_RS_SRCBLEND:
        case GFX_RS_DESTBLEND: ApplyBlend(); break;
        case GFX_RS_BLENDOP: glBlendEquation(KW_LOCAL::BlendEquation(rs[state])); break;
        case GFX_RS_BLENDFACTOR: {
            uint32_t c = rs[state];
            // The colour is packed with alpha in the top byte, then red, green and blue, so
            // 0xFF0000FF is opaque blue. The library wants red first, hence the shifts 16, 8, 0,
            // 24.
            glBlendColor(Unorm8(c, 16), Unorm8(c, 8), Unorm8(c, 0), Unorm8(c, 24));
            break;
        }
        case GFX_RS_COLORWRITEENABLE: {
            uint32_t m = rs[state];
            // Bits 0 to 3 stand for red, green, blue and alpha: a value of 7 writes colour and
            // leaves the stored alpha alone.
            glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
            break;
        }
        case GFX_RS_STENCILENABLE:
            if (rs[state] != 0) glEnable(GL_STENCIL_TEST); else glDisable(GL_STENCIL_TEST);
            break;
        case GFX_RS_STENCILFAIL:
        case GFX_RS_STENCILZFAIL:
        case GFX_RS_STENCILPASS:
        case GFX_RS_STENCILFUNC:
        case GFX_RS_STENCILREF:
        case GFX_RS_STENCILMASK:
        // The library takes function, reference and mask in one call and the three operations in
        // another, so a change to any of these sends the whole group again.
        case GFX_RS_STENCILWRITEMASK: ApplyStencil(); break;
        case GFX_RS_SHADEMODE:
        case GFX_RS_ALPHATESTENABLE:
        case GFX_RS_ALPHAFUNC:
        case GFX_RS_FOGENABLE:
        case GFX_RS_FOGTABLEMODE:
        case GFX_RS_RANGEFOGENABLE:
        case GFX_RS_FOGVERTEXMODE:
        case GFX_RS_LIGHTING:
        case GFX_RS_COLORVERTEX:
        case GFX_RS_NORMALIZENORMALS:
        case GFX_RS_DIFFUSEMATERIALSOURCE:
        case GFX_RS_AMBIENTMATERIALSOURCE:
        // These states go into the choice of the fixed-function program, so a change asks for the
        // key to be worked out again.
        case GFX_RS_EMISSIVEMATERIALSOURCE: FixedFunctionKeyChanged(); break;
        case GFX_RS_FOGCOLOR:
        case GFX_RS_FOGSTART:
        case GFX_RS_FOGEND:
        // From here on the states are plain values for the program: the key stays as it is, and
        // just the named group of uniforms is marked stale.
        case GFX_RS_FOGDENSITY: FixedFunctionStale(GL_FF_FOG); break;
        case GFX_RS_TEXTUREFACTOR:
        case GFX_RS_ALPHAREF: FixedFunctionStale(GL_FF_STAGE); break;
        case GFX_RS_AMBIENT: FixedFunctionStale(GL_FF_LIGHTS); break;
        default: break;  // kept, no effect here (dithering stays off)
    }
}

// One library call sets both factors, so a change of either state comes here and both are read
// again. A BOTH... mode in the source state decides the pair by itself and the destination state
// is ignored.
void GLDevice::ApplyBlend() {
    uint32_t src = m_RenderStates[GFX_RS_SRCBLEND];
    uint32_t dst = m_RenderStates[GFX_RS_DESTBLEND];
    GLenum s = KW_LOCAL::BlendFactor(src), d = KW_LOCAL::BlendFactor(dst);
    if (src == GFX_BLEND_BOTHSRCALPHA) {
        s = GL_SRC_ALPHA;
        d = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == GFX_BLEND_BOTHINVSRCALPHA) {
        s = GL_ONE_MINUS_SRC_ALPHA;
        d = GL_SRC_ALPHA;
    }
    // Alpha is blended with the same factors as colour.
    glBlendFunc(s, d);
}

void GLDevice::ApplyStencil() {
    using namespace KW_LOCAL;
    const uint32_t* rs = m_RenderStates;
    // The reference is cut to the 8 bits a stencil buffer here has, so 0x1FF is compared as 0xFF.
    glStencilFunc(CompareFunc(rs[GFX_RS_STENCILFUNC]), static_cast<GLint>(rs[GFX_RS_STENCILREF] & 0xFF),
                  rs[GFX_RS_STENCILMASK]);
    // The order is fixed by the library: stencil test failed, stencil passed but depth failed,
    // both passed.
    glStencilOp(StencilOp(rs[GFX_RS_STENCILFAIL]), StencilOp(rs[GFX_RS_STENCILZFAIL]),
                StencilOp(rs[GFX_RS_STENCILPASS]));
    glStencilMask(rs[GFX_RS_STENCILWRITEMASK]);
}

bool GLDevice::SetSamplerState(uint32_t stage, uint32_t state, uint32_t value) {
    if (stage >= GFX_MAX_STAGES || state >= GFX_SAMP_COUNT) return false;
    if (m_SamplerStates[stage][state] == value) return true;
    DrawHeld();
    m_SamplerStates[stage][state] = value;
    ApplySampler(stage);
    return true;
}

// Sends all of the stage's sampler parameters whichever one changed. A sampler object bound to a
// unit overrides the filters and wrapping stored in the texture, such as the GL_NEAREST that
// AllocateStorage sets.
void GLDevice::ApplySampler(uint32_t stage) {
    GLuint sampler = m_Samplers[stage];
    const uint32_t* ss = m_SamplerStates[stage];
    // Point and none pick the nearest texel; any other filter value, anisotropic ones included,
    // becomes linear.
    auto filter = [](uint32_t f) { return f == GFX_TEXF_POINT || f == GFX_TEXF_NONE ? GL_NEAREST : GL_LINEAR; };
    auto address = [](uint32_t a) -> GLint {
        switch (a) {
            case GFX_TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
            case GFX_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
            case GFX_TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
            // Mirror once shares the repeating mirror: for coordinates from -1 to 1 both read the
            // same place, -0.25 landing on 0.25.
            case GFX_TADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
            default: return GL_REPEAT;
        }
    };
    // Textures have one level, so the minification filter never looks at mipmaps.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter(ss[GFX_SAMP_MAGFILTER]));
    // Neither GL_NEAREST nor GL_LINEAR looks past the base level when minifying, whatever number
    // of levels the texture holds.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter(ss[GFX_SAMP_MINFILTER]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(ss[GFX_SAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(ss[GFX_SAMP_ADDRESSV]));
    uint32_t b = ss[GFX_SAMP_BORDERCOLOR];
    // Unpacked like the blend factor: red from bit 16, green from 8, blue from 0 and alpha from
    // 24.
    GLfloat border[4] = {Unorm8(b, 16), Unorm8(b, 8), Unorm8(b, 0), Unorm8(b, 24)};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
}

bool GLDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
    // State 0 is refused along with the numbers past the end, so slot 0 of each stage's array is
    // not written here.
    if (stage >= GFX_MAX_STAGES || state >= GFX_TSS_COUNT || state == 0) return false;
    if (m_StageStates[stage][state] == value) return true;
    DrawHeld();
    m_StageStates[stage][state] = value;
    // A change on stage 0 touches the fixed-function key; for later stages the value is just kept.
    if (stage == 0) FixedFunctionKeyChanged();
    return true;
}
