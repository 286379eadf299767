/*
 * Gives the graphics tests their common ground: a hidden window shared by the whole process, fresh
 * globals, a captured log, a device and ways to draw and read pixels. A test runs SetUp, then
 * Start, draws, and reads through Pixel or ReadBackBuffer, which flush the pending vertices first.
 * TearDown undoes this, shutting the device down before the globals are cleared.
 */
#include "GraphicsFixture.h"

#include <cstdlib>
#include <cstring>

#include "graphics/GRTexture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/window/OSWindow.h"

// Redirects the global console to this object and remembers the old one, so nested captures must
// be destroyed in reverse order.
CapturedLog::CapturedLog() : m_Previous(g_pMainConsole) { g_pMainConsole = &m_Console; }

CapturedLog::~CapturedLog() { g_pMainConsole = m_Previous; }

std::string CapturedLog::Text() const { return m_Console.Text() != nullptr ? m_Console.Text() : ""; }

void CapturedLog::Clear() { m_Console.Clear(); }

OSWindowHandle* TestWindow() {
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated for later tests; they get the
        // same null handle, and SetUp reports it.
        tried = true;
        Dialogs_Set(Dialogs_CreateHeadless());
        if (OSWindow_InitVideo()) {
            // Must precede OSWindow_Create, because the OpenGL attributes are taken when the
            // window is made.
            GfxDevice_PrepareWindowAttributes();
            OSWindowDesc desc;
            desc.width = 64;
            desc.height = 48;
            desc.caption = "graphics tests";
            desc.opengl = true;
            desc.hidden = true;
            OSWindow_Create(desc);
        }
    }
    return OSWindow_GetHandle();
}

void ResetGraphicsGlobals() {
    g_Display = DisplayState{};
    g_OptionSoftware = g_OptionIntel = g_OptionVanillaGfx = false;
    g_SharedWindowFocus = true;
    g_SharedFullscreen = false;
    g_CreateTexturesOnDemand = false;
    g_CompressTextures = false;
    g_DrawState = DrawingState{};
    g_Projection = ProjectionState{};
    g_VertexPool = VertexPoolState{};
    g_Batch = VertexBatchState{};
    Graphics_Services() = GraphicsServices{};
}

void GraphicsTest::SetUp() {
    ASSERT_NE(TestWindow(), nullptr) << "no display for the graphics tests";
    OSWindow_SetFullscreen(false);
    OSWindow_SetSize(kWidth, kHeight);
    m_Log = new CapturedLog();
    ResetGraphicsGlobals();
    Graphics_SetVertexBufferMethod(0);
    // KW_TEST_BACK_BUFFER_IN_WINDOW=1: the same tests with the device's back buffer in the window.
    const char* mode = std::getenv("KW_TEST_BACK_BUFFER_IN_WINDOW");
    // Comes after ResetGraphicsGlobals, which would overwrite it along with the rest of g_Display.
    g_Display.backBufferInWindow = mode != nullptr && std::strcmp(mode, "1") == 0;
}

void GraphicsTest::TearDown() {
    GR_Shutdown();
    Graphics_SetVertexBufferMethod(0);
    ResetGraphicsGlobals();
    // Deleted last, so messages from the shutdown still go to the captured log.
    delete m_Log;
    m_Log = nullptr;
}

void GraphicsTest::Start(uint32_t optionFlags) {
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(GR_D3D_Init(TestWindow(), kWidth, kHeight, optionFlags));
    ASSERT_NE(g_pGfxDevice, nullptr);
    Use2DTransforms();
}

void GraphicsTest::Use2DTransforms() {
    const float w = static_cast<float>(g_Display.backBufferWidth), h = static_cast<float>(g_Display.backBufferHeight);
    GfxMatrix view = GfxMatrix_Identity();
    // Maps back buffer pixels to clip space with y downwards. For a width of 64, x = 0 becomes -32
    // in the view and -32 * 2 / 64 = -1 after scaling; the extra -1 / 64 moves it by half a pixel.
    // Depth 0 becomes 16000 and then (16000 - 1) / 31999, the middle of the range.
    view.m[3][0] = -w / 2.0f;
    view.m[3][1] = -h / 2.0f;
    view.m[3][2] = 16000.0f;
    GfxMatrix projection{};
    projection.m[0][0] = 2.0f / w;
    projection.m[1][1] = -2.0f / h;
    projection.m[2][2] = 1.0f / 31999.0f;
    projection.m[3][2] = 1.0f / -31999.0f;
    projection.m[3][3] = 1.0f;
    projection.m[3][0] = -1.0f / w;
    projection.m[3][1] = 1.0f / h;
    g_pGfxDevice->SetTransform(GFX_TS_WORLD, GfxMatrix_Identity());
    g_pGfxDevice->SetTransform(GFX_TS_VIEW, view);
    g_pGfxDevice->SetTransform(GFX_TS_PROJECTION, projection);
}

std::vector<uint32_t> GraphicsTest::ReadBackBuffer() {
    GraphicsFlush();
    GfxTexture* back = g_pGfxDevice->BackBuffer();
    // Filled with a marker, so pixels that were not read stand out from drawn ones.
    std::vector<uint32_t> pixels(static_cast<size_t>(back->Width()) * back->Height(), 0xDEADBEEF);
    EXPECT_TRUE(g_pGfxDevice->ReadPixels(back, 0, 0, back->Width(), back->Height(), pixels.data(), back->Width() * 4));
    return pixels;
}

uint32_t GraphicsTest::Pixel(int32_t x, int32_t y) {
    GraphicsFlush();
    uint32_t pixel = 0xDEADBEEF;
    EXPECT_TRUE(g_pGfxDevice->ReadPixels(g_pGfxDevice->BackBuffer(), x, y, 1, 1, &pixel, 4));
    return pixel;
}

void GraphicsTest::BatchRect(float x1, float y1, float x2, float y2, uint32_t colour, float z) {
    // Writes straight into the batch; nothing is drawn until a flush.
    auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 6));
    ASSERT_NE(v, nullptr);
    // Two triangles sharing a diagonal, both clockwise on the screen while x1 < x2 and y1 < y2;
    // exchanging one pair reverses them.
    v[0] = {x1, y1, z, colour};
    v[1] = {x2, y1, z, colour};
    v[2] = {x2, y2, z, colour};
    v[3] = {x2, y2, z, colour};
    v[4] = {x1, y2, z, colour};
    v[5] = {x1, y1, z, colour};
}
