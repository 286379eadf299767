// The ds_stack_, ds_queue_ and ds_list_ built-ins and the list and queue services.
#include <cmath>

#include "storage/DSContainers.h"
#include "storage/DSFunctionsCommon.h"

// Implements the stack, queue and list built-ins as handlers with one shared signature, plus plain
// functions for engine code that works with lists and queues. A handler typically turns its first
// argument into a container pointer through StackArg, QueueArg or ListArg, returns at once on
// null, and hands the arguments from args[1] onwards to the container. Sizes and flags come back
// in result as reals, elements through DS_ResultCopy or DS_ResultUnmarked, and written text
// through DS_ResultTakeText. The services wrap their integers in DynValue arrays and call the
// handlers, apart from DSList_AddMap, which works on the list itself.
#define DS_BUILTIN(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

namespace {
namespace KW_LOCAL {

// When this or its queue and list counterparts give null, the handlers return without writing to
// result, so whatever the lookup left there is the answer.
CDS_Stack* StackArg(DynValue* result, DynValue* args) {
    return DS_ArgStructure<CDS_Stack>(DS_KIND_STACK, args, 0, result);
}
CDS_Queue* QueueArg(DynValue* result, DynValue* args) {
    return DS_ArgStructure<CDS_Queue>(DS_KIND_QUEUE, args, 0, result);
}
CDS_List* ListArg(DynValue* result, DynValue* args) { return DS_ArgStructure<CDS_List>(DS_KIND_LIST, args, 0, result); }

}  // namespace KW_LOCAL
}  // namespace

// --- stacks --------------------------------------------------------------------------------

DS_BUILTIN(F_DsStackCreate) { DynValue_SetReal(result, DSStack_Create()); }
DS_BUILTIN(F_DsStackDestroy) { DS_DestroyReported(result, DS_KIND_STACK, args); }

DS_BUILTIN(F_DsStackClear) {
    if (CDS_Stack* s = KW_LOCAL::StackArg(result, args)) s->Clear();
}

DS_BUILTIN(F_DsStackCopy) {
    CDS_Stack* s = KW_LOCAL::StackArg(result, args);
    if (!s) return;
    if (CDS_Stack* source = DS_ArgStructure<CDS_Stack>(DS_KIND_STACK, args, 1, result)) s->Copy(source);
}

DS_BUILTIN(F_DsStackSize) {
    if (CDS_Stack* s = KW_LOCAL::StackArg(result, args)) DynValue_SetReal(result, s->Size());
}

