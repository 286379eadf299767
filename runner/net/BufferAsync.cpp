/*
 * Implements the script functions that save and load buffers asynchronously. Each accepted call
 * puts an entry on a pending list; outside a group Start turns it into a request at once, inside
 * one the entries collect until the group ends. The delivery walk then runs Process, which does
 * the file work and marks the request done, and EventMap reports the outcome. Entries belong to
 * the pending list until Start hands them to the request, whose destructor frees them.
 */
#include "net/BufferAsync.h"

#include <cstring>
#include <string>

#include "core/Builtins.h"
#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "storage/Buffer.h"
#include "storage/DSFunctions.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Set while a group is open; the save and load handlers test it to decide whether to start a
// request at once.
char* g_GroupName = nullptr;
BufferAsyncEntry* g_PendingSaves = nullptr;
BufferAsyncEntry* g_PendingLoads = nullptr;
// Kept for the platform's save dialog; nothing else reads them.
char* g_Subtitle = nullptr;
char* g_SlotTitle = nullptr;
bool g_ShowDialog = false;
int32_t g_SavePadIndex = 0;
int32_t g_SaveSlotSize = 0;

void FreeEntries(BufferAsyncEntry* entry) {
    while (entry != nullptr) {
        BufferAsyncEntry* next = entry->next;
        MEM_FREE(entry->name);
        MEM_FREE(entry->data);
        delete entry;
        entry = next;
    }
}

void Replace(char** slot, const char* text) {
    MEM_FREE(*slot);
    *slot = String_Duplicate(text);
}

// "folder/name" (a name without a folder stays as it is).
std::string Joined(const char* folder, const char* name) {
    // A request outside a group uses the folder "default", so the name "a.sav" becomes
    // "default/a.sav".
    return std::string(folder != nullptr ? folder : "") + "/" + (name != nullptr ? name : "");
}

void Process(HTTP_REQ_CONTEXT* base) {
    // The cast holds because this hook is installed only by the ASYNC_SAVE_LOAD_REQ_CONTEXT
    // constructor.
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    if (request->state == ASYNC_STATE_DONE) return;
    // Entries run newest first: calls for a, b and c are handled as c, b, a. A failure sets the
    // status to 0 but does not stop the loop, so the other files are still processed.
    for (BufferAsyncEntry* e = request->entries; e != nullptr; e = e->next) {
        if (request->save) {
            // Folder and name are mapped together as one save-area name.
            if (!LoadSave_WriteFile(Joined(request->group, e->name).c_str(), e->data, e->size)) request->status = 0;
            continue;
        }
        int32_t length = 0;
        uint8_t* data = LoadSave_ReadSaveOrBundleFile(Joined(request->group, e->name).c_str(), &length);
        // The bare name is the fallback: a load of "a.sav" outside a group tries "default/a.sav"
        // first, then "a.sav".
        if (data == nullptr) data = LoadSave_ReadSaveOrBundleFile(e->name, &length);
        // Looked up again because scripts may have run since the call. Comparing with the object
        // seen then also turns away a handle that now names a different buffer.
        IBuffer* buffer = Buffer_Get(e->buffer);
        // A buffer deleted since the call takes nothing.
        if (data == nullptr || buffer == nullptr || buffer != e->bufferObject) {
            request->status = 0;
            MEM_FREE(data);
            continue;
        }
        // The buffer grows to reach the offset, also one past its end.
        if (Buffer_CopyWrapped(buffer, data, length, 0, e->size, e->offset, true, false, false) < 0) request->status = 0;
        MEM_FREE(data);
    }
    // Set even after failures. The walk checks the state right after the hook, so the event
    // follows in the same pass and carries the status.
    request->state = ASYNC_STATE_DONE;
}

int32_t EventMap(HTTP_REQ_CONTEXT* base, void*, int32_t* map) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    const DSMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"status", static_cast<double>(request->status), nullptr},
        {"error", static_cast<double>(request->error), nullptr},
    };
    *map = DSMap_CreateFromPairs(3, pairs);
    return ASYNC_EVENT_SAVE_LOAD;
}

// Hands the entries to a new request and returns its id, which the event map repeats under "id".
// The pending pointers are cleared without freeing, since BufferAsync_Reset would otherwise free
// entries the request now owns.
int32_t Start(bool save, BufferAsyncEntry* entries, const char* group, bool fromGroup) {
    g_PendingSaves = nullptr;
    g_PendingLoads = nullptr;
    return (new ASYNC_SAVE_LOAD_REQ_CONTEXT(save, entries, group, fromGroup))->id;
}

void Answer(DynValue* result, double value) {
    if (result != nullptr) DynValue_SetReal(result, value);
}

// A missing argument reads as 0, so an omitted offset means the start of the buffer.
int32_t IntArgument(int argc, DynValue* args, int i) {
    return i < argc ? static_cast<int32_t>(Arg_GetReal(args, i)) : 0;
}
const char* TextArgument(int argc, DynValue* args, int i) { return i < argc ? DynValue_GetText(&args[i]) : nullptr; }

void F_BufferSaveAsync(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // Set first so that each early return leaves -1; only a started request replaces it.
    Answer(result, -1);
    if (g_PendingLoads != nullptr) Runtime_Error("mixing async save and loads in the same group");
    IBuffer* buffer = Buffer_Get(IntArgument(argc, args, 0));
    const char* name = TextArgument(argc, args, 1);
    if (buffer == nullptr || name == nullptr) return;
    // The entry holds its own copies of the name and the bytes, so the script may change or delete
    // the buffer before the file is written.
    auto* entry = new BufferAsyncEntry;
    entry->name = String_Duplicate(name);
    entry->offset = IntArgument(argc, args, 2);
    // The bytes as they are now, clipped to the buffer.
    entry->data = Buffer_CopyRange(buffer, entry->offset, IntArgument(argc, args, 3), &entry->size);
    entry->next = g_PendingSaves;
    g_PendingSaves = entry;
    // Inside a group the answer stays -1; the one id for all its entries comes from the group's
    // end.
    if (g_GroupName == nullptr) Answer(result, Start(true, g_PendingSaves, "default", false));
}

