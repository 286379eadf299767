// The OpenGL device's back buffer while its contents wait as a note, and the moves of colour
// storage between textures (resolves, sample refreshes, copies).
#include <utility>

#include "platform/gfx/GLDevice.h"

// A frame drawn into a surface ends with the back buffer cleared and then covered whole by a
// copy of that surface, and the present copies the back buffer again into the window. The
// device keeps the back buffer's contents as a note while it can: a whole clear waits as a
// colour, a whole copy of a render target of the same size and format waits as that target.
// The present then shows the target itself. Whatever reads or draws into the back buffer first
// settles the note into its storage; a target that is about to change while the back buffer
// stands for it hands over its storage when all of it is about to be overwritten (the usual
// clear at the start of the next frame), or settles the note first otherwise.

// Puts the back buffer's contents into its storage.
void GLDevice::SettleBackBuffer() {
    if (m_BackBufferCopyOf != nullptr) {
        GLTexture* from = m_BackBufferCopyOf;
        m_BackBufferCopyOf = nullptr;
        const GfxRect whole{0, 0, static_cast<int32_t>(from->m_Width), static_cast<int32_t>(from->m_Height)};
        CopyStorage(from, whole, m_BackBuffer, whole, false);
    }
    if (m_BackBufferClearPending) {
        m_BackBufferClearPending = false;
        ClearStorage(m_BackBuffer, m_BackBufferClearColour);
    }
}

// The texture's storage is about to be written (all of it, with wholeOverwritten).
void GLDevice::BeforeWriting(GLTexture* t, bool wholeOverwritten) {
    if (t == m_BackBuffer) {
        if (wholeOverwritten) {
            m_BackBufferCopyOf = nullptr;
            m_BackBufferClearPending = false;
        } else {
            SettleBackBuffer();
        }
    } else if (t != nullptr && t == m_BackBufferCopyOf) {
        if (wholeOverwritten) {
            // The target's pixels become the back buffer's; what the target held is overwritten.
            ExchangeStorage(m_BackBuffer, t);
            m_BackBufferCopyOf = nullptr;
        } else {
            SettleBackBuffer();
        }
    }
}

// A draw is about to write into the bound targets.
void GLDevice::BeforeWritingTargets() {
    if (m_BackBufferCopyOf == nullptr && !m_BackBufferClearPending) return;
    for (GLTexture* t : m_Targets) BeforeWriting(t, false);
}

// Swaps the colour storage of two textures of the same size and format.
void GLDevice::ExchangeStorage(GLTexture* a, GLTexture* b) {
    std::swap(a->m_Texture, b->m_Texture);
    std::swap(a->m_Framebuffer, b->m_Framebuffer);
    std::swap(a->m_SampleColour, b->m_SampleColour);
    std::swap(a->m_SampleFramebuffer, b->m_SampleFramebuffer);
    std::swap(a->m_NeedsResolve, b->m_NeedsResolve);
    std::swap(a->m_SamplesStale, b->m_SamplesStale);
    for (uint32_t stage = 0; stage < GFX_MAX_STAGES; ++stage) {
        if (m_Textures[stage] != a && m_Textures[stage] != b) continue;
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(GL_TEXTURE_2D, m_Textures[stage]->m_Texture);
    }
    glActiveTexture(GL_TEXTURE0);
    m_TargetsDirty = true;
    BindDrawTargets();
}

// Clears all of a texture's colour storage.
void GLDevice::ClearStorage(GLTexture* t, uint32_t colour) {
    SettleSwap();
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, t->m_Framebuffer);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(Unorm8(colour, 16), Unorm8(colour, 8), Unorm8(colour, 0), Unorm8(colour, 24));
    glClear(GL_COLOR_BUFFER_BIT);
    if (t->m_Samples != 0) {
        // The samples are cleared with the pixels: both hold the same again.
        glBindFramebuffer(GL_FRAMEBUFFER, t->m_SampleFramebuffer);
        glClear(GL_COLOR_BUFFER_BIT);
        t->m_NeedsResolve = t->m_SamplesStale = false;
    }
    ApplyRenderState(GFX_RS_COLORWRITEENABLE);
    BindDrawTargets();
}

