/*
 * Loads the packed data file into a test process with every code entry replaced by a stub. SetUp
 * reads the bytes, registers the stub code table, then loads the game data and its rooms, stopping
 * at the first failed assertion.
 */
#include "welkinor/resources/tests/WelkinorGame.h"

#include <fstream>
#include <iterator>

#include "kilnrun/KilnRun.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {

void EmptyEvent(CInstance*, CInstance*) {}
DynValue* EmptyScript(CInstance*, CInstance*, DynValue* result, int, DynValue**) { return result; }

// The application's code entry names with code that does nothing.
const std::vector<CompiledCodeEntry>& EmptyCode() {
    // Built once and kept for the process, so the pointer EmptyLink stores in the link info stays
    // valid.
    static const std::vector<CompiledCodeEntry> table = [] {
        std::vector<CompiledCodeEntry> t;
        for (int32_t i = 0; i < WelkinorLink_CodeCount(); ++i) {
            const CompiledCodeEntry& real = WelkinorLink_CodeTable()[i];
            // Each stub keeps the real entry's name, position and kind, event or script.
            t.push_back(real.event ? Compiled_Event(real.name, EmptyEvent) : Compiled_Script(real.name, EmptyScript));
        }
        return t;
    }();
    return table;
}

CompiledLinkInfo* EmptyLink(CompiledLinkInfo* info) {
    info->codeEntryCount = static_cast<int32_t>(EmptyCode().size());
    info->codeTable = EmptyCode().data();
    return info;
}

}  // namespace KW_LOCAL
}  // namespace

const std::vector<uint8_t>& WelkinorGame::FileBytes() {
    static const std::vector<uint8_t> bytes = [] {
        // A file that cannot be opened yields an empty vector, which SetUp reports as a failure.
        std::ifstream in(WELKINOR_DATA_FILE, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

void WelkinorGame::SetUp() {
    GameTest::SetUp();
    ASSERT_FALSE(FileBytes().empty()) << "no data file at " WELKINOR_DATA_FILE;
    Compiled_SetLinkProvider(KW_LOCAL::EmptyLink);
    Compiled_TakeLink();
    KilnRun_InstallResources();
    ASSERT_TRUE(Load(FileBytes())) << Log();
    ASSERT_TRUE(Room_LoadFromGameData()) << Log();
}
