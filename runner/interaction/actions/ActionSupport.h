// What the action handlers share: their signature, and the relative flag applied to positions
// and amounts (sums in double precision from the stored single-precision fields).
#pragma once
#include <cstdint>
#include <string>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/Instance.h"
#include "game/Objects.h"

#define KW_ACTION(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

inline float Action_RelativeX(const CInstance* self, float x) {
    return g_ArgumentRelative && self != nullptr ? static_cast<float>(static_cast<double>(self->m_X) + x) : x;
}
inline float Action_RelativeY(const CInstance* self, float y) {
    return g_ArgumentRelative && self != nullptr ? static_cast<float>(static_cast<double>(self->m_Y) + y) : y;
}
// The amount, or the current value plus the amount while the relative flag is set.
inline float Action_Amount(float current, float amount) {
    return g_ArgumentRelative ? static_cast<float>(static_cast<double>(current) + amount) : amount;
}
inline double Action_Amount(double current, double amount) { return g_ArgumentRelative ? current + amount : amount; }

// An operation argument of the comparing questions: 1 smaller, 2 larger, anything else equal.
inline bool Action_Compare(double value, double against, int32_t operation) {
    if (operation == 1) return value < against;
    if (operation == 2) return value > against;
    return value == against;
}

// A stored number truncated to 32 bits; NaN gives 0 and numbers beyond the range its ends.
inline int32_t Action_ToInt32(double d) {
    if (!(d == d)) return 0;
    if (d <= -2147483648.0) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(d);
}

inline void Action_SetFlag(DynValue* result, bool flag) { DynValue_SetReal(result, flag ? 1.0 : 0.0); }

// The value's text form (whole reals without decimals), with "#" turned into line breaks when
// asked.
std::string Action_TextForm(const DynValue* value, bool hashToNewline);
