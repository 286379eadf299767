/*
 * Converts between a script colour and its hue, saturation and value bytes. The three getters
 * share one helper and differ only in the index they pass; the maker narrows its arguments to
 * bytes before the conversion.
 */
#include "sprites/ColourHSVFunctions.h"

#include "graphics/Colour.h"
#include "storage/MathArgs.h"

namespace {

// The mask wraps rather than clamps: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
uint8_t LowByte(DynValue* args, int p) { return static_cast<uint8_t>(Arg_GetInt32(args, p) & 0xFF); }

// One byte (0 hue, 1 saturation, 2 value) of the colour argument.
void AnswerHSVByte(DynValue* result, int argc, DynValue* args, int which) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    uint8_t hsv[3] = {};
    Colour_GetHSV(static_cast<uint32_t>(Arg_GetInt32(args, 0)), &hsv[0], &hsv[1], &hsv[2]);
    // The index is not checked here, so callers must pass 0, 1 or 2.
    DynValue_SetReal(result, hsv[which]);
}

}  // namespace

void F_MakeColourHSV(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    MathArgs<3> a;
    args = a.Get(args, argc);
    const uint8_t hue = LowByte(args, 0);
    const uint8_t saturation = LowByte(args, 1);
    const uint8_t value = LowByte(args, 2);
    DynValue_SetReal(result, Colour_FromHSV(hue, saturation, value));
}

void F_ColourGetHue(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    AnswerHSVByte(result, argc, args, 0);
}

void F_ColourGetSaturation(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    AnswerHSVByte(result, argc, args, 1);
}

void F_ColourGetValue(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    AnswerHSVByte(result, argc, args, 2);
}
