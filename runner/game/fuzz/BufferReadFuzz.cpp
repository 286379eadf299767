// libFuzzer target: bytes loaded into a buffer of any type and alignment and read back with
// the typed readers, peeks, seeks, the saved-value reader, the range operations and copies into
// a small wrap buffer.
//
// Input: byte 0 the buffer type (fixed, grow, wrap or fast), byte 1 the alignment (1 to 16),
// byte 2 the number of operation bytes that follow (up to 31), those operation bytes, and then
// the bytes loaded into the buffer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "game/fuzz/FuzzSupport.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kTypes[] = {BUFFER_FIXED, BUFFER_GROW, BUFFER_WRAP, BUFFER_FAST};

void ReadOnce(IBuffer* b, int32_t valueType) {
    DynValue v = DynValue_Undefined();
    b->Read(valueType, &v);
    DynValue_Free(&v);
}

// One operation, chosen by the byte: a typed read, a peek, a seek, a saved value, a range
// operation or a copy out of the buffer.
void Operate(IBuffer* b, uint8_t op) {
    const int32_t valueType = 1 + op % 13;
    switch (op / 13 % 8) {
    case 0:
    case 1:
        ReadOnce(b, valueType);
        break;
    case 2: {
        DynValue v = DynValue_Undefined();
        b->Peek(static_cast<int32_t>(op) - 100, valueType, &v);
        DynValue_Free(&v);
        break;
    }
    case 3:
        b->Seek(op % 3, static_cast<int32_t>(op) * 37 - 4000);
        break;
    case 4: {
        DynValue v = DynValue_Undefined();
        DynValue_Load(&v, b);
        DynValue_Free(&v);
        break;
    }
    case 5:
        MEM_FREE(b->MD5(op - 190, op % 2 ? -1 : op));
        MEM_FREE(b->Base64Encode(op - 190, op % 2 ? -1 : op));
        break;
    case 6: {
        Buffer_Standard ring(16, BUFFER_WRAP, 1);
        b->Copy(op - 200, op % 2 ? INT32_MAX : op, &ring, op);
        break;
    }
    default: {
        int32_t length = 0;
        MEM_FREE(Buffer_CopyRange(b, op - 240, op % 2 ? -1 : op, &length));
        break;
    }
    }
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    static const bool ready = (Fuzz_Setup(), true);
    (void)ready;
    if (size < 3) return 0;
    const int32_t type = kTypes[data[0] % 4];
    const int32_t alignment = 1 << (data[1] % 5);
    const size_t ops = data[2] % 32;
    if (size < 3 + ops) return 0;
    const uint8_t* bytes = data + 3 + ops;
    const int32_t length = static_cast<int32_t>(size - 3 - ops);
    std::unique_ptr<IBuffer> buffer;
    if (type == BUFFER_FAST) {
        buffer = std::make_unique<Buffer_Fast>(length, alignment);
    } else {
        buffer = std::make_unique<Buffer_Standard>(length, type, alignment);
    }
    Buffer_LoadBlock(buffer.get(), bytes, length, 0, -1, 0);
    for (size_t i = 0; i < ops; ++i) Operate(buffer.get(), data[3 + i]);
    // Then every value type in turn to the end (a wrap buffer goes round once).
    for (int32_t i = 0; i < 2 * length + 8; ++i) ReadOnce(buffer.get(), 1 + i % 13);
    return 0;
}
