// The OpenGL graphics device: creation, the frame, the present and the kept frame, and the
// device's entry points. The rest of what it does lies in the GLDevice*.cpp files beside this one.
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gfx/GLDevice.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

uint32_t BitsFromFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A software renderer (Mesa's llvmpipe) frees its per-frame bins and vertex stores at every
// present and allocates them again for the next frame. With the C library's default trim
// threshold the freed top of the heap went back to the kernel each time and came back as fresh
// zeroed pages, a page fault per 4 KB: about a third of a 10,000-sprite frame. The process keeps
// up to this much freed heap instead.
constexpr int kKeptFreeHeapBytes = 128 << 20;

void KeepFreedHeap() { mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes); }

}  // namespace KW_LOCAL
}  // namespace

bool GLDevice::Init(SDL_Window* window, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) {
        GfxLog("GfxDevice: %s\n", "an empty back buffer");
        return false;
    }
    KW_LOCAL::KeepFreedHeap();
    std::string error;
    m_Host = window != nullptr ? GLContextHost_OnWindow(window, &error) : GLContextHost_Offscreen(&error);
    if (m_Host == nullptr) {
        GfxLog("GfxDevice: %s\n", error.c_str());
        return false;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3)) {
        Fail("OpenGL 3.3 is not available", static_cast<uint32_t>(major * 10 + minor));
        return false;
    }
    const GLubyte* renderer = glGetString(GL_RENDERER);
    m_Adapter = renderer ? reinterpret_cast<const char*>(renderer) : "";
    NoteLibraryWindowSize();

    GLint maxSize = 0, maxDrawBuffers = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &maxDrawBuffers);
    m_Caps.MaxTextureWidth = m_Caps.MaxTextureHeight = static_cast<uint32_t>(std::max(maxSize, 0));
    m_Caps.NumSimultaneousRTs =
        static_cast<uint32_t>(std::clamp(maxDrawBuffers, 1, GFX_MAX_RENDER_TARGETS));
    m_Caps.RasterCaps = GFX_RASTERCAPS_FOGVERTEX | GFX_RASTERCAPS_FOGTABLE;
    m_Caps.VertexShaderVersion = 0xFFFE0300;
    m_Caps.PixelShaderVersion = 0xFFFF0300;
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0) m_HasS3TC = true;
        if (name != nullptr && std::strcmp(name, "GL_ARB_clip_control") == 0) {
            m_ClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(m_Host->ProcAddress("glClipControl"));
        }
    }
    // The back buffer can live in the window's only when there is a window and it keeps eight
    // bits of every channel, alpha included. Its depth-stencil buffer, if the library gives it one
    // anyway, is never used.
    if (m_Host->Window() == nullptr) {
        m_ClipControl = nullptr;
    } else {
        GLint alpha = 0, red = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
        if (TakeGLError(nullptr) || alpha != 8 || red != 8) m_ClipControl = nullptr;
    }

    GLFixedFunctionParameters parameters;
    parameters.renderStates = m_RenderStates;
    parameters.worldViewProj = &m_WorldViewProj;
    parameters.worldView = &m_WorldView;
    parameters.view = &m_View;
    parameters.viewport = &m_Viewport;
    parameters.lights = m_Lights;
    parameters.material = &m_Material;
    m_FixedFunction = std::make_unique<GLFixedFunctionPrograms>(parameters);
    // The programs of 2-D drawing, textured and not, are made now: a failure shows at once and
    // the first frame does not wait for them. Their white-vertex variants, which leave out
    // only the colour's path, are made at their first draw.
    GLFixedFunctionKey sprite;
    sprite.colourOp = sprite.alphaOp = GFX_TOP_MODULATE;
    sprite.colourArg1 = sprite.alphaArg1 = GFX_TA_TEXTURE;
    sprite.colourArg2 = sprite.alphaArg2 = GFX_TA_DIFFUSE;
    for (bool textured : {true, false}) {
        sprite.textured = textured;
        std::string errors;
        if (m_FixedFunction->Get(sprite, &errors) == nullptr) {
            GfxLog("GfxDevice: the fixed-function program failed:\n%s\n", errors.c_str());
            return false;
        }
    }

    glGenVertexArrays(1, &m_VertexArray);
    const bool streaming = m_VertexStream.Init();
    glGenFramebuffers(1, &m_DrawFramebuffer);
    glGenSamplers(GFX_MAX_STAGES, m_Samplers);
    uint32_t code = 0;
    if (TakeGLError(&code) || m_VertexArray == 0 || !streaming || m_DrawFramebuffer == 0) {
        Fail("could not create the vertex and framebuffer objects", code);
        return false;
    }
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexStream.Buffer());
    if (!MakeQuadIndices()) {
        Fail("could not create the quad index buffer", 0);
        return false;
    }
    for (int i = 0; i < GFX_MAX_STAGES; ++i) glBindSampler(static_cast<GLuint>(i), m_Samplers[i]);

    // Fixed settings: no dithering, the first vertex gives a flat primitive its
    // colour, points are one pixel and rasterised from their centre.
    glDisable(GL_DITHER);
    // Only multisampled targets have samples to cover; the others rasterise as before.
    glEnable(GL_MULTISAMPLE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glPointSize(1.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    m_ColourInternal = ColourStorage();
    // The sample counts offered for both the colour format and the depth-stencil format.
    for (GLenum format : {GLenum{GL_RGBA8}, GLenum{GL_DEPTH24_STENCIL8}}) {
        GLint count = 0;
        glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &count);
        std::vector<GLint> samples(static_cast<size_t>(std::clamp(count, 0, 32)));
        if (!samples.empty()) {
            glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, static_cast<GLsizei>(samples.size()),
                                  samples.data());
        }
        uint32_t counts = 0;
        for (GLint n : samples) {
            if (n >= 2 && n < 32) counts |= 1u << n;
        }
        m_SampleCounts = format == GL_RGBA8 ? counts : m_SampleCounts & counts;
    }
    TakeGLError(nullptr);
    m_BackBuffer = new GLTexture();
    m_BackBuffer->m_Width = width;
    m_BackBuffer->m_Height = height;
    m_BackBuffer->m_Format = GFX_FMT_A8R8G8B8;
    m_BackBuffer->m_RenderTarget = true;
    m_BackBuffer->m_BackBuffer = true;
    LookUpFormat(GFX_FMT_A8R8G8B8, m_ColourInternal, &m_BackBuffer->m_Info);
    if (!AllocateStorage(m_BackBuffer)) {
        delete m_BackBuffer;
        m_BackBuffer = nullptr;
        return false;
    }
    m_Targets[0] = m_BackBuffer;
    m_DepthOwner = m_BackBuffer;
    m_TargetsDirty = true;

    m_World = m_View = m_Projection = m_WorldView = m_WorldViewProj = GfxMatrix_Identity();
    m_Viewport = GfxViewport{0, 0, width, height, 0.0f, 1.0f};
    SetDefaultStates();
    BindDrawTargets();
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glDepthRange(0.0, 1.0);
    if (TakeGLError(&code)) {
        Fail("device set-up failed", code);
        return false;
    }
    if (window != nullptr && window == OSWindow_GetSDLWindow()) {
        OSWindow_SetRepaint([](void* device) { static_cast<GLDevice*>(device)->PresentAgain(); },
                            [](void* device) { static_cast<GLDevice*>(device)->KeepShownFrame(); }, this);
    }
    return true;
}

