// The time-line built-ins: existence, names, adding and deleting time lines, and their moments.
#include "core/Console.h"
#include "game/TimeLine.h"
#include "sprites/resources/ResourceHandlers.h"

KW_RESOURCE_HANDLER(F_TimeLineExists) { ResourceFlag(result, TimeLine_Exists(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_TimeLineGetName) {
    ResourceText(result, TimeLine_GetName(GameArgs<1>(argc, args).Int(0)));
}
KW_RESOURCE_HANDLER(F_TimeLineAdd) { GameResult(result, TimeLine_Add()); }

KW_RESOURCE_HANDLER(F_TimeLineDelete) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    if (!ResourceRequire(result, TimeLine_Exists(index), "Trying to delete non-existing timeline.", 0.0)) return;
    ResourceFlag(result, TimeLine_Delete(index));
}

KW_RESOURCE_HANDLER(F_TimeLineMomentClear) {
    GameArgs<2> a(argc, args);
    CTimeLine* timeLine = TimeLine_Data(a.Int(0));
    if (timeLine != nullptr) timeLine->DeleteMoment(a.Int(1));
}

KW_RESOURCE_HANDLER(F_TimeLineClear) {
    CTimeLine* timeLine = TimeLine_Data(GameArgs<1>(argc, args).Int(0));
    if (timeLine != nullptr) timeLine->Clear();
}

KW_RESOURCE_HANDLER(F_TimeLineSize) {
    const CTimeLine* timeLine = TimeLine_Data(GameArgs<1>(argc, args).Int(0));
    GameResult(result, timeLine != nullptr ? timeLine->GetMomentCount() : -1);
}

// timeline_max_moment(time line): the last moment's time (moments are kept in time order),
// 0 without moments.
KW_RESOURCE_HANDLER(F_TimeLineMaxMoment) {
    const CTimeLine* timeLine = TimeLine_Data(GameArgs<1>(argc, args).Int(0));
    if (timeLine == nullptr) {
        GameResult(result, -1.0);
        return;
    }
    const int32_t count = timeLine->GetMomentCount();
    GameResult(result, count > 0 ? timeLine->GetMomentTime(count - 1) : 0);
}

// timeline_moment_add_script(time line, step, script): a new moment, or the script as the
// existing moment's action.
KW_RESOURCE_HANDLER(F_TimeLineMomentAddScript) {
    GameArgs<3> a(argc, args);
    CTimeLine* timeLine = TimeLine_Data(a.Int(0));
    if (timeLine == nullptr) return;
    const int32_t step = a.Int(1), script = a.Int(2);
    if (timeLine->FindMoment(step) < 0)
        timeLine->AddMomentScript(step, script);
    else
        timeLine->SetMomentScript(step, script);
}

// Moments of code text were never compiled by this runner.
KW_RESOURCE_HANDLER(F_TimeLineMomentAdd) { g_pMainConsole->Output("timeline_moment_add :: deprecated function\n"); }
