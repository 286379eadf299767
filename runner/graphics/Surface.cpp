/*
 * Keeps a map from surface ids to records that each hold a texture index, and binds, draws,
 * resizes and frees surfaces through it. Binding slot 0 or the back buffer pushes the port, view
 * and bound ids on a frame stack that moves in step with the device's target stack;
 * Surface_ResetTarget pops both. Other slots are bound without a push and come back with the next
 * popped frame. Draws look up the record, pick a readable texture through DrawSource and hand it
 * to an optional service callback. Work that changes targets or frees textures flushes the vertex
 * batch first.
 */
#include "graphics/Surface.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/CHash.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/ReadBack.h"
#include "graphics/SurfaceTargets.h"
#include "graphics/VertexBatch.h"
#include "sprites/Bitmap.h"

// While this names a surface, the size getters answer from the two globals below and not from its
// record, so whatever changes that surface's size must update both.
int32_t g_ApplicationSurface = kNoApplicationSurface;
int32_t g_ApplicationSurfaceWidth = 0;
int32_t g_ApplicationSurfaceHeight = 0;

namespace {
namespace KW_LOCAL {

constexpr float kDegreesToRadians = 0.017453292f;

// One saved slot-0 frame: port x, y, w, h; view x, y, w, h, angle (float bits); the
// script-orthographic flag; the bound surface ids of slots 0-3.
constexpr int32_t kFrameWords = 14;
// Room for 36 frames of 14 words, 504 in all.
constexpr int32_t kFrameStackWords = 512;
// A push is allowed while the top is at most this. After 35 frames the top is 490 and one more
// fits; at 504 the next is refused before it could write past the array.
constexpr int32_t kFrameTopLimit = 496;

// Created on first use, so it does not depend on the order in which statics are constructed. The
// records are allocated in Surface_Create and deleted through the map.
CHash<SurfaceRecord>& Map() {
    static CHash<SurfaceRecord> map(128);
    return map;
}

// The next id to try. It only moves up until Surface_ResetGlobals, so the id of a freed surface is
// not handed out again straight away.
int32_t s_NextId = 0;
// The surface id last bound to each slot, -1 for none.
std::array<int32_t, kTargetSlots> s_BoundIds = {-1, -1, -1, -1};
std::array<int32_t, kFrameStackWords> s_FrameWords = {};
// Counts words, not frames: it is the index where the next frame starts and a multiple of
// kFrameWords.
int32_t s_FrameTop = 0;

// The last view set through the surfaces, used when no view getter is installed.
struct ViewRect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f, angle = 0.0f;
};
ViewRect s_LastView;

// A negative index and an absent service both give null, so callers have a single failure to test
// for.
GRTexture* TextureRecord(int32_t index) {
    if (index < 0 || Surface_Services().textureGetRecord == nullptr) return nullptr;
    return Surface_Services().textureGetRecord(index);
}

void FreeTexture(int32_t index) {
    if (index >= 0 && Surface_Services().textureFree != nullptr) Surface_Services().textureFree(index);
}

// Starts from the last view set here, which is what remains when there is no getter to overwrite
// it.
ViewRect CurrentView() {
    ViewRect v = s_LastView;
    if (Surface_Services().getView != nullptr) Surface_Services().getView(&v.x, &v.y, &v.w, &v.h, &v.angle);
    return v;
}

// The view is remembered even when a setter is installed, since CurrentView falls back on it
// independently of the setter.
void SetView(const ViewRect& v) {
    s_LastView = v;
    if (Graphics_Services().setView != nullptr) Graphics_Services().setView(v.x, v.y, v.w, v.h, v.angle);
}

void MarkVisibleRegionDirty() {
    if (Surface_Services().markVisibleRegionDirty != nullptr) Surface_Services().markVisibleRegionDirty();
}

// Must run before the port, the view or the bound ids change, because it saves them as they are
// now. It does no bounds check: callers compare s_FrameTop with kFrameTopLimit first.
void PushFrame() {
    const ViewRect v = CurrentView();
    const bool ortho = Surface_Services().getScriptOrtho != nullptr && Surface_Services().getScriptOrtho();
    // The word order is a contract with Surface_ResetTarget, which reads the frame back by index.
    // Floats are stored as their bits and so return exactly.
    const int32_t frame[kFrameWords] = {g_Display.portX,
                                        g_Display.portY,
                                        g_Display.portWidth,
                                        g_Display.portHeight,
                                        std::bit_cast<int32_t>(v.x),
                                        std::bit_cast<int32_t>(v.y),
                                        std::bit_cast<int32_t>(v.w),
                                        std::bit_cast<int32_t>(v.h),
                                        std::bit_cast<int32_t>(v.angle),
                                        ortho ? 1 : 0,
                                        s_BoundIds[0],
                                        s_BoundIds[1],
                                        s_BoundIds[2],
                                        s_BoundIds[3]};
    std::memcpy(&s_FrameWords[static_cast<size_t>(s_FrameTop)], frame, sizeof(frame));
    s_FrameTop += kFrameWords;
}

// Takes the last frame off the stack into `frame`.
void PopFrame(int32_t* frame) {
    // The caller makes sure that at least one whole frame is on the stack.
    s_FrameTop -= kFrameWords;
    std::memcpy(frame, &s_FrameWords[static_cast<size_t>(s_FrameTop)], sizeof(int32_t) * kFrameWords);
}

// The texture a surface is drawn from: its own, or, while the surface is a render target
// being drawn into, a copy of it (a texture cannot be read while it is being written).
class DrawSource {
public:
    // Starts with the surface's own texture and switches to the copy only after every step has
    // succeeded; any early return leaves the original in use.
    explicit DrawSource(const SurfaceRecord* surface) : m_Index(surface->texture) {
        GRTexture* record = TextureRecord(surface->texture);
        if (record == nullptr || !GR_D3D_IsBoundTarget(record) || record->m_pSurface == nullptr) return;
        if (g_pGfxDevice == nullptr || Surface_Services().textureCreateBlank == nullptr) return;
        // Draws still in the batch may be aimed at this surface and must reach it before its
        // pixels are copied.
        GraphicsFlush();
        const int32_t copy = Surface_Services().textureCreateBlank(record->Width(), record->Height(), true);
        GRTexture* copyRecord = TextureRecord(copy);
        // A new slot may not have a device texture yet, and the copy needs one as its destination.
        if (copyRecord != nullptr && copyRecord->m_pSurface == nullptr) GR_D3D_EnsureTexture(copyRecord);
        if (copyRecord == nullptr || copyRecord->m_pSurface == nullptr ||
            !g_pGfxDevice->StretchRect(record->m_pSurface, nullptr, copyRecord->m_pSurface, nullptr, false)) {
            // m_Copy is still -1 here, so the destructor will not free the slot a second time.
            FreeTexture(copy);
            return;
        }
        m_Copy = copy;
        m_Index = copy;
    }
    // The draw that used the copy may still be in the batch, so it is flushed before the texture
    // goes. The object must therefore outlive the draw call it feeds.
    ~DrawSource() {
        if (m_Copy >= 0) {
            GraphicsFlush();
            FreeTexture(m_Copy);
        }
    }
    DrawSource(const DrawSource&) = delete;
    DrawSource& operator=(const DrawSource&) = delete;
    int32_t Index() const { return m_Index; }

private:
    int32_t m_Index;
    int32_t m_Copy = -1;
};

// Clears a new surface's pixels to transparent black (a new device texture's contents are
// undefined). Rows go up in bands of at most 1 MiB of zeros.
void ClearToTransparent(GRTexture* record) {
    if (record == nullptr || record->m_pSurface == nullptr || g_pGfxDevice == nullptr) return;
    const uint32_t width = record->m_pSurface->Width(), height = record->m_pSurface->Height();
    if (width == 0 || height == 0) return;
    const size_t pitch = static_cast<size_t>(width) * 4;
    // A width of 1024 has a pitch of 4096 bytes and so 256 rows per band. The lower bound of 1
    // covers rows longer than 1 MiB, where the division gives 0 and the loop would not advance.
    const uint32_t band = static_cast<uint32_t>(std::clamp<size_t>((size_t{1} << 20) / pitch, 1, height));
    void* zeros = MEM_ALLOC(pitch * band);
    for (uint32_t y = 0; y < height; y += band) {
        // The last band is cut to what is left: a height of 600 with bands of 256 uploads 256, 256
        // and 88 rows.
        const uint32_t rows = std::min(band, height - y);
        g_pGfxDevice->UpdateTexture(record->m_pSurface, 0, static_cast<int32_t>(y), width, rows, zeros,
                                    static_cast<uint32_t>(pitch));
    }
    MEM_FREE(zeros);
}

}  // namespace KW_LOCAL
}  // namespace

