/*
 * Gathers the addresses of the name references the header defines into two lists, variables and
 * built-in functions, and hands them out for linking. The entries point at the inline objects
 * themselves, so what is bound through a list is what the widgets' code uses.
 */
#include "welkinor/ui/WidgetNames.h"

namespace {
namespace KW_LOCAL {
// The null must stay last, as the lists carry no length. A name added to the header needs an entry
// here, or in the function list, to be reached this way.
CompiledNameRef* const kVariableRefs[] = {
    &widget::description,   &widget::hlock,          &widget::vlock,           &widget::xlock,
    &widget::ylock,         &ctl::mouse_over_tools,  &ctl::edit_mode,          &ctl::pipette_create,
    &ctl::shiftcontrol,     &ctl::display_edges,     &ctl::display_faces,      &ctl::display_points,
    &ctl::display_selection, &ctl::display_sketch,   &ctl::display_layers,     &ctl::display_axis,
    &ctl::sel_vert,         &bv::x,                  &bv::y,                   &bv::sprite_index,
    &bv::image_index,       &bv::image_speed,        &bv::view_wview,          &bv::view_hview,
    &bv::view_wport,        &bv::view_hport,         &bv::application_surface, nullptr,
};
CompiledNameRef* const kFunctionRefs[] = {
    &fn::point_in_rectangle,     &fn::mouse_check_button,    &fn::mouse_check_button_pressed,
    &fn::draw_sprite,            &fn::draw_sprite_ext,       &fn::draw_self,
    &fn::window_get_width,       &fn::window_get_height,     &fn::display_set_gui_size,
    &fn::display_get_gui_width,  &fn::display_get_gui_height, &fn::surface_resize,
    nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

CompiledNameRef* const* Widget_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* Widget_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
