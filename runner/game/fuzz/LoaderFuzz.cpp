// libFuzzer target: any bytes through the header pass, the chunk walk and the preparation of
// scripts and objects. A damaged file must end in a load error, never in a bad read.
#include <cstddef>
#include <cstdint>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "game/DataFile.h"
#include "game/GameHeader.h"
#include "game/Objects.h"
#include "game/Scripts.h"
#include "game/fuzz/FuzzSupport.h"

namespace {
namespace KW_LOCAL {

void Nothing(DynValue*, CInstance*, CInstance*, int, DynValue*) {}

bool Setup() {
    Fuzz_Setup();
    Function_Add("show_message", Nothing, 1, 0);
    Function_Add("instance_create", Nothing, 3, 0);
    return true;
}

void Release() {
    FreeEventLists();
    DataFile_Free();
    Code_FreeAll();
    Code_Variable_FreeAll();
    if (g_pGlobalObject) {
        ZUObjectBase_Release(g_pGlobalObject);
        g_pGlobalObject = nullptr;
    }
    g_ObjectModelEnabled = false;
    RoomChangeCode = -1;
    g_EventContext = EventContext{};
    g_PerformEventDepth = 0;
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = KW_LOCAL::Setup();
    (void)ready;
    // With an exit path a fatal load error ends the game instead of the process.
    g_GameExitPathSet = true;
    try {
        uint8_t* copy = DataFile_SetData(data, size);
        if (Code_Load(copy, size) && GameData_ProcessChunks(copy, size)) {
            Script_Prepare();
            Object_Prepare();
            CreateEventLists();
            for (int32_t i = 0; i < g_GameData.codeCount; ++i) {
                CCode code(i, false);
            }
        }
    } catch (const FuzzExit&) {
    }
    KW_LOCAL::Release();
    return 0;
}
