#include "graphics/EmbeddedImages.h"

#include "graphics/GRTexture.h"

namespace {
namespace KW_LOCAL {

const uint8_t* s_Table = nullptr;
size_t s_Size = 0;
uint32_t s_Count = 0;

uint32_t ReadU32(size_t at) {
    return static_cast<uint32_t>(s_Table[at]) | static_cast<uint32_t>(s_Table[at + 1]) << 8 |
           static_cast<uint32_t>(s_Table[at + 2]) << 16 | static_cast<uint32_t>(s_Table[at + 3]) << 24;
}

}  // namespace KW_LOCAL
}  // namespace

void EmbeddedImage_RegisterTable(const uint8_t* table, size_t size) {
    using namespace KW_LOCAL;
    s_Table = table;
    s_Size = table != nullptr ? size : 0;
    s_Count = 0;
    if (s_Size < 4) return;
    const uint32_t count = ReadU32(0);
    if (count <= (s_Size - 4) / 8) s_Count = count;
}

int32_t EmbeddedImage_Count() { return static_cast<int32_t>(KW_LOCAL::s_Count); }

GRTexture* EmbeddedImage_CreateTexture(int32_t n) {
    using namespace KW_LOCAL;
    TextureFileRequest request;
    if (n >= 0 && static_cast<uint32_t>(n) < s_Count) {
        const uint32_t size = ReadU32(4 + 8 * static_cast<size_t>(n));
        const uint32_t offset = ReadU32(8 + 8 * static_cast<size_t>(n));
        if (offset <= s_Size && size <= s_Size - offset) {
            // The texture layer only reads the image (a texture made on demand reads it later,
            // and the table lives as long as the program).
            request.data = const_cast<uint8_t*>(s_Table + offset);
            request.size = size;
        }
    }
    return GR_D3D_TextureFromFile(request);
}
