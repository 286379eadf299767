// The game family's instance built-ins: the collision and instance queries, creating, copying,
// changing and destroying instances, the position commands, and the typed entries.
#include "core/GlobalTables.h"
#include "core/ObjectDef.h"
#include "game/GlobalVariables.h"
#include "game/InstanceCommands.h"
#include "game/Objects.h"
#include "game/RoomCommands.h"
#include "sprites/GameFunctionsCommon.h"

namespace {
namespace KW_LOCAL {

// The n-th live instance of the target (-3 the active list, an object's list, or an instance
// id with n 0); null when there is none.
CInstance* FindNth(int32_t target, int32_t n) {
    // Tested before the object lookup because ids and object indexes share one number range, split
    // at 100000. An id names a single instance, so only n = 0 can find it.
    if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* in = InstanceMap_Find(target);
        return n == 0 && GameIsLive(in) ? in : nullptr;
    }
    if (target == TARGET_ALL) {
        // n counts down only on live instances, because && skips the decrement for the others.
        // With live A, destroyed B and live C in the list, n = 1 finds C.
        if (InstanceList* list = GameActiveList())
            for (CInstance* in = list->first; in != nullptr; in = in->m_pNext)
                if (GameIsLive(in) && n-- == 0) return in;
        return nullptr;
    }
    // Self, other and noone end up here and find nothing, as this function is not given the
    // instances that -1 and -2 refer to.
    if (target < 0) return nullptr;
    // The same countdown over the object's own list; an unknown object falls through to null.
    if (CObjectDef* object = ObjectMap_Find(target))
        for (ObjectInstanceLink* l = object->m_AllInstances.first; l != nullptr; l = l->next)
            if (GameIsLive(l->instance) && n-- == 0) return l->instance;
    return nullptr;
}

using ShapeQuery = CInstance* (*)(CInstance*, float, float, float, float, int32_t, bool, bool);

// (x1, y1, x2, y2, target, precise, notme) answered with the id found or -4.
void QueryShape(ShapeQuery query, DynValue* result, CInstance* self, int argc, DynValue* args) {
    GameArgs<7> a(argc, args);
    float v[4];
    a.Floats(v);
    // Read in separate statements so that the arguments are fetched from left to right; inside one
    // call's argument list C++ leaves that order open.
    const int32_t target = a.Int(4);
    const bool precise = a.Bool(5), notMe = a.Bool(6);
    // Null from the query becomes -4 here, so a script can compare the answer with noone.
    GameResult(result, GameInstanceId(query(self, v[0], v[1], v[2], v[3], target, precise, notMe)));
}

using PointQuery = CInstance* (*)(float, float, int32_t);

// (x, y, target) answered with the id found or -4.
void QueryPoint(PointQuery query, DynValue* result, int argc, DynValue* args) {
    GameArgs<3> a(argc, args);
    const float x = a.Float(0), y = a.Float(1);
    // x and y are already read at this point, so the target is fetched last whatever order the
    // compiler picks for the call.
    GameResult(result, GameInstanceId(query(x, y, a.Int(2))));
}

}  // namespace KW_LOCAL
}  // namespace

// ---- typed entries --------------------------------------------------------------------------------

int32_t Instance_Create_Direct(float x, float y, int32_t object) {
    CInstance* in = Command_CreateInstance(object, x, y);
    // A failed creation answers -1, not the -4 the queries use, so callers must test for the right
    // one.
    return in != nullptr ? in->m_ID : -1;
}

void Instance_Destroy_Direct(CInstance* instance) { Command_DestroyInstance(instance); }

void Game_End_Direct() { Command_GameEnd(); }

