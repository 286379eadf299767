// The resource family's registration, the sound rows that wait for the audio engine, and
// assets found by name.
#include "game/TimeLine.h"
#include "sprites/tests/resources/ResourceWorld.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using Lines = std::vector<std::string>;

class ResourceFamily : public ResourceWorld {};

BuiltinHandler HandlerOf(const char* name) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    BuiltinHandler handler = nullptr;
    Function_GetInfo(index, nullptr, &handler, nullptr, nullptr);
    return handler;
}

TEST_F(ResourceFamily, RegistersItsNamesOnceInTheirOrderWithTheirArgumentCounts) {
    const int before = Function_Count();
    Function_FreeAll();
    InitResourceFunctions();
    EXPECT_EQ(Function_Count(), 189);
    InitResourceFunctions();
    EXPECT_EQ(Function_Count(), 189);
    const char* name = nullptr;
    int argc = 0;
    Function_GetInfo(0, &name, nullptr, &argc, nullptr);
    EXPECT_STREQ(name, "sprite_name");
    Function_GetInfo(188, &name, nullptr, &argc, nullptr);
    EXPECT_STREQ(name, "asset_get_type");
    struct Case {
        const char* name;
        int argc;
    };
    for (const Case& c : {Case{"script_execute", -1}, Case{"room_set_view", 16}, Case{"sprite_add", 6},
                          Case{"sprite_create_from_surface", 9}, Case{"path_add", 0}, Case{"object_event_add", 4}}) {
        int index = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &index)) << c.name;
        Function_GetInfo(index, nullptr, nullptr, &argc, nullptr);
        EXPECT_EQ(argc, c.argc) << c.name;
    }
    EXPECT_GT(before, 189);  // the game family was there too
    // Aliases share their handler.
    for (auto [a, b] : {std::pair{"sprite_name", "sprite_get_name"}, {"room_name", "room_get_name"},
                        {"background_create_color", "background_create_colour"},
                        {"room_set_background_color", "room_set_background_colour"}})
        EXPECT_EQ(HandlerOf(a), HandlerOf(b)) << a;
}

TEST_F(ResourceFamily, NoHandlerReadsPastTheArgumentsPassed) {
    DataFileWriter w;
    w.AddObject(SpriteObject("a", spriteBlock));
    StartGame(w, {Inst(0, 100001)});
    Function_FreeAll();
    InitResourceFunctions();
    // Called with fewer arguments than it reads, a handler sees the missing ones as undefined:
    // it answers, reports an error, or stops at the typed getter's argument error.
    for (int argc : {0, 1}) {
        for (int i = 0; i < Function_Count(); ++i) {
            DynValue zero = DynValue_Real(0);
            DynValue* argv[] = {&zero};
            DynValue result = DynValue_Undefined();
            const int code =
                CatchExit([&] { kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, argc, i, argc > 0 ? argv : nullptr); });
            EXPECT_TRUE(code == -12345 || code == 1) << i;
            DynValue_Free(&result);
        }
    }
}

// The sound rows read the legacy sound list (tested with the sound systems in runner/audio);
// with the new-audio option, existence and names come from the audio engine's assets, of which
// this game has none.
TEST_F(ResourceFamily, SoundRowsOfTheAudioEngineAnswerFromItsAssets) {
    g_GameOptions.newAudio = true;
    loader_test::Reports().clear();
    EXPECT_EQ(Call("sound_exists", nullptr, {0}), 0.0);
    for (const char* name : {"sound_get_name", "sound_name"})
        EXPECT_EQ(CallText(name, Reals({0})), "<undefined>") << name;
    EXPECT_TRUE(TakeMessages().empty());
    // Without a legacy sound the getters answer their defaults.
    EXPECT_EQ(Call("sound_get_kind", nullptr, {0}), -1.0);
    EXPECT_EQ(Call("sound_get_preload", nullptr, {0}), 0.0);
    g_GameOptions.newAudio = false;
}

TEST_F(ResourceFamily, AssetsAreFoundByNameInTheirOrder) {
    DataFileWriter w;
    w.AddObject(SpriteObject("shared", spriteBlock));
    w.AddObject(SpriteObject("obj_only", spriteBlock));
    w.AddScriptWithCode("scr_walk");
    StartGame(w, {});
    // A sprite, a path, a background and a time line named at run time.
    const int32_t sprite = Sprite_Add(new CSprite(), "shared");
    const int32_t path = Path_Add();
    const int32_t timeLine = TimeLine_Add();
    const int32_t background = Background_AddEmpty();

    struct Case {
        std::string name;
        double type;
        double index;
    };
    for (const Case& c : {Case{"shared", 0, 0}, Case{"obj_only", 0, 1}, Case{"spr_test", 1, 0},
                          Case{"__newpath" + std::to_string(path), 5, double(path)},
                          Case{"__newtimeline" + std::to_string(timeLine), 8, double(timeLine)},
                          Case{"__newbackground" + std::to_string(background), 4, double(background)},
                          Case{"scr_walk", 6, 0}, Case{"nothing_here", -1, -1}}) {
        EXPECT_EQ(Call("asset_get_type", nullptr, {Text(c.name.c_str())}), c.type) << c.name;
        EXPECT_EQ(Call("asset_get_index", nullptr, {Text(c.name.c_str())}), c.index) << c.name;
    }
    EXPECT_GT(sprite, 0);
    // A named constant answers when no resource has the name.
    Code_Constant_AddReal("LIVES", 3);
    EXPECT_EQ(Call("asset_get_index", nullptr, {Text("LIVES")}), 3);
    Code_Constant_FreeAll();
}

}  // namespace KW_LOCAL
}  // namespace
