/*
 * Collects pointers to the colour widgets' name references in two static tables, variables and
 * functions apart, and hands each out through a getter.
 */
#include "welkinor/ui/ColourWidgetNames.h"

namespace {
namespace KW_LOCAL {
// The header's references are inline variables, so these addresses are the very objects the
// widgets use; a name added there needs an entry here to be reached through this list.
CompiledNameRef* const kVariableRefs[] = {
    &widget::active,          &widget::mx,          &widget::tolerance,          &widget::is_active,
    &widget::copied_undo_layers, &widget::copied_redo_layers, &widget::copied_vertices,
    &ctl::brush_color2,       &ctl::brush_opacity2, &bv::xstart,                 &bv::id,
    nullptr,
};
CompiledNameRef* const kFunctionRefs[] = {
    &fn::draw_primitive_begin_texture, &fn::draw_vertex_texture_color, &fn::sprite_get_texture,
    &fn::draw_text_transformed,        &fn::draw_set_colour,           &fn::draw_set_halign,
    &fn::collision_point,              &fn::round,                     &fn::floor,
    nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

CompiledNameRef* const* ColourWidget_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* ColourWidget_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
