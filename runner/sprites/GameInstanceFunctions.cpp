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

// The n-th live instance of the target (-3 the active list, an object's list, or an instance
// id with n 0); null when there is none.
CInstance* FindNth(int32_t target, int32_t n) {
    if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* in = InstanceMap_Find(target);
        return n == 0 && GameIsLive(in) ? in : nullptr;
    }
    if (target == TARGET_ALL) {
        if (InstanceList* list = GameActiveList())
            for (CInstance* in = list->first; in != nullptr; in = in->m_pNext)
                if (GameIsLive(in) && n-- == 0) return in;
        return nullptr;
    }
    if (target < 0) return nullptr;
    if (CObjectDef* object = ObjectMap_Find(target))
        for (ObjectInstanceLink* l = object->m_AllInstances.first; l != nullptr; l = l->next)
            if (GameIsLive(l->instance) && n-- == 0) return l->instance;
    return nullptr;
}

// The shape queries' common arguments after the shape's own coordinates.
struct QueryTail {
    int32_t target;
    bool precise, notMe;
};
QueryTail ReadTail(DynValue* args, int first) {
    return {Arg_GetInt32(args, first), Arg_GetBool(args, first + 1), Arg_GetBool(args, first + 2)};
}

}  // namespace

// ---- typed entries --------------------------------------------------------------------------------

int32_t Instance_Create_Direct(float x, float y, int32_t object) {
    CInstance* in = Command_CreateInstance(object, x, y);
    return in != nullptr ? in->m_ID : -1;
}

void Instance_Destroy_Direct(CInstance* instance) { Command_DestroyInstance(instance); }

void Game_End_Direct() { Command_GameEnd(); }

bool Instance_Exists(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF) return GameIsLive(self);
    if (target == TARGET_OTHER) return GameIsLive(other);
    if (target == TARGET_ALL) return FindNth(TARGET_ALL, 0) != nullptr;
    if (target >= TARGET_INSTANCE_ID_BASE) return GameIsLive(InstanceMap_Find(target));
    if (target < 0 || ObjectMap_Find(target) == nullptr) return false;
    if (FindNth(target, 0) != nullptr) return true;
    // Activated during this step: not back in the object's lists until the step moves it.
    for (int32_t i = 0; i < g_ReactivatedList.count; ++i) {
        const auto* in = static_cast<const CInstance*>(g_ReactivatedList.items[i]);
        if (GameIsLive(in) && in->m_pObject != nullptr && in->m_pObject->IsDescendantOf(target)) return true;
    }
    return false;
}

// ---- collision and instance queries ---------------------------------------------------------------

KW_GAME_HANDLER(F_CollisionPoint) {
    GameArgs<5> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const QueryTail q = ReadTail(args, 2);
    GameResult(result, GameInstanceId(Command_CollisionPoint(self, x, y, q.target, q.precise, q.notMe)));
}

KW_GAME_HANDLER(F_CollisionRectangle) {
    GameArgs<7> padded;
    args = padded.Get(args, argc);
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const QueryTail q = ReadTail(args, 4);
    GameResult(result, GameInstanceId(Command_CollisionRectangle(self, x1, y1, x2, y2, q.target, q.precise, q.notMe)));
}

KW_GAME_HANDLER(F_CollisionCircle) {
    GameArgs<6> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), r = Arg_GetFloat(args, 2);
    const QueryTail q = ReadTail(args, 3);
    GameResult(result,
               GameInstanceId(Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, q.target, q.precise, q.notMe)));
}

KW_GAME_HANDLER(F_CollisionEllipse) {
    GameArgs<7> padded;
    args = padded.Get(args, argc);
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const QueryTail q = ReadTail(args, 4);
    GameResult(result, GameInstanceId(Command_CollisionEllipse(self, x1, y1, x2, y2, q.target, q.precise, q.notMe)));
}

KW_GAME_HANDLER(F_CollisionLine) {
    GameArgs<7> padded;
    args = padded.Get(args, argc);
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const QueryTail q = ReadTail(args, 4);
    GameResult(result, GameInstanceId(Command_CollisionLine(self, x1, y1, x2, y2, q.target, q.precise, q.notMe)));
}

