// Skies for the export tests, written straight into the controller's SkyModel variables, and
// the exports run on the controller.
#pragma once
#include <string>

#include "core/CompiledCode.h"

// An empty sky: no vertices, edges, triangles or selection; layers 0 to 5.
void ExportSky_Clear(CInstance* controller);
// The starting sky (model_init): 366 white vertices, 728 triangles.
void ExportSky_Starting(CInstance* controller);
// Appends a vertex; answers its index.
double ExportSky_AddVertex(CInstance* controller, double x, double y, double z, double colour, double layer = 0);
// Appends a triangle of three vertices; answers its index.
double ExportSky_AddTriangle(CInstance* controller, double a, double b, double c);
// Appends a flat triangle of three new vertices in one colour and layer, corners in the order
// given; answers its index.
double ExportSky_AddPatch(CInstance* controller, const double (&corners)[3][3], double colour, double layer);

// Runs an export script on the controller with the file name.
void ExportSky_Run(CompiledScriptFunction script, CInstance* controller, const std::string& name);
