// The graphics device on OpenGL 3.3 core, on a window or off-screen.
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include "core/Console.h"
#include "platform/gfx/GLContextHost.h"
#include "platform/gfx/GLFixedFunction.h"
#include "platform/gfx/GLFixedFunctionPrograms.h"
#include "platform/gfx/GLProgram.h"
#include "platform/gfx/GLVertexStream.h"
#include "platform/gfx/GfxBlockDecode.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxVertexLayout.h"
#include "platform/window/OSWindow.h"

namespace {

void GfxLog(const char* format, const char* text) {
    if (g_pMainConsole != nullptr) g_pMainConsole->Output(format, text);
}

void GfxLogCode(const char* what, uint32_t code) {
    if (g_pMainConsole != nullptr) g_pMainConsole->Output("GfxDevice: %s (%08x)\n", what, code);
}

float Unorm8(uint32_t colour, int shift) {
    return static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
}

uint32_t BitsFromFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Drains the library's error queue; true when it held an error.
bool TakeGLError(uint32_t* code) {
    bool failed = false;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (!failed && code != nullptr) *code = e;
        failed = true;
    }
    return failed;
}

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

GLenum BlendEquation(uint32_t op) {
    switch (op) {
        case GFX_BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case GFX_BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case GFX_BLENDOP_MIN: return GL_MIN;
        case GFX_BLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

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

GLenum PrimitiveMode(uint32_t type) {
    switch (type) {
        case GFX_PT_POINTLIST: return GL_POINTS;
        case GFX_PT_LINELIST: return GL_LINES;
        case GFX_PT_LINESTRIP: return GL_LINE_STRIP;
        case GFX_PT_TRIANGLELIST: return GL_TRIANGLES;
        case GFX_PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        default: return GL_TRIANGLE_FAN;
    }
}

// How a texture format is stored and moved.
struct FormatInfo {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bytesPerPixel;  // a block-compressed format: bytes of a 4 x 4 block
    bool opaque;             // alpha reads as 1
    bool red;                // one channel: green, blue and alpha read as 1
    bool compressed = false;  // stored in 4 x 4 blocks
    bool depth = false;       // depth values: read as grey with alpha 1
};

constexpr GLenum kGLCompressedDXT1 = 0x83F1;  // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kGLCompressedDXT3 = 0x83F2;  // GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
constexpr GLenum kGLCompressedDXT5 = 0x83F3;  // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT

// The 8-bit formats are stored as the library picks for blue-green-red-alpha bytes (see
// GLDevice::Init); colourInternal is that choice. The premultiplied block formats (DXT2, DXT4)
// are stored as their plain twins: sampling gives the stored colour either way.
bool LookUpFormat(uint32_t format, GLenum colourInternal, FormatInfo* info) {
    switch (format) {
        case GFX_FMT_A8R8G8B8: *info = {colourInternal, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false}; return true;
        case GFX_FMT_X8R8G8B8: *info = {colourInternal, GL_BGRA, GL_UNSIGNED_BYTE, 4, true, false}; return true;
        case GFX_FMT_A4R4G4B4:
            *info = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false};
            return true;
        case GFX_FMT_R16F: *info = {GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false, true}; return true;
        case GFX_FMT_R32F: *info = {GL_R32F, GL_RED, GL_FLOAT, 4, false, true}; return true;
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

uint32_t LevelSize(uint32_t size, uint32_t level) { return std::max<uint32_t>(size >> level, 1); }

// Bytes of a w x h image of a format (whole blocks for a block-compressed one).
size_t ImageBytes(const FormatInfo& info, uint32_t w, uint32_t h) {
    if (info.compressed) return static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * info.bytesPerPixel;
    return static_cast<size_t>(w) * h * info.bytesPerPixel;
}

// The number of levels of a whole chain down to 1 x 1.
uint32_t FullChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

class GLTexture final : public GfxTexture {
public:
    uint32_t Width() const override { return m_Width; }
    uint32_t Height() const override { return m_Height; }
    uint32_t Format() const override { return m_Format; }
    bool IsRenderTarget() const override { return m_RenderTarget; }
    uint32_t Levels() const override { return m_Levels; }
    uint32_t Samples() const override { return m_Samples; }

    uint32_t m_Width = 0, m_Height = 0, m_Format = 0;
    uint32_t m_Levels = 1;
    bool m_RenderTarget = false;
    bool m_BackBuffer = false;
    // The back buffer kept in the window's own back buffer (see KeepBackBufferInWindow): it has
    // no storage of its own, and the window holds its rows bottom first.
    bool m_InWindow = false;
    FormatInfo m_Info{};
    GLuint m_Texture = 0;       // colour storage (of a multisampled target: its resolved pixels)
    GLuint m_Depth = 0;         // depth-stencil renderbuffer of a render target
    GLuint m_Framebuffer = 0;   // the colour storage alone, for reading and copying
    // A multisampled render target draws into a renderbuffer of its own (with its depth-stencil
    // buffer multisampled too). Its colour storage holds the resolved pixels, made again when
    // something reads them after drawing (m_NeedsResolve); a copy, upload or clear of the colour
    // storage leaves the samples behind until the next draw takes them up again (m_SamplesStale).
    uint32_t m_Samples = 0;
    GLuint m_SampleColour = 0;
    GLuint m_SampleFramebuffer = 0;
    bool m_NeedsResolve = false;
    bool m_SamplesStale = false;
    bool m_Locked = false;
    GfxRect m_LockRect;
    std::vector<uint8_t> m_LockBuffer;
    // A clear of the whole depth-stencil buffer that no draw has needed yet: GL_DEPTH_BUFFER_BIT
    // and GL_STENCIL_BUFFER_BIT for the parts pending, with the values they are cleared to.
    GLbitfield m_PendingClear = 0;
    float m_PendingDepth = 1.0f;
    GLint m_PendingStencil = 0;
};

class GLDevice final : public GfxDevice {
public:
    GLDevice() = default;
    ~GLDevice() override;

    // On a window, or off-screen with a null window.
    bool Init(SDL_Window* window, uint32_t width, uint32_t height);
    // Keeps the frame the window shows (see m_Shown); nothing when it is kept already.
    void KeepShownFrame();
    // Shows the kept frame again, as the window showed it.
    void PresentAgain();

    const std::string& AdapterDescription() const override { return m_Adapter; }
    const GfxCaps& Caps() const override { return m_Caps; }
    bool BeginScene() override;
    bool EndScene() override;
    bool Present() override;
    bool KeepBackBufferInWindow(bool on) override;
    using GfxDevice::ResizeBackBuffer;
    bool ResizeBackBuffer(uint32_t width, uint32_t height, uint32_t samples) override;
    bool SupportsSamples(uint32_t samples) const override {
        return samples >= 2 && samples < 32 && (m_SampleCounts & (1u << samples)) != 0;
    }
    void SetVSync(bool on) override { m_Host->SetSwapInterval(on ? 1 : 0); }

    bool SetRenderState(uint32_t state, uint32_t value) override;
    uint32_t GetRenderState(uint32_t state) const override {
        return state < GFX_RS_COUNT ? m_RenderStates[state] : 0;
    }
    bool SetSamplerState(uint32_t stage, uint32_t state, uint32_t value) override;
    uint32_t GetSamplerState(uint32_t stage, uint32_t state) const override {
        return (stage < GFX_MAX_STAGES && state < GFX_SAMP_COUNT) ? m_SamplerStates[stage][state] : 0;
    }
    bool SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
    uint32_t GetTextureStageState(uint32_t stage, uint32_t state) const override {
        return (stage < GFX_MAX_STAGES && state < GFX_TSS_COUNT) ? m_StageStates[stage][state] : 0;
    }

    bool SetTransform(uint32_t which, const GfxMatrix& matrix) override;
    bool GetTransform(uint32_t which, GfxMatrix* matrix) const override;
    bool SetViewport(const GfxViewport& viewport) override;
    GfxViewport GetViewport() const override { return m_Viewport; }
    bool SetLight(uint32_t index, const GfxLight& light) override;
    bool LightEnable(uint32_t index, bool on) override;
    bool SetMaterial(const GfxMaterial& material) override;

    using GfxDevice::CreateTexture;
    GfxTexture* CreateTexture(const GfxTextureDesc& desc) override;
    void DestroyTexture(GfxTexture* texture) override;
    bool LockRect(GfxTexture* texture, GfxLockedRect* locked, const GfxRect* rect,
                  bool discard) override;
    bool UnlockRect(GfxTexture* texture) override;
    bool UpdateTexture(GfxTexture* texture, int32_t x, int32_t y, uint32_t width, uint32_t height,
                       const void* pixels, uint32_t pitch) override;
    bool LoadLevelFromPixels(GfxTexture* texture, uint32_t level, const void* pixels, uint32_t pitch) override;
    bool SetTexture(uint32_t stage, GfxTexture* texture) override;
    GfxTexture* GetTexture(uint32_t stage) const override {
        return stage < GFX_MAX_STAGES ? m_Textures[stage] : nullptr;
    }

    GfxTexture* BackBuffer() override { return m_BackBuffer; }
    bool SetRenderTarget(uint32_t slot, GfxTexture* target) override;
    GfxTexture* GetRenderTarget(uint32_t slot) const override {
        return slot < GFX_MAX_RENDER_TARGETS ? m_Targets[slot] : nullptr;
    }
    bool SetDepthStencil(GfxTexture* owner) override;
    GfxTexture* GetDepthStencil() const override { return m_DepthOwner; }

    bool SetFVF(uint32_t fvf) override;
    bool SetVertexDeclaration(const GfxVertexElement* elements, int count, uint32_t stride) override;
    bool DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;
    bool Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
    uint64_t DrawCallCount() const override { return m_DrawCalls; }
    void ResetDrawCallCount() override { m_DrawCalls = 0; }
    uint32_t LastErrorCode() const override { return m_LastError; }

    GfxProgram* CreateProgram(const char* vertexSource, const char* fragmentSource,
                              std::string* errors) override;
    void DestroyProgram(GfxProgram* program) override;
    bool SetProgram(GfxProgram* program) override;
    GfxProgram* GetProgram() const override { return m_Program; }
    bool SetUniformFloats(int location, int components, int count, const float* values) override;
    bool SetUniformInts(int location, int components, int count, const int32_t* values) override;
    bool SetUniformMatrices(int location, int count, const float* values) override;
    GfxProgram* CreateGameProgram(const char* vertexSource, const char* fragmentSource, std::string* errors,
                                  bool* fragmentStage) override;
    bool SetUniformRegisters(int index, int first, int count, const float* values) override;
    bool SetUniformRegistersInt(int index, int first, int count, const int32_t* values) override;

    bool ReadPixels(GfxTexture* source, int32_t x, int32_t y, uint32_t width, uint32_t height,
                    void* out, uint32_t pitch) override;
    bool StretchRect(GfxTexture* source, const GfxRect* sourceRect, GfxTexture* dest,
                     const GfxRect* destRect, bool linear) override;

private:
    GLTexture* Known(GfxTexture* texture) const;
    GLenum ColourStorage();
    bool AllocateStorage(GLTexture* texture);
    void ReleaseStorage(GLTexture* texture);
    bool SelectFixedFunction();
    void FixedFunctionStatesOf(GLFixedFunctionStates* states) const;
    void SetDefaultStates();
    void ApplyRenderState(uint32_t state);
    void ApplySampler(uint32_t stage);
    void ApplyBlend();
    void ApplyStencil();
    // Puts the colour, depth and stencil write masks back as the render states say, after a
    // clear that opened them.
    void ApplyWriteMasks() {
        ApplyRenderState(GFX_RS_COLORWRITEENABLE);
        ApplyRenderState(GFX_RS_ZWRITEENABLE);
        ApplyStencil();
    }
    // The matrix kept for a transform; null for one the device does not keep.
    const GfxMatrix* HeldTransform(uint32_t which) const {
        switch (which) {
            case GFX_TS_WORLD: return &m_World;
            case GFX_TS_VIEW: return &m_View;
            case GFX_TS_PROJECTION: return &m_Projection;
            default: return nullptr;
        }
    }
    void BindDrawTargets();
    bool ClearReachesAllOf(const GLTexture* t) const;
    // The owner's depth-stencil buffer is about to be tested or partly cleared: a back buffer in
    // the window leaves it for storage with one, and stays out; then the owner's pending whole
    // clear is carried out.
    void ReadyDepthStencil(GLTexture* owner);
    void SettleBackBuffer();
    bool KeepShownStorage(int width, int height);
    void BlitShownToWindow(int width, int height);
    void BeforeWriting(GLTexture* t, bool wholeOverwritten);
    void BeforeWritingTargets();
    void ExchangeStorage(GLTexture* a, GLTexture* b);
    void ClearStorage(GLTexture* t, uint32_t colour);
    bool FormatOffered(uint32_t format, const FormatInfo& info, const char* what);
    bool ReadBlocks(GLTexture* t, int32_t x, int32_t y, uint32_t width, uint32_t height, void* out, uint32_t pitch);
    bool UpdateBlocks(GLTexture* t, int32_t x, int32_t y, uint32_t width, uint32_t height, const void* blocks,
                      uint32_t pitch);
    void Resolve(GLTexture* t);
    void RefreshSamples(GLTexture* t);
    void ResolveSampledTextures();
    // The sample storage of a multisampled target is about to be drawn into (whole: all of it is
    // overwritten), and has been.
    void BeforeDrawingInto(GLTexture* t, bool whole) {
        if (t == nullptr || t->m_Samples == 0 || !t->m_SamplesStale) return;
        if (!whole) RefreshSamples(t);
        t->m_SamplesStale = false;
    }
    static void AfterDrawingInto(GLTexture* t) {
        if (t != nullptr && t->m_Samples != 0) t->m_NeedsResolve = true;
    }
    // The colour storage of a multisampled target is about to be written by a copy or an upload
    // (whole: all of it), and has been.
    void BeforeStoring(GLTexture* t, bool whole) {
        if (t == nullptr || t->m_Samples == 0) return;
        if (whole) t->m_NeedsResolve = false; else Resolve(t);
    }
    static void AfterStoring(GLTexture* t) {
        if (t != nullptr && t->m_Samples != 0) t->m_SamplesStale = true;
    }
    void CopyStorage(GLTexture* from, const GfxRect& fromRect, GLTexture* to, const GfxRect& toRect, bool linear);
    // A state that changes which fixed-function program draws; uniforms out of date.
    void FixedFunctionKeyChanged() { m_FixedFunctionKeyDirty = true; }
    void FixedFunctionStale(uint32_t groups) {
        if (m_FixedFunction) m_FixedFunction->MarkStale(groups);
    }
    GLProgram* AddProgram(GLuint program);
    bool FinishDraw();
    bool WriteRegisters(int index, int first, int count, const float* floats, const int32_t* ints);
    void Fail(const char* what, uint32_t code) {
        m_LastError = code;
        GfxLogCode(what, code);
    }
    // The back buffer moves into the window's buffer or out of it when it should (as asked, and
    // while it has the window's size and no samples), its pixels with it.
    void PlaceBackBuffer();
    bool MoveBackBufferIntoWindow();
    void MoveBackBufferOutOfWindow();
    // glDrawArrays of the whole stream written for one draw.
    void DrawArrays(uint32_t type, int64_t count);
    // The framebuffer and buffer that hold a texture's colour, the window's for the back buffer
    // kept there; whether it has one.
    static GLuint ColourFramebuffer(const GLTexture* t) { return t->m_InWindow ? 0 : t->m_Framebuffer; }
    static bool HasColourFramebuffer(const GLTexture* t) { return t->m_InWindow || t->m_Framebuffer != 0; }
    static void SelectReadBuffer(const GLTexture* t) { glReadBuffer(t->m_InWindow ? GL_BACK : GL_COLOR_ATTACHMENT0); }
    static void SelectDrawBuffer(const GLTexture* t) {
        if (t->m_InWindow) {
            glDrawBuffer(GL_BACK);
        } else {
            const GLenum attachment = GL_COLOR_ATTACHMENT0;
            glDrawBuffers(1, &attachment);
        }
    }
    // The library's y of the first row of a rectangle `rows` high starting at row y of the
    // texture: the window counts its rows from the bottom.
    static int64_t LibraryRow(const GLTexture* t, int64_t y, int64_t rows) {
        return t->m_InWindow ? static_cast<int64_t>(t->m_Height) - y - rows : y;
    }
    bool DrawingIntoWindow() const { return m_Targets[0] != nullptr && m_Targets[0]->m_InWindow; }
    // The viewport as the library takes it for the first target.
    void ApplyViewport();
    bool RectInside(const GLTexture* t, int64_t x, int64_t y, int64_t w, int64_t h) const {
        return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= t->m_Width && y + h <= t->m_Height;
    }

    std::unique_ptr<GLContextHost> m_Host;
    std::string m_Adapter;
    GfxCaps m_Caps;
    bool m_InScene = false;

    uint32_t m_RenderStates[GFX_RS_COUNT] = {};
    uint32_t m_SamplerStates[GFX_MAX_STAGES][GFX_SAMP_COUNT] = {};
    uint32_t m_StageStates[GFX_MAX_STAGES][GFX_TSS_COUNT] = {};
    GLuint m_Samplers[GFX_MAX_STAGES] = {};

    GfxMatrix m_World, m_View, m_Projection, m_WorldView, m_WorldViewProj;
    GfxViewport m_Viewport;
    GfxLight m_Lights[GFX_MAX_LIGHTS];
    bool m_LightOn[GFX_MAX_LIGHTS] = {};
    GfxMaterial m_Material;

    std::unordered_set<GfxTexture*> m_AllTextures;  // every live texture but the back buffer
    std::vector<GLProgram*> m_AllPrograms;
    GLTexture* m_BackBuffer = nullptr;
    GLTexture* m_Textures[GFX_MAX_STAGES] = {};
    GLTexture* m_Targets[GFX_MAX_RENDER_TARGETS] = {};
    GLTexture* m_DepthOwner = nullptr;
    GLuint m_DrawFramebuffer = 0;
    bool m_TargetsDirty = true;
    GLenum m_ColourInternal = GL_RGBA8;
    bool m_HasS3TC = false;       // the library offers the DXT formats
    uint32_t m_SampleCounts = 0;  // bit n: n samples a pixel offered for targets with depth
    GLuint m_RefreshProgram = 0;  // copies colour storage into a target's samples

    // The back buffer's contents while they are not in its storage: a whole copy of a render
    // target not made yet, or a clear of all of it not carried out yet (see SettleBackBuffer).
    GLTexture* m_BackBufferCopyOf = nullptr;
    bool m_BackBufferClearPending = false;
    uint32_t m_BackBufferClearColour = 0;
    // The frame the window showed when a modal dialog came up (which holds the game, so that
    // no frame is drawn while it is up), at the window's size and in its row order: a part of
    // the window uncovered meanwhile is given it again. The window's own buffers do not keep
    // it past a repaint, and a normal frame pays nothing for it: it is copied from the window's
    // back buffer when the dialog comes, once until the next present (m_ShownKept). Nothing
    // draws into the window between presents, and the swap leaves the back buffer holding the
    // frame with the software renderer (a driver that flips buffers leaves an older frame).
    GLTexture* m_Shown = nullptr;
    bool m_ShownKept = false;
    // The back buffer is to live in the window's own buffer when it can (KeepBackBufferInWindow).
    // Drawing into the window turns its rows over with the clip origin at the upper left, so that
    // each primitive lights the same pixels, counted from the top, as in a texture.
    bool m_WindowWanted = false;
    // Depth or stencil has been used on the back buffer, which keeps it out of the window (whose
    // own buffers have no depth-stencil buffer).
    bool m_BackBufferDepthUsed = false;
    bool m_ClipUpperLeft = false;
    // The window's size as the library last took it up (when the context was made current and at
    // each swap): its buffers keep that size until the next swap, whatever the window's is.
    int m_LibraryWidth = 0, m_LibraryHeight = 0;
    void NoteLibraryWindowSize() { m_Host->FramebufferSize(&m_LibraryWidth, &m_LibraryHeight); }
    PFNGLCLIPCONTROLPROC m_ClipControl = nullptr;

    GfxVertexLayout m_Layout;
    bool m_HasLayout = false;
    GLuint m_VertexArray = 0;
    GLVertexStream m_VertexStream;

    std::unique_ptr<GLFixedFunctionPrograms> m_FixedFunction;
    GLFixedFunctionProgram* m_FixedFunctionCurrent = nullptr;
    bool m_FixedFunctionKeyDirty = true;
    bool m_WhiteVertices = false;  // the last fixed-function draw's vertices were all opaque white
    bool m_UnitW = true;           // the transform leaves every vertex with w = 1
    GLProgram* m_Program = nullptr;
    GLuint m_BoundProgram = 0;
    uint64_t m_DrawCalls = 0;
    uint32_t m_LastError = 0;
};

// ---------------------------------------------------------------------------------
// Creation and the frame

namespace {

// A software renderer (Mesa's llvmpipe) frees its per-frame bins and vertex stores at every
// present and allocates them again for the next frame. With the C library's default trim
// threshold the freed top of the heap went back to the kernel each time and came back as fresh
// zeroed pages, a page fault per 4 KB: about a third of a 10,000-sprite frame. The process keeps
// up to this much freed heap instead.
constexpr int kKeptFreeHeapBytes = 128 << 20;

void KeepFreedHeap() { mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes); }

}  // namespace

bool GLDevice::Init(SDL_Window* window, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) {
        GfxLog("GfxDevice: %s\n", "an empty back buffer");
        return false;
    }
    KeepFreedHeap();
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
    if (m_Host == nullptr || !m_Host->MakeCurrent()) return;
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
    glDeleteVertexArrays(1, &m_VertexArray);
}

// The states a new device starts with.
void GLDevice::SetDefaultStates() {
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
    if (m_InScene) return false;
    m_InScene = true;
    PlaceBackBuffer();
    return true;
}

bool GLDevice::KeepBackBufferInWindow(bool on) {
    m_WindowWanted = on;
    PlaceBackBuffer();
    return m_BackBuffer->m_InWindow;
}

void GLDevice::PlaceBackBuffer() {
    int windowWidth = 0, windowHeight = 0;
    m_Host->FramebufferSize(&windowWidth, &windowHeight);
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
    if (!m_InScene) return false;
    m_InScene = false;
    glFlush();
    return true;
}

bool GLDevice::Present() {
    // Off-screen the frame is shown nowhere; it ends as it does in a window.
    if (m_Host->Window() == nullptr) {
        m_VertexStream.EndFrame();
        return true;
    }
    int windowWidth = 0, windowHeight = 0;
    m_Host->FramebufferSize(&windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) return false;
    if (m_BackBuffer->m_InWindow) {
        // The frame is in the window's back buffer already.
        m_Host->Swap();
        NoteLibraryWindowSize();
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
    m_Host->Swap();
    NoteLibraryWindowSize();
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
    if (m_ShownKept || !m_Host->MakeCurrent()) return;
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
    if (!m_ShownKept || m_Shown == nullptr || !m_Host->MakeCurrent()) return;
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

// ---------------------------------------------------------------------------------
// States

// The library's state always matches the states kept here (a call that changes it for a moment
// puts it back), so a state set to the value it has asks nothing of the library.
bool GLDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= GFX_RS_COUNT) return false;
    if (m_RenderStates[state] == value) return true;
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
        case GFX_RS_ZWRITEENABLE: glDepthMask(rs[state] != 0 ? GL_TRUE : GL_FALSE); break;
        case GFX_RS_ZFUNC: glDepthFunc(CompareFunc(rs[state])); break;
        case GFX_RS_FILLMODE:
            glPolygonMode(GL_FRONT_AND_BACK, rs[state] == GFX_FILL_POINT       ? GL_POINT
                                             : rs[state] == GFX_FILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
            break;
        case GFX_RS_CULLMODE:
            // Window rows grow downwards as on the device, but the library judges the
            // winding with y upwards: clockwise on the screen is counter-clockwise to it.
            if (rs[state] == GFX_CULL_CW) {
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
        case GFX_RS_BLENDOP: glBlendEquation(BlendEquation(rs[state])); break;
        case GFX_RS_BLENDFACTOR: {
            uint32_t c = rs[state];
            glBlendColor(Unorm8(c, 16), Unorm8(c, 8), Unorm8(c, 0), Unorm8(c, 24));
            break;
        }
        case GFX_RS_COLORWRITEENABLE: {
            uint32_t m = rs[state];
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
        case GFX_RS_EMISSIVEMATERIALSOURCE: FixedFunctionKeyChanged(); break;
        case GFX_RS_FOGCOLOR:
        case GFX_RS_FOGSTART:
        case GFX_RS_FOGEND:
        case GFX_RS_FOGDENSITY: FixedFunctionStale(GL_FF_FOG); break;
        case GFX_RS_TEXTUREFACTOR:
        case GFX_RS_ALPHAREF: FixedFunctionStale(GL_FF_STAGE); break;
        case GFX_RS_AMBIENT: FixedFunctionStale(GL_FF_LIGHTS); break;
        default: break;  // kept, no effect here (dithering stays off)
    }
}

void GLDevice::ApplyBlend() {
    uint32_t src = m_RenderStates[GFX_RS_SRCBLEND];
    uint32_t dst = m_RenderStates[GFX_RS_DESTBLEND];
    GLenum s = BlendFactor(src), d = BlendFactor(dst);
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
    const uint32_t* rs = m_RenderStates;
    glStencilFunc(CompareFunc(rs[GFX_RS_STENCILFUNC]), static_cast<GLint>(rs[GFX_RS_STENCILREF] & 0xFF),
                  rs[GFX_RS_STENCILMASK]);
    glStencilOp(StencilOp(rs[GFX_RS_STENCILFAIL]), StencilOp(rs[GFX_RS_STENCILZFAIL]),
                StencilOp(rs[GFX_RS_STENCILPASS]));
    glStencilMask(rs[GFX_RS_STENCILWRITEMASK]);
}

bool GLDevice::SetSamplerState(uint32_t stage, uint32_t state, uint32_t value) {
    if (stage >= GFX_MAX_STAGES || state >= GFX_SAMP_COUNT) return false;
    if (m_SamplerStates[stage][state] == value) return true;
    m_SamplerStates[stage][state] = value;
    ApplySampler(stage);
    return true;
}

void GLDevice::ApplySampler(uint32_t stage) {
    GLuint sampler = m_Samplers[stage];
    const uint32_t* ss = m_SamplerStates[stage];
    auto filter = [](uint32_t f) { return f == GFX_TEXF_POINT || f == GFX_TEXF_NONE ? GL_NEAREST : GL_LINEAR; };
    auto address = [](uint32_t a) -> GLint {
        switch (a) {
            case GFX_TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
            case GFX_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
            case GFX_TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
            case GFX_TADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
            default: return GL_REPEAT;
        }
    };
    // Textures have one level, so the minification filter never looks at mipmaps.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter(ss[GFX_SAMP_MAGFILTER]));
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter(ss[GFX_SAMP_MINFILTER]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(ss[GFX_SAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(ss[GFX_SAMP_ADDRESSV]));
    uint32_t b = ss[GFX_SAMP_BORDERCOLOR];
    GLfloat border[4] = {Unorm8(b, 16), Unorm8(b, 8), Unorm8(b, 0), Unorm8(b, 24)};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
}

bool GLDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
    if (stage >= GFX_MAX_STAGES || state >= GFX_TSS_COUNT || state == 0) return false;
    m_StageStates[stage][state] = value;
    if (stage == 0) FixedFunctionKeyChanged();
    return true;
}

// ---------------------------------------------------------------------------------
// Transforms, viewport, lights

bool GLDevice::SetTransform(uint32_t which, const GfxMatrix& matrix) {
    auto* held = const_cast<GfxMatrix*>(HeldTransform(which));
    if (held == nullptr) return false;
    // The same matrix again leaves everything derived from it as it is.
    if (GfxMatrix_Same(*held, matrix)) return true;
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
    if (index >= GFX_MAX_LIGHTS) return false;
    if (light.Type < GFX_LIGHT_POINT || light.Type > GFX_LIGHT_DIRECTIONAL) return false;
    if (light.Type != GFX_LIGHT_DIRECTIONAL && !(light.Range >= 0.0f)) return false;
    if (m_Lights[index].Type != light.Type && m_LightOn[index]) FixedFunctionKeyChanged();
    m_Lights[index] = light;
    FixedFunctionStale(GL_FF_LIGHTS);
    return true;
}

bool GLDevice::LightEnable(uint32_t index, bool on) {
    if (index >= GFX_MAX_LIGHTS) return false;
    if (m_LightOn[index] != on) FixedFunctionKeyChanged();
    m_LightOn[index] = on;
    return true;
}

bool GLDevice::SetMaterial(const GfxMaterial& material) {
    m_Material = material;
    FixedFunctionStale(GL_FF_LIGHTS);
    return true;
}

// ---------------------------------------------------------------------------------
// Textures

GLTexture* GLDevice::Known(GfxTexture* texture) const {
    if (texture == nullptr) return nullptr;
    if (texture == m_BackBuffer) return m_BackBuffer;
    // Only a pointer this device handed out is ever converted.
    return m_AllTextures.count(texture) != 0 ? static_cast<GLTexture*>(texture) : nullptr;
}

bool GLDevice::AllocateStorage(GLTexture* t) {
    uint32_t code = 0;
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->m_Levels) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (info.opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (info.red || info.depth) {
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
        for (uint32_t level = 0; level < t->m_Levels; ++level) {
            const auto w = static_cast<GLsizei>(LevelSize(t->m_Width, level));
            const auto h = static_cast<GLsizei>(LevelSize(t->m_Height, level));
            if (info.compressed) {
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
    if (!colourRenderable) return true;
    const auto samples = static_cast<GLsizei>(t->m_Samples);
    if (t->m_RenderTarget) {
        glGenRenderbuffers(1, &t->m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t->m_Depth);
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
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            m_TargetsDirty = true;
            Fail(failure, code != 0 ? code : status);
            ReleaseStorage(t);
            return false;
        }
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    };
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
        glBindFramebuffer(GL_FRAMEBUFFER, samples > 0 ? t->m_SampleFramebuffer : t->m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->m_Depth);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFFFFFFFF);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_TargetsDirty = true;
    ApplyWriteMasks();
    if (TakeGLError(&code)) {
        Fail("could not clear new texture storage", code);
        ReleaseStorage(t);
        return false;
    }
    return true;
}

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
    if (!info.compressed || m_HasS3TC) return true;
    if (g_pMainConsole != nullptr) {
        g_pMainConsole->Output("GfxDevice: %s format %s is not offered by %s\n", what, GfxFormat_Name(format).c_str(),
                               m_Adapter.c_str());
    }
    m_LastError = format;
    return false;
}

GfxTexture* GLDevice::CreateTexture(const GfxTextureDesc& desc) {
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
    const uint32_t samples = desc.renderTarget ? desc.samples : 0;
    if (samples != 0 && !SupportsSamples(samples)) {
        Fail("sample count not supported", samples);
        return nullptr;
    }
    const uint32_t chain = FullChain(width, height);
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
    GLTexture* t = Known(texture);
    if (t == nullptr || t == m_BackBuffer) return;
    // The back buffer keeps the pixels it stands for: it takes the storage that holds them.
    BeforeWriting(t, true);
    for (auto& bound : m_Textures) {
        if (bound == t) bound = nullptr;
    }
    FixedFunctionKeyChanged();
    for (int i = 0; i < GFX_MAX_RENDER_TARGETS; ++i) {
        if (m_Targets[i] == t) {
            m_Targets[i] = i == 0 ? m_BackBuffer : nullptr;
            m_TargetsDirty = true;
        }
    }
    if (m_DepthOwner == t) {
        m_DepthOwner = m_Targets[0] == m_BackBuffer ? m_BackBuffer : nullptr;
        m_TargetsDirty = true;
    }
    ReleaseStorage(t);
    m_AllTextures.erase(t);
    delete t;
    BindDrawTargets();
}

bool GLDevice::LockRect(GfxTexture* texture, GfxLockedRect* locked, const GfxRect* rect, bool discard) {
    GLTexture* t = Known(texture);
    if (t == nullptr || locked == nullptr || t->m_RenderTarget || t->m_Locked || t->m_Info.compressed) return false;
    GfxRect r{0, 0, static_cast<int32_t>(t->m_Width), static_cast<int32_t>(t->m_Height)};
    if (rect != nullptr) r = *rect;
    int64_t w = static_cast<int64_t>(r.right) - r.left, h = static_cast<int64_t>(r.bottom) - r.top;
    if (!RectInside(t, r.left, r.top, w, h)) return false;
    size_t pitch = static_cast<size_t>(w) * t->m_Info.bytesPerPixel;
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
        for (int64_t row = 0; row < h; ++row) {
            std::memcpy(t->m_LockBuffer.data() + static_cast<size_t>(row) * pitch,
                        level.data() + static_cast<size_t>(r.top + row) * levelPitch +
                            static_cast<size_t>(r.left) * t->m_Info.bytesPerPixel,
                        pitch);
        }
    } else if (!discard) {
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
    t->m_Locked = true;
    t->m_LockRect = r;
    locked->Pitch = static_cast<int32_t>(pitch);
    locked->Bits = t->m_LockBuffer.data();
    return true;
}

bool GLDevice::UnlockRect(GfxTexture* texture) {
    GLTexture* t = Known(texture);
    if (t == nullptr || !t->m_Locked) return false;
    const GfxRect& r = t->m_LockRect;
    uint32_t w = static_cast<uint32_t>(r.right - r.left), h = static_cast<uint32_t>(r.bottom - r.top);
    t->m_Locked = false;
    bool ok = UpdateTexture(t, r.left, r.top, w, h, t->m_LockBuffer.data(), w * t->m_Info.bytesPerPixel);
    t->m_LockBuffer.clear();
    t->m_LockBuffer.shrink_to_fit();
    return ok;
}

bool GLDevice::UpdateTexture(GfxTexture* texture, int32_t x, int32_t y, uint32_t width, uint32_t height,
                             const void* pixels, uint32_t pitch) {
    GLTexture* t = Known(texture);
    if (t == nullptr || pixels == nullptr || t->m_BackBuffer || t->m_Locked) return false;
    if (!RectInside(t, x, y, width, height)) return false;
    const uint32_t bpp = t->m_Info.bytesPerPixel;
    if (t->m_Info.compressed) return UpdateBlocks(t, x, y, width, height, pixels, pitch);
    if (pitch < static_cast<uint64_t>(width) * bpp || pitch % bpp != 0) return false;
    BeforeWriting(t, false);
    BeforeStoring(t, false);
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / bpp));
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                    t->m_Info.format, t->m_Info.type, pixels);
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
    const uint32_t rowBytes = (width + 3) / 4 * t->m_Info.bytesPerPixel;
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

bool GLDevice::LoadLevelFromPixels(GfxTexture* texture, uint32_t level, const void* pixels, uint32_t pitch) {
    GLTexture* t = Known(texture);
    if (t == nullptr || pixels == nullptr || t->m_RenderTarget || t->m_Locked || level >= t->m_Levels) return false;
    const uint32_t width = LevelSize(t->m_Width, level), height = LevelSize(t->m_Height, level);
    const bool bgra = t->m_Format == GFX_FMT_A8R8G8B8 || t->m_Format == GFX_FMT_X8R8G8B8;
    if ((!bgra && !t->m_Info.compressed) || pitch < static_cast<uint64_t>(width) * 4 || pitch % 4 != 0) return false;
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    GLint stored = 0;
    if (t->m_Info.compressed) {
        // The library compresses the pixels as it stores the level.
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(t->m_Info.internalFormat),
                     static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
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
        if (t == nullptr || t->m_BackBuffer) return false;
    }
    if (m_Textures[stage] == t) return true;
    // Whether stage 0 has a texture picks the fixed-function program, not which texture.
    if (stage == 0 && (m_Textures[0] == nullptr) != (t == nullptr)) FixedFunctionKeyChanged();
    m_Textures[stage] = t;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, t ? t->m_Texture : 0);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

// ---------------------------------------------------------------------------------
// Render targets

bool GLDevice::SetRenderTarget(uint32_t slot, GfxTexture* target) {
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

// ---------------------------------------------------------------------------------
// The back buffer's deferred contents
//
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

// ---------------------------------------------------------------------------------
// Drawing

bool GLDevice::SetFVF(uint32_t fvf) {
    GfxVertexLayout layout;
    if (!GfxVertexLayout_FromFVF(fvf, &layout)) return false;
    m_Layout = layout;
    m_HasLayout = true;
    return true;
}

bool GLDevice::SetVertexDeclaration(const GfxVertexElement* elements, int count, uint32_t stride) {
    GfxVertexLayout layout;
    if (!GfxVertexLayout_FromElements(elements, count, stride, &layout)) return false;
    m_Layout = layout;
    m_HasLayout = true;
    return true;
}

void GLDevice::FixedFunctionStatesOf(GLFixedFunctionStates* states) const {
    states->renderStates = m_RenderStates;
    states->stage0 = m_StageStates[0];
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) states->lightTypes[i] = m_LightOn[i] ? m_Lights[i].Type : 0;
    states->textureBound = m_Textures[0] != nullptr;
    // Per-pixel fog reads w when the projection keeps the eye distance there.
    states->wProjection = m_Projection.m[2][3] != 0.0f && m_Projection.m[3][3] == 0.0f;
    states->whiteVertices = m_WhiteVertices;
    states->unitW = m_UnitW;
}

// Makes the program of the current states the fixed function's current one; false (logged)
// when it cannot be built.
bool GLDevice::SelectFixedFunction() {
    if (!m_FixedFunctionKeyDirty && m_FixedFunctionCurrent != nullptr) return true;
    GLFixedFunctionStates states;
    FixedFunctionStatesOf(&states);
    const GLFixedFunctionKey key = GLFixedFunction_MakeKey(states);
    std::string errors;
    m_FixedFunctionCurrent = m_FixedFunction->Get(key, &errors);
    if (m_FixedFunctionCurrent == nullptr) {
        GfxLog("GfxDevice: a fixed-function program failed:\n%s\n", errors.c_str());
        Fail("fixed-function program failed", 0);
        return false;
    }
    m_FixedFunctionKeyDirty = false;
    return true;
}

bool GLDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    if (!m_HasLayout || vertices == nullptr || primitiveCount == 0) return false;
    int64_t count = GfxPrimitive_VertexCount(type, primitiveCount);
    if (count <= 0) return false;
    if (stride == 0) stride = m_Layout.Stride;
    for (int i = 0; i < m_Layout.ElementCount; ++i) {
        const GfxVertexElement& e = m_Layout.Elements[i];
        if (e.Offset + GfxDeclType_Size(e.Type) > stride) return false;
    }
    uint64_t bytes = static_cast<uint64_t>(count) * stride;
    if (bytes > (uint64_t{1} << 31)) return false;

    if (m_RenderStates[GFX_RS_ZENABLE] != 0 || m_RenderStates[GFX_RS_STENCILENABLE] != 0) {
        ReadyDepthStencil(m_DepthOwner);
    }
    BeforeWritingTargets();
    for (GLTexture* t : m_Targets) BeforeDrawingInto(t, false);
    ResolveSampledTextures();
    BindDrawTargets();
    GLuint program;
    if (m_Program != nullptr) {
        program = m_Program->m_Program;
    } else {
        // Unlit white vertices (the common sprite) take a program that passes no colour. Only
        // a transform that keeps w at 1 lets them, so the vertices are not looked at otherwise.
        const bool white = m_RenderStates[GFX_RS_LIGHTING] == 0 && m_UnitW &&
                           GfxVertexLayout_AllWhite(m_Layout, vertices, count, stride);
        if (white != m_WhiteVertices) {
            m_WhiteVertices = white;
            FixedFunctionKeyChanged();
        }
        if (!SelectFixedFunction()) return false;
        program = m_FixedFunctionCurrent->program;
    }
    if (program != m_BoundProgram) {
        glUseProgram(program);
        m_BoundProgram = program;
    }
    if (m_Program == nullptr) {
        m_FixedFunction->Upload(m_FixedFunctionCurrent, type);
    } else {
        GLProgram_SetConversion(*m_Program, static_cast<float>(m_Viewport.Width),
                                static_cast<float>(m_Viewport.Height), type);
    }

    glBindVertexArray(m_VertexArray);
    size_t base = 0;
    uint32_t streamError = 0;
    if (!m_VertexStream.Write(vertices, static_cast<size_t>(bytes), &base, &streamError)) {
        Fail("could not write the vertex store", streamError);
        return false;
    }

    // A program of the graphics code reads its attributes by name; the fixed function
    // reads the four usages at their fixed locations.
    if (m_Program != nullptr) {
        GLProgram_BindAttributes(*m_Program, m_Layout, base, static_cast<GLsizei>(stride));
        DrawArrays(type, count);
        GLProgram_ReleaseAttributes(*m_Program);
        return FinishDraw();
    }
    struct Slot {
        GLuint location;
        uint8_t usage, usageIndex;
        float fallback[4];
    };
    static const Slot kSlots[] = {
        {GFX_ATTRIB_POSITION, GFX_DECLUSAGE_POSITION, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
        {GFX_ATTRIB_NORMAL, GFX_DECLUSAGE_NORMAL, 0, {0.0f, 0.0f, 0.0f, 0.0f}},
        {GFX_ATTRIB_COLOUR, GFX_DECLUSAGE_COLOR, 0, {1.0f, 1.0f, 1.0f, 1.0f}},
        {GFX_ATTRIB_TEXCOORD, GFX_DECLUSAGE_TEXCOORD, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Slot& slot : kSlots) {
        const GfxVertexElement* e = m_Layout.Find(slot.usage, slot.usageIndex);
        if (e == nullptr) {
            glDisableVertexAttribArray(slot.location);
            glVertexAttrib4fv(slot.location, slot.fallback);
            continue;
        }
        GLProgram_PointAttribute(slot.location, *e, static_cast<GLsizei>(stride), base + e->Offset);
    }
    DrawArrays(type, count);
    return FinishDraw();
}

// Mesa's software renderer cuts a draw into pieces of at most 4,096 vertices and looks for
// screen-aligned quads (two triangles that make a rectangle, drawn far faster as one) only in a
// piece whose vertices come in whole sixes. A long triangle list goes out in pieces of 682 quads.
void GLDevice::DrawArrays(uint32_t type, int64_t count) {
    constexpr int64_t kPiece = 4092;
    const GLenum mode = PrimitiveMode(type);
    if (type != GFX_PT_TRIANGLELIST || count <= kPiece) {
        glDrawArrays(mode, 0, static_cast<GLsizei>(count));
        return;
    }
    for (int64_t first = 0; first < count; first += kPiece) {
        glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(std::min(kPiece, count - first)));
    }
}

bool GLDevice::FinishDraw() {
    ++m_DrawCalls;
    for (GLTexture* t : m_Targets) AfterDrawingInto(t);
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("draw failed", code);
        return false;
    }
    return true;
}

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

// ---------------------------------------------------------------------------------
// Programs

GfxProgram* GLDevice::CreateProgram(const char* vertexSource, const char* fragmentSource, std::string* errors) {
    if (vertexSource == nullptr || fragmentSource == nullptr) {
        if (errors) *errors = "missing source";
        return nullptr;
    }
    std::string text;
    GLuint program = GLProgram_Link(&vertexSource, 1, &fragmentSource, 1, &text);
    if (program == 0) {
        GfxLog("GfxDevice: program failed:\n%s\n", text.c_str());
        if (errors) *errors = text;
        return nullptr;
    }
    return AddProgram(program);
}

GLProgram* GLDevice::AddProgram(GLuint program) {
    auto* p = new GLProgram();
    p->m_Program = program;
    GLProgram_Reflect(p);
    glUseProgram(m_BoundProgram);
    m_AllPrograms.push_back(p);
    return p;
}

GfxProgram* GLDevice::CreateGameProgram(const char* vertexSource, const char* fragmentSource, std::string* errors,
                                        bool* fragmentStage) {
    if (fragmentStage) *fragmentStage = false;
    if (vertexSource == nullptr || fragmentSource == nullptr) {
        if (errors) *errors = "missing source";
        return nullptr;
    }
    const std::string vs = GLGameProgram_VertexSource(vertexSource);
    const std::string fs = GLGameProgram_FragmentSource(fragmentSource);
    const char* v = vs.c_str();
    const char* f = fs.c_str();
    std::string text;
    bool fragment = false;
    GLuint program = GLProgram_Link(&v, 1, &f, 1, &text, &fragment);
    if (program == 0) {
        if (errors) *errors = text;
        if (fragmentStage) *fragmentStage = fragment;
        return nullptr;
    }
    return AddProgram(program);
}

void GLDevice::DestroyProgram(GfxProgram* program) {
    auto it = std::find(m_AllPrograms.begin(), m_AllPrograms.end(), program);
    if (it == m_AllPrograms.end()) return;
    GLProgram* p = *it;
    if (m_Program == p) m_Program = nullptr;
    if (m_BoundProgram == p->m_Program) {
        glUseProgram(0);
        m_BoundProgram = 0;
    }
    glDeleteProgram(p->m_Program);
    m_AllPrograms.erase(it);
    delete p;
}

bool GLDevice::SetProgram(GfxProgram* program) {
    if (program == nullptr) {
        m_Program = nullptr;
        return true;
    }
    auto it = std::find(m_AllPrograms.begin(), m_AllPrograms.end(), program);
    if (it == m_AllPrograms.end()) return false;
    m_Program = *it;
    if (m_BoundProgram != m_Program->m_Program) {
        glUseProgram(m_Program->m_Program);
        m_BoundProgram = m_Program->m_Program;
    }
    return true;
}

bool GLDevice::SetUniformFloats(int location, int components, int count, const float* values) {
    if (m_Program == nullptr || location < 0 || values == nullptr || count <= 0) return false;
    SetProgram(m_Program);
    switch (components) {
        case 1: glUniform1fv(location, count, values); break;
        case 2: glUniform2fv(location, count, values); break;
        case 3: glUniform3fv(location, count, values); break;
        case 4: glUniform4fv(location, count, values); break;
        default: return false;
    }
    return !TakeGLError(nullptr);
}

bool GLDevice::SetUniformInts(int location, int components, int count, const int32_t* values) {
    if (m_Program == nullptr || location < 0 || values == nullptr || count <= 0) return false;
    SetProgram(m_Program);
    switch (components) {
        case 1: glUniform1iv(location, count, values); break;
        case 2: glUniform2iv(location, count, values); break;
        case 3: glUniform3iv(location, count, values); break;
        case 4: glUniform4iv(location, count, values); break;
        default: return false;
    }
    return !TakeGLError(nullptr);
}

bool GLDevice::SetUniformRegisters(int index, int first, int count, const float* values) {
    return values != nullptr && WriteRegisters(index, first, count, values, nullptr);
}

bool GLDevice::SetUniformRegistersInt(int index, int first, int count, const int32_t* values) {
    return values != nullptr && WriteRegisters(index, first, count, nullptr, values);
}

bool GLDevice::WriteRegisters(int index, int first, int count, const float* floats, const int32_t* ints) {
    if (m_Program == nullptr || index < 0 || index >= m_Program->UniformCount()) return false;
    SetProgram(m_Program);
    if (!GLProgram_WriteRegisters(&m_Program->m_Uniforms[static_cast<size_t>(index)], first, count, floats, ints)) {
        return false;
    }
    return !TakeGLError(nullptr);
}

bool GLDevice::SetUniformMatrices(int location, int count, const float* values) {
    if (m_Program == nullptr || location < 0 || values == nullptr || count <= 0) return false;
    SetProgram(m_Program);
    glUniformMatrix4fv(location, count, GL_FALSE, values);
    return !TakeGLError(nullptr);
}

// ---------------------------------------------------------------------------------
// Pixels

bool GLDevice::ReadPixels(GfxTexture* source, int32_t x, int32_t y, uint32_t width, uint32_t height, void* out,
                          uint32_t pitch) {
    GLTexture* t = Known(source);
    if (t == nullptr || out == nullptr || !RectInside(t, x, y, width, height)) return false;
    if (pitch < static_cast<uint64_t>(width) * 4 || pitch % 4 != 0) return false;
    if (t->m_Info.compressed) return ReadBlocks(t, x, y, width, height, out, pitch);
    if (!HasColourFramebuffer(t)) return false;
    if (t == m_BackBuffer) SettleBackBuffer();
    Resolve(t);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ColourFramebuffer(t));
    SelectReadBuffer(t);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    // Rows are stored top first, so they arrive in the device's order; the window's arrive
    // bottom first and are turned over.
    glReadPixels(x, static_cast<GLint>(LibraryRow(t, y, height)), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (t->m_InWindow) {
        auto* rows = static_cast<uint8_t*>(out);
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(rows + static_cast<size_t>(top) * pitch, rows + static_cast<size_t>(top) * pitch + rowBytes,
                             rows + static_cast<size_t>(bottom) * pitch);
        }
    }
    m_TargetsDirty = true;
    BindDrawTargets();
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("read-back failed", code);
        return false;
    }
    return true;
}