// Makes a multisampled target's colour storage hold what its samples were drawn to.
void GLDevice::Resolve(GLTexture* t) {
    SettleSwap();
    if (t == nullptr || t->m_Samples == 0 || !t->m_NeedsResolve) return;
    t->m_NeedsResolve = false;
    const auto w = static_cast<GLint>(t->m_Width), h = static_cast<GLint>(t->m_Height);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t->m_SampleFramebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->m_Framebuffer);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &attachment);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ApplyRenderState(GFX_RS_COLORWRITEENABLE);
    BindDrawTargets();
}

// Gives every sample of a multisampled target the colour its colour storage holds, by drawing
// that storage over the whole target (a copy cannot write samples).
void GLDevice::RefreshSamples(GLTexture* t) {
    SettleSwap();
    if (m_RefreshProgram == 0) {
        static const char* const kVertex =
            "#version 330 core\n"
            "void main() {\n"
            "    gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);\n"
            "}\n";
        static const char* const kFragment =
            "#version 330 core\n"
            "uniform sampler2D pixels;\n"
            "out vec4 colour;\n"
            "void main() { colour = texelFetch(pixels, ivec2(gl_FragCoord.xy), 0); }\n";
        std::string errors;
        m_RefreshProgram = GLProgram_Link(&kVertex, 1, &kFragment, 1, &errors);
        if (m_RefreshProgram == 0) {
            GfxLog("GfxDevice: the sample refresh program failed:\n%s\n", errors.c_str());
            return;
        }
        glUseProgram(m_RefreshProgram);
        glUniform1i(glGetUniformLocation(m_RefreshProgram, "pixels"), GFX_MAX_STAGES);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t->m_SampleFramebuffer);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &attachment);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, static_cast<GLsizei>(t->m_Width), static_cast<GLsizei>(t->m_Height));
    glUseProgram(m_RefreshProgram);
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(m_BoundProgram);
    for (uint32_t state : {GFX_RS_ALPHABLENDENABLE, GFX_RS_ZENABLE, GFX_RS_STENCILENABLE, GFX_RS_CULLMODE,
                           GFX_RS_FILLMODE, GFX_RS_COLORWRITEENABLE}) {
        ApplyRenderState(state);
    }
    ApplyViewport();
    BindDrawTargets();
}

// Textures about to be sampled show what was drawn into them.
void GLDevice::ResolveSampledTextures() {
    for (GLTexture* t : m_Textures) {
        if (t != nullptr && t->m_NeedsResolve) Resolve(t);
    }
}

// Copies (and scales) a rectangle of one texture's colour storage onto another's. Copies ignore
// the colour write mask, as on the device.
void GLDevice::CopyStorage(GLTexture* from, const GfxRect& fromRect, GLTexture* to, const GfxRect& toRect,
                           bool linear) {
    SettleSwap();
    Resolve(from);
    const bool whole = toRect.left == 0 && toRect.top == 0 && toRect.right == static_cast<int32_t>(to->m_Width) &&
                       toRect.bottom == static_cast<int32_t>(to->m_Height);
    BeforeStoring(to, whole);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ColourFramebuffer(from));
    SelectReadBuffer(from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ColourFramebuffer(to));
    SelectDrawBuffer(to);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The window's rows run the other way: its rectangle is given upside down, which turns the
    // copy over.
    auto rows = [](const GLTexture* t, const GfxRect& r, GLint* y0, GLint* y1) {
        *y0 = static_cast<GLint>(t->m_InWindow ? static_cast<int64_t>(t->m_Height) - r.top : r.top);
        *y1 = static_cast<GLint>(t->m_InWindow ? static_cast<int64_t>(t->m_Height) - r.bottom : r.bottom);
    };
    GLint fromY0 = 0, fromY1 = 0, toY0 = 0, toY1 = 0;
    rows(from, fromRect, &fromY0, &fromY1);
    rows(to, toRect, &toY0, &toY1);
    glBlitFramebuffer(fromRect.left, fromY0, fromRect.right, fromY1, toRect.left, toY0, toRect.right, toY1,
                      GL_COLOR_BUFFER_BIT, linear ? GL_LINEAR : GL_NEAREST);
    AfterStoring(to);
    ApplyRenderState(GFX_RS_COLORWRITEENABLE);
    m_TargetsDirty = true;
    BindDrawTargets();
}
