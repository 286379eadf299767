// The global built-in variables: arguments and constants, the game state and run state, and
// the registration of all 123 in their fixed order. The room, input, time and platform
// variables live in GlobalVariablesRoom.cpp and GlobalVariablesSystem.cpp.
#include "game/GlobalVariables.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/Console.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/GlobalVariablesTable.h"
#include "game/Objects.h"
#include "game/RoomCommands.h"
#include "game/Scripts.h"
#include "storage/FileName.h"
#include "storage/LoadSave.h"

// Backs the script-visible global variables with getter and setter functions that work on the run
// state, the script's argument array, the instance list and the current room. A getter fills a
// DynValue; a setter converts or checks the incoming value before storing it, and a few go on to
// run events. Room queries go through g_GameStateHooks first and reach the room code only where a
// hook is null. Variable_BuiltIn_RegisterGlobal ties it together by adding the tables and the
// room, input and system groups in sequence, then marking some of the entries by name, so the
// adding has to come before the lookups.
GameStateHooks g_GameStateHooks;

namespace {
namespace KW_LOCAL {

// The initialiser is positional, so its order must match the members of RoomViewFields: viewX
// lands in xview, borderX in hborder. The pointers lead into the view itself and are good only as
// long as that view exists. A null view gives all null pointers.
RoomViewFields ViewFields(RoomView* v) {
    if (!v) return RoomViewFields{};
    return RoomViewFields{&v->visible, &v->viewX,      &v->viewY,   &v->viewWidth, &v->viewHeight, &v->portX,
                          &v->portY,   &v->portWidth,  &v->portHeight, &v->angle,  &v->borderX,    &v->borderY,
                          &v->speedX,  &v->speedY,     &v->object,  &v->surface};
}

}  // namespace KW_LOCAL
}  // namespace

// Clearing the output first means a null room, or an empty background or view slot, leaves null
// pointers instead of ones from an earlier room.
void RoomFields_FromRoom(CGameRoom* room, RoomFields* out) {
    *out = RoomFields{};
    if (!room) return;
    out->caption = &room->m_pCaption;
    out->width = &room->m_Width;
    out->height = &room->m_Height;
    out->speed = &room->m_Speed;
    out->persistent = &room->m_Persistent;
    out->colour = &room->m_Colour;
    out->showColour = &room->m_ShowColour;
    out->viewsEnabled = &room->m_ViewsEnabled;
    for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) {
        RoomBackground* b = room->m_pBackgrounds[i];
        // A missing background keeps its slot's null pointers, and the slots after it keep their
        // own index.
        if (!b) continue;
        out->backgrounds[i] = RoomBackgroundFields{&b->visible, &b->foreground, &b->index, &b->x,      &b->y,
                                                   &b->tileX,   &b->tileY,      &b->speedX, &b->speedY, &b->scaleX,
                                                   &b->scaleY,  &b->blend,      &b->alpha};
    }
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) out->views[i] = KW_LOCAL::ViewFields(room->m_pViews[i]);
}

// An installed hook has the last word: if it answers null, there is no second try with
// Run_CurrentRoom.
CGameRoom* Room_Current() { return g_GameStateHooks.currentRoom ? g_GameStateHooks.currentRoom() : Run_CurrentRoom(); }

// The output is filled in either case, so a caller that ignores the result still gets null
// pointers and not stale ones.
bool Room_CurrentFields(RoomFields* out) {
    CGameRoom* room = Room_Current();
    RoomFields_FromRoom(room, out);
    return room != nullptr;
}

RoomViewFields Room_CurrentView(int32_t view) {
    // The range is checked before m_pViews is indexed, and before the room is even looked up.
    if (view < 0 || view >= ROOM_VIEW_COUNT) return RoomViewFields{};
    CGameRoom* room = Room_Current();
    return room ? KW_LOCAL::ViewFields(room->m_pViews[view]) : RoomViewFields{};
}

