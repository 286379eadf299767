// The fill tool's picks as its overlay and its next pick read them: pick k counts when it is
// among the first num_fill_v entries of fill_v, the list holds it, and it names a vertex of the
// mesh. The picks are numbers kept from frame to frame; one that no longer names a vertex (the
// mesh shrank under a held stroke) is never drawn from nor made a corner of.
#pragma once
#include "core/DynValue.h"
#include "welkinor/controller/draw/FillNames.h"
#include "welkinor/controller/draw/VertexIndex.h"

inline bool FillPick_NamesAVertex(CInstance* self, double k) {
    if (!app::Lt(k, app::Get(self, ctl::num_fill_v))) return false;
    const DynValue* list = app::Var(self, ctl::fill_v);
    const int32_t index = app::ToIndex(k);
    if (list->Kind() != VALUE_ARRAY || !list->arr || list->arr->rowCount < 1 || index < 0 ||
        index >= list->arr->rows[0].length) {
        return false;
    }
    return NamesAVertex(self, app::Get(self, ctl::fill_v, k));
}
