// The dome projection reads view 0's size from the running room, as view_wview[0] and
// view_hview[0] give it to scripts (0 while no room runs).
#include "game/GlobalVariables.h"
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/geometry/GeometryScripts.h"

namespace {
namespace KW_LOCAL {

double ViewWidth(int32_t view) {
    const RoomViewFields fields = Room_CurrentView(view);
    return fields.wview ? *fields.wview : 0;
}

double ViewHeight(int32_t view) {
    const RoomViewFields fields = Room_CurrentView(view);
    return fields.hview ? *fields.hview : 0;
}

}  // namespace KW_LOCAL
}  // namespace

void Controller_InstallViewReaders() { DomeProjection_SetViewReaders(KW_LOCAL::ViewWidth, KW_LOCAL::ViewHeight); }
