// The chunk walk: what it logs, which chunks it hands on, and the files it refuses.
#include <cstring>

#include "game/DataFileChunks.h"
#include "game/tests/LoaderFixture.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;

// Builds small data files with DataFileWriter, loads them through the fixture and judges the walk
// by its log, the loader callbacks it makes and the way it ends. Load is for files expected to
// pass, while LoadExit also gives the exit code and whether the walk succeeded. A code of -12345
// means that the loader returned without ending the process. The log keeps growing across loads,
// so tests that load repeatedly clear it between rows.
class ChunkWalk : public LoaderTest {};

TEST_F(ChunkWalk, LogsEveryChunkWithItsLength) {
    DataFileWriter w;
    DataFileLayout layout;
    std::vector<uint8_t> bytes;
    // The layout supplies the real chunk length, so the expected log line follows the writer and
    // not a fixed number.
    ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
    EXPECT_TRUE(Load(bytes));
    const std::string expected = "Process Chunk: GEN8   " + std::to_string(layout.Chunk("GEN8")->length) + "\n";
    EXPECT_NE(Log().find(expected), std::string::npos) << Log();
    EXPECT_NE(Log().find("LoadGameData()\n"), std::string::npos);
    EXPECT_NE(Log().find("initialise everything!\n"), std::string::npos);
    // Empty chunks are logged and not handed on.
    EXPECT_NE(Log().find("Process Chunk: EXTN   0\n"), std::string::npos);
    EXPECT_EQ(Log().find("Chunk EXTN skipped"), std::string::npos);
}

TEST_F(ChunkWalk, ChunksOfSubsystemsNotBuiltAreSkippedByName) {
    DataFileWriter w;
    w.AddEmptyPath();
    EXPECT_TRUE(Load(Build(w)));
    EXPECT_NE(Log().find("Chunk PATH skipped: its loader is not built yet\n"), std::string::npos) << Log();
}

// Installed resource loaders get their chunks; one that answers false, or cross-chunk checks
// that answer false, fail the load even when they say nothing themselves.
struct ResourceCalls {
    // Every callback appends its tag here, so one string comparison checks both which ones ran and
    // in what order.
    std::string order;
    bool spritesAnswer = true, afterWalkAnswer = true;
};
// The callbacks are lambdas that capture nothing, so they reach the record and their answers
// through this global.
ResourceCalls g_Calls;

class ResourceLoaders : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        g_Calls = ResourceCalls{};
        ResourceChunkLoaders loaders;
        // The comma operator appends the tag first and then returns true as the loader's answer.
        loaders.texturePageList = [](const DataFileView&, const DataChunk&) { return g_Calls.order += "TPAG ", true; };
        loaders.textures = [](const DataFileView&, const DataChunk&) { return g_Calls.order += "TXTR ", true; };
        loaders.sprites = [](const DataFileView&, const DataChunk&) {
            g_Calls.order += "SPRT ";
            return g_Calls.spritesAnswer;
        };
        loaders.backgrounds = [](const DataFileView&, const DataChunk&) { return g_Calls.order += "BGND ", true; };
        loaders.afterWalk = [](const DataFileView&) {
            g_Calls.order += "after ";
            return g_Calls.afterWalkAnswer;
        };
        loaders.reset = [] { g_Calls.order += "reset "; };
        loaders.free = [] { g_Calls.order += "free "; };
        Chunk_SetResourceLoaders(&loaders);
    }
    void TearDown() override {
        // The loaders are installed globally; without this, loads in later tests would call them
        // too.
        Chunk_SetResourceLoaders(nullptr);
        LoaderTest::TearDown();
    }
    static std::vector<uint8_t> File() {
        DataFileWriter w;
        // One 4x4 page, one entry covering it, and a sprite and a background that both use entry
        // 0. This fills all four resource chunks, which matters because empty chunks are not
        // handed on.
        w.AddTexturePage(TexturePage{0, SolidPng(4, 4, 1, 2, 3, 255)});
        w.AddPageEntry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
        Sprite sprite;
        sprite.frames = {0};
        w.AddSprite(sprite);
        Background background;
        background.pageEntry = 0;
        w.AddBackground(background);
        return Build(w);
    }
};

