// The OpenGL device's textures and their storage.
#include <cstring>

#include "platform/gfx/GLDevice.h"

namespace {
namespace KW_LOCAL {

// Creates textures, fills them, lends their pixels out for editing and frees them. CreateTexture
// turns a format number into a FormatInfo, and the flags in it steer the other methods: colour
// textures get a framebuffer, while compressed and depth ones are reached through the texture
// itself. LockRect copies pixels into a buffer and UnlockRect sends them back through
// UpdateTexture. Uploads use a texture unit that no stage owns, so the bindings made by SetTexture
// survive. Code that binds another framebuffer sets m_TargetsDirty, and BindDrawTargets must run
// before drawing goes on.
constexpr GLenum kGLCompressedDXT1 = 0x83F1;  // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kGLCompressedDXT3 = 0x83F2;  // GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
constexpr GLenum kGLCompressedDXT5 = 0x83F3;  // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT

// The number of levels of a whole chain down to 1 x 1.
uint32_t FullChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    // Each halving of the larger side adds a level: 640 x 480 goes 640, 320, 160, 80, 40, 20, 10,
    // 5, 2, 1 and gives 10.
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

}  // namespace KW_LOCAL
}  // namespace

// The 8-bit formats are stored as the library picks for blue-green-red-alpha bytes (see
// GLDevice::Init); colourInternal is that choice. The premultiplied block formats (DXT2, DXT4)
// are stored as their plain twins: sampling gives the stored colour either way.
bool GLDevice::LookUpFormat(uint32_t format, GLenum colourInternal, FormatInfo* info) {
    using namespace KW_LOCAL;
    // After the library's internal format, format and type come the bytes per pixel and the flags
    // opaque, red, compressed and depth; flags left out are false.
    switch (format) {
        case GFX_FMT_A8R8G8B8: *info = {colourInternal, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false}; return true;
        case GFX_FMT_X8R8G8B8: *info = {colourInternal, GL_BGRA, GL_UNSIGNED_BYTE, 4, true, false}; return true;
        // The reversed type puts blue in the lowest 4 bits and alpha in the highest, matching the
        // device's layout: 0xF00F is opaque blue.
        case GFX_FMT_A4R4G4B4:
            *info = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false};
            return true;
        case GFX_FMT_R16F: *info = {GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false, true}; return true;
        case GFX_FMT_R32F: *info = {GL_R32F, GL_RED, GL_FLOAT, 4, false, true}; return true;
        // For the block formats the size counts bytes per 4 x 4 block, not per pixel: 8 for DXT1
        // and 16 for the others. Code that uses bytesPerPixel has to check the compressed flag
        // first.
        case GFX_FMT_DXT1: *info = {kGLCompressedDXT1, GL_BGRA, GL_UNSIGNED_BYTE, 8, false, false, true}; return true;
        case GFX_FMT_DXT2:
        case GFX_FMT_DXT3: *info = {kGLCompressedDXT3, GL_BGRA, GL_UNSIGNED_BYTE, 16, false, false, true}; return true;
        case GFX_FMT_DXT4:
        case GFX_FMT_DXT5: *info = {kGLCompressedDXT5, GL_BGRA, GL_UNSIGNED_BYTE, 16, false, false, true}; return true;
        case GFX_FMT_D32:
            *info = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, false, false, true};
            return true;
        case GFX_FMT_D24S8:
            *info = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, false, false, true};
            return true;
        default: return false;
    }
}

// The pointer is looked up by address and not followed, so a destroyed texture gives null as long
// as no new one sits at that address. Null also gives null.
GLTexture* GLDevice::Known(GfxTexture* texture) const {
    if (texture == nullptr) return nullptr;
    if (texture == m_BackBuffer) return m_BackBuffer;
    // Only a pointer this device handed out is ever converted.
    return m_AllTextures.count(texture) != 0 ? static_cast<GLTexture*>(texture) : nullptr;
}

