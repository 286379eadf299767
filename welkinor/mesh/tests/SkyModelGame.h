// The test game the mesh tests run in: the maths, colour and data-structure built-ins
// registered with a show_message that records its texts, a compiled link that hands the mesh
// scripts and their references to the runner, the references bound by name as the loader binds
// them, and one controller instance (object oController, at its index in the application) whose
// variables hold the SkyModel. Instances of the application's other objects are made on demand.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/CompiledCode.h"
#include "core/tests/support/TestExit.h"
#include "welkinor/mesh/tests/SkyMeshState.h"
#include "welkinor/mesh/tests/TestGameLink.h"

class SkyModelGame : public ::testing::Test {
public:
    // The texts show_message was given since set-up, in order.
    static std::vector<std::string>& ShownMessages();

protected:
    void SetUp() override;
    void TearDown() override;

    // The link the game takes and binds, and its variable references: the mesh and editing
    // scripts' (TestGame_Link). A game of further script modules gives its own.
    virtual CompiledLinkProvider GameLink() const { return TestGame_Link; }
    virtual const std::vector<CompiledNameRef*>& GameVariableRefs() const { return TestGame_VariableRefs(); }

    // Runs a script on the controller with numeric arguments.
    double RunReal(CompiledScriptFunction script, std::initializer_list<double> args = {});
    std::vector<double> RunArray(CompiledScriptFunction script, std::initializer_list<double> args = {});
    void Run(CompiledScriptFunction script, std::initializer_list<double> args = {});

    // The mouse position the built-in variables mouse_x and mouse_y read.
    void SetMouse(double x, double y);

    double Get(const CompiledNameRef& variable);
    void Set(const CompiledNameRef& variable, double value);

    SkyMeshState State() { return SkyMesh_Read(m_Self); }
    void Load(const SkyMeshState& state) { SkyMesh_Write(m_Self, state); }

    // An empty model (counts 0) to build small fixtures in.
    void ClearModel();
    // Appends a vertex on the dome of radius 100 at a latitude and longitude in degrees
    // (latitude 90 is the pole at z = 100); answers its index.
    double AddDomeVertex(double latitude, double longitude);
    // Fills the per-frame screen tables for every vertex, as the draw event's projection does.
    void Project();

    // A new instance of the application's object at that index (listed with its object, so
    // that with-blocks and other-instance variables reach it), owned by the game.
    CInstance* AddInstance(int32_t objectIndex);

    // The faults the invariant checker finds (empty when sound).
    std::vector<std::string> Faults(const InvariantOptions& options = {}) {
        return SkyMesh_CheckInvariants(State(), options);
    }

    CInstance* m_Self = nullptr;
    std::unique_ptr<TestExitGuard> m_Guard;

private:
    TestGameBinding m_Binding;
};
