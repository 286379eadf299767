// The graphics device on OpenGL 3.3 core, on a window or off-screen: the class and its textures,
// shared by the files that define it, each holding one part of what the device does:
//   GLDevice.cpp            creation, the frame, the present and the kept frame
//   GLDeviceStates.cpp      render, sampler and texture stage states
//   GLDeviceTransforms.cpp  transforms, the viewport, lights and the material
//   GLDeviceTextures.cpp    textures and their storage
//   GLDeviceTargets.cpp     render targets and the depth-stencil buffer
//   GLDeviceBackBuffer.cpp  the back buffer's deferred contents and the moves of colour storage
//   GLDeviceClears.cpp      clears
//   GLDeviceDraws.cpp       vertex layouts and draws
//   GLDevicePrograms.cpp    programs and their uniforms
//   GLDevicePixels.cpp      read-backs and copies between textures
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Console.h"
#include "platform/gfx/GLContextHost.h"
#include "platform/gfx/GLFixedFunction.h"
#include "platform/gfx/GLFixedFunctionPrograms.h"
#include "platform/gfx/GLProgram.h"
#include "platform/gfx/GLVertexStream.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxVertexLayout.h"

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
    bool Present() override {
        const bool shown = PresentLater();
        SettleSwap();
        return shown;
    }
    bool PresentLater() override;
    void FinishPresent() override { SettleSwap(); }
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
    // The device's log lines, on the console when there is one.
    static void GfxLog(const char* format, const char* text) {
        if (g_pMainConsole != nullptr) g_pMainConsole->Output(format, text);
    }
    static void GfxLogCode(const char* what, uint32_t code) {
        if (g_pMainConsole != nullptr) g_pMainConsole->Output("GfxDevice: %s (%08x)\n", what, code);
    }
    static float Unorm8(uint32_t colour, int shift) {
        return static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
    }
    // Drains the library's error queue; true when it held an error.
    static bool TakeGLError(uint32_t* code) {
        bool failed = false;
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            if (!failed && code != nullptr) *code = e;
            failed = true;
        }
        return failed;
    }
    // The storage and moves of a texture format (GLDeviceTextures.cpp); false for one the device
    // does not offer.
    static bool LookUpFormat(uint32_t format, GLenum colourInternal, FormatInfo* info);
    static uint32_t LevelSize(uint32_t size, uint32_t level) { return std::max<uint32_t>(size >> level, 1); }
    // Bytes of a w x h image of a format (whole blocks for a block-compressed one).
    static size_t ImageBytes(const FormatInfo& info, uint32_t w, uint32_t h) {
        if (info.compressed) return static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * info.bytesPerPixel;
        return static_cast<size_t>(w) * h * info.bytesPerPixel;
    }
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
    // Makes the index buffer of DrawQuads and binds it to the vertex array; false when the
    // library gives none.
    bool MakeQuadIndices();
    // Draws the stream written for one draw as `quads` quads of four vertices each, by the
    // shared indices (each quad's two triangles in the order its six vertices gave them).
    void DrawQuads(int64_t quads);
    // Draws the vertices with the device's states as they are: the whole count at once, or, given
    // `firsts` and `counts`, each stretch of them (first vertex, vertex count) as a draw of its
    // own, in order.
    bool Issue(uint32_t type, const void* vertices, int64_t count, uint32_t stride, bool white,
               const std::vector<GLint>* firsts, const std::vector<GLsizei>* counts);
    // Draws the held requests, if any (see m_Held); called before anything that could change
    // what they draw or read what they drew.
    void DrawHeld() {
        if (!m_Held.counts.empty()) DrawHeldRequests();
    }
    void DrawHeldRequests();
    // The held requests are dropped undrawn (the device goes).
    void DropHeld();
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
    // PresentLater hands the frame to the library (which starts drawing it on its own threads)
    // and leaves the swap pending: the swap waits for the drawing to end, so it is put off until
    // something next draws, clears, copies or reads pixels, and the game's step runs meanwhile.
    bool m_SwapPending = false;
    void SettleSwap() {
        if (m_SwapPending) FinishSwap();
    }
    void FinishSwap();
    PFNGLCLIPCONTROLPROC m_ClipControl = nullptr;

    GfxVertexLayout m_Layout;
    bool m_HasLayout = false;
    bool m_NoPositionTold = false;  // a draw without a position was logged
    GLuint m_VertexArray = 0;
    GLVertexStream m_VertexStream;
    // The indices of DrawQuads, 0 1 2 2 3 0.
    GLuint m_QuadIndices = 0;
    // What DrawQuads hands the library for quad q: 6 indices, from the start of the index buffer,
    // from vertex 4q. Grown to the longest list drawn so far.
    struct QuadPieces {
        std::vector<GLsizei> counts;
        std::vector<const void*> offsets;
        std::vector<GLint> baseVertices;
    };
    QuadPieces m_QuadPieces;
    // Small draw requests wait here while the ones after them can join them: requests of one
    // primitive type and stride, with nothing asked of the device in between that could change
    // what they draw (every such call draws them first; a state set to the value it has changes
    // nothing). They are drawn with one glMultiDrawArrays, each request still a draw of its own
    // vertices, in order, as if drawn one by one: a software renderer pays far more for each
    // draw call than for its few vertices.
    struct HeldRequests {
        std::vector<uint8_t> bytes;   // the vertices, request after request
        std::vector<GLint> firsts;    // each request's first vertex in them
        std::vector<GLsizei> counts;  // and its vertex count
        uint32_t type = 0;
        uint32_t stride = 0;
        bool white = false;
    };
    HeldRequests m_Held;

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
