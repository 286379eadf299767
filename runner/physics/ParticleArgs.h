// How the particle built-ins read their arguments: reals, bools and 32- and 64-bit integers as
// their number, any other kind (a string, a pointer, undefined) as 0 without a message, so no
// pointer's bits ever become a number. Whole numbers are rounded to the nearest, halves to
// even, and never overflow.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

double ParticleArg_Number(const DynValue* args, int p);
// An id: a number beyond the 32-bit range (or not a number) names nothing (-1).
int32_t ParticleArg_Id(const DynValue* args, int p);
// A whole number held inside the 32-bit range (0 for not a number).
int32_t ParticleArg_Whole(const DynValue* args, int p);
// A count of particles, in 64 bits (held inside their range; 0 for not a number).
int64_t ParticleArg_Count(const DynValue* args, int p);
// A colour: the low 32 bits of the whole number.
uint32_t ParticleArg_Colour(const DynValue* args, int p);
// True from 0.5 up.
bool ParticleArg_Flag(const DynValue* args, int p);
// The number in single precision (beyond its range: an infinity of the same sign).
float ParticleArg_Float(const DynValue* args, int p);
