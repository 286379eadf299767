// The shader, vertex-format and vertex-buffer tests: the 3-D tests' graphics and calls by name,
// with the three families registered, their services installed, shaders loaded from a SHDR
// chunk written by the data-file writer, and the fatal shader-compilation report recorded
// (it ends the call as a fatal error does).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "D3DFixture.h"
#include "tools/datafile/DataFileTypes.h"

struct CompileReport {
    std::string shader;
    bool fragment;
    std::string error;
    bool operator==(const CompileReport&) const = default;
};

// GLSL ES sources: the vertex stage passes position (through the world-view-projection
// matrix), colour and texture coordinate on; the fragments are the colour, or the colour
// times the base texture.
extern const char* const kPassVertex;
extern const char* const kColourFragment;
extern const char* const kTexturedFragment;

class ShaderTest : public D3DTest {
public:
    // A shader with a GLSL pair (the other sources empty).
    static kwdata::Shader Glsl(const std::string& name, const std::string& vertex, const std::string& fragment);

protected:
    void SetUp() override;
    void TearDown() override;
    // Loads a SHDR chunk of these shaders; false when the chunk was refused.
    bool Load(const std::vector<kwdata::Shader>& shaders);
    // A fragment stage that shows the uniforms named in `body` (GLSL ES, declarations and main).
    bool LoadOne(const std::string& fragment, const std::string& vertex = kPassVertex);

    // A format of the adders' elements; answers its id.
    double Format(std::initializer_list<const char*> adders);
    // Two-dimensional drawing through the batch: a triangle of 16-byte vertices.
    void BatchTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t deviceColour);
    // A format of position (2-D) and colour, and a buffer of one triangle in it; answers the buffer.
    int32_t TriangleBuffer(double x1, double y1, double x2, double y2, double x3, double y3, double colour);

    std::vector<uint8_t> m_File;  // the loaded data file (shader texts point into it)

public:
    static std::vector<CompileReport> s_Reports;
};
