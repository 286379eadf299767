// The Array methods that work on any object through its "length" and index-named properties.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/Builtins.h"
#include "core/ObjectBase.h"
#include "script/ArrayMethods.h"
#include "script/ArrayObjects.h"
#include "script/Conversions.h"
#include "script/ElementStore.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/ObjectPrototypeRoutines.h"
#include "script/PropertyAccess.h"
#include "script/PutValue.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

// The decimal name of an index.
struct IndexName {
    // The longest 64-bit value takes 20 characters with its sign, plus the terminator, so 24 bytes
    // hold any index.
    char text[24];
    explicit IndexName(int64_t index) { std::snprintf(text, sizeof text, "%lld", static_cast<long long>(index)); }
};

// Get, Put, Move and Remove return nothing, so a loop that uses them learns of a raised error by
// asking here.
bool Pending() { return g_JSException.pendingFlag; }

// The generic methods need an object to work on.
bool HasThis(ZUObjectBase* self) {
    // Callers test this before ReadLength, which passes self on without a null check of its own.
    if (self) return true;
    JS_ThrowTypeError("NoMessage");
    return false;
}

// "length" as an unsigned 32-bit number; an absent or unconvertible length is 0. False when an
// exception is pending.
bool ReadLength(ZUObjectBase* self, int64_t* length) {
    DynValue v = JS_Unset();
    JS_GetValue(self, &v, "length");
    DynValue n = JS_Unset();
    // The pending flag is looked at first because the result of JS_GetValue is not used. An absent
    // length becomes JS_STATUS_CANNOT, which gives 0 but still returns true; just the thrown
    // status ends the method.
    const int32_t status = Pending() ? JS_STATUS_THROWN : v.Kind() == VALUE_UNSET ? JS_STATUS_CANNOT : JS_ToUint32(&n, &v);
    DynValue_Free(&v);
    *length = status == JS_STATUS_DONE && n.Kind() == VALUE_REAL ? static_cast<int64_t>(n.real) : 0;
    DynValue_Free(&n);
    return status != JS_STATUS_THROWN;
}

void WriteLength(ZUObjectBase* self, int64_t length) {
    // A double holds whole numbers of this size exactly, even when added elements take the length
    // past 32 bits.
    const DynValue v = DynValue_Real(static_cast<double>(length));
    JS_PutValue(self, &v, "length", false);
}

void Get(ZUObjectBase* self, int64_t k, DynValue* out) {
    // Clearing out first makes absence visible: a lookup that finds nothing leaves it unset
    // instead of holding its earlier value.
    JS_SetUnset(out);
    JS_GetValue(self, out, IndexName(k).text);
}

// Element k as a method's result: an absent one (a hole) is undefined, not the unset value a
// lookup that finds nothing leaves, which no variable can take.
void GetResult(ZUObjectBase* self, int64_t k, DynValue* result) {
    Get(self, k, result);
    if (result->Kind() == VALUE_UNSET) DynValue_SetUndefinedRaw(result);
}

// A property that holds undefined still exists; the unset kind alone means that there is none.
// This is how the moving methods tell a hole from a stored undefined.
bool Exists(ZUObjectBase* self, int64_t k) {
    DynValue v = JS_Unset();
    JS_GetProperty(self, &v, IndexName(k).text);
    const bool exists = v.Kind() != VALUE_UNSET;
    DynValue_Free(&v);
    return exists;
}

void Put(ZUObjectBase* self, int64_t k, const DynValue* value) { JS_PutValue(self, value, IndexName(k).text, false); }

void Remove(ZUObjectBase* self, int64_t k) {
    // JS_Delete needs a place for its answer, which is dropped here.
    DynValue out = JS_Unset();
    JS_Delete(self, &out, IndexName(k).text, true);
    DynValue_Free(&out);
}

// Moves element from to index to (or deletes to when from does not exist).
void Move(ZUObjectBase* self, int64_t from, int64_t to) {
    // The source keeps its element, so callers must remove what is left over at the end of the
    // range. Deleting the target for an absent source carries the hole along; without it the
    // target's old element would stay and show up twice.
    if (Exists(self, from)) {
        DynValue v = JS_Unset();
        Get(self, from, &v);
        Put(self, to, &v);
        DynValue_Free(&v);
    } else {
        Remove(self, to);
    }
}