// One table shared by the whole program. Entries may be null, and the code here tests each before
// calling it.
SurfaceServices& Surface_Services() {
    static SurfaceServices services;
    return services;
}

// Gives the graphics layer its way back into surfaces and render targets through function
// pointers.
void Surface_InstallGraphicsServices() {
    GraphicsServices& s = Graphics_Services();
    s.surfaceFreeAll = Surface_FreeAll;
    s.renderTargetPopAll = GR_D3D_PopAllTargets;
    s.renderTargetUnwind = GR_D3D_UnwindTargets;
    s.renderTargetForget = GR_D3D_ForgetTarget;
}

// Drops the records only. Textures, bound ids and the frame stack are left as they are, unlike in
// Surface_FreeAll, which goes through Surface_Remove for each surface.
void Surface_DeleteAllRecords() { KW_LOCAL::Map().Clear(HASH_DELETE_VALUE); }

// Puts this module's own variables back to their starting values and numbers surfaces from 0
// again. It neither frees textures nor pops device targets.
void Surface_ResetGlobals() {
    using namespace KW_LOCAL;
    Map().Clear(HASH_DELETE_VALUE);
    s_NextId = 0;
    s_BoundIds = {-1, -1, -1, -1};
    s_FrameWords = {};
    s_FrameTop = 0;
    s_LastView = ViewRect{};
    g_ApplicationSurface = kNoApplicationSurface;
    g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 0;
}

