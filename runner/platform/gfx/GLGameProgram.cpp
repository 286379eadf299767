// Programs of the graphics code on OpenGL: the sources of a game's shaders prepared for the
// library, the uniform and attribute lists read from a linked program, register writes
// kept per uniform, and the attributes fed from a vertex layout by usage.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "platform/gfx/GLProgram.h"

namespace {
namespace KW_LOCAL {

// GLSL ES 1.00 names mapped onto GLSL 3.30 core, for both stages.
constexpr const char* kEsTextureFunctions =
    "#define texture2D texture\n"
    "#define texture2DProj textureProj\n"
    "#define texture2DLod textureLod\n"
    "#define texture2DProjLod textureProjLod\n"
    "#define textureCube texture\n"
    "#define textureCubeLod textureLod\n";

// Marks the names that the wrappers below add to a game's source. GLProgram_Reflect keeps uniforms
// with this prefix out of the game's list, so a new uniform in an epilogue must carry it too.
constexpr const char* kDevicePrefix = "kwgfx_";

// The vertex stage's own main runs first; its gl_Position, a Direct3D clip position, then
// goes onto the device's pixel grid: pixel centres at whole coordinates, y downwards, depth
// 0 to 1, as the fixed-function emulation does.
constexpr const char* kVertexEpilogue = R"GLSL(
#undef main
uniform vec2 kwgfx_ViewportSize;
uniform vec2 kwgfx_PixelBias;
void main() {
    kwgfx_Main();
    vec4 kwgfx_c = gl_Position;
    vec2 kwgfx_bias = 2.0 * kwgfx_PixelBias / kwgfx_ViewportSize;
    gl_Position = vec4(kwgfx_c.x + kwgfx_c.w / kwgfx_ViewportSize.x + kwgfx_bias.x * kwgfx_c.w,
                       -kwgfx_c.y + kwgfx_c.w / kwgfx_ViewportSize.y + kwgfx_bias.y * kwgfx_c.w,
                       2.0 * kwgfx_c.z - kwgfx_c.w, kwgfx_c.w);
}
)GLSL";

// The cast matters: isalnum has undefined behaviour for a negative char, which a byte above 127
// can be.
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The end (after its line break) and the number of the line holding a #version directive;
// false when the source has none.
bool FindVersionLine(const std::string& text, size_t* end, int* lineNumber) {
    size_t start = 0;
    for (int line = 1; start < text.size(); ++line) {
        size_t next = text.find('\n', start);
        // A last line without a line break ends at the end of the text; start then becomes size +
        // 1 and the loop stops.
        if (next == std::string::npos) next = text.size();
        size_t i = start;
        while (i < next && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i < next && text[i] == '#') {
            ++i;
            while (i < next && (text[i] == ' ' || text[i] == '\t')) ++i;
            // Blanks are allowed before and after the '#', so "  # version 300 es" counts. The
            // character after the word is checked so that a longer word such as "#versions" does
            // not.
            if (text.compare(i, 7, "version") == 0 && (i + 7 >= next || !IsIdentifierChar(text[i + 7]))) {
                *end = next < text.size() ? next + 1 : next;
                *lineNumber = line;
                return true;
            }
        }
        start = next + 1;
    }
    return false;
}

// Makes the compiler count the next line as the given number, so its messages point at lines of
// the game's own source and not of the wrapped text.
std::string LineDirective(int line) { return "#line " + std::to_string(line) + "\n"; }

// How a uniform type maps onto registers: components is the number of values used in each
// register, registers the number of registers one array element takes.
struct TypeShape {
    uint8_t kind;
    int32_t components;
    int32_t registers;
};

// Types not listed become GFX_UNIFORM_OTHER; they are still reported by GLProgram_Reflect, but
// GLProgram_WriteRegisters refuses them.
TypeShape ShapeOf(GLenum type) {
    switch (type) {
        case GL_FLOAT: return {GFX_UNIFORM_FLOAT, 1, 1};
        case GL_FLOAT_VEC2: return {GFX_UNIFORM_FLOAT, 2, 1};
        case GL_FLOAT_VEC3: return {GFX_UNIFORM_FLOAT, 3, 1};
        case GL_FLOAT_VEC4: return {GFX_UNIFORM_FLOAT, 4, 1};
        case GL_INT: return {GFX_UNIFORM_INT, 1, 1};
        case GL_INT_VEC2: return {GFX_UNIFORM_INT, 2, 1};
        case GL_INT_VEC3: return {GFX_UNIFORM_INT, 3, 1};
        case GL_INT_VEC4: return {GFX_UNIFORM_INT, 4, 1};
        case GL_UNSIGNED_INT: return {GFX_UNIFORM_UINT, 1, 1};
        case GL_UNSIGNED_INT_VEC2: return {GFX_UNIFORM_UINT, 2, 1};
        case GL_UNSIGNED_INT_VEC3: return {GFX_UNIFORM_UINT, 3, 1};
        case GL_UNSIGNED_INT_VEC4: return {GFX_UNIFORM_UINT, 4, 1};
        case GL_BOOL: return {GFX_UNIFORM_BOOL, 1, 1};
        case GL_BOOL_VEC2: return {GFX_UNIFORM_BOOL, 2, 1};
        case GL_BOOL_VEC3: return {GFX_UNIFORM_BOOL, 3, 1};
        case GL_BOOL_VEC4: return {GFX_UNIFORM_BOOL, 4, 1};
        // A matrix of C columns and R rows: one register per column of R values.
        case GL_FLOAT_MAT2: return {GFX_UNIFORM_FLOAT, 2, 2};
        case GL_FLOAT_MAT3: return {GFX_UNIFORM_FLOAT, 3, 3};
        case GL_FLOAT_MAT4: return {GFX_UNIFORM_FLOAT, 4, 4};
        // GLSL names columns first: a mat2x3 has 2 columns of 3 rows, hence 3 components in 2
        // registers, while the mat3x2 below has 2 components in 3 registers.
        case GL_FLOAT_MAT2x3: return {GFX_UNIFORM_FLOAT, 3, 2};
        case GL_FLOAT_MAT2x4: return {GFX_UNIFORM_FLOAT, 4, 2};
        case GL_FLOAT_MAT3x2: return {GFX_UNIFORM_FLOAT, 2, 3};
        case GL_FLOAT_MAT3x4: return {GFX_UNIFORM_FLOAT, 4, 3};
        case GL_FLOAT_MAT4x2: return {GFX_UNIFORM_FLOAT, 2, 4};
        case GL_FLOAT_MAT4x3: return {GFX_UNIFORM_FLOAT, 3, 4};
        case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
        case GL_SAMPLER_1D_SHADOW: case GL_SAMPLER_2D_SHADOW: case GL_SAMPLER_1D_ARRAY:
        case GL_SAMPLER_2D_ARRAY: case GL_SAMPLER_1D_ARRAY_SHADOW: case GL_SAMPLER_2D_ARRAY_SHADOW:
        case GL_SAMPLER_CUBE_SHADOW: case GL_SAMPLER_2D_RECT: case GL_SAMPLER_2D_RECT_SHADOW:
        case GL_SAMPLER_BUFFER: case GL_SAMPLER_2D_MULTISAMPLE: case GL_SAMPLER_2D_MULTISAMPLE_ARRAY:
        case GL_INT_SAMPLER_1D: case GL_INT_SAMPLER_2D: case GL_INT_SAMPLER_3D: case GL_INT_SAMPLER_CUBE:
        case GL_INT_SAMPLER_1D_ARRAY: case GL_INT_SAMPLER_2D_ARRAY: case GL_INT_SAMPLER_2D_RECT:
        case GL_INT_SAMPLER_BUFFER: case GL_UNSIGNED_INT_SAMPLER_1D: case GL_UNSIGNED_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_3D: case GL_UNSIGNED_INT_SAMPLER_CUBE:
        case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY: case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
        case GL_UNSIGNED_INT_SAMPLER_2D_RECT: case GL_UNSIGNED_INT_SAMPLER_BUFFER:
            return {GFX_UNIFORM_SAMPLER, 1, 1};
        default: return {GFX_UNIFORM_OTHER, 1, 1};
    }
}

// Attribute locations a type takes (a matrix one per column).
GLuint LocationsOf(GLenum type) {
    // Only the number of columns counts, not their height: a mat4x3 takes 4 locations and any
    // vector or scalar takes 1.
    switch (type) {
        case GL_FLOAT_MAT2: case GL_FLOAT_MAT2x3: case GL_FLOAT_MAT2x4: return 2;
        case GL_FLOAT_MAT3: case GL_FLOAT_MAT3x2: case GL_FLOAT_MAT3x4: return 3;
        case GL_FLOAT_MAT4: case GL_FLOAT_MAT4x2: case GL_FLOAT_MAT4x3: return 4;
        default: return 1;
    }
}

// The usage an attribute name stands for: the base name for index 0, the base name and a
// number from 1 up for that index.
bool UsageOfName(const char* name, uint8_t* usage, uint8_t* usageIndex) {
    static const struct {
        const char* base;
        uint8_t usage;
    } kNames[] = {
        {"in_Position", GFX_DECLUSAGE_POSITION},
        {"in_Normal", GFX_DECLUSAGE_NORMAL},
        {"in_Colour", GFX_DECLUSAGE_COLOR},
        {"in_TextureCoord", GFX_DECLUSAGE_TEXCOORD},
    };
    for (const auto& n : kNames) {
        const size_t length = std::strlen(n.base);
        // No base name is the start of another, so once one matches, a bad ending can reject the
        // name at once without trying the rest.
        if (std::strncmp(name, n.base, length) != 0) continue;
        const char* rest = name + length;
        if (*rest == '\0') {
            *usage = n.usage;
            *usageIndex = 0;
            return true;
        }
        // The number may not start with 0 and has at most three digits: "in_TextureCoord3" is
        // index 3, while "in_TextureCoord0" and "in_TextureCoord01" are refused. This also keeps
        // the sum below from overflowing.
        if (*rest < '1' || *rest > '9' || std::strlen(rest) > 3) return false;
        int index = 0;
        for (const char* c = rest; *c != '\0'; ++c) {
            if (*c < '0' || *c > '9') return false;
            index = index * 10 + (*c - '0');
        }
        // The index is stored in a byte, so 256 to 999 are refused rather than wrapped round.
        if (index > 255) return false;
        *usage = n.usage;
        *usageIndex = static_cast<uint8_t>(index);
        return true;
    }
    return false;
}

// Casting a float outside the integer's range is undefined in C++, so NaN becomes 0 and large
// values stop at the limits. As a float, 2147483647 rounds up to 2147483648, so whatever passes
// both tests fits. The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
int32_t FloatToInt(float f) {
    if (!(f == f)) return 0;
    if (f >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

// The negated test catches NaN along with zero and the negative values; all give 0.
uint32_t FloatToUnsigned(float f) {
    if (!(f > 0.0f)) return 0;
    if (f >= 4294967295.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(f);
}

// Sends all elements of the uniform from its kept values. The glUniform calls act on the program
// in use, so that must be the uniform's own program. Samplers and unknown types send nothing here.
void Upload(const GLProgramUniform& u) {
    const GLsizei n = u.info.elements;
    const GLint at = u.location;
    const float* f = u.floats.data();
    const GLint* i = u.ints.data();
    // Unsigned values are kept as bit patterns in the signed array; reading them through the
    // unsigned type gives them back unchanged.
    const auto* ui = reinterpret_cast<const GLuint*>(u.ints.data());
    switch (u.type) {
        case GL_FLOAT: glUniform1fv(at, n, f); break;
        case GL_FLOAT_VEC2: glUniform2fv(at, n, f); break;
        case GL_FLOAT_VEC3: glUniform3fv(at, n, f); break;
        case GL_FLOAT_VEC4: glUniform4fv(at, n, f); break;
        // Matrices go in row after row as the graphics code keeps them, never transposed.
        case GL_FLOAT_MAT2: glUniformMatrix2fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT3: glUniformMatrix3fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT2x3: glUniformMatrix2x3fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT2x4: glUniformMatrix2x4fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT3x2: glUniformMatrix3x2fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT3x4: glUniformMatrix3x4fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT4x2: glUniformMatrix4x2fv(at, n, GL_FALSE, f); break;
        case GL_FLOAT_MAT4x3: glUniformMatrix4x3fv(at, n, GL_FALSE, f); break;
        case GL_INT: case GL_BOOL: glUniform1iv(at, n, i); break;
        case GL_INT_VEC2: case GL_BOOL_VEC2: glUniform2iv(at, n, i); break;
        case GL_INT_VEC3: case GL_BOOL_VEC3: glUniform3iv(at, n, i); break;
        case GL_INT_VEC4: case GL_BOOL_VEC4: glUniform4iv(at, n, i); break;
        case GL_UNSIGNED_INT: glUniform1uiv(at, n, ui); break;
        case GL_UNSIGNED_INT_VEC2: glUniform2uiv(at, n, ui); break;
        case GL_UNSIGNED_INT_VEC3: glUniform3uiv(at, n, ui); break;
        case GL_UNSIGNED_INT_VEC4: glUniform4uiv(at, n, ui); break;
        default: break;
    }
}

struct ActiveVariable {
    std::string name;
    GLint size;
    GLenum type;
};

// The program's active uniforms, or its active attributes.
std::vector<ActiveVariable> ActiveVariables(GLuint program, bool uniforms) {
    GLint count = 0, longest = 0;
    glGetProgramiv(program, uniforms ? GL_ACTIVE_UNIFORMS : GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(program, uniforms ? GL_ACTIVE_UNIFORM_MAX_LENGTH : GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    // GL's longest length counts the closing zero. The buffer has at least two characters, so it
    // is valid even when the program has no variables.
    std::vector<char> name(static_cast<size_t>(std::max(longest, 1)) + 1, '\0');
    std::vector<ActiveVariable> list;
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        ActiveVariable v{};
        const auto index = static_cast<GLuint>(i);
        const auto room = static_cast<GLsizei>(name.size());
        if (uniforms) {
            glGetActiveUniform(program, index, room, &length, &v.size, &v.type, name.data());
        } else {
            glGetActiveAttrib(program, index, room, &length, &v.size, &v.type, name.data());
        }
        v.name.assign(name.data(), static_cast<size_t>(std::max(length, 0)));
        list.push_back(std::move(v));
    }
    return list;
}

// A source with a #version line of its own: its main renamed from the line after, then the
// epilogue with the main that calls it.
std::string WithOwnVersionLine(const std::string& text, size_t end, int line, const char* epilogue) {
    return text.substr(0, end) + "#define main kwgfx_Main\n" + LineDirective(line + 1) + text.substr(end) + epilogue;
}

// Mesa's 8-bit path for framebuffers without depth draws programs that mix inputs or read
// uniforms wrongly (see HandsOneInputOn in GLFixedFunction.cpp). A game's program cannot be
// told apart, so each one's own main runs inside one that keeps it on the general path: it
// adds a uniform zero to the colour, or, where the outputs are the program's own, tests the
// pixel position against one.
constexpr const char* kFragmentEpilogue = R"GLSL(
#undef main
uniform vec4 kwgfx_Zero;
void main() {
    kwgfx_Main();
    KWGFX_COLOUR += kwgfx_Zero;
}
)GLSL";

// No output is named here, since the program declares its own and their names are not known. The
// uniform keeps the 0 that linking gives it, and gl_FragCoord.x is 0.5 at the centre of the
// leftmost pixel, so the test discards nothing.
constexpr const char* kVersionedFragmentEpilogue = R"GLSL(
#undef main
#ifdef GL_ES
uniform highp float kwgfx_Zero;  // an ES program need not give floats a precision
#else
uniform float kwgfx_Zero;
#endif
void main() {
    if (gl_FragCoord.x < kwgfx_Zero) discard;
    kwgfx_Main();
}
)GLSL";

}  // namespace KW_LOCAL
}  // namespace

// Wraps a game's vertex shader so that its main becomes kwgfx_Main, called by the epilogue's main.
// In the epilogue, clip space spans 2w across the viewport, so w / width is half a pixel: w / 800
// at a width of 800. Depth 2z - w takes z = 0 to -w and z = w to w, the range OpenGL clips to. A
// null source is treated as empty text.
std::string GLGameProgram_VertexSource(const char* source) {
    using namespace KW_LOCAL;
    const std::string text = source != nullptr ? source : "";
    size_t end = 0;
    int line = 0;
    if (FindVersionLine(text, &end, &line)) return WithOwnVersionLine(text, end, line, kVertexEpilogue);
    // A source without #version is taken as GLSL ES 1.00. Core 3.30 has no attribute or varying,
    // so macros turn them into this stage's in and out; the fragment stage maps varying to in
    // instead.
    return std::string("#version 330 core\n#define attribute in\n#define varying out\n") + kEsTextureFunctions +
           "#define main kwgfx_Main\n" + LineDirective(1) + text + kVertexEpilogue;
}

std::string GLGameProgram_FragmentSource(const char* source) {
    using namespace KW_LOCAL;
    const std::string text = source != nullptr ? source : "";
    size_t end = 0;
    int line = 0;
    if (FindVersionLine(text, &end, &line)) return WithOwnVersionLine(text, end, line, kVersionedFragmentEpilogue);
    // The ES colour outputs become the first target, or the first four.
    const bool several = text.find("gl_FragData") != std::string::npos;
    // Core 3.30 has no gl_FragColor or gl_FragData, so an output is declared and the old name
    // mapped to it; the array fills locations 0 to 3. KWGFX_COLOUR gives the epilogue one name for
    // the first target in both cases.
    return std::string("#version 330 core\n#define varying in\n") + kEsTextureFunctions +
           (several ? "layout(location = 0) out vec4 kwgfx_FragData[4];\n#define gl_FragData kwgfx_FragData\n"
                      "#define KWGFX_COLOUR kwgfx_FragData[0]\n"
                    : "layout(location = 0) out vec4 kwgfx_FragColour;\n#define gl_FragColor kwgfx_FragColour\n"
                      "#define KWGFX_COLOUR kwgfx_FragColour\n") +
           "#define main kwgfx_Main\n" + LineDirective(1) + text + kFragmentEpilogue;
}

// Fills the uniform and attribute lists of a linked program and gives its samplers their texture
// units. The program is left in use, because the sampler units are set through glUniform1iv.
// Variables that the linker removed are not active and so do not appear.
void GLProgram_Reflect(GLProgram* p) {
    using namespace KW_LOCAL;
    const GLuint program = p->m_Program;
    glUseProgram(program);
    p->m_Uniforms.clear();
    p->m_Attributes.clear();
    GLint unit = 0;
    for (const ActiveVariable& v : ActiveVariables(program, true)) {
        const GLint location = glGetUniformLocation(program, v.name.c_str());
        if (location < 0) continue;  // a member of a uniform block
        std::string text = v.name;
        // GL reports an array by its first element: "u_Bones[0]" is listed as "u_Bones", with its
        // length in elements.
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "[0]") == 0) text.resize(text.size() - 3);
        if (text.compare(0, std::strlen(kDevicePrefix), kDevicePrefix) == 0) {
            if (text == "kwgfx_ViewportSize") p->m_ViewportSize = location;
            if (text == "kwgfx_PixelBias") p->m_PixelBias = location;
            continue;
        }
        GLProgramUniform u;
        const TypeShape shape = ShapeOf(v.type);
        u.info.name = text;
        u.info.kind = shape.kind;
        u.info.components = shape.components;
        u.info.registersPerElement = shape.registers;
        u.info.elements = std::max(v.size, 1);
        u.type = v.type;
        u.location = location;
        // Room for each value of each register: an array of 2 mat4 needs 2 * 4 * 4 = 32 floats.
        // The values start at 0, as GL starts a uniform declared without an initialiser.
        const size_t values = static_cast<size_t>(u.info.elements) * shape.registers * shape.components;
        if (shape.kind == GFX_UNIFORM_FLOAT) u.floats.assign(values, 0.0f);
        if (shape.kind == GFX_UNIFORM_INT || shape.kind == GFX_UNIFORM_UINT || shape.kind == GFX_UNIFORM_BOOL) {
            u.ints.assign(values, 0);
        }
        if (shape.kind == GFX_UNIFORM_SAMPLER) {
            // Units are handed out in the order GL lists the samplers, and samplerUnit is the
            // first one of an array: an array of 3 that starts at unit 2 takes 2, 3 and 4, and the
            // next sampler gets 5.
            u.info.samplerUnit = unit;
            std::vector<GLint> units(static_cast<size_t>(u.info.elements));
            for (GLint& s : units) s = unit++;
            glUniform1iv(location, u.info.elements, units.data());
        }
        p->m_Uniforms.push_back(std::move(u));
    }
    for (const ActiveVariable& v : ActiveVariables(program, false)) {
        const GLint location = glGetAttribLocation(program, v.name.c_str());
        if (location < 0) continue;  // gl_VertexID and the like
        GLProgramAttribute a;
        a.location = static_cast<GLuint>(location);
        // An array of 2 mat4 takes 4 * 2 = 8 locations in a row.
        a.locations = LocationsOf(v.type) * static_cast<GLuint>(std::max(v.size, 1));
        // Only a single attribute of one location can be fed from a vertex element, and only under
        // a known name. The others stay in the list so that GLProgram_BindAttributes can give them
        // a constant. Usage and index are filled in only when the name matches.
        a.fed = v.size == 1 && a.locations == 1 && UsageOfName(v.name.c_str(), &a.usage, &a.usageIndex);
        p->m_Attributes.push_back(a);
    }
}

