// Section 5, whether the pointer counts as over the toolbar: timesinceclick is 0 while the
// left button is held and counts the frames since; only once it passes 5 is mouse_over_tools
// taken again from the widget under the pointer (an instance of oToolParent or of an object
// derived from it). A stroke begun on the dome thus goes on over the widgets, and a press on
// a widget never reaches the dome, until five frames after the release.
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double noone = -4;

// collision_point(mouse_x, mouse_y, oToolParent, false, true)
double WidgetUnderPointer(DrawFrame& f) {
    return CallReal(f.self, f.other, &f.call, fn::collision_point, BuiltinReal(f.self, bv::mouse_x),
                    BuiltinReal(f.self, bv::mouse_y), obj::oToolParent, 0, 1);
}

}  // namespace KW_LOCAL
}  // namespace

void Section5_ToolbarPointer(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 42;
    if (in.Button(mb_left)) {
        f.trace.line = 43;
        Set(self, timesinceclick, 0);
        return;
    }
    f.trace.line = 46;
    Set(self, timesinceclick, Get(self, timesinceclick) + 1);
    f.trace.line = 47;
    if (!Compiled_GreaterReal(Get(self, timesinceclick), 5)) return;
    f.trace.line = 48;
    if (IsTrue(Get(self, mouse_over_tools))) {
        f.trace.line = 49;
        if (Compiled_EqualReal(WidgetUnderPointer(f), noone)) {
            f.trace.line = 50;
            Set(self, mouse_over_tools, 0);
        }
    } else {
        f.trace.line = 54;
        if (Compiled_NotEqualReal(WidgetUnderPointer(f), noone)) {
            f.trace.line = 55;
            Set(self, mouse_over_tools, 1);
        }
    }
}