// ---- Surfaces ---------------------------------------------------------------------------------

int32_t Surface_Create(int32_t width, int32_t height, int32_t id) {
    using namespace KW_LOCAL;
    // Stays null when a new record is wanted, which is how the code below tells creating from
    // refilling.
    SurfaceRecord* surface = nullptr;
    if (id < 0) {
        while (Map().Find(s_NextId) != nullptr) ++s_NextId;
    } else {
        // A non-negative id must already have a record. This path gives that record a new texture
        // and size; it does not create a surface under a chosen id.
        surface = Surface_Get(id);
        if (surface == nullptr) return -1;
    }
    // The texture comes first, so that a failure leaves neither a texture slot nor a record.
    const int32_t texture = Surface_Services().textureCreateBlank != nullptr
                                ? Surface_Services().textureCreateBlank(width, height, true)
                                : -1;
    GRTexture* record = TextureRecord(texture);
    if (record == nullptr) {
        // A slot may have been handed out without a usable record, so it is given back;
        // FreeTexture ignores -1.
        FreeTexture(texture);
        return -1;
    }
    // A surface is made at once even when textures are made on demand, so that it can be
    // cleared: a new device texture's contents are undefined.
    if (g_CreateTexturesOnDemand && record->m_pSurface == nullptr && g_pGfxDevice != nullptr) {
        GR_D3D_EnsureTexture(record);
    }
    ClearToTransparent(record);
    if (surface == nullptr) {
        // The search above left s_NextId on an unused id. Texture and size are placeholders,
        // filled in below for both paths.
        surface = new SurfaceRecord{s_NextId, -1, 0, 0};
        ++s_NextId;
        Map().Insert(surface->id, surface);
    } else if (surface->texture >= 0 && surface->texture != texture) {
        // The old texture goes only now that its replacement exists. The comparison keeps the new
        // one from being freed should both have the same index.
        FreeTexture(surface->texture);
    }
    surface->texture = texture;
    surface->width = width;
    surface->height = height;
    // Keeps the separate size of the application surface in step with its record.
    if (surface->id == g_ApplicationSurface) {
        g_ApplicationSurfaceWidth = width;
        g_ApplicationSurfaceHeight = height;
    }
    return surface->id;
}

SurfaceRecord* Surface_Get(int32_t id) { return KW_LOCAL::Map().Find(id); }

bool Surface_Exists(int32_t id) { return Surface_Get(id) != nullptr; }

int32_t Surface_GetWidth(int32_t id) {
    // Answered without looking at the record. After a failed resize this gives 1, while the record
    // itself says 0.
    if (id == g_ApplicationSurface && g_ApplicationSurface != kNoApplicationSurface) return g_ApplicationSurfaceWidth;
    const SurfaceRecord* surface = Surface_Get(id);
    return surface != nullptr ? surface->width : -1;
}

