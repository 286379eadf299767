// Creating a room's worth of instances (construction, the instance map and insertion into
// the active list by depth) and destroying them again.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"

namespace {
namespace KW_LOCAL {

struct World {
    World() {
        g_pObjectMap = &objects;
        objects.Init(OBJECT_MAP_BUCKETS);
        for (int i = 0; i < 16; ++i) {
            auto* o = new CObjectDef(i);
            o->m_Depth = (i % 5) * 10 - 20;
            objects.Insert(i, o);
        }
        for (int i = 1; i < 16; ++i) objects.Find(i)->m_pParent = objects.Find(i / 2);
        g_InstanceVariableCount = 8;
    }
    ~World() {
        objects.Clear(HASH_DELETE_VALUE);
        g_pObjectMap = nullptr;
    }
    CHash<CObjectDef> objects;
};

// depthKind: 0 one depth for all, 1 a few object depths, 2 a different depth for each
// instance in ascending order (every insert lands at the end, the longest walk from the
// front), 3 scattered depths.
void RoomStartAndEnd(benchmark::State& state, int depthKind) {
    World world;
    const int n = static_cast<int>(state.range(0));
    std::vector<CInstance*> made(static_cast<size_t>(n));
    for (auto _ : state) {
        InstanceList active;
        for (int i = 0; i < n; ++i) {
            CInstance* in = new CInstance(static_cast<float>(i % 640), static_cast<float>(i / 640), 100000 + i, i % 16, true);
            if (depthKind == 0) in->m_Depth = 0;
            if (depthKind == 2) in->m_Depth = static_cast<float>(i);
            if (depthKind == 3) in->m_Depth = static_cast<float>((i * 7919) % 1000);
            InstanceList_InsertByDepth(&active, in);
            InstanceMap_Insert(in->m_ID, in);
            made[static_cast<size_t>(i)] = in;
        }
        for (int i = 0; i < n; ++i) {
            CInstance* in = made[static_cast<size_t>(i)];
            InstanceMap_Delete(in->m_ID);
            InstanceList_Remove(&active, in);
            delete in;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RoomInstancesSameDepth(benchmark::State& state) { RoomStartAndEnd(state, 0); }
void BM_RoomInstancesObjectDepths(benchmark::State& state) { RoomStartAndEnd(state, 1); }
void BM_RoomInstancesAscendingDepths(benchmark::State& state) { RoomStartAndEnd(state, 2); }
void BM_RoomInstancesScatteredDepths(benchmark::State& state) { RoomStartAndEnd(state, 3); }
BENCHMARK(BM_RoomInstancesSameDepth)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomInstancesObjectDepths)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomInstancesAscendingDepths)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomInstancesScatteredDepths)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