// Creates the library objects for a texture whose size, levels, samples and m_Info are already
// filled in. Each failure path releases what was made so far and returns false, leaving the
// GLTexture itself to the caller. The framebuffer binding may have changed either way, so the
// caller follows with BindDrawTargets.
bool GLDevice::AllocateStorage(GLTexture* t) {
    SettleSwap();
    uint32_t code = 0;
    // Throws away errors left by earlier calls, so the checks below report what happens here.
    TakeGLError(nullptr);
    const FormatInfo& info = t->m_Info;
    // Block-compressed and depth textures are only sampled: they have no framebuffer.
    const bool colourRenderable = !info.compressed && !info.depth;
    glGenTextures(1, &t->m_Texture);
    if (colourRenderable) glGenFramebuffers(1, &t->m_Framebuffer);
    if (t->m_Texture == 0 || (colourRenderable && t->m_Framebuffer == 0)) {
        Fail("could not create texture objects", 0);
        ReleaseStorage(t);
        return false;
    }
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);  // a unit no stage uses
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // A chain may stop before 1 x 1. Without this limit the library would expect the missing
    // levels and treat the texture as incomplete for mipmapped filters.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->m_Levels) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Sampling gives alpha 1 whatever the fourth byte holds.
    if (info.opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (info.red || info.depth) {
        // A stored 0.25 is sampled as (0.25, 0.25, 0.25, 1) from a depth texture and as (0.25, 1,
        // 1, 1) from a red one.
        const GLint copied = info.depth ? GL_RED : GL_ONE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, copied);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, copied);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    if (colourRenderable) {
        for (uint32_t level = 0; level < t->m_Levels; ++level) {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(info.internalFormat),
                         static_cast<GLsizei>(LevelSize(t->m_Width, level)),
                         static_cast<GLsizei>(LevelSize(t->m_Height, level)), 0, info.format, info.type, nullptr);
        }
    } else {
        // New storage starts as zero bytes.
        const std::vector<uint8_t> zeros(ImageBytes(info, t->m_Width, t->m_Height), 0);
        // The zeros were sized for level 0, the largest, so the same buffer is long enough for
        // each smaller level.
        for (uint32_t level = 0; level < t->m_Levels; ++level) {
            const auto w = static_cast<GLsizei>(LevelSize(t->m_Width, level));
            const auto h = static_cast<GLsizei>(LevelSize(t->m_Height, level));
            if (info.compressed) {
                // The library refuses the image unless the byte count matches the size in whole
                // blocks: a 2 x 2 level of DXT1 still takes a full block of 8 bytes.
                glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), info.internalFormat, w, h, 0,
                                       static_cast<GLsizei>(ImageBytes(info, static_cast<uint32_t>(w),
                                                                       static_cast<uint32_t>(h))),
                                       zeros.data());
            } else {
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(info.internalFormat), w, h,
                             0, info.format, info.type, zeros.data());
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (TakeGLError(&code)) {
        Fail("could not allocate texture storage", code);
        ReleaseStorage(t);
        return false;
    }
    // Compressed and depth textures are finished here; everything below needs a colour
    // framebuffer.
    if (!colourRenderable) return true;
    const auto samples = static_cast<GLsizei>(t->m_Samples);
    if (t->m_RenderTarget) {
        glGenRenderbuffers(1, &t->m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t->m_Depth);
        // A sample count of 0 makes ordinary storage, so one call serves both cases. The count is
        // the same as the colour storage's, because the attachments of a framebuffer have to agree
        // on it.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8,
                                         static_cast<GLsizei>(t->m_Width), static_cast<GLsizei>(t->m_Height));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        if (TakeGLError(&code) || t->m_Depth == 0) {
            Fail("could not allocate a depth-stencil buffer", code);
            ReleaseStorage(t);
            return false;
        }
    }
    // Each colour framebuffer must be complete; new storage starts cleared to colour 0.
    auto completeAndCleared = [&](GLuint framebuffer, const char* failure) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (TakeGLError(&code) || status != GL_FRAMEBUFFER_COMPLETE) {
            // The framebuffer is unbound before its objects are deleted, and the targets are
            // marked dirty so that the caller's BindDrawTargets sets them up again.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            m_TargetsDirty = true;
            // An incomplete framebuffer need not raise a library error, so its status is reported
            // when there is no code.
            Fail(failure, code != 0 ? code : status);
            ReleaseStorage(t);
            return false;
        }
        // Clears obey the scissor and the write masks, so both are opened first. The masks stay
        // open until ApplyWriteMasks runs at the end. On success the framebuffer is left bound.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    };
    // A multisampled texture has two colour stores: this renderbuffer, which BindDrawTargets
    // attaches for drawing, and the plain texture that stages sample. Each has its own framebuffer
    // and is checked and cleared separately.
    if (samples > 0) {
        glGenRenderbuffers(1, &t->m_SampleColour);
        glGenFramebuffers(1, &t->m_SampleFramebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, t->m_SampleColour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, info.internalFormat,
                                         static_cast<GLsizei>(t->m_Width), static_cast<GLsizei>(t->m_Height));
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, t->m_SampleFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->m_SampleColour);
        if (!completeAndCleared(t->m_SampleFramebuffer, "could not allocate multisampled storage")) return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t->m_Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->m_Texture, 0);
    if (!completeAndCleared(t->m_Framebuffer, "texture framebuffer incomplete")) return false;
    // The depth-stencil buffer starts at depth 1, stencil 0.
    if (t->m_Depth != 0) {
        // The depth buffer goes with the framebuffer of the same sample count; attached to the
        // other one it would make that incomplete.
        glBindFramebuffer(GL_FRAMEBUFFER, samples > 0 ? t->m_SampleFramebuffer : t->m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->m_Depth);
        // Depth and stencil clears obey their write masks, so a state that forbids writing would
        // otherwise leave the new buffer undefined.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFFFFFFFF);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The buffer was attached for the clear alone. For drawing, BindDrawTargets attaches it to
        // the device's own framebuffer.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_TargetsDirty = true;
    // Has to come after the last clear, since the colour, depth and stencil masks were all forced
    // open above.
    ApplyWriteMasks();
    if (TakeGLError(&code)) {
        Fail("could not clear new texture storage", code);
        ReleaseStorage(t);
        return false;
    }
    return true;
}

