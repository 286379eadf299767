// libFuzzer target: any text read as a map (ds_map_read's form); then every key found again, the
// map walked from its first key to its last with find-next, and every other key deleted. Each
// step looks at a bounded number of stored keys per entry, however the keys crowd into one
// bucket: a search walks a short bucket, or takes an ordered search of a long one. A step that
// looks at more is a fault, as is a walk that does not end within the map's size.
//
// With KW_FUZZ_SEEDS_OUT set, the target writes its seed there instead: a map of strings and
// reals. The committed corpus holds a text whose 400 keys all fall in one bucket.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "game/fuzz/FuzzSupport.h"
#include "storage/DSHashMap.h"

namespace {
namespace KW_LOCAL {

// Keys looked at per entry: a walk of a bucket still too short for its index (fewer than 32
// keys), or a few ordered searches of about log2 n steps each.
uint64_t Allowed(uint64_t entries) { return (entries + 1) * (64 + 8 * std::bit_width(entries + 1)); }

class WorkBound {
public:
    explicit WorkBound(uint64_t entries) : m_Limit(Allowed(entries)), m_Start(DSMap_KeysExamined()) {}
    ~WorkBound() {
        if (DSMap_KeysExamined() - m_Start > m_Limit) __builtin_trap();
    }

private:
    uint64_t m_Limit, m_Start;
};

void WriteSeeds(const std::string& folder) {
    CDS_HashMap map;
    DynValue word, one = DynValue_Real(1), half = DynValue_Real(0.5), zero = DynValue_Real(-0.0);
    DynValue_InitString(&word, "word");
    map.Add(&word, &one);
    map.Add(&one, &word);
    map.Add(&half, &zero);
    map.Add(&zero, &half);
    char* text = map.WriteText();
    Fuzz_WriteSeed(folder, "map.txt", std::string(text));
    MEM_FREE(text);
    DynValue_Free(&word);
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_Setup();
    Fuzz_WriteSeedsWhenAsked(KW_LOCAL::WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    const std::string text = Fuzz_Text(data, size);
    uint64_t entries = 1;
    for (char c : text) entries += c == ',';
    CDS_HashMap map;
    {
        WorkBound bound(entries);
        map.ReadText(text.c_str());
    }
    const uint64_t count = static_cast<uint64_t>(map.Size());
    std::vector<MapEntry*> inOrder;
    {
        WorkBound bound(count);
        for (MapEntry* e = map.FindFirst(); e; e = map.FindNext(&e->key)) {
            inOrder.push_back(e);
            if (inOrder.size() > count) __builtin_trap();
        }
    }
    {
        WorkBound bound(count);
        for (MapEntry* e : inOrder)
            // Every key is found again, but a NaN, which equals nothing.
            if (map.Find(&e->key) == nullptr && !(e->key.Kind() == VALUE_REAL && std::isnan(e->key.real)))
                __builtin_trap();
    }
    {
        WorkBound bound(count);
        std::vector<DynValue> keys;
        for (size_t i = 0; i < inOrder.size(); i += 2) keys.push_back(inOrder[i]->key);
        for (const DynValue& key : keys) map.Delete(&key);
    }
    return 0;
}