bool Instance_Exists(CInstance* self, CInstance* other, int32_t target) {
    // Self and other are judged as passed in, without a lookup; a missing one is null and counts
    // as not existing.
    if (target == TARGET_SELF) return GameIsLive(self);
    if (target == TARGET_OTHER) return GameIsLive(other);
    if (target == TARGET_ALL) return KW_LOCAL::FindNth(TARGET_ALL, 0) != nullptr;
    if (target >= TARGET_INSTANCE_ID_BASE) return GameIsLive(InstanceMap_Find(target));
    // Turns away noone and unknown objects before the searches below, so from here on the target
    // is an existing object.
    if (target < 0 || ObjectMap_Find(target) == nullptr) return false;
    // The object's own list is tried first, and the reactivated list is walked only when it holds
    // no live instance.
    if (KW_LOCAL::FindNth(target, 0) != nullptr) return true;
    // Activated during this step: not back in the object's lists until the step moves it.
    for (int32_t i = 0; i < g_ReactivatedList.count; ++i) {
        const auto* in = static_cast<const CInstance*>(g_ReactivatedList.items[i]);
        // Entries here may have been destroyed or deactivated again since they were activated,
        // hence the live test; the object pointer is checked before it is followed.
        if (GameIsLive(in) && in->m_pObject != nullptr && in->m_pObject->IsDescendantOf(target)) return true;
    }
    return false;
}

// ---- collision and instance queries ---------------------------------------------------------------

KW_GAME_HANDLER(F_CollisionPoint) {
    // Does not go through QueryShape because a point has two coordinates, which puts the target at
    // index 2 and the flags at 3 and 4.
    GameArgs<5> a(argc, args);
    const float x = a.Float(0), y = a.Float(1);
    const int32_t target = a.Int(2);
    const bool precise = a.Bool(3), notMe = a.Bool(4);
    GameResult(result, GameInstanceId(Command_CollisionPoint(self, x, y, target, precise, notMe)));
}

KW_GAME_HANDLER(F_CollisionCircle) {
    GameArgs<6> a(argc, args);
    const float x = a.Float(0), y = a.Float(1), r = a.Float(2);
    const int32_t target = a.Int(3);
    const bool precise = a.Bool(4), notMe = a.Bool(5);
    // A circle is asked for as the ellipse filling its bounding square: centre (50,40) with radius
    // 10 becomes the box (40,30) to (60,50).
    GameResult(result, GameInstanceId(Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, target, precise, notMe)));
}

// These three share one argument layout, so only the command passed to QueryShape differs. The
// command must match the ShapeQuery signature exactly.
KW_GAME_HANDLER(F_CollisionRectangle) { KW_LOCAL::QueryShape(Command_CollisionRectangle, result, self, argc, args); }
KW_GAME_HANDLER(F_CollisionEllipse) { KW_LOCAL::QueryShape(Command_CollisionEllipse, result, self, argc, args); }
KW_GAME_HANDLER(F_CollisionLine) { KW_LOCAL::QueryShape(Command_CollisionLine, result, self, argc, args); }
KW_GAME_HANDLER(F_InstancePosition) { KW_LOCAL::QueryPoint(Command_InstancePosition, result, argc, args); }
KW_GAME_HANDLER(F_InstanceNearest) { KW_LOCAL::QueryPoint(Command_InstanceNearest, result, argc, args); }
KW_GAME_HANDLER(F_InstanceFurthest) { KW_LOCAL::QueryPoint(Command_InstanceFurthest, result, argc, args); }

KW_GAME_HANDLER(F_InstancePlace) {
    GameArgs<3> a(argc, args);
    const float x = a.Float(0), y = a.Float(1);
    GameResult(result, GameInstanceId(Command_InstancePlace(self, x, y, a.Int(2))));
}

KW_GAME_HANDLER(F_InstanceFind) {
    GameArgs<2> a(argc, args);
    const int32_t target = a.Int(0), n = a.Int(1);
    // A negative n is answered with -4 before the search, since the countdown in FindNth finds its
    // instance only on reaching 0.
    GameResult(result, GameInstanceId(n >= 0 ? KW_LOCAL::FindNth(target, n) : nullptr));
}

KW_GAME_HANDLER(F_InstanceExists) {
    GameResult(result, Instance_Exists(self, other, GameArgs<1>(argc, args).Int(0)) ? 1 : 0);
}

