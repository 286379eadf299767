#include "core/InstanceGrid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/Instance.h"

namespace {
namespace KW_LOCAL {

// Cells of 64 × 64 pixels; an instance over more than 64 cells is kept aside, and an area over
// more than 1,024 cells is left to the caller's walk.
constexpr int64_t kCellSize = 64;
constexpr int64_t kAsideCells = 64;
constexpr int64_t kQueryCells = 1024;
// Beyond this a coordinate is not filed by cell (a box reaches at most 2^31).
constexpr double kFarthest = 1099511627776.0;  // 2^40

constexpr uint8_t kNotFiled = 0;
constexpr uint8_t kInCells = 1;
constexpr uint8_t kAside = 2;

struct Grid {
    std::unordered_map<uint64_t, std::vector<CInstance*>> cells;
    std::vector<CInstance*> aside;
    std::vector<CInstance*> queue;
    uint32_t mark = 0;
};

Grid& TheGrid() {
    static Grid* grid = new Grid;  // outlives every instance deleted at exit
    return *grid;
}

int64_t CellOf(int64_t v) { return v >= 0 ? v / kCellSize : -((-v + kCellSize - 1) / kCellSize); }

uint64_t Key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

void Unfile(Grid& g, CInstance* in) {
    if (in->m_GridFiled == kAside) {
        const int32_t slot = in->m_GridAsideSlot;
        CInstance* moved = g.aside.back();
        g.aside[slot] = moved;
        moved->m_GridAsideSlot = slot;
        g.aside.pop_back();
    } else if (in->m_GridFiled == kInCells) {
        for (int64_t cy = in->m_GridCells[1]; cy <= in->m_GridCells[3]; ++cy)
            for (int64_t cx = in->m_GridCells[0]; cx <= in->m_GridCells[2]; ++cx) {
                auto it = g.cells.find(Key(cx, cy));
                if (it == g.cells.end()) continue;
                std::vector<CInstance*>& v = it->second;
                auto at = std::find(v.begin(), v.end(), in);
                if (at != v.end()) {
                    *at = v.back();
                    v.pop_back();
                }
                if (v.empty()) g.cells.erase(it);
            }
    }
    in->m_GridFiled = kNotFiled;
}

bool FollowsSkeleton(CInstance* in) {
    if (in->m_pSkeleton) return true;
    SpriteShapeInfo info;
    return g_InstanceHooks.getSprite && g_InstanceHooks.getSprite(in->m_SpriteIndex, &info) &&
           info.kind == SPRITE_KIND_SKELETON;
}

void PutAside(Grid& g, CInstance* in) {
    if (in->m_GridFiled == kAside) return;
    Unfile(g, in);
    in->m_GridAsideSlot = static_cast<int32_t>(g.aside.size());
    g.aside.push_back(in);
    in->m_GridFiled = kAside;
}

void File(Grid& g, CInstance* in) {
    if (FollowsSkeleton(in)) {
        PutAside(g, in);
        return;
    }
    in->EnsureBoundingBox();
    // One pixel more on each side: the shape tests compare against right + 1 and bottom + 1.
    const int64_t l = std::min(in->m_BBoxLeft, in->m_BBoxRight), r = std::max(in->m_BBoxLeft, in->m_BBoxRight);
    const int64_t t = std::min(in->m_BBoxTop, in->m_BBoxBottom), b = std::max(in->m_BBoxTop, in->m_BBoxBottom);
    const int64_t cells[4] = {CellOf(l - 1), CellOf(t - 1), CellOf(r + 1), CellOf(b + 1)};
    if ((cells[2] - cells[0] + 1) * (cells[3] - cells[1] + 1) > kAsideCells) {
        PutAside(g, in);
        return;
    }
    if (in->m_GridFiled == kInCells && in->m_GridCells[0] == cells[0] && in->m_GridCells[1] == cells[1] &&
        in->m_GridCells[2] == cells[2] && in->m_GridCells[3] == cells[3])
        return;
    Unfile(g, in);
    for (int i = 0; i < 4; ++i) in->m_GridCells[i] = static_cast<int32_t>(cells[i]);
    for (int64_t cy = cells[1]; cy <= cells[3]; ++cy)
        for (int64_t cx = cells[0]; cx <= cells[2]; ++cx) g.cells[Key(cx, cy)].push_back(in);
    in->m_GridFiled = kInCells;
}

void FileQueued(Grid& g) {
    // Filing computes boxes, which queues nothing; the queue is read by index all the same.
    for (size_t i = 0; i < g.queue.size(); ++i) {
        CInstance* in = g.queue[i];
        if (!in) continue;
        in->m_GridQueueSlot = -1;
        File(g, in);
    }
    g.queue.clear();
}

}  // namespace KW_LOCAL
}  // namespace

void InstanceGrid_Queue(CInstance* instance) {
    if (!instance || instance->m_GridQueueSlot >= 0) return;
    KW_LOCAL::Grid& g = KW_LOCAL::TheGrid();
    instance->m_GridQueueSlot = static_cast<int32_t>(g.queue.size());
    g.queue.push_back(instance);
}

void InstanceGrid_Forget(CInstance* instance) {
    KW_LOCAL::Grid& g = KW_LOCAL::TheGrid();
    if (instance->m_GridQueueSlot >= 0) g.queue[instance->m_GridQueueSlot] = nullptr;
    instance->m_GridQueueSlot = -1;
    KW_LOCAL::Unfile(g, instance);
}

bool InstanceGrid_Gather(double left, double top, double right, double bottom, std::vector<CInstance*>* out) {
    using namespace KW_LOCAL;
    out->clear();
    for (double v : {left, top, right, bottom})
        if (!(std::fabs(v) < kFarthest)) return false;
    const int64_t l = static_cast<int64_t>(std::floor(std::min(left, right))) - 1;
    const int64_t r = static_cast<int64_t>(std::floor(std::max(left, right))) + 1;
    const int64_t t = static_cast<int64_t>(std::floor(std::min(top, bottom))) - 1;
    const int64_t b = static_cast<int64_t>(std::floor(std::max(top, bottom))) + 1;
    const int64_t cx0 = CellOf(l), cx1 = CellOf(r), cy0 = CellOf(t), cy1 = CellOf(b);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kQueryCells) return false;
    Grid& g = TheGrid();
    FileQueued(g);
    if (++g.mark == 0) {
        // Marks wrapped around: clear them on every filed instance.
        for (auto& [key, v] : g.cells)
            for (CInstance* in : v) in->m_GridMark = 0;
        for (CInstance* in : g.aside) in->m_GridMark = 0;
        g.mark = 1;
    }
    for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx) {
            auto it = g.cells.find(Key(cx, cy));
            if (it == g.cells.end()) continue;
            for (CInstance* in : it->second)
                if (in->m_GridMark != g.mark) {
                    in->m_GridMark = g.mark;
                    out->push_back(in);
                }
        }
    for (CInstance* in : g.aside) out->push_back(in);
    return true;
}

bool InstanceGrid_FollowsSkeleton(CInstance* instance) { return KW_LOCAL::FollowsSkeleton(instance); }
