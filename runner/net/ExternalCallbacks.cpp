#include "net/ExternalCallbacks.h"

#include <cstdarg>
#include <vector>

#include "net/AsyncRequest.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

// A map that exists is queued; any other handle is dropped (the library owns the mistake).
void QueueEvent(int32_t map, int32_t kind) {
    if (DS_Exists(DS_KIND_MAP, map)) AsyncEvent_Queue(map, kind);
}

// count, then count triples (key, real, text or null); the texts are copied.
int32_t CreateMap(int32_t count, ...) {
    constexpr int32_t kMostPairs = 65536;
    if (count < 0) count = 0;
    if (count > kMostPairs) count = kMostPairs;
    std::vector<DSMapPair> pairs(static_cast<size_t>(count));
    va_list list;
    va_start(list, count);
    for (DSMapPair& pair : pairs) {
        pair.key = va_arg(list, const char*);
        pair.real = va_arg(list, double);
        pair.text = va_arg(list, const char*);
        if (pair.key == nullptr) pair.key = "";
    }
    va_end(list);
    return DSMap_CreateFromPairs(count, pairs.data());
}

// Both add nothing to a handle that names no map.
bool AddReal(int32_t map, const char* key, double value) { return key != nullptr && DSMap_AddRealDirect(map, key, value); }
bool AddText(int32_t map, const char* key, const char* text) {
    return key != nullptr && DSMap_AddStringDirect(map, key, text);
}

}  // namespace KW_LOCAL
}  // namespace

void ExternalCallbacks_Register(void* address) {
    using namespace KW_LOCAL;
    auto call = reinterpret_cast<ExternalRegisterCallbacks>(address);
    call(reinterpret_cast<void*>(&QueueEvent), reinterpret_cast<void*>(&CreateMap), reinterpret_cast<void*>(&AddReal),
         reinterpret_cast<void*>(&AddText));
}
