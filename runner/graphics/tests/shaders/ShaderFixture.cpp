/*
 * Sets up shader tests on top of the 3-D fixture: registers the script functions, installs the
 * services and offers helpers to build, load and draw. Load turns shader descriptions into a data
 * file in memory and hands its SHDR chunk to the real loader, whose records then point into that
 * file. A compile error reported on applying a shader goes to a recorder that stores it in
 * s_Reports and ends the call. TearDown releases the records and services before the base fixture
 * goes.
 */
#include "ShaderFixture.h"

#include "core/ProcessExit.h"
#include "graphics/Shader.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexFormat.h"
#include "graphics/View.h"
#include "tools/datafile/DataFileWriter.h"

extern const char* const kPassVertex = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
uniform mat4 kw_Matrices[5];
void main() {
    gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0);
    v_vColour = in_Colour;
    v_vTexcoord = in_TextureCoord;
}
)";

extern const char* const kColourFragment = R"(precision mediump float;
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
void main() { gl_FragColor = v_vColour; }
)";

extern const char* const kTexturedFragment = R"(precision mediump float;
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
uniform sampler2D kw_BaseTexture;
void main() { gl_FragColor = v_vColour * texture2D(kw_BaseTexture, v_vTexcoord); }
)";

std::vector<CompileReport> ShaderTest::s_Reports;

namespace {
namespace KW_LOCAL {

// The report is stored first because Process_Exit ends the call. Tests see the outcome as a fatal
// one and compare s_Reports afterwards.
void RecordCompileReport(const char* shader, bool fragment, const char* error) {
    ShaderTest::s_Reports.push_back({shader, fragment, error});
    Graphics2DTest::s_LastError = error;
    Process_Exit(1);  // as the fatal report does
}

}  // namespace KW_LOCAL
}  // namespace

void ShaderTest::SetUp() {
    D3DTest::SetUp();
    // The list is static and shared by the tests, so reports of an earlier test have to go.
    s_Reports.clear();
    InitShaderFunctions();
    InitVertexFormatFunctions();
    InitVertexBufferFunctions();
    VertexBuffer_BindWriters(true);
    Shader_InstallServices();
    VertexFormat_InstallServices();
    VertexBuffer_InstallServices();
    // Set after the services are installed, so that the recorder is the handler left in place.
    Shader_Services().compileReport = KW_LOCAL::RecordCompileReport;
}

void ShaderTest::TearDown() {
    // The records' texts point into m_File, which lives until the fixture is destroyed, so they
    // are freed while it still exists.
    Shader_FreeAll();
    VertexBuffer_FreeAll();
    VertexFormat_Shutdown();
    Shader_ResetServices();
    g_ShaderMatricesHook = nullptr;
    D3DTest::TearDown();
}

kwdata::Shader ShaderTest::Glsl(const std::string& name, const std::string& vertex, const std::string& fragment) {
    kwdata::Shader s;
    s.name = name;
    s.glslVertex = vertex;
    s.glslFragment = fragment;
    s.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    return s;
}

bool ShaderTest::Load(const std::vector<kwdata::Shader>& shaders) {
    kwdata::DataFileWriter w;
    for (const kwdata::Shader& s : shaders) w.AddShader(s);
    kwdata::DataFileLayout layout;
    std::string error;
    std::vector<uint8_t> file;
    EXPECT_TRUE(w.Build(file, &error, &layout)) << error;
    const kwdata::ChunkPlace* chunk = layout.Chunk("SHDR");
    EXPECT_NE(chunk, nullptr);
    if (chunk == nullptr) return false;
    const DataFileView view{file.data(), file.size()};
    // The file stays local until the loader accepts it. On a refusal m_File is untouched, and
    // shaders loaded earlier keep the bytes they point into.
    if (!Shader_Load(view, DataChunk{chunk->bodyOffset, chunk->length})) return false;
    // A swap hands over the same buffer, so the pointers the loader just took stay valid; a copy
    // would leave them pointing at freed memory.
    m_File.swap(file);
    return true;
}

bool ShaderTest::LoadOne(const std::string& fragment, const std::string& vertex) {
    return Load({Glsl("shown", vertex, fragment)});
}

double ShaderTest::Format(std::initializer_list<const char*> adders) {
    Call("vertex_format_begin");
    for (const char* adder : adders) Call(adder);
    return CallReal("vertex_format_end");
}

void ShaderTest::BatchTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour) {
    // The vertices only join the batch here; nothing is flushed, so the state in force has to last
    // until the batch is drawn.
    auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 3));
    ASSERT_NE(v, nullptr);
    v[0] = {x1, y1, 0.0f, colour};
    v[1] = {x2, y2, 0.0f, colour};
    v[2] = {x3, y3, 0.0f, colour};
}

int32_t ShaderTest::TriangleBuffer(double x1, double y1, double x2, double y2, double x3, double y3,
                                   double colour) {
    const double format = Format({"vertex_format_add_position", "vertex_format_add_colour"});
    const double buffer = CallReal("vertex_create_buffer");
    Call("vertex_begin", {buffer, format});
    for (auto [x, y] : {std::pair{x1, y1}, {x2, y2}, {x3, y3}}) {
        // Position and then colour, in the order in which the format lists its elements.
        Call("vertex_position", {buffer, x, y});
        Call("vertex_colour", {buffer, colour, 1});
    }
    Call("vertex_end", {buffer});
    return static_cast<int32_t>(buffer);
}
