#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "game/DataFile.h"
#include "game/DataFileStrings.h"
#include "game/GameHeader.h"
#include "game/tests/loop/GameFixture.h"
#include "net/debugger/DebugGameStructure.h"
#include "net/tests/debugger/ReplyReader.h"
#include "script/CodeReference.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

using debugger_test::ReplyReader;

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words, size_t extraBytes = 0) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(w >> (8 * k)));
    bytes.resize(bytes.size() + extraBytes, 0xAB);
    return bytes;
}

uint64_t Ref(int32_t codeIndex) { return (static_cast<uint64_t>(codeIndex) + 1) << 32; }

// A debug file whose INST chunk names two instance creation codes: "first", then an entry whose
// name reference is 0.
void LoadDebugFileWithInstanceNames() {
    std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'N', 'S', 'T', 0, 0, 0, 0};
    auto put = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    put(2);
    put(28);  // record 0
    put(32);  // record 1
    put(40);  // record 0: the name reference
    put(0);   // record 1: no name
    put(5);   // the name's length word at 36, its text at 40
    for (char c : std::string("first")) bytes.push_back(static_cast<uint8_t>(c));
    bytes.resize(bytes.size() + 3, 0);
    const uint32_t body = static_cast<uint32_t>(bytes.size() - 16);
    std::memcpy(&bytes[12], &body, 4);
    const uint32_t length = static_cast<uint32_t>(bytes.size() - 8);
    std::memcpy(&bytes[4], &length, 4);
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    DebugFile_Load(copy, bytes.size());
}

// The game's code is bytecode from the data file (no compiled link).
class GameStructure : public spine_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Compiled_SetLinkProvider(nullptr);
        Compiled_TakeLink();
        DataFile_InstallCodeSource();
    }
    // Code 0 (events, time line) with 5 bytes of bytecode, code 1 (creation codes) with none,
    // code 2 (a room's and a script's) with two words; an object with a create and a step
    // event; a script without code and one with; a room with creation code and two instances
    // with creation code and one without, a room with neither; a time line.
    void LoadTheGame() {
        kwdata::DataFileWriter w;
        w.AddCode(kwdata::CodeEntry{"ksc_event", Words({0x9E020000u}, 1), 0, 0, 0, {}});
        w.AddCode(kwdata::CodeEntry{"ksc_creation", {}, 0, 0, 0, {}});
        w.AddCode(kwdata::CodeEntry{"ksc_room_creation", Words({0x84FF0005u, 0x9E020000u}), 0, 0, 0, {}});
        w.AddObject(Object("obj", {{kwdata::kEventCreate, 0}, {kwdata::kEventStep, 2}}));
        w.AddScript(kwdata::Script{"scr_none", -1});
        w.AddScript(kwdata::Script{"scr", 2});
        kwdata::Room first;
        first.name = "first_room";
        first.creationCode = spine_test::CODE_ROOM_CREATION;
        first.instances = {Inst(0, 100001, 10, 10, spine_test::CODE_CREATION), Inst(0, 100002),
                           Inst(0, 100003, 10, 10, spine_test::CODE_CREATION)};
        w.AddRoom(first);
        kwdata::Room second;
        second.name = "second_room";
        second.instances = {Inst(0, 100004, 10, 10, spine_test::CODE_CREATION)};
        w.AddRoom(second);
        w.AddTimeLine(kwdata::TimeLine{"tl", {kwdata::TimeLineMoment{5, {0}}}});
        ASSERT_TRUE(LoadGame(w));
        ASSERT_TRUE(Script_Prepare());
    }
    void TearDown() override {
        DebugFile_Free();
        g_CodeSourceHooks = CodeSourceHooks{};
        GameTest::TearDown();
    }
    Buffer_Standard buffer_{256, BUFFER_GROW, 1};
};

void ExpectCode(ReplyReader& r, int32_t index, const char* name) {
    EXPECT_EQ(r.S32(), index);
    EXPECT_EQ(r.U64(), Ref(index));
    EXPECT_EQ(r.Text(), name);
}