int32_t Surface_GetHeight(int32_t id) {
    if (id == g_ApplicationSurface && g_ApplicationSurface != kNoApplicationSurface) return g_ApplicationSurfaceHeight;
    const SurfaceRecord* surface = Surface_Get(id);
    return surface != nullptr ? surface->height : -1;
}

// The -1 for an unknown id can be passed on as it is: TextureRecord and FreeTexture both accept
// negative indices.
int32_t Surface_GetTexture(int32_t id) {
    const SurfaceRecord* surface = Surface_Get(id);
    return surface != nullptr ? surface->texture : -1;
}

GRTexture* Surface_GetRecord(int32_t id) {
    const SurfaceRecord* surface = Surface_Get(id);
    return surface != nullptr ? KW_LOCAL::TextureRecord(surface->texture) : nullptr;
}

int32_t Surface_Count() { return KW_LOCAL::Map().Count(); }

// The ids are copied out, so a caller can free surfaces while going through the list without
// upsetting a map iterator.
std::vector<int32_t> Surface_Ids() {
    using namespace KW_LOCAL;
    std::vector<int32_t> ids;
    for (CHashIterator<SurfaceRecord> it = CHash_Begin(&Map()); it.Current(); it.Next()) ids.push_back(it.Current()->id);
    return ids;
}

// Releases the texture but leaves the record in the map, which still owns the returned pointer.
// Surface_Free then deletes the record, and Surface_Resize fills it again.
SurfaceRecord* Surface_Remove(int32_t id) {
    using namespace KW_LOCAL;
    SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr) return nullptr;
    // A bound surface is taken off the target stack before its texture is freed. This pops a
    // single frame, and the ids it restores may name the same surface again, hence the loop below.
    if (std::find(s_BoundIds.begin(), s_BoundIds.end(), id) != s_BoundIds.end()) Surface_ResetTarget();
    // A slot still naming the surface no longer has it.
    for (int32_t& bound : s_BoundIds) {
        if (bound == id) bound = -1;
    }
    FreeTexture(surface->texture);
    surface->texture = -1;
    return surface;
}

// The application surface is refused unless forced. False is also the answer for an unknown id.
bool Surface_Free(int32_t id, bool force) {
    if (!force && id == g_ApplicationSurface) return false;
    // Queued draws may still use the texture that is about to be freed.
    GraphicsFlush();
    if (Surface_Remove(id) == nullptr) return false;
    KW_LOCAL::Map().Remove(id, HASH_DELETE_VALUE);
    return true;
}

// The id and the record survive a resize. If the new texture cannot be made, the surface still
// exists, but with texture -1 and size 0, and the result is false.
bool Surface_Resize(int32_t id, int32_t width, int32_t height) {
    GraphicsFlush();
    SurfaceRecord* surface = Surface_Remove(id);
    if (surface == nullptr) return false;
    surface->texture = -1;
    surface->width = surface->height = 0;
    // Stays at 1 by 1 if the create below fails; otherwise Surface_Create overwrites it with the
    // new size.
    if (id == g_ApplicationSurface) g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 1;
    return Surface_Create(width, height, id) >= 0;
}

void Surface_FreeAll() {
    using namespace KW_LOCAL;
    CHashIterator<SurfaceRecord> it = CHash_Begin(&Map());
    for (SurfaceRecord* surface = it.Current(); surface != nullptr; surface = it.Next()) {
        // Safe to do during the walk only because Surface_Remove leaves the record in the map; the
        // records are deleted together afterwards.
        Surface_Remove(surface->id);
    }
    Map().Clear(HASH_DELETE_VALUE);
    // With no application surface named, the size getters stop using the two size globals, so
    // those need no reset.
    g_ApplicationSurface = kNoApplicationSurface;
}

// ---- Targets ------------------------------------------------------------------------------------

int32_t Surface_BoundId(int32_t slot) {
    return slot >= 0 && slot < kTargetSlots ? KW_LOCAL::s_BoundIds[static_cast<size_t>(slot)] : -1;
}

int32_t GR_TargetSurface() { return KW_LOCAL::s_BoundIds[0]; }

// Converts words to frames: a top of 28 means 2 saved frames.
int32_t Surface_FrameDepth() { return KW_LOCAL::s_FrameTop / KW_LOCAL::kFrameWords; }

