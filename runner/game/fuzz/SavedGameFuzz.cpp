// libFuzzer target: any bytes loaded as a saved game into a running game of three rooms, the
// first persistent and left behind, with global and instance variables. A damaged stream must
// end in a refused load that changes nothing, never in a bad read, a hang or a crash; after a
// load that was taken, the game's own save is loaded again so that every input meets the same
// game.
//
// With KW_FUZZ_SEEDS_OUT set, the target writes its seeds there instead: saves of this game,
// and the damaged saves that once broke the loader.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CompiledCode.h"
#include "core/DynValue.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "game/DataFile.h"
#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/Layer.h"
#include "game/MainLoop.h"
#include "game/Room.h"
#include "game/SavedGame.h"
#include "game/SubsystemHooks.h"
#include "game/fuzz/FuzzSupport.h"
#include "storage/Buffer.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

constexpr double kSlotMarker = 12345.678;

void Nothing(CInstance*, CInstance*) {}

const CompiledCodeEntry kCode[] = {Compiled_Event("ksc_nothing", Nothing)};

CompiledLinkInfo* Provider(CompiledLinkInfo* info) {
    info->codeEntryCount = 1;
    info->codeTable = kCode;
    info->globalVariableCount = 2;
    info->instanceVariableCount = 2;
    return info;
}

// Frames without waiting.
struct NoWait : IGraphicsHooks {
    void WaitFrame(int64_t) override {}
};

kwdata::RoomInstance Inst(int32_t id, int32_t x, int32_t y) {
    kwdata::RoomInstance i;
    i.object = 0;
    i.id = id;
    i.x = x;
    i.y = y;
    return i;
}

// The game: one object, three rooms; the game is saved in the third room, the first (persistent)
// kept in its slot.
bool StartTheGame() {
    static NoWait graphics;
    Compiled_SetLinkProvider(Provider);
    Compiled_TakeLink();
    Run_InitGlobals();
    Room_Init();
    Hooks_SetGraphics(&graphics);
    Layer_InstallHooks();
    IO_Init();

    kwdata::DataFileWriter w;
    kwdata::GameObject o;
    o.name = "o";
    w.AddObject(o);
    kwdata::Room one;
    one.name = "one";
    one.persistent = true;
    one.instances = {Inst(100001, 10, 20), Inst(100002, 30, 40)};
    w.AddRoom(one);
    kwdata::Room two;
    two.name = "two";
    two.instances = {Inst(100003, 5, 5)};
    w.AddRoom(two);
    kwdata::Room three;
    three.name = "three";
    three.instances = {Inst(100004, 7, 8)};
    w.AddRoom(three);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!w.Build(bytes, &error)) return false;
    uint8_t* data = DataFile_SetData(bytes.data(), bytes.size());
    if (!Code_Load(data, bytes.size()) || !LoadGameData() || !Room_LoadFromGameData()) return false;
    g_RunState.running = false;
    if (!Run_Start()) return false;

    DynValue_SetString(&g_pGlobalObject->m_pSlots[0], "a global text");
    DynValue seven = DynValue_Real(7);
    DynValue_Assign(DynValue_ArrayElementForWrite(&g_pGlobalObject->m_pSlots[1], ArrayIndex(1, 2)), &seven);
    if (CInstance* a = InstanceMap_Find(100001)) a->m_pSlots[0] = DynValue_Real(3);
    Room_GotoRequest(1);
    Run_Frame();
    Room_GotoRequest(2);
    Run_Frame();
    CInstance* last = InstanceMap_Find(100004);
    if (!last || !last->m_pSlots || last->m_SlotCount < 2) return false;
    last->m_pSlots[0] = DynValue_Real(kSlotMarker);
    last->m_pSlots[1] = DynValue_Real(kSlotMarker);
    return true;
}

std::vector<uint8_t> Save() {
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    Game_SaveStream(&buffer);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.m_Position);
}

std::vector<uint8_t>& Pristine() {
    static std::vector<uint8_t> bytes;
    return bytes;
}

bool Load(const std::vector<uint8_t>& bytes) {
    Buffer_Standard buffer(static_cast<int32_t>(bytes.size()), BUFFER_GROW, 1);
    Buffer_LoadBlock(&buffer, bytes.data(), static_cast<int32_t>(bytes.size()), 0, -1, 0);
    buffer.Seek(0, 0);
    try {
        return Game_LoadStream(&buffer);
    } catch (const FuzzExit&) {
        return false;
    }
}

void PutS32(std::vector<uint8_t>& bytes, int32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}

void WriteSeeds(const std::string& folder) {
    const std::vector<uint8_t> whole = Save();
    Fuzz_WriteSeed(folder, "three_rooms.sav", whole);

    // The last instance's slot count followed by two bytes only.
    std::vector<uint8_t> marker;
    PutS32(marker, VALUE_REAL);
    const size_t at = marker.size();
    marker.resize(at + 8);
    std::memcpy(marker.data() + at, &kSlotMarker, 8);
    const auto found = std::search(whole.begin(), whole.end(), marker.begin(), marker.end());
    if (found != whole.end()) {
        std::vector<uint8_t> cut(whole.begin(), found - 4);
        PutS32(cut, INT32_MAX);
        cut.push_back(0);
        cut.push_back(0);
        Fuzz_WriteSeed(folder, "huge_slot_count.sav", cut);
    }

    // A global holding arrays nested deeper than the reader takes.
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    Game_SaveGlobals(&buffer);
    std::vector<uint8_t> nested(buffer.GetData(), buffer.GetData() + buffer.m_Position);
    PutS32(nested, g_pGlobalObject->m_SlotCount);
    for (int level = 0; level < 300; ++level) {
        PutS32(nested, VALUE_ARRAY);
        PutS32(nested, 1);
        PutS32(nested, 1);
    }
    PutS32(nested, VALUE_UNDEFINED);
    Fuzz_WriteSeed(folder, "nested_arrays.sav", nested);

    // The save of the first room alone, before the game moved on.
    Room_GotoRequest(0);
    Run_Frame();
    Fuzz_WriteSeed(folder, "first_room.sav", Save());
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace KW_LOCAL;
    Fuzz_Setup();
    // With an exit path a fatal error ends the game instead of the process.
    g_GameExitPathSet = true;
    if (!StartTheGame()) {
        std::fprintf(stderr, "the saved-game target's game did not start\n");
        std::exit(1);
    }
    Pristine() = Save();
    Fuzz_WriteSeedsWhenAsked(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    if (Load(std::vector<uint8_t>(data, data + size)) && !Load(Pristine())) __builtin_trap();
    RoomChangeCode = -1;
    return 0;
}
