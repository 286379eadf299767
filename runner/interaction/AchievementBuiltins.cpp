// Posting achievements and scores: the arguments are checked; with no online service available
// the post goes nowhere.
#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "interaction/ArgChecks.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {

// Two arguments, a name and a real.
bool PostArgumentsValid(int argc, DynValue* args) {
    if (!Args_CountIs(argc, 2)) return false;
    if (args[0].Kind() != VALUE_STRING || args[1].Kind() != VALUE_REAL) {
        ReportRuntimeError("Illegal argument type", false);
        return false;
    }
    return true;
}

void Post(DynValue* result, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    PostArgumentsValid(argc, args);
}

}  // namespace KW_LOCAL
}  // namespace

void F_AchievementPost(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::Post(result, argc, args); }
void F_AchievementIncrement(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Post(result, argc, args);
}
void F_AchievementPostScore(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::Post(result, argc, args);
}
