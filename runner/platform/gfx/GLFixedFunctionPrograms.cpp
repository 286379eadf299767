/*
 * Builds, keeps and feeds the OpenGL programs of the fixed-function pipeline. A draw asks Get for
 * the program of its key, puts it in use and calls Upload, which sends the uniform groups whose
 * stale bits are set and then clears the bits. MarkStale only sets bits, so a state change costs
 * nothing on the GL side until a program draws again. The parameters hold pointers to the device's
 * state, so values are read at upload time, and a change that is not followed by MarkStale stays
 * unseen by programs that are up to date.
 */
#include "platform/gfx/GLFixedFunctionPrograms.h"

#include <cmath>
#include <cstring>

#include "platform/gfx/GLProgram.h"

namespace {
namespace KW_LOCAL {

// Takes one byte of a packed colour as 0 to 1: of 0x80FF0000, shift 16 gives 255 / 255 = 1.0 and
// shift 24 gives 128 / 255, about 0.502.
float Unorm8(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

// Fog states keep a float's bits in an integer: 0x3F800000 must read as 1.0, where a cast would
// give 1065353216.
float FloatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void UploadColour(GLint at, const GfxColorValue& c) {
    if (at >= 0) glUniform4f(at, c.r, c.g, c.b, c.a);
}

}  // namespace KW_LOCAL
}  // namespace

GLFixedFunctionPrograms::~GLFixedFunctionPrograms() {
    for (auto& entry : m_Programs) glDeleteProgram(entry.second->program);
}

void GLFixedFunctionPrograms::Free(GLFixedFunctionProgram* program) { glDeleteProgram(program->program); }

// The map owns the result. A later Get that links a new program while the cache is full frees them
// all, so a pointer must not be kept across calls.
GLFixedFunctionProgram* GLFixedFunctionPrograms::Get(const GLFixedFunctionKey& key, std::string* errors) {
    const uint64_t packed = key.Packed();
    auto it = m_Programs.find(packed);
    if (it != m_Programs.end()) return it->second.get();

    const std::string vs = GLFixedFunction_VertexSource(key);
    const std::string fs = GLFixedFunction_FragmentSource(key);
    const char* v = vs.c_str();
    const char* f = fs.c_str();
    // Linking comes before the cache is emptied, so a failure leaves the cache as it was. Nothing
    // is stored for the failed key, and the next Get tries it again.
    const GLuint linked = GLProgram_Link(&v, 1, &f, 1, errors);
    if (linked == 0) return nullptr;
    // The keys in use are few; a game that runs through very many starts afresh rather than
    // keeping them all.
    if (m_Programs.size() >= kMaxPrograms) {
        for (auto& entry : m_Programs) Free(entry.second.get());
        m_Programs.clear();
    }
    auto program = std::make_unique<GLFixedFunctionProgram>();
    GLFixedFunctionProgram* p = program.get();
    p->key = key;
    p->program = linked;
    // A uniform that this key's program does not use gets location -1, which Upload tests or GL
    // ignores.
    auto at = [linked](const char* name) { return glGetUniformLocation(linked, name); };
    p->worldViewProj = at("u_WorldViewProj");
    p->worldView = at("u_WorldView");
    p->viewportSize = at("u_ViewportSize");
    p->pixelBiasLocation = at("u_PixelBias");
    p->ambientLight = at("u_AmbientLight");
    p->matDiffuse = at("u_MatDiffuse");
    p->matAmbient = at("u_MatAmbient");
    p->matEmissive = at("u_MatEmissive");
    p->lightDiffuse = at("u_LightDiffuse");
    p->lightAmbient = at("u_LightAmbient");
    p->lightPosition = at("u_LightPosition");
    p->lightDirection = at("u_LightDirection");
    p->lightAttenuation = at("u_LightAttenuation");
    p->lightSpot = at("u_LightSpot");
    p->fogStart = at("u_FogStart");
    p->fogEnd = at("u_FogEnd");
    p->fogDensity = at("u_FogDensity");
    p->fogColour = at("u_FogColour");
    p->textureFactor = at("u_TextureFactor");
    p->alphaRef = at("u_AlphaRef");
    // The sampler reads stage 0 for good; the pixel shift starts at 0 as the program does.
    GLint current = 0;
    // glUniform1i acts on the program in use, so the new one is put in use briefly. If the
    // previous program was freed above, GL only drops it at this switch, and glIsProgram then
    // answers false.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(linked);
    const GLint sampler = at("u_Texture0");
    if (sampler >= 0) glUniform1i(sampler, 0);
    // The program in use may have gone with the cache just now: then none is in use.
    glUseProgram(glIsProgram(static_cast<GLuint>(current)) ? static_cast<GLuint>(current) : 0);
    m_Programs.emplace(packed, std::move(program));
    return p;
}

void GLFixedFunctionPrograms::MarkStale(uint32_t groups) {
    for (auto& entry : m_Programs) entry.second->stale |= groups;
}

void GLFixedFunctionPrograms::Upload(GLFixedFunctionProgram* p, uint32_t primitiveType) {
    using namespace KW_LOCAL;
    const float bias = GLProgram_PixelBias(primitiveType);
    // The shift follows the primitive type, not a stale group, so it is compared on each call,
    // before the early return.
    if (bias != p->pixelBias) {
        glUniform2f(p->pixelBiasLocation, bias, bias);
        p->pixelBias = bias;
    }
    if (p->stale == 0) return;
    const GLFixedFunctionParameters& d = m_Parameters;
    const uint32_t* rs = d.renderStates;
    if ((p->stale & GL_FF_TRANSFORM) != 0) {
        glUniformMatrix4fv(p->worldViewProj, 1, GL_FALSE, &d.worldViewProj->m[0][0]);
        if (p->worldView >= 0) glUniformMatrix4fv(p->worldView, 1, GL_FALSE, &d.worldView->m[0][0]);
        glUniform2f(p->viewportSize, static_cast<float>(d.viewport->Width), static_cast<float>(d.viewport->Height));
    }
    if ((p->stale & GL_FF_LIGHTS) != 0 && p->key.lighting) {
        const uint32_t a = rs[GFX_RS_AMBIENT];
        glUniform4f(p->ambientLight, Unorm8(a, 16), Unorm8(a, 8), Unorm8(a, 0), Unorm8(a, 24));
        UploadColour(p->matDiffuse, d.material->Diffuse);
        UploadColour(p->matAmbient, d.material->Ambient);
        UploadColour(p->matEmissive, d.material->Emissive);
        GLfloat diffuse[GFX_MAX_LIGHTS * 4], ambient[GFX_MAX_LIGHTS * 4], position[GFX_MAX_LIGHTS * 3],
            direction[GFX_MAX_LIGHTS * 3], attenuation[GFX_MAX_LIGHTS * 4], spot[GFX_MAX_LIGHTS * 3];
        const GfxMatrix& v = *d.view;
        for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
            const GfxLight& l = d.lights[i];
            diffuse[i * 4 + 0] = l.Diffuse.r;
            diffuse[i * 4 + 1] = l.Diffuse.g;
            diffuse[i * 4 + 2] = l.Diffuse.b;
            diffuse[i * 4 + 3] = l.Diffuse.a;
            ambient[i * 4 + 0] = l.Ambient.r;
            ambient[i * 4 + 1] = l.Ambient.g;
            ambient[i * 4 + 2] = l.Ambient.b;
            ambient[i * 4 + 3] = l.Ambient.a;
            const GfxVector3& p3 = l.Position;
            const GfxVector3& d3 = l.Direction;
            for (int c = 0; c < 3; ++c) {
                // Lights go to camera space as row vector times matrix. A position also takes the
                // translation in row 3; a direction must not. A changed view therefore makes the
                // light group stale too.
                position[i * 3 + c] = p3.x * v.m[0][c] + p3.y * v.m[1][c] + p3.z * v.m[2][c] + v.m[3][c];
                direction[i * 3 + c] = d3.x * v.m[0][c] + d3.y * v.m[1][c] + d3.z * v.m[2][c];
            }
            attenuation[i * 4 + 0] = l.Attenuation0;
            attenuation[i * 4 + 1] = l.Attenuation1;
            attenuation[i * 4 + 2] = l.Attenuation2;
            attenuation[i * 4 + 3] = l.Range;
            // Theta and Phi are full cone angles, so half of each is used: a Phi of 60 degrees
            // sends cos(30), about 0.866.
            spot[i * 3 + 0] = std::cos(l.Theta * 0.5f);
            spot[i * 3 + 1] = std::cos(l.Phi * 0.5f);
            spot[i * 3 + 2] = l.Falloff;
        }
        glUniform4fv(p->lightDiffuse, GFX_MAX_LIGHTS, diffuse);
        glUniform4fv(p->lightAmbient, GFX_MAX_LIGHTS, ambient);
        glUniform3fv(p->lightPosition, GFX_MAX_LIGHTS, position);
        glUniform3fv(p->lightDirection, GFX_MAX_LIGHTS, direction);
        glUniform4fv(p->lightAttenuation, GFX_MAX_LIGHTS, attenuation);
        glUniform3fv(p->lightSpot, GFX_MAX_LIGHTS, spot);
    }
    if ((p->stale & GL_FF_FOG) != 0 && p->key.fogSource != GL_FOG_SOURCE_NONE) {
        glUniform1f(p->fogStart, FloatFromBits(rs[GFX_RS_FOGSTART]));
        glUniform1f(p->fogEnd, FloatFromBits(rs[GFX_RS_FOGEND]));
        glUniform1f(p->fogDensity, FloatFromBits(rs[GFX_RS_FOGDENSITY]));
        const uint32_t fc = rs[GFX_RS_FOGCOLOR];
        glUniform3f(p->fogColour, Unorm8(fc, 16), Unorm8(fc, 8), Unorm8(fc, 0));
    }
    if ((p->stale & GL_FF_STAGE) != 0) {
        if (p->textureFactor >= 0) {
            const uint32_t tf = rs[GFX_RS_TEXTUREFACTOR];
            glUniform4f(p->textureFactor, Unorm8(tf, 16), Unorm8(tf, 8), Unorm8(tf, 0), Unorm8(tf, 24));
        }
        if (p->alphaRef >= 0) glUniform1i(p->alphaRef, static_cast<GLint>(rs[GFX_RS_ALPHAREF] & 0xFF));
    }
    // Groups skipped for this key are cleared as well, since a program's key does not change and
    // it will not need them later.
    p->stale = 0;
}