// Writes registers of four values each into the uniform's kept copy, converts them to its type and
// sends it. When both sources are given, floats wins; when floats is null, ints must not be. It
// returns false and sends nothing for samplers, unknown types, a first register outside the
// uniform or a count below 1.
bool GLProgram_WriteRegisters(GLProgramUniform* u, int first, int count, const float* floats, const int32_t* ints) {
    using namespace KW_LOCAL;
    const GfxUniform& info = u->info;
    if (info.kind == GFX_UNIFORM_SAMPLER || info.kind == GFX_UNIFORM_OTHER) return false;
    const int64_t total = static_cast<int64_t>(info.elements) * info.registersPerElement;
    if (first < 0 || first >= total || count <= 0) return false;
    // Registers past the end are dropped and the rest still written. The sum is made in 64 bits,
    // because first + count could overflow an int.
    const int64_t last = std::min<int64_t>(total, static_cast<int64_t>(first) + count);
    for (int64_t r = first; r < last; ++r) {
        for (int32_t c = 0; c < info.components; ++c) {
            // The source steps by 4 values, the copy by the type's components. For an array of 2
            // vec3 written from register 1, source values 0, 1 and 2 go to places 3, 4 and 5, and
            // source value 3 is skipped.
            const size_t from = static_cast<size_t>(r - first) * 4 + static_cast<size_t>(c);
            const size_t to = static_cast<size_t>(r) * info.components + static_cast<size_t>(c);
            if (info.kind == GFX_UNIFORM_FLOAT) {
                u->floats[to] = floats != nullptr ? floats[from] : static_cast<float>(ints[from]);
            } else if (info.kind == GFX_UNIFORM_BOOL) {
                u->ints[to] = (floats != nullptr ? floats[from] != 0.0f : ints[from] != 0) ? 1 : 0;
            } else if (info.kind == GFX_UNIFORM_UINT) {
                const uint32_t v = floats != nullptr ? FloatToUnsigned(floats[from]) : static_cast<uint32_t>(ints[from]);
                // Copies the bits, so a value above the signed maximum survives until Upload reads
                // it as unsigned.
                std::memcpy(&u->ints[to], &v, sizeof v);
            } else {
                u->ints[to] = floats != nullptr ? FloatToInt(floats[from]) : ints[from];
            }
        }
    }
    // The whole uniform goes out, not just the registers written; the others are sent again with
    // their kept values. The program must be in use.
    Upload(*u);
    return true;
}

