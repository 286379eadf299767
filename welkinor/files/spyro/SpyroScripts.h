// The Spyro sky scripts and the Spyro import buttons' events. Each has the runner's calling
// convention. The importers and readers run on the instance that calls them (the controller);
// export_sky_spyro opens its own with-block on oController.
#pragma once
#include "core/CompiledCode.h"

// The variant test: 0 not a Spyro sky, 1 Spyro 1, 2 Spyro 2 or 3.
DynValue* ksc_Script_spyro_sky_get_type(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// The packed vertex and index words, and their second copies.
DynValue* ksc_Script_xyz_from_4_bytes_new(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_indices_from_4_bytes(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_xyz_from_4_bytes_new_new(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_indices_from_4_bytes_new(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// The imports into the editor's mesh: 1 when the sky replaced the mesh, 0 when the file was
// refused ("Invalid sky file", or a sky too large for the mesh tables; nothing changed).
DynValue* ksc_Script_load_spyro1_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_load_spyro2_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// The old reader of Spyro 2/3 skies into an engine model (its index; -1 for a refused file), and
// its polygon-word decoder.
DynValue* ksc_Script_load_spyro_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_poly_from_4_bytes(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// The Spyro 1 sector reader: a list of one list of eleven numbers per sector (-1 for a refused
// file).
DynValue* ksc_Script_load_spyro1_segmentation(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// The Spyro 1 writer: the background colour and the sector list's placements, each sector with
// one fixed triangle. Answers -1.
DynValue* ksc_Script_export_sky_spyro(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// The import buttons: oSpyroImport (by the variant test), oSpyroImport1 and oSpyroImport2.
void ksc_Object_oSpyroImport_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oSpyroImport_Draw_76(CInstance* self, CInstance* other);
void ksc_Object_oSpyroImport_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oSpyroImport1_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oSpyroImport1_Draw_76(CInstance* self, CInstance* other);
void ksc_Object_oSpyroImport1_Draw_0(CInstance* self, CInstance* other);
void ksc_Object_oSpyroImport2_Create_0(CInstance* self, CInstance* other);
void ksc_Object_oSpyroImport2_Draw_76(CInstance* self, CInstance* other);
void ksc_Object_oSpyroImport2_Draw_0(CInstance* self, CInstance* other);
