// load_sky: a project file read back into the editor. The whole file is read and checked first;
// only a sound file is then written into the sky, in the file's order: the background colour,
// the vertices, edges, triangles and selection, the palette, the colour picker, the sketch
// lines and the current layer. The tables are written in place and never shrink: entries past
// the new counts keep what they held. Everything the file does not hold (the undo history, the
// relevant vertices, the file name, the camera and the tools) keeps its value.
#include <string>

#include "core/MemoryManager.h"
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

// The file a name stands for, as the file layer maps it: its save-area form where that file
// exists, else its bundle-area form where that one does, else the save-area form (the first
// place looked in); the name itself when the mapping refuses it.
std::string MappedName(const std::string& name) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    if (!LoadSave_SaveFileExists(name.c_str()) && LoadSave_BundleFileExists(name.c_str())) {
        LoadSave_BundlePath(mapped, sizeof(mapped), name.c_str());
    } else {
        LoadSave_SavePath(mapped, sizeof(mapped), name.c_str());
    }
    return mapped[0] != 0 ? std::string(mapped) : name;
}

// The file's content, or false with the fault. The name is looked for as the text-file reader
// looks for it: in the save area first, then in the bundle area.
bool ReadFile(const std::string& name, SkyProjectContent* sky, std::string* fault) {
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveOrBundleFile(name.c_str(), &size);
    if (data == nullptr) {
        *fault = "The file cannot be read.";
        return false;
    }
    const bool ok = SkyProjectFile_Read(data, static_cast<size_t>(size), sky, fault);
    MEM_FREE(data);
    if (!ok) {
        // A sentence of its own under the message's headline.
        if (!fault->empty() && (*fault)[0] >= 'a' && (*fault)[0] <= 'z') (*fault)[0] = static_cast<char>((*fault)[0] - 32);
        *fault += ".";
    }
    return ok;
}

void PutMesh(CInstance* self, const SkyProjectContent& sky, StackTraceEntry& trace) {
    trace.line = 5;
    Set(self, num_vertices, static_cast<double>(sky.vertices.size()));
    for (size_t n = 0; n < sky.vertices.size(); ++n) {
        trace.line = 7;
        const double i = static_cast<double>(n);
        const SkyProjectContent::Vertex& v = sky.vertices[n];
        Set(self, vertex_x, i, v.x);
        Set(self, vertex_y, i, v.y);
        Set(self, vertex_z, i, v.z);
        Set(self, vertex_color, i, v.color);
        Set(self, vertex_group, i, v.group);
        Set(self, vertex_layer, i, v.layer);
    }
    trace.line = 19;
    Set(self, num_edges, static_cast<double>(sky.edges.size()));
    for (size_t n = 0; n < sky.edges.size(); ++n) {
        trace.line = 21;
        const double e = static_cast<double>(n);
        Set2(self, edge_v, e, 0, sky.edges[n][0]);
        Set2(self, edge_v, e, 1, sky.edges[n][1]);
    }
    trace.line = 25;
    Set(self, num_triangles, static_cast<double>(sky.triangles.size()));
    for (size_t n = 0; n < sky.triangles.size(); ++n) {
        trace.line = 27;
        const double t = static_cast<double>(n);
        for (int k = 0; k < 3; ++k) Set2(self, triangle_v, t, k, sky.triangles[n][k]);
        for (int k = 0; k < 3; ++k) Set2(self, triangle_n, t, k, sky.triangles[n][3 + k]);
    }
    trace.line = 36;
    Set(self, num_selected_vertices, static_cast<double>(sky.selected.size()));
    for (size_t n = 0; n < sky.selected.size(); ++n) {
        trace.line = 38;
        Set(self, selected_vertex, static_cast<double>(n), sky.selected[n]);
    }
}

// Every palette takes the file's colours; the picker then shows the colour of the entry that the
// palette's last-used mouse button has chosen.
void PutPalette(CInstance* self, CInstance* other, const SkyProjectContent& sky, StackTraceEntry& trace) {
    for (int k = 0; k < SKY_PALETTE_SIZE; ++k) {
        trace.line = 42;
        ObjectSet(obj::oPalette, palette::color, k, sky.palette[k]);
    }
    trace.line = 45;
    With(self, other, obj::oPalette, [&](CInstance* self, CInstance* other) {
        trace.line = 46;
        const double entry = Eq(Get(self, palette::last), 0) ? Get(self, palette::current_color_l)
                                                             : Get(self, palette::current_color_r);
        const double c = Get(self, palette::color, entry);
        CompiledLocal call;
        trace.line = 50;
        ObjectSet(obj::oRainbow, picker::hue, CallReal(self, other, &call, filefn::color_get_hue, c));
        ObjectSet(obj::oValue, picker::value, CallReal(self, other, &call, filefn::color_get_value, c));
        ObjectSet(obj::oValue, picker::saturation, CallReal(self, other, &call, filefn::color_get_saturation, c));
    });
}

void PutSketch(CInstance* self, const SkyProjectContent& sky, StackTraceEntry& trace) {
    trace.line = 55;
    Set(self, num_sketchlines, static_cast<double>(sky.sketchLines.size()));
    for (size_t n = 0; n < sky.sketchLines.size(); ++n) {
        trace.line = 57;
        const double j = static_cast<double>(n);
        const std::array<double, 6>& line = sky.sketchLines[n];
        Set(self, sketch_x1, j, line[0]);
        Set(self, sketch_y1, j, line[1]);
        Set(self, sketch_z1, j, line[2]);
        Set(self, sketch_x2, j, line[3]);
        Set(self, sketch_y2, j, line[4]);
        Set(self, sketch_z2, j, line[5]);
        Set(self, sketch_erased, j, 0);
    }
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_load_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_load_sky", 1);
    trace.line = 1;
    const std::string name = ArgText(argc, args, 0);
    SkyProjectContent sky;
    std::string fault;
    if (!ReadFile(name, &sky, &fault)) {
        ShowFileFault(self, other, "Could not load the sky from " + MappedName(name), fault);
        return ReturnReal(result, 0);
    }

    trace.line = 3;
    BuiltinSet(self, bv::background_color, sky.background);
    PutMesh(self, sky, trace);
    PutPalette(self, other, sky, trace);
    PutSketch(self, sky, trace);

    // The layer being edited becomes that of the first selected vertex.
    trace.line = 67;
    if (Gt(Get(self, num_selected_vertices), 0)) {
        Set(self, current_layer, Get(self, vertex_layer, Get(self, selected_vertex, 0)));
    }
    return ReturnReal(result, 1);
}
