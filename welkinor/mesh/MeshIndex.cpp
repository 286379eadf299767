#include "welkinor/mesh/MeshIndex.h"

#include <algorithm>
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/NumberElements.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// Whole numbers below this size are held exactly by the value comparison.
constexpr double kExactLimit = 16777216.0;

// A table count as a row count, or -1 when it is none the lookups can mirror.
int32_t RowCount(CInstance* self, const CompiledNameRef& count) {
    const double n = Get(self, count);
    if (!(n >= 0 && n <= static_cast<double>(kSkyTableRows)) || n != std::trunc(n)) return -1;
    return static_cast<int32_t>(n);
}

// Element [row, column] of a table as a key, or false when it holds no whole number.
bool ElementKey(DynValue* table, int32_t row, int32_t column, int32_t* key) {
    const int32_t packed = PackedIndex(row, column);
    const DynValue* element = NumberElement_InPlace(table, packed);
    if (!element) element = DynValue_ArrayRead(table, packed);
    if (!element || element->Kind() != VALUE_REAL) return false;
    return SkyMeshIndex::Key(element->real, key) && *key >= 0;
}

bool Holds(const std::array<int32_t, 3>& corners, int32_t v) {
    return corners[0] == v || corners[1] == v || corners[2] == v;
}

// Keys beyond any vertex the tables could name would only mean a corrupt mesh: the scan
// answers for such a mesh.
double LargestKey(double vertices, double triangles, double edges) {
    return vertices + 3.0 * triangles + 2.0 * edges + 1024;
}

// The lookups of one instance's tables, kept from frame to frame. Between scopes any writer may
// have changed the tables, so the first question in a scope (and each use outside one) compares
// them with the tables, element by element, and builds them afresh only where they differ;
// within a scope the mesh scripts keep them in step.
enum class Standing {
    Unknown,  // to be compared with the tables before use
    InStep,   // equal to the tables
    Stale,    // to be built afresh before use (their storage is reused)
};
struct KeptLookups {
    CInstance* open = nullptr;  // the instance whose scope is open, or null
    CInstance* of = nullptr;    // the instance whose tables `index` mirrors
    std::unique_ptr<SkyMeshIndex> index;
    Standing standing = Standing::Stale;
    bool unusable = false;  // in the open scope, the tables hold what the lookups cannot mirror
};
KeptLookups g_Kept;

// The rows of a table hold the numbers of `rows`, read without the element access's reports: a
// table that is no array, or too short, does not.
template <size_t N>
bool RowsHold(const DynValue* table, const std::vector<std::array<int32_t, N>>& rows) {
    if (rows.empty()) return true;
    if (table->Kind() != VALUE_ARRAY || !table->arr) return false;
    const SharedArray* record = table->arr;
    if (static_cast<size_t>(record->rowCount) < rows.size()) return false;
    for (size_t r = 0; r < rows.size(); ++r) {
        const ArrayRow& row = record->rows[r];
        if (row.length < static_cast<int32_t>(N)) return false;
        for (size_t k = 0; k < N; ++k) {
            const DynValue& element = row.items[k];
            if (element.Kind() != VALUE_REAL || element.real != static_cast<double>(rows[r][k])) return false;
        }
    }
    return true;
}

// The kept lookups of `self`, compared with its tables or built afresh as their standing asks;
// null where they cannot serve.
SkyMeshIndex* Current(CInstance* self) {
    KeptLookups& kept = g_Kept;
    if (!SkyMeshIndex::EpsilonKeepsWholeNumbersApart()) return nullptr;
    if (kept.of != self || !kept.index) kept.standing = Standing::Stale;
    if (kept.standing == Standing::InStep && (kept.index->Triangles() != RowCount(self, ctl::num_triangles) ||
                                              kept.index->Edges() != RowCount(self, ctl::num_edges))) {
        kept.standing = Standing::Stale;
    }
    if (kept.standing == Standing::Unknown) {
        kept.standing = kept.index->Mirrors(self) ? Standing::InStep : Standing::Stale;
    }
    if (kept.standing == Standing::Stale) {
        kept.index = SkyMeshIndex::Build(self, std::move(kept.index));
        kept.of = self;
        if (!kept.index) return nullptr;
        kept.standing = Standing::InStep;
    }
    return kept.index.get();
}

