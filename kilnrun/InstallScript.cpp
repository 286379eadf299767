// The script object model's side of the object base, the scope chain and the collection:
// inherited lookups (an object's extensibility is read along its prototype chain), accessor
// calls of variables found in a scope, and the values of the data structures as roots. Also
// the object model's conversions where the core converts objects, the function objects of
// scripts and built-ins, the accessors of instances' built-in variables and the resource
// object; the object model's start-up; the bytecode interpreter.
#include <cstdio>
#include <iterator>
#include <string>

#include "audio/AudioSound.h"
#include "audio/SoundList.h"
#include "core/Builtins.h"
#include "core/Code.h"
#include "core/DynValue.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/ObjectGC.h"
#include "core/Variables.h"
#include "game/DataFile.h"
#include "game/DataFileStrings.h"
#include "game/ErrorReport.h"
#include "game/GameHeader.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Scripts.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "game/TimeLine.h"
#include "game/Timing.h"
#include "graphics/Font.h"
#include "graphics/Shader.h"
#include "kilnrun/KilnRun.h"
#include "platform/dialogs/Dialogs.h"
#include "script/Accessors.h"
#include "script/Conversions.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/StringConstants.h"
#include "script/VMFrame.h"
#include "script/Verifier.h"
#include "sprites/Background.h"
#include "sprites/Path.h"
#include "sprites/Sprite.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

bool CallObject(CInstance* self, DynValue* result, DynValue* function, int32_t argc, DynValue* args) {
    if (!JS_IsCallable(function)) return false;
    JS_CallValue(self, result, function, argc, args);
    return true;
}

ZUObjectBase* MakeBuiltinFunction(int32_t functionIndex) {
    BuiltinFunctionEntry* entry = Function_GetEntry(functionIndex);
    if (!entry) return nullptr;
    return JS_MakeNativeFunction(reinterpret_cast<JSNativeRoutine>(entry->handler), entry->argc, false);
}

void* ScriptRecord(int32_t index) { return Script_Data(index); }
CCode* ScriptCode(void* record) { return record ? static_cast<CScript*>(record)->GetCode() : nullptr; }

const char* ShaderName(int32_t index) {
    const ShaderRecord* record = Shader_Get(index);
    return record ? record->name : nullptr;
}

// Resource kinds in the order the resource object takes their names.
const JSResourceKind kResourceKinds[] = {
    {Object_Count, Object_Exists, Object_GetName},
    {Sprite_Count, [](int32_t i) { return Sprite_Exists(i); }, [](int32_t i) { return Sprite_GetName(i); }},
    {Sound_Count, Sound_Exists, Sound_GetName},
    {Audio_GetAssetCount, [](int32_t i) { return Audio_GetAssetName(i) != nullptr; }, Audio_GetAssetName},
    {Background_Count, [](int32_t i) { return Background_Exists(i); }, [](int32_t i) { return Background_GetName(i); }},
    {Path_Count, [](int32_t i) { return Path_Exists(i); }, [](int32_t i) { return Path_GetName(i); }},
    {Font_Count, [](int32_t i) { return Font_Exists(i); }, [](int32_t i) { return Font_GetName(i); }},
    {TimeLine_Count, TimeLine_Exists, TimeLine_GetName},
    {Script_Number, Script_Exists, Script_GetName},
    {Room_Count, Room_Exists, Room_GetName},
    {Shader_Count, [](int32_t i) { return Shader_Exists(i); }, ShaderName},
};

// Events, scripts and other code entries that hold bytecode run in the interpreter; a script
// passes its arguments.
bool RunBytecode(ZUObjectBase* self, ZUObjectBase* other, CCode* code, DynValue* result, int, int32_t argc,
                 DynValue* args) {
    VM_ExecScript(code, self, other, result, nullptr, argc, args, 0, nullptr);
    return true;
}

// A code record's bytecode against the tables the loaded game has.
bool VerifyBytecode(const uint8_t* code, uint32_t length, int32_t entry, char* error, size_t size) {
    VMVerifyTables tables;
    tables.stringCount = g_GameData.stringCount;
    tables.functionCount = Function_Count();
    tables.scriptCount = Script_Number();
    tables.builtinVariableCount = Variable_BuiltIn_Count();
    if (!Code_Function_Find("@@try_hook@@", &tables.tryHookFunction)) tables.tryHookFunction = -1;
    std::string text;
    if (length > 0x7FFFFFFF || VM_VerifyBytecode(code, static_cast<int32_t>(length), tables, &text, entry)) return true;
    std::snprintf(error, size, "%s", text.c_str());
    return false;
}

// A script's branches pump the window's messages every 4096th branch, so that a long loop does not
// leave the window unanswered; a pump within a millisecond of the one before is left out, as it
// would answer nothing sooner and each costs the loop a look at every input device.
constexpr uint64_t kBranchPumpInterval = 1000;  // microseconds

bool PumpFromBranches() {
    static uint64_t last = 0;
    const uint64_t now = Timing_Time();
    if (now - last < kBranchPumpInterval) return true;
    last = now;
    return Hooks_Input().ProcessMessages();
}

// The error report names the code the innermost run is executing.
bool InterpreterFrame(ErrorInterpreterFrame* out) {
    const VMFrame* frame = g_pVMCurrentFrame;
    if (!frame) return false;
    out->codeName = VM_LevelName(frame);
    out->hasDebugInfo = VM_FrameSourceLine(frame, &out->line, &out->sourceLine);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void KilnRun_InstallScript() {
    using namespace KW_LOCAL;
    g_BytecodeRunner = RunBytecode;
    g_GameDataHooks.verifyBytecode = VerifyBytecode;
    g_VMHooks.processMessages = PumpFromBranches;
    g_VMHooks.showStackOverflow = [](const char* caption, const char* codeName) {
        Dialogs_Get()->ShowMessage(caption, codeName);
    };
    g_StartupHooks.startInterpreter = [] {
        g_VMTraceScripts = g_RunnerSettings.trace;
        VM_Init();
    };
    g_StartupHooks.stopInterpreter = VM_Term;
    g_ErrorReportHooks.getInterpreterFrame = InterpreterFrame;
    g_ObjectBaseHooks.getProperty = JS_GetProperty;
    g_ScopeChainHooks.count = VM_ScopeChainCount;
    g_ScopeChainHooks.scope = VM_ScopeChainScope;
    g_ScopeChainHooks.callGetter = JS_AccessorGetHolder;
    g_ScopeChainHooks.callSetter = JS_AccessorSetHolder;
    g_ObjectGCRoots.dataStructureValues = DS_ForEachValue;

    Value_SetObjectToNumberHook(JS_ObjectToNumber);
    DynValue_SetObjectTextHook(JS_AppendObjectText);
    g_ScriptObjectHooks.makeScriptFunction = JS_MakeScriptFunction;
    g_ScriptObjectHooks.callObject = CallObject;
    g_JSScriptTableHooks.record = ScriptRecord;
    g_JSScriptTableHooks.code = ScriptCode;
    g_InstanceHooks.makeBuiltinAccessor = JS_MakeBuiltinVariableAccessor;
    g_ScopeChainHooks.makeBuiltinFunction = MakeBuiltinFunction;
    g_JSResourceKinds = kResourceKinds;
    g_JSResourceKindCount = static_cast<int32_t>(std::size(kResourceKinds));
    g_GameDataHooks.buildResourceObject = JS_CreateResourceObject;
    g_StringConstantHooks.dataFileString = DataFile_String;
    g_GameDataHooks.initObjectModel = JS_Init;
}
