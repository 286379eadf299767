// The OpenGL device's render targets and depth-stencil buffer.
#include "platform/gfx/GLDevice.h"

bool GLDevice::SetRenderTarget(uint32_t slot, GfxTexture* target) {
    DrawHeld();
    if (slot >= m_Caps.NumSimultaneousRTs) return false;
    GLTexture* t = nullptr;
    if (target != nullptr) {
        t = Known(target);
        if (t == nullptr || !t->m_RenderTarget) return false;
    } else if (slot == 0) {
        return false;
    }
    if (t != nullptr && slot != 0 && t->m_BackBuffer) return false;
    m_Targets[slot] = t;
    m_TargetsDirty = true;
    BindDrawTargets();
    if (slot == 0) {
        // A new first target brings a viewport over the whole of it.
        SetViewport(GfxViewport{0, 0, t->m_Width, t->m_Height, 0.0f, 1.0f});
    }
    return true;
}

bool GLDevice::SetDepthStencil(GfxTexture* owner) {
    DrawHeld();
    GLTexture* t = nullptr;
    if (owner != nullptr) {
        t = Known(owner);
        if (t == nullptr || (t->m_Depth == 0 && !t->m_InWindow)) return false;
    }
    m_DepthOwner = t;
    m_TargetsDirty = true;
    BindDrawTargets();
    return true;
}

void GLDevice::BindDrawTargets() {
    const bool window = DrawingIntoWindow();
    if (!m_TargetsDirty) {
        glBindFramebuffer(GL_FRAMEBUFFER, window ? 0 : m_DrawFramebuffer);
        return;
    }
    if (window != m_ClipUpperLeft && m_ClipControl != nullptr) {
        m_ClipControl(window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        m_ClipUpperLeft = window;
    }
    ApplyViewport();
    if (window) {
        // The window's own colour buffer (a back buffer that needs depth or stencil is not here).
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        m_TargetsDirty = false;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_DrawFramebuffer);
    GLenum buffers[GFX_MAX_RENDER_TARGETS];
    for (int i = 0; i < GFX_MAX_RENDER_TARGETS; ++i) {
        GLTexture* t = m_Targets[i];
        const auto attachment = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        if (t != nullptr && t->m_Samples != 0) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, t->m_SampleColour);
        } else {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, t ? t->m_Texture : 0, 0);
        }
        buffers[i] = t ? static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i) : GL_NONE;
    }
    glDrawBuffers(GFX_MAX_RENDER_TARGETS, buffers);
    // A depth-stencil buffer of another sample count than the first target cannot go with it:
    // drawing then goes on without one.
    const bool depthFits = m_DepthOwner != nullptr && m_Targets[0] != nullptr &&
                           m_DepthOwner->m_Samples == m_Targets[0]->m_Samples;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthFits ? m_DepthOwner->m_Depth : 0);
    m_TargetsDirty = false;
}
