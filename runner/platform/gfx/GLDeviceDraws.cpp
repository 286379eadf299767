// The OpenGL device's vertex layouts and draws.
#include "platform/gfx/GLDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
namespace KW_LOCAL {

// The pieces a long triangle list is drawn in (see DrawArrays).
constexpr int64_t kPiece = 4092;
// Requests of more bytes are drawn at once, and held ones up to this many together.
constexpr uint64_t kHeldBytes = 16384;

// Whether a triangle list is quads as sprites and rectangles are written: each six vertices
// A B C C D A, the fourth and sixth the same bytes as the third and first. Drawn as the four
// vertices A B C D with the indices 0 1 2 2 3 0, such a list gives the library the same two
// triangles with the same vertices in the same order.
bool IsQuadList(const uint8_t* v, int64_t count, uint32_t stride) {
    if (count % 6 != 0) return false;
    for (const uint8_t* end = v + count * stride; v != end; v += 6 * stride) {
        if (std::memcmp(v + 3 * stride, v + 2 * stride, stride) != 0 || std::memcmp(v + 5 * stride, v, stride) != 0) {
            return false;
        }
    }
    return true;
}

// Copies the four distinct vertices of each quad of the list.
void CompactQuads(uint8_t* to, const uint8_t* v, int64_t count, uint32_t stride) {
    for (const uint8_t* end = v + count * stride; v != end; v += 6 * stride) {
        std::memcpy(to, v, 3 * stride);
        std::memcpy(to + 3 * stride, v + 4 * stride, stride);
        to += 4 * stride;
    }
}

GLenum PrimitiveMode(uint32_t type) {
    switch (type) {
        case GFX_PT_POINTLIST: return GL_POINTS;
        case GFX_PT_LINELIST: return GL_LINES;
        case GFX_PT_LINESTRIP: return GL_LINE_STRIP;
        case GFX_PT_TRIANGLELIST: return GL_TRIANGLES;
        case GFX_PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        default: return GL_TRIANGLE_FAN;
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool GLDevice::SetFVF(uint32_t fvf) {
    GfxVertexLayout layout;
    if (!GfxVertexLayout_FromFVF(fvf, &layout)) return false;
    if (!m_HasLayout || !GfxVertexLayout_Same(layout, m_Layout)) DrawHeld();
    m_Layout = layout;
    m_HasLayout = true;
    return true;
}

bool GLDevice::SetVertexDeclaration(const GfxVertexElement* elements, int count, uint32_t stride) {
    GfxVertexLayout layout;
    if (!GfxVertexLayout_FromElements(elements, count, stride, &layout)) return false;
    if (!m_HasLayout || !GfxVertexLayout_Same(layout, m_Layout)) DrawHeld();
    m_Layout = layout;
    m_HasLayout = true;
    return true;
}

void GLDevice::FixedFunctionStatesOf(GLFixedFunctionStates* states) const {
    states->renderStates = m_RenderStates;
    states->stage0 = m_StageStates[0];
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) states->lightTypes[i] = m_LightOn[i] ? m_Lights[i].Type : 0;
    states->textureBound = m_Textures[0] != nullptr;
    // Per-pixel fog reads w when the projection keeps the eye distance there.
    states->wProjection = m_Projection.m[2][3] != 0.0f && m_Projection.m[3][3] == 0.0f;
    states->whiteVertices = m_WhiteVertices;
    states->unitW = m_UnitW;
}

// Makes the program of the current states the fixed function's current one; false (logged)
// when it cannot be built.
bool GLDevice::SelectFixedFunction() {
    if (!m_FixedFunctionKeyDirty && m_FixedFunctionCurrent != nullptr) return true;
    GLFixedFunctionStates states;
    FixedFunctionStatesOf(&states);
    const GLFixedFunctionKey key = GLFixedFunction_MakeKey(states);
    std::string errors;
    m_FixedFunctionCurrent = m_FixedFunction->Get(key, &errors);
    if (m_FixedFunctionCurrent == nullptr) {
        GfxLog("GfxDevice: a fixed-function program failed:\n%s\n", errors.c_str());
        Fail("fixed-function program failed", 0);
        return false;
    }
    m_FixedFunctionKeyDirty = false;
    return true;
}

bool GLDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    using namespace KW_LOCAL;
    SettleSwap();
    if (!m_HasLayout || vertices == nullptr || primitiveCount == 0) return false;
    int64_t count = GfxPrimitive_VertexCount(type, primitiveCount);
    if (count <= 0) return false;
    if (stride == 0) stride = m_Layout.Stride;
    for (int i = 0; i < m_Layout.ElementCount; ++i) {
        const GfxVertexElement& e = m_Layout.Elements[i];
        if (e.Offset + GfxDeclType_Size(e.Type) > stride) return false;
    }
    uint64_t bytes = static_cast<uint64_t>(count) * stride;
    if (bytes > (uint64_t{1} << 31)) return false;
    // Only a shader can place vertices that have no position: the fixed function would put
    // them all at the origin. They are left out, and the log says so once.
    if (m_Program == nullptr && m_Layout.Find(GFX_DECLUSAGE_POSITION, 0) == nullptr) {
        if (!m_NoPositionTold) {
            GfxLog("GfxDevice: %s\n",
                   "vertices whose format has no position are drawn only by a shader; without one they draw nothing");
            m_NoPositionTold = true;
        }
        return false;
    }
    // Unlit white vertices (the common sprite) take a program that passes no colour. Only a
    // transform that keeps w at 1 lets them, so the vertices are not looked at otherwise.
    const bool white = m_Program == nullptr && m_RenderStates[GFX_RS_LIGHTING] == 0 && m_UnitW &&
                       GfxVertexLayout_AllWhite(m_Layout, vertices, count, stride);
    ++m_DrawCalls;

    // White vertices drawn by the program that passes colours come out as they do by the one
    // that passes none, so a run is white only while all its requests are.
    HeldRequests& held = m_Held;
    const bool joins = held.type == type && held.stride == stride && held.bytes.size() + bytes <= kHeldBytes;
    if (!joins) DrawHeld();
    if (bytes > kHeldBytes) return Issue(type, vertices, count, stride, white, nullptr, nullptr);
    if (held.counts.empty()) {
        held.type = type;
        held.stride = stride;
        held.white = white;
    }
    held.white = held.white && white;
    const auto first = static_cast<int64_t>(held.bytes.size() / stride);
    const auto* from = static_cast<const uint8_t*>(vertices);
    held.bytes.insert(held.bytes.end(), from, from + bytes);
    // A long triangle list keeps the pieces it is drawn in alone.
    const int64_t piece = type == GFX_PT_TRIANGLELIST ? kPiece : count;
    for (int64_t done = 0; done < count; done += piece) {
        held.firsts.push_back(static_cast<GLint>(first + done));
        held.counts.push_back(static_cast<GLsizei>(std::min(piece, count - done)));
    }
    return true;
}

void GLDevice::DrawHeldRequests() {
    HeldRequests& held = m_Held;
    const int64_t count = static_cast<int64_t>(held.bytes.size() / held.stride);
    if (held.counts.size() == 1) {
        Issue(held.type, held.bytes.data(), count, held.stride, held.white, nullptr, nullptr);
    } else {
        Issue(held.type, held.bytes.data(), count, held.stride, held.white, &held.firsts, &held.counts);
    }
    held.bytes.clear();
    held.firsts.clear();
    held.counts.clear();
}

void GLDevice::DropHeld() {
    m_Held.bytes.clear();
    m_Held.firsts.clear();
    m_Held.counts.clear();
}

bool GLDevice::Issue(uint32_t type, const void* vertices, int64_t count, uint32_t stride, bool white,
                     const std::vector<GLint>* firsts, const std::vector<GLsizei>* counts) {
    const size_t bytes = static_cast<size_t>(count) * stride;
    if (m_RenderStates[GFX_RS_ZENABLE] != 0 || m_RenderStates[GFX_RS_STENCILENABLE] != 0) {
        ReadyDepthStencil(m_DepthOwner);
    }
    BeforeWritingTargets();
    for (GLTexture* t : m_Targets) BeforeDrawingInto(t, false);
    ResolveSampledTextures();
    BindDrawTargets();
    GLuint program;
    if (m_Program != nullptr) {
        program = m_Program->m_Program;
    } else {
        if (white != m_WhiteVertices) {
            m_WhiteVertices = white;
            FixedFunctionKeyChanged();
        }
        if (!SelectFixedFunction()) return false;
        program = m_FixedFunctionCurrent->program;
    }
    if (program != m_BoundProgram) {
        glUseProgram(program);
        m_BoundProgram = program;
    }
    if (m_Program == nullptr) {
        m_FixedFunction->Upload(m_FixedFunctionCurrent, type);
    } else {
        GLProgram_SetConversion(*m_Program, static_cast<float>(m_Viewport.Width),
                                static_cast<float>(m_Viewport.Height), type);
    }

    glBindVertexArray(m_VertexArray);
    // A list of quads drawn by the fixed function goes as four vertices a quad and indices: the
    // library's vertex stage, which runs on this thread, then meets each vertex once. (A game's
    // program could read the vertex's number, which indices would change.)
    const auto* from = static_cast<const uint8_t*>(vertices);
    const bool quads = m_Program == nullptr && firsts == nullptr && type == GFX_PT_TRIANGLELIST &&
                       KW_LOCAL::IsQuadList(from, count, stride);
    size_t base = 0;
    uint32_t streamError = 0;
    void* mapped = m_VertexStream.Map(quads ? bytes / 6 * 4 : bytes, &base, &streamError);
    if (mapped != nullptr) {
        if (quads) {
            KW_LOCAL::CompactQuads(static_cast<uint8_t*>(mapped), from, count, stride);
        } else {
            std::memcpy(mapped, vertices, bytes);
        }
    }
    if (mapped == nullptr || !m_VertexStream.Unmap(&streamError)) {
        Fail("could not write the vertex store", streamError);
        return false;
    }
    auto draw = [&] {
        if (quads) {
            DrawQuads(count / 6);
        } else if (firsts == nullptr) {
            DrawArrays(type, count);
        } else {
            glMultiDrawArrays(KW_LOCAL::PrimitiveMode(type), firsts->data(), counts->data(),
                              static_cast<GLsizei>(counts->size()));
        }
    };

    // A program of the graphics code reads its attributes by name; the fixed function
    // reads the four usages at their fixed locations.
    if (m_Program != nullptr) {
        GLProgram_BindAttributes(*m_Program, m_Layout, base, static_cast<GLsizei>(stride));
        draw();
        GLProgram_ReleaseAttributes(*m_Program);
        return FinishDraw();
    }
    struct Slot {
        GLuint location;
        uint8_t usage, usageIndex;
        float fallback[4];
    };
    static const Slot kSlots[] = {
        {GFX_ATTRIB_POSITION, GFX_DECLUSAGE_POSITION, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
        {GFX_ATTRIB_NORMAL, GFX_DECLUSAGE_NORMAL, 0, {0.0f, 0.0f, 0.0f, 0.0f}},
        {GFX_ATTRIB_COLOUR, GFX_DECLUSAGE_COLOR, 0, {1.0f, 1.0f, 1.0f, 1.0f}},
        {GFX_ATTRIB_TEXCOORD, GFX_DECLUSAGE_TEXCOORD, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Slot& slot : kSlots) {
        const GfxVertexElement* e = m_Layout.Find(slot.usage, slot.usageIndex);
        if (e == nullptr) {
            glDisableVertexAttribArray(slot.location);
            glVertexAttrib4fv(slot.location, slot.fallback);
            continue;
        }
        GLProgram_PointAttribute(slot.location, *e, static_cast<GLsizei>(stride), base + e->Offset);
    }
    draw();
    return FinishDraw();
}

// Mesa's software renderer cuts a draw into pieces of at most 4,096 vertices and looks for
// screen-aligned quads (two triangles that make a rectangle, drawn far faster as one) only in a
// piece whose vertices come in whole sixes. A long triangle list goes out in pieces of 682 quads.
void GLDevice::DrawArrays(uint32_t type, int64_t count) {
    using namespace KW_LOCAL;
    const GLenum mode = KW_LOCAL::PrimitiveMode(type);
    if (type != GFX_PT_TRIANGLELIST || count <= kPiece) {
        glDrawArrays(mode, 0, static_cast<GLsizei>(count));
        return;
    }
    for (int64_t first = 0; first < count; first += kPiece) {
        glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(std::min(kPiece, count - first)));
    }
}

bool GLDevice::MakeQuadIndices() {
    static const GLushort kIndices[6] = {0, 1, 2, 2, 3, 0};
    glGenBuffers(1, &m_QuadIndices);
    if (m_QuadIndices == 0) return false;
    // The vertex array keeps the binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    return !TakeGLError(nullptr);
}

// Each quad is a draw of its own in one multiple draw, from its own first vertex with the same six
// indices. Mesa's software renderer draws a quad's pixels by how the draw it comes in is cut up (a
// quad whose two triangles it takes for a rectangle is drawn by a faster path that may round a
// filtered, blended pixel differently), so a quad alone in its draw is drawn as it is drawn alone,
// however many share its list; and so it was when the list's quads were requests of their own.
void GLDevice::DrawQuads(int64_t quads) {
    QuadPieces& pieces = m_QuadPieces;
    const auto n = static_cast<size_t>(quads);
    if (pieces.counts.size() < n) {
        pieces.counts.resize(n, 6);
        pieces.offsets.resize(n, nullptr);
        const size_t had = pieces.baseVertices.size();
        pieces.baseVertices.resize(n);
        for (size_t q = had; q < n; ++q) pieces.baseVertices[q] = static_cast<GLint>(q * 4);
    }
    glMultiDrawElementsBaseVertex(GL_TRIANGLES, pieces.counts.data(), GL_UNSIGNED_SHORT, pieces.offsets.data(),
                                  static_cast<GLsizei>(quads), pieces.baseVertices.data());
}

bool GLDevice::FinishDraw() {
    for (GLTexture* t : m_Targets) AfterDrawingInto(t);
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("draw failed", code);
        return false;
    }
    return true;
}
