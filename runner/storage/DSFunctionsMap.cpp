// The ds_map_ built-ins and the map services.
#include <cstdio>

#include "storage/DSContainers.h"
#include "storage/DSFunctionsCommon.h"
#include "storage/DSHashMap.h"

// Exposes hash maps to scripts through handlers that share one signature, and offers engine code
// many of the same operations as plain functions. A typical handler resolves its first argument, a
// numeric handle, to a CDS_HashMap, stops if that gives null, and otherwise passes the remaining
// arguments to the map and writes an answer into result. Services such as DSMap_AddInt build an
// argument array and go through the handlers, while the Direct ones work on the map object. The
// quick forms near the end serve handles that are already whole numbers and answer false, with
// nothing changed, when the handler has to do the work.
#define DS_BUILTIN(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

namespace {
namespace KW_LOCAL {

// Handlers that have already stored their answer pass null for result, so a failed lookup cannot
// overwrite it. F_DsMapAdd depends on this to leave its 0 behind.
[[gnu::always_inline]] inline CDS_HashMap* MapArg(DynValue* result, DynValue* args) {
    return DS_ArgStructure<CDS_HashMap>(DS_KIND_MAP, args, 0, result);
}

// Adds or replaces a pair whose value must name a live list or map; the value is stored
// with the kind's mark.
void AddNested(DynValue* result, DynValue* args, DSKind nestedKind, bool replace) {
    // Failure is the starting answer: this 0 stands after a bad map handle, a dead nested handle
    // or a refused pair, and turns into 1 only on the last line.
    DynValue_SetReal(result, 0.0);
    CDS_HashMap* map = MapArg(nullptr, args);
    if (!map) return;
    const DynValue* given = &args[2];
    // The kind is tested first because the real field has a meaning only for VALUE_REAL. A handle
    // held in a value of another kind is therefore refused, even if its number would match a live
    // structure.
    bool live = given->kind == VALUE_REAL && DS_Exists(nestedKind, DS_HandleFromReal(given->real));
    if (!live) {
        DS_ReportError(nestedKind == DS_KIND_LIST ? "Invalid list index for value" : "Invalid map index for value");
        return;
    }
    // The mark is put on a local copy, so the caller's argument stays unmarked. A plain struct
    // copy is enough here, since the value is known to be a number and holds nothing that needs
    // releasing.
    DynValue value = *given;
    DS_SetMark(&value, nestedKind == DS_KIND_LIST ? KIND_TAG_LIST : KIND_TAG_MAP);
    bool done = replace ? map->Replace(&args[1], &value) : map->Add(&args[1], &value);
    if (done) DynValue_SetReal(result, 1.0);
}

}  // namespace KW_LOCAL
}  // namespace

DS_BUILTIN(F_DsMapCreate) {
    int32_t buckets = argc == 1 ? Arg_GetInt32(args, 0) : DS_MAP_DEFAULT_BUCKETS;
    DynValue_SetReal(result, DSMap_CreateWithBuckets(buckets));
}

DS_BUILTIN(F_DsMapDestroy) { DS_DestroyQuietWhenEmpty(result, DS_KIND_MAP, args); }

DS_BUILTIN(F_DsMapClear) {
    if (CDS_HashMap* m = KW_LOCAL::MapArg(result, args)) m->Clear();
}

DS_BUILTIN(F_DsMapCopy) {
    CDS_HashMap* m = KW_LOCAL::MapArg(result, args);
    if (!m) return;
    // The target is resolved before the source, and a source that cannot be resolved leaves the
    // target's contents as they were.
    if (CDS_HashMap* source = DS_ArgStructure<CDS_HashMap>(DS_KIND_MAP, args, 1, result)) m->Copy(source);
}

DS_BUILTIN(F_DsMapSize) {
    if (CDS_HashMap* m = KW_LOCAL::MapArg(result, args)) DynValue_SetReal(result, m->Size());
}

