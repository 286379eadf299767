// The OpenGL device's transforms, viewport, lights and material.
#include "platform/gfx/GLDevice.h"

bool GLDevice::SetTransform(uint32_t which, const GfxMatrix& matrix) {
    auto* held = const_cast<GfxMatrix*>(HeldTransform(which));
    if (held == nullptr) return false;
    // The same matrix again leaves everything derived from it as it is.
    if (GfxMatrix_Same(*held, matrix)) return true;
    DrawHeld();
    *held = matrix;
    m_WorldView = GfxMatrix_Multiply(m_World, m_View);
    m_WorldViewProj = GfxMatrix_Multiply(m_WorldView, m_Projection);
    // Lights are kept in camera space; the projection decides where per-pixel fog reads.
    if (which == GFX_TS_VIEW) FixedFunctionStale(GL_FF_LIGHTS);
    if (which == GFX_TS_PROJECTION) FixedFunctionKeyChanged();
    // Row vectors: w is the dot product with the fourth column.
    const GfxMatrix& t = m_WorldViewProj;
    const bool unitW = t.m[0][3] == 0.0f && t.m[1][3] == 0.0f && t.m[2][3] == 0.0f && t.m[3][3] == 1.0f;
    if (unitW != m_UnitW) {
        m_UnitW = unitW;
        FixedFunctionKeyChanged();
    }
    FixedFunctionStale(GL_FF_TRANSFORM);
    return true;
}

bool GLDevice::GetTransform(uint32_t which, GfxMatrix* matrix) const {
    const GfxMatrix* held = HeldTransform(which);
    if (matrix == nullptr || held == nullptr) return false;
    *matrix = *held;
    return true;
}

bool GLDevice::SetViewport(const GfxViewport& vp) {
    DrawHeld();
    const GLTexture* target = m_Targets[0];
    if (target == nullptr || vp.Width == 0 || vp.Height == 0) return false;
    if (static_cast<uint64_t>(vp.X) + vp.Width > target->m_Width ||
        static_cast<uint64_t>(vp.Y) + vp.Height > target->m_Height) {
        return false;
    }
    if (!(vp.MinZ >= 0.0f && vp.MinZ <= 1.0f && vp.MaxZ >= 0.0f && vp.MaxZ <= 1.0f)) return false;
    m_Viewport = vp;
    ApplyViewport();
    glDepthRange(vp.MinZ, vp.MaxZ);
    FixedFunctionStale(GL_FF_TRANSFORM);
    return true;
}

void GLDevice::ApplyViewport() {
    const GfxViewport& vp = m_Viewport;
    // Rows are stored top first, so the device's rectangle is the library's as it is; the
    // window counts its rows from the bottom.
    const GLTexture* target = m_Targets[0];
    const int64_t y = target != nullptr ? LibraryRow(target, vp.Y, vp.Height) : vp.Y;
    glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(y), static_cast<GLsizei>(vp.Width),
               static_cast<GLsizei>(vp.Height));
}

bool GLDevice::SetLight(uint32_t index, const GfxLight& light) {
    DrawHeld();
    if (index >= GFX_MAX_LIGHTS) return false;
    if (light.Type < GFX_LIGHT_POINT || light.Type > GFX_LIGHT_DIRECTIONAL) return false;
    if (light.Type != GFX_LIGHT_DIRECTIONAL && !(light.Range >= 0.0f)) return false;
    if (m_Lights[index].Type != light.Type && m_LightOn[index]) FixedFunctionKeyChanged();
    m_Lights[index] = light;
    FixedFunctionStale(GL_FF_LIGHTS);
    return true;
}

bool GLDevice::LightEnable(uint32_t index, bool on) {
    DrawHeld();
    if (index >= GFX_MAX_LIGHTS) return false;
    if (m_LightOn[index] != on) FixedFunctionKeyChanged();
    m_LightOn[index] = on;
    return true;
}

bool GLDevice::SetMaterial(const GfxMaterial& material) {
    DrawHeld();
    m_Material = material;
    FixedFunctionStale(GL_FF_LIGHTS);
    return true;
}
