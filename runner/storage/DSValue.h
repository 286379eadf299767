// Value helpers shared by the data structures: copying into and releasing container slots,
// the nesting marks that make a stored number the handle of an owned map or list, and the
// comparison tolerance the containers use.
#pragma once
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "core/DynValue.h"

// Mark bits of a stored value's kind word.
constexpr uint32_t DS_MARK_BITS = KIND_TAG_LIST | KIND_TAG_MAP;

// The flags word of a marked real remembers which occupant of the handle slot the mark was
// made for (see DSHandles.h). Zero: unknown (any live occupant is owned). This value: the
// mark was restored from a text form and owns nothing.
constexpr uint32_t DS_MARK_GENERATION_NONE = 0xFFFFFFFFu;

// Releases what a slot holds; the slot becomes undefined.
inline void DS_Release(DynValue* slot) {
    slot->kind &= KIND_MASK;
    DynValue_Free(slot);
    DynValue_SetUndefinedRaw(slot);
}

// The slot takes a copy of the value (strings and arrays gain a reference; marks and the
// flags word are copied with it). The slot's previous content is released.
[[gnu::always_inline]] inline void DS_Copy(DynValue* slot, const DynValue* value) {
    if (slot == value) return;
    // A number over a slot that holds nothing to free: its 16 bytes, as DynValue_Assign copies them.
    const uint32_t kind = value->kind;
    if ((kind == VALUE_REAL || kind == VALUE_INT64 || kind == VALUE_BOOL) && (slot->kind & KIND_MASK) - 1u >= 3u) {
        *slot = *value;
        return;
    }
    slot->kind &= KIND_MASK;
    DynValue_Assign(slot, value);
}

// Copy into a slot whose content is raw (never initialised, or already moved away).
inline void DS_CopyIntoRaw(DynValue* slot, const DynValue* value) {
    DynValue_SetUndefinedRaw(slot);
    DynValue_Assign(slot, value);
}

// A value counts as a nesting mark when the low 16 bits of its kind word are clear and
// bit 31 (map) or bit 30 (list) is set.
inline bool DS_IsMarked(const DynValue* v) {
    return (v->kind & 0xFFFFu) == 0 && (v->kind & DS_MARK_BITS) != 0;
}

// The handle a marked real carries: its number truncated toward zero; -1 when it is not a
// number that fits a handle.
inline int32_t DS_HandleFromReal(double d) {
    if (!(d > -1.0 && d < 2147483648.0)) return -1;
    return static_cast<int32_t>(d);
}

// Handle conversion of the few handlers that round the payload to the nearest integer (ties
// to even) without looking at the kind; -1 for a number outside the handle range.
inline int32_t DS_HandleNearest(const DynValue* v) {
    // A whole number in the range, as a handle usually is, is its own nearest. The processor's
    // truncation gives INT32_MIN for anything outside the range, which only -2^31 itself equals.
#if defined(__SSE2__)
    const int32_t whole = _mm_cvttsd_si32(_mm_set_sd(v->real));
    if (static_cast<double>(whole) == v->real) return whole;
#else
    if (v->real >= -2147483648.0 && v->real <= 2147483647.0) {
        const auto whole = static_cast<int32_t>(v->real);
        if (static_cast<double>(whole) == v->real) return whole;
    }
#endif
    double d = std::nearbyint(v->real);
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return -1;
    return static_cast<int32_t>(d);
}

// The data-structure precision: the tolerance of every comparison of stored values.
double DS_GetPrecision();
// Stores |precision| (ds_set_precision); no bound: with 0 no two reals compare as equal.
void DS_SetPrecisionValue(double precision);

// Comparison of two stored values under the data-structure precision.
int DS_Compare(const DynValue* a, const DynValue* b);