// Defines the value as element n of the new array a (writable and configurable).
void DefineInto(ZUObjectBase* a, int64_t n, const DynValue* value) {
    // The descriptor is a plain copy of the value with other flags. It is not freed here; the
    // value stays with the caller, who frees it.
    DynValue desc = *value;
    desc.flags = ELEMENT_ATTRIBUTES;
    JS_DefineProperty(a, IndexName(n).text, &desc, false);
}

// A relative position as slice and splice take it: from the end when negative.
int64_t RelativePosition(int64_t p, int64_t length) {
    // With length 5, -2 gives 3, -9 gives 0 and 9 gives 5, so the answer lies between 0 and
    // length.
    return p < 0 ? std::max(length + p, int64_t{0}) : std::min(p, length);
}

// The text of one element, appended; false when the method must end (an error raised).
using ElementText = bool (*)(const DynValue* element, std::string* text);

// The elements joined by the separator: undefined and null add nothing, a hole adds nothing
// and suppresses the separator after it.
bool JoinElements(ZUObjectBase* self, const std::string& separator, ElementText elementText, std::string* text) {
    int64_t length;
    if (!ReadLength(self, &length)) return false;
    bool afterHole = false;
    for (int64_t k = 0; k < length; ++k) {
        // With a comma, 1, hole, 3 gives "1,3": the comma before the hole is written and the one
        // after it is skipped. With undefined in the middle the result is "1,,3".
        if (k > 0 && !afterHole) *text += separator;
        DynValue element = JS_Unset();
        Get(self, k, &element);
        if (Pending()) return false;
        afterHole = element.Kind() == VALUE_UNSET;
        // Undefined and null stop here, so the elementText callbacks are not handed either of
        // them.
        const bool empty = afterHole || element.Kind() == VALUE_UNDEFINED || element.Kind() == VALUE_NULL;
        const bool ok = empty || elementText(&element, text);
        DynValue_Free(&element);
        if (!ok) return false;
    }
    return true;
}

// The value's text; false with a pending exception, or with TypeError(message) raised when it
// has none.
bool AppendText(const DynValue* value, std::string* text, const char* message) {
    DynValue t = JS_Unset();
    const int32_t status = JS_ToString(&t, value);
    // Text is added when the conversion both succeeds and yields a string; any other outcome
    // leaves the text as it was.
    if (status == JS_STATUS_DONE && t.Kind() == VALUE_STRING) {
        const char* s = DynValue_GetText(&t);
        *text += s ? s : "";
    }
    const bool ok = status == JS_STATUS_DONE && t.Kind() == VALUE_STRING;
    DynValue_Free(&t);
    // A thrown status means an exception is already pending, and raising the TypeError as well
    // would replace the script's own error.
    if (!ok && status != JS_STATUS_THROWN) JS_ThrowTypeError(message);
    return ok;
}

bool JoinText(const DynValue* element, std::string* text) {
    return AppendText(element, text, "Array.join : toString on element caused exception");
}

bool LocaleText(const DynValue* element, std::string* text) {
    DynValue object = JS_Unset();
    if (JS_ToObject(&object, element) != JS_STATUS_DONE || !JS_ObjectOf(&object)) {
        DynValue_Free(&object);
        JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
        return false;
    }
    DynValue function = JS_Unset();
    JS_GetValue(object.obj, &function, "toLocaleString");
    bool ok = true;
    // An element whose toLocaleString is not callable adds no text and does not end the join,
    // since ok stays true.
    if (function.Kind() == VALUE_OBJECT && function.obj && JS_IsCallableObject(function.obj)) {
        DynValue r = DynValue_Undefined();
        // The method runs on the converted object, not on the bare element, and its answer goes
        // through AppendText because it may be of another kind than string.
        ok = JS_Call(object.obj, &r, function.obj, 0, nullptr) != JS_STATUS_THROWN &&
             AppendText(&r, text, "Array.toLocaleString : toString on element caused exception");
        DynValue_Free(&r);
    }
    DynValue_Free(&function);
    DynValue_Free(&object);
    return ok;
}

void SetText(DynValue* result, const std::string& text) { DynValue_SetString(result, text.c_str()); }

void SetReal(DynValue* result, double d) {
    DynValue_Free(result);
    *result = DynValue_Real(d);
}

}  // namespace KW_LOCAL
}  // namespace

void JS_ArrayJoin(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    if (!HasThis(self)) return;
    std::string separator = ",";
    if (argc >= 1 && args) {
        separator.clear();
        // The separator is converted before the length is read, so a failure here ends the method
        // with result untouched.
        if (!AppendText(&args[0], &separator, "Array.join : toString on seperator caused exception")) return;
    }
    std::string text;
    // The text is gathered apart and stored at the end, so a join that fails halfway leaves no
    // partial text in result.
    if (JoinElements(self, separator, JoinText, &text)) SetText(result, text);
}