// A block-compressed texture has no framebuffer to read through: its level 0 is fetched as it
// is stored and the rectangle decoded from the blocks.
bool GLDevice::ReadBlocks(GLTexture* t, int32_t x, int32_t y, uint32_t width, uint32_t height, void* out,
                          uint32_t pitch) {
    std::vector<uint8_t> blocks(ImageBytes(t->m_Info, t->m_Width, t->m_Height));
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    GLint stored = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &stored);
    const bool fits = static_cast<size_t>(stored) == blocks.size();
    if (fits) glGetCompressedTexImage(GL_TEXTURE_2D, 0, blocks.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    uint32_t code = 0;
    if (TakeGLError(&code) || !fits) {
        Fail("read-back of blocks failed", code != 0 ? code : static_cast<uint32_t>(stored));
        return false;
    }
    return GfxBlock_DecodeRect(t->m_Format, blocks.data(), t->m_Width, t->m_Height, static_cast<uint32_t>(x),
                               static_cast<uint32_t>(y), width, height, static_cast<uint8_t*>(out), pitch);
}

bool GLDevice::StretchRect(GfxTexture* source, const GfxRect* sourceRect, GfxTexture* dest,
                           const GfxRect* destRect, bool linear) {
    GLTexture* s = Known(source);
    GLTexture* d = Known(dest);
    if (s == nullptr || d == nullptr || s == d || !HasColourFramebuffer(s) || !HasColourFramebuffer(d)) return false;
    GfxRect sr{0, 0, static_cast<int32_t>(s->m_Width), static_cast<int32_t>(s->m_Height)};
    GfxRect dr{0, 0, static_cast<int32_t>(d->m_Width), static_cast<int32_t>(d->m_Height)};
    if (sourceRect) sr = *sourceRect;
    if (destRect) dr = *destRect;
    if (!RectInside(s, sr.left, sr.top, static_cast<int64_t>(sr.right) - sr.left, static_cast<int64_t>(sr.bottom) - sr.top) ||
        !RectInside(d, dr.left, dr.top, static_cast<int64_t>(dr.right) - dr.left, static_cast<int64_t>(dr.bottom) - dr.top)) {
        return false;
    }
    if (s == m_BackBuffer) SettleBackBuffer();
    const bool wholeSource = sr.left == 0 && sr.top == 0 && sr.right == static_cast<int32_t>(s->m_Width) &&
                             sr.bottom == static_cast<int32_t>(s->m_Height);
    const bool wholeDest = dr.left == 0 && dr.top == 0 && dr.right == static_cast<int32_t>(d->m_Width) &&
                           dr.bottom == static_cast<int32_t>(d->m_Height);
    if (d == m_BackBuffer && !d->m_InWindow && wholeSource && wholeDest && s->m_RenderTarget && s->m_Width == d->m_Width &&
        s->m_Height == d->m_Height && s->m_Format == d->m_Format && s->m_Samples == d->m_Samples) {
        m_BackBufferCopyOf = s;
        m_BackBufferClearPending = false;
        return true;
    }
    BeforeWriting(d, wholeDest);
    CopyStorage(s, sr, d, dr, linear);
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("copy failed", code);
        return false;
    }
    return true;
}

}  // namespace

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
