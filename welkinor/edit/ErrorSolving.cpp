// solve_errors: repairs the mesh in one go and says what it did. It removes edges that join a
// vertex to itself or repeat another edge (the highest row of equal edges stays), removes
// triangles with a repeated corner, turns every triangle that does not face in, and rebuilds
// the neighbour links and the edge table when a link points past the last triangle. Then it
// shows one message with the counts and takes an undo snapshot that ends the redo history.
//
// Edges that belong to no triangle stay unless that rebuild runs: removing a triangle does not
// rebuild anything. The links the other triangles hold are renumbered past a removed row
// instead, as removing one triangle does (a link to the removed row becomes -1), so that none
// is left pointing at the triangle that moved into its neighbour's row. A rebuild whose edges
// would pass the edge table is not made: the user is told so with the table's message, the
// links past the end stay and are not counted as solved, and the other repairs are kept.
//
// A triangle is turned by swapping its first two corners and, with them, the links of its
// second and third sides, which trade places. Removed rows leave the tables as the script's
// row-by-row moves leave them: the kept rows in order, and every row past the new count holding
// what the last row held.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Values small enough that single precision holds them exactly.
constexpr double kExactLimit = 16777216.0;

// Row i of a table of `columns` columns takes row j's entries.
void CopyRow(CInstance* self, const CompiledNameRef& table, double i, double j, int columns) {
    for (int k = 0; k < columns; ++k) Set2(self, table, i, k, Get2(self, table, j, k));
}

// Rows from..to − 1 of the table take the given entries.
void FillRows(CInstance* self, const CompiledNameRef& table, double from, double to, const std::vector<double>& row) {
    for (double i = from; i < to; i += 1) {
        for (size_t k = 0; k < row.size(); ++k) Set2(self, table, i, static_cast<double>(k), row[k]);
    }
}

std::vector<double> RowOf(CInstance* self, const CompiledNameRef& table, double i, int columns) {
    std::vector<double> row;
    for (int k = 0; k < columns; ++k) row.push_back(Get2(self, table, i, k));
    return row;
}

// The whole number of rows a count covers, or -1 when it is no whole number in exact range.
double WholeCount(CInstance* self, const CompiledNameRef& count) {
    const double n = Get(self, count);
    return n >= 0 && n < kExactLimit && n == std::trunc(n) ? n : -1;
}

// Removes edge row i: the later rows move down by one.
void RemoveEdgeRow(CInstance* self, double i) {
    Set(self, num_edges, Get(self, num_edges) - 1);
    for (double j = i; Lt(j, Get(self, num_edges)); j += 1) CopyRow(self, edge_v, j, j + 1, 2);
}

// Swaps the first two corners of triangle t and the links of its second and third sides.
void TurnTriangle(CInstance* self, double t) {
    const double a = Get2(self, triangle_v, t, 0);
    const double b = Get2(self, triangle_v, t, 1);
    Set2(self, triangle_v, t, 0, b);
    Set2(self, triangle_v, t, 1, a);
    const double n1 = Get2(self, triangle_n, t, 1);
    const double n2 = Get2(self, triangle_n, t, 2);
    Set2(self, triangle_n, t, 1, n2);
    Set2(self, triangle_n, t, 2, n1);
}

struct TrianglePass {
    double removed = 0;
    double flipped = 0;
    // The rows as they were numbered before the pass: whether each was removed.
    std::vector<bool> gone;
};

void MarkGone(std::vector<bool>* gone, double row) {
    const auto r = static_cast<size_t>(row);
    if (gone->size() <= r) gone->resize(r + 1, false);
    (*gone)[r] = true;
}

