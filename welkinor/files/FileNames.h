// The names through which the project-file scripts and the buttons that load and save the sky
// (the project, export and import buttons) reach what the mesh and editing scripts do not: the
// controller's autosave mark, sketch lines and the project's name and folder, the palette and
// colour picker widgets, two built-in variables and the built-ins that report, ask, take colours
// and file names apart and ask for a file. Bound by name at load like the names of
// SkyModelNames.h.
#pragma once
#include "core/CompiledCode.h"

// Variables of the controller instance (oController).
namespace ctl {
// num_undo_layers at the last autosave.
inline CompiledNameRef last_autosave{"last_autosave", 0};
// 1 once a failed autosave was told to the user (unset until then).
inline CompiledNameRef autosave_fault_told{"autosave_fault_told", 0};
// The sketch lines: their count, the eraser's mark per line and the two end points on the dome.
inline CompiledNameRef num_sketchlines{"num_sketchlines", 0};
inline CompiledNameRef sketch_erased{"sketch_erased", 0};
inline CompiledNameRef sketch_x1{"sketch_x1", 0};
inline CompiledNameRef sketch_y1{"sketch_y1", 0};
inline CompiledNameRef sketch_z1{"sketch_z1", 0};
inline CompiledNameRef sketch_x2{"sketch_x2", 0};
inline CompiledNameRef sketch_y2{"sketch_y2", 0};
inline CompiledNameRef sketch_z2{"sketch_z2", 0};
}  // namespace ctl

// Variables of the controller instance (oController) that name the project: the file name
// without its folder ("untitled.welk" at start), shown as the window caption, and the folder of
// the last file picked in a project, import or export dialog, ending in its separator ("" for
// none).
namespace project {
inline CompiledNameRef modelname{"modelname", 0};
inline CompiledNameRef directory{"directory", 0};
}  // namespace project

// Variables of the palette (oPalette): its 40 colours, the entries chosen for the left and the
// right mouse button, and which button picked last (0 left, 1 right).
namespace palette {
inline CompiledNameRef color{"color", 0};
inline CompiledNameRef current_color_l{"current_color_l", 0};
inline CompiledNameRef current_color_r{"current_color_r", 0};
inline CompiledNameRef last{"last", 0};
}  // namespace palette

// Variables of the colour picker: the hue strip (oRainbow) and the saturation/value field
// (oValue), each 0 to 255.
namespace picker {
inline CompiledNameRef hue{"hue", 0};
inline CompiledNameRef value{"value", 0};
inline CompiledNameRef saturation{"saturation", 0};
}  // namespace picker

// Built-in variables.
namespace bv {
inline CompiledNameRef background_color{"background_color", 0};
inline CompiledNameRef working_directory{"working_directory", 0};
}  // namespace bv

// Built-ins the file scripts and buttons call by index (besides those of SkyModelNames.h).
namespace filefn {
inline CompiledNameRef show_message{"show_message", 0};
inline CompiledNameRef show_question{"show_question", 0};
inline CompiledNameRef color_get_hue{"color_get_hue", 0};
inline CompiledNameRef color_get_saturation{"color_get_saturation", 0};
inline CompiledNameRef color_get_value{"color_get_value", 0};
// File names and texts.
inline CompiledNameRef filename_name{"filename_name", 0};
inline CompiledNameRef filename_path{"filename_path", 0};
inline CompiledNameRef filename_ext{"filename_ext", 0};
inline CompiledNameRef file_exists{"file_exists", 0};
inline CompiledNameRef string_replace{"string_replace", 0};
inline CompiledNameRef string_length{"string_length", 0};
inline CompiledNameRef is_string{"is_string", 0};
// The file dialogs and the window's caption.
inline CompiledNameRef get_open_filename_ext{"get_open_filename_ext", 0};
inline CompiledNameRef get_save_filename{"get_save_filename", 0};
inline CompiledNameRef window_set_caption{"window_set_caption", 0};
}  // namespace filefn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Files_VariableRefs();
CompiledNameRef* const* Files_FunctionRefs();
