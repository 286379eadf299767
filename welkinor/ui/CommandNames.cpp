/*
 * Lists the name references of the command buttons and menus in two static tables, which the
 * getters expose without copying.
 */
#include "welkinor/ui/CommandNames.h"

namespace {
namespace KW_LOCAL {
// The built-in image_yscale belongs here with the instance variables, since only functions go in
// the other table.
CompiledNameRef* const kVariableRefs[] = {
    &command::select_menu, &command::cam_pitch, &command::cam_yaw,   &command::cam_lx,
    &command::cam_ly,      &command::cam_lz,    &menu::num_options,  &menu::option,
    &menu::desc,           &menu::image_yscale, nullptr,
};
// The null must stay last: the getter returns a bare pointer with no count, so nothing else marks
// the end.
CompiledNameRef* const kFunctionRefs[] = {
    &cmdfn::instance_create,  &cmdfn::instance_exists, &cmdfn::instance_destroy,
    &cmdfn::mouse_check_button_released, &cmdfn::draw_set_colour, &cmdfn::draw_set_halign,
    &cmdfn::draw_text,        &cmdfn::string_pos,      &cmdfn::string_copy,
    nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

CompiledNameRef* const* Command_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* Command_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
