// The editor's start: the window's limits and caption, the folder from nubiform.ini, the start
// values, the axis cross, and the file named on the command line.
#include "welkinor/controller/tests/EditorRun.h"

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <utility>

#include "core/GlobalTables.h"
#include "game/WindowProc.h"
#include "graphics/Model3D.h"
#include "storage/LoadSave.h"
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/link/CodeEntries.h"

namespace {
namespace KW_LOCAL {

using StartupTest = EditorRun;
namespace entry = app::entry;

// Answers whether a script of that name was called.
bool Called(const std::vector<std::string>& calls, const std::string& name) {
    return std::find(calls.begin(), calls.end(), name) != calls.end();
}

std::string ArgumentText(int argc, DynValue** args, int n) {
    return n < argc && args[n]->Kind() == VALUE_STRING ? DynValue_GetText(args[n]) : "<no text>";
}

TEST_F(StartupTest, WithoutArgumentTheStartingDomeIsTheFirstSnapshot) {
    ASSERT_TRUE(Start()) << Log();
    EXPECT_EQ(Var(ctl::num_undo_layers), 0) << "the snapshot waits for the first begin step";
    Frame();
    EXPECT_EQ(g_WindowState.caption, "untitled.welk");
    EXPECT_EQ(Text(ctl::modelname), "untitled.welk");
    EXPECT_EQ(Text(ctl::edit_mode), "paint");
    EXPECT_EQ(Var(ctl::num_undo_layers), 1);
    EXPECT_EQ(Var(ctl::num_redo_layers), 0);
    EXPECT_EQ(Var(ctl::ask_if_save), 1);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    EXPECT_EQ(g_WindowState.minWidth, 1024);
    EXPECT_EQ(g_WindowState.minHeight, 768);
    EXPECT_EQ(Text(ctl::directory), "");
    // The starting dome of model_init.
    EXPECT_EQ(Var(ctl::radius), 100);
    EXPECT_GT(Var(ctl::num_vertices), 0);
    EXPECT_GT(Var(ctl::num_triangles), 0);
}

TEST_F(StartupTest, EveryVariableGetsItsStartValue) {
    ASSERT_TRUE(Start()) << Log();
    const std::pair<const CompiledNameRef*, double> values[] = {
        {&ctl::cam_lx, 1},          {&ctl::cam_ly, 0},           {&ctl::cam_lz, 0},
        {&ctl::cam_fov, 70},        {&ctl::cam_pitch, 0},        {&ctl::cam_yaw, 0},
        {&ctl::cam_dist, 50},       {&ctl::cam_inside, 1},       {&ctl::mouse_x3d, 0},
        {&ctl::mouse_vertz3d, 0},   {&ctl::mouse_z3d_previous, 0}, {&ctl::display_edges, 1},
        {&ctl::display_faces, 1},   {&ctl::display_points, 1},   {&ctl::display_selection, 1},
        {&ctl::display_sketch, 1},  {&ctl::display_layers, 1},   {&ctl::display_axis, 1},
        {&ctl::mouse_still, 0},     {&ctl::timesinceclick, 20},  {&ctl::last_autosave, 0},
        {&ctl::window_w_prev, 1024}, {&ctl::window_h_prev, 768}, {&ctl::mouse_over_tools, 0},
        {&ctl::brush_radius, 15},   {&ctl::num_selected_vertices, 0}, {&ctl::num_copy_vertices, 0},
        {&ctl::num_copy_edges, 0},  {&ctl::num_copy_triangles, 0}, {&ctl::brush_color1, 16777215},
        {&ctl::brush_color2, 255},  {&ctl::brush_opacity1, 1},   {&ctl::brush_opacity2, 0.25},
        {&ctl::num_painted_v, 0},   {&ctl::gradient_starty, 0},  {&ctl::brush_group, 0},
        {&ctl::pipette_pressed, 0}, {&ctl::pipette_create, 0},   {&ctl::num_fill_v, 0},
        {&ctl::move_start_mouse_z, 0}, {&ctl::collapsed_edge_held_vertex, -1}, {&ctl::brushmoved, 0},
        {&ctl::shiftcontrol, 0},    {&ctl::tool_used, 0},        {&ctl::select_menu, -1},
        {&ctl::sector_list, -1},    {&ctl::num_sketchlines, 0},  {&ctl::current_layer, 0},
    };
    for (const auto& [variable, value] : values) EXPECT_EQ(Var(*variable), value) << variable->name;
    EXPECT_EQ(Var(ctl::selected_vertex, 0), -1);
    EXPECT_EQ(Var(ctl::move_start_vert_x, 0), 0);
    EXPECT_EQ(Var(ctl::move_start_vert_z, 0), 100);
    for (int layer = 0; layer <= 5; ++layer) EXPECT_EQ(Var(ctl::layer_vertices, layer), 0) << layer;
}

TEST_F(StartupTest, DirectoryComesFromNubiformIni) {
    const struct {
        const char* ini;
        const char* directory;
    } cases[] = {
        {"[General]\r\ndirectory=\"/home/someone/skies/\"\r\n", "/home/someone/skies/"},
        {"[General]\r\nfolder=\"/x/\"\r\n", ""},
        {"[Other]\r\ndirectory=\"/x/\"\r\n", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        if (c.ini) {
            ::mkdir(Path("data").c_str(), 0700);
            ::mkdir(SaveArea().c_str(), 0700);
            WriteWholeFile(SaveArea() + "/nubiform.ini", c.ini);
        }
        ASSERT_TRUE(Start()) << Log();
        EXPECT_EQ(Text(ctl::directory), c.directory);
        TearDown();
        SetUp();
    }
}

// The axis model's line lists: per colour, the vertices in order.
std::map<int32_t, std::vector<std::array<float, 3>>> AxisLines(double model) {
    std::map<int32_t, std::vector<std::array<float, 3>>> lines;
    const Model3D* m = Model_Get(static_cast<int64_t>(model));
    if (!m) return lines;
    for (const ModelCommand& c : m->commands) {
        if (c.kind != MC_VERTEX_COLOUR) continue;
        EXPECT_EQ(c.value[4].f, 1.0f);
        lines[c.value[3].i].push_back({c.value[0].f, c.value[1].f, c.value[2].f});
    }
    return lines;
}

TEST_F(StartupTest, AxisCrossHasThreeCirclesAndThreeAxisLines) {
    ASSERT_TRUE(Start()) << Log();
    const Model3D* model = Model_Get(static_cast<int64_t>(Var(ctl::axismodel)));
    ASSERT_NE(model, nullptr);
    int cones = 0, lineLists = 0;
    for (const ModelCommand& c : model->commands) {
        if (c.kind != MC_PRIMITIVE_BEGIN) continue;
        const double kind = ModelCommand_IsInteger(c.kind, 1) ? c.value[0].i : c.value[0].f;
        ++(kind == 2 ? lineLists : cones);
    }
    EXPECT_EQ(lineLists, 3);
    EXPECT_GE(cones, 3);
    // Each cone lies between 120 and 130 along its own axis, 2 to either side.
    const std::pair<int32_t, int> coneAxes[] = {{65280, 2}, {255, 0}, {16711680, 1}};
    for (const auto& [colour, along] : coneAxes) {
        int points = 0;
        for (const ModelCommand& c : model->commands) {
            if (c.kind != MC_VERTEX_NORMAL_TEXTURE_COLOUR || c.value[8].i != colour) continue;
            ++points;
            EXPECT_GE(std::fabs(c.value[along].f), 120 - 1e-3) << colour;
            EXPECT_LE(std::fabs(c.value[along].f), 130 + 1e-3) << colour;
            for (int k = 0; k < 3; ++k) {
                if (k == along) continue;
                EXPECT_LE(std::fabs(c.value[k].f), 2 + 1e-3) << colour;
            }
        }
        EXPECT_GT(points, 0) << colour;
    }
    const auto lines = AxisLines(Var(ctl::axismodel));
    const struct {
        int32_t colour;
        int u, v;  // the circle's plane: the axes its points run along
        std::array<float, 3> from, to;
    } axes[] = {
        {65280, 0, 1, {0, 0, 120}, {0, 0, -1200}},
        {255, 1, 2, {120, 0, 0}, {-120, 0, 0}},
        {16711680, 0, 2, {0, 120, 0}, {0, -120, 0}},
    };
    for (const auto& axis : axes) {
        SCOPED_TRACE(axis.colour);
        const auto found = lines.find(axis.colour);
        ASSERT_NE(found, lines.end());
        const std::vector<std::array<float, 3>>& points = found->second;
        // 73 segments of two points, then the axis line.
        ASSERT_EQ(points.size(), 73u * 2 + 2);
        for (size_t s = 0; s < 73; ++s) {
            for (size_t end = 0; end < 2; ++end) {
                const float a = static_cast<float>(5 * (s + end));
                const std::array<float, 3>& p = points[2 * s + end];
                EXPECT_FLOAT_EQ(p[axis.u], Math_LengthDirX(100, a)) << s;
                EXPECT_FLOAT_EQ(p[axis.v], Math_LengthDirY(100, a)) << s;
                EXPECT_EQ(p[3 - axis.u - axis.v], 0) << s;
            }
        }
        // The last segment runs from 360 to 365 degrees, over the first again.
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(points[144][k], points[0][k], 1e-3);
            EXPECT_NEAR(points[145][k], points[1][k], 1e-3);
        }
        EXPECT_EQ(points[146], axis.from);
        EXPECT_EQ(points[147], axis.to);
    }
}

// What a parameter of the command line opens: nothing, unless it is longer than a character,
// does not name the program and ends in exactly ".welk" or ".sky"; from any folder.
TEST_F(StartupTest, CommandLineFileIsTakenByItsExactExtension) {
    const struct {
        std::string parameter;
        const char* opened;  // the script called with it, or null
    } cases[] = {
        {"/tmp/somewhere/dawn.welk", "load_sky"},
        {"dawn.welk", "load_sky"},
        {"/tmp/somewhere/dusk.sky", "spyro_sky_get_type"},
        {"/tmp/somewhere/DAWN.WELK", nullptr},
        {"/tmp/somewhere/dusk.Sky", nullptr},
        {"/tmp/somewhere/notes.txt", nullptr},
        {"/tmp/welkinor.exe.welk", nullptr},
        {"x", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        std::vector<std::string> given;
        for (int32_t e : {entry::load_sky, entry::spyro_sky_get_type}) {
            StandInFor(e, [&given](CInstance*, int argc, DynValue** args, DynValue* result) {
                given.push_back(ArgumentText(argc, args, 0));
                DynValue_SetReal(result, 0);
            });
        }
        ASSERT_TRUE(Start({c.parameter})) << Log();
        Frame();
        const std::vector<std::string> calls = TakeCalls();
        for (const char* script : {"load_sky", "spyro_sky_get_type", "load_spyro1_sky", "load_spyro2_sky"}) {
            EXPECT_EQ(Called(calls, script), c.opened && std::string(c.opened) == script) << script;
        }
        if (c.opened) {
            EXPECT_EQ(given, std::vector<std::string>{c.parameter});
        }
        TearDown();
        SetUp();
    }
}

// The file opens in the first begin step, after every instance's create event (so the
// palette's own create event cannot reset what the file loads), and before the first snapshot.
TEST_F(StartupTest, ProjectOpensInTheFirstBeginStepAndNamesTheWindow) {
    std::vector<double> snapshotsWhenLoaded;
    StandInFor(entry::load_sky, [&](CInstance* self, int, DynValue**, DynValue* result) {
        snapshotsWhenLoaded.push_back(app::Get(self, ctl::num_undo_layers));
        DynValue_SetReal(result, 1);
    });
    ASSERT_TRUE(Start({Path("skies/dawn.welk")})) << Log();
    EXPECT_TRUE(snapshotsWhenLoaded.empty());
    Frame();
    EXPECT_EQ(snapshotsWhenLoaded, std::vector<double>{0});
    EXPECT_EQ(Text(ctl::modelname), "dawn.welk");
    EXPECT_EQ(g_WindowState.caption, "dawn.welk");
    EXPECT_EQ(Text(ctl::directory), "") << "the command line's file does not move the folder";
    EXPECT_EQ(Var(ctl::num_undo_layers), 1);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    Frame(3);
    EXPECT_EQ(snapshotsWhenLoaded.size(), 1u) << "the file opens once";
}

TEST_F(StartupTest, ProjectThatLoadSkyRefusesLeavesTheStartingDomeUntitled) {
    StandInFor(entry::load_sky, [](CInstance*, int, DynValue**, DynValue* result) { DynValue_SetReal(result, 0); });
    ASSERT_TRUE(Start({Path("broken.welk")})) << Log();
    const double vertices = Var(ctl::num_vertices);
    Frame();
    EXPECT_EQ(Text(ctl::modelname), "untitled.welk");
    EXPECT_EQ(g_WindowState.caption, "untitled.welk");
    EXPECT_EQ(Var(ctl::num_vertices), vertices);
    EXPECT_EQ(Var(ctl::num_undo_layers), 1);
}

TEST_F(StartupTest, SkyOfNoKnownKindIsRefusedWithoutSnapshot) {
    StandInFor(entry::spyro_sky_get_type,
               [](CInstance*, int, DynValue**, DynValue* result) { DynValue_SetReal(result, 0); });
    ASSERT_TRUE(Start({Path("odd.sky")}, "ok\n")) << Log();
    Frame(2);
    EXPECT_NE(Transcript().find("message\t"), std::string::npos);
    EXPECT_NE(Transcript().find("\tInvalid sky file\t"), std::string::npos) << Transcript();
    EXPECT_EQ(Var(ctl::num_undo_layers), 0);
    EXPECT_EQ(Var(ctl::ask_if_save), 0);
    EXPECT_EQ(app::Var(Controller(), ctl::undo_worthy)->Kind(), VALUE_UNSET) << "never assigned";
    EXPECT_EQ(Text(ctl::modelname), "untitled.welk");
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_FALSE(Called(calls, "load_spyro1_sky"));
    EXPECT_FALSE(Called(calls, "load_spyro2_sky"));
}

// With the real scripts: a ".sky" file that the type test takes for a Spyro 2/3 sky (a sound
// header whose sectors all lie past the file's end) but that the import refuses. The import's
// "Invalid sky file" ends the start-up as the type test's does: the starting dome stays, with no
// snapshot, so closing the untouched dome asks nothing.
TEST_F(StartupTest, SkyThatTheImportRefusesLeavesNothingToSave) {
    std::string file = {1, 0, 0, 0, 10, 20, 30, 0, 10, 0, 0, 0};
    for (int s = 0; s < 10; ++s) file += std::string{static_cast<char>(0xE8), 3, 0, 0};  // offset 1000
    WriteWholeFile(Path("odd.sky"), file);
    ASSERT_TRUE(Start({Path("odd.sky")}, "ok\n")) << Log();
    const double vertices = Var(ctl::num_vertices);
    Frame(2);
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_TRUE(Called(calls, "load_spyro2_sky"));
    EXPECT_NE(Transcript().find("\tInvalid sky file\t"), std::string::npos) << Transcript();
    EXPECT_EQ(Var(ctl::num_vertices), vertices);
    EXPECT_EQ(Var(ctl::num_undo_layers), 0);
    EXPECT_EQ(Var(ctl::ask_if_save), 0);
    EXPECT_EQ(app::Var(Controller(), ctl::undo_worthy)->Kind(), VALUE_UNSET) << "never assigned";
    Close();
    EXPECT_EQ(Transcript().find("question\t"), std::string::npos) << Transcript();
}

// A Spyro loader fills vertices and triangles only; the start-up links the triangles and builds
// one edge per side.
TEST_F(StartupTest, SpyroSkyIsImportedIntoTheDefaultLayerWithLinksAndEdges) {
    for (const double kind : {1.0, 2.0}) {
        SCOPED_TRACE(kind);
        StandInFor(entry::spyro_sky_get_type,
                   [kind](CInstance*, int, DynValue**, DynValue* result) { DynValue_SetReal(result, kind); });
        // Two triangles sharing the side 1-2 (given in opposite directions) and a third one
        // apart: 3 + 3 - 1 + 3 sides.
        const EditorRun::StandIn loader = [](CInstance* self, int, DynValue**, DynValue* result) {
            using namespace app;
            const double corners[3][3] = {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}};
            for (int v = 0; v < 7; ++v) {
                Set(self, ctl::vertex_x, v, 100);
                Set(self, ctl::vertex_layer, v, 0);
            }
            for (int t = 0; t < 3; ++t)
                for (int k = 0; k < 3; ++k) Set2(self, ctl::triangle_v, t, k, corners[t][k]);
            Set(self, ctl::num_vertices, 7);
            Set(self, ctl::num_triangles, 3);
            Set(self, ctl::num_edges, 0);
            Set(self, ctl::num_relevant_vertices, 0);
            Set(self, ctl::current_layer, 3);
            Set(self, ctl::num_selected_vertices, 2);
            DynValue_SetReal(result, 1);  // the sky was imported
        };
        StandInFor(kind == 1 ? entry::load_spyro1_sky : entry::load_spyro2_sky, loader);
        ASSERT_TRUE(Start({Path("sky.sky")})) << Log();
        Frame();
        EXPECT_EQ(Var(ctl::current_layer), 0);
        EXPECT_EQ(Var(ctl::num_selected_vertices), 0);
        EXPECT_EQ(Var(ctl::num_edges), 8);
        CInstance* c = Controller();
        // Side 1 of triangle 0 (1-2) and side 0 of triangle 1 (2-1) link both ways.
        EXPECT_EQ(app::Get2(c, ctl::triangle_n, 0, 1), 1);
        EXPECT_EQ(app::Get2(c, ctl::triangle_n, 1, 0), 0);
        for (const auto& [t, k] : std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}})
            EXPECT_EQ(app::Get2(c, ctl::triangle_n, t, k), -1) << t << "," << k;
        EXPECT_EQ(Text(ctl::modelname), "untitled.welk");
        EXPECT_EQ(Var(ctl::num_undo_layers), 1);
        TearDown();
        SetUp();
    }
}

