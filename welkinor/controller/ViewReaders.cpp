// The dome projection reads view 0's size from the running room, as view_wview[0] and
// view_hview[0] give it to scripts (0 while no room runs).
#include "game/GlobalVariables.h"
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/geometry/GeometryScripts.h"

namespace {

double ViewWidth(int32_t view) {
    RoomFields room;
    if (view < 0 || view >= ROOM_VIEW_COUNT || !Room_CurrentFields(&room) || !room.views[view].wview) return 0;
    return *room.views[view].wview;
}

double ViewHeight(int32_t view) {
    RoomFields room;
    if (view < 0 || view >= ROOM_VIEW_COUNT || !Room_CurrentFields(&room) || !room.views[view].hview) return 0;
    return *room.views[view].hview;
}

}  // namespace

void Controller_InstallViewReaders() { DomeProjection_SetViewReaders(ViewWidth, ViewHeight); }
