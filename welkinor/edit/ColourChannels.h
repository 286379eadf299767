// The red, green and blue channels (0..255 each) of one of the editor's colours, read with the
// colour built-ins as the colour scripts read them.
#pragma once
#include "welkinor/AppScript.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace app {

struct Channels {
    double red, green, blue;
};

inline Channels ChannelsOf(CInstance* self, CInstance* other, double colour) {
    CompiledLocal call;
    return {CallReal(self, other, &call, fn::color_get_red, colour), CallReal(self, other, &call, fn::color_get_green, colour),
            CallReal(self, other, &call, fn::color_get_blue, colour)};
}

}  // namespace app
