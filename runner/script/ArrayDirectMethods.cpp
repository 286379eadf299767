// The Array methods that read and write an array's element store directly. The store is
// looked up afresh at every step, and an element is copied before a script function sees it:
// a callback or comparator may change the array (grow, shrink or empty it) while the method
// runs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ObjectBase.h"
#include "script/ArrayMethods.h"
#include "script/ArrayObjects.h"
#include "script/Conversions.h"
#include "script/ElementStore.h"
#include "script/Equality.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

const DynValue kUndefined = DynValue_Undefined();

const DynValue* Argument(int32_t argc, const DynValue* args, int32_t i) {
    return args && i < argc ? &args[i] : &kUndefined;
}

// The store of an array this-value; null (TypeError "NoMessage" raised) for anything else.
ZUObjectBase* StoreOfThis(ZUObjectBase* self) {
    ZUObjectBase* store = JS_ArrayStore(self);
    if (!store) JS_ThrowTypeError("NoMessage");
    return store;
}

// A copy of element i as it is now; unset for a hole or an index past the store.
DynValue ElementNow(ZUObjectBase* self, int64_t i) {
    DynValue v = JS_Unset();
    ZUObjectBase* store = JS_ArrayStore(self);
    if (store && i >= 0 && i < store->m_SlotCount) JS_CopyProperty(&v, &store->m_pSlots[i]);
    return v;
}

bool IsCallableValue(const DynValue* v) { return v->Kind() == VALUE_OBJECT && v->obj && JS_IsCallableObject(v->obj); }

void SetReal(DynValue* result, double d) {
    DynValue_Free(result);
    *result = DynValue_Real(d);
}

void SetBool(DynValue* result, bool b) {
    DynValue_Free(result);
    *result = JS_BoolValue(b);
}

// Calls the function with this (may be null) and the arguments; the arguments are freed. False
// when an exception is pending afterwards.
bool CallWith(ZUObjectBase* thisObject, ZUObjectBase* function, DynValue* callResult, DynValue* callArgs, int32_t n) {
    const int32_t status = JS_Call(thisObject, callResult, function, n, callArgs);
    for (int32_t i = 0; i < n; ++i) DynValue_Free(&callArgs[i]);
    return status != JS_STATUS_THROWN;
}

// The callback methods: each element that is no hole goes to the callback with its index and
// the array. The visit answers false to end the walk.
enum class Walk { EVERY, SOME, FOR_EACH, MAP, FILTER };

const char* CallbackMessage(Walk walk) {
    switch (walk) {
    case Walk::EVERY: return "Could not call comparison function from Array.prototype.every";
    case Walk::SOME: return "Could not call comparison function from Array.prototype.some";
    case Walk::FOR_EACH: return "Could not call comparison function from Array.prototype.forEach";
    case Walk::MAP: return "Could not call comparison function from Array.prototype.map";
    default: return "Could not call comparison function from Array.prototype.filter";
    }
}

void WalkElements(Walk walk, DynValue* result, ZUObjectBase* self, int32_t argc, DynValue* args) {
    ZUObjectBase* store = StoreOfThis(self);
    if (!store) return;
    const DynValue* callback = Argument(argc, args, 0);
    if (argc < 1 || !IsCallableValue(callback)) {
        JS_ThrowTypeError(CallbackMessage(walk));
        return;
    }
    ZUObjectBase* function = callback->obj;
    ZUObjectBase* thisObject = JS_ObjectOf(Argument(argc, args, 1));
    const int32_t length = store->m_SlotCount;

    ZUObjectBase* made = nullptr;
    if (walk == Walk::MAP || walk == Walk::FILTER) {
        if (!JS_NewArrayOfLength(result, walk == Walk::MAP ? length : 0)) return;
        made = JS_ObjectOf(result);
    }
    bool answer = walk == Walk::SOME;  // the result when the walk ends early
    if (walk == Walk::EVERY || walk == Walk::SOME) SetBool(result, answer);
    for (int32_t i = 0; i < length; ++i) {
        DynValue element = ElementNow(self, i);
        if (element.Kind() == VALUE_UNSET) continue;
        DynValue callArgs[3] = {JS_Unset(), DynValue_Real(i), JS_ObjectValue(self)};
        JS_CopyProperty(&callArgs[0], &element);
        DynValue r = DynValue_Undefined();
        if (!CallWith(thisObject, function, &r, callArgs, 3)) {
            DynValue_Free(&element);
            DynValue_Free(&r);
            return;
        }
        bool stop = false;
        switch (walk) {
        case Walk::EVERY: stop = !JS_ToBoolean(&r); break;
        case Walk::SOME: stop = JS_ToBoolean(&r); break;
        case Walk::MAP: ElementStore_Set(JS_ArrayStore(made), i, &r); break;
        case Walk::FILTER:
            if (JS_ToBoolean(&r)) {
                ZUObjectBase* target = JS_ArrayStore(made);
                ElementStore_Set(target, target->m_SlotCount, &element);
            }
            break;
        default: break;
        }
        DynValue_Free(&element);
        DynValue_Free(&r);
        if (stop) {
            SetBool(result, answer);
            return;
        }
    }
    if (walk == Walk::EVERY || walk == Walk::SOME) SetBool(result, !answer);
    if (walk == Walk::FOR_EACH) {
        DynValue_Free(result);
        DynValue_SetUndefinedRaw(result);
    }
}

