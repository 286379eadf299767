// Files whose offsets, counts or references do not fit: each load ends with a message and exit
// code 1, never with a read outside the data.
#include "game/tests/LoaderFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;

struct Damage {
    const char* name;
    // Changes the built file; the layout tells where things are.
    void (*apply)(std::vector<uint8_t>& bytes, const DataFileLayout& layout);
};

void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes.at(at + k) = static_cast<uint8_t>(v >> (8 * k));
}

const Damage kDamages[] = {
    {"object list count beyond its chunk",
     [](auto& b, const auto& l) { Put(b, l.Chunk("OBJT")->bodyOffset, 0x10000000u); }},
    {"object entry outside the file", [](auto& b, const auto& l) { Put(b, l.Chunk("OBJT")->bodyOffset + 4, 0xFFFFFFF0u); }},
    {"object name not a text", [](auto& b, const auto& l) { Put(b, l.Entry("OBJT", 0), 3); }},
    {"object event table count above 12", [](auto& b, const auto& l) {
         // Format 15: the event table follows the 80 fixed bytes and the shape points (none).
         Put(b, l.Entry("OBJT", 0) + 80, 13);
     }},
    {"event list outside the file", [](auto& b, const auto& l) { Put(b, l.Entry("OBJT", 0) + 84, 0x7FFFFFFFu); }},
    {"script list count beyond its chunk", [](auto& b, const auto& l) { Put(b, l.Chunk("SCPT")->bodyOffset, 1000); }},
    {"script entry outside the file", [](auto& b, const auto& l) { Put(b, l.Chunk("SCPT")->bodyOffset + 4, 0xFFFFFFFCu); }},
    {"code list count beyond its chunk", [](auto& b, const auto& l) { Put(b, l.Chunk("CODE")->bodyOffset, 0xFFFFFFFFu); }},
    {"bytecode beyond the file", [](auto& b, const auto& l) { Put(b, l.Entry("CODE", 0) + 4, 0x7FFFFFF0u); }},
    {"bytecode offset before the file", [](auto& b, const auto& l) { Put(b, l.Entry("CODE", 0) + 12, 0x80000000u); }},
    {"string list count beyond its chunk", [](auto& b, const auto& l) { Put(b, l.Chunk("STRG")->bodyOffset, 0x40000000u); }},
    {"variable counts beyond the file", [](auto& b, const auto& l) { Put(b, l.Chunk("VARI")->bodyOffset, 0x7FFFFFFFu); }},
    {"variable occurrence outside the code", [](auto& b, const auto& l) { Put(b, l.Chunk("VARI")->bodyOffset + 12 + 16, 8); }},
    {"variable occurrence rewriting the code list", [](auto& b, const auto& l) {
         // The patch lands on the code list's first reference, which then points far away.
         Put(b, l.Chunk("VARI")->bodyOffset + 12 + 16, l.Chunk("CODE")->bodyOffset);
     }},
    {"variable occurrence count huge", [](auto& b, const auto& l) { Put(b, l.Chunk("VARI")->bodyOffset + 12 + 12, 0xFFFFFFFFu); }},
    {"variable index outside its table", [](auto& b, const auto& l) { Put(b, l.Chunk("VARI")->bodyOffset + 12 + 8, 0x7FFFFFFFu); }},
    {"function count beyond its chunk", [](auto& b, const auto& l) { Put(b, l.Chunk("FUNC")->bodyOffset, 0x20000000u); }},
    {"function name outside the file", [](auto& b, const auto& l) { Put(b, l.Chunk("FUNC")->bodyOffset + 4, 0xFFFFFF00u); }},
    {"option constants beyond the chunk", [](auto& b, const auto& l) { Put(b, l.Chunk("OPTN")->bodyOffset + 60, 0x01000000u); }},
    {"option constant name not a text", [](auto& b, const auto& l) { Put(b, l.Chunk("OPTN")->bodyOffset + 64, 2); }},
    {"room order count beyond the header", [](auto& b, const auto& l) { Put(b, l.Chunk("GEN8")->bodyOffset + 128, 0x00FFFFFFu); }},
    {"header name not a text", [](auto& b, const auto& l) { Put(b, l.Chunk("GEN8")->bodyOffset + 40, 0xFFFFFFFFu); }},
    {"texture-page list beyond its chunk", [](auto& b, const auto& l) { Put(b, l.Chunk("TPAG")->bodyOffset, 0x0FFFFFFFu); }},
    {"chunk length beyond the file", [](auto& b, const auto& l) {
         // Keep the total length right so that only the chunk is wrong.
         Put(b, l.Chunk("OBJT")->offset + 4, 0x7FFFFFF0u);
     }},
};

