// The SHDR chunk: records of its entries, damaged chunks refused without a change, and
// shaders that cannot be compiled kept with their error, logged and reported when applied.
#include <gtest/gtest.h>

#include <cstring>

#include "ShaderFixture.h"
#include "graphics/Shader.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

// Checks what the loader makes of a SHDR chunk: the fields of its records, its refusal of damaged
// data, and the errors it keeps for shaders that do not compile. Tests write a chunk with the
// data-file writer, sometimes change a word of it, load it and inspect the records, the log and
// the script functions' answers. Loading a shader with bad sources succeeds and only keeps and
// logs the error; applying that shader is what ends in a fatal report. Records point into the
// loaded bytes, so the buffer must outlive them.
kwdata::Shader Full() {
    kwdata::Shader s = ShaderTest::Glsl("shader1", kPassVertex, kColourFragment);
    s.type = 1;
    s.glslEsVertex = "es vertex";
    s.glslEsFragment = "es fragment";
    s.hlsl9Vertex = "hlsl vertex";
    s.hlsl9Fragment = "hlsl fragment";
    s.blobs[0].data = {1, 2, 3, 4, 5};
    s.blobs[1].size = 77;
    s.extraData[1] = {9, 9};
    return s;
}

TEST_F(ShaderTest, RecordsKeepTheEntryAndEmptyEntriesTakeNoSlot) {
    kwdata::Shader plain = Glsl("plain", kPassVertex, kColourFragment);
    plain.extension = false;
    plain.type = 5;
    kwdata::DataFileWriter w;
    // An empty entry sits between two real ones, so that a slot wrongly given to it would move the
    // last shader from index 1 to 2.
    w.AddShader(Full());
    w.AddEmptyShader();
    w.AddShader(plain);
    kwdata::DataFileLayout layout;
    std::vector<uint8_t> file;
    ASSERT_TRUE(w.Build(file, nullptr, &layout));
    const kwdata::ChunkPlace* chunk = layout.Chunk("SHDR");
    ASSERT_TRUE(Shader_Load(DataFileView{file.data(), file.size()}, DataChunk{chunk->bodyOffset, chunk->length}));

    ASSERT_EQ(Shader_Count(), 2);
    const ShaderRecord* s = Shader_Get(0);
    EXPECT_STREQ(s->name, "shader1");
    EXPECT_EQ(s->type, 1);   // bit 31 cleared
    EXPECT_STREQ(s->glslEsVertex, "es vertex");
    EXPECT_STREQ(s->hlsl9Fragment, "hlsl fragment");
    // Full sets no source of this kind; one that is absent reads as null, not as an empty text.
    EXPECT_EQ(s->hlsl11Vertex, nullptr);
    ASSERT_EQ(s->attributeCount, 3);
    EXPECT_STREQ(s->attributes[2], "in_TextureCoord");
    ASSERT_NE(s->blobs[0].data, nullptr);
    EXPECT_EQ(s->blobs[0].size, 5);
    EXPECT_EQ(std::memcmp(s->blobs[0].data, "\1\2\3\4\5", 5), 0);
    // The second blob was written with a size but no bytes. The size of 77 is kept although there
    // is no data behind it, so a reader has to test the pointer and not the size.
    EXPECT_EQ(s->blobs[1].data, nullptr);
    EXPECT_EQ(s->blobs[1].size, 77);
    EXPECT_EQ(s->extraData[0], nullptr);
    ASSERT_NE(s->extraData[1], nullptr);
    EXPECT_EQ(s->extraData[1][0], 9);
    EXPECT_EQ(s->compileError, nullptr);

    const ShaderRecord* p = Shader_Get(1);
    EXPECT_EQ(p->index, 1);
    EXPECT_EQ(p->type, 5);
    EXPECT_EQ(Shader_Find("plain"), 1);
    // Names are compared with their case.
    EXPECT_EQ(Shader_Find("Plain"), -1);
    EXPECT_EQ(Shader_Get(2), nullptr);
    EXPECT_FALSE(Shader_Exists(-1));
    Shader_FreeAll();   // the texts point into this test's file
}

