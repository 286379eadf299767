// libFuzzer target: any bytes through the header pass, the chunk walk (the extension chunk
// read as the runner reads it) and the preparation of scripts and objects. A damaged file must
// end in a load error, never in a bad read, and no file may make more than its size's worth.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "game/GameHeader.h"
#include "game/Objects.h"
#include "game/Scripts.h"
#include "game/SubsystemHooks.h"
#include "game/fuzz/FuzzSupport.h"
#include "net/ExtensionPackage.h"
#include "net/ExtensionTable.h"
#include "net/Extensions.h"

namespace {
namespace KW_LOCAL {

void Nothing(DynValue*, CInstance*, CInstance*, int, DynValue*) {}

// The packages the extension chunk's reader made, kept until the next input.
std::vector<std::unique_ptr<CExtensionPackage>> g_Packages;

class ExtensionLoading final : public INetworkHooks {
public:
    ChunkDispatch LoadExtensions(const DataFileView& view, const DataChunk& chunk) override {
        return Extension_Load(view, chunk) ? ChunkDispatch::Loaded : ChunkDispatch::Failed;
    }
    void ResetExtensions() override { g_Packages.clear(); }
};
ExtensionLoading g_ExtensionLoading;

bool Setup() {
    Fuzz_Setup();
    Hooks_SetNetwork(&g_ExtensionLoading);
    Function_Add("show_message", Nothing, 1, 0);
    Function_Add("instance_create", Nothing, 3, 0);
    return true;
}

void Release() {
    g_Packages.clear();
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

void ExtensionTable_SetPackages(std::vector<std::unique_ptr<CExtensionPackage>> packages) {
    KW_LOCAL::g_Packages = std::move(packages);
}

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
