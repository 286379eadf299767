// What the graphics built-ins share: the call padded to the arguments a handler reads, texture
// values in and out, the frame a negative sub-image stands for, the room rectangle of the tiled
// drawings and the errors of built-ins whose back ends are not part of this runner yet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "core/Builtins.h"
#include "storage/MathArgs.h"

// Calls the handler with at least N arguments: those the caller left out are undefined values
// (which the typed getters refuse with their error), so no handler reads past the caller's array.
template <int N, BuiltinHandler Handler>
void Padded(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args) {
    if constexpr (N > 0) {
        if (argc < N) {
            MathArgs<N> padded;
            Handler(result, self, other, N, padded.Get(args, argc));
            return;
        }
    }
    Handler(result, self, other, argc, args);
}

// Arguments read in order from `first` on, as a tuple: float, double (a real), int32_t,
// uint32_t (a colour: an integer taken as its 32 bits) and bool (true above 0.5). The reads
// happen left to right, so the first bad argument is the one reported.
//     const auto [x1, y1, x2, y2, outline] = ReadArgs<float, float, float, float, bool>(args);
template <typename T>
T ReadArg(DynValue* args, int p);
template <>
inline float ReadArg<float>(DynValue* args, int p) { return Arg_GetFloat(args, p); }
template <>
inline double ReadArg<double>(DynValue* args, int p) { return Arg_GetReal(args, p); }
template <>
inline int32_t ReadArg<int32_t>(DynValue* args, int p) { return Arg_GetInt32(args, p); }
template <>
inline uint32_t ReadArg<uint32_t>(DynValue* args, int p) { return static_cast<uint32_t>(Arg_GetInt32(args, p)); }
template <>
inline bool ReadArg<bool>(DynValue* args, int p) { return Arg_GetBool(args, p); }

template <typename... T, size_t... I>
std::tuple<T...> ReadArgsAt(DynValue* args, int first, std::index_sequence<I...>) {
    // A braced list is evaluated in order.
    return std::tuple<T...>{ReadArg<T>(args, first + static_cast<int>(I))...};
}

template <typename... T>
std::tuple<T...> ReadArgs(DynValue* args, int first = 0) {
    return ReadArgsAt<T...>(args, first, std::index_sequence_for<T...>{});
}

// A texture argument (read with the number-or-pointer getter) as the texture value the graphics
// core resolves.
double GraphicsArg_Texture(DynValue* args, int p);
// A texture value as the script sees it: a value of the pointer kind holding the handle.
void GraphicsResult_Texture(DynValue* result, int64_t handle);

// The frame of an image index rounded down (2.999 gives 2, -0.5 gives -1); values no frame
// number holds (NaN, beyond the 32-bit range) give 0.
int32_t Graphics_FloorFrame(float imageIndex);
// The same truncated toward zero (-0.5 gives 0).
int32_t Graphics_TruncFrame(float imageIndex);
// The sub-image argument: a negative one stands for the instance's image_index rounded down.
int32_t GraphicsArg_SubImage(CInstance* self, DynValue* args, int p);

// The current room's size (0 × 0 without a room): the region of the tiled drawings.
void Graphics_RoomSize(float* width, float* height);

// Reports that a built-in's back end is not part of this runner yet (a run-time error that
// names it).
void Graphics_NotAvailable(const char* name);