TEST_F(ShaderTest, ADamagedChunkIsRefusedAndChangesNothing) {
    // A shader that is already loaded gives every refusal below something it could wrongly
    // destroy.
    ASSERT_TRUE(Load({Glsl("kept", kPassVertex, kColourFragment)}));
    kwdata::DataFileWriter w;
    w.AddShader(Full());
    kwdata::DataFileLayout layout;
    std::vector<uint8_t> good;
    ASSERT_TRUE(w.Build(good, nullptr, &layout));
    const kwdata::ChunkPlace* chunk = layout.Chunk("SHDR");
    const uint32_t entry = layout.Entry("SHDR", 0);
    // An offset four bytes past the end of the file, which no part of an entry may have.
    const uint32_t beyond = static_cast<uint32_t>(good.size()) + 4;
    // Each row overwrites one 32-bit word, at a byte position in the file. Within an entry the
    // words are counted from 0, so entry + 4 * 10 is word 10, at byte 40. The first word of the
    // chunk is the entry count: 1000 entries would need 4000 bytes of offsets, more than the chunk
    // holds.
    const struct {
        const char* name;
        uint64_t at;       // the word to change
        uint32_t value;
        const char* reason;
    } cases[] = {
        {"entry outside the file", chunk->bodyOffset + 4, beyond, "lies outside the file"},
        {"name outside the file", entry, beyond, "name lies outside"},
        {"source outside the file", entry + 4 * 4, beyond, "source lies outside"},
        {"attributes past the file", entry + 4 * 10, 0x40000000u, "attribute list runs past"},
        {"blob past the file", entry + 4 * 16, 0x7FFFFFFFu, "blob lies outside"},
        {"list past its chunk", chunk->bodyOffset, 1000, "runs past its chunk"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that exactly one word is wrong and the refusal can have
        // only one cause.
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        EXPECT_FALSE(Shader_Load(DataFileView{bad.data(), bad.size()}, DataChunk{chunk->bodyOffset, chunk->length}))
            << c.name;
        // The reason is checked as well, since a refusal by some other test would hide that the
        // intended one is missing.
        EXPECT_NE(std::string(Shader_LoadError()).find(c.reason), std::string::npos) << c.name << ": " << Shader_LoadError();
        // An ASSERT, because the next line reads through the record and would crash without it.
        ASSERT_EQ(Shader_Count(), 1) << c.name;
        EXPECT_STREQ(Shader_Get(0)->name, "kept") << c.name;
    }
}

TEST_F(ShaderTest, AShaderWithoutBothGlslSourcesIsInvalid) {
    // An empty text and a missing one are different inputs, and the loader has to treat both as
    // invalid.
    kwdata::Shader emptyVertex = Glsl("empty", "", kColourFragment);
    kwdata::Shader noFragment = Glsl("absent", kPassVertex, kColourFragment);
    // Taking the value away leaves no source at all, unlike the empty string above.
    noFragment.glslFragment.reset();
    // Load still answers true: a shader that cannot be compiled does not make its chunk a bad one,
    // and the third shader works.
    ASSERT_TRUE(Load({emptyVertex, noFragment, Glsl("fine", kPassVertex, kColourFragment)}));
    for (const char* name : {"empty", "absent"}) {
        const std::string line =
            std::string("Invalid shader (is it marked as incompatible type for this target?) \"") + name + "\":\n";
        EXPECT_NE(m_Log->Text().find(line), std::string::npos) << m_Log->Text();
    }
    EXPECT_STREQ(Shader_Get(0)->compileError, "Invalid shader");
    EXPECT_EQ(CallReal("shader_is_compiled", {0}), 0.0);
    EXPECT_EQ(CallReal("shader_is_compiled", {1}), 0.0);
    EXPECT_EQ(CallReal("shader_is_compiled", {2}), 1.0);

    EXPECT_TRUE(Call("shader_set", {1}).fatal);
    // Exactly one report: loading two invalid shaders reported none, and only applying one did.
    // The stage flag is false although it is the fragment source that is missing.
    EXPECT_EQ(s_Reports, (std::vector<CompileReport>{{"absent", false, "Invalid shader"}}));
}

TEST_F(ShaderTest, ACompileFailureKeepsItsStageAndTheCompilersText) {
    const std::string badVertex = std::string(kPassVertex) + "this is not glsl\n";
    const std::string badFragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0) +; }\n";
    // The stages disagree on a varying's type: the link fails.
    const std::string unlinked = "precision mediump float;\nvarying vec3 v_vColour;\n"
                                 "void main() { gl_FragColor = vec4(v_vColour, 1.0); }\n";
    ASSERT_TRUE(Load({Glsl("vertex", badVertex, kColourFragment), Glsl("fragment", kPassVertex, badFragment),
                      Glsl("link", kPassVertex, unlinked)}));
    const std::string log = m_Log->Text();
    EXPECT_NE(log.find("Error in vertex shader \"vertex\":\n\n "), std::string::npos) << log;
    EXPECT_NE(log.find("Error in fragment shader \"fragment\"\n\n "), std::string::npos) << log;
    // A link failure belongs to neither stage alone; it is logged and flagged as an error of the
    // fragment stage.
    EXPECT_NE(log.find("Error in fragment shader \"link\"\n\n "), std::string::npos) << log;
    // The compiler counts the lines of the script's own source.
    EXPECT_NE(std::string(Shader_Get(0)->compileError).find("0:12("), std::string::npos) << Shader_Get(0)->compileError;
    EXPECT_FALSE(Shader_Get(0)->errorInFragment);
    EXPECT_TRUE(Shader_Get(1)->errorInFragment);
    EXPECT_TRUE(Shader_Get(2)->errorInFragment);

    // The shaders are applied in index order, so the reports below stand in the same order as the
    // records.
    for (double shader : {0.0, 1.0, 2.0}) {
        EXPECT_EQ(CallReal("shader_is_compiled", {shader}), 0.0);
        EXPECT_TRUE(Call("shader_set", {shader}).fatal);
    }
    // The size has to be right before the reports are indexed.
    ASSERT_EQ(s_Reports.size(), 3u);
    EXPECT_EQ(s_Reports[0].error, Shader_Get(0)->compileError);
    EXPECT_TRUE(s_Reports[2].fragment);
    EXPECT_EQ(s_Reports[2].shader, "link");
}

TEST_F(ShaderTest, SourcesWithAVersionAreCompiledAsTheyAre) {
    // GLSL wants the version line ahead of any other code, so lines put in front of this source
    // would stop it from compiling. It also uses in and out instead of attribute and varying.
    const char* vertex = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
out vec4 v_Colour;
uniform mat4 kw_Matrices[5];
void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); v_Colour = in_Colour; }
)";
    // Swapping red and blue proves that this stage ran: the red triangle below has to come out
    // blue.
    const char* fragment = R"(#version 330 core
in vec4 v_Colour;
out vec4 o_Colour;
void main() { o_Colour = v_Colour.bgra; }
)";
    ASSERT_TRUE(LoadOne(fragment, vertex));
    ASSERT_EQ(Shader_Get(0)->compileError, nullptr) << Shader_Get(0)->compileError;
    Call("shader_set", {0});
    BatchTriangle(0, 0, 40, 0, 0, 40, 0xFFFF0000u);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
}

}  // namespace KW_LOCAL
}  // namespace
