/*
 * Turns a queue of plain values into script calls, taking a script index, an argument count and
 * that many arguments for each, until the queue is empty. The queue handle is shared through one
 * file-level value, and a negative handle makes the drain return at once.
 */
#include "interaction/ServiceCallbacks.h"

#include <cmath>
#include <vector>

#include "core/DynValue.h"
#include "core/RuntimeError.h"
#include "game/Scripts.h"
#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {
int32_t g_CallbackQueue = -1;
}  // namespace KW_LOCAL
}  // namespace

void ServiceCallbacks_SetQueue(int32_t handle) { KW_LOCAL::g_CallbackQueue = handle; }

void Zuna_DrainCallbackQueue() {
    using namespace KW_LOCAL;
    if (g_CallbackQueue < 0) return;
    while (DSQueue_Size(g_CallbackQueue) > 0) {
        DynValue item = DynValue_Undefined();
        DSQueue_Dequeue(g_CallbackQueue, &item);
        const bool startsCall = item.Kind() == VALUE_REAL && item.real >= 0.0;
        // A fractional index is cut towards zero, so 2.7 runs script 2.
        const auto script = static_cast<int32_t>(startsCall ? std::trunc(item.real) : 0);
        DynValue_Free(&item);
        if (!startsCall) continue;
        DynValue countItem = DynValue_Undefined();
        DSQueue_Dequeue(g_CallbackQueue, &countItem);
        const double countReal = countItem.Kind() == VALUE_REAL ? std::trunc(countItem.real) : 0.0;
        DynValue_Free(&countItem);
        // A count that is not a real or lies outside 1 to 65535 becomes 0. The script then runs
        // without arguments, and the items that follow are read as the next group.
        const int32_t count = countReal > 0.0 && countReal < 65536.0 ? static_cast<int32_t>(countReal) : 0;
        // Dequeued values are the queue's own copies, handed to the call.
        std::vector<DynValue> values(static_cast<size_t>(count));
        for (DynValue& v : values) {
            DynValue_SetUndefinedRaw(&v);
            DSQueue_Dequeue(g_CallbackQueue, &v);
        }
        ArrayRow row{count, count, values.data()};
        DynValue answer = DynValue_Undefined();
        // A failed call is reported only if the script exists; an unknown index passes without a
        // message.
        if (!Script_Perform(script, nullptr, nullptr, count, &answer, &row) && Script_Exists(script))
            ReportRuntimeError(g_PendingCodeError, false);
        DynValue_Free(&answer);
        for (DynValue& v : values) DynValue_Free(&v);  // a call that did not start leaves them
    }
}