// The internal format of the 8-bit colour formats. Given blue-green-red-alpha bytes and no
// size, the library stores them in its own byte order, the window's: a copy between two such
// surfaces, the present's included, is then a plain copy of rows rather than a conversion
// run over every pixel. Should the library keep fewer than eight bits a channel that way, the
// sized format is used.
GLenum GLDevice::ColourStorage() {
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);  // a unit no stage uses
    glBindTexture(GL_TEXTURE_2D, probe);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    bool eightBits = true;
    for (GLenum channel : {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE}) {
        GLint bits = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, channel, &bits);
        eightBits = eightBits && bits == 8;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &probe);
    TakeGLError(nullptr);
    return eightBits ? GL_RGBA : GL_RGBA8;
}

GLDevice::~GLDevice() {
    OSWindow_DropRepaint(this);
    DropHeld();
    if (m_Host == nullptr || !m_Host->MakeCurrent()) return;
    SettleSwap();
    if (m_Shown) {
        ReleaseStorage(m_Shown);
        delete m_Shown;
    }
    for (GfxTexture* texture : m_AllTextures) {
        auto* t = static_cast<GLTexture*>(texture);
        ReleaseStorage(t);
        delete t;
    }
    if (m_BackBuffer) {
        ReleaseStorage(m_BackBuffer);
        delete m_BackBuffer;
    }
    for (GLProgram* p : m_AllPrograms) {
        glDeleteProgram(p->m_Program);
        delete p;
    }
    m_FixedFunction.reset();
    glDeleteSamplers(GFX_MAX_STAGES, m_Samplers);
    if (m_RefreshProgram != 0) glDeleteProgram(m_RefreshProgram);
    glDeleteFramebuffers(1, &m_DrawFramebuffer);
    m_VertexStream.Release();
    if (m_QuadIndices != 0) glDeleteBuffers(1, &m_QuadIndices);
    glDeleteVertexArrays(1, &m_VertexArray);
}