// Works on half-built storage, as each name is tested before it is deleted. Setting the names to 0
// makes a second call harmless, and the GLTexture itself is not freed.
void GLDevice::ReleaseStorage(GLTexture* t) {
    if (t->m_Framebuffer) glDeleteFramebuffers(1, &t->m_Framebuffer);
    if (t->m_SampleFramebuffer) glDeleteFramebuffers(1, &t->m_SampleFramebuffer);
    if (t->m_SampleColour) glDeleteRenderbuffers(1, &t->m_SampleColour);
    if (t->m_Depth) glDeleteRenderbuffers(1, &t->m_Depth);
    if (t->m_Texture) glDeleteTextures(1, &t->m_Texture);
    t->m_Framebuffer = t->m_SampleFramebuffer = t->m_SampleColour = t->m_Depth = t->m_Texture = 0;
    t->m_NeedsResolve = t->m_SamplesStale = false;
}

// Whether the library offers a format it may lack; a refusal names the format and the device.
bool GLDevice::FormatOffered(uint32_t format, const FormatInfo& info, const char* what) {
    // Just the block formats depend on an extension; the other formats pass without a question.
    if (!info.compressed || m_HasS3TC) return true;
    if (g_pMainConsole != nullptr) {
        g_pMainConsole->Output("GfxDevice: %s format %s is not offered by %s\n", what, GfxFormat_Name(format).c_str(),
                               m_Adapter.c_str());
    }
    // The last error holds the format number here, not a library error code.
    m_LastError = format;
    return false;
}

