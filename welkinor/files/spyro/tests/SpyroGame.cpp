/*
 * Assembles the game the Spyro tests run in and gives them the means to drive it. SetUp opens the
 * file world, registers the built-ins, starts the editing game and only then clears the records
 * and installs the test's dialogs. A test then typically writes a file, runs a script through
 * RunText and reads back the mesh, the background and the recorded calls. The records and the
 * background live outside the fixture object, so they carry over between tests unless SetUp resets
 * them.
 */
#include "welkinor/files/spyro/tests/SpyroGame.h"

#include <cstdio>

#include "core/Code.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "game/Input.h"
#include "interaction/Families.h"
#include "storage/DSFunctions.h"
#include "storage/FileFunctions.h"
#include "storage/MathFunctions.h"
#include "welkinor/files/spyro/tests/SpyroTestLink.h"
#include "welkinor/mesh/tests/TestGameLink.h"

namespace {
namespace KW_LOCAL {

// tool_pos_lock as the code table reaches it: records who anchored itself, and how.
DynValue* RecordAnchor(CInstance* self, CInstance*, DynValue* result, int argc, DynValue** args) {
    char line[96];
    // A -1 stands for a missing instance or argument, so a wrong call still leaves a readable
    // line.
    std::snprintf(line, sizeof(line), "%d %g %g", self ? self->m_ID : -1, argc > 0 ? DynValue_ToReal(args[0]) : -1,
                  argc > 1 ? DynValue_ToReal(args[1]) : -1);
    SpyroTest::AnchorCalls().push_back(line);
    return result;
}

// RunText calls a script by its function pointer and does not look here; this table is for calls
// that go through the link.
const CompiledCodeEntry kCode[] = {
    Compiled_Script("ksc_Script_tool_pos_lock", RecordAnchor),
    Compiled_Script("ksc_Script_spyro_sky_get_type", ksc_Script_spyro_sky_get_type),
    Compiled_Script("ksc_Script_load_spyro1_sky", ksc_Script_load_spyro1_sky),
    Compiled_Script("ksc_Script_load_spyro2_sky", ksc_Script_load_spyro2_sky),
};

CompiledLinkInfo* Link(CompiledLinkInfo* info) {
    return SpyroTestLink_Fill(info, kCode, static_cast<int32_t>(std::size(kCode)));
}

// A stand-in built-in: records its name and numeric arguments.
template <const char* Name>
void Record(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // The name is a template argument because a handler is a plain function pointer and cannot
    // carry captured state.
    std::string line = Name;
    for (int i = 0; i < argc; ++i) {
        char number[32];
        // %g keeps six significant digits: 16777215 is recorded as 1.67772e+07, so large colours
        // that differ only in later digits look alike.
        std::snprintf(number, sizeof(number), " %g", DynValue_ToReal(&args[i]));
        line += number;
    }
    SpyroTest::Drawn().push_back(line);
    DynValue_SetReal(result, 0);
}
// Named arrays are needed since a string literal cannot be a template argument.
constexpr char kDrawSetColour[] = "draw_set_colour";
constexpr char kDrawRectangle[] = "draw_rectangle";
constexpr char kDrawSpriteExt[] = "draw_sprite_ext";
constexpr char kDrawSelf[] = "draw_self";
constexpr char kModelBegin[] = "d3d_model_primitive_begin";
constexpr char kModelEnd[] = "d3d_model_primitive_end";
constexpr char kModelVertex[] = "d3d_model_vertex_colour";

// d3d_model_create: records the call and answers model 7.
void CreateModel(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    SpyroTest::Drawn().push_back("d3d_model_create");
    DynValue_SetReal(result, 7);
}

// RegisterBuiltins runs before each test, so the lookup keeps a name from being added twice. A
// name that is already registered keeps its handler.
void AddIfMissing(const char* name, BuiltinHandler handler, int argc) {
    int found = -1;
    if (!Code_Function_Find(name, &found)) Function_Add(name, handler, argc, 0);
}

void RegisterBuiltins() {
    TestGame_RegisterBuiltins();
    int found = -1;
    // One name answers for the whole group: if file_exists is known, the file functions are not
    // initialised again.
    if (!Code_Function_Find("file_exists", &found)) InitFileFunctions();
    if (!Code_Function_Find("get_open_filename_ext", &found)) InitInteractionFunctions();
    AddIfMissing("draw_set_colour", Record<kDrawSetColour>, 1);
    AddIfMissing("draw_rectangle", Record<kDrawRectangle>, 5);
    AddIfMissing("draw_sprite_ext", Record<kDrawSpriteExt>, 9);
    AddIfMissing("draw_self", Record<kDrawSelf>, 0);
    AddIfMissing("d3d_model_create", CreateModel, 0);
    AddIfMissing("d3d_model_primitive_begin", Record<kModelBegin>, 2);
    AddIfMissing("d3d_model_primitive_end", Record<kModelEnd>, 1);
    AddIfMissing("d3d_model_vertex_colour", Record<kModelVertex>, 6);
    TestGame_AddBackgroundColour();
    if (Variable_BuiltIn_Find("x") < 0) Variable_BuiltIn_RegisterInstance();
}

}  // namespace KW_LOCAL
}  // namespace