DS_BUILTIN(F_DsStackEmpty) {
    if (CDS_Stack* s = KW_LOCAL::StackArg(result, args)) DynValue_SetReal(result, s->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsStackPush) {
    // The argument count is tested before the handle, so a call that gives nothing to push is
    // reported and answers undefined even if the stack exists.
    if (argc < 2) {
        DS_ReportError(DS_ERROR_NO_STRUCTURE);
        DS_ResultUndefined(result);
        return;
    }
    CDS_Stack* s = KW_LOCAL::StackArg(result, args);
    if (!s) return;
    // Arguments are pushed from left to right, so pushing 1, 2, 3 in one call leaves 3 on top.
    for (int i = 1; i < argc; ++i) s->Push(&args[i]);
}

DS_BUILTIN(F_DsStackPop) {
    if (CDS_Stack* s = KW_LOCAL::StackArg(result, args)) DS_ResultCopy(result, s->Pop());
}

DS_BUILTIN(F_DsStackTop) {
    if (CDS_Stack* s = KW_LOCAL::StackArg(result, args)) DS_ResultCopy(result, s->Top());
}

DS_BUILTIN(F_DsStackWrite) {
    if (CDS_Stack* s = KW_LOCAL::StackArg(result, args)) DS_ResultTakeText(result, s->WriteText());
}

DS_BUILTIN(F_DsStackRead) {
    DS_ResultUndefined(result);  // whatever is read, the answer is undefined
    CDS_Stack* s = KW_LOCAL::StackArg(result, args);
    if (!s) return;
    const char* text = Arg_GetString(args, 1);
    bool legacy = DS_ReadLegacyFlag(argc, args);
    // A null text leaves the stack as it was, and the answer stays undefined.
    if (text) s->ReadText(text, legacy);
}

// --- queues --------------------------------------------------------------------------------

DS_BUILTIN(F_DsQueueCreate) { DynValue_SetReal(result, DSQueue_Create()); }
DS_BUILTIN(F_DsQueueDestroy) { DS_DestroyReported(result, DS_KIND_QUEUE, args); }

DS_BUILTIN(F_DsQueueClear) {
    if (CDS_Queue* q = KW_LOCAL::QueueArg(result, args)) q->Clear();
}

DS_BUILTIN(F_DsQueueCopy) {
    CDS_Queue* q = KW_LOCAL::QueueArg(result, args);
    if (!q) return;
    // The source handle is taken through DS_HandleNearest and DS_CheckHandle, whereas the stack
    // and list copies resolve theirs with DS_ArgStructure.
    if (CDS_Queue* source = DS_CheckHandle<CDS_Queue>(DS_KIND_QUEUE, DS_HandleNearest(&args[1]), result)) q->Copy(source);
}

DS_BUILTIN(F_DsQueueSize) {
    if (CDS_Queue* q = KW_LOCAL::QueueArg(result, args)) DynValue_SetReal(result, q->Size());
}

DS_BUILTIN(F_DsQueueEmpty) {
    if (CDS_Queue* q = KW_LOCAL::QueueArg(result, args)) DynValue_SetReal(result, q->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsQueueEnqueue) {
    CDS_Queue* q = KW_LOCAL::QueueArg(result, args);
    if (!q) return;
    // Values join in argument order, so the first one given is the first to be dequeued. With only
    // the handle given the loop does not run and the queue is unchanged.
    for (int i = 1; i < argc; ++i) q->Enqueue(&args[i]);
}

DS_BUILTIN(F_DsQueueDequeue) {
    if (CDS_Queue* q = KW_LOCAL::QueueArg(result, args)) DS_ResultCopy(result, q->Dequeue());
}

DS_BUILTIN(F_DsQueueHead) {
    if (CDS_Queue* q = KW_LOCAL::QueueArg(result, args)) DS_ResultCopy(result, q->Head());
}

DS_BUILTIN(F_DsQueueTail) {
    if (CDS_Queue* q = KW_LOCAL::QueueArg(result, args)) DS_ResultCopy(result, q->Tail());
}

DS_BUILTIN(F_DsQueueWrite) {
    if (CDS_Queue* q = KW_LOCAL::QueueArg(result, args)) DS_ResultTakeText(result, q->WriteText());
}

DS_BUILTIN(F_DsQueueRead) {
    DS_ResultUndefined(result);  // whatever is read, the answer is undefined
    CDS_Queue* q = KW_LOCAL::QueueArg(result, args);
    if (!q) return;
    const char* text = Arg_GetString(args, 1);
    bool legacy = DS_ReadLegacyFlag(argc, args);
    if (text) q->ReadText(text, legacy);
}

void DSQueue_Dequeue(int32_t handle, DynValue* out) {
    // A negative handle returns before out is written, so a caller that needs a known value in
    // that case has to set it beforehand.
    if (handle < 0) return;
    DynValue args[1] = {DynValue_Real(handle)};
    DynValue result = DynValue_Undefined();
    F_DsQueueDequeue(&result, nullptr, nullptr, 1, args);
    // The local result holds what the handler answered. It is copied to out first and released
    // second; the other order would copy from a value already given up.
    DS_Copy(out, &result);
    DS_Release(&result);
}

int32_t DSQueue_Size(int32_t handle) {
    if (handle < 0) return 0;
    DynValue args[1] = {DynValue_Real(handle)};
    DynValue result = DynValue_Undefined();
    F_DsQueueSize(&result, nullptr, nullptr, 1, args);
    // The handler answers with a real, so 3.0 becomes 3. The kind is checked because a failed
    // lookup need not leave a number, and such an answer counts as size 0.
    int32_t size = result.kind == VALUE_REAL ? static_cast<int32_t>(std::lround(result.real)) : 0;
    DS_Release(&result);
    return size;
}

// --- lists ---------------------------------------------------------------------------------

DS_BUILTIN(F_DsListCreate) { DynValue_SetReal(result, DSList_CreateEmpty()); }
DS_BUILTIN(F_DsListDestroy) { DS_DestroyQuietWhenEmpty(result, DS_KIND_LIST, args); }

DS_BUILTIN(F_DsListClear) {
    if (CDS_List* l = KW_LOCAL::ListArg(result, args)) l->Clear();
}

DS_BUILTIN(F_DsListCopy) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    if (CDS_List* source = DS_ArgStructure<CDS_List>(DS_KIND_LIST, args, 1, result)) l->Copy(source);
}

DS_BUILTIN(F_DsListSize) {
    if (CDS_List* l = KW_LOCAL::ListArg(result, args)) DynValue_SetReal(result, l->Size());
}

DS_BUILTIN(F_DsListEmpty) {
    if (CDS_List* l = KW_LOCAL::ListArg(result, args)) DynValue_SetReal(result, l->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsListAdd) {
    // As with pushing, a call without values is an error in itself and is caught before the handle
    // is looked at.
    if (argc < 2) {
        DS_ReportError(DS_ERROR_NO_STRUCTURE);
        DS_ResultUndefined(result);
        return;
    }
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    for (int i = 1; i < argc; ++i) l->Add(&args[i]);
}

DS_BUILTIN(F_DsListInsert) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    // The position is passed on unchecked, so what happens outside the list's range is decided by
    // Insert. Replace, Set and Delete are called in the same way.
    l->Insert(Arg_GetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListReplace) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    l->Replace(Arg_GetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListSet) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    l->Set(Arg_GetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListSetPost) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    // Passing result to Set makes the answer come from the list. F_DsListSetPre instead answers
    // with the value it was given.
    l->Set(Arg_GetInt32(args, 1), &args[2], result);
}

DS_BUILTIN(F_DsListSetPre) {
    CDS_List* l = DS_CheckHandle<CDS_List>(DS_KIND_LIST, DS_HandleNearest(&args[0]), result);
    if (!l) return;
    l->Set(Arg_GetInt32(args, 1), &args[2]);
    // The answer is copied from the argument and not read back from the list, so it is the given
    // value whatever Set did with the position.
    DS_Copy(result, &args[2]);
}

DS_BUILTIN(F_DsListDelete) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    l->Delete(Arg_GetInt32(args, 1));
}

