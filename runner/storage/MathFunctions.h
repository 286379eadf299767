// The maths family of built-ins (numbers, random, aggregates, geometry, epsilon), the typed
// entries compiled code calls directly, and the registration of the whole family together
// with the string (StringFunctions.h) and type, array and conversion (TypeFunctions.h)
// built-ins.
#pragma once
#include <cstdint>

#include "core/Builtins.h"

// π rounded to single precision: every degree/radian conversion uses it.
constexpr double MATH_PI_SINGLE = 3.1415927410125732;
// Trigonometric results smaller than this (0.00001 in single precision) become 0.
constexpr double MATH_SNAP_EPSILON = 9.999999747378752e-06;

// --- typed entries -------------------------------------------------------------------------
double Math_Abs(double x);
double Math_Sign(double x);
double Math_Cos(double x);
double Math_DegToRad(double x);
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
void DynValue_Min(DynValue* result, int count, DynValue** values);
void DynValue_Max(DynValue* result, int count, DynValue** values);
// A random number of magnitude below |m| with the sign of m (m is not 0).
int64_t Random_Int64Below(int64_t m);

// Registers the 108 built-ins of the family, in their fixed order.
void InitMathFunctions();

// --- built-ins -----------------------------------------------------------------------------
#define KW_MATH_HANDLER(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)
KW_MATH_HANDLER(F_Random);
KW_MATH_HANDLER(F_RandomRange);
KW_MATH_HANDLER(F_IRandom);
KW_MATH_HANDLER(F_IRandomRange);
KW_MATH_HANDLER(F_RandomUseOldVersion);
KW_MATH_HANDLER(F_RandomSetSeed);
KW_MATH_HANDLER(F_RandomGetSeed);
KW_MATH_HANDLER(F_Randomize);
KW_MATH_HANDLER(F_Abs);
KW_MATH_HANDLER(F_Round);
KW_MATH_HANDLER(F_Floor);
KW_MATH_HANDLER(F_Ceil);
KW_MATH_HANDLER(F_Sign);
KW_MATH_HANDLER(F_Frac);
KW_MATH_HANDLER(F_Sqrt);
KW_MATH_HANDLER(F_Sqr);
KW_MATH_HANDLER(F_Exp);
KW_MATH_HANDLER(F_Ln);
KW_MATH_HANDLER(F_Log2);
KW_MATH_HANDLER(F_Log10);
KW_MATH_HANDLER(F_Sin);
KW_MATH_HANDLER(F_Cos);
KW_MATH_HANDLER(F_Tan);
KW_MATH_HANDLER(F_ArcSin);
KW_MATH_HANDLER(F_ArcCos);
KW_MATH_HANDLER(F_ArcTan);
KW_MATH_HANDLER(F_ArcTan2);
KW_MATH_HANDLER(F_DSin);
KW_MATH_HANDLER(F_DCos);
KW_MATH_HANDLER(F_DTan);
KW_MATH_HANDLER(F_DArcSin);
KW_MATH_HANDLER(F_DArcCos);
KW_MATH_HANDLER(F_DArcTan);
KW_MATH_HANDLER(F_DArcTan2);
KW_MATH_HANDLER(F_DegToRad);
KW_MATH_HANDLER(F_RadToDeg);
KW_MATH_HANDLER(F_Power);
KW_MATH_HANDLER(F_LogN);
KW_MATH_HANDLER(F_Min);
KW_MATH_HANDLER(F_Max);
KW_MATH_HANDLER(F_Mean);
KW_MATH_HANDLER(F_Median);
KW_MATH_HANDLER(F_Choose);
KW_MATH_HANDLER(F_Clamp);
KW_MATH_HANDLER(F_Lerp);
KW_MATH_HANDLER(F_PointDistance);
KW_MATH_HANDLER(F_PointDirection);
KW_MATH_HANDLER(F_LengthDirX);
KW_MATH_HANDLER(F_LengthDirY);
KW_MATH_HANDLER(F_PointDistance3D);
KW_MATH_HANDLER(F_DotProduct);
KW_MATH_HANDLER(F_DotProductNormalised);
KW_MATH_HANDLER(F_DotProduct3D);
KW_MATH_HANDLER(F_DotProduct3DNormalised);
KW_MATH_HANDLER(F_MathSetEpsilon);
KW_MATH_HANDLER(F_MathGetEpsilon);
KW_MATH_HANDLER(F_AngleDifference);