void JS_ArrayToLocaleString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    using namespace KW_LOCAL;
    if (!HasThis(self)) return;
    std::string text;
    if (JoinElements(self, ",", LocaleText, &text)) SetText(result, text);
}

void JS_ArrayToString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args) {
    if (!KW_LOCAL::HasThis(self)) return;
    DynValue join = JS_Unset();
    JS_GetValue(self, &join, "join");
    // The join found on the object itself is used, so a script that replaces it changes toString
    // too. An object without a callable join gets the text of the plain object routine.
    if (join.Kind() == VALUE_OBJECT && join.obj && JS_IsCallableObject(join.obj)) {
        JS_Call(self, result, join.obj, 0, nullptr);
    } else {
        JS_ObjectToString(result, self, other, argc, args);
    }
    DynValue_Free(&join);
}

void JS_ArrayConcat(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (!KW_LOCAL::HasThis(self) || !JS_NewArrayOfLength(result, 0)) return;
    ZUObjectBase* target = JS_ArrayStore(JS_ObjectOf(result));
    int64_t n = 0;
    // Index -1 stands for the this-object, which thus goes through the same steps as the arguments
    // and comes first.
    for (int32_t i = -1; i < argc; ++i) {
        const DynValue item = i < 0 ? JS_ObjectValue(self) : args[i];
        if (ZUObjectBase* source = JS_ArrayStore(JS_ObjectOf(&item))) {
            // Holes close up; the source is read afresh at each step.
            for (int32_t k = 0; k < source->m_SlotCount; ++k) {
                // The counter n moves on for stored elements alone: 1, hole, 3 joined with an
                // array of 4 fills indexes 0 to 2 with 1, 3, 4.
                if (source->m_pSlots[k].Kind() == VALUE_UNSET) continue;
                const DynValue element = source->m_pSlots[k];
                if (!ElementStore_Set(target, n++, &element)) return;
            }
            continue;
        }
        std::string text;
        if (!KW_LOCAL::AppendText(&item, &text, "Array.concat : toString on element caused exception")) return;
        DynValue t = JS_Unset();
        DynValue_InitString(&t, text.c_str());
        const bool ok = ElementStore_Set(target, n++, &t);
        DynValue_Free(&t);
        if (!ok) return;
    }
}

void JS_ArrayPop(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    using namespace KW_LOCAL;
    int64_t length;
    if (!HasThis(self) || !ReadLength(self, &length)) return;
    DynValue_Free(result);
    DynValue_SetUndefinedRaw(result);
    if (length == 0) return;
    // The element must be read before it is removed. With length 3, index 2 is read and deleted,
    // and then the length becomes 2.
    GetResult(self, length - 1, result);
    Remove(self, length - 1);
    WriteLength(self, length - 1);
}

void JS_ArrayPush(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    int64_t length;
    if (!HasThis(self) || !ReadLength(self, &length)) return;
    for (int32_t i = 0; i < argc && args; ++i) {
        Put(self, length + i, &args[i]);
        // Leaving here keeps the old length, although the elements put so far stay on the object.
        if (Pending()) return;
    }
    // The length is written explicitly because self may be a plain object. With length 2 and two
    // arguments, indexes 2 and 3 are filled and the length becomes 4.
    WriteLength(self, length + std::max(argc, 0));
    SetReal(result, static_cast<double>(length + std::max(argc, 0)));
}

void JS_ArrayReverse(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    using namespace KW_LOCAL;
    int64_t length;
    if (!HasThis(self) || !ReadLength(self, &length)) return;
    // Each turn handles one pair from the outside in. With length 5 the pairs are 0 and 4, then 1
    // and 3; index 2 stays where it is.
    for (int64_t lower = 0; lower != length / 2; ++lower) {
        const int64_t upper = length - lower - 1;
        const bool lowerExists = Exists(self, lower);
        const bool upperExists = Exists(self, upper);
        DynValue lowerValue = JS_Unset();
        DynValue upperValue = JS_Unset();
        // Both values are read before either side is written, since the first Put would overwrite
        // the other half of the pair.
        Get(self, lower, &lowerValue);
        Get(self, upper, &upperValue);
        if (lowerExists && upperExists) {
            Put(self, lower, &upperValue);
            Put(self, upper, &lowerValue);
        } else if (lowerExists) {
            Put(self, upper, &lowerValue);
            // A hole changes sides as well: the side that gave its element away is deleted, not
            // set to undefined. When both are holes nothing is done.
            Remove(self, lower);
        } else if (upperExists) {
            Put(self, lower, &upperValue);
            Remove(self, upper);
        }
        DynValue_Free(&lowerValue);
        DynValue_Free(&upperValue);
        if (Pending()) return;
    }
    DynValue_Free(result);
    *result = JS_ObjectValue(self);
}

