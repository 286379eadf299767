// The project-file scripts of the sky editor: the sky saved to and loaded from a ".welk" file
// and saved automatically on every tenth undo snapshot. Each has the runner's script calling
// convention and runs on the controller (oController), whose variables hold the sky.
#pragma once
#include <string>

#include "core/CompiledCode.h"

// save_sky(name): writes the sky to the file; 1 when it was written, else 0 after a message
// naming the file.
DynValue* ksc_Script_save_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// load_sky(name): reads and checks the whole file, then replaces the sky, the background
// colour, the palette and the sketch with its content; 1 when it did, else 0 after a message
// naming the file and its fault, with nothing changed.
DynValue* ksc_Script_load_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// scr_autosave(): saves the sky to "autosave.welk" in the working folder when num_undo_layers
// has passed the last autosave and is a multiple of 10. Of the autosaves that fail, only the
// first of the editor's run is reported.
DynValue* ksc_Script_scr_autosave(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// What save_sky reports of a file it could not write: the headline naming the file as the
// save-area mapping puts it, and the fault.
struct SaveSkyFault {
    std::string headline, detail;
};
// save_sky's work without its message: true when the file was written, else false with the
// fault.
bool SaveSky_Write(CInstance* self, CInstance* other, const std::string& name, SaveSkyFault* fault);