// Removes the triangles with a repeated corner and turns the others that do not face in, in
// one pass: each kept row moves straight to its new place before it is tested.
TrianglePass RemoveDegenerateAndTurn(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    CompiledLocal call;
    TrianglePass pass;
    const double rows = Get(self, num_triangles);
    if (!(rows > 0)) return pass;
    const double last = std::ceil(std::fmin(rows, kExactLimit)) - 1;
    const std::vector<double> lastCorners = RowOf(self, triangle_v, last, 3);
    const std::vector<double> lastLinks = RowOf(self, triangle_n, last, 3);
    for (double o = 0; Lt(o - pass.removed, Get(self, num_triangles)); o += 1) {
        trace.line = 22;
        const double a = Get2(self, triangle_v, o, 0);
        const double b = Get2(self, triangle_v, o, 1);
        const double c = Get2(self, triangle_v, o, 2);
        if (Eq(a, b) || Eq(a, c) || Eq(b, c)) {
            trace.line = 24;
            Set(self, num_triangles, Get(self, num_triangles) - 1);
            pass.removed += 1;
            MarkGone(&pass.gone, o);
            continue;
        }
        const double i = o - pass.removed;
        if (pass.removed > 0) {
            CopyRow(self, triangle_v, i, o, 3);
            CopyRow(self, triangle_n, i, o, 3);
        }
        trace.line = 33;
        if (!IsTrue(CallScript(ksc_Script_triangle_is_facing_in, self, other, &call, i))) {
            trace.line = 34;
            TurnTriangle(self, i);
            pass.flipped += 1;
        }
    }
    if (pass.removed > 0) {
        const double kept = last + 1 - pass.removed;
        FillRows(self, triangle_v, kept, last + 1, lastCorners);
        FillRows(self, triangle_n, kept, last + 1, lastLinks);
    }
    return pass;
}

// The links, among the live rows, that are not below the number of triangles.
double LinksPastTheEnd(CInstance* self) {
    double bad = 0;
    for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
        for (double j = 0; j < 3; j += 1) {
            if (!Lt(Get2(self, triangle_n, i, j), Get(self, num_triangles))) bad += 1;
        }
    }
    return bad;
}

// The links of the kept triangles follow the rows the pass removed: a link to a removed row
// becomes -1, a link to a kept row takes that row's new number. Links that named no row of the
// table before the pass (-1, or past its end) are left as they are.
void RenumberLinksPastRemovedRows(CInstance* self, const std::vector<bool>& gone) {
    std::vector<double> below(gone.size() + 1, 0);
    for (size_t r = 0; r < gone.size(); ++r) below[r + 1] = below[r] + (gone[r] ? 1 : 0);
    const double rows = Get(self, num_triangles) + below.back();
    for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
        for (double k = 0; k < 3; k += 1) {
            const double n = Get2(self, triangle_n, i, k);
            if (!(n >= 0 && n < rows) || n != std::trunc(n)) continue;
            const auto r = static_cast<size_t>(n);
            if (r < gone.size() && gone[r]) {
                Set2(self, triangle_n, i, k, -1);
            } else {
                Set2(self, triangle_n, i, k, n - below[std::min(r, gone.size())]);
            }
        }
    }
}

// "Solved 3 errors!  Flipped 2 triangles!" and its shorter forms.
std::string Message(CInstance* self, CInstance* other, double errors, double flipped) {
    CompiledLocal call;
    auto text = [&](double n) {
        Call(self, other, &call, fn::string, n);
        const char* digits = DynValue_GetText(&call);
        return std::string(digits ? digits : "");
    };
    std::string message;
    if (Compiled_EqualReal(errors, 0)) {
        message = "No errors detected!";
    } else if (Compiled_EqualReal(errors, 1)) {
        message = "Solved 1 error!";
    } else {
        message = "Solved " + text(errors) + " errors!";
    }
    if (Compiled_EqualReal(flipped, 1)) {
        message += "  Flipped 1 triangle!";
    } else if (Compiled_GreaterReal(flipped, 1)) {
        message += "  Flipped " + text(flipped) + " triangles!";
    }
    return message;
}

}  // namespace KW_LOCAL
}  // namespace

double SolveErrors_EdgePassByScan(CInstance* self) {
    using namespace app;
    using namespace ctl;
    double removed = 0;
    for (double i = 0; Lt(i, Get(self, num_edges)); i += 1) {
        const double a = Get2(self, edge_v, i, 0);
        const double b = Get2(self, edge_v, i, 1);
        bool repeated = Eq(a, b);
        for (double j = 0; !repeated && Lt(j, Get(self, num_edges)); j += 1) {
            if (j == i) continue;
            const double c = Get2(self, edge_v, j, 0);
            const double d = Get2(self, edge_v, j, 1);
            repeated = (Eq(a, c) && Eq(b, d)) || (Eq(a, d) && Eq(b, c));
        }
        if (repeated) {
            KW_LOCAL::RemoveEdgeRow(self, i);
            removed += 1;
            i -= 1;
        }
    }
    return removed;
}