// Feeds the vertex epilogue of the program in use. The bias is in pixels, and the shader turns it
// into clip space as 2 * bias / viewport, so neither viewport side may be 0.
void GLProgram_SetConversion(const GLProgram& p, float viewportWidth, float viewportHeight, uint32_t primitiveType) {
    if (p.m_ViewportSize >= 0) glUniform2f(p.m_ViewportSize, viewportWidth, viewportHeight);
    const float bias = GLProgram_PixelBias(primitiveType);
    if (p.m_PixelBias >= 0) glUniform2f(p.m_PixelBias, bias, bias);
}

// The offset is passed as a pointer because GL reads it as a byte position in the buffer bound to
// GL_ARRAY_BUFFER, which must be the vertex buffer when this is called.
void GLProgram_PointAttribute(GLuint location, const GfxVertexElement& e, GLsizei stride, size_t offset) {
    const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    switch (e.Type) {
        // The colour 0x80FF4020 lies in little-endian memory as 20 40 FF 80; GL_BGRA makes red FF,
        // green 40, blue 20 and alpha 80. GL takes this order only with normalised values, so
        // GL_TRUE is required.
        case GFX_DECLTYPE_D3DCOLOR:
            // Blue, green, red, alpha bytes arrive as red, green, blue, alpha.
            glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at);
            break;
        // The normalised form turns a byte of 255 into 1.0; the plain form below hands the shader
        // 255.0.
        case GFX_DECLTYPE_UBYTE4N: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at); break;
        case GFX_DECLTYPE_UBYTE4: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at); break;
        default:
            // The remaining types are read as 32-bit floats, so the size in bytes over 4 is the
            // number of components: 12 bytes give 3.
            glVertexAttribPointer(location, static_cast<GLint>(GfxDeclType_Size(e.Type) / 4), GL_FLOAT, GL_FALSE,
                                  stride, at);
            break;
    }
    glEnableVertexAttribArray(location);
}