// Refusals come before anything is allocated, and each one returns null and leaves a reason
// behind. A texture that is returned belongs to the device's set until DestroyTexture removes it.
GfxTexture* GLDevice::CreateTexture(const GfxTextureDesc& desc) {
    DrawHeld();
    FormatInfo info{};
    if (!LookUpFormat(desc.format, m_ColourInternal, &info)) {
        if (g_pMainConsole != nullptr) {
            g_pMainConsole->Output("GfxDevice: texture format %s is not supported by %s\n",
                                   GfxFormat_Name(desc.format).c_str(), m_Adapter.c_str());
        }
        m_LastError = desc.format;
        return nullptr;
    }
    if (!FormatOffered(desc.format, info, "texture")) return nullptr;
    const uint32_t width = desc.width, height = desc.height;
    if (width == 0 || height == 0 || width > m_Caps.MaxTextureWidth || height > m_Caps.MaxTextureHeight) {
        // Both sizes are packed into one code, width in the upper 16 bits: 8192 x 16 is reported
        // as 0x20000010.
        Fail("texture size not supported", (width << 16) | (height & 0xFFFF));
        return nullptr;
    }
    if (desc.renderTarget && (info.compressed || info.depth)) {
        if (g_pMainConsole != nullptr) {
            g_pMainConsole->Output("GfxDevice: format %s cannot be a render target on %s\n",
                                   GfxFormat_Name(desc.format).c_str(), m_Adapter.c_str());
        }
        m_LastError = desc.format;
        return nullptr;
    }
    // A sample count on a texture that is not a render target is ignored, not refused.
    const uint32_t samples = desc.renderTarget ? desc.samples : 0;
    if (samples != 0 && !SupportsSamples(samples)) {
        Fail("sample count not supported", samples);
        return nullptr;
    }
    const uint32_t chain = KW_LOCAL::FullChain(width, height);
    // Render targets get a single level. Elsewhere 0 asks for the whole chain and larger requests
    // are cut to it: 256 x 64 with 20 levels asked gets 9.
    const uint32_t levels = desc.renderTarget ? 1 : desc.levels == 0 ? chain : std::min(desc.levels, chain);
    auto* t = new GLTexture();
    t->m_Width = width;
    t->m_Height = height;
    t->m_Format = desc.format;
    t->m_Levels = levels;
    t->m_RenderTarget = desc.renderTarget;
    t->m_Samples = samples;
    t->m_Info = info;
    // Resolving needs the same format on both sides.
    if (samples != 0) t->m_Info.internalFormat = GL_RGBA8;
    // AllocateStorage has released its objects when it fails, and the texture is not in
    // m_AllTextures yet, so deleting it is enough. The targets are bound again because the
    // framebuffer binding was changed.
    if (!AllocateStorage(t)) {
        delete t;
        BindDrawTargets();
        return nullptr;
    }
    m_AllTextures.insert(t);
    BindDrawTargets();
    return t;
}

void GLDevice::DestroyTexture(GfxTexture* texture) {
    DrawHeld();
    GLTexture* t = Known(texture);
    if (t == nullptr || t == m_BackBuffer) return;
    // The back buffer keeps the pixels it stands for: it takes the storage that holds them.
    BeforeWriting(t, true);
    // Deleting a texture also unbinds it from the library's units, so the stages just have to
    // forget the pointer. If one stayed, SetTexture would compare against freed memory's address.
    for (auto& bound : m_Textures) {
        if (bound == t) bound = nullptr;
    }
    // Stage 0 may just have lost its texture, and that takes part in choosing the fixed-function
    // program.
    FixedFunctionKeyChanged();
    for (int i = 0; i < GFX_MAX_RENDER_TARGETS; ++i) {
        if (m_Targets[i] == t) {
            // Slot 0 must have a target, as SetRenderTarget insists, so it falls back to the back
            // buffer; the other slots become empty.
            m_Targets[i] = i == 0 ? m_BackBuffer : nullptr;
            m_TargetsDirty = true;
        }
    }
    if (m_DepthOwner == t) {
        // Reads slot 0 after the loop above has replaced it: if drawing now goes to the back
        // buffer, its own depth is used, otherwise there is none.
        m_DepthOwner = m_Targets[0] == m_BackBuffer ? m_BackBuffer : nullptr;
        m_TargetsDirty = true;
    }
    ReleaseStorage(t);
    m_AllTextures.erase(t);
    delete t;
    // Runs last, when no slot refers to the deleted texture any more.
    BindDrawTargets();
}

