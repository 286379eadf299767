// How the 3-D built-ins read their arguments: as reals (a missing argument is undefined, which
// the getter refuses), narrowed to floats or converted to integers without ever overflowing.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/Builtins.h"
#include "storage/MathArgs.h"

// A real narrowed to a float; values beyond the float range stay at its largest value.
inline float D3D_ToFloat(double d) {
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

// A real to the 64-bit integer toward zero, limited to the 64-bit range (NaN gives 0).
inline int64_t D3D_TruncateToInt64(double d) {
    if (!(d == d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Toward zero, limited to the 32-bit range.
inline int32_t D3D_TruncateToInt32(double d) {
    const int64_t v = D3D_TruncateToInt64(d);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// To the nearest (halves to even), limited to the 32-bit range.
inline int32_t D3D_RoundToInt32(double d) { return D3D_TruncateToInt32(std::nearbyint(d)); }

// A colour: rounded to the nearest integer, of which the low 32 bits count.
inline uint32_t D3D_RoundColour(double d) {
    return static_cast<uint32_t>(static_cast<uint64_t>(D3D_TruncateToInt64(std::nearbyint(d))));
}

// A colour truncated, of which the low 32 bits count.
inline uint32_t D3D_TruncateColour(double d) {
    return static_cast<uint32_t>(static_cast<uint64_t>(D3D_TruncateToInt64(d)));
}

// The arguments of one call, padded to the count the handler reads.
template <int N>
class D3DArgs {
public:
    D3DArgs(DynValue* args, int argc) : m_Padding{} { m_Args = m_Padding.Get(args, argc); }
    double Real(int i) const { return Arg_GetReal(m_Args, i); }
    float Float(int i) const { return D3D_ToFloat(Real(i)); }
    // A switch is on from 0.5.
    bool Switch(int i) const { return Real(i) >= 0.5; }
    int32_t Rounded(int i) const { return D3D_RoundToInt32(Real(i)); }
    int32_t Truncated(int i) const { return D3D_TruncateToInt32(Real(i)); }
    uint32_t Colour(int i) const { return D3D_RoundColour(Real(i)); }
    // A texture value, read as a number or a pointer.
    int32_t Texture(int i) const { return Arg_GetNumberOrPointer(m_Args, i); }
    DynValue* Raw() const { return m_Args; }

private:
    MathArgs<N> m_Padding;
    DynValue* m_Args = nullptr;
};

// Calls f with the first N arguments, each narrowed to a float.
template <int N, typename F>
void D3D_CallWithFloats(F f, DynValue* args, int argc) {
    const D3DArgs<N> a(args, argc);
    [&]<size_t... I>(std::index_sequence<I...>) { f(a.Float(static_cast<int>(I))...); }(std::make_index_sequence<N>{});
}
