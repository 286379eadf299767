// The toolbar's test game: room0 packed from the editor's manifest with the controller, the
// widgets under test (the display toggles, brush size, tool, layer, command, project-file, undo
// and redo and export buttons, and the menus) and the palette and colour picker, and a link whose
// code table holds the toolbar's real code, nothing for the other objects' events, and stand-ins
// for the controller, the palette and the picker. The stand-in controller's create event gives
// the variables the toolbar reads their start values (the project "untitled.welk", no folder),
// builds model_init's dome and takes the first undo snapshot; a test program may give it a
// begin-step and a GUI-draw event of its own. The palette and the picker only get their start
// values.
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
