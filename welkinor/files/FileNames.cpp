/*
 * Gathers the name references of script variables and of functions into two null-terminated
 * tables, each handed out by its own accessor, so that a caller can walk them without knowing
 * their length.
 */
#include "welkinor/files/FileNames.h"

namespace {
namespace KW_LOCAL {
// The pointers are const but the references behind them are not: a change made through this table
// reaches all code that uses the same reference.
CompiledNameRef* const kVariableRefs[] = {
    &ctl::last_autosave, &ctl::autosave_fault_told, &ctl::num_sketchlines, &ctl::sketch_erased,
    &ctl::sketch_x1, &ctl::sketch_y1, &ctl::sketch_z1, &ctl::sketch_x2, &ctl::sketch_y2, &ctl::sketch_z2,
    &project::modelname, &project::directory,
    &palette::color, &palette::current_color_l, &palette::current_color_r, &palette::last,
    &picker::hue, &picker::value, &picker::saturation,
    &bv::background_color, &bv::working_directory, nullptr,
};
// New entries go before the nullptr, since no count is returned to stop a walk.
CompiledNameRef* const kFunctionRefs[] = {
    &filefn::show_message, &filefn::show_question, &filefn::color_get_hue, &filefn::color_get_saturation,
    &filefn::color_get_value, &filefn::filename_name, &filefn::filename_path, &filefn::filename_ext,
    &filefn::file_exists, &filefn::string_replace, &filefn::string_length, &filefn::is_string,
    &filefn::get_open_filename_ext, &filefn::get_save_filename, &filefn::window_set_caption, nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

// Points at static storage, which the caller must not free.
CompiledNameRef* const* Files_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* Files_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
