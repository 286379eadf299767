// What the application's test games and benchmarks set up around its compiled scripts, free of
// any test framework: the runner's built-ins the scripts call (registered when missing, with a
// show_message that records its texts and the built-in variables mouse_x and mouse_y reading a
// position the game sets), and the link record that hands the mesh scripts and the references
// of every script module to the runner.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "core/CompiledCode.h"

void TestGame_RegisterBuiltins();
void TestGame_SetMouse(double x, double y);
// The texts show_message was given, in order.
std::vector<std::string>& TestGame_ShownMessages();

// The references of every script module, joined into one list each (null-terminated).
const std::vector<CompiledNameRef*>& TestGame_VariableRefs();
const std::vector<CompiledNameRef*>& TestGame_FunctionRefs();
// Reference lists joined into one (null-terminated), for test games of more script modules.
std::vector<CompiledNameRef*> TestGame_Joined(std::initializer_list<CompiledNameRef* const*> lists);
// Fills a test game's link record: no data file, no globals, a slot per variable reference.
CompiledLinkInfo* TestGame_FillLink(CompiledLinkInfo* info, const std::vector<CompiledNameRef*>& variableRefs,
                                    const std::vector<CompiledNameRef*>& functionRefs, const CompiledCodeEntry* code,
                                    int32_t codeCount);
// The link provider: the mesh scripts' code table and the joined references.
CompiledLinkInfo* TestGame_Link(CompiledLinkInfo* info);
