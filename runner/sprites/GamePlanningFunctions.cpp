// The game family's motion-planning built-ins: the linear and potential steps and path searches
// of the calling instance, and the motion-planning grids.
#include "core/GlobalTables.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"
#include "sprites/GameFunctionsCommon.h"
#include "sprites/MotionGrid.h"
#include "sprites/MotionPlanning.h"
#include "sprites/Path.h"

namespace {

// The path forms refuse a path that does not exist before searching.
bool PathExistsOrReport(int32_t path) {
    if (Path_Exists(path)) return true;
    Runtime_NonFatalError("Trying to assign to a non-existing path.");
    return false;
}

template <int N>
void ReadInts(DynValue* args, int32_t (&v)[N]) {
    for (int i = 0; i < N; ++i) v[i] = Arg_GetInt32(args, i);
}

}  // namespace

KW_GAME_HANDLER(F_MpLinearStep) {
    GameArgs<4> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), step = Arg_GetFloat(args, 2);
    const bool checkAll = Arg_GetBool(args, 3);
    GameResult(result, Motion_LinearStep(self, x, y, step, MOTION_OBSTACLES_ALL, checkAll) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpLinearStepObject) {
    GameArgs<4> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), step = Arg_GetFloat(args, 2);
    const int32_t object = Arg_GetInt32(args, 3);
    GameResult(result, Motion_LinearStep(self, x, y, step, object, true) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpLinearPath) {
    GameArgs<5> padded;
    args = padded.Get(args, argc);
    const int32_t path = Arg_GetInt32(args, 0);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), step = Arg_GetFloat(args, 3);
    const bool checkAll = Arg_GetBool(args, 4);
    if (!PathExistsOrReport(path)) return;
    GameResult(result, Motion_LinearPath(self, path, x, y, step, MOTION_OBSTACLES_ALL, checkAll) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpLinearPathObject) {
    GameArgs<5> padded;
    args = padded.Get(args, argc);
    const int32_t path = Arg_GetInt32(args, 0);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), step = Arg_GetFloat(args, 3);
    const int32_t object = Arg_GetInt32(args, 4);
    if (!PathExistsOrReport(path)) return;
    GameResult(result, Motion_LinearPath(self, path, x, y, step, object, true) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpPotentialSettings) {
    GameArgs<4> padded;
    args = padded.Get(args, argc);
    const float maxRotation = Arg_GetFloat(args, 0), rotationStep = Arg_GetFloat(args, 1);
    const float ahead = Arg_GetFloat(args, 2);
    Motion_PotentialSettings(maxRotation, rotationStep, ahead, Arg_GetBool(args, 3));
}

KW_GAME_HANDLER(F_MpPotentialStep) {
    GameArgs<4> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), step = Arg_GetFloat(args, 2);
    const bool checkAll = Arg_GetBool(args, 3);
    GameResult(result, Motion_PotentialStep(self, x, y, step, MOTION_OBSTACLES_ALL, checkAll) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpPotentialStepObject) {
    GameArgs<4> padded;
    args = padded.Get(args, argc);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), step = Arg_GetFloat(args, 2);
    const int32_t object = Arg_GetInt32(args, 3);
    GameResult(result, Motion_PotentialStep(self, x, y, step, object, true) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpPotentialPath) {
    GameArgs<6> padded;
    args = padded.Get(args, argc);
    const int32_t path = Arg_GetInt32(args, 0);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), step = Arg_GetFloat(args, 3);
    const float factor = Arg_GetFloat(args, 4);
    const bool checkAll = Arg_GetBool(args, 5);
    if (!PathExistsOrReport(path)) return;
    GameResult(result, Motion_PotentialPath(self, path, x, y, step, factor, MOTION_OBSTACLES_ALL, checkAll) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpPotentialPathObject) {
    GameArgs<6> padded;
    args = padded.Get(args, argc);
    const int32_t path = Arg_GetInt32(args, 0);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), step = Arg_GetFloat(args, 3);
    const float factor = Arg_GetFloat(args, 4);
    const int32_t object = Arg_GetInt32(args, 5);
    if (!PathExistsOrReport(path)) return;
    GameResult(result, Motion_PotentialPath(self, path, x, y, step, factor, object, true) ? 1 : 0);
}