std::vector<uint8_t> GoodFile(DataFileLayout* layout) {
    DataFileWriter w;
    w.Options().constants = {{"LIVES", "3"}};
    const int32_t code = w.AddScriptWithCode("scr_a");
    w.Code(code).bytecode = std::vector<uint8_t>(16, 0);
    w.Code(code).bytecode[3] = 0x40;  // instruction with a 4-byte operand at 0
    w.Code(code).bytecode[2] = 0x05;
    w.AddVariable(VariableRef{"hp", kScopeInstance, 0, {{static_cast<uint32_t>(code), 0}}});
    w.AddFunction(FunctionRef{"scr_a", {}});
    GameObject o;
    o.name = "obj";
    w.AddObject(o);
    w.AddEventWithCode(0, kEventCreate, 0);
    w.AddPageEntry(TexturePageEntry{});
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Build(bytes, &error, layout)) << error;
    return bytes;
}

class DamagedFile : public LoaderTest {};

TEST_F(DamagedFile, TheUndamagedFileLoads) {
    DataFileLayout layout;
    EXPECT_TRUE(Load(GoodFile(&layout)));
    EXPECT_EQ(Object_Find("obj"), 0);
}

TEST_F(DamagedFile, EachDamageEndsTheLoadWithAMessageAndExitCode1) {
    DataFileLayout layout;
    const std::vector<uint8_t> good = GoodFile(&layout);
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bytes = good;
        d.apply(bytes, layout);
        loader_test::Reports().clear();
        EXPECT_EQ(LoadExit(bytes), 1) << Log();
        ASSERT_FALSE(loader_test::Reports().empty());
        EXPECT_EQ(loader_test::Reports().back().message.rfind("Error on load\nThe game file is damaged: ", 0), 0u)
            << loader_test::Reports().back().message;
        ResetRunTime();
        guard_.ClearText();
    }
}

TEST_F(DamagedFile, EventSubtypesAndCodeIndexesAreChecked) {
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t subtype;
        int32_t codeIndex;
    } cases[] = {
        {"keyboard subtype 256", kEventKeyboard, 256, 0},
        {"huge subtype", kEventOther, 0xFFFFFFFFu, 0},
        {"collision with an object index beyond the table", kEventCollision, 5, 0},
        {"code index beyond the code chunk", kEventStep, 0, 9},
        {"negative code index", kEventStep, 0, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileWriter w;
        w.AddCode("ksc_Object_obj_Create_0");
        GameObject o;
        o.name = "obj";
        o.events.push_back(ObjectEvent{c.type, c.subtype, {c.codeIndex}});
        w.AddObject(o);
        EXPECT_EQ(LoadExit(Build(w)), 1);
        ResetRunTime();
    }
}

// A file of the variable, its chain empty, and with code one script whose 16 bytes of code hold
// one instruction with an operand (formats above 14 place the code through its record); without
// code there is no CODE chunk.
std::vector<uint8_t> ChainFile(uint8_t format, bool withCode, const VariableRef& variable, DataFileLayout* layout) {
    DataFileWriter w;
    w.Header().formatVersion = format;
    if (withCode) {
        const int32_t code = w.AddScriptWithCode("scr_a");
        w.Code(code).bytecode = std::vector<uint8_t>(16, 0);
        w.Code(code).bytecode[3] = 0x40;
        w.Code(code).bytecode[2] = 0x05;
    } else {
        w.OmitChunk("CODE");
    }
    w.AddVariable(variable);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(w.Build(bytes, &error, layout)) << error;
    return bytes;
}

// Where the first variable record's occurrence count and first occurrence are.
size_t ChainCountField(const DataFileLayout& l, uint8_t format) {
    return l.Chunk("VARI")->bodyOffset + (format > 14 ? 12 + 12 : 4);
}

