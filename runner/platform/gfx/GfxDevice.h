// The graphics device: what the graphics code draws through. It behaves like the
// Direct3D 9 device the graphics code was written for (render, sampler and texture
// stage states, transforms as row-vector left-handed matrices, viewports, render
// targets, drawing from memory, clears, read-back in blue-green-red-alpha order) and
// hides the library that does the work.
//
// Drawing goes to an off-screen back buffer stored top row first; Present shows it
// in the window. Pixel centres, texel centres and rasterisation follow Direct3D 9:
// with a projection that carries the usual half-pixel shift, a quad drawn 1:1 covers
// exactly its pixels and a texture drawn 1:1 reads back as its source.
//
// Every call runs on the thread that created the device. Creation results are
// checked: a failure returns null or false and is written to the log.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/GfxTypes.h"

struct OSWindowHandle;

// A texture, a render target with its own depth-stencil buffer, or the back buffer.
class GfxTexture {
public:
    virtual ~GfxTexture() = default;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual uint32_t Format() const = 0;      // GfxFormat
    virtual bool IsRenderTarget() const = 0;  // includes the back buffer
    virtual uint32_t Levels() const = 0;      // mipmap levels, 1 for a render target
    virtual uint32_t Samples() const = 0;     // samples a pixel of a render target; 0 not multisampled
};

// What CreateTexture makes. A render target has one level and its own depth-stencil buffer;
// with samples (2 or more) it is drawn multisampled and resolved whenever it is read, copied,
// sampled or shown. A plain texture has `levels` levels (0: the whole chain down to 1 x 1).
struct GfxTextureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;  // GfxFormat
    bool renderTarget = false;
    uint32_t levels = 1;
    uint32_t samples = 0;
};

// A uniform of a program (see GfxUniformKind for its registers).
struct GfxUniform {
    std::string name;                // as the program names it ("[0]" of an array left off)
    uint8_t kind = GFX_UNIFORM_OTHER;  // GfxUniformKind
    int32_t components = 1;          // values each register keeps, 1 to 4
    int32_t registersPerElement = 1;  // 1, or the rows of a matrix
    int32_t elements = 1;            // 1, or the length of an array
    int32_t samplerUnit = -1;        // a sampler: the texture stage its first element reads
};

// A GLSL program supplied by the graphics code (the game's own shaders). Vertex
// attributes are fed by name from the elements of the vertex layout: in_Position,
// in_Normal, in_Colour (blue-green-red-alpha bytes arrive as red, green, blue, alpha) and
// in_TextureCoord take the element of that usage with index 0, the same names followed by
// a number the element with that index (in_TextureCoord1). An attribute the layout does
// not feed reads a constant (colours white, others 0 with w 1). Samplers read the texture
// stages 0, 1, ... in the order of the uniform list.
class GfxProgram {
public:
    virtual ~GfxProgram() = default;
    // Location of a uniform (or sampler) by exact name; -1 when the program has none.
    virtual int UniformLocation(const char* name) const = 0;
    // The program's active uniforms in the library's order (the device's own left out).
    virtual int UniformCount() const = 0;
    // Null for an index outside the list.
    virtual const GfxUniform* Uniform(int index) const = 0;
};

// Result of a texture lock: the pixels of the locked rectangle, rows Pitch bytes apart.
struct GfxLockedRect {
    int32_t Pitch = 0;
    void* Bits = nullptr;
};

class GfxDevice {
public:
    virtual ~GfxDevice() = default;

    // ---- Adapter and frame ------------------------------------------------------
    virtual const std::string& AdapterDescription() const = 0;  // the renderer string
    virtual const GfxCaps& Caps() const = 0;
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    // Shows the back buffer in the window (flipped so the top row is at the top). An off-screen
    // device shows it nowhere: the frame just ends.
    virtual bool Present() = 0;
    // Present, but the window may take the frame later: at the device's next draw, clear, copy
    // or read, or at FinishPresent, whichever comes first. A software renderer draws the frame
    // meanwhile while the caller goes on with other work.
    virtual bool PresentLater() = 0;
    // Puts the frame of the last PresentLater in the window now if it is not there yet.
    virtual void FinishPresent() = 0;
    // Asks that the back buffer live in the window's own back buffer, so that the present has
    // nothing to copy, whenever it has the window's size and no samples (checked again at each
    // BeginScene and resize; its pixels move with it), or no longer. Pixels drawn, cleared, copied
    // and read are the same either way, but for a game program's gl_FragCoord, which counts rows
    // from the window's bottom there. Answers whether the back buffer is in the window now.
    virtual bool KeepBackBufferInWindow(bool on) = 0;
    // Gives the back buffer a new size and sample count (0: not multisampled; its contents are
    // lost); the viewport and the render targets return to the back buffer, as a device reset
    // does. False, with the back buffer as it was, when the size or sample count is refused.
    virtual bool ResizeBackBuffer(uint32_t width, uint32_t height, uint32_t samples) = 0;
    bool ResizeBackBuffer(uint32_t width, uint32_t height) { return ResizeBackBuffer(width, height, 0); }
    // Whether render targets of the back buffer's format, with their depth-stencil buffers, can
    // be drawn with exactly this many samples a pixel.
    virtual bool SupportsSamples(uint32_t samples) const = 0;
    virtual void SetVSync(bool on) = 0;

