/*
 * Builds the state that the surface tests share and moves pixels between them and the device.
 * SetUp points the save area into a temporary folder, routes run-time errors into a list, resets
 * the surface and view globals, installs the services and only then starts the graphics and opens
 * a frame; TearDown undoes this. The pixel helpers go through the surface's texture record to its
 * device texture, while ClearSurface goes through the target calls.
 */
#include "SurfaceFixture.h"

#include <cstdlib>
#include <filesystem>

#include "graphics/DrawTPE.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/Texture.h"
#include "graphics/View.h"
#include "storage/LoadSave.h"
#include "core/RuntimeError.h"

// The list outlives each test, so SetUp has to clear it.
std::vector<std::string>& SurfaceErrors() {
    static std::vector<std::string> errors;
    return errors;
}

namespace {
namespace KW_LOCAL {

void CaptureError(const char* message, bool) { SurfaceErrors().push_back(message); }

}  // namespace KW_LOCAL
}  // namespace

void SurfaceTest::SetUp() {
    GraphicsTest::SetUp();
    // A failed ASSERT only leaves the function it is in, so the failure must be looked for here
    // before going on.
    if (HasFatalFailure()) return;
    setenv("XDG_DATA_HOME", m_Root.Path("data").c_str(), 1);
    LoadSave_SetGameName("SurfaceTest");
    LoadSave_SetRoaming(false);
    LoadSave_ResetAreas();

    SurfaceErrors().clear();
    m_PreviousReporter = Runtime_SetErrorReporter(KW_LOCAL::CaptureError);
    Surface_ResetGlobals();
    View_Reset();
    Graphics_InstallServices();
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Start_Frame());
}

void SurfaceTest::TearDown() {
    // A test may have shut the graphics down itself, and then there is no frame to end.
    if (g_pGfxDevice != nullptr) End_Frame(false);
    GraphicsTest::TearDown();
    Surface_Services() = SurfaceServices{};
    Surface_ResetGlobals();
    Runtime_SetErrorReporter(m_PreviousReporter);
    unsetenv("XDG_DATA_HOME");
    LoadSave_ResetAreas();
}

void SurfaceTest::ClearSurface(int32_t id, uint32_t scriptColour) {
    ASSERT_TRUE(Surface_SetTarget(0, id));
    GR_D3D_Clear(scriptColour, 1.0f, 1);
    ASSERT_TRUE(Surface_ResetTarget());
}

std::vector<uint32_t> SurfaceTest::SurfacePixels(int32_t id) {
    // Draws still waiting in the batch must reach the texture before it is read.
    GraphicsFlush();
    GRTexture* record = Surface_GetRecord(id);
    // ASSERT cannot be used in a function that returns a value, hence the EXPECT and the early
    // return.
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return {};
    GfxTexture* t = record->m_pSurface;
    // A filler that is not zero keeps pixels the read missed from passing as transparent black.
    std::vector<uint32_t> pixels(static_cast<size_t>(t->Width()) * t->Height(), 0xDEADBEEF);
    EXPECT_TRUE(g_pGfxDevice->ReadPixels(t, 0, 0, t->Width(), t->Height(), pixels.data(), t->Width() * 4));
    return pixels;
}

void SurfaceTest::FillSurface(int32_t id, const std::vector<uint32_t>& pixels) {
    GRTexture* record = Surface_GetRecord(id);
    ASSERT_NE(record, nullptr);
    GfxTexture* t = record->m_pSurface;
    // The upload reads Width * Height pixels from the vector, so a shorter one would be read past
    // its end.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(t->Width()) * t->Height());
    ASSERT_TRUE(g_pGfxDevice->UpdateTexture(t, 0, 0, t->Width(), t->Height(), pixels.data(), t->Width() * 4));
}

int32_t SurfaceTest::TexturesInUse() const {
    int32_t count = 0;
    for (int32_t i = 0; i < g_TextureCount; ++i) {
        if (g_TextureSlots[i] != nullptr && g_TextureSlots[i]->inUse) ++count;
    }
    return count;
}

std::string SurfaceTest::SavePath(const char* name) const {
    char path[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(path, sizeof(path), name);
    return path;
}