TEST_F(GameStructure, ThePacketInOrder) {
    LoadTheGame();
    LoadDebugFileWithInstanceNames();
    const int32_t size = Debug_WriteGameStructure(&buffer_);
    EXPECT_EQ(size, buffer_.m_Position);
    EXPECT_NE(guard_.OutputText().find("Debug_SendGameStructure: packet size " + std::to_string(size) + "\n"), std::string::npos);

    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), 0xBE11C0DEu);
    EXPECT_EQ(r.S32(), size);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(std::memcmp(buffer_.m_pData + 12, "_REV", 4), 0);
    EXPECT_EQ(r.U32(), 0x5645525Fu);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 0u);

    // Code: every code object, newest first, with its bytecode padded to 4 bytes.
    EXPECT_EQ(std::memcmp(buffer_.m_pData + r.Position(), "EDOC", 4), 0);
    EXPECT_EQ(r.U32(), 0x434F4445u);
    const uint32_t codeCount = r.U32();
    EXPECT_EQ(codeCount, static_cast<uint32_t>(Code_ListCount()));
    int32_t seen[3] = {};
    for (uint32_t i = 0; i < codeCount; ++i) {
        const int32_t index = r.S32();
        const std::string name = r.Text();
        const uint32_t length = r.U32();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        ++seen[index];
        const uint32_t expected[3] = {5, 0, 8};
        EXPECT_EQ(length, expected[index]) << name;
        if (index == 0) {
            EXPECT_EQ(r.U32(), 0x9E020000u);
            EXPECT_EQ(r.U32(), 0xABu);  // the fifth byte, then three zero bytes
        }
        for (uint32_t word = 0; index == 2 && word < 2; ++word) r.U32();
    }
    for (int32_t n : seen) EXPECT_GE(n, 1);

    // Objects: one, with a create and a step event.
    EXPECT_EQ(r.U32(), 0x4F424A5Fu);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), 0);  // index
    EXPECT_EQ(r.U32(), 2u);  // visible
    EXPECT_EQ(r.S32(), -1);  // sprite
    EXPECT_EQ(r.S32(), -1);  // mask
    EXPECT_EQ(r.S32(), 0);   // depth
    r.S32();                 // parent
    EXPECT_EQ(r.Text(), "obj");
    for (int32_t type = 0; type <= 10; ++type) {
        const uint32_t events = r.U32();
        EXPECT_EQ(events, type == 0 || type == 3 ? 1u : 0u) << type;
        for (uint32_t e = 0; e < events; ++e) {
            EXPECT_EQ(r.S32(), type == 3 ? 2 : 0);
            ExpectCode(r, spine_test::CODE_EVENT, "ksc_event");
        }
    }

    // Scripts: one without a code object (index -1, no reference), one with.
    EXPECT_EQ(r.U32(), 0x53435254u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.Text(), "scr_none");
    ExpectCode(r, 2, "scr");

    // Names.
    EXPECT_EQ(r.U32(), 0x46554E43u);
    ASSERT_EQ(r.S32(), Function_Count());
    for (int32_t i = 0; i < Function_Count(); ++i) EXPECT_EQ(r.Text(), Function_GetEntry(i)->name);
    const int32_t builtins = r.S32();
    for (int32_t i = 0; i < builtins; ++i) r.Text();
    for (int32_t scope = 0; scope < 2; ++scope) {
        const int32_t names = r.S32();
        for (int32_t i = 0; i < names; ++i) {
            EXPECT_EQ(r.S32(), scope * 100000 + i);
            r.Text();
        }
    }
    EXPECT_EQ(r.U32(), 0u);  // local names
    EXPECT_EQ(r.U64(), 0u);  // the string list is no record
    const int32_t strings = r.S32();
    EXPECT_EQ(strings, DataFile_StringCount());
    std::vector<std::string> texts;
    for (int32_t i = 0; i < strings; ++i) texts.push_back(r.Text());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "first_room"), texts.end());

    // Rooms: instance creation codes named from the debug file in packet order.
    EXPECT_EQ(r.U32(), 0x43434F44u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Text(), "first_room");
    EXPECT_EQ(r.S32(), spine_test::CODE_ROOM_CREATION);
    EXPECT_EQ(r.U64(), Ref(spine_test::CODE_ROOM_CREATION));
    EXPECT_EQ(r.U32(), 2u);
    ExpectCode(r, spine_test::CODE_CREATION, "first");
    EXPECT_EQ(r.S32(), 100001);
    ExpectCode(r, spine_test::CODE_CREATION, "<null>");
    EXPECT_EQ(r.S32(), 100003);
    EXPECT_EQ(r.Text(), "second_room");
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // no creation code, no reference
    EXPECT_EQ(r.U32(), 1u);
    ExpectCode(r, spine_test::CODE_CREATION, "<null>");  // beyond the chunk's entries
    EXPECT_EQ(r.S32(), 100004);

    // Time lines.
    EXPECT_EQ(r.U32(), 0x544D4C4Eu);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.Text(), "tl");
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), 5);
    EXPECT_EQ(r.S32(), 0);
    EXPECT_EQ(r.U64(), Ref(0));
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(GameStructure, WithoutADebugFileInstanceCodesAreUnnamed) {
    LoadTheGame();
    Debug_WriteRooms(&buffer_);
    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), 2u);
    r.Text();
    r.S32();
    r.U64();
    EXPECT_EQ(r.U32(), 2u);
    for (int i = 0; i < 2; ++i) {
        ExpectCode(r, spine_test::CODE_CREATION, "<null>");
        r.S32();
    }
}

TEST_F(GameStructure, BytecodePositionsNameOnlyWordsInsideABlock) {
    LoadTheGame();
    struct Case {
        uint64_t position;
        bool live;
    } cases[] = {
        {Ref(2), true}, {Ref(2) + 4, true}, {Ref(2) + 8, false},  // past the end
        {Ref(2) + 2, false},                                      // off a word
        {Ref(0), true}, {Ref(0) + 4, false},                      // the fifth byte is no word
        {Ref(1), false},                                          // no bytecode
        {Ref(3), false}, {Ref(-1), false}, {0, false}, {0xFFFFFFFF00000000ull, false},
    };
    for (const auto& c : cases) EXPECT_EQ(VM_InstructionAt(c.position) != nullptr, c.live) << std::hex << c.position;
    uint8_t* word = VM_InstructionAt(Ref(2) + 4);
    ASSERT_NE(word, nullptr);
    uint32_t value = 0;
    std::memcpy(&value, word, 4);
    EXPECT_EQ(value, 0x9E020000u);
}

}  // namespace KW_LOCAL
}  // namespace
