// The Spyro import buttons: their create events, the click in the pre-draw event (the dialog,
// the import, the rebuilt edges and links, the snapshot) and the drawing. The buttons' events
// are called directly, as the runner calls them; the toolbar's pointer gate is the controller's
// mouse_over_tools, set by the test.
#include <filesystem>

#include "game/Input.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/files/spyro/SpyroImport.h"
#include "welkinor/files/spyro/tests/SpyroGame.h"

namespace {
namespace KW_LOCAL {

using Event = void (*)(CInstance*, CInstance*);

// SetUp gives the tests a known start: one button at (200, 8), the gate open, one snapshot in the
// history and layer 4. A test then puts the dialog's answer in m_Dialogs, runs a button event
// directly and compares mesh, folder, messages and counters with that start. Once an import has
// succeeded the start is gone, so ExpectUnchanged fits only refused or cancelled ones.
class SpyroImportButton : public SpyroTest {
protected:
    void SetUp() override {
        SpyroTest::SetUp();
        m_Button = AddInstance(app::obj::oSpyroImport);
        m_Button->SetPosition(200, 8);
        Set(spyro::mouse_over_tools, 1);
        // The test files lie in other folders, so a changed value here shows that an import moved
        // the folder.
        SetText(spyro::directory, "/start/");
        // A sky with one snapshot in its history, the current layer elsewhere.
        StartingDome();
        // The dome has to stand before the snapshot is taken, because this is the state that the
        // undo in the click test must bring back.
        Record();
        // The rebuild after an import selects layer 0 in the last test, so starting from 4 tells a
        // reset layer from a kept one.
        Set(ctl::current_layer, 4);
        m_Before = Mesh();
    }

    // Presses the left button over the button and runs its pre-draw event.
    void Click(Event preDraw, CInstance* button = nullptr) {
        button = button ? button : m_Button;
        // Ten units in from the corner lies within the button, which reacts over 32 units each
        // way. For m_Button the press lands at (210, 18).
        PressLeft(button->m_X + 10, button->m_Y + 10);
        preDraw(button, button);
    }

    // A Spyro 1 sky of one triangle, in the folder outside the save and bundle areas.
    std::string OneTriangleSky() {
        Spyro1Sky sky;
        Spyro1Sector s;
        s.vertices = {{0, 0, 500}, {0, 100, 500}, {100, 0, 500}};
        s.colours = {{1, 2, 3, 0}};
        s.polygons = {{{0, 1, 2}, {0, 0, 0}}};
        // Sectors 1 to 9 stay empty, so the imported mesh comes from sector 0 alone: three
        // vertices and one triangle.
        sky.sectors.assign(10, Spyro1Sector{});
        sky.sectors[0] = s;
        return PutOutside("one.sky", SpyroSky_Bytes(sky));
    }

    // The 1 and the 4 are the values SetUp left. Since a refusal keeps them, a loop can run
    // several refusals in a row without building the sky again.
    void ExpectUnchanged() {
        EXPECT_EQ(Mesh(), m_Before);
        EXPECT_EQ(SpyroTest::Get(ctl::num_undo_layers), 1);
        EXPECT_EQ(SpyroTest::Get(ctl::current_layer), 4);
    }

