#include "sprites/DrawColourFunctions.h"

#include <cmath>
#include <cstring>

#include "core/DynValue.h"
#include "graphics/Colour.h"

namespace {
namespace KW_LOCAL {

// A handler that reads n arguments sees the missing ones as undefined, which the typed getters
// refuse with their run-time error, instead of reading past the caller's array.
template <int N>
struct PaddedArgs {
    DynValue padded[N];
    DynValue* Get(DynValue* args, int argc) {
        if (argc >= N && args) return args;
        for (int i = 0; i < N; ++i) {
            if (i < argc && args) {
                std::memcpy(&padded[i], &args[i], sizeof(DynValue));
            } else {
                DynValue_SetUndefinedRaw(&padded[i]);
            }
        }
        return padded;
    }
};

// Sums and products of 32-bit integers wrap as the machine's integers do.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

void Register(const char* name, BuiltinHandler handler, int argc) {
    int index = -1;
    if (!Code_Function_Find(name, &index)) Function_Add(name, handler, argc, 0);
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Colour_MakeRGB_Direct(int32_t red, int32_t green, int32_t blue) {
    return KW_LOCAL::Wrap(static_cast<int64_t>(red) + static_cast<int64_t>(green) * 256 + static_cast<int64_t>(blue) * 65536);
}

KW_COLOUR_HANDLER(F_MakeColourRGB) {
    KW_LOCAL::PaddedArgs<3> a;
    args = a.Get(args, argc);
    const int32_t red = Arg_GetInt32(args, 0);
    const int32_t green = Arg_GetInt32(args, 1);
    const int32_t blue = Arg_GetInt32(args, 2);
    DynValue_SetReal(result, Colour_MakeRGB_Direct(red, green, blue));
}

// Divisions and remainders are those of 32-bit signed integers: a negative colour gives
// negative parts.
KW_COLOUR_HANDLER(F_ColourGetRed) {
    KW_LOCAL::PaddedArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, Arg_GetInt32(args, 0) % 256);
}

KW_COLOUR_HANDLER(F_ColourGetGreen) {
    KW_LOCAL::PaddedArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, (Arg_GetInt32(args, 0) / 256) % 256);
}

KW_COLOUR_HANDLER(F_ColourGetBlue) {
    KW_LOCAL::PaddedArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, (Arg_GetInt32(args, 0) / 65536) % 256);
}

// Hue, saturation and value are bytes 0..255 (a hue of 255 is a full turn). Each argument is
// truncated to an integer of which only the low byte counts.
KW_COLOUR_HANDLER(F_MakeColourHSV) {
    KW_LOCAL::PaddedArgs<3> a;
    args = a.Get(args, argc);
    const uint8_t hue = static_cast<uint8_t>(Arg_GetInt32(args, 0) & 0xFF);
    const uint8_t saturation = static_cast<uint8_t>(Arg_GetInt32(args, 1) & 0xFF);
    const uint8_t value = static_cast<uint8_t>(Arg_GetInt32(args, 2) & 0xFF);
    DynValue_SetReal(result, Colour_FromHSV(hue, saturation, value));
}

namespace {
namespace KW_LOCAL {

// The hue, saturation and value bytes of the colour argument (its low 24 bits).
struct HSVBytes {
    uint8_t hue = 0, saturation = 0, value = 0;
};
HSVBytes HSVOfArgument(DynValue* args, int argc) {
    PaddedArgs<1> a;
    args = a.Get(args, argc);
    HSVBytes hsv;
    Colour_GetHSV(static_cast<uint32_t>(Arg_GetInt32(args, 0)), &hsv.hue, &hsv.saturation, &hsv.value);
    return hsv;
}

}  // namespace KW_LOCAL
}  // namespace

KW_COLOUR_HANDLER(F_ColourGetHue) { DynValue_SetReal(result, KW_LOCAL::HSVOfArgument(args, argc).hue); }
KW_COLOUR_HANDLER(F_ColourGetSaturation) { DynValue_SetReal(result, KW_LOCAL::HSVOfArgument(args, argc).saturation); }
KW_COLOUR_HANDLER(F_ColourGetValue) { DynValue_SetReal(result, KW_LOCAL::HSVOfArgument(args, argc).value); }

// Per channel colour 1 × (1 − amount) + colour 2 × amount, the amount in single precision,
// rounded to the nearest whole number (ties to even) and kept to its low 8 bits.
KW_COLOUR_HANDLER(F_MergeColour) {
    KW_LOCAL::PaddedArgs<3> a;
    args = a.Get(args, argc);
    const uint32_t c1 = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    const uint32_t c2 = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    const double amount = Arg_GetFloat(args, 2);
    uint32_t merged = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double v1 = static_cast<double>((c1 >> shift) & 0xFF);
        const double v2 = static_cast<double>((c2 >> shift) & 0xFF);
        const double mix = v1 * (1.0 - amount) + v2 * amount;
        // A channel beyond the integers (an amount that is not finite or huge) becomes 0.
        const double rounded = std::nearbyint(mix);
        const int64_t whole = std::isfinite(rounded) && std::fabs(rounded) < 2147483648.0
                                  ? static_cast<int64_t>(rounded)
                                  : 0;
        merged |= (static_cast<uint32_t>(whole) & 0xFFu) << shift;
    }
    DynValue_SetReal(result, merged);
}

void InitColourFunctions() {
    using namespace KW_LOCAL;
    Register("make_color", F_MakeColourRGB, 3);
    Register("make_colour", F_MakeColourRGB, 3);
    Register("make_color_rgb", F_MakeColourRGB, 3);
    Register("make_colour_rgb", F_MakeColourRGB, 3);
    Register("color_get_red", F_ColourGetRed, 1);
    Register("colour_get_red", F_ColourGetRed, 1);
    Register("color_get_green", F_ColourGetGreen, 1);
    Register("colour_get_green", F_ColourGetGreen, 1);
    Register("color_get_blue", F_ColourGetBlue, 1);
    Register("colour_get_blue", F_ColourGetBlue, 1);
    Register("make_color_hsv", F_MakeColourHSV, 3);
    Register("make_colour_hsv", F_MakeColourHSV, 3);
    Register("color_get_hue", F_ColourGetHue, 1);
    Register("colour_get_hue", F_ColourGetHue, 1);
    Register("color_get_saturation", F_ColourGetSaturation, 1);
    Register("colour_get_saturation", F_ColourGetSaturation, 1);
    Register("color_get_value", F_ColourGetValue, 1);
    Register("colour_get_value", F_ColourGetValue, 1);
    Register("merge_color", F_MergeColour, 3);
    Register("merge_colour", F_MergeColour, 3);
}
