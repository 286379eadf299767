#include "welkinor/files/FileNames.h"

namespace {
CompiledNameRef* const kVariableRefs[] = {
    &ctl::last_autosave, &ctl::num_sketchlines, &ctl::sketch_erased,
    &ctl::sketch_x1, &ctl::sketch_y1, &ctl::sketch_z1, &ctl::sketch_x2, &ctl::sketch_y2, &ctl::sketch_z2,
    &palette::color, &palette::current_color_l, &palette::current_color_r, &palette::last,
    &picker::hue, &picker::value, &picker::saturation,
    &bv::background_color, &bv::working_directory, nullptr,
};
CompiledNameRef* const kFunctionRefs[] = {
    &filefn::show_message, &filefn::color_get_hue, &filefn::color_get_saturation, &filefn::color_get_value,
    nullptr,
};
}  // namespace

CompiledNameRef* const* Files_VariableRefs() { return kVariableRefs; }
CompiledNameRef* const* Files_FunctionRefs() { return kFunctionRefs; }
