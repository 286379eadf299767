// The splash and show built-ins: they store their settings and show nothing.
#include "core/Builtins.h"
#include "game/Input.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/SplashSettings.h"

// The one instance that the setters here write, starting from the defaults in its struct, such as
// 640 by 480.
SplashSettings g_SplashSettings;
bool g_DeviceDoubleClick = true;

namespace {
namespace KW_LOCAL {

// The flag setters: the first argument, true above 0.5, into one field.
template <bool SplashSettings::*Field>
void SetFlag(int argc, DynValue* args) {
    // The field is a template argument, so each setter below is tied to its own member at compile
    // time. A call without arguments keeps the old value.
    if (argc > 0) g_SplashSettings.*Field = Arg_GetBool(args, 0);
}

// show_image, show_video, show_text: full screen as asked, the main flag its opposite.
void SetFullscreenAndMain(int argc, DynValue* args) {
    // Without the second argument both flags stay as they were.
    if (argc < 2) return;
    const bool fullscreen = Arg_GetBool(args, 1);
    // show_image with true as its second argument stores fullscreen true and main false. This
    // overwrites whatever splash_set_main stored earlier, and a later splash_set_main can make the
    // two flags agree again.
    g_SplashSettings.fullscreen = fullscreen;
    g_SplashSettings.main = !fullscreen;
}

}  // namespace KW_LOCAL
}  // namespace

void F_SplashSetCaption(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* text = argc > 0 ? Arg_GetString(args, 0) : nullptr;
    // The flag tells an empty caption from none: passing "" gives true with an empty text, while
    // no argument or a null string gives false.
    g_SplashSettings.hasCaption = text != nullptr;
    // A std::string must not be assigned a null pointer, so an empty literal takes its place.
    g_SplashSettings.caption = text != nullptr ? text : "";
}

void F_SplashSetFullscreen(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::fullscreen>(argc, args);
}
void F_SplashSetBorder(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::border>(argc, args);
}
void F_SplashSetAdapt(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::adapt>(argc, args);
}
void F_SplashSetTop(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::top>(argc, args);
}
void F_SplashSetMain(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::main>(argc, args);
}
void F_SplashSetCursor(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::cursor>(argc, args);
}
void F_SplashSetInterrupt(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::interrupt>(argc, args);
}
void F_SplashSetStopKey(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::stopKey>(argc, args);
}
void F_SplashSetStopMouse(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag<&SplashSettings::stopMouse>(argc, args);
}

void F_SplashSetSize(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // Width and height are stored together or not at all; a lone width is ignored. No range is
    // applied to either.
    if (argc < 2) return;
    g_SplashSettings.width = Arg_GetInt32(args, 0);
    g_SplashSettings.height = Arg_GetInt32(args, 1);
}

void F_SplashSetColor(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // Stored as the integer it arrives as, into the same field that show_text writes.
    if (argc > 0) g_SplashSettings.colour = Arg_GetInt32(args, 0);
}

void F_SplashSetScale(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    if (argc > 0) g_SplashSettings.scale = Arg_GetReal(args, 0);
}

// splash_show_video, splash_show_image, splash_show_text: nothing is shown.
void F_SplashShowFile(DynValue*, CInstance*, CInstance*, int, DynValue*) { IO_Clear(); }

// show_image and show_video.
void F_ShowImage(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // The file name in the first argument is not read. Too few arguments leave the settings alone,
    // but the input is still cleared.
    KW_LOCAL::SetFullscreenAndMain(argc, args);
    IO_Clear();
}

void F_ShowText(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFullscreenAndMain(argc, args);
    // The colour is the third argument and is optional. With true and 255 as the second and third
    // arguments, fullscreen becomes true, main false and colour 255.
    if (argc > 2) g_SplashSettings.colour = Arg_GetInt32(args, 2);
    IO_Clear();
}
