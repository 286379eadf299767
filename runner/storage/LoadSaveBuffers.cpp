// Buffers written to and read from whole files in the file areas.
#include <cstring>

#include "core/MemoryManager.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

// Moves bytes between an IBuffer and whole files through a temporary block that each function
// frees itself. Saving copies a range out for LoadSave_WriteFile; loading reads the whole file
// before Buffer_LoadBlock takes its part.
bool LoadSave_SaveBuffer(IBuffer* buffer, const char* name, int32_t offset, int32_t size) {
    if (buffer == nullptr) return false;
    int32_t length = 0;
    uint8_t* block = Buffer_CopyRange(buffer, offset, size, &length);
    const bool ok = LoadSave_WriteFile(name, block, length);
    MEM_FREE(block);
    return ok;
}

bool LoadSave_LoadBuffer(IBuffer* buffer, const char* name, int32_t sourceOffset, int32_t count, int32_t destOffset) {
    if (buffer == nullptr || name == nullptr) return false;
    if (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) return false;
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveOrBundleFile(name, &size);
    if (data == nullptr) return false;
    // An empty file still gives a non-null block, so it arrives here with size 0 and counts as
    // loaded.
    Buffer_LoadBlock(buffer, data, size, sourceOffset, count, destOffset);
    MEM_FREE(data);
    return true;
}
