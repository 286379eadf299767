// What the audio_ built-ins share: with audio off every one returns at once, reading no
// argument and leaving its result undefined; results are reals (truth values 1 and 0).
#pragma once
#include <cstdint>

#include "audio/AudioSwitches.h"
#include "core/Builtins.h"
#include "core/DynValue.h"

#define KW_AUDIO_HANDLER(name) void name(DynValue* result, CInstance*, CInstance*, int, DynValue* args)

namespace audio_functions {

inline void Real(DynValue* result, double value) { DynValue_SetReal(result, value); }
inline void Flag(DynValue* result, bool value) { DynValue_SetReal(result, value ? 1.0 : 0.0); }
// A listener mask, read back as an unsigned 32-bit number.
inline void Mask(DynValue* result, int32_t mask) { DynValue_SetReal(result, static_cast<double>(static_cast<uint32_t>(mask))); }
inline float Float(DynValue* args, int p) { return static_cast<float>(Arg_GetReal(args, p)); }

}  // namespace audio_functions
