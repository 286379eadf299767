// The game family's deactivation and activation built-ins. Each collects its candidates from
// the room's active and deactivated lists first, then changes their activation; the step moves
// the changed instances between the room's lists after the event group.
#include <vector>

#include "core/GlobalTables.h"
#include "core/ObjectDef.h"
#include "game/GameStart.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Step.h"
#include "sprites/GameFunctionsCommon.h"
#include "sprites/Sprite.h"

namespace {

// The shared candidate list, emptied before each collection.
std::vector<CInstance*>& Candidates() {
    static std::vector<CInstance*> list = [] {
        std::vector<CInstance*> made;
        made.reserve(32);
        return made;
    }();
    return list;
}

// Deactivation: the live instances of both lists. Activation: the deactivated instances that
// are not destroyed.
std::vector<CInstance*>& Collect(bool forActivation) {
    std::vector<CInstance*>& out = Candidates();
    out.clear();
    CGameRoom* room = Run_CurrentRoom();
    if (room == nullptr) return out;
    for (InstanceList* list : {&room->m_Active, &room->m_Deactivated})
        for (CInstance* in = list->first; in != nullptr; in = in->m_pNext) {
            const bool wanted = forActivation ? (in->m_Deactivated && !in->m_MarkedDestroyed) : GameIsLive(in);
            if (wanted) out.push_back(in);
        }
    return out;
}

bool OfObject(const CInstance* in, int32_t object) {
    return in->m_pObject != nullptr && in->m_pObject->IsDescendantOf(object);
}

struct Region {
    double left, top, right, bottom;
};

Region ReadRegion(DynValue* args) {
    const double left = Arg_GetFloat(args, 0), top = Arg_GetFloat(args, 1);
    const double width = Arg_GetFloat(args, 2), height = Arg_GetFloat(args, 3);
    return {left, top, left + width, top + height};
}

// Whether the instance lies outside the region: by its bounding box when its sprite or mask
// exists, else by its position.
bool Outside(CInstance* in, const Region& r) {
    if (Sprite_Exists(in->m_SpriteIndex) || Sprite_Exists(in->m_MaskIndex)) {
        in->EnsureBoundingBox();
        return r.left > in->m_BBoxRight || in->m_BBoxLeft > r.right || r.top > in->m_BBoxBottom ||
               in->m_BBoxTop > r.bottom;
    }
    return r.left > in->m_X || in->m_X > r.right || r.top > in->m_Y || in->m_Y > r.bottom;
}

void Deactivate(CInstance* in) { Step_ChangeActivation(in, true); }
void Activate(CInstance* in) { Step_ChangeActivation(in, false); }

}  // namespace

KW_GAME_HANDLER(F_InstanceDeactivateAll) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const bool notMe = Arg_GetBool(args, 0);
    for (CInstance* in : Collect(false)) Deactivate(in);
    if (notMe && self != nullptr && !self->m_MarkedDestroyed) Activate(self);
}

KW_GAME_HANDLER(F_InstanceDeactivateObject) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const int32_t target = Arg_GetInt32(args, 0);
    if (target == TARGET_SELF) {
        if (self != nullptr) Deactivate(self);
    } else if (target == TARGET_OTHER) {
        if (other != nullptr) Deactivate(other);
    } else if (target == TARGET_ALL) {
        for (CInstance* in : Collect(false)) Deactivate(in);
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* in = InstanceMap_Find(target);
        if (GameIsLive(in)) Deactivate(in);
    } else if (target >= 0 && Object_Exists(target)) {
        for (CInstance* in : Collect(false))
            if (OfObject(in, target)) Deactivate(in);
    }
}

KW_GAME_HANDLER(F_InstanceDeactivateRegion) {
    GameArgs<6> padded;
    args = padded.Get(args, argc);
    const Region region = ReadRegion(args);
    const bool inside = Arg_GetBool(args, 4), notMe = Arg_GetBool(args, 5);
    for (CInstance* in : Collect(false))
        if (Outside(in, region) != inside) Deactivate(in);
    if (notMe && self != nullptr && !self->m_MarkedDestroyed && self->m_Deactivated) Activate(self);
}

KW_GAME_HANDLER(F_InstanceActivateAll) {
    for (CInstance* in : Collect(true)) Activate(in);
}

KW_GAME_HANDLER(F_InstanceActivateObject) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const int32_t target = Arg_GetInt32(args, 0);
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* in = target == TARGET_SELF ? self : other;
        if (in != nullptr && !in->m_MarkedDestroyed) Activate(in);
    } else if (target == TARGET_ALL) {
        for (CInstance* in : Collect(true)) Activate(in);
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* in = InstanceMap_Find(target);
        if (in != nullptr && !in->m_MarkedDestroyed && in->m_Deactivated) Activate(in);
    } else if (target >= 0) {
        for (CInstance* in : Collect(true))
            if (OfObject(in, target)) Activate(in);
    }
}

KW_GAME_HANDLER(F_InstanceActivateRegion) {
    GameArgs<5> padded;
    args = padded.Get(args, argc);
    const Region region = ReadRegion(args);
    const bool inside = Arg_GetBool(args, 4);
    for (CInstance* in : Collect(true))
        if (Outside(in, region) != inside) Activate(in);
}