void F_BufferLoadAsync(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Answer(result, -1);
    // A request has a single save flag for all its entries, so a group that already holds saves
    // cannot take a load.
    if (g_PendingSaves != nullptr) {
        Runtime_Error("mixing async save and loads in the same group");
        return;
    }
    const int32_t handle = IntArgument(argc, args, 0);
    IBuffer* buffer = Buffer_Get(handle);
    const char* name = TextArgument(argc, args, 1);
    if (buffer == nullptr || name == nullptr) return;
    auto* entry = new BufferAsyncEntry;
    // Nothing is read yet; the entry only records where Process will put the bytes.
    entry->buffer = handle;
    entry->bufferObject = buffer;
    entry->name = String_Duplicate(name);
    entry->offset = IntArgument(argc, args, 2);
    entry->size = IntArgument(argc, args, 3);
    entry->next = g_PendingLoads;
    g_PendingLoads = entry;
    if (g_GroupName == nullptr) Answer(result, Start(false, g_PendingLoads, "default", false));
}

void F_BufferAsyncGroupBegin(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    if (g_GroupName != nullptr) {
        Runtime_Error("only one buffer group at a time");
        return;
    }
    const char* name = TextArgument(argc, args, 0);
    // The group name becomes the folder part of each file name, as in "slot1/a.sav", so a
    // separator in it would change the path. A missing name raises the same error.
    if (name == nullptr || std::strpbrk(name, " \t\r\n\\/") != nullptr) {
        Runtime_Error("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_GroupName = String_Duplicate(name);
}

void F_BufferAsyncGroupEnd(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    Answer(result, -1);
    if (g_GroupName == nullptr) {
        Runtime_Error("no matching buffer_group_begin");
        return;
    }
    if (g_PendingLoads != nullptr) {
        Answer(result, Start(false, g_PendingLoads, g_GroupName, true));
    } else if (g_PendingSaves != nullptr) {
        Answer(result, Start(true, g_PendingSaves, g_GroupName, true));
    } else {
        Runtime_Error("no content in group to save");
    }
    // The request has made its own copy of the name. An empty group gets here too once
    // Runtime_Error returns, and is closed like the others.
    MEM_FREE(g_GroupName);
    g_GroupName = nullptr;
}

void F_BufferAsyncGroupOption(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // Only subtitle, slottitle and showdialog raise this to 1; the other options, known or not,
    // leave 0.
    Answer(result, 0);
    const char* option = TextArgument(argc, args, 0);
    if (option == nullptr) return;
    const char* text = TextArgument(argc, args, 1);
    // The number is read only when the value has no text, so showdialog given the text "1" sees
    // 0.0 and turns the flag off.
    const double real = argc > 1 && text == nullptr ? Arg_GetReal(args, 1) : 0.0;
    if (std::strcmp(option, "subtitle") == 0) {
        Replace(&g_Subtitle, text != nullptr ? text : "");
        Answer(result, 1);
    } else if (std::strcmp(option, "slottitle") == 0) {
        Replace(&g_SlotTitle, text != nullptr ? text : "");
        Answer(result, 1);
    } else if (std::strcmp(option, "showdialog") == 0) {
        g_ShowDialog = real > 0;
        Answer(result, 1);
    } else if (std::strcmp(option, "temprloc") == 0) {
        if (text != nullptr) LoadSave_AddToWhitelist(&g_SaveWhitelist, text, true);
    } else if (std::strcmp(option, "savepadindex") == 0) {
        g_SavePadIndex = static_cast<int32_t>(real);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        g_SaveSlotSize = static_cast<int32_t>(real);
    } else {
        LOG("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}

}  // namespace KW_LOCAL
}  // namespace

// Passes no cleanup routine because the destructor releases everything the request owns, also when
// it is removed without an event. The request is linked at the head, and endsWithGame stays false,
// so AsyncRequest_DropGameRequests leaves it listed.
ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(bool isSave, BufferAsyncEntry* list, const char* name,
                                                         bool grouped)
    : HTTP_REQ_CONTEXT(nullptr, 0, KW_LOCAL::EventMap, nullptr, nullptr, false),
      entries(list),
      group(String_Duplicate(name)),
      save(isSave),
      fromGroup(grouped) {
    frameHook = KW_LOCAL::Process;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() {
    KW_LOCAL::FreeEntries(entries);
    MEM_FREE(group);
}

void BufferAsync_InstallFunctions() {
    using namespace KW_LOCAL;
    Function_Replace("buffer_save_async", F_BufferSaveAsync);
    Function_Replace("buffer_load_async", F_BufferLoadAsync);
    Function_Replace("buffer_async_group_begin", F_BufferAsyncGroupBegin);
    Function_Replace("buffer_async_group_end", F_BufferAsyncGroupEnd);
    Function_Replace("buffer_async_group_option", F_BufferAsyncGroupOption);
}

void BufferAsync_Reset() {
    using namespace KW_LOCAL;
    // Frees only entries that no request has taken; requests already started keep theirs and stay
    // in the list.
    FreeEntries(g_PendingSaves);
    FreeEntries(g_PendingLoads);
    g_PendingSaves = nullptr;
    g_PendingLoads = nullptr;
    MEM_FREE(g_GroupName);
    g_GroupName = nullptr;
}