// The lookups `self`'s mesh scripts keep in step, or null.
SkyMeshIndex* Followed(CInstance* self) {
    const KeptLookups& kept = g_Kept;
    return kept.of == self && kept.standing != Standing::Stale ? kept.index.get() : nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

bool SkyMeshIndex::EpsilonKeepsWholeNumbersApart() { return g_MathEpsilon > 0 && g_MathEpsilon < 1; }

bool SkyMeshIndex::Key(double x, int32_t* key) {
    if (!(std::fabs(x) < KW_LOCAL::kExactLimit) || x != std::trunc(x)) return false;
    *key = static_cast<int32_t>(x);
    return true;
}

std::unique_ptr<SkyMeshIndex> SkyMeshIndex::Build(CInstance* self, std::unique_ptr<SkyMeshIndex> reuse) {
    using namespace app;
    using namespace KW_LOCAL;
    if (!EpsilonKeepsWholeNumbersApart()) return nullptr;
    const int32_t triangles = RowCount(self, ctl::num_triangles);
    const int32_t edges = RowCount(self, ctl::num_edges);
    const double vertices = Get(self, ctl::num_vertices);
    if (triangles < 0 || edges < 0 || !(vertices >= 0 && vertices < kExactLimit)) return nullptr;
    const double largest = LargestKey(vertices, triangles, edges);

    std::unique_ptr<SkyMeshIndex> index = reuse ? std::move(reuse) : std::make_unique<SkyMeshIndex>();
    index->m_Corners.resize(static_cast<size_t>(triangles));
    index->m_Ends.resize(static_cast<size_t>(edges));
    DynValue* corners = Var(self, ctl::triangle_v);
    DynValue* ends = Var(self, ctl::edge_v);
    int32_t top = -1;
    for (int32_t t = 0; t < triangles; ++t) {
        for (int32_t k = 0; k < 3; ++k) {
            int32_t& v = index->m_Corners[static_cast<size_t>(t)][static_cast<size_t>(k)];
            if (!ElementKey(corners, t, k, &v) || v > largest) return nullptr;
            top = std::max(top, v);
        }
    }
    for (int32_t e = 0; e < edges; ++e) {
        for (int32_t k = 0; k < 2; ++k) {
            int32_t& v = index->m_Ends[static_cast<size_t>(e)][static_cast<size_t>(k)];
            if (!ElementKey(ends, e, k, &v) || v > largest) return nullptr;
            top = std::max(top, v);
        }
    }
    for (std::vector<std::vector<int32_t>>* lists : {&index->m_TrianglesAt, &index->m_EdgesAt}) {
        for (std::vector<int32_t>& list : *lists) list.clear();
        lists->resize(static_cast<size_t>(top + 1));
    }
    for (int32_t t = 0; t < triangles; ++t) {
        for (const int32_t v : index->m_Corners[static_cast<size_t>(t)]) index->Add(index->m_TrianglesAt, v, t);
    }
    for (int32_t e = 0; e < edges; ++e) {
        for (const int32_t v : index->m_Ends[static_cast<size_t>(e)]) index->Add(index->m_EdgesAt, v, e);
    }
    return index;
}

const std::vector<int32_t>* SkyMeshIndex::ListOf(const std::vector<std::vector<int32_t>>& lists, int32_t v) const {
    if (v < 0 || static_cast<size_t>(v) >= lists.size()) return nullptr;
    return &lists[static_cast<size_t>(v)];
}

void SkyMeshIndex::Add(std::vector<std::vector<int32_t>>& lists, int32_t v, int32_t row) {
    if (static_cast<size_t>(v) >= lists.size()) lists.resize(static_cast<size_t>(v) + 1);
    std::vector<int32_t>& list = lists[static_cast<size_t>(v)];
    // A row naming v twice is listed once; rows arrive in increasing order.
    if (list.empty() || list.back() != row) list.push_back(row);
}

void SkyMeshIndex::Drop(std::vector<std::vector<int32_t>>& lists, int32_t v, int32_t row) {
    if (v < 0 || static_cast<size_t>(v) >= lists.size()) return;
    std::vector<int32_t>& list = lists[static_cast<size_t>(v)];
    const auto at = std::lower_bound(list.begin(), list.end(), row);
    if (at != list.end() && *at == row) list.erase(at);
}

void SkyMeshIndex::Insert(std::vector<std::vector<int32_t>>& lists, int32_t v, int32_t row) {
    if (static_cast<size_t>(v) >= lists.size()) lists.resize(static_cast<size_t>(v) + 1);
    std::vector<int32_t>& list = lists[static_cast<size_t>(v)];
    const auto at = std::lower_bound(list.begin(), list.end(), row);
    if (at == list.end() || *at != row) list.insert(at, row);
}

const std::vector<int32_t>& SkyMeshIndex::EdgesAt(int32_t v) const {
    static const std::vector<int32_t> kNone;
    const std::vector<int32_t>* list = ListOf(m_EdgesAt, v);
    return list ? *list : kNone;
}

const std::vector<int32_t>& SkyMeshIndex::TrianglesAt(int32_t v) const {
    static const std::vector<int32_t> kNone;
    const std::vector<int32_t>* list = ListOf(m_TrianglesAt, v);
    return list ? *list : kNone;
}

std::vector<int32_t> SkyMeshIndex::TrianglesWith(int32_t p, int32_t q) const {
    std::vector<int32_t> found;
    const std::vector<int32_t>* list = ListOf(m_TrianglesAt, p);
    if (!list) return found;
    for (const int32_t t : *list) {
        if (KW_LOCAL::Holds(Corners(t), q)) found.push_back(t);
    }
    return found;
}

int32_t SkyMeshIndex::FindEdge(int32_t a, int32_t b) const {
    const std::vector<int32_t>* list = ListOf(m_EdgesAt, a);
    if (!list) return -1;
    for (const int32_t e : *list) {
        const auto& end = Ends(e);
        if ((end[0] == a && end[1] == b) || (end[0] == b && end[1] == a)) return e;
    }
    return -1;
}

bool SkyMeshIndex::TriangleExists(int32_t a, int32_t b, int32_t c) const {
    for (const int32_t v : {a, b, c}) {
        const std::vector<int32_t>* list = ListOf(m_TrianglesAt, v);
        if (!list) continue;
        for (const int32_t t : *list) {
            const auto& corner = Corners(t);
            bool all = true;
            for (const int32_t w : corner) all = all && (w == a || w == b || w == c);
            if (all) return true;
        }
    }
    return false;
}

bool SkyMeshIndex::Trapped(int32_t v) const {
    const std::vector<int32_t>* list = ListOf(m_EdgesAt, v);
    if (!list || list->empty()) return false;
    for (const int32_t e : *list) {
        const auto& end = Ends(e);
        if (TrianglesWith(end[0], end[1]).size() != 2) return false;
    }
    return true;
}

bool SkyMeshIndex::FirstSideJoining(int32_t p, int32_t q, int32_t below, int32_t* u, int32_t* m) const {
    const std::vector<int32_t>* list = ListOf(m_TrianglesAt, p);
    if (!list) return false;
    for (const int32_t t : *list) {
        if (t >= below) break;
        const auto& corner = Corners(t);
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t r = corner[static_cast<size_t>(k)];
            const int32_t s = corner[static_cast<size_t>((k + 1) % 3)];
            if ((p == r && q == s) || (p == s && q == r)) {
                *u = t;
                *m = k;
                return true;
            }
        }
    }
    return false;
}

