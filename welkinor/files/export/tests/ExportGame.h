// The export tests that need no graphics device, in the file tests' throw-away world (the save
// area, the current folder "work", the bundle folder "bundle" and a folder outside both,
// "other"). No test may leave a run-time error.
#pragma once
#include <string>
#include <vector>

#include "storage/tests/files/FileAreaFixture.h"
#include "welkinor/files/export/tests/ExportSky.h"
#include "welkinor/files/export/tests/ExportWorld.h"

class ExportGame : public FileAreaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the export into a file of the save area; its bytes ("<none>" when nothing was
    // written).
    std::string Exported(CompiledScriptFunction script, const std::string& name = "sky.out");
    // The message boxes shown since set-up.
    static const std::vector<std::string>& Messages() { return ExportWorld::Dialogs().messages; }

    double Get(const CompiledNameRef& variable);
    void Set(const CompiledNameRef& variable, double value);

    ExportWorld m_World;
    CInstance* m_Self = nullptr;
};