// A chain's occurrences are instructions: each must lie in the bytecode of a code record, found
// where its record places it, and anything else is damage reported with the variable's name.
// A chain of none needs no code at all.
TEST_F(DamagedFile, AVariableChainLiesInTheBytecodeOfACodeRecord) {
    enum class Place { None, Bytecode, NameText, CodeRecordFields, CodeListEntry };
    struct Case {
        const char* name;
        uint8_t format;
        bool withCode;
        Place place;
        bool loads;
    } cases[] = {
        {"no code, a chain of none", 15, false, Place::None, true},
        {"no code, old format, a chain of none", 14, false, Place::None, true},
        {"no code, an occurrence on the variable's own name", 15, false, Place::NameText, false},
        {"no code, old format, an occurrence on the variable's own name", 14, false, Place::NameText, false},
        {"an occurrence in the bytecode its record places", 15, true, Place::Bytecode, true},
        {"old format, an occurrence in the bytecode after its record", 14, true, Place::Bytecode, true},
        {"an occurrence on the code record's own fields", 15, true, Place::CodeRecordFields, false},
        {"old format, an occurrence on the code record's own fields", 14, true, Place::CodeRecordFields, false},
        {"an occurrence on the code list", 15, true, Place::CodeListEntry, false},
        {"an occurrence on the variable's own name, with code", 15, true, Place::NameText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileLayout l;
        std::vector<uint8_t> bytes = ChainFile(c.format, c.withCode, VariableRef{"hp_of_it", kScopeInstance, 0, {}}, &l);
        uint32_t first = 0;
        switch (c.place) {
        case Place::None: break;
        case Place::Bytecode: first = l.bytecodeOffsets.at(0); break;
        // The link word over the name's last characters and its closing zero.
        case Place::NameText: first = l.textOffsets.at("hp_of_it") + 8 - 4 - 3; break;
        case Place::CodeRecordFields: first = l.Entry("CODE", 0); break;
        case Place::CodeListEntry: first = l.Chunk("CODE")->bodyOffset; break;
        }
        Put(bytes, ChainCountField(l, c.format), c.place == Place::None ? 0 : 1);
        Put(bytes, ChainCountField(l, c.format) + 4, first);
        loader_test::Reports().clear();
        if (c.loads) {
            EXPECT_TRUE(Load(bytes)) << Log();
        } else {
            EXPECT_EQ(LoadExit(bytes), 1) << Log();
            ASSERT_FALSE(loader_test::Reports().empty());
            EXPECT_EQ(loader_test::Reports().back().message,
                      "Error on load\nThe game file is damaged: occurrence 0 of variable hp_of_it lies outside the code");
        }
        ResetRunTime();
        guard_.ClearText();
    }
}

// A chain may run through the file's own text of the variable's name when a code record's
// bytecode covers it: the message names the variable as the file did before the patching.
TEST_F(DamagedFile, TheDamageMessageNamesTheVariableAsTheFileDidBeforePatching) {
    // With an exit path an unknown built-in variable's chain is patched with the id -1, whose
    // low 28 bits set: written over the name's last characters and closing zero they leave no
    // zero behind. "q12345" has no 0x40 bit in its words' top bytes: read as bytecode its
    // words take no operand.
    g_GameExitPathSet = true;
    DataFileLayout l;
    std::vector<uint8_t> bytes = ChainFile(15, true, VariableRef{"q12345", -6, -6, {}}, &l);
    const uint32_t name = l.textOffsets.at("q12345");
    // The script's bytecode becomes the name's text: its length word, "q123", "45", zero, padding.
    const uint32_t record = l.Entry("CODE", 0);
    Put(bytes, record + 4, 12);
    Put(bytes, record + 12, name - 4 - (record + 12));
    // Two occurrences: the one whose link word is "45", zero, padding, then the one the old
    // word leads to, far outside the code.
    Put(bytes, ChainCountField(l, 15), 2);
    Put(bytes, ChainCountField(l, 15) + 4, name);
    bool walked = true;
    EXPECT_EQ(LoadExit(bytes, &walked), -12345);
    EXPECT_FALSE(walked);
    ASSERT_FALSE(loader_test::Reports().empty());
    EXPECT_EQ(loader_test::Reports().back().message,
              "Error on load\nThe game file is damaged: occurrence 1 of variable q12345 lies outside the code");
}

TEST_F(DamagedFile, WithAnExitPathTheGameEndsInstead) {
    g_GameExitPathSet = true;
    DataFileLayout layout;
    std::vector<uint8_t> bytes = GoodFile(&layout);
    Put(bytes, layout.Chunk("OBJT")->bodyOffset, 0x10000000u);
    bool walked = true;
    EXPECT_EQ(LoadExit(bytes, &walked), -12345);
    EXPECT_FALSE(walked);
    EXPECT_EQ(RoomChangeCode, -100);
}

}  // namespace KW_LOCAL
}  // namespace