KW_GAME_HANDLER(F_InstanceFind) {
    GameArgs<2> padded;
    args = padded.Get(args, argc);
    const int32_t target = Arg_GetInt32(args, 0), n = Arg_GetInt32(args, 1);
    GameResult(result, GameInstanceId(n >= 0 ? FindNth(target, n) : nullptr));
}

KW_GAME_HANDLER(F_InstanceExists) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    GameResult(result, Instance_Exists(self, other, Arg_GetInt32(args, 0)) ? 1 : 0);
}

KW_GAME_HANDLER(F_InstanceNumber) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const int32_t target = Arg_GetInt32(args, 0);
    if (target == TARGET_SELF)
        GameResult(result, GameIsLive(self) ? 1 : 0);
    else if (target == TARGET_OTHER)
        GameResult(result, GameIsLive(other) ? 1 : 0);
    else
        GameResult(result, Command_InstanceNumber(target));
}

KW_GAME_HANDLER(F_InstancePosition) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    GameResult(result, GameInstanceId(Command_InstancePosition(x, y, Arg_GetInt32(args, 2))));
}

KW_GAME_HANDLER(F_InstanceNearest) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    GameResult(result, GameInstanceId(Command_InstanceNearest(x, y, Arg_GetInt32(args, 2))));
}

KW_GAME_HANDLER(F_InstanceFurthest) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    GameResult(result, GameInstanceId(Command_InstanceFurthest(x, y, Arg_GetInt32(args, 2))));
}

KW_GAME_HANDLER(F_InstancePlace) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    GameResult(result, GameInstanceId(Command_InstancePlace(self, x, y, Arg_GetInt32(args, 2))));
}

// ---- instances -------------------------------------------------------------------------------------

KW_GAME_HANDLER(F_InstanceCreate) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    GameResult(result, Instance_Create_Direct(x, y, Arg_GetInt32(args, 2)));
}

// The copy takes the caller's whole state but keeps its own id; it joins the depth re-sort so
// that the step puts it in its place in the drawing order.
KW_GAME_HANDLER(F_InstanceCopy) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    const bool performCreate = Arg_GetBool(args, 0);
    if (self == nullptr) return;
    CInstance* copy = Command_AddInstanceToRoom(self->m_X, self->m_Y, self->m_ObjectIndex);
    if (copy == nullptr) return;
    const int32_t id = copy->m_ID;
    copy->CopyFrom(self, true);
    copy->m_ID = id;
    g_ResortList.AddUnique(copy);
    if (performCreate) PerformInstanceEvent(copy, copy, EVENT_CREATE, 0);
    GameResult(result, id);
}

KW_GAME_HANDLER(F_InstanceChange) {
    GameArgs<2> padded;
    args = padded.Get(args, argc);
    const int32_t object = Arg_GetInt32(args, 0);
    Command_ChangeInstance(self, object, Arg_GetBool(args, 1));
}

KW_GAME_HANDLER(F_InstanceDestroy) { Instance_Destroy_Direct(self); }

KW_GAME_HANDLER(F_InstanceSprite) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    Command_SetSprite(self, Arg_GetInt32(args, 0));
}

KW_GAME_HANDLER(F_PositionEmpty) {
    GameArgs<2> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    GameResult(result, Command_PositionMeeting(x, y, TARGET_ALL) ? 0 : 1);
}

KW_GAME_HANDLER(F_PositionMeeting) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t target = GameResolveTarget(self, other, Arg_GetInt32(args, 2));
    GameResult(result, Command_PositionMeeting(x, y, target) ? 1 : 0);
}

KW_GAME_HANDLER(F_PositionDestroy) {
    GameArgs<2> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Command_PositionDestroy(x, y);
}

KW_GAME_HANDLER(F_PositionChange) {
    GameArgs<4> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t object = Arg_GetInt32(args, 2);
    Command_PositionChange(x, y, object, Arg_GetBool(args, 3));
}
