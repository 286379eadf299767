// export_fbx: the sky as an ASCII FBX file of 48 lines: a header with the date, one mesh model
// named after the file, its vertices at (−x, y, z) moved outwards by a tenth per layer, every
// triangle as a polygon with its first two corners swapped (the last corner stored as minus its
// index minus one), and a colour layer that the polygon corners index. Lines end in CR LF but
// the last, the closing "}".
//
// The model's name is the file's name without its folder. A '"' would end the quoted name
// early and a CR or LF would break its line, so each of those becomes '_' in the name.
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/export/ExportNames.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/files/export/ExportText.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// filename_name(name) as the model's name.
std::string ModelName(CInstance* self, CInstance* other, DynValue* fileName) {
    CompiledLocal call;
    CallValues(self, other, &call, filefn::filename_name, fileName);
    std::string name = call.Kind() == VALUE_STRING && DynValue_GetText(&call) ? DynValue_GetText(&call) : "";
    for (char& c : name) {
        if (c == '"' || c == '\r' || c == '\n') c = '_';
    }
    return name;
}

// "label value" in whole form, after its tabs.
void DateLine(CInstance* self, std::string* file, const char* label, const CompiledNameRef& field) {
    file->append(label);
    AppendWhole(file, BuiltinGet(self, field));
    file->append("\r\n");
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_export_fbx(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_export_fbx", 1);
    trace.line = 1;
    const std::string fileName = ArgText(argc, args, 0);
    const std::string name = ModelName(self, other, Compiled_Argument(argc, args, 0));
    std::string file;
    trace.line = 3;
    AppendLine(&file, "; FBX 7.1.0 project file");
    AppendLine(&file, "; Created by Blender FBX Exporter");
    AppendLine(&file, "; ----------------------------------------------------");
    AppendLine(&file, "FBXHeaderExtension:  {");
    AppendLine(&file, "\tFBXHeaderVersion: 1003");
    AppendLine(&file, "\tFBXVersion: 6100");
    AppendLine(&file, "\tCreationTimeStamp:  {");
    trace.line = 10;
    DateLine(self, &file, "\t\tYear: ", xp::bv::current_year);
    DateLine(self, &file, "\t\tMonth: ", xp::bv::current_month);
    DateLine(self, &file, "\t\tDay: ", xp::bv::current_day);
    DateLine(self, &file, "\t\tHour: ", xp::bv::current_hour);
    DateLine(self, &file, "\t\tMinute: ", xp::bv::current_minute);
    DateLine(self, &file, "\t\tSecond: ", xp::bv::current_second);
    AppendLine(&file, "\t\tMillisecond: 0");
    AppendLine(&file, "\t}");
    AppendLine(&file, "}");
    AppendLine(&file, "Definitions:  {");
    AppendLine(&file, "\tCount: 1");
    AppendLine(&file, "\tObjectType: \"Model\" {");
    AppendLine(&file, "\t\tCount: 1");
    AppendLine(&file, "\t}");
    AppendLine(&file, "}");
    AppendLine(&file, "");
    AppendLine(&file, "Objects:  {");
    AppendLine(&file, std::string("\tModel: \"Model::") + name + "\", \"Mesh\" {");

    const double V = Get(self, num_vertices);
    const double T = Get(self, num_triangles);
    trace.line = 30;
    file.append("\t\tVertices: ");
    for (double i = 0; Lt(i, V); i += 1) {
        trace.line = 32;
        if (Ne(i, 0)) file.push_back(',');
        const double s = Get(self, vertex_layer, i) * 0.1 + 1;
        AppendFixed(&file, -(Get(self, vertex_x, i) * s));
        file.push_back(',');
        AppendFixed(&file, Get(self, vertex_y, i) * s);
        file.push_back(',');
        AppendFixed(&file, Get(self, vertex_z, i) * s);
    }
    file.append("\r\n");

    trace.line = 38;
    file.append("\t\tPolygonVertexIndex: ");
    for (double t = 0; Lt(t, T); t += 1) {
        trace.line = 40;
        if (Ne(t, 0)) file.push_back(',');
        AppendWhole(&file, Get2(self, triangle_v, t, 1));
        file.push_back(',');
        AppendWhole(&file, Get2(self, triangle_v, t, 0));
        file.push_back(',');
        AppendWhole(&file, -(Get2(self, triangle_v, t, 2) + 1));
    }
    file.append("\r\n");

    trace.line = 46;
    AppendLine(&file, "\t\tLayerElementColor: 0 {");
    AppendLine(&file, "\t\t\tVersion: 101");
    AppendLine(&file, "\t\t\tName: \"Col\"");
    AppendLine(&file, "\t\t\tMappingInformationType: \"ByPolygonVertex\"");
    AppendLine(&file, "\t\t\tReferenceInformationType: \"IndexToDirect\"");

    trace.line = 52;
    CompiledLocal call;
    file.append("\t\t\tColors: ");
    for (double i = 0; Lt(i, V); i += 1) {
        trace.line = 54;
        if (Ne(i, 0)) file.push_back(',');
        const double colour = Get(self, vertex_color, i);
        AppendFixed(&file, CallReal(self, other, &call, fn::color_get_red, colour) / 255);
        file.push_back(',');
        AppendFixed(&file, CallReal(self, other, &call, fn::color_get_green, colour) / 255);
        file.push_back(',');
        AppendFixed(&file, CallReal(self, other, &call, fn::color_get_blue, colour) / 255);
        file.append(",1");
    }
    file.append("\r\n");

    trace.line = 60;
    file.append("\t\t\tColorIndex: ");
    for (double t = 0; Lt(t, T); t += 1) {
        trace.line = 62;
        if (Ne(t, 0)) file.push_back(',');
        AppendWhole(&file, Get2(self, triangle_v, t, 1));
        file.push_back(',');
        AppendWhole(&file, Get2(self, triangle_v, t, 0));
        file.push_back(',');
        AppendWhole(&file, Get2(self, triangle_v, t, 2));
    }
    file.append("\r\n");

    trace.line = 68;
    AppendLine(&file, "\t\t}");
    AppendLine(&file, "\t\tLayer: 0 {");
    AppendLine(&file, "\t\t\tVersion: 100");
    AppendLine(&file, "\t\t\tLayerElement:  {");
    AppendLine(&file, "\t\t\t\tType: \"LayerElementColor\"");
    AppendLine(&file, "\t\t\t\tTypedIndex: 0");
    AppendLine(&file, "\t\t\t}");
    AppendLine(&file, "\t\t}");
    AppendLine(&file, "\t}");
    AppendLine(&file, "}");
    AppendLine(&file, "");
    AppendLine(&file, "Connections:  {");
    AppendLine(&file, std::string("\tConnect: \"OO\", \"Model::") + name + "\", \"Model::Scene\"");
    file.append("}");

    trace.line = 83;
    ExportFile_Write(self, other, fileName, file);
    return result;
}
