/*
 * Prepares the 2-D drawing tests and gives them ways to look at the result. Global drawing state
 * is reset both before and after each test, so none inherits another's colour, views or textures.
 * A fatal run-time error first passes through the reporter, which keeps its message, and then
 * through the exit interceptor, which throws that message as a FatalError instead of ending the
 * process. BeginFrame sets the starting count that DrawCalls subtracts, so it must come first.
 */
#include "Graphics2DFixture.h"

#include <png.h>

#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "graphics/DrawTPE.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/View.h"

std::string Graphics2DTest::s_LastError;

namespace {
namespace KW_LOCAL {

// Kept in a static member because a plain function has no fixture object to store it in.
void RecordError(const char* message, bool) { Graphics2DTest::s_LastError = message; }

// Relies on the reporter having run first, since the exit code alone carries no message.
[[noreturn]] void ThrowOnExit(int) { throw FatalError(Graphics2DTest::s_LastError); }

// libpng's write callback: the io pointer is the output vector given to png_set_write_fn, and each
// chunk is appended to it.
void PNGWriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although it does nothing: given a null flush callback, libpng falls back to its own,
// which treats the io pointer as a FILE.
void PNGFlush(png_structp) {}

}  // namespace KW_LOCAL
}  // namespace

void Graphics2DTest::SetUp() {
    GraphicsTest::SetUp();
    s_LastError.clear();
    Runtime_SetErrorReporter(KW_LOCAL::RecordError);
    Process_SetExitInterceptor(KW_LOCAL::ThrowOnExit);
    Texture_InstallServices();
    View_InstallServices();
    View_Reset();
    GR_Draw_Init();
    GR_SetCornerIdFlag(false);
    TPE_ClearTable();
    Start();
}

void Graphics2DTest::TearDown() {
    // Ends a frame the test left open before its textures are freed. The flag is set only once
    // Start_Frame has succeeded.
    if (m_InFrame) End_Frame(false);
    Texture_FreeAll();
    TPE_ClearTable();
    GraphicsTest::TearDown();
    View_Reset();
    GR_Draw_Init();
    Runtime_SetErrorReporter(nullptr);
    Process_SetExitInterceptor(nullptr);
}

void Graphics2DTest::BeginFrame(uint32_t clearColour) {
    ASSERT_TRUE(Start_Frame());
    m_InFrame = true;
    GR_SetView(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight), 0.0f);
    // The device clear takes a script colour: swap the red and blue of the device colour.
    GR_D3D_Clear(GR_SwapRedBlue(clearColour), 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER);
    GraphicsFlush();
    // Taken after the flush, so nothing drawn for the clear counts towards the test's draw calls.
    m_FrameCalls = g_pGfxDevice->DrawCallCount();
}

std::vector<std::pair<int32_t, int32_t>> Graphics2DTest::PixelsNot(uint32_t colour) {
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    const int32_t width = static_cast<int32_t>(g_pGfxDevice->BackBuffer()->Width());
    std::vector<std::pair<int32_t, int32_t>> lit;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Compares all 32 bits, alpha included. In a back buffer 64 wide, index 130 would be the
        // pixel (2, 2).
        if (pixels[i] != colour) lit.emplace_back(static_cast<int32_t>(i) % width, static_cast<int32_t>(i) / width);
    }
    return lit;
}

uint64_t Graphics2DTest::DrawCalls() {
    GraphicsFlush();
    return g_pGfxDevice->DrawCallCount() - m_FrameCalls;
}

// The size is passed in bytes, four for each pixel, so the vector should hold width * height
// values.
int32_t Graphics2DTest::MakeTexture(int32_t width, int32_t height, std::vector<uint32_t> pixels) {
    return Texture_Create(width, height, pixels.data(), static_cast<uint32_t>(pixels.size() * 4));
}

std::vector<uint8_t> EncodePNG(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point; the structures are then released and an
    // empty vector is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, KW_LOCAL::PNGWriteData, KW_LOCAL::PNGFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // PNG stores red, green, blue, alpha in byte order, so 0x80FF4020 is written as FF 40
            // 20 80.
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p);
            row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}
