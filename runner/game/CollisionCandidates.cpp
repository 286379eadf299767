// The entries of an object's instance list that the collision grid says may meet an area, in the
// list's order. Kept apart from the instance commands so that the step's collision events take
// this alone.
#include <algorithm>
#include <vector>

#include "core/Instance.h"
#include "core/InstanceGrid.h"
#include "core/ObjectDef.h"
#include "game/InstanceCommands.h"

bool Command_ListCandidates(const ObjectInstanceList* list, double left, double top, double right, double bottom,
                            uint64_t after, const CInstance* skip, std::vector<ListCandidate>* out) {
    out->clear();
    static std::vector<CInstance*> gathered;  // shape tests run no game code
    if (!InstanceGrid_Gather(left, top, right, bottom, list, skip, &gathered)) return false;
    for (CInstance* in : gathered)
        for (ObjectInstanceLink* l = in->m_pObjectLinks; l; l = l->nextOfInstance)
            if (l->list == list && l->order > after) out->push_back({l->order, in});
    std::sort(out->begin(), out->end(),
              [](const ListCandidate& a, const ListCandidate& b) { return a.order < b.order; });
    return true;
}
