// libFuzzer target: any text read as a stack, queue, list, priority queue, grid and map, in the
// current and the legacy value layout; what was read is written out, read again, sorted or
// searched, and a map is walked from its first key to its last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/MemoryManager.h"
#include "game/fuzz/FuzzSupport.h"
#include "storage/DSContainers.h"
#include "storage/DSGrid.h"
#include "storage/DSHashMap.h"

namespace {
namespace KW_LOCAL {

// Writes the structure's text, reads it back into a fresh one and answers that one's text.
template <typename T>
void RoundTrip(const T& read) {
    char* text = read.WriteText();
    T again;
    if constexpr (requires { again.ReadText(text, false); }) {
        again.ReadText(text, false);
    } else {
        again.ReadText(text);
    }
    MEM_FREE(text);
}

template <typename T>
void ReadBoth(const char* text) {
    for (bool legacy : {false, true}) {
        T s;
        if (s.ReadText(text, legacy)) RoundTrip(s);
    }
}

// Walks the map by its keys; a walk that does not end within its size is a fault.
void WalkMap(const CDS_HashMap& map) {
    int32_t steps = 0;
    for (MapEntry* e = map.FindFirst(); e; e = map.FindNext(&e->key)) {
        if (++steps > map.Size()) __builtin_trap();
    }
}

DynValue Text(const char* t) {
    DynValue v;
    DynValue_InitString(&v, t);
    return v;
}

void WriteSeeds(const std::string& folder) {
    DynValue one = DynValue_Real(1), half = DynValue_Real(0.5), word = Text("word"), empty = Text("");
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_List list;
    CDS_Priority priority;
    CDS_Grid2D grid;
    CDS_HashMap map;
    for (const DynValue* v : {&one, &word, &half}) {
        stack.Push(v);
        queue.Enqueue(v);
        list.Add(v);
        priority.Add(v, &half);
    }
    grid.Init(3, 2);
    grid.SetCell(2, 1, &word);
    grid.SetCell(0, 0, &one);
    map.Add(&word, &one);
    map.Add(&one, &word);
    map.Add(&empty, &half);
    auto seed = [&](const char* name, char* text) {
        Fuzz_WriteSeed(folder, name, std::string(text));
        MEM_FREE(text);
    };
    seed("stack.txt", stack.WriteText());
    seed("queue.txt", queue.WriteText());
    seed("list.txt", list.WriteText());
    seed("priority.txt", priority.WriteText());
    seed("grid.txt", grid.WriteText());
    seed("map.txt", map.WriteText());
    for (DynValue* v : {&word, &empty}) DynValue_Free(v);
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
    ReadBoth<CDS_Stack>(text.c_str());
    ReadBoth<CDS_Queue>(text.c_str());
    ReadBoth<CDS_List>(text.c_str());
    ReadBoth<CDS_Priority>(text.c_str());
    ReadBoth<CDS_Grid2D>(text.c_str());
    {
        CDS_List list;
        if (list.ReadText(text.c_str(), false)) list.Sort(true);
    }
    {
        CDS_Grid2D grid;
        if (grid.ReadText(text.c_str(), false)) {
            grid.SortByColumn(0, 1);
            // One more column, while that stays small (a grid may hold 2^26 cells).
            if ((int64_t{grid.Width()} + 1) * grid.Height() <= 4096) grid.Resize(grid.Width() + 1, grid.Height());
        }
    }
    CDS_HashMap map;
    map.ReadText(text.c_str());
    WalkMap(map);
    RoundTrip(map);
    return 0;
}
