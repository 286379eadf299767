// export_obj: the sky as a Wavefront OBJ file. Every vertex and triangle is written, whatever
// the selection, groups or shown layers: a vertex at (−x, y, z) moved outwards by a tenth per
// layer, its colour after the position as three fractions of 1, and each triangle with its
// first two corners swapped and 1-based. Lines end in CR LF; the file has no final line break
// (each face line is preceded by one instead).
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/files/export/ExportText.h"
#include "welkinor/mesh/SkyModelNames.h"

DynValue* ksc_Script_export_obj(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_export_obj", 1);
    trace.line = 1;
    const std::string name = ArgText(argc, args, 0);
    std::string file;
    trace.line = 2;
    AppendLine(&file, "# Nubiform OBJ File:");
    AppendLine(&file, "o Sky");

    trace.line = 5;
    CompiledLocal call;
    const double V = Get(self, num_vertices);
    for (double i = 0; Lt(i, V); i += 1) {
        trace.line = 7;
        const double s = Get(self, vertex_layer, i) * 0.1 + 1;
        const double colour = Get(self, vertex_color, i);
        trace.line = 8;
        file.append("v ");
        AppendFixed(&file, -(Get(self, vertex_x, i) * s));
        file.push_back(' ');
        AppendFixed(&file, Get(self, vertex_y, i) * s);
        file.push_back(' ');
        AppendFixed(&file, Get(self, vertex_z, i) * s);
        file.push_back(' ');
        AppendFixed(&file, CallReal(self, other, &call, fn::color_get_red, colour) / 255);
        file.push_back(' ');
        AppendFixed(&file, CallReal(self, other, &call, fn::color_get_green, colour) / 255);
        file.push_back(' ');
        AppendFixed(&file, CallReal(self, other, &call, fn::color_get_blue, colour) / 255);
        file.append("\r\n");
    }

    trace.line = 12;
    file.append("s off");
    const double T = Get(self, num_triangles);
    for (double t = 0; Lt(t, T); t += 1) {
        trace.line = 15;
        file.append("\r\nf ");
        AppendWhole(&file, Get2(self, triangle_v, t, 1) + 1);
        file.push_back(' ');
        AppendWhole(&file, Get2(self, triangle_v, t, 0) + 1);
        file.push_back(' ');
        AppendWhole(&file, Get2(self, triangle_v, t, 2) + 1);
    }

    trace.line = 19;
    ExportFile_Write(self, other, name, file);
    return result;
}