std::vector<std::string>& SpyroTest::Drawn() {
    // Static because the recording handlers have no fixture to reach; they append to this one
    // vector.
    static std::vector<std::string> calls;
    return calls;
}

std::vector<std::string>& SpyroTest::AnchorCalls() {
    static std::vector<std::string> calls;
    return calls;
}

CompiledLinkProvider SpyroTest::GameLink() const { return KW_LOCAL::Link; }
const std::vector<CompiledNameRef*>& SpyroTest::GameVariableRefs() const { return SpyroTestLink_VariableRefs(); }

void SpyroTest::SetUp() {
    m_Files.Open();
    KW_LOCAL::RegisterBuiltins();
    EditTest::SetUp();
    // Cleared after the base set-up, so calls made during it do not count as the test's own.
    Drawn().clear();
    AnchorCalls().clear();
    TestGame_BackgroundColour() = 0;
    auto dialogs = std::make_unique<SpyroTestDialogs>();
    // Taken before the move hands ownership to Dialogs_Set. The pointer is only borrowed and must
    // not be used once TearDown has called Dialogs_Set(nullptr).
    m_Dialogs = dialogs.get();
    Dialogs_Set(std::move(dialogs));
    // A fixed position keeps the real mouse out of the tests.
    g_InputHooks.getCursorPos = [](int32_t* x, int32_t* y) { *x = *y = 0; };
    ReleaseAll();
    // What the controller's create event leaves (with an empty mesh).
    ClearModel();
    Set(spyro::sector_list, -1);
    Set(spyro::mouse_over_tools, 0);
    SetText(spyro::directory, "");
}

void SpyroTest::TearDown() {
    Dialogs_Set(nullptr);
    g_InputHooks.getCursorPos = nullptr;
    ReleaseAll();
    EditTest::TearDown();
    // Checked after the base tear-down, so errors raised there count too, and before Close ends
    // the file world.
    EXPECT_EQ(m_Files.Errors(), std::vector<std::string>{});
    m_Files.Close();
}

std::string SpyroTest::PutFile(const std::string& name, const SpyroFileBytes& bytes) {
    SpyroSky_Write(m_Files.m_Save + "/" + name, bytes);
    return name;
}

std::string SpyroTest::PutOutside(const std::string& name, const SpyroFileBytes& bytes) {
    const std::string path = m_Files.m_Other + "/" + name;
    SpyroSky_Write(path, bytes);
    return path;
}

double SpyroTest::RunText(CompiledScriptFunction script, const std::string& text) {
    CompiledLocal argument, result;
    DynValue_SetString(&argument, text.c_str());
    DynValue* argv[] = {&argument};
    script(m_Self, m_Self, &result, 1, argv);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    // A result that is not a number fails the test here, and NAN equals nothing, so the caller's
    // own comparison fails as well.
    return result.Kind() == VALUE_REAL ? result.real : NAN;
}

void SpyroTest::ExpectMeshOf(const SpyroReferenceMesh& expected) {
    const SkyMeshState m = State();
    EXPECT_EQ(Background(), expected.background);
    // The ASSERTs on the counts leave this helper before a loop could index past the shorter mesh.
    // They do not end the calling test.
    ASSERT_EQ(m.V(), expected.positions.size());
    for (size_t v = 0; v < m.V(); ++v) {
        // Compared exactly, without tolerance, so the reference has to do the same arithmetic in
        // the same order as the script.
        EXPECT_EQ((std::array<double, 3>{m.vx[v], m.vy[v], m.vz[v]}), expected.positions[v]) << v;
    }
    EXPECT_EQ(m.color, expected.colours);
    ASSERT_EQ(m.F(), expected.triangles.size());
    for (size_t t = 0; t < m.F(); ++t) {
        const std::array<int, 3>& c = expected.triangles[t];
        EXPECT_EQ(m.corners[t], (std::array<double, 3>{double(c[0]), double(c[1]), double(c[2])})) << t;
    }
}

double SpyroTest::Background() { return TestGame_BackgroundColour(); }
void SpyroTest::SetBackground(double colour) { TestGame_BackgroundColour() = colour; }

std::string SpyroTest::Text(const CompiledNameRef& variable) {
    const DynValue* value = app::Var(m_Self, variable);
    // Another kind of value gives a marker text, which fails a comparison visibly and avoids
    // building a string from null.
    const char* text = value->Kind() == VALUE_STRING ? DynValue_GetText(value) : nullptr;
    return text ? text : "<not a text>";
}

void SpyroTest::SetText(const CompiledNameRef& variable, const std::string& text) {
    DynValue_SetString(app::Var(m_Self, variable), text.c_str());
}

void SpyroTest::PressLeft(double x, double y) {
    SetMouse(x, y);
    // The event takes whole pixels, so 10.7 becomes 10, while SetMouse gets the unrounded
    // position. IO_StartFrame comes last so that the new frame sees the press.
    IO_OnMouseDown(1, static_cast<int32_t>(x), static_cast<int32_t>(y));
    IO_StartFrame();
}

void SpyroTest::ReleaseAll() {
    IO_Clear();
    IO_StartFrame();
}
