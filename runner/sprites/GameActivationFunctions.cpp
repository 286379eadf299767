// The game family's deactivation and activation built-ins. Each collects its candidates from
// the room's active and deactivated lists first, then changes their activation; the step moves
// the changed instances between the room's lists after the event group.
#include <vector>

#include "core/GlobalTables.h"
#include "core/ObjectDef.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "game/Step.h"
#include "sprites/GameFunctionsCommon.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// The shared candidate list, emptied before each collection.
std::vector<CInstance*>& Candidates() {
    static std::vector<CInstance*> list = [] {
        std::vector<CInstance*> made;
        made.reserve(32);
        return made;
    }();
    return list;
}

// Deactivation takes the live instances, activation the deactivated ones that are not
// destroyed.
bool Wanted(const CInstance* in, bool forActivation) {
    return forActivation ? (in->m_Deactivated && !in->m_MarkedDestroyed) : GameIsLive(in);
}

// The wanted instances of the room's active list, then of its deactivated list.
std::vector<CInstance*>& Collect(bool forActivation) {
    std::vector<CInstance*>& out = Candidates();
    out.clear();
    CGameRoom* room = Run_CurrentRoom();
    if (room == nullptr) return out;
    for (InstanceList* list : {&room->m_Active, &room->m_Deactivated})
        for (CInstance* in = list->first; in != nullptr; in = in->m_pNext)
            if (Wanted(in, forActivation)) out.push_back(in);
    return out;
}

bool OfObject(const CInstance* in, int32_t object) {
    return in->m_pObject != nullptr && in->m_pObject->IsDescendantOf(object);
}

// instance_deactivate_object and instance_activate_object: self or other when present (and,
// to be activated, not destroyed); every wanted instance (-3); the instance with that id when
// it is wanted; or every wanted instance of the object or a descendant. (An object that does not
// exist has no instances to match.)
void ChangeTarget(CInstance* self, CInstance* other, int32_t target, bool activate) {
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* in = target == TARGET_SELF ? self : other;
        if (in != nullptr && (!activate || !in->m_MarkedDestroyed)) Step_ChangeActivation(in, !activate);
        return;
    }
    if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* in = InstanceMap_Find(target);
        if (in != nullptr && Wanted(in, activate)) Step_ChangeActivation(in, !activate);
        return;
    }
    if (target != TARGET_ALL && target < 0) return;
    for (CInstance* in : Collect(activate))
        if (target == TARGET_ALL || OfObject(in, target)) Step_ChangeActivation(in, !activate);
}

struct Region {
    double left, top, right, bottom;
};

// (left, top, width, height, inside): the instances whose being outside the region differs from
// inside change. Outside is judged by the bounding box when the instance's sprite or mask
// exists, else by its position.
void ChangeRegion(bool activate, int argc, DynValue* args) {
    GameArgs<5> a(argc, args);
    float v[4];
    a.Floats(v);
    const Region r{v[0], v[1], v[0] + v[2], v[1] + v[3]};
    const bool inside = a.Bool(4);
    for (CInstance* in : Collect(activate)) {
        bool outside;
        if (Sprite_Exists(in->m_SpriteIndex) || Sprite_Exists(in->m_MaskIndex)) {
            in->EnsureBoundingBox();
            outside = r.left > in->m_BBoxRight || in->m_BBoxLeft > r.right || r.top > in->m_BBoxBottom ||
                      in->m_BBoxTop > r.bottom;
        } else {
            outside = r.left > in->m_X || in->m_X > r.right || r.top > in->m_Y || in->m_Y > r.bottom;
        }
        if (outside != inside) Step_ChangeActivation(in, !activate);
    }
}

}  // namespace KW_LOCAL
}  // namespace

KW_GAME_HANDLER(F_InstanceDeactivateAll) {
    const bool notMe = GameArgs<1>(argc, args).Bool(0);
    KW_LOCAL::ChangeTarget(self, other, TARGET_ALL, false);
    if (notMe && self != nullptr && !self->m_MarkedDestroyed) Step_ChangeActivation(self, false);
}

KW_GAME_HANDLER(F_InstanceDeactivateObject) { KW_LOCAL::ChangeTarget(self, other, GameArgs<1>(argc, args).Int(0), false); }

KW_GAME_HANDLER(F_InstanceDeactivateRegion) {
    KW_LOCAL::ChangeRegion(false, argc, args);
    const bool notMe = GameArgs<6>(argc, args).Bool(5);
    if (notMe && self != nullptr && !self->m_MarkedDestroyed && self->m_Deactivated) Step_ChangeActivation(self, false);
}

KW_GAME_HANDLER(F_InstanceActivateAll) { KW_LOCAL::ChangeTarget(self, other, TARGET_ALL, true); }

KW_GAME_HANDLER(F_InstanceActivateObject) { KW_LOCAL::ChangeTarget(self, other, GameArgs<1>(argc, args).Int(0), true); }

KW_GAME_HANDLER(F_InstanceActivateRegion) { KW_LOCAL::ChangeRegion(true, argc, args); }