// Points each attribute at its element in the layout, or gives it a constant when there is none.
// Base is the byte position of the first vertex, to which the element's own offset is added.
void GLProgram_BindAttributes(const GLProgram& p, const GfxVertexLayout& layout, size_t base, GLsizei stride) {
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const float kNoNormal[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (const GLProgramAttribute& a : p.m_Attributes) {
        const GfxVertexElement* e = a.fed ? layout.Find(a.usage, a.usageIndex) : nullptr;
        if (e != nullptr) {
            GLProgram_PointAttribute(a.location, *e, stride, base + e->Offset);
            continue;
        }
        // Without data a colour is opaque white, so multiplying by it changes nothing, a normal is
        // all zero, and anything else is 0, 0, 0, 1.
        const float* constant = kZero;
        if (a.fed && a.usage == GFX_DECLUSAGE_COLOR) constant = kWhite;
        if (a.fed && a.usage == GFX_DECLUSAGE_NORMAL) constant = kNoNormal;
        for (GLuint l = 0; l < a.locations; ++l) {
            // GL uses the constant only while the location's array is off, and an earlier draw may
            // have left it on. Matrices and arrays need this for each of their locations.
            glDisableVertexAttribArray(a.location + l);
            glVertexAttrib4fv(a.location + l, constant);
        }
    }
}

// Enabled arrays belong to the vertex array object, not to the program, so they would stay on for
// the next program's draw and could read from this draw's buffer. Disabling a location that is
// already off does no harm.
void GLProgram_ReleaseAttributes(const GLProgram& p) {
    for (const GLProgramAttribute& a : p.m_Attributes) {
        for (GLuint l = 0; l < a.locations; ++l) glDisableVertexAttribArray(a.location + l);
    }
}
