// The exports of the sky editor and its export buttons. Each export takes the file name as its
// one argument, runs on the controller (oController), whose variables hold the sky, and returns
// nothing; a file it could not write is reported by name in a message. The buttons' events
// are bound through the application's code table.
#pragma once
#include "core/CompiledCode.h"

// export_obj(name): the sky as a Wavefront OBJ text file with a colour per vertex.
DynValue* ksc_Script_export_obj(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// export_ply(name): the sky as an ASCII Stanford PLY file with a colour per vertex.
DynValue* ksc_Script_export_ply(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// export_fbx(name): the sky as an ASCII FBX file: one mesh model with a colour layer.
DynValue* ksc_Script_export_fbx(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// export_png(name): the dome rendered column by column into a 4096 × 1024 panorama PNG.
DynValue* ksc_Script_export_png(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// export_png_cube(name): six 90° views of the dome laid out as a cross in a 4096 × 3072 PNG.
DynValue* ksc_Script_export_png_cube(CInstance* self, CInstance* other, DynValue* result, int argc,
                                     DynValue** args);

// The toolbar's export button: a click asks for a file name and exports the sky by the name's
// extension (".d3d" an engine model, ".ply", ".fbx", ".obj", ".png" a panorama, ".PNG" a cube
// map).
void ksc_Object_oButExport_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButExport_Draw_0(CInstance* self, CInstance* other);
// The Spyro export button, which the room never places: a click asks for a ".sky" name and
// writes the sky as a Spyro sky file.
void ksc_Object_oButExport2_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oButExport2_Draw_0(CInstance* self, CInstance* other);

// What a click on each button does, run on the button (the events call them inside their
// draw event); the with-blocks over the controller are inside.
void ExportButton_Click(CInstance* self, CInstance* other);
void SpyroExportButton_Click(CInstance* self, CInstance* other);
