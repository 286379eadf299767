// export_ply: the sky as an ASCII Stanford PLY file. The header names the counts; every vertex
// follows at (−x, y, z) moved outwards by a tenth per layer with its colour as three bytes,
// then every triangle as "3" and its corners, the first two swapped, 0-based. Numbers are
// written as `string` writes them (two decimals unless whole); every line ends in CR LF.
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/files/export/ExportText.h"
#include "welkinor/mesh/SkyModelNames.h"

DynValue* ksc_Script_export_ply(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_export_ply", 1);
    trace.line = 1;
    const std::string name = ArgText(argc, args, 0);
    const double V = Get(self, num_vertices);
    const double T = Get(self, num_triangles);
    std::string file;
    trace.line = 2;
    AppendLine(&file, "ply");
    AppendLine(&file, "format ascii 1.0");
    AppendLine(&file, "comment Created with Polygon Nubiform.");
    file.append("element vertex ");
    AppendWhole(&file, V);
    file.append("\r\n");
    AppendLine(&file, "property float x");
    AppendLine(&file, "property float y");
    AppendLine(&file, "property float z");
    AppendLine(&file, "property uchar red");
    AppendLine(&file, "property uchar green");
    AppendLine(&file, "property uchar blue");
    file.append("element face ");
    AppendWhole(&file, T);
    file.append("\r\n");
    AppendLine(&file, "property list uchar uint vertex_indices");
    AppendLine(&file, "end_header");

    trace.line = 16;
    CompiledLocal call;
    for (double i = 0; Lt(i, V); i += 1) {
        trace.line = 18;
        const double s = Get(self, vertex_layer, i) * 0.1 + 1;
        const double colour = Get(self, vertex_color, i);
        trace.line = 19;
        AppendWhole(&file, -(Get(self, vertex_x, i) * s));
        file.push_back(' ');
        AppendWhole(&file, Get(self, vertex_y, i) * s);
        file.push_back(' ');
        AppendWhole(&file, Get(self, vertex_z, i) * s);
        file.push_back(' ');
        AppendWhole(&file, CallReal(self, other, &call, fn::color_get_red, colour));
        file.push_back(' ');
        AppendWhole(&file, CallReal(self, other, &call, fn::color_get_green, colour));
        file.push_back(' ');
        AppendWhole(&file, CallReal(self, other, &call, fn::color_get_blue, colour));
        file.append("\r\n");
    }

    trace.line = 23;
    for (double t = 0; Lt(t, T); t += 1) {
        trace.line = 25;
        file.append("3 ");
        AppendWhole(&file, Get2(self, triangle_v, t, 1));
        file.push_back(' ');
        AppendWhole(&file, Get2(self, triangle_v, t, 0));
        file.push_back(' ');
        AppendWhole(&file, Get2(self, triangle_v, t, 2));
        file.append("\r\n");
    }

    trace.line = 29;
    ExportFile_Write(self, other, name, file);
    return result;
}