bool SolveErrors_SortedEdgePassApplies(CInstance* self) {
    using namespace app;
    using namespace ctl;
    // With an epsilon of 0 the value comparison finds no two values equal and the scan removes
    // nothing, which the sorted form does not model.
    if (!(g_MathEpsilon > 0)) return false;
    const double rows = KW_LOCAL::WholeCount(self, num_edges);
    if (rows < 0) return false;
    DynValue* ends = Var(self, edge_v);
    for (int32_t e = 0; e < static_cast<int32_t>(rows); ++e) {
        for (int32_t k = 0; k < 2; ++k) {
            const DynValue* end = DynValue_ArrayRead(ends, PackedIndex(e, k));
            if (!end || end->Kind() != VALUE_REAL) return false;
            if (!(std::fabs(end->real) < KW_LOCAL::kExactLimit) || end->real != std::trunc(end->real)) return false;
        }
    }
    return true;
}

double SolveErrors_EdgePassSorted(CInstance* self) {
    using namespace app;
    using namespace ctl;
    const int32_t rows = static_cast<int32_t>(std::max(0.0, KW_LOCAL::WholeCount(self, num_edges)));
    if (rows == 0) return 0;
    std::vector<int32_t> end(static_cast<size_t>(rows) * 2);
    for (int32_t e = 0; e < rows; ++e) {
        end[e * 2] = static_cast<int32_t>(Get2(self, edge_v, e, 0));
        end[e * 2 + 1] = static_cast<int32_t>(Get2(self, edge_v, e, 1));
    }

    // Rows sorted by vertex pair, and by row within a pair: the last row of each pair stays.
    std::vector<std::pair<uint64_t, int32_t>> pairs(static_cast<size_t>(rows));
    for (int32_t e = 0; e < rows; ++e) {
        const uint32_t lo = static_cast<uint32_t>(std::min(end[e * 2], end[e * 2 + 1]));
        const uint32_t hi = static_cast<uint32_t>(std::max(end[e * 2], end[e * 2 + 1]));
        pairs[e] = {(static_cast<uint64_t>(lo) << 32) | hi, e};
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> keep(static_cast<size_t>(rows), false);
    for (size_t p = 0; p < pairs.size(); ++p) {
        const int32_t e = pairs[p].second;
        const bool lastOfPair = p + 1 == pairs.size() || pairs[p + 1].first != pairs[p].first;
        keep[e] = lastOfPair && end[e * 2] != end[e * 2 + 1];
    }

    int32_t kept = 0;
    for (int32_t e = 0; e < rows; ++e) {
        if (!keep[e]) continue;
        if (kept != e) {
            Set2(self, edge_v, kept, 0, end[e * 2]);
            Set2(self, edge_v, kept, 1, end[e * 2 + 1]);
        }
        ++kept;
    }
    if (kept < rows) KW_LOCAL::FillRows(self, edge_v, kept, rows, {static_cast<double>(end[(rows - 1) * 2]), static_cast<double>(end[(rows - 1) * 2 + 1])});
    Set(self, num_edges, kept);
    return rows - kept;
}

DynValue* ksc_Script_solve_errors(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_solve_errors", 1);
    trace.line = 1;
    With(self, other, obj::oController, [&](CInstance* self, CInstance* other) {
        CompiledLocal message, call;
        double errors = 0;
        trace.line = 4;
        errors += SolveErrors_SortedEdgePassApplies(self) ? SolveErrors_EdgePassSorted(self) : SolveErrors_EdgePassByScan(self);

        trace.line = 20;
        const TrianglePass pass = RemoveDegenerateAndTurn(self, other, trace);
        errors += pass.removed;

        trace.line = 40;
        const double bad = LinksPastTheEnd(self);
        bool rebuilt = false;
        if (Compiled_GreaterReal(bad, 0)) {
            // The rebuild must fit the edge table; a sky whose sides would make more edges than
            // rows keeps its links and edges.
            double edges = 0;
            if (SkyMesh_RebuildFits(self, &edges)) {
                trace.line = 48;
                CallScript(ksc_Script_triangles_update_neighbors_and_edges, self, other, &call);
                errors += bad;
                rebuilt = true;
            } else {
                SkyMesh_TellTooLarge(self, other, "The neighbour links were not rebuilt", edges - Get(self, num_edges),
                                     0);
            }
        }
        if (!rebuilt && Compiled_GreaterReal(pass.removed, 0)) RenumberLinksPastRemovedRows(self, pass.gone);

        trace.line = 52;
        DynValue_SetString(&message, Message(self, other, errors, pass.flipped).c_str());
        CallValues(self, other, &call, fn::show_message, &message);
        trace.line = 66;
        CallScript(ksc_Script_undo_add_layer, self, other, &call);
        Set(self, num_redo_layers, 0);
    });
    return result;
}
