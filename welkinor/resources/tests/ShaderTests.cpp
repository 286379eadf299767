// shader1's desktop GLSL sources, as the data file carries them, compile and link on the
// graphics device with the engine's attribute names.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GfxTestSupport.h"
#include "tools/datafile/tests/TestReader.h"
#include "welkinor/resources/tests/WelkinorGame.h"

namespace {
namespace KW_LOCAL {

class ShaderOne : public GfxDeviceTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        GfxDeviceTest::SetUp();
    }
};

struct Bytes : WelkinorGame {
    using WelkinorGame::FileBytes;
};

TEST_F(ShaderOne, GlslSourcesCompileOnTheDevice) {
    const kwdata_test::TestReader r(Bytes::FileBytes());
    const uint32_t shader = r.List(r.Body("SHDR")).at(0);
    const std::string vertex = r.TextAt(shader + 16), fragment = r.TextAt(shader + 20);
    std::string errors;
    GfxProgram* program = m_Device->CreateProgram(vertex.c_str(), fragment.c_str(), &errors);
    EXPECT_NE(program, nullptr) << errors;
    EXPECT_TRUE(errors.empty()) << errors;
    if (program) m_Device->DestroyProgram(program);
}

}  // namespace KW_LOCAL
}  // namespace
