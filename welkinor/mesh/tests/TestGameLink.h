// What the application's test games and benchmarks set up around its compiled scripts, free of
// any test framework: the runner's built-ins the scripts call (registered when missing, with a
// show_message that records its texts and the built-in variables mouse_x and mouse_y reading a
// position the game sets), the link record that hands the mesh scripts and the references of
// the mesh and editing scripts to the runner, and the binding of a test game's link with its
// objects and instances.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/CHash.h"
#include "core/CompiledCode.h"
#include "core/ObjectDef.h"

void TestGame_RegisterBuiltins();
void TestGame_SetMouse(double x, double y);
// Registers (when missing) the built-in variable background_color as a stand-in for the room
// colour: a number the game reads and writes (a written colour is rounded).
void TestGame_AddBackgroundColour();
// The colour background_color holds.
double& TestGame_BackgroundColour();
// The texts show_message was given, in order.
std::vector<std::string>& TestGame_ShownMessages();

// Reference lists joined into one (null-terminated).
std::vector<CompiledNameRef*> TestGame_Joined(std::initializer_list<CompiledNameRef* const*> lists);
// The references of the mesh and editing scripts, joined into one list each.
const std::vector<CompiledNameRef*>& TestGame_VariableRefs();
const std::vector<CompiledNameRef*>& TestGame_FunctionRefs();
// A link provider's answer: no data file, the code table and the joined references given.
CompiledLinkInfo* TestGame_FillLink(CompiledLinkInfo* info, const CompiledCodeEntry* code, size_t codeCount,
                                    const std::vector<CompiledNameRef*>& variables,
                                    const std::vector<CompiledNameRef*>& functions);
// The link provider: the mesh scripts' code table and the joined references.
CompiledLinkInfo* TestGame_Link(CompiledLinkInfo* info);

// A test game's link bound as the loader binds it: from Bind to Unbind the game has its own
// object map (holding the objects of its instances), its instance-variable count and its
// global object, sized for the references bound; Unbind destroys its instances and puts the
// runner's back.
class TestGameBinding {
public:
    // Takes the provider's link and binds its references by name; false with the fault (the
    // built-ins that did not resolve, or a variable bound outside the instance slots).
    bool Bind(CompiledLinkProvider provider, CompiledNameRef* const* variables, std::string* fault);
    // A new instance of the application's object at that index, listed with its object so that
    // with-blocks and other-instance variables reach it; owned by the binding.
    CInstance* AddInstance(int32_t objectIndex, int32_t id, float x = 0, float y = 0);
    // The instances made so far.
    size_t InstanceCount() const { return m_Instances.size(); }
    void Unbind();

private:
    CHash<CObjectDef> m_Objects;
    std::vector<std::unique_ptr<CInstance>> m_Instances;
    CHash<CObjectDef>* m_SavedObjects = nullptr;
    int32_t m_SavedVariableCount = 0;
    ZUObjectBase* m_SavedGlobal = nullptr;
    bool m_Bound = false;
};
