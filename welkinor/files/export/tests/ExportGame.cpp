/*
 * Runs an export in the file tests' world and reads the bytes back from the save area; set-up
 * binds the game before it empties the sky, and tear-down unbinds it before the errors are
 * checked.
 */
#include "welkinor/files/export/tests/ExportGame.h"

#include "welkinor/AppScript.h"

void ExportGame::SetUp() {
    FileAreaTest::SetUp();
    // A fatal failure in the base set-up ends just that function, so it is tested here.
    if (HasFatalFailure()) return;
    LoadSave_SetWorkingDirectory((m_Bundle + "/").c_str());
    std::string fault;
    ASSERT_TRUE(m_World.Start(&fault)) << fault;
    m_Self = m_World.controller();
    ExportSky_Clear(m_Self);
}

void ExportGame::TearDown() {
    m_World.Stop();
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    FileAreaTest::TearDown();
}

std::string ExportGame::Exported(CompiledScriptFunction script, const std::string& name) {
    ExportSky_Run(script, m_Self, name);
    const std::string path = m_Save + "/" + name;
    return OnDisk(path) ? ReadDisk(path) : "<none>";
}

double ExportGame::Get(const CompiledNameRef& variable) { return app::Get(m_Self, variable); }
void ExportGame::Set(const CompiledNameRef& variable, double value) { app::Set(m_Self, variable, value); }
