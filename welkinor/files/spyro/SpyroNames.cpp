/*
 * Gathers the name references of SpyroNames.h into two tables, variables and functions, for
 * binding at load. The tables point at the shared inline objects, so an index bound through them
 * reaches every file using the name.
 */
#include "welkinor/files/spyro/SpyroNames.h"

namespace {
namespace KW_LOCAL {
CompiledNameRef* const kVariableRefs[] = {
    &spyro::vert_redir, &spyro::sector_list, &spyro::directory, &spyro::poly_extra_vertices,
    &spyro::mouse_over_tools, &spyro::description,
    &spyrobv::background_color, &spyrobv::image_speed, &spyrobv::x, &spyrobv::y, nullptr,
};
// No count is handed out, so a new name must stand before the closing nullptr, where a walk of the
// list stops.
CompiledNameRef* const kFunctionRefs[] = {
    &spyrofn::draw_set_colour, &spyrofn::draw_rectangle, &spyrofn::draw_sprite_ext, &spyrofn::draw_self,
    &spyrofn::d3d_model_create, &spyrofn::d3d_model_primitive_begin, &spyrofn::d3d_model_primitive_end,
    &spyrofn::d3d_model_vertex_colour, &spyrofn::ds_exists, &spyrofn::ds_list_create, &spyrofn::ds_list_add,
    &spyrofn::ds_list_size, &spyrofn::ds_list_find_value, &spyrofn::get_open_filename_ext, &spyrofn::is_string,
    &spyrofn::string_length, &spyrofn::file_exists, &spyrofn::filename_path, &spyrofn::ini_open,
    &spyrofn::ini_write_string, &spyrofn::ini_close, &spyrofn::point_in_rectangle, &spyrofn::mouse_check_button,
    &spyrofn::mouse_check_button_pressed, nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

// The table's pointers are const but the references they point to are not, so the caller can fill
// them in.
CompiledNameRef* const* Spyro_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* Spyro_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