// The states a new device starts with.
void GLDevice::SetDefaultStates() {
    using namespace KW_LOCAL;
    uint32_t* rs = m_RenderStates;
    rs[GFX_RS_ZENABLE] = 1;
    rs[GFX_RS_FILLMODE] = GFX_FILL_SOLID;
    rs[GFX_RS_SHADEMODE] = GFX_SHADE_GOURAUD;
    rs[GFX_RS_ZWRITEENABLE] = 1;
    rs[GFX_RS_ALPHATESTENABLE] = 0;
    rs[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
    rs[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
    rs[GFX_RS_CULLMODE] = GFX_CULL_CCW;
    rs[GFX_RS_ZFUNC] = GFX_CMP_LESSEQUAL;
    rs[GFX_RS_ALPHAREF] = 0;
    rs[GFX_RS_ALPHAFUNC] = GFX_CMP_ALWAYS;
    rs[GFX_RS_ALPHABLENDENABLE] = 0;
    rs[GFX_RS_FOGENABLE] = 0;
    rs[GFX_RS_FOGCOLOR] = 0;
    rs[GFX_RS_FOGTABLEMODE] = GFX_FOG_NONE;
    rs[GFX_RS_FOGSTART] = BitsFromFloat(0.0f);
    rs[GFX_RS_FOGEND] = BitsFromFloat(1.0f);
    rs[GFX_RS_FOGDENSITY] = BitsFromFloat(1.0f);
    rs[GFX_RS_RANGEFOGENABLE] = 0;
    rs[GFX_RS_STENCILENABLE] = 0;
    rs[GFX_RS_STENCILFAIL] = GFX_STENCILOP_KEEP;
    rs[GFX_RS_STENCILZFAIL] = GFX_STENCILOP_KEEP;
    rs[GFX_RS_STENCILPASS] = GFX_STENCILOP_KEEP;
    rs[GFX_RS_STENCILFUNC] = GFX_CMP_ALWAYS;
    rs[GFX_RS_STENCILREF] = 0;
    rs[GFX_RS_STENCILMASK] = 0xFFFFFFFF;
    rs[GFX_RS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[GFX_RS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[GFX_RS_LIGHTING] = 1;
    rs[GFX_RS_AMBIENT] = 0;
    rs[GFX_RS_FOGVERTEXMODE] = GFX_FOG_NONE;
    rs[GFX_RS_COLORVERTEX] = 1;
    rs[GFX_RS_NORMALIZENORMALS] = 0;
    rs[GFX_RS_DIFFUSEMATERIALSOURCE] = GFX_MCS_COLOR1;
    rs[GFX_RS_AMBIENTMATERIALSOURCE] = GFX_MCS_MATERIAL;
    rs[GFX_RS_EMISSIVEMATERIALSOURCE] = GFX_MCS_MATERIAL;
    rs[GFX_RS_COLORWRITEENABLE] = 0xF;
    rs[GFX_RS_BLENDOP] = GFX_BLENDOP_ADD;
    rs[GFX_RS_BLENDFACTOR] = 0xFFFFFFFF;
    for (uint32_t s = 0; s < GFX_RS_COUNT; ++s) ApplyRenderState(s);

    for (uint32_t stage = 0; stage < GFX_MAX_STAGES; ++stage) {
        m_SamplerStates[stage][GFX_SAMP_ADDRESSU] = GFX_TADDRESS_WRAP;
        m_SamplerStates[stage][GFX_SAMP_ADDRESSV] = GFX_TADDRESS_WRAP;
        m_SamplerStates[stage][GFX_SAMP_BORDERCOLOR] = 0;
        m_SamplerStates[stage][GFX_SAMP_MAGFILTER] = GFX_TEXF_POINT;
        m_SamplerStates[stage][GFX_SAMP_MINFILTER] = GFX_TEXF_POINT;
        m_SamplerStates[stage][GFX_SAMP_MIPFILTER] = GFX_TEXF_NONE;
        ApplySampler(stage);
        bool first = stage == 0;
        m_StageStates[stage][GFX_TSS_COLOROP] = first ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
        m_StageStates[stage][GFX_TSS_COLORARG1] = GFX_TA_TEXTURE;
        m_StageStates[stage][GFX_TSS_COLORARG2] = GFX_TA_CURRENT;
        m_StageStates[stage][GFX_TSS_ALPHAOP] = first ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
        m_StageStates[stage][GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        m_StageStates[stage][GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
    }
    m_Material = GfxMaterial{};
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
        m_Lights[i] = GfxLight{};
        m_Lights[i].Diffuse = GfxColorValue{1.0f, 1.0f, 1.0f, 0.0f};
        m_Lights[i].Direction = GfxVector3{0.0f, 0.0f, 1.0f};
        m_Lights[i].Range = std::sqrt(std::numeric_limits<float>::max());
        m_LightOn[i] = false;
    }
    FixedFunctionKeyChanged();
    FixedFunctionStale(GL_FF_ALL);
}

bool GLDevice::BeginScene() {
    DrawHeld();
    if (m_InScene) return false;
    m_InScene = true;
    PlaceBackBuffer();
    return true;
}

bool GLDevice::KeepBackBufferInWindow(bool on) {
    DrawHeld();
    m_WindowWanted = on;
    PlaceBackBuffer();
    return m_BackBuffer->m_InWindow;
}

void GLDevice::PlaceBackBuffer() {
    int windowWidth = 0, windowHeight = 0;
    m_Host->FramebufferSize(&windowWidth, &windowHeight);
    // The window's buffers take its new size at the swap.
    if (windowWidth != m_LibraryWidth || windowHeight != m_LibraryHeight) SettleSwap();
    const bool fits = m_WindowWanted && !m_BackBufferDepthUsed && m_ClipControl != nullptr &&
                      m_BackBuffer->m_Samples == 0 &&
                      windowWidth == static_cast<int>(m_BackBuffer->m_Width) &&
                      windowHeight == static_cast<int>(m_BackBuffer->m_Height) && windowWidth == m_LibraryWidth &&
                      windowHeight == m_LibraryHeight;
    if (fits && !m_BackBuffer->m_InWindow) {
        if (!MoveBackBufferIntoWindow()) m_WindowWanted = false;
    } else if (!fits && m_BackBuffer->m_InWindow) {
        MoveBackBufferOutOfWindow();
    }
}

bool GLDevice::MoveBackBufferIntoWindow() {
    SettleSwap();
    SettleBackBuffer();
    GLTexture* b = m_BackBuffer;
    const GLint w = static_cast<GLint>(b->m_Width), h = static_cast<GLint>(b->m_Height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b->m_Framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The window keeps no depth-stencil buffer: the back buffer's starts over as new storage
    // does, or as its pending clear leaves it, and waits as a pending clear until it is needed
    // (the back buffer then leaves the window).
    if ((b->m_PendingClear & GL_DEPTH_BUFFER_BIT) == 0) b->m_PendingDepth = 1.0;
    if ((b->m_PendingClear & GL_STENCIL_BUFFER_BIT) == 0) b->m_PendingStencil = 0;
    b->m_PendingClear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    ApplyWriteMasks();
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("could not move the back buffer into the window", code);
        m_TargetsDirty = true;
        BindDrawTargets();
        return false;
    }
    ReleaseStorage(b);
    b->m_InWindow = true;
    m_TargetsDirty = true;
    BindDrawTargets();
    return true;
}

void GLDevice::MoveBackBufferOutOfWindow() {
    SettleSwap();
    GLTexture* b = m_BackBuffer;
    b->m_InWindow = false;
    if (!AllocateStorage(b)) {
        // Without storage of its own the back buffer stays where it was.
        b->m_InWindow = true;
        m_WindowWanted = false;
        return;
    }
    const GLint w = static_cast<GLint>(b->m_Width), h = static_cast<GLint>(b->m_Height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b->m_Framebuffer);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &attachment);
    glBlitFramebuffer(0, h, w, 0, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ApplyRenderState(GFX_RS_COLORWRITEENABLE);
    m_TargetsDirty = true;
    BindDrawTargets();
    TakeGLError(nullptr);
}

bool GLDevice::EndScene() {
    DrawHeld();
    if (!m_InScene) return false;
    m_InScene = false;
    glFlush();
    return true;
}

void GLDevice::FinishSwap() {
    m_SwapPending = false;
    m_Host->Swap();
    NoteLibraryWindowSize();
}

bool GLDevice::PresentLater() {
    SettleSwap();
    DrawHeld();
    // Off-screen the frame is shown nowhere; it ends as it does in a window.
    if (m_Host->Window() == nullptr) {
        m_VertexStream.EndFrame();
        return true;
    }
    int windowWidth = 0, windowHeight = 0;
    m_Host->FramebufferSize(&windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) return false;
    if (m_BackBuffer->m_InWindow) {
        // The frame is in the window's back buffer already: the library starts drawing it, and
        // the swap waits until the device is next used.
        glFlush();
        m_SwapPending = true;
        m_ShownKept = false;
        m_VertexStream.EndFrame();
        uint32_t code = 0;
        if (TakeGLError(&code)) {
            Fail("present failed", code);
            return false;
        }
        return true;
    }
    // A back buffer that stands for a copy of a target shows that target.
    if (m_BackBufferClearPending) SettleBackBuffer();
    GLTexture* shown = m_BackBufferCopyOf != nullptr ? m_BackBufferCopyOf : m_BackBuffer;
    Resolve(shown);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shown->m_Framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLint w = static_cast<GLint>(m_BackBuffer->m_Width), h = static_cast<GLint>(m_BackBuffer->m_Height);
    bool same = w == windowWidth && h == windowHeight;
    // The back buffer holds its top row first; the window's first row is its bottom.
    glBlitFramebuffer(0, 0, w, h, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glFlush();
    m_SwapPending = true;
    m_ShownKept = false;
    m_VertexStream.EndFrame();
    m_TargetsDirty = true;
    BindDrawTargets();
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("present failed", code);
        return false;
    }
    // The back buffer still holds the frame shown, and moves with it.
    PlaceBackBuffer();
    return true;
}

// Gives the kept frame the window's size; false when its storage cannot be had (the present then
// goes straight to the window and keeps nothing).
bool GLDevice::KeepShownStorage(int width, int height) {
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    if (m_Shown != nullptr && m_Shown->m_Width == w && m_Shown->m_Height == h) return true;
    if (m_Shown != nullptr) {
        ReleaseStorage(m_Shown);
        delete m_Shown;
        m_Shown = nullptr;
    }
    if (w > m_Caps.MaxTextureWidth || h > m_Caps.MaxTextureHeight) return false;
    auto* kept = new GLTexture();
    kept->m_Width = w;
    kept->m_Height = h;
    kept->m_Format = m_BackBuffer->m_Format;
    kept->m_Info = m_BackBuffer->m_Info;
    if (!AllocateStorage(kept)) {
        delete kept;
        return false;
    }
    m_Shown = kept;
    return true;
}

// The kept frame into the window's back buffer; the window is `width` x `height`.
void GLDevice::BlitShownToWindow(int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Shown->m_Framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const GLint w = static_cast<GLint>(m_Shown->m_Width), h = static_cast<GLint>(m_Shown->m_Height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      w == width && h == height ? GL_NEAREST : GL_LINEAR);
}

void GLDevice::KeepShownFrame() {
    DrawHeld();
    if (m_ShownKept || !m_Host->MakeCurrent()) return;
    SettleSwap();
    int windowWidth = 0, windowHeight = 0;
    m_Host->FramebufferSize(&windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0 || !KeepShownStorage(windowWidth, windowHeight)) return;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Shown->m_Framebuffer);
    glBlitFramebuffer(0, 0, windowWidth, windowHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    BindDrawTargets();
    uint32_t code = 0;
    m_ShownKept = !TakeGLError(&code);
    if (!m_ShownKept) Fail("keeping the frame shown failed", code);
    // The window's back buffer shows the kept frame again while the dialog is up: a back buffer
    // kept there moves out (with whatever the game has drawn since) until the next present.
    if (m_ShownKept && m_BackBuffer->m_InWindow) MoveBackBufferOutOfWindow();
}

void GLDevice::PresentAgain() {
    DrawHeld();
    if (!m_ShownKept || m_Shown == nullptr || !m_Host->MakeCurrent()) return;
    SettleSwap();
    int windowWidth = 0, windowHeight = 0;
    m_Host->FramebufferSize(&windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) return;
    glDisable(GL_SCISSOR_TEST);
    BlitShownToWindow(windowWidth, windowHeight);
    m_Host->Swap();
    m_TargetsDirty = true;
    BindDrawTargets();
    uint32_t code = 0;
    if (TakeGLError(&code)) Fail("showing the last frame again failed", code);
}

bool GLDevice::ResizeBackBuffer(uint32_t width, uint32_t height, uint32_t samples) {
    SettleSwap();
    DrawHeld();
    if (width == 0 || height == 0 || width > m_Caps.MaxTextureWidth || height > m_Caps.MaxTextureHeight) {
        Fail("back buffer size not supported", (width << 16) | (height & 0xFFFF));
        return false;
    }
    if (samples != 0 && !SupportsSamples(samples)) {
        Fail("sample count not supported", samples);
        return false;
    }
    if (m_BackBuffer->m_InWindow) MoveBackBufferOutOfWindow();
    if (m_BackBuffer->m_InWindow) return false;
    GLTexture replacement = *m_BackBuffer;
    replacement.m_Texture = replacement.m_Depth = replacement.m_Framebuffer = 0;
    replacement.m_SampleColour = replacement.m_SampleFramebuffer = 0;
    replacement.m_NeedsResolve = replacement.m_SamplesStale = false;
    replacement.m_Samples = samples;
    LookUpFormat(GFX_FMT_A8R8G8B8, samples != 0 ? GLenum{GL_RGBA8} : m_ColourInternal, &replacement.m_Info);
    replacement.m_Width = width;
    replacement.m_Height = height;
    replacement.m_PendingClear = 0;  // fresh storage starts cleared
    if (!AllocateStorage(&replacement)) return false;
    m_BackBufferCopyOf = nullptr;
    m_BackBufferClearPending = false;
    ReleaseStorage(m_BackBuffer);
    *m_BackBuffer = replacement;
    for (int i = 0; i < GFX_MAX_RENDER_TARGETS; ++i) m_Targets[i] = nullptr;
    m_Targets[0] = m_BackBuffer;
    m_DepthOwner = m_BackBuffer;
    m_TargetsDirty = true;
    BindDrawTargets();
    const bool ok = SetViewport(GfxViewport{0, 0, width, height, 0.0f, 1.0f});
    PlaceBackBuffer();
    return ok;
}

void GfxDevice_PrepareWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A back buffer kept in the window draws into the window's own colour buffer: eight bits a
    // channel with alpha. The window has no depth-stencil buffer: Mesa's software renderer
    // draws screen-aligned quads as rectangles, far faster than as triangles, only into a
    // framebuffer without one. A back buffer that comes to need depth or stencil leaves the
    // window for storage of its own.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
}

std::unique_ptr<GfxDevice> GfxDevice_Create(OSWindowHandle* window, uint32_t backBufferWidth,
                                            uint32_t backBufferHeight) {
    auto device = std::make_unique<GLDevice>();
    if (!device->Init(OSWindow_SDLWindowOf(window), backBufferWidth, backBufferHeight)) return nullptr;
    return device;
}
