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
namespace KW_LOCAL {

using StepPlanner = bool (*)(CInstance*, float, float, float, int32_t, bool);

// The step forms: (x, y, stepsize, checkall) against every instance, or (x, y, stepsize,
// object) against one object's instances.
void Step(StepPlanner planner, bool objectForm, DynValue* result, CInstance* self, int argc, DynValue* args) {
    // The fourth argument has two readings, so it is fetched below as an object index or as a
    // truth value, never as both. The first three are x, y and the step size in both forms.
    GameArgs<4> a(argc, args);
    float goal[3];
    a.Floats(goal);
    // The plain form passes the marker for all obstacles and lets the script's fourth argument set
    // checkAll. The object form names its object here and forces checkAll to true, since its
    // fourth argument holds no flag.
    const int32_t object = objectForm ? a.Int(3) : MOTION_OBSTACLES_ALL;
    const bool checkAll = objectForm || a.Bool(3);
    // The script gets the planner's answer as the number 1 or 0, so both outcomes write a result.
    GameResult(result, planner(self, goal[0], goal[1], goal[2], object, checkAll) ? 1 : 0);
}

// The path forms refuse a path that does not exist before searching.
bool PathExistsOrReport(int32_t path) {
    // On failure the caller must return at once. The error raised here is the non-fatal kind, so
    // control comes back with false and no search may follow.
    if (Path_Exists(path)) return true;
    Runtime_NonFatalError("Trying to assign to a non-existing path.");
    return false;
}

// (path, x, y, stepsize[, factor], checkall or object): the potential forms have the factor.
void PathSearch(bool potential, bool objectForm, DynValue* result, CInstance* self, int argc, DynValue* args) {
    // Six slots cover the longest form. The linear forms take five arguments, so for them the
    // sixth slot is never read.
    GameArgs<6> a(argc, args);
    const int32_t path = a.Int(0);
    float goal[3];
    // Reading starts at argument 1 because argument 0 is the path. Goal then holds x, y and the
    // step size from arguments 1 to 3.
    a.Floats(goal, 1);
    const float factor = potential ? a.Float(4) : 0.0f;
    // The factor pushes the final argument back by one place. In a potential call the factor is
    // argument 4 and checkall or object is argument 5, while in a linear call argument 4 is
    // already the last.
    const int last = potential ? 5 : 4;
    const int32_t object = objectForm ? a.Int(last) : MOTION_OBSTACLES_ALL;
    const bool checkAll = objectForm || a.Bool(last);
    // All arguments have been read by now, so a bad one is met before a missing path is reported.
    // This early return leaves result as the caller set it, which is different from answering 0
    // for a search that found nothing.
    if (!PathExistsOrReport(path)) return;
    const bool found = potential ? Motion_PotentialPath(self, path, goal[0], goal[1], goal[2], factor, object, checkAll)
                                 : Motion_LinearPath(self, path, goal[0], goal[1], goal[2], object, checkAll);
    GameResult(result, found ? 1 : 0);
}

}  // namespace KW_LOCAL
}  // namespace

KW_GAME_HANDLER(F_MpLinearStep) { KW_LOCAL::Step(Motion_LinearStep, false, result, self, argc, args); }
KW_GAME_HANDLER(F_MpLinearStepObject) { KW_LOCAL::Step(Motion_LinearStep, true, result, self, argc, args); }
KW_GAME_HANDLER(F_MpPotentialStep) { KW_LOCAL::Step(Motion_PotentialStep, false, result, self, argc, args); }
KW_GAME_HANDLER(F_MpPotentialStepObject) { KW_LOCAL::Step(Motion_PotentialStep, true, result, self, argc, args); }
// The two flags are potential and then objectForm. Swapping them still compiles but reads the
// arguments from the wrong places.
KW_GAME_HANDLER(F_MpLinearPath) { KW_LOCAL::PathSearch(false, false, result, self, argc, args); }
KW_GAME_HANDLER(F_MpLinearPathObject) { KW_LOCAL::PathSearch(false, true, result, self, argc, args); }
KW_GAME_HANDLER(F_MpPotentialPath) { KW_LOCAL::PathSearch(true, false, result, self, argc, args); }
KW_GAME_HANDLER(F_MpPotentialPathObject) { KW_LOCAL::PathSearch(true, true, result, self, argc, args); }

KW_GAME_HANDLER(F_MpPotentialSettings) {
    GameArgs<4> a(argc, args);
    float v[3];
    a.Floats(v);
    // The three numbers are passed on in script order, followed by the flag. No result is written.
    Motion_PotentialSettings(v[0], v[1], v[2], a.Bool(3));
}