DS_BUILTIN(F_DsMapEmpty) {
    if (CDS_HashMap* m = KW_LOCAL::MapArg(result, args)) DynValue_SetReal(result, m->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapAdd) {
    DynValue_SetReal(result, 0.0);
    CDS_HashMap* m = KW_LOCAL::MapArg(nullptr, args);
    if (!m) return;
    if (m->Add(&args[1], &args[2])) DynValue_SetReal(result, 1.0);
}

DS_BUILTIN(F_DsMapSet) {
    if (CDS_HashMap* m = KW_LOCAL::MapArg(result, args)) m->Set(&args[1], &args[2]);
}

DS_BUILTIN(F_DsMapSetPre) {
    // The new value is stored as the answer before the map is looked up, and the lookup gets no
    // result to write to. The answer is thus the given value even when the handle names no map,
    // unlike F_DsListSetPre, which answers with it only once the list is found.
    DS_Copy(result, &args[2]);
    if (CDS_HashMap* m = KW_LOCAL::MapArg(nullptr, args)) m->Set(&args[1], &args[2]);
}

DS_BUILTIN(F_DsMapSetPost) {
    // The result goes into Set as a third argument, which is the only difference from F_DsMapSet,
    // so the answer is whatever Set puts there.
    if (CDS_HashMap* m = KW_LOCAL::MapArg(result, args)) m->Set(&args[1], &args[2], result);
}

DS_BUILTIN(F_DsMapAddList) { KW_LOCAL::AddNested(result, args, DS_KIND_LIST, false); }
DS_BUILTIN(F_DsMapAddMap) { KW_LOCAL::AddNested(result, args, DS_KIND_MAP, false); }
DS_BUILTIN(F_DsMapReplaceList) { KW_LOCAL::AddNested(result, args, DS_KIND_LIST, true); }
DS_BUILTIN(F_DsMapReplaceMap) { KW_LOCAL::AddNested(result, args, DS_KIND_MAP, true); }

DS_BUILTIN(F_DsMapReplace) {
    CDS_HashMap* m = KW_LOCAL::MapArg(nullptr, args);
    DynValue_SetReal(result, m && m->Replace(&args[1], &args[2]) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapDelete) {
    if (CDS_HashMap* m = KW_LOCAL::MapArg(result, args)) m->Delete(&args[1]);
}

DS_BUILTIN(F_DsMapExists) {
    if (CDS_HashMap* m = KW_LOCAL::MapArg(result, args)) DynValue_SetReal(result, m->Exists(&args[1]) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapFindValue) {
    CDS_HashMap* m = DS_CheckHandle<CDS_HashMap>(DS_KIND_MAP, DS_HandleNearest(&args[0]), result);
    if (!m) return;
    MapEntry* e = m->Find(&args[1]);
    // Values leave through DS_ResultUnmarked because AddNested may have stored a list or map mark
    // on them. A key that is not found is passed on as null.
    DS_ResultUnmarked(result, e ? &e->value : nullptr);
}

DS_BUILTIN(F_DsMapFindPrevious) {
    CDS_HashMap* m = KW_LOCAL::MapArg(result, args);
    if (!m) return;
    MapEntry* e = m->FindPrevious(&args[1]);
    DS_ResultUnmarked(result, e ? &e->key : nullptr);
}

DS_BUILTIN(F_DsMapFindNext) {
    CDS_HashMap* m = KW_LOCAL::MapArg(result, args);
    if (!m) return;
    MapEntry* e = m->FindNext(&args[1]);
    DS_ResultUnmarked(result, e ? &e->key : nullptr);
}

DS_BUILTIN(F_DsMapFindFirst) {
    CDS_HashMap* m = KW_LOCAL::MapArg(result, args);
    if (!m) return;
    MapEntry* e = m->FindFirst();
    DS_ResultUnmarked(result, e ? &e->key : nullptr);
}

DS_BUILTIN(F_DsMapFindLast) {
    CDS_HashMap* m = KW_LOCAL::MapArg(result, args);
    if (!m) return;
    MapEntry* e = m->FindLast();
    DS_ResultUnmarked(result, e ? &e->key : nullptr);
}

DS_BUILTIN(F_DsMapWrite) {
    if (CDS_HashMap* m = KW_LOCAL::MapArg(result, args)) DS_ResultTakeText(result, m->WriteText());
}

DS_BUILTIN(F_DsMapRead) {
    DS_ResultUndefined(result);  // whatever is read, the answer is undefined
    Arg_GetInt32(args, 0);  // reports a handle of the wrong kind
    CDS_HashMap* m = DS_CheckHandle<CDS_HashMap>(DS_KIND_MAP, DS_HandleNearest(&args[0]), result);
    if (!m) return;
    const char* text = Arg_GetString(args, 1);
    if (text) m->ReadText(text);
}

// --- services ------------------------------------------------------------------------------

int32_t DSMap_Create() { return DSMap_CreateWithBuckets(DS_MAP_DEFAULT_BUCKETS); }

void DSMap_Clear(int32_t handle) {
    DynValue args[1] = {DynValue_Real(handle)};
    DynValue result = DynValue_Undefined();
    F_DsMapClear(&result, nullptr, nullptr, 1, args);
}

void DSMap_Destroy(int32_t handle) {
    DynValue args[1] = {DynValue_Real(handle)};
    DynValue result = DynValue_Undefined();
    F_DsMapDestroy(&result, nullptr, nullptr, 1, args);
}

namespace {
namespace KW_LOCAL {

// Calls a map handler with (handle, key, value); the value is released afterwards.
void CallWithPair(void (*handler)(DynValue*, CInstance*, CInstance*, int, DynValue*), int32_t handle, const char* key, DynValue* value) {
    DynValue args[3];
    args[0] = DynValue_Real(handle);
    DynValue_InitString(&args[1], key);
    // This struct copy takes over the caller's value, including any text it refers to, and args[2]
    // is released below. Callers must not release their own variable afterwards; DSMap_AddString,
    // for one, leaves v alone.
    args[2] = *value;
    DynValue result = DynValue_Undefined();
    handler(&result, nullptr, nullptr, 3, args);
    // The releases have to come after the handler has run, and the map must hold its own copies of
    // key and value by then.
    DS_Release(&result);
    DS_Release(&args[1]);
    DS_Release(&args[2]);
}

}  // namespace KW_LOCAL
}  // namespace

void DSMap_AddInt(int32_t handle, const char* key, int32_t value) {
    DynValue v = DynValue_Real(value);
    KW_LOCAL::CallWithPair(F_DsMapAdd, handle, key, &v);
}

void DSMap_AddDouble(int32_t handle, const char* key, double value) {
    DynValue v = DynValue_Real(value);
    KW_LOCAL::CallWithPair(F_DsMapAdd, handle, key, &v);
}

void DSMap_AddInt64(int32_t handle, const char* key, int64_t value) {
    DynValue v = DynValue_Undefined();
    // An int32 fits a double exactly, so DSMap_AddInt can pass a real. A 64-bit value may not,
    // 2^53 + 1 being the first positive one lost, so it is stored as an integer.
    DynValue_SetInt64(&v, value);
    KW_LOCAL::CallWithPair(F_DsMapAdd, handle, key, &v);
}

void DSMap_AddString(int32_t handle, const char* key, const char* text) {
    DynValue v;
    DynValue_InitString(&v, text);
    KW_LOCAL::CallWithPair(F_DsMapAdd, handle, key, &v);
}

void DSMap_AddList(int32_t handle, const char* key, int32_t listHandle) {
    DynValue v = DynValue_Real(listHandle);
    // This path goes through AddNested, so the list must be alive at the time of the call.
    // Otherwise an error is reported and no pair is added, and the caller is not told.
    KW_LOCAL::CallWithPair(F_DsMapAddList, handle, key, &v);
}

bool DSMap_AddRealDirect(int32_t handle, const char* key, double value) {
    CDS_HashMap* m = DSMap_Get(handle);
    return m && m->AddPair(key, value, nullptr);
}

bool DSMap_AddStringDirect(int32_t handle, const char* key, const char* text) {
    CDS_HashMap* m = DSMap_Get(handle);
    // A null third argument is how DSMap_AddRealDirect hands over a number, so a null text is
    // swapped for a non-null one to keep the pair a string.
    return m && m->AddPair(key, 0.0, text ? text : "");
}

int32_t DSMap_CreateFromPairs(int32_t count, const DSMapPair* pairs) {
    auto* map = new CDS_HashMap();
    // A null pairs pointer or a count of 0 or less gives an empty map. The answers of AddPair are
    // ignored, so one refused pair does not stop the rest.
    for (int32_t i = 0; i < count && pairs; ++i) map->AddPair(pairs[i].key, pairs[i].real, pairs[i].text);
    return DS_Insert(DS_KIND_MAP, map);
}

#undef DS_BUILTIN

// The quick forms the interpreter calls instead of the handlers on the common case (see
// BuiltinQuickForm): a map named by a whole real handle. Any other handle goes to the handler,
// which rounds or reports it.
namespace {
namespace KW_LOCAL {

[[gnu::always_inline]] inline CDS_HashMap* QuickMap(const DynValue& handle) {
    // The range test comes before the cast because converting an out-of-range double to int32_t is
    // undefined. NaN fails both comparisons and is turned away here too.
    if (handle.Kind() != VALUE_REAL || !(handle.real > -2147483649.0 && handle.real < 2147483648.0)) return nullptr;
    const auto whole = static_cast<int32_t>(handle.real);
    // The cast drops the fraction, so comparing back finds handles that are not whole: 3.0 gives 3
    // and passes, while 2.6 gives 2, differs, and is left to the handler.
    if (static_cast<double>(whole) != handle.real) return nullptr;
    return static_cast<CDS_HashMap*>(DS_Get(DS_KIND_MAP, whole));
}

bool QuickFindValue(DynValue* result, int, const DynValue* args) {
    CDS_HashMap* m = QuickMap(args[0]);
    if (!m) return false;
    MapEntry* e = m->Find(&args[1]);
    DS_ResultUnmarked(result, e ? &e->value : nullptr);
    return true;
}

bool QuickExists(DynValue* result, int, const DynValue* args) {
    CDS_HashMap* m = QuickMap(args[0]);
    if (!m) return false;
    DynValue_SetReal(result, m->Exists(&args[1]) ? 1.0 : 0.0);
    return true;
}

// Only a key found: adding one is the handler's.
bool QuickReplace(DynValue* result, int, const DynValue* args) {
    CDS_HashMap* m = QuickMap(args[0]);
    if (!m) return false;
    MapEntry* e = m->Find(&args[1]);
    if (!e) return false;
    DS_Copy(&e->value, &args[2]);
    DynValue_SetReal(result, 1.0);
    return true;
}

bool QuickSet(DynValue*, int, const DynValue* args) {
    CDS_HashMap* m = QuickMap(args[0]);
    if (!m) return false;
    // The result is left alone, just as F_DsMapSet leaves it after a successful lookup.
    m->Set(&args[1], &args[2]);
    return true;
}

bool QuickAdd(DynValue* result, int, const DynValue* args) {
    CDS_HashMap* m = QuickMap(args[0]);
    if (!m) return false;
    DynValue_SetReal(result, m->Add(&args[1], &args[2]) ? 1.0 : 0.0);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Whether a call takes the quick form or the handler can depend only on how its handle is written,
// so both must have the same effect and answer. A change to one of these five handlers needs the
// matching change in its quick form.
void DSMap_SetQuickForms() {
    using namespace KW_LOCAL;
    Function_SetQuick("ds_map_find_value", QuickFindValue);
    Function_SetQuick("ds_map_exists", QuickExists);
    Function_SetQuick("ds_map_replace", QuickReplace);
    Function_SetQuick("ds_map_set", QuickSet);
    Function_SetQuick("ds_map_add", QuickAdd);
}