// Slot 0 saves the current state and switches port and view to the surface; slots 1 and up only
// bind a texture. Each successful call for slot 0 needs one Surface_ResetTarget to undo it.
bool Surface_SetTarget(int32_t slot, int32_t id) {
    using namespace KW_LOCAL;
    if (slot < 0 || slot >= kTargetSlots || g_pGfxDevice == nullptr) return false;
    GraphicsFlush();
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr) return false;
    GRTexture* record = TextureRecord(surface->texture);
    // Checked before anything is changed, so these refusals leave no trace beyond the flush.
    if (record == nullptr || s_FrameTop > kFrameTopLimit) return false;

    // No frame is pushed here. A frame holds the ids of all four slots, so these bindings are
    // recorded by the next slot-0 push and replaced by the next pop.
    if (slot != 0) {
        if (!GR_D3D_SetRenderTarget(slot, record)) return false;
        s_BoundIds[static_cast<size_t>(slot)] = id;
        return true;
    }

    PushFrame();
    // The two stacks must stay equally deep. If the device side refuses, dropping the frame is
    // enough, because port, view and ids have not been touched yet.
    if (!GR_D3D_PushTargets()) {
        s_FrameTop -= kFrameWords;
        ReportRuntimeError(kSurfaceStackFull, false);
        return false;
    }
    // Bound after the push, so that the previous targets are already saved and can be put back.
    if (!GR_D3D_SetRenderTarget(0, record)) {
        // A refused bind leaves the stacks as they were.
        GR_D3D_PopTargets();
        s_FrameTop -= kFrameWords;
        return false;
    }
    // The port and view cover the whole surface: 320 by 240 gives a port of 0, 0, 320, 240 and an
    // unrotated view of the same size. The former values wait in the frame.
    GR_SetPort(0, 0, surface->width, surface->height);
    SetView(ViewRect{0.0f, 0.0f, static_cast<float>(surface->width), static_cast<float>(surface->height), 0.0f});
    s_BoundIds[0] = id;
    MarkVisibleRegionDirty();
    return true;
}

// Pushes a frame just as slot 0 does, so it too is undone by Surface_ResetTarget and counts
// towards the same depth limit.
bool Surface_SetBackBufferTarget() {
    using namespace KW_LOCAL;
    if (g_pGfxDevice == nullptr || s_FrameTop > kFrameTopLimit) return false;
    GraphicsFlush();
    PushFrame();
    if (!GR_D3D_PushTargets()) {
        s_FrameTop -= kFrameWords;
        ReportRuntimeError(kSurfaceStackFull, false);
        return false;
    }
    GR_SetPort(0, 0, g_Display.backBufferWidth, g_Display.backBufferHeight);
    SetView(ViewRect{0.0f, 0.0f, static_cast<float>(g_Display.backBufferWidth),
                     static_cast<float>(g_Display.backBufferHeight), 0.0f});
    MarkVisibleRegionDirty();
    return true;
}

bool Surface_ResetTarget() {
    using namespace KW_LOCAL;
    if (g_pGfxDevice == nullptr) return false;
    GraphicsFlush();
    // The device stack goes first. If it has nothing to pop, the frame stack is left alone and the
    // call fails.
    if (!GR_D3D_PopTargets()) return false;
    // The device had a level without a matching frame. There is no port or view to restore, so
    // slot 0 is marked unbound and the caller gets false even though the device targets were
    // popped.
    if (s_FrameTop < kFrameWords) {
        s_FrameTop = 0;
        s_BoundIds[0] = -1;
        return false;
    }
    int32_t frame[kFrameWords];
    PopFrame(frame);
    // Words 10 to 13 hold the ids, so all four slots return to what they were when the frame was
    // pushed.
    for (size_t i = 0; i < s_BoundIds.size(); ++i) s_BoundIds[i] = frame[10 + i];
    if (Surface_Services().setScriptOrtho != nullptr) Surface_Services().setScriptOrtho(frame[9] != 0);
    // Inside the GUI the setGUI service is used in place of the saved port and view, which are
    // dropped with the frame.
    if (Surface_Services().inGUI != nullptr && Surface_Services().inGUI()) {
        if (Surface_Services().setGUI != nullptr) Surface_Services().setGUI();
    } else {
        GR_SetPort(frame[0], frame[1], frame[2], frame[3]);
        // Words 4 to 8 are float bits in the order PushFrame stored them: x, y, width, height,
        // angle.
        SetView(ViewRect{std::bit_cast<float>(frame[4]), std::bit_cast<float>(frame[5]), std::bit_cast<float>(frame[6]),
                         std::bit_cast<float>(frame[7]), std::bit_cast<float>(frame[8])});
    }
    MarkVisibleRegionDirty();
    return true;
}

