// The link record: the code table against the data file's code entries (the manifest's
// scripts and object events), the entries not built yet, and the object indexes the code uses.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "tools/datafile/welkinor/WelkinorManifest.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/link/CodeEntries.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/link/UnbuiltCode.h"
#include "welkinor/link/tests/LinkedApp.h"

namespace {
namespace KW_LOCAL {

// A failed load is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller still gets a manifest, and its own size checks then decide whether it goes on.
kwpack::Manifest LoadManifest() {
    kwpack::Manifest manifest;
    std::string error;
    EXPECT_TRUE(kwpack::Manifest_Load(WELKINOR_RESOURCES "/manifest.txt", &manifest, &error)) << error;
    return manifest;
}

TEST(CodeTable, NamesEveryCodeEntryOfTheDataFileInIndexOrder) {
    const std::vector<std::string> names = kwpack::Manifest_CodeNames(LoadManifest());
    // Both sizes are asserted because the loop reads the names by the table's indexes.
    ASSERT_EQ(WelkinorLink_CodeCount(), 279);
    ASSERT_EQ(names.size(), 279u);
    for (int32_t i = 0; i < WelkinorLink_CodeCount(); ++i) {
        const CompiledCodeEntry& entry = WelkinorLink_CodeTable()[i];
        EXPECT_EQ(entry.name, names[static_cast<size_t>(i)]) << "code index " << i;
        // Exactly one of the two pointers is set: the null tests must differ, so an entry with
        // both or with neither fails.
        EXPECT_NE(entry.script == nullptr, entry.event == nullptr) << entry.name;
        EXPECT_EQ(entry.script != nullptr, i < 95) << entry.name;
    }
    // The first and last entry of the scripts and of the events, and a few between. Their names
    // are written out here, so a shift made in the table and the manifest alike, which the loop
    // above would accept, still fails.
    const std::pair<int, const char*> landmarks[] = {{0, "ksc_Script_triangle_destroy"},
                                                     {94, "ksc_Script_tr3d_model_ellipsoid"},
                                                     {95, "ksc_Object_oTolerance_Create_0"},
                                                     {99, "ksc_Object_oController_Create_0"},
                                                     {196, "ksc_Object_oButUndo_Create_0"},
                                                     {197, "ksc_Object_oButUndo_Draw_0"},
                                                     {278, "ksc_Object_oCameraMenu_Draw_0"}};
    for (const auto& [index, name] : landmarks) EXPECT_STREQ(WelkinorLink_CodeTable()[index].name, name);
}

TEST(CodeTable, ObjectIndexesMatchTheManifest) {
    const kwpack::Manifest manifest = LoadManifest();
    // The loop indexes the manifest's objects up to kCount, so unequal counts have to stop the
    // test here.
    ASSERT_EQ(app::obj::kCount, static_cast<int32_t>(manifest.objects.size()));
    for (int32_t i = 0; i < app::obj::kCount; ++i)
        EXPECT_EQ(app::obj::kNames[i], manifest.objects[static_cast<size_t>(i)].name) << i;
    // The loop above compares names by position and never reads the named constants; these pairs
    // tie the constants themselves to the manifest.
    const std::pair<int32_t, const char*> used[] = {
        {app::obj::oTolerance, "oTolerance"},   {app::obj::oController, "oController"},
        {app::obj::oPalette, "oPalette"},       {app::obj::oToolParent, "oToolParent"},
        {app::obj::oPaintPar, "oPaintPar"},     {app::obj::oButPaint, "oButPaint"},
        {app::obj::oMenu, "oMenu"},             {app::obj::oCameraMenu, "oCameraMenu"},
        {app::obj::oHueSlider, "oHueSlider"},   {app::obj::oBlueMSlider, "oBlueMSlider"}};
    for (const auto& [index, name] : used) EXPECT_EQ(kwpack::Manifest_FindObject(manifest, name), index) << name;
}

TEST(CodeTable, SpriteIndexesMatchTheManifest) {
    const kwpack::Manifest manifest = LoadManifest();
    ASSERT_EQ(app::spr::kCount, static_cast<int32_t>(manifest.sprites.size()));
    for (int32_t i = 0; i < app::spr::kCount; ++i)
        EXPECT_EQ(app::spr::kNames[i], manifest.sprites[static_cast<size_t>(i)].name) << i;
    // As with the objects, these check the constants, which the loop over kNames does not touch.
    const std::pair<int32_t, const char*> used[] = {{app::spr::sButBg1, "sButBg1"},
                                                    {app::spr::sButBrushBg, "sButBrushBg"},
                                                    {app::spr::sLayerUp, "sLayerUp"},
                                                    {app::spr::sCurPaletteFromSky, "sCurPaletteFromSky"}};
    for (const auto& [index, name] : used) EXPECT_EQ(kwpack::Manifest_FindSprite(manifest, name), index) << name;
}

// An entry not built yet stops the run with an error that names it. Placeholders are told from
// built code by their functions, each instantiated for one code index.
class UnbuiltEntries : public LinkedApp {};

// The test builds its own arrays of placeholders, so that UnbuiltCode_IsPlaceholder is checked
// against a separate search.
template <size_t... I>
std::array<CompiledEventFunction, sizeof...(I)> EventPlaceholders(std::index_sequence<I...>) {
    return {&UnbuiltEventFunction<static_cast<int32_t>(I)>...};
}
template <size_t... I>
std::array<CompiledScriptFunction, sizeof...(I)> ScriptPlaceholders(std::index_sequence<I...>) {
    return {&UnbuiltScriptFunction<static_cast<int32_t>(I)>...};
}

// Walks the whole table and runs only the entries found to be placeholders. Each of these must end
// the run with exit code 1 and leave exactly one error, which carries the entry's own name.
TEST_F(UnbuiltEntries, EachReportsItsOwnName) {
    const auto events = EventPlaceholders(std::make_index_sequence<279>());
    const auto scripts = ScriptPlaceholders(std::make_index_sequence<279>());
    for (int32_t i = 0; i < WelkinorLink_CodeCount(); ++i) {
        const CompiledCodeEntry& entry = WelkinorLink_CodeTable()[i];
        int32_t placeholder = -1;
        // Searches the placeholders of every index, not just i, to catch an entry given the wrong
        // number. If entry 12 held the function made for 13, placeholder would be 13:
        // UnbuiltCode_IsPlaceholder(12) gives false where true is expected, and the comparison
        // with i fails too.
        for (int32_t j = 0; j < 279; ++j)
            if ((entry.event && entry.event == events[static_cast<size_t>(j)]) ||
                (entry.script && entry.script == scripts[static_cast<size_t>(j)]))
                placeholder = j;
        EXPECT_EQ(UnbuiltCode_IsPlaceholder(i), placeholder >= 0) << entry.name;
        if (placeholder < 0) continue;  // built code
        EXPECT_EQ(placeholder, i) << entry.name << " reports another entry's name";
        CompiledLocal result;
        // The error ends the run, so the call is made inside CatchExit, which hands back the exit
        // code and lets the loop go on.
        const int code = CatchExit([&] {
            if (entry.event) {
                entry.event(m_Self, m_Self);
            } else {
                entry.script(m_Self, m_Self, &result, 0, nullptr);
            }
        });
        EXPECT_EQ(code, 1) << entry.name;
        // TakeErrors also empties the store, so each turn sees only the message of its own entry.
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{std::string(entry.name) + " is not built yet"});
    }
    // Among the built: the ring and model scripts, the layout scripts, the toolbar's buttons and
    // the menus.
    for (const char* built : {"ksc_Script_draw_circle_width_colour", "ksc_Script_tr3d_init",
                              "ksc_Script_tr3d_model_ellipsoid", "ksc_Script_update_gui",
                              "ksc_Object_oButPaint_Draw_0", "ksc_Object_oButLayerDown_Draw_0",
                              "ksc_Object_oButSelect_Draw_0", "ksc_Object_oMenu_Draw_0",
                              "ksc_Object_oCameraMenu_Create_0"}) {
        for (int32_t i = 0; i < WelkinorLink_CodeCount(); ++i) {
            const CompiledCodeEntry& entry = WelkinorLink_CodeTable()[i];
            if (std::string(entry.name) != built) continue;
            // Comparing with the placeholder of the same index is enough, as the loop above
            // already fails for an entry that holds another index's placeholder.
            EXPECT_TRUE(entry.script ? entry.script != scripts[static_cast<size_t>(i)]
                                     : entry.event != events[static_cast<size_t>(i)])
                << built;
        }
    }
}

// The scripts called through the code table, by their code indexes.
TEST(CodeEntries, NameTheirScripts) {
    // The constants are plain numbers that nothing else ties to the table, so an entry moved in
    // the table without its constant shows up here.
    const std::pair<int32_t, const char*> entries[] = {
        {app::entry::save_sky, "ksc_Script_save_sky"},
        {app::entry::load_sky, "ksc_Script_load_sky"},
        {app::entry::load_spyro2_sky, "ksc_Script_load_spyro2_sky"},
        {app::entry::load_spyro1_sky, "ksc_Script_load_spyro1_sky"},
        {app::entry::spyro_sky_get_type, "ksc_Script_spyro_sky_get_type"},
        {app::entry::scr_autosave, "ksc_Script_scr_autosave"},
        {app::entry::update_gui, "ksc_Script_update_gui"},
        {app::entry::tool_update_location, "ksc_Script_tool_update_location"}};
    for (const auto& [index, name] : entries) EXPECT_STREQ(WelkinorLink_CodeTable()[index].name, name);
}

TEST_F(UnbuiltEntries, CallOfAnEntryThatIsNoScriptIsReported) {
    // One index for each way to be refused: 99 is inside the table but is an object event, so its
    // script pointer is null; -1 and 279 lie just outside either end.
    for (const int32_t index : {99, -1, 279}) {
        CompiledLocal result;
        // CallEntry reads the table from the link in force, so this needs the fixture, whose SetUp
        // has put the application's link in place.
        const int code = CatchExit([&] { app::CallEntry(index, m_Self, m_Self, &result, 1); });
        EXPECT_EQ(code, 1) << index;
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Call to code entry " + std::to_string(index) + ", which is no script"});
    }
}

// A module that joins its reference lists by itself.
CompiledNameRef g_JoinedVariable{"kw_joined_variable", 0};
// The closing null is required: the join reads a list until it meets one.
CompiledNameRef* const kJoinedVariables[] = {&g_JoinedVariable, nullptr};
CompiledNameRef* const* JoinedVariables() { return kJoinedVariables; }
// At namespace scope, so it is constructed before the tests run and thus before a fixture first
// asks for the joined list. The null function list is skipped.
const WelkinorLinkModule kJoinedModule(JoinedVariables, nullptr);

TEST_F(UnbuiltEntries, ModulesJoinTheirListsByThemselves) {
    bool found = false;
    // Compares addresses, not names, so a reference of the same name in another module would not
    // pass for this one.
    for (CompiledNameRef* const* r = WelkinorLink_VariableRefs(); *r; ++r) found = found || *r == &g_JoinedVariable;
    EXPECT_TRUE(found);
    // The reference is declared with id 0; the fixture's SetUp binds the joined references before
    // the test body starts.
    EXPECT_GE(g_JoinedVariable.id, VARIABLE_ID_BASE) << "bound to a slot at load";
}

}  // namespace KW_LOCAL
}  // namespace