    CInstance* m_Button = nullptr;
    SkyMeshState m_Before;
};

TEST_F(SpyroImportButton, CreateEventsSetTheTooltipStopTheFrameAndAnchorTopLeft) {
    struct Case {
        int32_t object;
        Event create;
        const char* description;
    };
    const Case cases[] = {
        {app::obj::oSpyroImport, ksc_Object_oSpyroImport_Create_0, "Import Spyro sky"},
        {app::obj::oSpyroImport1, ksc_Object_oSpyroImport1_Create_0, "Import Spyro 1 sky"},
        {app::obj::oSpyroImport2, ksc_Object_oSpyroImport2_Create_0, "Import Spyro 2 or 3 sky"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The record of anchor calls outlives a pass, so it is emptied for the comparison below to
        // see only this button's call.
        AnchorCalls().clear();
        CInstance* button = AddInstance(c.object);
        // Starting from 1 makes the 0 expected below the work of the create event and not a
        // default.
        button->m_ImageSpeed = 1;
        c.create(button, button);
        const DynValue* description = app::Var(button, spyro::description);
        ASSERT_EQ(description->Kind(), VALUE_STRING);
        EXPECT_STREQ(DynValue_GetText(description), c.description);
        EXPECT_EQ(button->m_ImageSpeed, 0);
        EXPECT_EQ(AnchorCalls(), std::vector<std::string>{std::to_string(button->m_ID) + " 0 0"});
    }
}

TEST_F(SpyroImportButton, AClickImportsTheChosenSkyCompletesItAndTakesOneSnapshot) {
    const std::string path = OneTriangleSky();
    m_Dialogs->answer = path;
    Click(ksc_Object_oSpyroImport_Draw_76);
    // This has to be an ASSERT, because the next lines index opened[0].
    ASSERT_EQ(m_Dialogs->opened.size(), 1u);
    EXPECT_EQ(m_Dialogs->opened[0].filter, "Spyro sky(.sky)|*.sky");
    EXPECT_EQ(m_Dialogs->opened[0].defaultName, "sky.sky");
    EXPECT_EQ(m_Dialogs->opened[0].folder, "/start/");
    EXPECT_EQ(m_Dialogs->opened[0].title, "Load Spyro sky from file. (Sky.sky)");
    // The remembered folder is the chosen file's own, with the closing slash kept.
    EXPECT_EQ(Text(spyro::directory), m_Files.m_Other + "/");

    const SkyMeshState m = Mesh();
    EXPECT_EQ(m.V(), 3u);
    EXPECT_EQ(m.corners, (std::vector<std::array<double, 3>>{{0, 1, 2}}));
    // The rebuilt edges are the three sides of the triangle, in corner order. None is shared, so
    // its links below are all -1, the mark for no neighbour.
    EXPECT_EQ(m.edges, (std::vector<std::array<double, 2>>{{0, 1}, {1, 2}, {2, 0}}));
    EXPECT_EQ(m.links, (std::vector<std::array<double, 3>>{{-1, -1, -1}}));
    EXPECT_EQ(SpyroTest::Get(ctl::current_layer), SpyroTest::Get(ctl::default_layer));
    EXPECT_EQ(SpyroTest::Get(ctl::num_selected_vertices), 0);
    // One snapshot from SetUp and one from the import. A second snapshot taken during the click
    // would give 3, and the single undo below would no longer be enough.
    EXPECT_EQ(SpyroTest::Get(ctl::num_undo_layers), 2);
    EXPECT_EQ(SpyroTest::Get(ctl::num_redo_layers), 0);
    EXPECT_EQ(SpyroTest::Get(ctl::undo_worthy), 0);
    EXPECT_EQ(SpyroTest::Get(ctl::ask_if_save), 1);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{});

    // One undo goes back to the sky before the import.
    Run(ksc_Script_undo);
    EXPECT_EQ(Mesh(), m_Before);
}

TEST_F(SpyroImportButton, ARefusedFileMovesOnlyTheFolderAndACancelNothing) {
    struct Case {
        const char* what;
        SpyroFileBytes file;
    };
    Spyro1Sky bad;
    bad.sectors.assign(10, Spyro1Sector{});
    bad.sectors[0].vertices = {{1, 1, 1}};
    bad.sectors[0].colours = {{1, 1, 1, 0}};
    // The sector has one vertex, so 0 is its only sound index and the third corner, 1, is the
    // first one beyond it.
    bad.sectors[0].polygons = {{{0, 0, 1}, {0, 0, 0}}};
    SpyroFileBytes notSky = SpyroSky_Bytes(bad);
    // Overwriting the first word makes the variant test turn the file away before an import reads
    // it. The other case keeps its header and gets as far as the import's own checks.
    SpyroPoke32(&notSky, 0, 0);
    const Case cases[] = {
        {"refused by the variant test", notSky},
        {"refused by the import (a vertex index beyond the sector)", SpyroSky_Bytes(bad)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownMessages().clear();
        // A refused file still moves the folder, so without this reset the second pass would start
        // with the folder already where it is expected.
        SetText(spyro::directory, "/start/");
        m_Dialogs->answer = PutOutside("bad.sky", c.file);
        Click(ksc_Object_oSpyroImport_Draw_76);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Invalid sky file"});
        EXPECT_EQ(Text(spyro::directory), m_Files.m_Other + "/");
        ExpectUnchanged();
    }
    SCOPED_TRACE("cancelled, and a chosen file that does not exist");
    // The file gone.sky is never written. Its folder differs from /start/, so the unchanged folder
    // below shows that the name alone is not enough to move it, and no message is shown either.
    for (const std::string& answer : {std::string(), m_Files.m_Other + "/gone.sky"}) {
        ShownMessages().clear();
        SetText(spyro::directory, "/start/");
        m_Dialogs->answer = answer;
        Click(ksc_Object_oSpyroImport_Draw_76);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{});
        EXPECT_EQ(Text(spyro::directory), "/start/");
        ExpectUnchanged();
    }
}

TEST_F(SpyroImportButton, OnlyALeftPressOverTheButtonWithTheGateOpenActs) {
    m_Dialogs->answer = "";
    struct Case {
        const char* what;
        double x, y, gate;
        bool pressThisStep;
        bool asks;
    };
    // The button stands at (200, 8) and both corners count as inside, so x = 232 still acts and
    // 233 is the first column that does not. A gate of 0.9 is closed, although it is not zero.
    const Case cases[] = {
        {"inside", 210, 20, 1, true, true},
        {"on the far corner", 232, 40, 1, true, true},
        {"on the near corner", 200, 8, 1, true, true},
        {"just outside", 233, 20, 1, true, false},
        {"gate closed", 210, 20, 0, true, false},
        {"gate 0.9", 210, 20, 0.9, true, false},
        {"held from an earlier step", 210, 20, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Dialogs->opened.clear();
        Set(spyro::mouse_over_tools, c.gate);
        PressLeft(c.x, c.y);
        // Starting another step with the button still down turns the press into a hold, which must
        // not open the dialog.
        if (!c.pressThisStep) IO_StartFrame();
        ksc_Object_oSpyroImport_Draw_76(m_Button, m_Button);
        EXPECT_EQ(m_Dialogs->opened.size(), c.asks ? 1u : 0u);
        // Without the release, the button would still be down when the next case presses it.
        ReleaseAll();
    }
}

TEST_F(SpyroImportButton, SingleGameButtonsKeepTheFolderAndTheLayer) {
    Spyro2Sky sky2;
    sky2.sectors.resize(10);
    sky2.sectors[0].vertices = {{0, 0, 500}, {0, 100, 500}, {100, 0, 500}};
    sky2.sectors[0].colours = {{1, 2, 3, 0}};
    sky2.sectors[0].polygons = {{0, 1, 2, 0, 0, 0, {}}};
    struct Case {
        int32_t object;
        Event preDraw;
        std::string file;
        const char* filter;
        const char* caption;
    };
    const Case cases[] = {
        {app::obj::oSpyroImport1, ksc_Object_oSpyroImport1_Draw_76, OneTriangleSky(), "Spyro 1 sky(.sky)|*.sky",
         "Load Spyro 1 sky from file. (Sky.sky)"},
        {app::obj::oSpyroImport2, ksc_Object_oSpyroImport2_Draw_76, PutOutside("two.sky", SpyroSky_Bytes(sky2)),
         "Spyro 2 or 3 sky(.sky)|*.sky", "Load Spyro 2 or 3 sky from file. (Sky.sky)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        m_Dialogs->opened.clear();
        // The file is removed so that the text read below was written by this pass and not by the
        // one before.
        std::filesystem::remove(m_Files.m_Save + "/nubiform.ini");
        CInstance* button = AddInstance(c.object);
        button->SetPosition(40, 8);
        m_Dialogs->answer = c.file;
        // The imports add up over the loop, so the count is read afresh: it goes from 1 to 2, then
        // from 2 to 3.
        const double undoLayers = SpyroTest::Get(ctl::num_undo_layers);
        Click(c.preDraw, button);
        ASSERT_EQ(m_Dialogs->opened.size(), 1u);
        EXPECT_EQ(m_Dialogs->opened[0].filter, c.filter);
        EXPECT_EQ(m_Dialogs->opened[0].defaultName, "sky.sky");
        EXPECT_EQ(m_Dialogs->opened[0].title, c.caption);
        EXPECT_EQ(m_Files.ReadDisk(m_Files.m_Save + "/nubiform.ini"), "[General]\r\ndirectory=\"" + m_Files.m_Other + "/\"\r\n");
        // The second pass imports over the sky of the first. Still having 3 vertices and not 6
        // shows that an import replaces the mesh instead of adding to it.
        EXPECT_EQ(Mesh().V(), 3u);
        EXPECT_EQ(Mesh().E(), 3u);
        // The layer from SetUp survives here, whereas the general button goes to the default
        // layer.
        EXPECT_EQ(SpyroTest::Get(ctl::current_layer), 4);
        EXPECT_EQ(SpyroTest::Get(ctl::num_undo_layers), undoLayers + 1);
    }
}

TEST_F(SpyroImportButton, DrawsItsBackgroundByHoverAndHoldThenItsIcon) {
    struct Case {
        const char* what;
        double x, gate;
        bool held;
        const char* background;
    };
    // When held, the background is drawn from the opposite corner, (232, 40), with both scales at
    // -1. It is turned about but covers the same square from (200, 8). Holding has this effect
    // only with the pointer over the button and the gate open.
    const Case cases[] = {
        {"away", 300, 1, false, "draw_sprite_ext 52 0 200 8 1 1 0 1.67772e+07 1"},
        {"hovered", 210, 1, false, "draw_sprite_ext 52 1 200 8 1 1 0 1.67772e+07 1"},
        {"held over it", 210, 1, true, "draw_sprite_ext 52 1 232 40 -1 -1 0 1.25665e+07 1"},
        {"held with the gate closed", 210, 0, true, "draw_sprite_ext 52 0 200 8 1 1 0 1.67772e+07 1"},
        {"held away", 300, 1, true, "draw_sprite_ext 52 0 200 8 1 1 0 1.67772e+07 1"},
    };
    // The three draw events run on the same oSpyroImport instance, so one table of expected calls
    // serves them all.
    for (Event draw : {ksc_Object_oSpyroImport_Draw_0, ksc_Object_oSpyroImport1_Draw_0, ksc_Object_oSpyroImport2_Draw_0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Drawn().clear();
            m_Dialogs->opened.clear();
            Set(spyro::mouse_over_tools, c.gate);
            SetMouse(c.x, 20);
            if (c.held) PressLeft(c.x, 20);
            draw(m_Button, m_Button);
            EXPECT_EQ(Drawn(), (std::vector<std::string>{c.background, "draw_self"}));
            // Even a press over the button opens nothing here: the dialog belongs to the pre-draw
            // event.
            EXPECT_TRUE(m_Dialogs->opened.empty());
            ReleaseAll();
        }
    }
}

TEST_F(SpyroImportButton, TheStartUpsImportByTypeAndRebuild) {
    // What the controller's create event calls for a .sky file named on the command line.
    ShownMessages().clear();
    EXPECT_FALSE(SpyroSky_ImportByType(m_Self, m_Self, "missing.sky"));
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Invalid sky file"});
    ExpectUnchanged();

    Spyro2Sky sky;
    sky.sectors.resize(10);
    sky.sectors[3].vertices = {{0, 0, 500}, {0, 100, 500}, {100, 0, 500}, {100, 100, 500}};
    sky.sectors[3].colours = {{1, 2, 3, 0}};
    // One polygon with one strip vertex gives two triangles that share a side.
    sky.sectors[3].polygons = {{0, 1, 2, 0, 0, 0, {{3, 0, false}}}};
    ASSERT_TRUE(SpyroSky_ImportByType(m_Self, m_Self, PutFile("two.sky", SpyroSky_Bytes(sky))));
    // The import alone leaves the mesh without edges, so a caller has to run the rebuild after it.
    EXPECT_EQ(Mesh().E(), 0u);
    SpyroSky_RebuildAfterImport(m_Self, m_Self);
    EXPECT_EQ(SpyroTest::Get(ctl::current_layer), 0);
    EXPECT_EQ(SpyroTest::Get(ctl::num_selected_vertices), 0);
    // Two triangles have six sides, and the shared one counts once, which leaves five. In the
    // links below each triangle names the other.
    EXPECT_EQ(Mesh().E(), 5u);
    EXPECT_EQ(Mesh().links, (std::vector<std::array<double, 3>>{{1, -1, -1}, {0, -1, -1}}));
    // Neither call takes a snapshot, so the history still holds the one from SetUp. With the
    // buttons, the click adds it.
    EXPECT_EQ(SpyroTest::Get(ctl::num_undo_layers), 1);
}

}  // namespace KW_LOCAL
}  // namespace
