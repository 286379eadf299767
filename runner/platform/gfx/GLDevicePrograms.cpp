// The OpenGL device's programs and their uniforms.
#include <algorithm>

#include "platform/gfx/GLDevice.h"

// Links shader sources into programs, tracks which one is selected and writes its uniforms. Both
// create methods hand a linked program to AddProgram, which puts it in m_AllPrograms, the list
// that SetProgram and DestroyProgram check pointers against. m_Program is the caller's selection
// and m_BoundProgram the library's program in use, and the two may differ. The uniform setters
// therefore go through SetProgram after DrawHeld, because glUniform calls write to the program in
// use.
GfxProgram* GLDevice::CreateProgram(const char* vertexSource, const char* fragmentSource, std::string* errors) {
    DrawHeld();
    if (vertexSource == nullptr || fragmentSource == nullptr) {
        if (errors) *errors = "missing source";
        return nullptr;
    }
    std::string text;
    GLuint program = GLProgram_Link(&vertexSource, 1, &fragmentSource, 1, &text);
    if (program == 0) {
        GfxLog("GfxDevice: program failed:\n%s\n", text.c_str());
        if (errors) *errors = text;
        return nullptr;
    }
    return AddProgram(program);
}

// Takes over the linked program: DestroyProgram later deletes both the library object and the
// GLProgram made here.
GLProgram* GLDevice::AddProgram(GLuint program) {
    auto* p = new GLProgram();
    p->m_Program = program;
    GLProgram_Reflect(p);
    // Puts the program named by m_BoundProgram back in use, so SetProgram can go on trusting that
    // cached name after the reflection.
    glUseProgram(m_BoundProgram);
    m_AllPrograms.push_back(p);
    return p;
}

GfxProgram* GLDevice::CreateGameProgram(const char* vertexSource, const char* fragmentSource, std::string* errors,
                                        bool* fragmentStage) {
    DrawHeld();
    if (fragmentStage) *fragmentStage = false;
    if (vertexSource == nullptr || fragmentSource == nullptr) {
        if (errors) *errors = "missing source";
        return nullptr;
    }
    const std::string vs = GLGameProgram_VertexSource(vertexSource);
    const std::string fs = GLGameProgram_FragmentSource(fragmentSource);
    // These pointers reach into vs and fs, so both strings have to live until the link is done.
    const char* v = vs.c_str();
    const char* f = fs.c_str();
    std::string text;
    bool fragment = false;
    GLuint program = GLProgram_Link(&v, 1, &f, 1, &text, &fragment);
    if (program == 0) {
        if (errors) *errors = text;
        // The flag is filled in after a failed link; missing source leaves it false.
        if (fragmentStage) *fragmentStage = fragment;
        return nullptr;
    }
    return AddProgram(program);
}

void GLDevice::DestroyProgram(GfxProgram* program) {
    DrawHeld();
    // The pointer is compared and not followed, so null or an unknown program does nothing.
    auto it = std::find(m_AllPrograms.begin(), m_AllPrograms.end(), program);
    if (it == m_AllPrograms.end()) return;
    GLProgram* p = *it;
    if (m_Program == p) m_Program = nullptr;
    // The library puts off deleting a program that is in use. Resetting m_BoundProgram also
    // matters because a later program may get the same name, and SetProgram would then skip
    // glUseProgram.
    if (m_BoundProgram == p->m_Program) {
        glUseProgram(0);
        m_BoundProgram = 0;
    }
    glDeleteProgram(p->m_Program);
    m_AllPrograms.erase(it);
    delete p;
}

bool GLDevice::SetProgram(GfxProgram* program) {
    if (program != static_cast<GfxProgram*>(m_Program)) DrawHeld();
    if (program == nullptr) {
        // Deselecting leaves the library's program in use and m_BoundProgram unchanged, so
        // selecting it again needs no library call.
        m_Program = nullptr;
        return true;
    }
    auto it = std::find(m_AllPrograms.begin(), m_AllPrograms.end(), program);
    if (it == m_AllPrograms.end()) return false;
    m_Program = *it;
    if (m_BoundProgram != m_Program->m_Program) {
        glUseProgram(m_Program->m_Program);
        m_BoundProgram = m_Program->m_Program;
    }
    return true;
}

bool GLDevice::SetUniformFloats(int location, int components, int count, const float* values) {
    DrawHeld();
    if (m_Program == nullptr || location < 0 || values == nullptr || count <= 0) return false;
    SetProgram(m_Program);
    switch (components) {
        case 1: glUniform1fv(location, count, values); break;
        case 2: glUniform2fv(location, count, values); break;
        case 3: glUniform3fv(location, count, values); break;
        case 4: glUniform4fv(location, count, values); break;
        default: return false;
    }
    // A location that does not fit the call, such as a float written to an integer uniform, raises
    // a library error and comes back as false.
    return !TakeGLError(nullptr);
}

bool GLDevice::SetUniformInts(int location, int components, int count, const int32_t* values) {
    DrawHeld();
    if (m_Program == nullptr || location < 0 || values == nullptr || count <= 0) return false;
    SetProgram(m_Program);
    switch (components) {
        case 1: glUniform1iv(location, count, values); break;
        case 2: glUniform2iv(location, count, values); break;
        case 3: glUniform3iv(location, count, values); break;
        case 4: glUniform4iv(location, count, values); break;
        default: return false;
    }
    return !TakeGLError(nullptr);
}

bool GLDevice::SetUniformRegisters(int index, int first, int count, const float* values) {
    return values != nullptr && WriteRegisters(index, first, count, values, nullptr);
}

bool GLDevice::SetUniformRegistersInt(int index, int first, int count, const int32_t* values) {
    return values != nullptr && WriteRegisters(index, first, count, nullptr, values);
}

// Exactly one of floats and ints is set by the two callers above. The index is a position in
// m_Uniforms, not a library location.
bool GLDevice::WriteRegisters(int index, int first, int count, const float* floats, const int32_t* ints) {
    DrawHeld();
    if (m_Program == nullptr || index < 0 || index >= m_Program->UniformCount()) return false;
    SetProgram(m_Program);
    if (!GLProgram_WriteRegisters(&m_Program->m_Uniforms[static_cast<size_t>(index)], first, count, floats, ints)) {
        return false;
    }
    return !TakeGLError(nullptr);
}

bool GLDevice::SetUniformMatrices(int location, int count, const float* values) {
    DrawHeld();
    if (m_Program == nullptr || location < 0 || values == nullptr || count <= 0) return false;
    SetProgram(m_Program);
    // Each matrix is 16 floats taken column by column, without transposing, so a count of 2 reads
    // 32 floats.
    glUniformMatrix4fv(location, count, GL_FALSE, values);
    return !TakeGLError(nullptr);
}
