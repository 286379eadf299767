// save_sky: the sky written to a project file. The values are gathered in memory in the file's
// order and the file is then replaced whole (written under a temporary name and renamed over
// it), so a failed save leaves the old file as it was.
#include <string>

#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/FileScripts.h"
#include "welkinor/files/SkyProjectFile.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// file_text_write_real(file, x)
void Write(std::string* file, double x) { SkyProjectFile_AppendValue(file, x); }

// The colour's blue, green and red, as the colour built-ins take it apart.
void WriteColour(CInstance* self, CInstance* other, std::string* file, double colour) {
    CompiledLocal call;
    Write(file, CallReal(self, other, &call, fn::color_get_blue, colour));
    Write(file, CallReal(self, other, &call, fn::color_get_green, colour));
    Write(file, CallReal(self, other, &call, fn::color_get_red, colour));
}

}  // namespace KW_LOCAL
}  // namespace

bool SaveSky_Write(CInstance* self, CInstance* other, const std::string& name, SaveSkyFault* fault) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_save_sky", 1);
    std::string file;
    trace.line = 3;
    WriteColour(self, other, &file, BuiltinGet(self, bv::background_color));

    trace.line = 7;
    const double V = Get(self, num_vertices);
    Write(&file, V);
    for (double i = 0; Lt(i, V); i += 1) {
        trace.line = 10;
        Write(&file, Get(self, vertex_x, i));
        Write(&file, Get(self, vertex_y, i));
        Write(&file, Get(self, vertex_z, i));
        WriteColour(self, other, &file, Get(self, vertex_color, i));
        Write(&file, Get(self, vertex_group, i));
        Write(&file, Get(self, vertex_layer, i));
    }

    trace.line = 20;
    const double E = Get(self, num_edges);
    Write(&file, E);
    for (double e = 0; Lt(e, E); e += 1) {
        trace.line = 23;
        Write(&file, Get2(self, edge_v, e, 0));
        Write(&file, Get2(self, edge_v, e, 1));
    }

    trace.line = 27;
    const double T = Get(self, num_triangles);
    Write(&file, T);
    for (double t = 0; Lt(t, T); t += 1) {
        trace.line = 30;
        for (double k = 0; k < 3; k += 1) Write(&file, Get2(self, triangle_v, t, k));
        for (double k = 0; k < 3; k += 1) Write(&file, Get2(self, triangle_n, t, k));
    }

    trace.line = 38;
    const double S = Get(self, num_selected_vertices);
    Write(&file, S);
    for (double i = 0; Lt(i, S); i += 1) {
        trace.line = 41;
        Write(&file, Get(self, selected_vertex, i));
    }

    trace.line = 44;
    for (double k = 0; k < SKY_PALETTE_SIZE; k += 1) {
        trace.line = 46;
        WriteColour(self, other, &file, ObjectGet(obj::oPalette, palette::color, k));
    }

    // The sketch lines the eraser has not removed: their number first, then their end points.
    trace.line = 51;
    const double L = Get(self, num_sketchlines);
    double kept = 0;
    for (double i = 0; Lt(i, L); i += 1) {
        if (!IsTrue(Get(self, sketch_erased, i))) kept += 1;
    }
    trace.line = 56;
    Write(&file, kept);
    for (double i = 0; Lt(i, L); i += 1) {
        trace.line = 59;
        if (IsTrue(Get(self, sketch_erased, i))) continue;
        Write(&file, Get(self, sketch_x1, i));
        Write(&file, Get(self, sketch_y1, i));
        Write(&file, Get(self, sketch_z1, i));
        Write(&file, Get(self, sketch_x2, i));
        Write(&file, Get(self, sketch_y2, i));
        Write(&file, Get(self, sketch_z2, i));
    }

    // The file goes where the save-area mapping puts the name, and a fault names that file; a
    // name the mapping refuses is named as the caller gave it.
    trace.line = 68;
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name.c_str());
    if (mapped[0] == 0) {
        *fault = {"Could not save the sky to " + name, "The editor may not write there."};
        return false;
    }
    if (!LoadSave_WriteFile(mapped, file.data(), static_cast<int64_t>(file.size()))) {
        *fault = {"Could not save the sky to " + std::string(mapped), "The file could not be written."};
        return false;
    }
    return true;
}

DynValue* ksc_Script_save_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    SaveSkyFault fault;
    if (!SaveSky_Write(self, other, ArgText(argc, args, 0), &fault)) {
        ShowFileFault(self, other, fault.headline, fault.detail);
        return ReturnReal(result, 0);
    }
    return ReturnReal(result, 1);
}