KW_GAME_HANDLER(F_InstanceNumber) {
    const int32_t target = GameArgs<1>(argc, args).Int(0);
    // Self and other count as 1 or 0 by whether they are live; the remaining targets are counted
    // by the command.
    if (target == TARGET_SELF)
        GameResult(result, GameIsLive(self) ? 1 : 0);
    else if (target == TARGET_OTHER)
        GameResult(result, GameIsLive(other) ? 1 : 0);
    else
        GameResult(result, Command_InstanceNumber(target));
}

// ---- instances -------------------------------------------------------------------------------------

KW_GAME_HANDLER(F_InstanceCreate) {
    float v[2];
    GameArgs<3> a(argc, args);
    a.Floats(v);
    // Shares the typed entry with compiled scripts, so a failed creation gives the script -1 too.
    GameResult(result, Instance_Create_Direct(v[0], v[1], a.Int(2)));
}

// The copy takes the caller's whole state but keeps its own id; it joins the depth re-sort so
// that the step puts it in its place in the drawing order.
KW_GAME_HANDLER(F_InstanceCopy) {
    const bool performCreate = GameArgs<1>(argc, args).Bool(0);
    // Without a caller, or when no instance could be added below, the handler returns without
    // writing a result.
    if (self == nullptr) return;
    // Starts as an ordinary instance of the caller's object at the caller's position, which gives
    // it the id saved next.
    CInstance* copy = Command_AddInstanceToRoom(self->m_X, self->m_Y, self->m_ObjectIndex);
    if (copy == nullptr) return;
    // Saved before CopyFrom and put back right after it, so that the copy does not go on under the
    // caller's id. Both steps have to come before the create event, which may already use the id.
    const int32_t id = copy->m_ID;
    copy->CopyFrom(self, true);
    copy->m_ID = id;
    g_ResortList.AddUnique(copy);
    // Runs last, so the event sees the copied state and its own changes are not overwritten by the
    // copy. The new instance is both self and other in it.
    if (performCreate) PerformInstanceEvent(copy, copy, EVENT_CREATE, 0);
    // Answers from the local variable, so the copy is not touched again after its create event has
    // run.
    GameResult(result, id);
}

KW_GAME_HANDLER(F_InstanceChange) {
    GameArgs<2> a(argc, args);
    const int32_t object = a.Int(0);
    Command_ChangeInstance(self, object, a.Bool(1));
}

KW_GAME_HANDLER(F_InstanceDestroy) { Instance_Destroy_Direct(self); }

KW_GAME_HANDLER(F_InstanceSprite) { Command_SetSprite(self, GameArgs<1>(argc, args).Int(0)); }

KW_GAME_HANDLER(F_PositionEmpty) {
    float v[2];
    GameArgs<2>(argc, args).Floats(v);
    // The reverse of a meeting test against every instance: 1 when nothing is hit.
    GameResult(result, Command_PositionMeeting(v[0], v[1], TARGET_ALL) ? 0 : 1);
}

KW_GAME_HANDLER(F_PositionMeeting) {
    GameArgs<3> a(argc, args);
    float v[2];
    a.Floats(v);
    // The command receives neither self nor other, so -1 and -2 are turned into ids first; a
    // missing instance becomes -4.
    const int32_t target = GameResolveTarget(self, other, a.Int(2));
    GameResult(result, Command_PositionMeeting(v[0], v[1], target) ? 1 : 0);
}

KW_GAME_HANDLER(F_PositionDestroy) {
    float v[2];
    GameArgs<2>(argc, args).Floats(v);
    Command_PositionDestroy(v[0], v[1]);
}

KW_GAME_HANDLER(F_PositionChange) {
    GameArgs<4> a(argc, args);
    float v[2];
    a.Floats(v);
    // Read ahead of the call so that the object is fetched before the flag at index 3.
    const int32_t object = a.Int(2);
    Command_PositionChange(v[0], v[1], object, a.Bool(3));
}
