// Compiling and linking the library's programs, for the fixed-function programs and the
// programs of the graphics code alike.
#include <algorithm>

#include "platform/gfx/GLFixedFunction.h"
#include "platform/gfx/GLProgram.h"

namespace {
namespace KW_LOCAL {

// Joins the pieces in order into one source and compiles it. The caller owns the returned shader;
// on failure it is already deleted.
GLuint CompileShader(GLenum kind, const char* const* sources, int count, std::string* errors) {
    GLuint shader = glCreateShader(kind);
    if (shader == 0) {
        if (errors) *errors = "could not create a shader object";
        return 0;
    }
    // Null lengths mean that each piece must end in a zero byte.
    glShaderSource(shader, count, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing zero and is 0 without a log; one byte at least
        // then leaves an empty message.
        std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        // Assigning through c_str() stops at the first zero, so the padding stays out of the
        // message.
        if (errors) *errors = text.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace KW_LOCAL
}  // namespace

GLuint GLProgram_Link(const char* const* vertexSources, int vertexCount, const char* const* fragmentSources,
                      int fragmentCount, std::string* errors, bool* fragmentFailed) {
    if (fragmentFailed) *fragmentFailed = false;
    GLuint vs = KW_LOCAL::CompileShader(GL_VERTEX_SHADER, vertexSources, vertexCount, errors);
    if (vs == 0) return 0;
    // Set ahead of the compile so that every later failure reports true. It stays true on success
    // too, so it means something only when 0 is returned.
    if (fragmentFailed) *fragmentFailed = true;
    GLuint fs = KW_LOCAL::CompileShader(GL_FRAGMENT_SHADER, fragmentSources, fragmentCount, errors);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    if (program == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        if (errors) *errors = "could not create a program object";
        return 0;
    }
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Bindings take effect at the next link, so they must come before glLinkProgram. Names the
    // program lacks do no harm.
    glBindAttribLocation(program, GFX_ATTRIB_POSITION, "in_Position");
    glBindAttribLocation(program, GFX_ATTRIB_NORMAL, "in_Normal");
    glBindAttribLocation(program, GFX_ATTRIB_COLOUR, "in_Colour");
    glBindAttribLocation(program, GFX_ATTRIB_TEXCOORD, "in_TextureCoord");
    glLinkProgram(program);
    // The linked program no longer needs its shaders. Detached, they are freed by the deletes
    // below whether or not the link succeeded.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, text.data());
        if (errors) *errors = text.c_str();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