void JS_ArrayShift(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    using namespace KW_LOCAL;
    int64_t length;
    if (!HasThis(self) || !ReadLength(self, &length)) return;
    DynValue_Free(result);
    DynValue_SetUndefinedRaw(result);
    if (length == 0) {
        // Writing 0 gives a length property even to an object that had none or an unconvertible
        // one.
        WriteLength(self, 0);
        return;
    }
    GetResult(self, 0, result);
    // Going upward, each element is read before its place is overwritten. With length 3, index 1
    // moves to 0 and 2 to 1, then the leftover index 2 is removed and the length becomes 2.
    for (int64_t k = 1; k < length && !Pending(); ++k) Move(self, k, k - 1);
    Remove(self, length - 1);
    WriteLength(self, length - 1);
}

void JS_ArraySlice(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    int64_t length;
    if (!HasThis(self) || !ReadLength(self, &length) || !JS_NewArrayOfLength(result, 0)) return;
    ZUObjectBase* a = JS_ObjectOf(result);
    const int64_t start = RelativePosition(argc >= 1 && args ? Arg_GetInt32(args, 0) : 0, length);
    // With length 5, the arguments -3 and -1 give start 2 and end 4, which copies indexes 2 and 3.
    // An end at or before start copies nothing.
    const int64_t end = RelativePosition(argc >= 2 && args ? Arg_GetInt32(args, 1) : length, length);
    for (int64_t k = start, n = 0; k < end && !Pending(); ++k, ++n) {
        // Skipping a hole still advances n, so later elements keep their distance from start.
        if (!Exists(self, k)) continue;
        DynValue v = JS_Unset();
        Get(self, k, &v);
        DefineInto(a, n, &v);
        DynValue_Free(&v);
    }
}

void JS_ArraySplice(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    int64_t length;
    if (!HasThis(self) || !ReadLength(self, &length) || !JS_NewArrayOfLength(result, 0)) return;
    ZUObjectBase* a = JS_ObjectOf(result);
    const int64_t start = RelativePosition(argc >= 1 && args ? Arg_GetInt32(args, 0) : 0, length);
    const int64_t asked = argc >= 2 && args ? Arg_GetInt32(args, 1) : 0;
    // The count is held between 0 and what lies after start: with length 5 and start 3, asking for
    // 9 deletes 2.
    const int64_t deleteCount = std::min(std::max(asked, int64_t{0}), length - start);
    // The first two arguments are the position and the count, so the items to insert begin at the
    // third.
    const int64_t itemCount = std::max(argc - 2, 0);

    // The removed elements are copied out first, because the moves and puts below write over their
    // places.
    for (int64_t k = 0; k < deleteCount; ++k) {
        if (!Exists(self, start + k)) continue;
        DynValue v = JS_Unset();
        Get(self, start + k, &v);
        DefineInto(a, k, &v);
        DynValue_Free(&v);
    }
    if (itemCount < deleteCount) {
        // The tail moves down, lowest index first, so nothing is overwritten unread. With length
        // 5, start 1, two deleted and one inserted, 3 moves to 2 and 4 to 3; the next loop then
        // removes index 4.
        for (int64_t k = start; k < length - deleteCount && !Pending(); ++k) Move(self, k + deleteCount, k + itemCount);
        for (int64_t k = length; k > length - deleteCount + itemCount && !Pending(); --k) Remove(self, k - 1);
    } else if (itemCount > deleteCount) {
        // The tail moves up, highest index first, for the same reason. With length 5, start 1, one
        // deleted and three inserted, 4 moves to 6, 3 to 5 and 2 to 4, which leaves 1 to 3 for the
        // items and a length of 7.
        for (int64_t k = length - deleteCount; k > start && !Pending(); --k)
            Move(self, k + deleteCount - 1, k + itemCount - 1);
    }
    for (int64_t i = 0; i < itemCount && !Pending(); ++i) Put(self, start + i, &args[2 + i]);
    WriteLength(self, length - deleteCount + itemCount);
}
