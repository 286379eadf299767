// Vertex formats: scripts describe their own vertex layouts element by element. An ended
// format lives in the format registry under an id (its slot OR 0x1000000, which no fixed
// batch layout has), knows its elements' offsets, its stride and the device's element list
// made from it. Vertex buffers are written and drawn in a format; the vertex batch takes a
// format id where it otherwise takes a layout of 16, 24 or 36 bytes. Main thread only.
#pragma once
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

// Element types: code, bytes.
enum VertexElementType : int32_t {
    VET_FLOAT1 = 1, VET_FLOAT2 = 2, VET_FLOAT3 = 3, VET_FLOAT4 = 4, VET_COLOUR = 5, VET_UBYTE4 = 6,
};
// Usages 1 to 14; 5 to 14 are blend weights (5 and 6), tangents (7 and 8), binormal,
// tessellation factor, transformed position, fog, depth and sample.
enum VertexUsage : int32_t { VU_POSITION = 1, VU_COLOUR = 2, VU_NORMAL = 3, VU_TEXCOORD = 4, VU_LAST = 14 };

struct VertexElement {
    int32_t offset;    // bytes from the start of the vertex
    int32_t type;      // VertexElementType
    int32_t usage;     // VertexUsage
    uint32_t bit;      // the n-th element added has 1 << n
};

struct VertexFormat {
    int32_t id = 0;
    int32_t elementCount = 0;
    VertexElement* elements = nullptr;     // from the memory manager
    GfxVertexElement* declaration = nullptr;  // the device's list; null when it cannot be laid out
    uint32_t mask = 0;
    int32_t stride = 0;
};

constexpr int32_t kVertexFormatIdBase = 0x1000000;
constexpr int32_t kVertexFormatMaxElements = 32;

// Bytes of an element type (0 outside 1 to 6).
int32_t VertexFormat_TypeSize(int32_t type);

// The format of an id; null for an id below 0x1000000, beyond the registry or of an empty slot.
VertexFormat* VertexFormat_Get(int64_t id);
// Appends an element after the others; answers the new stride.
int32_t VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit);
// Stores an ended format in the lowest empty slot (or a new one); answers it with its id.
VertexFormat* VertexFormat_Add(VertexFormat* format);
// Makes the device's element list: one element per format element, usage indexes counted per
// usage code. A format the device cannot lay out (no position, an unknown type) keeps none.
void VertexFormat_CreateDeclaration(VertexFormat* format);
// Releasing the list and deleting a format first draw the format's vertices still in the batch.
void VertexFormat_ReleaseDeclaration(VertexFormat* format);
// Empties every slot holding the format, takes it off every vertex buffer and frees it (the
// caller releases the declaration first).
void VertexFormat_Delete(VertexFormat* format);
// Frees every format and the registry (shutdown).
void VertexFormat_FreeAll();
// FreeAll, then drops a format under construction (game end).
void VertexFormat_Shutdown();

// The vertex size of a format id (0 when unknown), and the format made current on the device
// (false when unknown or it cannot be laid out): what the vertex batch asks of formats.
uint32_t VertexFormat_Stride(uint32_t id);
bool VertexFormat_Apply(uint32_t id);
// Installs the two into the graphics services.
void VertexFormat_InstallServices();

// The format under construction.
struct VertexFormatBuilder {
    VertexFormat* format = nullptr;
    uint32_t nextBit = 0;   // 1 after begin, doubled per element, 0 after 32 elements
};
extern VertexFormatBuilder g_VertexFormatBuilder;

// Registers the vertex-format family ("Shaders..", after the shader names). Registering twice
// adds nothing.
void InitVertexFormatFunctions();
