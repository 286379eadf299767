// Step 2 of the GUI layer: the status line in white on the band: the current layer, the vertex
// counts (all, in the current layer, selected), the edges, the triangles, the tool and the
// undos (one less than the snapshots taken, so -1 before the first). Each value goes through
// string(), so whole numbers show without decimals.
#include <string>

#include "welkinor/controller/gui/GuiDrawing.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// string(value), appended to the text.
void AppendString(GuiFrame& g, std::string& text, DynValue* value) {
    CompiledLocal converted;
    CallValues(g.self, g.other, &converted, fn::string, value);
    const char* chars = DynValue_GetText(&converted);
    if (chars && converted.str && converted.str->length > 0)
        text.append(chars, static_cast<size_t>(converted.str->length));
}
void AppendString(GuiFrame& g, std::string& text, double x) {
    CompiledLocal value;
    Put(value, x);
    AppendString(g, text, &value);
}

}  // namespace KW_LOCAL
}  // namespace

void GuiStep2_StatusLine(GuiFrame& g) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = g.self;
    g.trace.line = 10;
    gui::SetColour(g, gui::c_white);
    g.trace.line = 11;
    std::string text = "Current layer: ";
    AppendString(g, text, Var(self, current_layer));
    text += "|   Vertices: ";
    AppendString(g, text, Var(self, num_vertices));
    text += " - In layer: ";
    AppendString(g, text, Get(self, layer_vertices, Get(self, current_layer)));
    text += " - Selected: ";
    AppendString(g, text, Var(self, num_selected_vertices));
    text += "   |   Edges: ";
    AppendString(g, text, Var(self, num_edges));
    text += "   |   Triangles: ";
    AppendString(g, text, Var(self, num_triangles));
    text += "   |   Edit mode: ";
    AppendString(g, text, Var(self, edit_mode));
    text += "   |   Undos: ";
    AppendString(g, text, Get(self, num_undo_layers) - 1);
    CompiledLocal x, y, line;
    Put(x, 5);
    Put(y, BuiltinAt(self, bv::view_hview, 0) - 22);
    DynValue_SetString(&line, text.c_str());
    CallValues(self, g.other, &g.call, guifn::draw_text, &x, &y, &line);
}