// This and the wrappers below choose per hook, so installing one hook leaves the others on the
// room code.
int32_t Command_CurrentRoomIndex() {
    return g_GameStateHooks.currentRoomIndex ? g_GameStateHooks.currentRoomIndex() : Run_CurrentRoomIndex();
}
bool Command_RoomExists(int32_t index) {
    return g_GameStateHooks.roomExists ? g_GameStateHooks.roomExists(index) : Room_Exists(index);
}
int32_t Command_RoomFirst() { return g_GameStateHooks.roomFirst ? g_GameStateHooks.roomFirst() : Room_First(); }
int32_t Command_RoomLast() { return g_GameStateHooks.roomLast ? g_GameStateHooks.roomLast() : Room_Last(); }
int32_t Command_RoomPrevious(int32_t index) {
    return g_GameStateHooks.roomPrevious ? g_GameStateHooks.roomPrevious(index) : Room_Previous(index);
}
int32_t Command_RoomNext(int32_t index) {
    return g_GameStateHooks.roomNext ? g_GameStateHooks.roomNext(index) : Room_Next(index);
}
// Without its own hook this takes the room from Run_CurrentRoom, not from Room_Current, so a
// currentRoom hook alone does not change where the instance goes. Null when no room runs.
CInstance* Command_AddInstanceToRoom(float x, float y, int32_t object) {
    if (g_GameStateHooks.addInstance) return g_GameStateHooks.addInstance(x, y, object);
    CGameRoom* room = Run_CurrentRoom();
    return room ? room->AddInstance(x, y, object) : nullptr;
}

// The first directory set wins; later calls return at once.
void Variable_BuiltIn_InitWorkingDirectory(const char* gameFileName) {
    if (LoadSave_GetWorkingDirectory() != nullptr || gameFileName == nullptr) return;
    const char* cut = std::strrchr(gameFileName, '/');
    // A backslash counts only when the name holds no '/' at all, so a name mixing both is cut at
    // its last '/'.
    if (cut == nullptr) cut = std::strrchr(gameFileName, '\\');
    if (cut == nullptr) {
        LoadSave_SetWorkingDirectory("");
        return;
    }
    // The separator is kept. For "games/demo/data.bin" the cut is at offset 10, so n is 11 and the
    // text is "games/demo/", with one more byte allocated for the terminator.
    size_t n = static_cast<size_t>(cut - gameFileName) + 1;
    char* directory = static_cast<char*>(MEM_ALLOC(n + 1));
    std::memcpy(directory, gameFileName, n);
    directory[n] = '\0';
    LoadSave_SetWorkingDirectory(directory);
    static const char kRule[] = "#########################################################################\n";
    g_pMainConsole->Output("%s", kRule);
    g_pMainConsole->Output("####!!!!$$$$$$ pwd - %s\n", directory);
    g_pMainConsole->Output("%s", kRule);
    MEM_FREE(directory);
}