    // ---- States -----------------------------------------------------------------
    // False for a state number outside the table. Unknown states inside it are kept
    // and reported back by GetRenderState but change nothing.
    virtual bool SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(uint32_t state) const = 0;
    virtual bool SetSamplerState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual uint32_t GetSamplerState(uint32_t stage, uint32_t state) const = 0;
    virtual bool SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual uint32_t GetTextureStageState(uint32_t stage, uint32_t state) const = 0;

    // ---- Transforms, viewport, lights ------------------------------------------
    virtual bool SetTransform(uint32_t which, const GfxMatrix& matrix) = 0;
    virtual bool GetTransform(uint32_t which, GfxMatrix* matrix) const = 0;
    // False when the rectangle does not lie inside the current render target.
    virtual bool SetViewport(const GfxViewport& viewport) = 0;
    virtual GfxViewport GetViewport() const = 0;
    virtual bool SetLight(uint32_t index, const GfxLight& light) = 0;
    virtual bool LightEnable(uint32_t index, bool on) = 0;
    virtual bool SetMaterial(const GfxMaterial& material) = 0;

    // ---- Textures ---------------------------------------------------------------
    // A texture as described. Null (and a log line naming the format and the device) when the
    // format, size or sample count is refused or the library fails. Formats: A8R8G8B8,
    // X8R8G8B8, A4R4G4B4, R16F, R32F; DXT1 to DXT5 (plain textures, where the library offers
    // them); D32 and D24S8 (plain textures of depth values, sampled as grey with alpha 1).
    virtual GfxTexture* CreateTexture(const GfxTextureDesc& desc) = 0;
    // A plain texture of one level or a render target that is not multisampled.
    GfxTexture* CreateTexture(uint32_t width, uint32_t height, uint32_t format, bool renderTarget) {
        GfxTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.renderTarget = renderTarget;
        return CreateTexture(desc);
    }
    virtual void DestroyTexture(GfxTexture* texture) = 0;
    // Locks a rectangle (null = the whole texture) of level 0 of a plain texture that is not
    // block-compressed. With discard the locked memory starts undefined instead of holding the
    // current pixels.
    virtual bool LockRect(GfxTexture* texture, GfxLockedRect* locked, const GfxRect* rect,
                          bool discard) = 0;
    virtual bool UnlockRect(GfxTexture* texture) = 0;
    // Writes rows of pixels (the texture's format, BGRA for A8R8G8B8) into a rectangle of level
    // 0. For a DXT format the rows are rows of 4 x 4 blocks and the rectangle starts on a block.
    virtual bool UpdateTexture(GfxTexture* texture, int32_t x, int32_t y, uint32_t width,
                               uint32_t height, const void* pixels, uint32_t pitch) = 0;
    // Fills a whole level of a plain texture from blue-green-red-alpha pixels of that level's
    // size, converting them to the texture's format (a DXT format is compressed here). Formats:
    // A8R8G8B8, X8R8G8B8 and DXT1 to DXT5.
    virtual bool LoadLevelFromPixels(GfxTexture* texture, uint32_t level, const void* pixels,
                                     uint32_t pitch) = 0;
    virtual bool SetTexture(uint32_t stage, GfxTexture* texture) = 0;
    virtual GfxTexture* GetTexture(uint32_t stage) const = 0;