// ---- grids --------------------------------------------------------------------------------------

KW_GAME_HANDLER(F_MpGridCreate) {
    GameArgs<6> padded;
    args = padded.Get(args, argc);
    int32_t v[6];
    ReadInts(args, v);
    GameResult(result, MotionGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}

KW_GAME_HANDLER(F_MpGridDestroy) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    MotionGrid_Destroy(Arg_GetInt32(args, 0));
}

KW_GAME_HANDLER(F_MpGridClearAll) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    MotionGrid_ClearAll(Arg_GetInt32(args, 0));
}

KW_GAME_HANDLER(F_MpGridClearCell) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    int32_t v[3];
    ReadInts(args, v);
    MotionGrid_ClearCell(v[0], v[1], v[2]);
}

KW_GAME_HANDLER(F_MpGridClearRectangle) {
    GameArgs<5> padded;
    args = padded.Get(args, argc);
    int32_t v[5];
    ReadInts(args, v);
    MotionGrid_ClearRectangle(v[0], v[1], v[2], v[3], v[4]);
}

KW_GAME_HANDLER(F_MpGridAddCell) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    int32_t v[3];
    ReadInts(args, v);
    MotionGrid_AddCell(v[0], v[1], v[2]);
}

KW_GAME_HANDLER(F_MpGridGetCell) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    int32_t v[3];
    ReadInts(args, v);
    GameResult(result, MotionGrid_GetCell(v[0], v[1], v[2]));
}

KW_GAME_HANDLER(F_MpGridAddRectangle) {
    GameArgs<5> padded;
    args = padded.Get(args, argc);
    int32_t v[5];
    ReadInts(args, v);
    MotionGrid_AddRectangle(v[0], v[1], v[2], v[3], v[4]);
}

// Self, other, every instance of the room's active list (destroyed and deactivated ones
// included), a live instance by id, or every instance of an object's list.
KW_GAME_HANDLER(F_MpGridAddInstances) {
    GameArgs<3> padded;
    args = padded.Get(args, argc);
    const int32_t id = Arg_GetInt32(args, 0);
    const int32_t target = Arg_GetInt32(args, 1);
    const bool precise = Arg_GetBool(args, 2);
    if (target == TARGET_SELF) {
        MotionGrid_AddInstance(id, self, precise);
    } else if (target == TARGET_OTHER) {
        MotionGrid_AddInstance(id, other, precise);
    } else if (target == TARGET_ALL) {
        if (InstanceList* list = GameActiveList())
            for (CInstance* in = list->first; in != nullptr; in = in->m_pNext) MotionGrid_AddInstance(id, in, precise);
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* in = InstanceMap_Find(target);
        if (GameIsLive(in)) MotionGrid_AddInstance(id, in, precise);
    } else if (target >= 0) {
        if (CObjectDef* object = ObjectMap_Find(target))
            for (ObjectInstanceLink* l = object->m_AllInstances.first; l != nullptr; l = l->next)
                MotionGrid_AddInstance(id, l->instance, precise);
    }
}

KW_GAME_HANDLER(F_MpGridPath) {
    GameArgs<7> padded;
    args = padded.Get(args, argc);
    int32_t v[6];
    ReadInts(args, v);
    const bool allowDiagonal = Arg_GetBool(args, 6);
    if (!PathExistsOrReport(v[1])) return;
    GameResult(result, MotionGrid_Path(v[0], v[1], v[2], v[3], v[4], v[5], allowDiagonal) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpGridDraw) {
    GameArgs<1> padded;
    args = padded.Get(args, argc);
    MotionGrid_Draw(Arg_GetInt32(args, 0));
}

KW_GAME_HANDLER(F_MpGridToDsGrid) {
    GameArgs<2> padded;
    args = padded.Get(args, argc);
    const int32_t id = Arg_GetInt32(args, 0);
    MotionGrid_ToDSGrid(id, Arg_GetInt32(args, 1));
}