// ---- grids --------------------------------------------------------------------------------------

KW_GAME_HANDLER(F_MpGridCreate) {
    int32_t v[6];
    // The temporary argument reader lasts only for this statement, so the integers are copied into
    // v before it goes.
    GameArgs<6>(argc, args).Ints(v);
    GameResult(result, MotionGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}

KW_GAME_HANDLER(F_MpGridDestroy) { MotionGrid_Destroy(GameArgs<1>(argc, args).Int(0)); }
KW_GAME_HANDLER(F_MpGridClearAll) { MotionGrid_ClearAll(GameArgs<1>(argc, args).Int(0)); }
KW_GAME_HANDLER(F_MpGridDraw) { MotionGrid_Draw(GameArgs<1>(argc, args).Int(0)); }

KW_GAME_HANDLER(F_MpGridClearCell) {
    int32_t v[3];
    GameArgs<3>(argc, args).Ints(v);
    MotionGrid_ClearCell(v[0], v[1], v[2]);
}

KW_GAME_HANDLER(F_MpGridAddCell) {
    int32_t v[3];
    GameArgs<3>(argc, args).Ints(v);
    MotionGrid_AddCell(v[0], v[1], v[2]);
}

KW_GAME_HANDLER(F_MpGridGetCell) {
    int32_t v[3];
    GameArgs<3>(argc, args).Ints(v);
    // Of the three cell handlers, this is the one that writes a result.
    GameResult(result, MotionGrid_GetCell(v[0], v[1], v[2]));
}

KW_GAME_HANDLER(F_MpGridClearRectangle) {
    int32_t v[5];
    GameArgs<5>(argc, args).Ints(v);
    MotionGrid_ClearRectangle(v[0], v[1], v[2], v[3], v[4]);
}

KW_GAME_HANDLER(F_MpGridAddRectangle) {
    int32_t v[5];
    GameArgs<5>(argc, args).Ints(v);
    MotionGrid_AddRectangle(v[0], v[1], v[2], v[3], v[4]);
}

// Self, other, every instance of the room's active list (destroyed and deactivated ones
// included), a live instance by id, or every instance of an object's list.
KW_GAME_HANDLER(F_MpGridAddInstances) {
    GameArgs<3> a(argc, args);
    // Argument 0 is the grid and argument 1 the target. The special targets are compared first,
    // and the numeric ranges are tried only after them.
    const int32_t id = a.Int(0), target = a.Int(1);
    const bool precise = a.Bool(2);
    if (target == TARGET_SELF) {
        MotionGrid_AddInstance(id, self, precise);
    } else if (target == TARGET_OTHER) {
        MotionGrid_AddInstance(id, other, precise);
    } else if (target == TARGET_ALL) {
        // Without an active list nothing is added and no error is raised.
        if (InstanceList* list = GameActiveList())
            for (CInstance* in = list->first; in != nullptr; in = in->m_pNext) MotionGrid_AddInstance(id, in, precise);
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        // A target at or above the id base is treated as an instance id and never falls through to
        // the object branch, even when no live instance has that id.
        CInstance* in = InstanceMap_Find(target);
        // This is the one branch that tests for a live instance. The loops over the active list
        // and the object's list add what they find without that test.
        if (GameIsLive(in)) MotionGrid_AddInstance(id, in, precise);
    } else if (target >= 0) {
        // An unknown object index adds nothing. A negative target that matched none of the special
        // values passes this test by and is ignored as well.
        if (CObjectDef* object = ObjectMap_Find(target))
            for (ObjectInstanceLink* l = object->m_AllInstances.first; l != nullptr; l = l->next)
                MotionGrid_AddInstance(id, l->instance, precise);
    }
}

KW_GAME_HANDLER(F_MpGridPath) {
    GameArgs<7> a(argc, args);
    int32_t v[6];
    a.Ints(v);
    const bool allowDiagonal = a.Bool(6);
    // The path is argument 1 here, behind the grid in argument 0. As in PathSearch, a missing path
    // returns with no result written, while a search that fails answers 0.
    if (!KW_LOCAL::PathExistsOrReport(v[1])) return;
    GameResult(result, MotionGrid_Path(v[0], v[1], v[2], v[3], v[4], v[5], allowDiagonal) ? 1 : 0);
}

KW_GAME_HANDLER(F_MpGridToDsGrid) {
    int32_t v[2];
    GameArgs<2>(argc, args).Ints(v);
    MotionGrid_ToDSGrid(v[0], v[1]);
}
