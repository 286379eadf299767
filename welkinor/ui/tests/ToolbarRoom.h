// The toolbar's test game: room0 packed from the editor's manifest with the controller and the
// widgets under test (the display toggles, brush size, tool, layer, command, project-file, undo
// and redo and export buttons, the menus and the colour widgets), and a link whose code table
// holds the toolbar's real code, nothing for the other objects' events, and a stand-in
// controller. The stand-in's create event gives the variables the toolbar reads their start
// values (the project "untitled.welk", no folder), builds model_init's dome and takes the first
// undo snapshot; its step hides the colour widgets 500 pixels up unless a painting tool is
// current; a test program may give it a begin-step and a GUI-draw event of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/CompiledCode.h"

// The link provider of the test game.
CompiledLinkInfo* ToolbarRoom_Link(CompiledLinkInfo* info);
// The packed data file (made once); empty when packing failed, with the reason in
// ToolbarRoom_Error().
const std::vector<uint8_t>& ToolbarRoom_Bytes();
std::string& ToolbarRoom_Error();
// The stand-in controller's begin-step and GUI-draw events (null: none).
void ToolbarRoom_SetControllerEvents(CompiledEventFunction beginStep, CompiledEventFunction guiDraw);