    // ---- Render targets ---------------------------------------------------------
    virtual GfxTexture* BackBuffer() = 0;
    // Binds a render target to a slot (null unbinds slots 1 to 3; slot 0 needs a
    // target). Setting slot 0 resets the viewport to the whole target, as Direct3D does.
    virtual bool SetRenderTarget(uint32_t slot, GfxTexture* target) = 0;
    virtual GfxTexture* GetRenderTarget(uint32_t slot) const = 0;
    // The depth-stencil buffer of a render target (or the back buffer); null for none.
    virtual bool SetDepthStencil(GfxTexture* owner) = 0;
    virtual GfxTexture* GetDepthStencil() const = 0;

    // ---- Drawing ----------------------------------------------------------------
    virtual bool SetFVF(uint32_t fvf) = 0;
    virtual bool SetVertexDeclaration(const GfxVertexElement* elements, int count,
                                      uint32_t stride) = 0;
    // Draws primitiveCount primitives from vertex memory (stride bytes per vertex;
    // 0 takes the layout's stride). Counts one draw call when something is drawn. The
    // vertices are taken at the call; a small draw may wait and go to the library together
    // with the draws after it that share its states, each drawn as it would be alone, before
    // any call that could change or read what it draws.
    virtual bool DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) = 0;
    // Clears the viewport rectangle of the bound targets. Neither the colour write
    // mask nor the depth write state limit a clear.
    virtual bool Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
    virtual uint64_t DrawCallCount() const = 0;
    virtual void ResetDrawCallCount() = 0;
    // The code of the last failure written to the log (for the caller's own message).
    virtual uint32_t LastErrorCode() const = 0;

    // ---- Programs ---------------------------------------------------------------
    // Compiles and links a program; null with the compiler's text in *errors.
    virtual GfxProgram* CreateProgram(const char* vertexSource, const char* fragmentSource,
                                      std::string* errors) = 0;
    virtual void DestroyProgram(GfxProgram* program) = 0;
    // Null returns to the built-in fixed-function emulation.
    virtual bool SetProgram(GfxProgram* program) = 0;
    virtual GfxProgram* GetProgram() const = 0;
    // Uniform writes act on the current program; false without one or with location -1.
    virtual bool SetUniformFloats(int location, int components, int count, const float* values) = 0;
    virtual bool SetUniformInts(int location, int components, int count, const int32_t* values) = 0;
    // Matrices as the graphics code stores them (row vectors, row after row).
    virtual bool SetUniformMatrices(int location, int count, const float* values) = 0;

    // A game's shader pair. A source without a #version line is GLSL ES 1.00 and is
    // compiled as GLSL 3.30 core; the vertex stage's gl_Position is taken as Direct3D's
    // clip position and moved onto the device's pixel grid as the fixed function does.
    // Null on failure, with the compiler's text and whether the fragment stage failed (a
    // failed link counts as the fragment stage's).
    virtual GfxProgram* CreateGameProgram(const char* vertexSource, const char* fragmentSource,
                                          std::string* errors, bool* fragmentStage) = 0;
    // Writes registers [first, first + count) of uniform `index` of the current program,
    // four values a register of which the uniform keeps its components; registers past
    // the uniform's end are left alone. Values are converted to the uniform's type.
    // False without a current program, for a sampler or a register outside the uniform.
    virtual bool SetUniformRegisters(int index, int first, int count, const float* values) = 0;
    virtual bool SetUniformRegistersInt(int index, int first, int count, const int32_t* values) = 0;

    // ---- Pixels -----------------------------------------------------------------
    // Reads a rectangle of a render target (or a plain texture, a block-compressed one
    // decoded) as blue-green-red-alpha bytes, top row first, rows `pitch` bytes apart.
    // False when the rectangle is not inside the source.
    virtual bool ReadPixels(GfxTexture* source, int32_t x, int32_t y, uint32_t width,
                            uint32_t height, void* out, uint32_t pitch) = 0;
    // Copies (and scales) a rectangle of one target or texture onto another. Null
    // rectangles mean the whole surface.
    virtual bool StretchRect(GfxTexture* source, const GfxRect* sourceRect, GfxTexture* dest,
                             const GfxRect* destRect, bool linear) = 0;
};

// Sets the window attributes the device needs; call before the window is created.
void GfxDevice_PrepareWindowAttributes();

// Creates the device on a window made for OpenGL (OSWindowDesc::opengl), or, with a null window,
// an off-screen device that needs no display (nothing to present in, its back buffer never in a
// window; drawing, targets, programs and read-back as on a window), with a back buffer of the
// given size. Null (and a log line) on failure.
std::unique_ptr<GfxDevice> GfxDevice_Create(OSWindowHandle* window, uint32_t backBufferWidth,
                                            uint32_t backBufferHeight);