namespace builtin_globals {

// Returns true so that a getter can set its result and report success in one statement.
bool Real(DynValue* result, double d) {
    DynValue_SetReal(result, d);
    return true;
}

bool Text(DynValue* result, const char* text) {
    DynValue_SetString(result, text);
    return true;
}

// A text handed to a setter: the value must be a string. A wrong kind is a run-time error and
// leaves the target unchanged.
bool TakeText(const char* variable, const DynValue* value, char** target) {
    // The kind is checked before the target is touched, which is what keeps the old text on an
    // error.
    if (value == nullptr || value->Kind() != VALUE_STRING) {
        Runtime_Error("%s: a string value is expected", variable);
        return false;
    }
    const char* text = DynValue_GetText(value);
    // The copy is made before the old text is freed, so a value that shares memory with the target
    // is still readable here. The target owns its text and releases it with MEM_FREE, so anything
    // stored there must come from the memory manager. A string without text stores null.
    char* copy = text ? String_Duplicate(text) : nullptr;
    if (*target) MEM_FREE(*target);
    *target = copy;
    return true;
}

// A text read as a string value (none reads as a string without text).
bool TextOrNone(DynValue* result, const char* text) {
    DynValue_SetString(result, text);
    return true;
}

namespace {
namespace KW_LOCAL {

// --- arguments ---

bool ArgumentProvided(int32_t index) {
    // With two arguments passed, indexes 0 and 1 are accepted and 2 is refused. Outside a script
    // call the array is null and every index is refused.
    return g_pScriptArguments != nullptr && index >= 0 && index < g_ScriptArgumentCount;
}

void ArgumentError() { ReportRuntimeError(ARGUMENT_ERROR_MESSAGE, true); }

bool G_ArgumentRelative(CInstance*, int32_t, DynValue* r) { return Real(r, g_ArgumentRelative ? 1.0 : 0.0); }

// Here the index picks the argument itself, and it is tested as given, without clamping. A missing
// argument raises the error, yet the result is still set to undefined and true is returned.
bool G_Argument(CInstance*, int32_t index, DynValue* r) {
    if (!ArgumentProvided(index)) {
        ArgumentError();
        DynValue_Free(r);
        DynValue_SetUndefinedRaw(r);
        return true;
    }
    DynValue_Free(r);
    DynValue_SetUndefinedRaw(r);
    // The whole argument is assigned; no element is picked out of it.
    DynValue_Assign(r, &g_pScriptArguments[index]);
    return true;
}

// Writing an argument the call did not pass would write past the call's argument array:
// refused with the argument error.
bool S_Argument(CInstance*, int32_t index, const DynValue* v) {
    // 15 is the highest numbered argument variable. The check that follows uses the adjusted
    // index, the same one that is written.
    int32_t i = BuiltIn_ClampIndex(index, 15);
    if (!ArgumentProvided(i)) {
        ArgumentError();
        return false;
    }
    // The index has already been used to choose the argument, so the write names no array element.
    DynValue_WriteElement(&g_pScriptArguments[i], v, ARRAY_INDEX_NONE);
    return true;
}

// K is the argument number, fixed at compile time, and index is the element within it:
// argument2[5] arrives as K = 2, index = 5. Reading an argument that was not passed gives
// undefined with no error, unlike argument[n].
template <int32_t K>
bool G_ArgumentK(CInstance*, int32_t index, DynValue* r) {
    DynValue_Free(r);
    DynValue_SetUndefinedRaw(r);
    if (ArgumentProvided(K)) DynValue_ReadElement(r, &g_pScriptArguments[K], index);
    return true;
}
// Writing is stricter than reading: a missing argument raises the error and returns false.
template <int32_t K>
bool S_ArgumentK(CInstance*, int32_t index, const DynValue* v) {
    if (!ArgumentProvided(K)) {
        ArgumentError();
        return false;
    }
    DynValue_WriteElement(&g_pScriptArguments[K], v, index);
    return true;
}

bool G_ArgumentCount(CInstance*, int32_t, DynValue* r) {
    DynValue_Free(r);
    return Real(r, g_pScriptArguments ? g_ScriptArgumentCount : 0);
}
bool G_DebugMode(CInstance*, int32_t, DynValue* r) {
    DynValue_Free(r);
    return Real(r, g_GameHeader.DebugMode() ? 1.0 : 0.0);
}
bool G_PointerInvalid(CInstance*, int32_t, DynValue* r) {
    DynValue_Free(r);
    // The cast through intptr_t widens -1 to pointer size, so every bit of the pointer is set on
    // 64-bit builds too.
    DynValue_SetPointer(r, reinterpret_cast<void*>(static_cast<intptr_t>(-1)), false);
    return true;
}
bool G_PointerNull(CInstance*, int32_t, DynValue* r) {
    DynValue_Free(r);
    DynValue_SetPointer(r, nullptr, false);
    return true;
}
bool G_Undefined(CInstance*, int32_t, DynValue* r) {
    DynValue_Free(r);
    DynValue_SetUndefinedRaw(r);
    return true;
}
bool G_Null(CInstance*, int32_t, DynValue* r) {
    DynValue_Free(r);
    DynValue_SetUndefinedRaw(r);
    // The value is first made undefined and then only its kind is changed, so the two differ in
    // nothing else set here.
    r->kind = VALUE_NULL;
    return true;
}

// --- game state ---

bool G_Room(CInstance*, int32_t, DynValue* r) { return Real(r, Command_CurrentRoomIndex()); }
// The change is handed to Command_RoomGoto, and true is returned whatever becomes of the request.
bool S_Room(CInstance*, int32_t, const DynValue* v) {
    Command_RoomGoto(BuiltIn_Round(BuiltIn_ValueToReal(v)));
    return true;
}
bool G_RoomFirst(CInstance*, int32_t, DynValue* r) {
    return Real(r, Command_RoomFirst());
}
bool G_RoomLast(CInstance*, int32_t, DynValue* r) {
    return Real(r, Command_RoomLast());
}
bool G_TransitionKind(CInstance*, int32_t, DynValue* r) { return Real(r, g_RunState.transitionKind); }
// The assigned value is ignored: each write logs the message and stores 0.
bool S_TransitionKind(CInstance*, int32_t, const DynValue*) {
    g_pMainConsole->Output("%s", TRANSITION_KIND_MESSAGE);
    g_RunState.transitionKind = 0;
    return true;
}
bool G_TransitionSteps(CInstance*, int32_t, DynValue* r) { return Real(r, 0.0); }
// Writes are accepted and dropped, and the getter answers 0 regardless.
bool S_TransitionSteps(CInstance*, int32_t, const DynValue*) { return true; }

bool G_Score(CInstance*, int32_t, DynValue* r) { return Real(r, g_RunState.score); }
bool S_Score(CInstance*, int32_t, const DynValue* v) {
    // Score and lives are rounded on assignment; health keeps its fraction.
    g_RunState.score = BuiltIn_Round(BuiltIn_ValueToReal(v));
    return true;
}
bool G_Lives(CInstance*, int32_t, DynValue* r) { return Real(r, g_RunState.lives); }
bool S_Lives(CInstance*, int32_t, const DynValue* v) {
    double old = g_RunState.lives;
    g_RunState.lives = BuiltIn_Round(BuiltIn_ValueToReal(v));
    // The event runs only when lives pass from above zero to zero or below: 1 to 0 triggers it, 0
    // to -1 does not. Since lives start at -1, a first assignment of 0 triggers nothing. The new
    // value is stored beforehand, so event code reads it.
    if (old > 0 && g_RunState.lives <= 0) PerformEventAll(EVENT_OTHER, 6);
    return true;
}
bool G_Health(CInstance*, int32_t, DynValue* r) { return Real(r, g_RunState.health); }
bool S_Health(CInstance*, int32_t, const DynValue* v) {
    double old = g_RunState.health;
    g_RunState.health = BuiltIn_ValueToReal(v);
    // The same crossing rule on unrounded values: 100 to 0.4 runs nothing, 0.4 to 0 runs the
    // event.
    if (old > 0.0 && g_RunState.health <= 0.0) PerformEventAll(EVENT_OTHER, 9);
    return true;
}

bool G_GameId(CInstance*, int32_t, DynValue* r) { return Real(r, g_GameHeader.gameId); }
// Reads as a string without text, whatever the game.
bool G_GameGuid(CInstance*, int32_t, DynValue* r) { return Text(r, nullptr); }
bool G_GameDisplayName(CInstance*, int32_t, DynValue* r) {
    return Text(r, Game_DisplayName());
}
bool G_GameProjectName(CInstance*, int32_t, DynValue* r) {
    return Text(r, g_GameHeader.projectName ? g_GameHeader.projectName : "");
}
bool G_GameSaveId(CInstance*, int32_t, DynValue* r) { return Text(r, GetSavePrePend()); }
bool G_WorkingDirectory(CInstance*, int32_t, DynValue* r) {
    const char* directory = LoadSave_GetWorkingDirectory();
    return Text(r, directory ? directory : "");
}
bool G_TempDirectory(CInstance*, int32_t, DynValue* r) {
    char* directory = Support_GetTempDirectory();
    Text(r, directory ? directory : "");
    // The directory buffer belongs to this getter, and is released only after Text has read it.
    if (directory) MEM_FREE(directory);
    return true;
}
bool G_ProgramDirectory(CInstance*, int32_t, DynValue* r) {
    const char* path = g_GameStateHooks.programPath ? g_GameStateHooks.programPath() : nullptr;
    if (path == nullptr) return Text(r, "");
    char* directory = FileName_GetDir(path);
    size_t n = std::strlen(directory);
    // One trailing separator is dropped, so "/opt/game/" reads as "/opt/game". Testing n first
    // keeps an empty directory from indexing before its start.
    if (n > 0 && (directory[n - 1] == '/' || directory[n - 1] == '\\')) directory[n - 1] = '\0';
    Text(r, directory);
    MEM_FREE(directory);
    return true;
}

// Null when no hook is installed; the getters below treat that as an empty list.
InstanceList* ActiveList() { return g_InstanceHooks.activeList ? g_InstanceHooks.activeList() : nullptr; }

bool G_InstanceCount(CInstance*, int32_t, DynValue* r) {
    InstanceList* list = ActiveList();
    return Real(r, list ? list->count : 0);
}
bool G_InstanceId(CInstance*, int32_t index, DynValue* r) {
    InstanceList* list = ActiveList();
    // Anything outside 0 to count - 1 answers -4. With three instances, index 2 follows two links
    // and index 3 gives -4.
    if (list == nullptr || index < 0 || index >= list->count) return Real(r, -4.0);
    CInstance* in = list->first;
    // Each read walks from the head of the list, so a script loop over all ids costs quadratic
    // time. The test on in ends the walk if the chain is shorter than count.
    for (int32_t i = 0; i < index && in; ++i) in = in->m_pNext;
    return Real(r, in ? in->m_ID : -4);
}

// --- score, lives and health display, cursor ---

bool G_CursorSprite(CInstance*, int32_t, DynValue* r) { return Real(r, g_RunState.cursorSprite); }
bool S_CursorSprite(CInstance*, int32_t, const DynValue* v) {
    g_RunState.cursorSprite = BuiltIn_Round(BuiltIn_ValueToReal(v));
    return true;
}
// The flag is a template argument, so each instantiation is a plain function that fits the
// registration table.
template <bool RunState::*Flag>
bool G_RunFlag(CInstance*, int32_t, DynValue* r) {
    return Real(r, g_RunState.*Flag ? 1.0 : 0.0);
}
template <bool RunState::*Flag>
bool S_RunFlag(CInstance*, int32_t, const DynValue* v) {
    g_RunState.*Flag = BuiltIn_FlagRule(BuiltIn_ValueToReal(v));
    return true;
}
// Unlike show_lives and show_health, assigning this one also sets captionSet, even when the
// assigned value is false.
bool S_ShowScore(CInstance* in, int32_t index, const DynValue* v) {
    g_RunState.captionSet = true;
    return S_RunFlag<&RunState::showScore>(in, index, v);
}
template <char* RunState::*Caption>
bool G_Caption(CInstance*, int32_t, DynValue* r) {
    return TextOrNone(r, g_RunState.*Caption);
}
// The name is passed for the error text, and a refused value makes the setter return false.
bool S_CaptionScore(CInstance*, int32_t, const DynValue* v) {
    return TakeText("caption_score", v, &g_RunState.captionScore);
}
bool S_CaptionLives(CInstance*, int32_t, const DynValue* v) {
    return TakeText("caption_lives", v, &g_RunState.captionLives);
}
bool S_CaptionHealth(CInstance*, int32_t, const DynValue* v) {
    return TakeText("caption_health", v, &g_RunState.captionHealth);
}

// Row order is registration order, so inserting or moving a row shifts those after it. A null
// setter means the variable has no write function.
const GlobalRegistration kArguments[] = {
    {"argument_relative", G_ArgumentRelative, nullptr},
    {"argument", G_Argument, S_Argument},
    {"argument0", G_ArgumentK<0>, S_ArgumentK<0>},
    {"argument1", G_ArgumentK<1>, S_ArgumentK<1>},
    {"argument2", G_ArgumentK<2>, S_ArgumentK<2>},
    {"argument3", G_ArgumentK<3>, S_ArgumentK<3>},
    {"argument4", G_ArgumentK<4>, S_ArgumentK<4>},
    {"argument5", G_ArgumentK<5>, S_ArgumentK<5>},
    {"argument6", G_ArgumentK<6>, S_ArgumentK<6>},
    {"argument7", G_ArgumentK<7>, S_ArgumentK<7>},
    {"argument8", G_ArgumentK<8>, S_ArgumentK<8>},
    {"argument9", G_ArgumentK<9>, S_ArgumentK<9>},
    {"argument10", G_ArgumentK<10>, S_ArgumentK<10>},
    {"argument11", G_ArgumentK<11>, S_ArgumentK<11>},
    {"argument12", G_ArgumentK<12>, S_ArgumentK<12>},
    {"argument13", G_ArgumentK<13>, S_ArgumentK<13>},
    {"argument14", G_ArgumentK<14>, S_ArgumentK<14>},
    {"argument15", G_ArgumentK<15>, S_ArgumentK<15>},
    {"argument_count", G_ArgumentCount, nullptr},
    {"debug_mode", G_DebugMode, nullptr},
    {"pointer_invalid", G_PointerInvalid, nullptr},
    {"pointer_null", G_PointerNull, nullptr},
    {"undefined", G_Undefined, nullptr},
    {"null", G_Null, nullptr},
    {"room", G_Room, S_Room},
    {"room_first", G_RoomFirst, nullptr},
    {"room_last", G_RoomLast, nullptr},
    {"transition_kind", G_TransitionKind, S_TransitionKind},
    {"transition_steps", G_TransitionSteps, S_TransitionSteps},
    {"score", G_Score, S_Score},
    {"lives", G_Lives, S_Lives},
    {"health", G_Health, S_Health},
    {"game_id", G_GameId, nullptr},
    {"game_guid", G_GameGuid, nullptr},
    {"game_display_name", G_GameDisplayName, nullptr},
    {"game_project_name", G_GameProjectName, nullptr},
    {"game_save_id", G_GameSaveId, nullptr},
    {"working_directory", G_WorkingDirectory, nullptr},
    {"temp_directory", G_TempDirectory, nullptr},
    {"program_directory", G_ProgramDirectory, nullptr},
    {"instance_count", G_InstanceCount, nullptr},
    {"instance_id", G_InstanceId, nullptr},
};

// Kept apart from the first table because the room and input variables are registered between the
// two.
const GlobalRegistration kDisplay[] = {
    {"cursor_sprite", G_CursorSprite, S_CursorSprite},
    {"show_score", G_RunFlag<&RunState::showScore>, S_ShowScore},
    {"show_lives", G_RunFlag<&RunState::showLives>, S_RunFlag<&RunState::showLives>},
    {"show_health", G_RunFlag<&RunState::showHealth>, S_RunFlag<&RunState::showHealth>},
    {"caption_score", G_Caption<&RunState::captionScore>, S_CaptionScore},
    {"caption_lives", G_Caption<&RunState::captionLives>, S_CaptionLives},
    {"caption_health", G_Caption<&RunState::captionHealth>, S_CaptionHealth},
};

void Register(const GlobalRegistration* table, size_t count) {
    for (size_t i = 0; i < count; ++i) Variable_BuiltIn_Add(table[i].name, table[i].getter, table[i].setter);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace builtin_globals

// The sequence of the calls below fixes the overall order of the variables; swapping two of them
// reorders whole groups.
void Variable_BuiltIn_RegisterGlobal() {
    using namespace builtin_globals::KW_LOCAL;
    using namespace builtin_globals;
    Register(kArguments, std::size(kArguments));
    // Only argument0 to argument15 are marked, each with its own number; "argument" and
    // "argument_count" are not. The longest name, "argument15", takes 11 bytes with its terminator
    // and fits the buffer.
    for (int32_t k = 0; k < 16; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "argument%d", k);
        Variable_BuiltIn_MarkArgumentRead(Variable_BuiltIn_Find(name), k);
    }
    // Must come before the lookups of room_width and room_height, which go by name.
    RegisterRoomVariables();
    // The room's size, read by every bounce off its edges, from the room record alone.
    for (const char* name : {"room_width", "room_height"})
        Variable_BuiltIn_MarkQuick(Variable_BuiltIn_Find(name), BUILTIN_QUICK_READ);
    RegisterInputVariables();
    Register(kDisplay, std::size(kDisplay));
    RegisterSystemVariables();
}
