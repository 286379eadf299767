// The shaders' part of the resource chunks and their seams: the SHDR chunk's loader, the shader
// table emptied before a walk and freed with the game data (with the vertex buffers and
// formats), the fatal shader-compilation report, shaders found by name for the named-constant
// lookup, and the vertex buffers the buffer built-ins read. The shader steps run after the
// other resources' own.
#include "kilnrun/KilnRun.h"

#include "core/Constants.h"
#include "core/RuntimeError.h"
#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "game/ErrorReport.h"
#include "game/Objects.h"
#include "graphics/Shader.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexFormat.h"
#include "storage/BufferFunctions.h"

namespace {
namespace KW_LOCAL {

ResourceChunkLoaders s_Others;

bool LoadShaders(const DataFileView& view, const DataChunk& chunk) {
    return Shader_Load(view, chunk) || DataFile_Fail("%s", Shader_LoadError());
}

void Reset() {
    if (s_Others.reset != nullptr) s_Others.reset();
    Shader_FreeAll();
}

void Free() {
    if (s_Others.free != nullptr) s_Others.free();
    Shader_FreeAll();
    VertexBuffer_FreeAll();
    VertexFormat_Shutdown();
}

// The report names the shader and its stage: it is made with the shader's event type.
void ReportCompileFailure(const char* shaderName, bool fragment, const char* error) {
    struct EventTypeScope {
        int32_t saved = g_EventContext.type;
        ~EventTypeScope() { g_EventContext.type = saved; }
    } scope;
    ErrorReport_SetShaderContext(shaderName, fragment);
    g_EventContext.type = ERROR_EVENT_SHADER;
    Runtime_Error("%s", error);
}

}  // namespace KW_LOCAL
}  // namespace

void KilnRun_InstallShaders(ResourceChunkLoaders* loaders) {
    using namespace KW_LOCAL;
    s_Others = *loaders;
    loaders->shaders = LoadShaders;
    loaders->reset = Reset;
    loaders->free = Free;
    Shader_Services().compileReport = ReportCompileFailure;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_SHADER] = Shader_Find;
    Buffer_SetVertexBufferLookup(VertexBuffer_Lookup);
}