// reduce from the bottom (step 1) or reduceRight from the top (step -1).
void Reduce(int32_t step, DynValue* result, ZUObjectBase* self, int32_t argc, DynValue* args) {
    ZUObjectBase* store = StoreOfThis(self);
    if (!store) return;
    const DynValue* callback = Argument(argc, args, 0);
    if (argc < 1 || !IsCallableValue(callback)) {
        JS_ThrowTypeError(step > 0 ? "Could not call comparison function from Array.prototype.reduce"
                                   : "Could not call comparison function from Array.prototype.reduceRight");
        return;
    }
    const int32_t length = store->m_SlotCount;
    int32_t k = step > 0 ? 0 : length - 1;
    DynValue accumulator = JS_Unset();
    if (argc >= 2) {
        JS_CopyProperty(&accumulator, &args[1]);
    } else {
        // Without an initial value the first element starts the sum; an empty array has none.
        if (length == 0) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
        // A hole starts it as undefined: the unset value of an absent element is no value.
        accumulator = ElementNow(self, k);
        if (accumulator.Kind() == VALUE_UNSET) DynValue_SetUndefinedRaw(&accumulator);
        k += step;
    }
    for (; k >= 0 && k < length; k += step) {
        DynValue element = ElementNow(self, k);
        if (element.Kind() == VALUE_UNSET) continue;
        DynValue callArgs[4] = {accumulator, element, DynValue_Real(k), JS_ObjectValue(self)};
        accumulator = DynValue_Undefined();
        if (!CallWith(nullptr, callback->obj, &accumulator, callArgs, 4)) {
            DynValue_Free(&accumulator);
            return;
        }
    }
    DynValue_Free(result);
    *result = accumulator;
}