TEST_F(ResourceLoaders, GetTheirChunksInFileOrderThenTheCrossChunkCheck) {
    EXPECT_TRUE(Load(File()));
    // Sprites and backgrounds come before the page entries they refer to, so those references can
    // be checked only after the walk, when TPAG has been read.
    EXPECT_EQ(g_Calls.order, "reset SPRT BGND TPAG TXTR after ") << Log();
    for (const char* tag : {"TPAG", "TXTR", "SPRT", "BGND"})
        EXPECT_EQ(Log().find(std::string("Chunk ") + tag + " skipped"), std::string::npos) << Log();
    DataFile_Free();
    EXPECT_EQ(g_Calls.order, "reset SPRT BGND TPAG TXTR after free ");
}

TEST_F(ResourceLoaders, AnswerOfFalseFailsTheLoadEvenWithoutAReason) {
    struct Case {
        bool sprites, afterWalk;
        const char* reason;
    } cases[] = {{false, true, "the SPRT chunk could not be read"},
                 {true, false, "the resources name texture-page entries that are not listed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        g_Calls.order.clear();
        g_Calls.spritesAnswer = c.sprites;
        g_Calls.afterWalkAnswer = c.afterWalk;
        // Starts true so that the false expected below must have been written by LoadExit.
        bool walked = true;
        const int code = LoadExit(File(), &walked);
        EXPECT_FALSE(walked);
        // Anything but -12345 shows that the process was really asked to exit.
        EXPECT_NE(code, -12345);
        EXPECT_NE(Log().find(c.reason), std::string::npos) << Log();
        // Otherwise a reason logged for this row could still be found while checking the next.
        guard_.ClearText();
    }
}

TEST_F(ChunkWalk, UnknownChunkIsLoggedTheWalkGoesOnAndTheLoadFails) {
    DataFileWriter w;
    w.AddCustomChunk("XXXX", {1, 2, 3, 4}, "OPTN");
    w.AddScriptWithCode("after_unknown");
    const std::vector<uint8_t> bytes = Build(w);
    DataFile_SetData(bytes.data(), bytes.size());
    bool started = true;
    // Calls LoadAndPrepareGame directly, not the fixture's Load, since its return value and the
    // missing preparation step are what is tested.
    const int code = CatchExit([&] {
        ASSERT_TRUE(Code_Load(DataFile_Data(), DataFile_Size()));
        started = LoadAndPrepareGame();
    });
    // No exit took place: the failure comes back as a plain false.
    EXPECT_EQ(code, -12345);
    EXPECT_FALSE(started);
    // The log shows the tag a second time as a number, its four bytes read as a native integer;
    // memcpy yields the same value here.
    int32_t asInt;
    std::memcpy(&asInt, "XXXX", 4);
    EXPECT_NE(Log().find("unknown Chunk XXXX:" + std::to_string(asInt) + "\n"), std::string::npos) << Log();
    // Chunks after the unknown one are still loaded.
    EXPECT_EQ(Script_Find("after_unknown"), 0);
    EXPECT_NE(Log().find("Failed to load the game\n"), std::string::npos);
    EXPECT_EQ(Log().find("PrepareGame()"), std::string::npos);
}

TEST_F(ChunkWalk, StoredLengthMustBeTheSizeMinusEight) {
    DataFileWriter w;
    w.AddScriptWithCode("s");
    const std::vector<uint8_t> good = Build(w);
    struct Case {
        const char* name;
        int32_t lengthDelta;
    } cases[] = {{"one byte short", -1}, {"one byte long", 1}, {"far beyond", 1 << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        // Bytes 4 to 7 hold the stored length. A file of 1000 bytes stores 992, and the first two
        // rows turn that into 991 and 993. The sum is made in 64 bits so that adding -1 works on
        // the unsigned field.
        Put32(bytes, 4, static_cast<uint32_t>(static_cast<int64_t>(Get32(bytes, 4)) + c.lengthDelta));
        bool walked = true;
        EXPECT_EQ(LoadExit(bytes, &walked), -12345);
        EXPECT_FALSE(walked);
        EXPECT_EQ(Script_Number(), 0);
        // The length is checked before the walk begins, so not even the first chunk is logged.
        EXPECT_EQ(Log().find("Process Chunk:"), std::string::npos);
        guard_.ClearText();
    }
}

TEST_F(ChunkWalk, TinyFilesAreRefused) {
    // All of these are shorter than the 8 bytes of tag and length that open a file.
    for (size_t size : {0u, 3u, 7u}) {
        std::vector<uint8_t> bytes(size, 'F');
        bool walked = true;
        EXPECT_EQ(LoadExit(bytes, &walked), -12345);
        EXPECT_FALSE(walked) << size;
    }
    // An empty FORM is walked and has nothing in it.
    std::vector<uint8_t> empty = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    EXPECT_TRUE(Load(empty));
}

TEST_F(ChunkWalk, LoadsFromAPrivateCopy) {
    DataFileWriter w;
    // The variable's chain makes the loader patch this bytecode. Without something to patch,
    // loading in place would leave the original unchanged as well and the test would prove
    // nothing.
    const int32_t code = w.AddCode(CodeEntry{"ksc_Script_a", std::vector<uint8_t>(16, 0), 0, 0, 0, {}});
    w.AddVariable(VariableRef{"hp", kScopeInstance, 0, {{static_cast<uint32_t>(code), 0}}});
    const std::vector<uint8_t> original = Build(w);
    const std::vector<uint8_t> copy = original;
    EXPECT_TRUE(Load(original));
    EXPECT_EQ(original, copy);
    EXPECT_NE(DataFile_Data(), original.data());
    // A second load (a restart) starts from the same bytes and gives the same result.
    const std::vector<uint8_t> firstResult(DataFile_Data(), DataFile_Data() + DataFile_Size());
    EXPECT_TRUE(Load(original));
    EXPECT_EQ(std::vector<uint8_t>(DataFile_Data(), DataFile_Data() + DataFile_Size()), firstResult);
}

TEST_F(ChunkWalk, PrepareGameRunsItsStepsInOrder) {
    DataFileWriter w;
    w.AddScriptWithCode("s");
    w.AddObject(GameObject{});
    ASSERT_TRUE(Load(Build(w)));
    // Drops the log of the load, so the steps found below were written by PrepareGame.
    guard_.ClearText();
    EXPECT_TRUE(PrepareGame());
    const char* steps[] = {"Extension_Prepare() \n", "Code_Constant_Prepare() \n", "Script_Prepare() \n",
                           "TimeLine_Prepare() \n",  "Object_Prepare() \n",        "Room_Prepare() \n",
                           "Sound_Prepare() \n",     "InitGraphics() \n",          "Finished PrepareGame() \n"};
    size_t at = 0;
    for (const char* step : steps) {
        // Each search starts where the previous step was found, so a step logged too early is
        // missed and fails the test. Other lines may stand in between.
        const size_t found = Log().find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << Log();
        at = found;
    }
}

TEST_F(ChunkWalk, InvalidConstantNameFailsThePreparation) {
    DataFileWriter w;
    w.Options().constants.push_back(OptionConstant{"9lives", "1"});
    // The load accepts the name, which starts with a digit; only the preparation refuses it.
    ASSERT_TRUE(Load(Build(w)));
    std::string shown;
    // The hook's lambda captures nothing, but it can use a static, which leads it to the local
    // string.
    static std::string* s_shown;
    s_shown = &shown;
    g_GameDataHooks.showMessage = [](const char* text) { *s_shown = text; };
    EXPECT_FALSE(PrepareGame());
    EXPECT_EQ(shown, "Failed to define the constants.");
}

}  // namespace KW_LOCAL
}  // namespace
