// The events of oController, the editor's one controller instance: start-up, the begin step
// and step (window size, shortcuts, undo snapshots, group keys, autosave), the game end (the
// save question), the Z and space keys, the draw event (the editor's frame, draw/) and the GUI
// layer's draw event (gui/). Each is called by the runner with the controller as self.
#pragma once
#include "core/CompiledCode.h"

void ksc_Object_oController_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oController_Step_1(CInstance* self, CInstance* other);
void ksc_Object_oController_Step_0(CInstance* self, CInstance* other);
void ksc_Object_oController_Other_3(CInstance* self, CInstance* other);
void ksc_Object_oController_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oController_Draw_64(CInstance* self, CInstance* other);
void ksc_Object_oController_KeyPress_90(CInstance* self, CInstance* other);
void ksc_Object_oController_KeyPress_32(CInstance* self, CInstance* other);

// Installs the dome projection's readers of view 0's size (view_wview[0], view_hview[0] of the
// running room). The program's start-up calls it before the first room starts.
void Controller_InstallViewReaders();
