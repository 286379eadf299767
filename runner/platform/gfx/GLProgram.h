// A program of the graphics code as the OpenGL device keeps it: the library's program, its
// uniforms with the values their registers hold, the vertex attributes it reads by usage,
// and the uniforms through which the device moves a game program's clip position onto its
// pixel grid. The fixed-function emulation is not one of these.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxVertexLayout.h"

struct GLProgramUniform {
    GfxUniform info;
    GLenum type = 0;
    GLint location = -1;
    // What the registers hold (registers x components values), in the uniform's own type:
    // floats, or ints for integer, unsigned and bool uniforms.
    std::vector<float> floats;
    std::vector<int32_t> ints;
};

struct GLProgramAttribute {
    GLuint location = 0;
    GLuint locations = 1;       // a matrix or array attribute takes several
    bool fed = false;           // named for a usage (in_Position ... in_TextureCoord<n>)
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};

class GLProgram final : public GfxProgram {
public:
    int UniformLocation(const char* name) const override {
        if (name == nullptr) return -1;
        return glGetUniformLocation(m_Program, name);
    }
    int UniformCount() const override { return static_cast<int>(m_Uniforms.size()); }
    const GfxUniform* Uniform(int index) const override {
        if (index < 0 || index >= UniformCount()) return nullptr;
        return &m_Uniforms[static_cast<size_t>(index)].info;
    }

    GLuint m_Program = 0;
    std::vector<GLProgramUniform> m_Uniforms;
    std::vector<GLProgramAttribute> m_Attributes;
    GLint m_ViewportSize = -1;  // the wrapped vertex main's conversion; -1 in other programs
    GLint m_PixelBias = -1;
};

// The shift in pixels (right and down) of a primitive type's vertices. Points sit on pixel
// corners in 2-D drawing; the device lights the pixel down and to the right of such a
// corner, the library the one up and to the left. A shift far below the rasteriser's
// precision elsewhere settles the tie.
inline float GLProgram_PixelBias(uint32_t primitiveType) {
    return primitiveType == GFX_PT_POINTLIST ? -1.0f / 128.0f : 0.0f;
}

// Compiles the two stages from their source pieces and links them, the attributes named for a
// usage bound to the fixed-function locations. 0 on failure, with the compiler's or linker's
// text in *errors; fragmentFailed (when given) tells whether the fragment stage or the link failed.
GLuint GLProgram_Link(const char* const* vertexSources, int vertexCount, const char* const* fragmentSources,
                      int fragmentCount, std::string* errors, bool* fragmentFailed = nullptr);

// A game program's sources as the library compiles them (see GfxDevice::CreateGameProgram).
std::string GLGameProgram_VertexSource(const char* source);
std::string GLGameProgram_FragmentSource(const char* source);

// Reads a linked program's uniforms and attributes into the record and gives its samplers
// the texture stages 0, 1, ... in order. Leaves the program in use.
void GLProgram_Reflect(GLProgram* program);

// Writes registers of a uniform of the program in use (see GfxDevice::SetUniformRegisters);
// exactly one of floats and ints is given.
bool GLProgram_WriteRegisters(GLProgramUniform* uniform, int first, int count, const float* floats,
                              const int32_t* ints);

// The conversion uniforms of a game program (the program in use) for a viewport size.
void GLProgram_SetConversion(const GLProgram& program, float viewportWidth, float viewportHeight,
                             uint32_t primitiveType);

// Points one attribute at an element of the vertices in the bound buffer.
void GLProgram_PointAttribute(GLuint location, const GfxVertexElement& element, GLsizei stride, size_t offset);
// Feeds the program's attributes from the layout's elements (base: offset of the first
// vertex in the bound buffer); afterwards ReleaseAttributes turns their arrays off again.
void GLProgram_BindAttributes(const GLProgram& program, const GfxVertexLayout& layout, size_t base, GLsizei stride);
void GLProgram_ReleaseAttributes(const GLProgram& program);