void SkyMeshIndex::AppendTriangle(const std::array<int32_t, 3>& corners) {
    const int32_t t = Triangles();
    m_Corners.push_back(corners);
    for (const int32_t v : corners) Add(m_TrianglesAt, v, t);
}

void SkyMeshIndex::AppendEdge(const std::array<int32_t, 2>& ends) {
    const int32_t e = Edges();
    m_Ends.push_back(ends);
    for (const int32_t v : ends) Add(m_EdgesAt, v, e);
}

void SkyMeshIndex::ReplaceTriangle(int32_t t, const std::array<int32_t, 3>& corners) {
    std::array<int32_t, 3>& row = m_Corners[static_cast<size_t>(t)];
    for (const int32_t v : row) Drop(m_TrianglesAt, v, t);
    row = corners;
    for (const int32_t v : row) Insert(m_TrianglesAt, v, t);
}

void SkyMeshIndex::ReplaceEdge(int32_t e, const std::array<int32_t, 2>& ends) {
    std::array<int32_t, 2>& row = m_Ends[static_cast<size_t>(e)];
    for (const int32_t v : row) Drop(m_EdgesAt, v, e);
    row = ends;
    for (const int32_t v : row) Insert(m_EdgesAt, v, e);
}

namespace {
namespace KW_LOCAL {

// Each kept row's new number (its count of kept rows below it), -1 for a row taken out.
void NewRowNumbers(const std::vector<bool>& kept, std::vector<int32_t>* renumbered) {
    renumbered->resize(kept.size());
    int32_t next = 0;
    for (size_t r = 0; r < kept.size(); ++r) (*renumbered)[r] = kept[r] ? next++ : -1;
}

// The rows kept, closed up in order, and every list's rows renumbered (the numbers keep their
// order, so each list stays in table order); a row beyond the numbers is taken out.
template <size_t N>
void CloseUp(std::vector<std::array<int32_t, N>>& rows, std::vector<std::vector<int32_t>>& lists,
             std::vector<int32_t>& renumbered) {
    renumbered.resize(std::max(renumbered.size(), rows.size()), -1);
    size_t next = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (renumbered[r] >= 0) rows[next++] = rows[r];
    }
    rows.resize(next);
    for (std::vector<int32_t>& list : lists) {
        size_t out = 0;
        for (const int32_t row : list) {
            const int32_t now = renumbered[static_cast<size_t>(row)];
            if (now >= 0) list[out++] = now;
        }
        list.resize(out);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void SkyMeshIndex::KeepRows(const std::vector<bool>& trianglesKept, const std::vector<bool>& edgesKept) {
    using namespace KW_LOCAL;
    std::vector<int32_t> renumbered;
    NewRowNumbers(trianglesKept, &renumbered);
    CloseUp(m_Corners, m_TrianglesAt, renumbered);
    NewRowNumbers(edgesKept, &renumbered);
    CloseUp(m_Ends, m_EdgesAt, renumbered);
}

void SkyMeshIndex::RemoveVertices(const std::vector<bool>& verticesKept) {
    std::vector<int32_t> vertexNew;
    KW_LOCAL::NewRowNumbers(verticesKept, &vertexNew);
    auto now = [&](int32_t v) { return static_cast<size_t>(v) < vertexNew.size() ? vertexNew[static_cast<size_t>(v)] : -1; };
    std::vector<bool> trianglesKept(m_Corners.size()), edgesKept(m_Ends.size());
    for (size_t t = 0; t < m_Corners.size(); ++t) {
        const auto& c = m_Corners[t];
        trianglesKept[t] = now(c[0]) >= 0 && now(c[1]) >= 0 && now(c[2]) >= 0;
    }
    for (size_t e = 0; e < m_Ends.size(); ++e) edgesKept[e] = now(m_Ends[e][0]) >= 0 && now(m_Ends[e][1]) >= 0;
    KeepRows(trianglesKept, edgesKept);
    for (auto& corners : m_Corners) {
        for (int32_t& v : corners) v = now(v);
    }
    for (auto& ends : m_Ends) {
        for (int32_t& v : ends) v = now(v);
    }
    // Each kept vertex's lists move down to its new number. New numbers rise with the old and lie
    // at or below them, so taking the vertices in order never overwrites a list still to move;
    // what a move leaves behind is the list it found there (a removed vertex's, or one an earlier
    // move left), which holds no rows any more.
    for (std::vector<std::vector<int32_t>>* lists : {&m_TrianglesAt, &m_EdgesAt}) {
        for (size_t v = 0; v < lists->size(); ++v) {
            const int32_t to = now(static_cast<int32_t>(v));
            if (to >= 0 && static_cast<size_t>(to) != v) (*lists)[static_cast<size_t>(to)].swap((*lists)[v]);
        }
    }
}

bool SkyMeshIndex::Mirrors(CInstance* self) const {
    using namespace app;
    using namespace KW_LOCAL;
    return Triangles() == RowCount(self, ctl::num_triangles) && Edges() == RowCount(self, ctl::num_edges) &&
           RowsHold(Var(self, ctl::triangle_v), m_Corners) && RowsHold(Var(self, ctl::edge_v), m_Ends);
}

SkyMeshIndex* SkyMeshIndex_For(CInstance* self) {
    using namespace KW_LOCAL;
    if (!self || g_Kept.open != self || g_Kept.unusable) return nullptr;
    SkyMeshIndex* index = Current(self);
    g_Kept.unusable = !index && SkyMeshIndex::EpsilonKeepsWholeNumbersApart();
    return index;
}

SkyMeshIndex* SkyMeshIndex_Checked(CInstance* self) {
    using namespace KW_LOCAL;
    if (!self) return nullptr;
    if (g_Kept.open != self && g_Kept.standing == Standing::InStep) g_Kept.standing = Standing::Unknown;
    return Current(self);
}

void SkyMeshIndex_VerticesRemoved(CInstance* self, const std::vector<bool>& verticesKept) {
    if (SkyMeshIndex* index = KW_LOCAL::Followed(self)) index->RemoveVertices(verticesKept);
}

void SkyMeshIndex_Forget(CInstance* self) {
    using namespace KW_LOCAL;
    if (g_Kept.of != self) return;
    g_Kept.standing = Standing::Stale;
    g_Kept.unusable = false;
}

namespace {
namespace KW_LOCAL {

// Row `row` of the table goes to the open lookups through `take` when it is row `at` (the one
// the lookups expect: the next one for an append, one they hold for a change) and holds whole
// numbers; otherwise they are dropped.
template <size_t N, typename Take>
void Taken(CInstance* self, const CompiledNameRef& table, int32_t at, double row, Take take) {
    std::array<int32_t, N> values{};
    bool whole = at >= 0 && static_cast<double>(at) == row;
    const double largest = LargestKey(app::Get(self, ctl::num_vertices), app::Get(self, ctl::num_triangles),
                                      app::Get(self, ctl::num_edges));
    for (size_t k = 0; k < N && whole; ++k) {
        whole = ElementKey(app::Var(self, table), at, static_cast<int32_t>(k), &values[k]) && values[k] <= largest;
    }
    if (whole) {
        take(values);
    } else {
        SkyMeshIndex_Forget(self);
    }
}

// The row a change names, when the lookups hold it; else -1.
int32_t HeldRow(double row, int32_t rows) {
    int32_t key = -1;
    return SkyMeshIndex::Key(row, &key) && key >= 0 && key < rows ? key : -1;
}

}  // namespace KW_LOCAL
}  // namespace

void SkyMeshIndex_TriangleAppended(CInstance* self, double t) {
    using namespace KW_LOCAL;
    SkyMeshIndex* index = Followed(self);
    if (!index) return;
    Taken<3>(self, ctl::triangle_v, index->Triangles(), t,
             [index](const std::array<int32_t, 3>& corners) { index->AppendTriangle(corners); });
}

void SkyMeshIndex_EdgeAppended(CInstance* self, double e) {
    using namespace KW_LOCAL;
    SkyMeshIndex* index = Followed(self);
    if (!index) return;
    Taken<2>(self, ctl::edge_v, index->Edges(), e,
             [index](const std::array<int32_t, 2>& ends) { index->AppendEdge(ends); });
}

void SkyMeshIndex_TriangleChanged(CInstance* self, double t) {
    using namespace KW_LOCAL;
    SkyMeshIndex* index = Followed(self);
    if (!index) return;
    const int32_t row = HeldRow(t, index->Triangles());
    Taken<3>(self, ctl::triangle_v, row, t,
             [index, row](const std::array<int32_t, 3>& corners) { index->ReplaceTriangle(row, corners); });
}

void SkyMeshIndex_EdgeChanged(CInstance* self, double e) {
    using namespace KW_LOCAL;
    SkyMeshIndex* index = Followed(self);
    if (!index) return;
    const int32_t row = HeldRow(e, index->Edges());
    Taken<2>(self, ctl::edge_v, row, e, [index, row](const std::array<int32_t, 2>& ends) { index->ReplaceEdge(row, ends); });
}

SkyMeshIndexScope::SkyMeshIndexScope(CInstance* self, bool open) {
    using namespace KW_LOCAL;
    if (!open || !self || g_Kept.open) return;
    g_Kept.open = self;
    // Whatever ran since the last scope may have written the tables.
    if (g_Kept.standing == Standing::InStep) g_Kept.standing = Standing::Unknown;
    g_Kept.unusable = false;
    m_Opened = true;
}

SkyMeshIndexScope::~SkyMeshIndexScope() {
    using namespace KW_LOCAL;
    if (!m_Opened) return;
    g_Kept.open = nullptr;
    if (g_Kept.standing == Standing::InStep) g_Kept.standing = Standing::Unknown;
    g_Kept.unusable = false;
}
