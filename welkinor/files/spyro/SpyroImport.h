// What every caller of the Spyro imports does around them, shared by the import buttons and the
// controller's start-up (a .sky file named on the command line). Both run with the controller
// as self.
#pragma once
#include <string>

#include "core/CompiledCode.h"

// spyro_sky_get_type(path), then load_spyro1_sky(path) for 1 or load_spyro2_sky(path) for 2;
// any other variant shows "Invalid sky file". True when the sky replaced the mesh; false when
// the file was refused (by the test or by the import, one message either way), and then the
// mesh is as it was.
bool SpyroSky_ImportByType(CInstance* self, CInstance* other, const std::string& path);

// The mesh completed after an import: current_layer = default_layer, no selection, and every
// triangle's neighbour links and the edge list rebuilt (triangles_update_neighbors_and_edges).
void SpyroSky_RebuildAfterImport(CInstance* self, CInstance* other);
// The same without the layer (the single-game buttons keep current_layer).
void SpyroSky_RelinkAfterImport(CInstance* self, CInstance* other);