// indexOf (step 1) and lastIndexOf (step -1).
void Search(int32_t step, DynValue* result, ZUObjectBase* self, int32_t argc, DynValue* args) {
    ZUObjectBase* store = StoreOfThis(self);
    if (!store) return;
    SetReal(result, -1);
    const DynValue* wanted = Argument(argc, args, 0);
    const int64_t length = store->m_SlotCount;
    double from = step > 0 ? 0 : static_cast<double>(length - 1);
    if (argc >= 2) {
        const double n = JS_NumberOrNaN(&args[1]);
        from = std::isnan(n) ? 0 : std::trunc(n);
    }
    if (from < 0) return;
    if (step < 0) from = std::min(from, static_cast<double>(length - 1));
    for (auto i = static_cast<int64_t>(std::min(from, static_cast<double>(length))); i >= 0; i += step) {
        ZUObjectBase* now = JS_ArrayStore(self);
        if (!now || i >= now->m_SlotCount) {
            if (step > 0) return;
            continue;
        }
        if (JS_StrictEquals(&now->m_pSlots[i], wanted)) {
            SetReal(result, static_cast<double>(i));
            return;
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace

int32_t JS_SortCompareDefault(const DynValue*, const DynValue* x, const DynValue* y) {
    if (x->Kind() == VALUE_UNDEFINED) return 1;
    if (y->Kind() == VALUE_UNDEFINED) return -1;
    DynValue a = JS_Unset();
    DynValue b = JS_Unset();
    int32_t status = JS_ToString(&a, x);
    if (status == JS_STATUS_DONE) status = JS_ToString(&b, y);
    int32_t answer;
    if (status == JS_STATUS_THROWN) {
        answer = JS_SORT_THROWN;
    } else if (status != JS_STATUS_DONE) {
        answer = JS_SORT_NO_TEXT;
    } else {
        const char* ta = DynValue_GetText(&a);
        const char* tb = DynValue_GetText(&b);
        const int c = std::strcmp(ta ? ta : "", tb ? tb : "");  // compares as unsigned characters
        answer = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    DynValue_Free(&a);
    DynValue_Free(&b);
    return answer;
}

int32_t JS_SortCompareUser(const DynValue* function, const DynValue* x, const DynValue* y) {
    DynValue callArgs[2] = {JS_Unset(), JS_Unset()};
    JS_CopyProperty(&callArgs[0], x);
    JS_CopyProperty(&callArgs[1], y);
    // A hole reaches the comparator as undefined: the unset value it holds is no value a script
    // can read.
    for (DynValue& a : callArgs)
        if (a.Kind() == VALUE_UNSET) DynValue_SetUndefinedRaw(&a);
    DynValue r = DynValue_Undefined();
    if (!KW_LOCAL::CallWith(nullptr, function->obj, &r, callArgs, 2)) {
        DynValue_Free(&r);
        return JS_SORT_THROWN;
    }
    const double n = JS_NumberOrNaN(&r);
    DynValue_Free(&r);
    if (g_JSException.pendingFlag) return JS_SORT_THROWN;
    if (std::isnan(n)) return 0;
    const double t = std::trunc(n);
    return t < 0 ? -1 : t > 0 ? 1 : 0;
}

int32_t JS_QuickSort(int32_t* order, const DynValue* values, int32_t lo, int32_t hi, const DynValue* function,
                     JSSortCompare compare) {
    // The second part is sorted by going round again, so that only the first part nests.
    while (lo < hi) {
        std::swap(order[lo], order[lo + (hi - lo) / 2]);
        int32_t last = lo;
        for (int32_t i = lo + 1; i <= hi; ++i) {
            const int32_t c = compare(function, &values[order[i]], &values[order[lo]]);
            if (c == JS_SORT_THROWN || c == JS_SORT_NO_TEXT) return c;
            if (c < 0) std::swap(order[++last], order[i]);
        }
        std::swap(order[lo], order[last]);
        if (const int32_t c = JS_QuickSort(order, values, lo, last - 1, function, compare)) return c;
        lo = last + 1;
    }
    return 0;
}

void JS_ArraySort(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    ZUObjectBase* store = KW_LOCAL::StoreOfThis(self);
    if (!store) return;
    JSSortCompare compare = JS_SortCompareDefault;
    if (argc >= 1) {
        if (!KW_LOCAL::IsCallableValue(&args[0])) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        compare = JS_SortCompareUser;
    }
    // The comparisons see copies of the elements, so a comparator that changes the array
    // cannot free what is being compared; the array takes the order only when it is still as
    // it was.
    const int32_t n = store->m_SlotCount;
    std::vector<DynValue> before(store->m_pSlots, store->m_pSlots + n);
    std::vector<DynValue> values(static_cast<size_t>(n), JS_Unset());
    for (int32_t i = 0; i < n; ++i) JS_CopyProperty(&values[i], &before[i]);
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[i] = i;

    const int32_t status = JS_QuickSort(order.data(), values.data(), 0, n - 1, argc >= 1 ? &args[0] : nullptr, compare);
    for (DynValue& v : values) DynValue_Free(&v);
    if (status == JS_SORT_THROWN) return;
    if (status == JS_SORT_NO_TEXT) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    ZUObjectBase* now = JS_ArrayStore(self);
    const bool unchanged = now == store && now->m_SlotCount == n &&
                           (n == 0 || std::memcmp(now->m_pSlots, before.data(), sizeof(DynValue) * n) == 0);
    if (unchanged) {
        for (int32_t i = 0; i < n; ++i) now->m_pSlots[i] = before[order[i]];
    }
    DynValue_Free(result);
    *result = JS_ObjectValue(self);
}

void JS_ArrayUnshift(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    ZUObjectBase* store = KW_LOCAL::StoreOfThis(self);
    if (!store) return;
    const int32_t length = store->m_SlotCount;
    const int32_t n = args ? std::max(argc, 0) : 0;
    if (n > 0) {
        if (int64_t{length} + n > ELEMENT_STORE_LIMIT) {
            JS_ThrowRangeError("NoMessage");
            return;
        }
        ElementStore_Reserve(store, length + n);
        std::memmove(static_cast<void*>(store->m_pSlots + n), store->m_pSlots, sizeof(DynValue) * length);
        for (int32_t i = 0; i < n; ++i) {
            store->m_pSlots[i] = JS_Unset();
            JS_CopyProperty(&store->m_pSlots[i], &args[i]);
        }
        store->m_SlotCount = length + n;
    }
    KW_LOCAL::SetReal(result, store->m_SlotCount);
}

void JS_ArrayIndexOf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::Search(1, result, self, argc, args);
}

void JS_ArrayLastIndexOf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::Search(-1, result, self, argc, args);
}

void JS_ArrayEvery(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::WalkElements(KW_LOCAL::Walk::EVERY, result, self, argc, args);
}

void JS_ArraySome(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::WalkElements(KW_LOCAL::Walk::SOME, result, self, argc, args);
}

void JS_ArrayForEach(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::WalkElements(KW_LOCAL::Walk::FOR_EACH, result, self, argc, args);
}

void JS_ArrayMap(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::WalkElements(KW_LOCAL::Walk::MAP, result, self, argc, args);
}

void JS_ArrayFilter(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::WalkElements(KW_LOCAL::Walk::FILTER, result, self, argc, args);
}

void JS_ArrayReduce(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::Reduce(1, result, self, argc, args);
}

void JS_ArrayReduceRight(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::Reduce(-1, result, self, argc, args);
}