// Hands out a packed copy of a rectangle of level 0; the texture itself is unchanged until
// UnlockRect. One lock at a time is allowed per texture, and render targets and compressed
// textures are refused.
bool GLDevice::LockRect(GfxTexture* texture, GfxLockedRect* locked, const GfxRect* rect, bool discard) {
    SettleSwap();
    DrawHeld();
    GLTexture* t = Known(texture);
    if (t == nullptr || locked == nullptr || t->m_RenderTarget || t->m_Locked || t->m_Info.compressed) return false;
    GfxRect r{0, 0, static_cast<int32_t>(t->m_Width), static_cast<int32_t>(t->m_Height)};
    if (rect != nullptr) r = *rect;
    int64_t w = static_cast<int64_t>(r.right) - r.left, h = static_cast<int64_t>(r.bottom) - r.top;
    if (!RectInside(t, r.left, r.top, w, h)) return false;
    // The pitch belongs to the rectangle, not the texture: 16 pixels of a 4-byte format give 64
    // bytes however wide the texture is.
    size_t pitch = static_cast<size_t>(w) * t->m_Info.bytesPerPixel;
    // The buffer starts as zeros. With discard nothing is read into it, so pixels the caller
    // leaves unwritten become zero on unlock.
    t->m_LockBuffer.assign(pitch * static_cast<size_t>(h), 0);
    if (!discard && t->m_Info.depth) {
        // Depth values are read from the whole level: they have no framebuffer to read through.
        std::vector<uint8_t> level(ImageBytes(t->m_Info, t->m_Width, t->m_Height));
        glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
        glBindTexture(GL_TEXTURE_2D, t->m_Texture);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, t->m_Info.format, t->m_Info.type, level.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        const size_t levelPitch = static_cast<size_t>(t->m_Width) * t->m_Info.bytesPerPixel;
        // Cuts the rectangle out row by row. In a D32 texture 8 pixels wide, a rectangle at left
        // 2, top 3 starts at byte 3 * 32 + 2 * 4 = 104.
        for (int64_t row = 0; row < h; ++row) {
            std::memcpy(t->m_LockBuffer.data() + static_cast<size_t>(row) * pitch,
                        level.data() + static_cast<size_t>(r.top + row) * levelPitch +
                            static_cast<size_t>(r.left) * t->m_Info.bytesPerPixel,
                        pitch);
        }
    } else if (!discard) {
        // Texture rows are stored top first, so the rectangle is read with its own coordinates and
        // needs no turning over.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t->m_Framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(r.left, r.top, static_cast<GLsizei>(w), static_cast<GLsizei>(h), t->m_Info.format,
                     t->m_Info.type, t->m_LockBuffer.data());
        m_TargetsDirty = true;
        BindDrawTargets();
        uint32_t code = 0;
        if (TakeGLError(&code)) {
            Fail("could not read texture for a lock", code);
            t->m_LockBuffer.clear();
            return false;
        }
    }
    // Set after the reading has succeeded, so a failed lock leaves the texture unlocked and can be
    // tried again.
    t->m_Locked = true;
    t->m_LockRect = r;
    locked->Pitch = static_cast<int32_t>(pitch);
    // The pointer leads into m_LockBuffer and is valid until UnlockRect empties it.
    locked->Bits = t->m_LockBuffer.data();
    return true;
}

bool GLDevice::UnlockRect(GfxTexture* texture) {
    DrawHeld();
    GLTexture* t = Known(texture);
    if (t == nullptr || !t->m_Locked) return false;
    const GfxRect& r = t->m_LockRect;
    uint32_t w = static_cast<uint32_t>(r.right - r.left), h = static_cast<uint32_t>(r.bottom - r.top);
    // Cleared before the upload because UpdateTexture refuses a locked texture. The lock is over
    // even if the upload then fails, and the edited pixels are dropped with the buffer.
    t->m_Locked = false;
    bool ok = UpdateTexture(t, r.left, r.top, w, h, t->m_LockBuffer.data(), w * t->m_Info.bytesPerPixel);
    t->m_LockBuffer.clear();
    t->m_LockBuffer.shrink_to_fit();
    return ok;
}

bool GLDevice::UpdateTexture(GfxTexture* texture, int32_t x, int32_t y, uint32_t width, uint32_t height,
                             const void* pixels, uint32_t pitch) {
    DrawHeld();
    GLTexture* t = Known(texture);
    // A locked texture is refused because the unlock would later write its older copy over the new
    // pixels.
    if (t == nullptr || pixels == nullptr || t->m_BackBuffer || t->m_Locked) return false;
    if (!RectInside(t, x, y, width, height)) return false;
    const uint32_t bpp = t->m_Info.bytesPerPixel;
    // Has to branch before the pitch check, since bpp counts bytes per block for these formats.
    if (t->m_Info.compressed) return UpdateBlocks(t, x, y, width, height, pixels, pitch);
    // The library takes the row length in pixels, so the pitch must be a whole number of them: a
    // pitch of 32 in R16F gives 16.
    if (pitch < static_cast<uint64_t>(width) * bpp || pitch % bpp != 0) return false;
    BeforeWriting(t, false);
    BeforeStoring(t, false);
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / bpp));
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                    t->m_Info.format, t->m_Info.type, pixels);
    // The row length stays in force for later uploads, and AllocateStorage passes packed data
    // without setting it, so it goes back to 0.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    AfterStoring(t);
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("texture upload failed", code);
        return false;
    }
    return true;
}

