// The resource family's tests that need a device: the graphics started on the shared hidden
// window, the family registered, a save area of its own under a temporary XDG_DATA_HOME,
// images made by Pillow (sprite_images.py), errors collected, and PNG files read back by
// Pillow.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Graphics2DFixture.h"
#include "core/Builtins.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "graphics/GraphicsServices.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "sprites/Background.h"
#include "sprites/Bitmap.h"
#include "sprites/Sprite.h"
#include "sprites/resources/ResourceFunctions.h"
#include "sprites/tests/BuiltinCall.h"
#include "sprites/tests/ErrorCapture.h"
#include "sprites/tests/resources/ResourceCall.h"
#include "sprites/tests/sprites/SpriteFile.h"
#include "storage/LoadSave.h"

class ResourceImageTest : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        Sprite_DeleteAll();
        Background_DeleteAll();
        Function_FreeAll();
        InitResourceFunctions();
        Surface_ResetGlobals();
        Graphics_InstallServices();
        Surface_Services().newBitmap = []() -> IBitmap* { return new TBitmap(); };
        const char* old = std::getenv("XDG_DATA_HOME");
        m_HadData = old != nullptr;
        m_OldData = old != nullptr ? old : "";
        setenv("XDG_DATA_HOME", m_Folder.Path().c_str(), 1);
        LoadSave_SetGameName("resource_tests");
        LoadSave_ResetAreas();
        m_Errors = new ErrorCapture();
    }
    void TearDown() override {
        delete m_Errors;
        if (m_HadData)
            setenv("XDG_DATA_HOME", m_OldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        LoadSave_ResetAreas();
        Surface_FreeAll();
        Surface_Services() = SurfaceServices{};
        Surface_ResetGlobals();
        Sprite_Shutdown();
        Background_Shutdown();
        Function_FreeAll();
        Graphics2DTest::TearDown();
    }

    // The texture-page list and the pages of a data file, as the loader reads them.
    static void LoadPages(BuiltFile& file) {
        const DataChunk tpag = file.Chunk("TPAG"), txtr = file.Chunk("TXTR");
        EXPECT_TRUE(TPE_LoadList(file.bytes.data(), file.bytes.size(), tpag.offset, tpag.length));
        EXPECT_TRUE(Texture_LoadPages(file.bytes.data(), file.bytes.size(), txtr.offset, txtr.length));
    }
    // The Pillow image of that name, written into the save area under `saveName`.
    void PutImage(const char* image, const char* saveName) {
        const std::vector<uint8_t> bytes = ImageBytes(image);
        ASSERT_FALSE(bytes.empty()) << image;
        ASSERT_TRUE(LoadSave_WriteFile(saveName, bytes.data(), static_cast<int64_t>(bytes.size())));
    }
    std::vector<uint8_t> ImageBytes(const char* image) {
        return ReadBytes(ImageFolder() + "/" + image);
    }
    // The full path of a name in the save area.
    std::string SavePath(const char* name) {
        char path[1024];
        LoadSave_SavePath(path, sizeof path, name);
        return path;
    }
    // What Pillow reads from the file: "MODE W H" and one "R G B A" line per pixel.
    static std::string PillowPixels(const std::string& path) {
        return Run("'" + TestSupport_Python("PIL") + "' '" + Script() + "' show '" + path + "' 2>&1");
    }
    // The errors reported since the last call, then forgotten.
    static std::vector<std::string> TakeErrors() {
        std::vector<std::string> out = ErrorCapture::Messages();
        ErrorCapture::Messages().clear();
        return out;
    }
    // Runs f, which is to raise a fatal run-time error; answers whether it did.
    template <typename F>
    static bool RaisesFatal(F&& f) {
        try {
            f();
        } catch (const FatalError&) {
            return true;
        }
        return false;
    }
    static DynValue Text(const char* text) {
        DynValue v = DynValue_Undefined();
        DynValue_SetString(&v, text);
        return v;
    }
    static double Call(const char* name, std::initializer_list<double> numbers) {
        return CallBuiltin(name, nullptr, numbers);
    }
    static double Call(const char* name, std::vector<DynValue> values) {
        DynValue result = DynValue_Undefined();
        CallResourceBuiltin(name, values, &result);
        const double answer = result.Kind() == VALUE_REAL ? result.real : std::nan("");
        DynValue_Free(&result);
        return answer;
    }

    ErrorCapture* m_Errors = nullptr;

private:
    static std::string Script() { return std::string(KW_RESOURCE_TEST_DIR) + "/sprite_images.py"; }
    static std::string Run(const std::string& command) {
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return output;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
        return output;
    }
    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The Pillow images, made once per test program and removed when it ends.
    static const std::string& ImageFolder() {
        struct Folder {
            kwtest::TempFolder folder{"kw_resource_images_"};
            Folder() {
                const std::string python = TestSupport_Python("PIL");
                if (python.empty()) ADD_FAILURE() << "no python3 with Pillow to make the test images";
                Run("'" + python + "' '" + Script() + "' make '" + folder.Path() + "' 2>&1");
            }
        };
        static const Folder images;
        return images.folder.Path();
    }

    kwtest::TempFolder m_Folder{"kw_resources_"};
    std::string m_OldData;
    bool m_HadData = false;
};
