// The OpenGL device's clears.
#include "platform/gfx/GLDevice.h"

// A clear (which covers the viewport where all the bound attachments overlap) reaches every
// pixel of the texture.
bool GLDevice::ClearReachesAllOf(const GLTexture* t) const {
    if (t == nullptr || m_Viewport.X != 0 || m_Viewport.Y != 0 || m_Viewport.Width < t->m_Width ||
        m_Viewport.Height < t->m_Height) {
        return false;
    }
    for (const GLTexture* bound : m_Targets) {
        if (bound != nullptr && (bound->m_Width < t->m_Width || bound->m_Height < t->m_Height)) return false;
    }
    const GLTexture* depth = m_DepthOwner;
    return depth == nullptr || (depth->m_Width >= t->m_Width && depth->m_Height >= t->m_Height);
}

// The back buffer leaves the window whatever the target drawn into: a texture target may
// borrow its depth-stencil buffer too.
void GLDevice::ReadyDepthStencil(GLTexture* owner) {
    SettleSwap();
    if (owner == nullptr) return;
    if (owner->m_InWindow) {
        m_BackBufferDepthUsed = true;
        PlaceBackBuffer();
    }
    // Still in the window only when no storage could be had: there is no depth-stencil buffer
    // there to clear, and the clear waits.
    if (owner->m_PendingClear == 0 || owner->m_InWindow) return;
    glDisable(GL_SCISSOR_TEST);
    // The depth-stencil buffer of a multisampled target has that target's samples.
    glBindFramebuffer(GL_FRAMEBUFFER, owner->m_Samples != 0 ? owner->m_SampleFramebuffer : owner->m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, owner->m_Depth);
    glDepthMask(GL_TRUE);
    glClearDepth(owner->m_PendingDepth);
    glStencilMask(0xFFFFFFFF);
    glClearStencil(owner->m_PendingStencil);
    glClear(owner->m_PendingClear);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    m_TargetsDirty = true;
    owner->m_PendingClear = 0;
    ApplyRenderState(GFX_RS_ZWRITEENABLE);
    ApplyStencil();
    BindDrawTargets();
}

bool GLDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    SettleSwap();
    DrawHeld();
    if ((flags & ~(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL)) != 0 || flags == 0) return false;
    if ((flags & (GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL)) != 0 && m_DepthOwner == nullptr) return false;
    if (!(z >= 0.0f && z <= 1.0f)) return false;
    GLbitfield depthBits = 0;
    if (flags & GFX_CLEAR_ZBUFFER) depthBits |= GL_DEPTH_BUFFER_BIT;
    if (flags & GFX_CLEAR_STENCIL) depthBits |= GL_STENCIL_BUFFER_BIT;
    if (depthBits != 0 && ClearReachesAllOf(m_DepthOwner)) {
        // Two-dimensional drawing never tests depth or stencil, yet clears them with the colour
        // every frame: a whole-buffer clear waits for the first draw that tests them.
        GLTexture* owner = m_DepthOwner;
        owner->m_PendingClear |= depthBits;
        if (depthBits & GL_DEPTH_BUFFER_BIT) owner->m_PendingDepth = z;
        if (depthBits & GL_STENCIL_BUFFER_BIT) owner->m_PendingStencil = static_cast<GLint>(stencil & 0xFF);
        depthBits = 0;
    } else if (depthBits != 0) {
        ReadyDepthStencil(m_DepthOwner);
    }
    bool colourWanted = (flags & GFX_CLEAR_TARGET) != 0;
    if (colourWanted) {
        bool onlyBackBuffer = m_Targets[0] == m_BackBuffer;
        for (int i = 1; i < GFX_MAX_RENDER_TARGETS; ++i) onlyBackBuffer = onlyBackBuffer && m_Targets[i] == nullptr;
        if (onlyBackBuffer && !m_BackBuffer->m_InWindow && ClearReachesAllOf(m_BackBuffer)) {
            // The back buffer is often cleared and then covered whole by a copy before anything
            // else meets it: the clear waits until its pixels are needed.
            m_BackBufferCopyOf = nullptr;
            m_BackBufferClearPending = true;
            m_BackBufferClearColour = colour;
            colourWanted = false;
        } else {
            for (GLTexture* t : m_Targets) {
                if (t == nullptr) continue;
                const bool whole = ClearReachesAllOf(t);
                BeforeWriting(t, whole);
                BeforeDrawingInto(t, whole);
                AfterDrawingInto(t);
            }
        }
    }
    if (!colourWanted && depthBits == 0) return true;
    BindDrawTargets();
    // Only the viewport rectangle is cleared; no write mask limits a clear.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(m_Viewport.X),
              static_cast<GLint>(m_Targets[0] != nullptr ? LibraryRow(m_Targets[0], m_Viewport.Y, m_Viewport.Height)
                                                         : m_Viewport.Y),
              static_cast<GLsizei>(m_Viewport.Width), static_cast<GLsizei>(m_Viewport.Height));
    GLbitfield bits = depthBits;
    if (colourWanted) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(Unorm8(colour, 16), Unorm8(colour, 8), Unorm8(colour, 0), Unorm8(colour, 24));
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (bits & GL_DEPTH_BUFFER_BIT) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
    }
    if (bits & GL_STENCIL_BUFFER_BIT) {
        glStencilMask(0xFFFFFFFF);
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    ApplyWriteMasks();
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("clear failed", code);
        return false;
    }
    return true;
}