// Writes rows of 4 x 4 blocks into a block-compressed texture; the rectangle starts on a block
// and covers whole blocks or reaches the texture's edge.
bool GLDevice::UpdateBlocks(GLTexture* t, int32_t x, int32_t y, uint32_t width, uint32_t height, const void* blocks,
                            uint32_t pitch) {
    // Part blocks count as whole ones: a width of 10 in DXT5 is 3 blocks, or 48 bytes. The pitch
    // is therefore bytes per row of blocks, not per row of pixels.
    const uint32_t rowBytes = (width + 3) / 4 * t->m_Info.bytesPerPixel;
    // A size that is not a multiple of 4 is allowed just where the texture ends: in a texture 10
    // wide, x 8 with width 2 passes and x 4 with width 2 does not.
    const bool wholeBlocks = (width % 4 == 0 || x + width == t->m_Width) && (height % 4 == 0 || y + height == t->m_Height);
    if (x % 4 != 0 || y % 4 != 0 || !wholeBlocks || pitch < rowBytes) return false;
    const uint32_t blockRows = (height + 3) / 4;
    // The library takes the blocks packed.
    std::vector<uint8_t> packed(static_cast<size_t>(rowBytes) * blockRows);
    for (uint32_t row = 0; row < blockRows; ++row) {
        std::memcpy(packed.data() + static_cast<size_t>(row) * rowBytes,
                    static_cast<const uint8_t*>(blocks) + static_cast<size_t>(row) * pitch, rowBytes);
    }
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, x, y, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                              t->m_Info.internalFormat, static_cast<GLsizei>(packed.size()), packed.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("block upload failed", code);
        return false;
    }
    return true;
}

// Fills one whole level from 4-byte BGRA rows, unlike UpdateTexture, which writes a rectangle of
// level 0 in the texture's own format.
bool GLDevice::LoadLevelFromPixels(GfxTexture* texture, uint32_t level, const void* pixels, uint32_t pitch) {
    DrawHeld();
    GLTexture* t = Known(texture);
    if (t == nullptr || pixels == nullptr || t->m_RenderTarget || t->m_Locked || level >= t->m_Levels) return false;
    const uint32_t width = LevelSize(t->m_Width, level), height = LevelSize(t->m_Height, level);
    const bool bgra = t->m_Format == GFX_FMT_A8R8G8B8 || t->m_Format == GFX_FMT_X8R8G8B8;
    // Uncompressed formats must already be BGRA bytes. Compressed ones are also given as plain
    // pixels here, so the pitch is checked at 4 bytes per pixel for both.
    if ((!bgra && !t->m_Info.compressed) || pitch < static_cast<uint64_t>(width) * 4 || pitch % 4 != 0) return false;
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    GLint stored = 0;
    if (t->m_Info.compressed) {
        // The library compresses the pixels as it stores the level.
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(t->m_Info.internalFormat),
                     static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        // The library may store another format than the one asked for without raising an error, so
        // the format it really used is read back for the check below.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, static_cast<GLint>(level), GL_TEXTURE_INTERNAL_FORMAT, &stored);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("level upload failed", code);
        return false;
    }
    // By now the level has already been replaced, so false here does not mean that the old
    // contents are still there.
    if (t->m_Info.compressed && static_cast<GLenum>(stored) != t->m_Info.internalFormat) {
        if (g_pMainConsole != nullptr) {
            g_pMainConsole->Output("GfxDevice: %s cannot compress pixels to %s\n", m_Adapter.c_str(),
                                   GfxFormat_Name(t->m_Format).c_str());
        }
        m_LastError = t->m_Format;
        return false;
    }
    return true;
}

bool GLDevice::SetTexture(uint32_t stage, GfxTexture* texture) {
    if (stage >= GFX_MAX_STAGES) return false;
    GLTexture* t = nullptr;
    if (texture != nullptr) {
        t = Known(texture);
        // The back buffer cannot be sampled; other render targets can.
        if (t == nullptr || t->m_BackBuffer) return false;
    }
    // Nothing changes when the stage already has this texture, so held drawing can stay held.
    if (m_Textures[stage] == t) return true;
    DrawHeld();
    // Whether stage 0 has a texture picks the fixed-function program, not which texture.
    if (stage == 0 && (m_Textures[0] == nullptr) != (t == nullptr)) FixedFunctionKeyChanged();
    m_Textures[stage] = t;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, t ? t->m_Texture : 0);
    // Unit 0 is left active, as the other methods here leave it too.
    glActiveTexture(GL_TEXTURE0);
    return true;
}
