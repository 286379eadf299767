// The game's shaders in a run: one that cannot be compiled, and a vertex buffer drawn through one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/SceneGame.h"
#include "kilnrun/tests/TestGame.h"

namespace {
namespace KW_LOCAL {

kwdata::Shader ColourShader(bool withGlsl) {
    kwdata::Shader s;
    s.name = "shader1";
    s.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    if (!withGlsl) return s;
    s.glslVertex = "attribute vec3 in_Position;\nattribute vec4 in_Colour;\nvarying vec4 v_vColour;\n"
                   "uniform mat4 kw_Matrices[5];\n"
                   "void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); v_vColour = in_Colour; }\n";
    s.glslFragment = "precision mediump float;\nvarying vec4 v_vColour;\nvoid main() { gl_FragColor = v_vColour; }\n";
    return s;
}

// A shader that cannot be compiled is logged at load and ends the game when it is selected,
// with the report that names it.
TEST_F(KilnRunProcess, SelectingAShaderThatCannotBeCompiledEndsTheGameWithItsReport) {
    games::GameBuilder w = TestGameFile({{"obj_shader", {{0, 0, TESTGAME_SHADER_CREATE}}}});
    w.Writer().AddShader(ColourShader(false));
    const std::string game = Write(w, "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    EXPECT_EQ(r.log.find("Chunk SHDR skipped"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Invalid shader (is it marked as incompatible type for this target?) \"shader1\":\n"),
              std::string::npos)
        << r.log;
    const std::string report = std::string("ERROR!!! :: ") + std::string(92, '#') +
                               "\nFATAL ERROR in Vertex Shader compilation\n\nShaderName: shader1\n\n\nInvalid shader\n";
    EXPECT_NE(r.log.find(report), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("shader applied"), std::string::npos) << r.log;
}

// The game's shader draws a vertex buffer in the plain runner: the chunk is loaded, the three
// families are registered and the vertex formats reach the batch.
TEST_F(KilnRunProcess, AVertexBufferIsDrawnThroughTheGamesShader) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    games::GameBuilder w = PixelsGame({"obj_shaded", {{8, 0, TESTGAME_SHADED_DRAW}}});
    w.Writer().AddShader(ColourShader(true));
    const std::string game = Write(w, "t.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    const std::vector<uint32_t> pixels = LoggedPixels(r.log);
    ASSERT_EQ(pixels.size(), 64u * 48u) << r.log;
    for (auto [x, y] : {std::pair{10, 10}, {40, 12}, {12, 30}}) EXPECT_EQ(pixels[y * 64 + x], 0xFFFF0000u) << x << "," << y;
    for (auto [x, y] : {std::pair{50, 40}, {60, 4}, {4, 44}}) EXPECT_EQ(pixels[y * 64 + x], kBlack) << x << "," << y;
    EXPECT_EQ(r.log.find("ERROR"), std::string::npos) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