// With the real scripts: a project saved with its palette opens with that palette, after the
// palette's own create event has run, from a folder outside the save and program folders. The
// marked cells are neither brush's: the picker's load from the left brush's cell passes that
// cell through whole-number hue, saturation and value.
TEST_F(StartupTest, ProjectFromTheCommandLineKeepsItsPalette) {
    const std::pair<int32_t, double> marked[] = {{5, 1234567}, {39, 65280}};
    ASSERT_TRUE(Start()) << Log();
    Frame();
    for (const auto& [cell, colour] : marked) {
        const DynValue marker = DynValue_Real(colour);
        Compiled_SetTargetVar(app::obj::oPalette, widget::color, &marker, cell);
    }
    {
        // Saved where the user picked it in the save dialog.
        LoadSave_MarkPickedForSave(Path("dawn.welk").c_str());
        CompiledLocal call;
        app::TextLocal name(Path("dawn.welk").c_str());
        app::CallEntryValues(entry::save_sky, Controller(), Controller(), &call, &name);
    }
    const std::string saved = ReadWholeFile(Path("dawn.welk"));
    ASSERT_FALSE(saved.empty()) << Log() << Transcript();
    TearDown();
    SetUp();
    WriteWholeFile(Path("dawn.welk"), saved);
    ASSERT_TRUE(Start({Path("dawn.welk")})) << Log();
    Frame();
    EXPECT_EQ(Text(ctl::modelname), "dawn.welk") << Log() << Transcript();
    for (const auto& [cell, colour] : marked) {
        CompiledLocal held;
        Compiled_GetTargetVar(app::obj::oPalette, widget::color, &held, cell);
        EXPECT_EQ(app::NumberOf(&held), colour) << "cell " << cell;
    }
}

}  // namespace KW_LOCAL
}  // namespace
