// The test game the project-file tests run in, inside the file tests' throw-away world (the
// save area, the current folder "work", the folder the game was loaded from "bundle", which is
// also the working folder, and a folder outside both, "other"). The scripts' link holds the
// mesh, editing and file references, bound as the mesh tests bind theirs; the controller, the
// palette and the two picker widgets each have one instance. The built-ins the file scripts
// call are the runner's; show_message records its texts, and background_color and
// working_directory read and write the game's own values. No test may leave a run-time error.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/CompiledCode.h"
#include "storage/tests/files/FileAreaFixture.h"
#include "welkinor/mesh/tests/SkyMeshState.h"
#include "welkinor/mesh/tests/TestGameLink.h"

// Everything a project file can change: the mesh (without the per-frame screen tables), the
// background colour, the palette, the picker, the sketch lines and the current layer.
struct SkyView {
    SkyMeshState mesh;
    double background = 0;
    std::vector<double> palette;
    std::array<double, 3> picker{};  // hue, value, saturation
    std::vector<std::array<double, 6>> sketch;
    std::vector<double> sketchErased;
    double currentLayer = 0;
    bool operator==(const SkyView&) const = default;
};

class FilesGame : public FileAreaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // save_sky, load_sky with a name; their result.
    double Save(const std::string& name);
    double Load(const std::string& name);
    void Autosave();
    void Run(CompiledScriptFunction script);

    double Get(const CompiledNameRef& variable);
    void Set(const CompiledNameRef& variable, double value);
    double GetAt(const CompiledNameRef& variable, double index);
    void SetAt(const CompiledNameRef& variable, double index, double value);
    // A widget's variable (element) in its one instance.
    double WidgetGet(CInstance* widget, const CompiledNameRef& variable, double index = -1);
    void WidgetSet(CInstance* widget, const CompiledNameRef& variable, double value, double index = -1);

    // An empty sky: no vertices, edges, triangles, selection or sketch lines; black background
    // and palette; the picker and the current layer at 0.
    void ClearSky();
    // Appends a sketch line; answers its index.
    double AddSketchLine(const std::array<double, 6>& ends, bool erased);
    double Background() const;
    void SetBackground(double colour);
    SkyView View();

    // The texts show_message was given since set-up, in order.
    static std::vector<std::string>& Messages();

    CInstance* m_Self = nullptr;
    CInstance* m_Palette = nullptr;
    CInstance* m_Rainbow = nullptr;
    CInstance* m_Value = nullptr;

private:
    double RunWithName(CompiledScriptFunction script, const std::string& name);

    TestGameBinding m_Binding;
};
