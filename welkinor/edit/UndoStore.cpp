/*
 * Keeps the snapshots in one growing table, each list made of shared, read-only blocks.
 * UndoList::Fill cuts its input into blocks and hands them to Keep, which adopts the matching
 * block of the earlier list or takes over the new values. Reference counts free a block once
 * nothing holds it.
 */
#include "welkinor/edit/UndoStore.h"

#include <cstring>
#include <utility>
#include <unordered_set>

namespace {
namespace KW_LOCAL {

std::vector<UndoLayer> g_Layers;
bool g_Sharing = true;

// A block's memory besides its values: the vector that holds them and, made with it in one
// allocation, the shared pointer's control block (its table pointer and two counts).
constexpr size_t kBlockOverhead = sizeof(std::vector<double>) + sizeof(void*) + 2 * sizeof(int);

// Every list of a record.
std::vector<const UndoList*> Lists(const UndoLayer& l) {
    // A list added to UndoLayer must be added here too, or UndoStore_Bytes leaves out its blocks.
    return {&l.vertex_x,    &l.vertex_y,    &l.vertex_z,    &l.vertex_color, &l.vertex_group, &l.vertex_layer,
            &l.edge_v1,     &l.edge_v2,     &l.triangle_v1, &l.triangle_v2,  &l.triangle_v3,  &l.triangle_n1,
            &l.triangle_n2, &l.triangle_n3, &l.relevant_vertex, &l.selected_vertex};
}

}  // namespace KW_LOCAL
}  // namespace

std::vector<double> UndoList::Values() const {
    std::vector<double> all;
    all.reserve(m_Size);
    for (const auto& block : m_Blocks) all.insert(all.end(), block->begin(), block->end());
    return all;
}

size_t UndoList::StoredValues() const {
    size_t n = 0;
    for (const auto& block : m_Blocks) n += block->capacity();
    return n;
}

// Appends, so blocks must come in ascending order from 0, as Fill sends them after clearing the
// list.
void UndoList::Keep(size_t block, std::vector<double>* values, const UndoList* like) {
    if (like && block < like->m_Blocks.size()) {
        const std::shared_ptr<const std::vector<double>>& same = like->m_Blocks[block];
        // Compares bits, not numbers: 0.0 and -0.0 differ, while NaNs with equal bits match. The
        // size test keeps memcmp within a shorter last block.
        if (same->size() == values->size() &&
            std::memcmp(same->data(), values->data(), values->size() * sizeof(double)) == 0) {
            m_Blocks.push_back(same);
            return;
        }
    }
    m_Blocks.push_back(std::make_shared<const std::vector<double>>(std::move(*values)));
}

const UndoLayer* UndoStore_Layer(int64_t layer) {
    using namespace KW_LOCAL;
    if (layer < 0 || static_cast<uint64_t>(layer) >= g_Layers.size()) return nullptr;
    return &g_Layers[static_cast<size_t>(layer)];
}

UndoLayer& UndoStore_Record(int64_t layer) {
    using namespace KW_LOCAL;
    const size_t at = static_cast<size_t>(layer < 0 ? 0 : layer);
    // With 3 records, asking for record 5 adds 3, 4 and 5. Growth may move the table, so pointers
    // and references obtained earlier must not be used afterwards.
    if (at >= g_Layers.size()) g_Layers.resize(at + 1);
    return g_Layers[at];
}

void UndoStore_SetSharing(bool share) { KW_LOCAL::g_Sharing = share; }
bool UndoStore_Sharing() { return KW_LOCAL::g_Sharing; }

size_t UndoStore_Count() { return KW_LOCAL::g_Layers.size(); }

size_t UndoStore_Bytes() {
    using namespace KW_LOCAL;
    size_t bytes = g_Layers.capacity() * sizeof(UndoLayer);
    std::unordered_set<const void*> counted;
    for (const UndoLayer& l : g_Layers) {
        for (const UndoList* list : Lists(l)) {
            bytes += list->Blocks().capacity() * sizeof(list->Blocks()[0]);
            for (const auto& block : list->Blocks()) {
                if (counted.insert(block.get()).second) bytes += block->capacity() * sizeof(double) + kBlockOverhead;
            }
        }
    }
    return bytes;
}

void UndoStore_Free() {
    KW_LOCAL::g_Layers.clear();
    // clear leaves the table's capacity, which UndoStore_Bytes counts, so this asks for its
    // release.
    KW_LOCAL::g_Layers.shrink_to_fit();
}