DS_BUILTIN(F_DsListFindIndex) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    DynValue_SetReal(result, l->FindIndex(&args[1]));
}

DS_BUILTIN(F_DsListFindValue) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    DS_ResultUnmarked(result, l->GetItem(Arg_GetInt32(args, 1)));
}

namespace {
namespace KW_LOCAL {

// Puts the mark on the entry stored in the list, not on a copy, which is why it asks for a
// writable item. A position without an entry answers undefined and marks nothing; otherwise the
// answer is the entry itself, handed out through DS_ResultUnmarked.
void MarkEntry(DynValue* result, CDS_List* l, int32_t position, uint32_t mark) {
    DynValue* entry = l->GetItemForWrite(position);
    if (!entry) {
        DS_ResultUndefined(result);
        return;
    }
    DS_AddMark(entry, mark);
    DS_ResultUnmarked(result, entry);
}

}  // namespace KW_LOCAL
}  // namespace

DS_BUILTIN(F_DsListMarkAsList) {
    CDS_List* l = DS_CheckHandle<CDS_List>(DS_KIND_LIST, DS_HandleNearest(&args[0]), result);
    if (!l) return;
    KW_LOCAL::MarkEntry(result, l, Arg_GetInt32(args, 1), KIND_TAG_LIST);
}

DS_BUILTIN(F_DsListMarkAsMap) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    KW_LOCAL::MarkEntry(result, l, Arg_GetInt32(args, 1), KIND_TAG_MAP);
}

DS_BUILTIN(F_DsListSort) {
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    l->Sort(Arg_GetBool(args, 1));
}

DS_BUILTIN(F_DsListShuffle) {
    if (CDS_List* l = KW_LOCAL::ListArg(result, args)) l->Shuffle();
}

DS_BUILTIN(F_DsListWrite) {
    if (CDS_List* l = KW_LOCAL::ListArg(result, args)) DS_ResultTakeText(result, l->WriteText());
}

DS_BUILTIN(F_DsListRead) {
    DS_ResultUndefined(result);  // whatever is read, the answer is undefined
    CDS_List* l = KW_LOCAL::ListArg(result, args);
    if (!l) return;
    const char* text = Arg_GetString(args, 1);
    bool legacy = DS_ReadLegacyFlag(argc, args);
    if (text) l->ReadText(text, legacy);
}

int32_t DSList_Create() {
    DynValue result = DynValue_Undefined();
    // Null arguments work only because F_DsListCreate reads neither argc nor args. That handler
    // stores the new handle as a real, so result.real can be read below without testing the kind.
    F_DsListCreate(&result, nullptr, nullptr, 0, nullptr);
    return static_cast<int32_t>(result.real);
}

void DSList_Clear(int32_t handle) {
    DynValue args[1] = {DynValue_Real(handle)};
    DynValue result = DynValue_Undefined();
    F_DsListClear(&result, nullptr, nullptr, 1, args);
}

void DSList_AddInt64(int32_t handle, int64_t value) {
    DynValue args[2] = {DynValue_Real(handle), DynValue_Undefined()};
    DynValue_SetInt64(&args[1], value);
    DynValue result = DynValue_Undefined();
    F_DsListAdd(&result, nullptr, nullptr, 2, args);
}

void DSList_AddMap(int32_t handle, int32_t mapHandle) {
    CDS_List* l = DS_CheckHandle<CDS_List>(DS_KIND_LIST, handle, nullptr);
    if (!l) return;
    DynValue value = DynValue_Real(mapHandle);
    l->Add(&value);
    // The mark is added after the value is in the list, by addressing the last position: if the
    // list now has 4 entries, that is index 3. This relies on Add appending at the end.
    DS_AddMark(l->GetItemForWrite(l->Size() - 1), KIND_TAG_MAP);
}

#undef DS_BUILTIN
