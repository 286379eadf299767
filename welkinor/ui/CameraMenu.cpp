// The camera menu (oCameraMenu): eight camera presets in rows over oButCamera. Releasing the left
// button over a row sets the controller's camera angles or distance at once, recomputes its
// viewing direction from the angles and closes the menu; the controller places the camera from
// them in its next draw event. Its tooltip is empty until the pointer reaches a row, then that
// row's description.
#include <iterator>
#include <optional>

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/ui/CommandNames.h"
#include "welkinor/ui/CommandScripts.h"
#include "welkinor/ui/MenuRows.h"
#include "welkinor/ui/RingDrawing.h"

namespace {
namespace KW_LOCAL {
using namespace app;

constexpr MenuRow kRows[] = {
    {"Look along horizon", "Aligns the camera to look along the ground plane"},
    {"Look straight down", "Aligns the camera to look straight down"},
    {"Look straight up", "Aligns the camera to look straight up"},
    {"Look from center", "Moves the camera to the center of the sky"},
    {"Look along X", "Aligns the camera to look along the positive direction of X axis"},
    {"Look along -X", "Aligns the camera to look along the negative direction of X axis"},
    {"Look along Y", "Aligns the camera to look along the positive direction of Y axis"},
    {"Look along -Y", "Aligns the camera to look along the negative direction of Y axis"},
};

// A preset: the values it gives cam_pitch, cam_yaw and cam_dist; one it leaves as it is is empty.
struct Preset {
    std::optional<double> pitch, yaw, dist;
};
constexpr std::nullopt_t kKept = std::nullopt;
constexpr Preset kPresets[] = {
    {0, kKept, kKept},  {90, kKept, kKept}, {-90, kKept, kKept}, {kKept, kKept, 50},
    {0, 0, kKept},      {0, 180, kKept},    {0, 90, kKept},      {0, 270, kKept},
};
static_assert(std::size(kPresets) == std::size(kRows));

// The preset of the row, in the controller; then the viewing direction from the angles.
void Choose(CInstance* self, CInstance* other, StackTraceEntry& trace, double row) {
    const Preset& preset = kPresets[static_cast<size_t>(row)];
    With(self, other, obj::oController, [&](CInstance* controller, CInstance* caller) {
        CompiledLocal call;
        trace.line = 10;
        if (preset.pitch) Set(controller, command::cam_pitch, *preset.pitch);
        if (preset.yaw) Set(controller, command::cam_yaw, *preset.yaw);
        if (preset.dist) Set(controller, ctl::cam_dist, *preset.dist);
        const double pitch = Get(controller, command::cam_pitch);
        const double yaw = Get(controller, command::cam_yaw);
        trace.line = 15;
        Set(controller, command::cam_lx,
            CallReal(controller, caller, &call, ring::lengthdir_x,
                     CallReal(controller, caller, &call, ring::lengthdir_x, 1, yaw), pitch));
        trace.line = 16;
        Set(controller, command::cam_ly,
            CallReal(controller, caller, &call, ring::lengthdir_x,
                     CallReal(controller, caller, &call, ring::lengthdir_y, 1, yaw), pitch));
        trace.line = 17;
        Set(controller, command::cam_lz, CallReal(controller, caller, &call, ring::lengthdir_y, 1, pitch));
    });
}

// The row's text whole, 2 pixels inside the row's left end.
void RowText(CInstance* self, CInstance* other, StackTraceEntry& trace, double row, double left, double top) {
    CompiledLocal option;
    trace.line = 25;
    MenuOption(self, row, &option);
    MenuDrawText(self, other, left, top, &option);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oCameraMenu_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oCameraMenu_Create_0", 1);
    MenuCreate(self, other, trace, "", KW_LOCAL::kRows, static_cast<int>(std::size(KW_LOCAL::kRows)), 0, 1);
}

void ksc_Object_oCameraMenu_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oCameraMenu_Draw_0", 1);
    MenuDraw(self, other, trace, KW_LOCAL::Choose, KW_LOCAL::RowText);
}