// Only reports leftover frames; it does not pop them.
bool Surface_CheckStackBalanced() {
    if (KW_LOCAL::s_FrameTop == 0) return true;
    ReportRuntimeError(kSurfaceStackUnbalanced, false);
    return false;
}

// ---- Draws ---------------------------------------------------------------------------------------

bool Surface_Draw(int32_t id, float x, float y) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr || Surface_Services().textureDraw == nullptr) return false;
    // Built after the checks, so a refused draw makes no copy. The draw in the return statement
    // runs before the destructor, whose flush then still has the copy available.
    KW_LOCAL::DrawSource source(surface);
    return Surface_Services().textureDraw(source.Index(), x, y);
}

bool Surface_DrawExt(int32_t id, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                     double alpha) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr || Surface_Services().textureDrawExt == nullptr) return false;
    KW_LOCAL::DrawSource source(surface);
    // Angles come in as degrees and leave as radians: 90 becomes about 1.5708.
    return Surface_Services().textureDrawExt(source.Index(), 0.0f, 0.0f, x, y, xScale, yScale,
                                             angle * KW_LOCAL::kDegreesToRadians, colour, alpha);
}

bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, double alpha) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr || Surface_Services().textureDrawExt == nullptr) return false;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    // The surface's own size is tested because it is the divisor below; after a failed resize it
    // is 0.
    if (!(width > 0.0f) || !(height > 0.0f) || surface->width <= 0 || surface->height <= 0) return false;
    KW_LOCAL::DrawSource source(surface);
    // The size wanted becomes a scale: a surface 200 wide drawn at width 50 gets 0.25.
    return Surface_Services().textureDrawExt(source.Index(), 0.0f, 0.0f, x, y,
                                             width / static_cast<float>(surface->width),
                                             height / static_cast<float>(surface->height), 0.0f, colour, alpha);
}

bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                      float yScale, uint32_t colour, double alpha) {
    const SurfaceRecord* surface = Surface_Get(id);
    // Unlike the other draws here, which just return false, this one also reports a runtime error
    // for a missing surface.
    if (surface == nullptr) {
        ReportRuntimeError(kSurfaceMissing, false);
        return false;
    }
    if (Surface_Services().textureDrawPart == nullptr) return false;
    KW_LOCAL::DrawSource source(surface);
    return Surface_Services().textureDrawPart(source.Index(), left, top, width, height, x, y, xScale, yScale, 0.0f,
                                              colour, alpha);
}

bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         double alpha) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr || Surface_Services().textureDrawGeneral == nullptr) return false;
    KW_LOCAL::DrawSource source(surface);
    // The angle is converted to radians as in Surface_DrawExt; the four colours are passed on in
    // the order given.
    return Surface_Services().textureDrawGeneral(source.Index(), left, top, width, height, x, y, xScale, yScale,
                                                 angle * KW_LOCAL::kDegreesToRadians, c1, c2, c3, c4, alpha);
}

bool Surface_DrawTiled(int32_t id, float x, float y, float xScale, float yScale, bool horizontal, bool vertical,
                       float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                       double alpha) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr || Surface_Services().textureDrawTiled == nullptr) return false;
    KW_LOCAL::DrawSource source(surface);
    // The tiling flags and the region go through unchanged; repeating the texture is the
    // callback's work.
    return Surface_Services().textureDrawTiled(source.Index(), 0.0f, 0.0f, x, y, xScale, yScale, horizontal,
                                               vertical, regionLeft, regionTop, regionWidth, regionHeight, colour,
                                               alpha);
}

IBitmap* Surface_ToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (g_pGfxDevice == nullptr) return nullptr;
    // Brings draws still in the batch into the surface before its pixels are read.
    GraphicsFlush();
    GRTexture* record = Surface_GetRecord(id);
    if (record == nullptr || Surface_Services().newBitmap == nullptr) return nullptr;
    // The same width and height must go to both calls, since the second needs them to interpret
    // the block read by the first.
    return ReadBack_BlockToBitmap(GR_TextureReadPixels(record, x, y, width, height), width, height);
}
