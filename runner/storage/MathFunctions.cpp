/*
 * Implements the numeric built-ins a script calls, with a few typed entries that compiled code can
 * call directly. A handler pads its arguments with MathArgs where it has a fixed number of them,
 * reads them through the typed getters, computes, and writes one value to the result. One-argument
 * families share templates that take the maths function as a template parameter. Many angle and
 * distance routines round to single precision at set steps, so the order of those roundings is
 * part of the result. The random handlers share the generator behind Random_Next and Random_Seed,
 * and the epsilon pair shares g_MathEpsilon.
 */
#include "storage/MathFunctions.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "core/Random.h"
#include "storage/MathArgs.h"
#include "storage/MathErrorReport.h"

namespace {
namespace KW_LOCAL {

// Rounds to float and widens again, so later double arithmetic goes on from a value with single
// precision only.
inline double Single(double x) { return static_cast<double>(static_cast<float>(x)); }

// A single-precision trigonometric result, with magnitudes below the snap threshold as 0.
inline double Snap(double x) {
    // Rounding comes before the threshold test, so the test sees the value that would be returned.
    // The sine of 180 degrees comes out near -0.00000009 and becomes +0.
    const float f = static_cast<float>(x);
    if (std::fabs(static_cast<double>(f)) < MATH_SNAP_EPSILON) return 0.0;
    return static_cast<double>(f);
}

// Radians of a single-precision angle in degrees, rounded to single.
inline double DegreesToRadiansSingle(double degrees) { return Single(degrees * MATH_PI_SINGLE / 180.0); }
// The angle is rounded before the division as well as after it: acos(-1) rounds to exactly
// MATH_PI_SINGLE, which gives 180.
inline double RadiansToDegreesSingle(double radians) { return Single(Single(radians) * 180.0 / MATH_PI_SINGLE); }

// The microsecond clock plus the counter's raw value at start-up, as randomize mixes them.
struct StartClock {
    // Nanoseconds of the monotonic clock, taken once when the global is constructed;
    // MicrosecondClock counts from here.
    int64_t rawStart;
    StartClock() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        rawStart = static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }
} g_StartClock;

int64_t MicrosecondClock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t now = static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    // The difference is in nanoseconds, so dividing by 1000 gives whole microseconds since
    // start-up, cut toward zero.
    return (now - g_StartClock.rawStart) / 1000;
}

// A random non-negative 63-bit number from two draws (low word first).
uint64_t Random63() {
    // Two separate statements fix the order of the draws. Inside one expression the compiler could
    // make the calls in either order, and the same seed could then give different numbers.
    const uint64_t low = Random_Next();
    const uint64_t high = Random_Next();
    // Clearing the top bit keeps the number non-negative when it is later cast to int64_t.
    return ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
}

// Below a magnitude given as an unsigned number (no overflow at the ends of the range);
// a magnitude of 0 stands for 2^64.
int64_t RandomBelowMagnitude(uint64_t magnitude, bool negative) {
    uint64_t r = Random63();
    // Zero must skip the remainder, as dividing by it is undefined; a 63-bit number is already
    // below 2^64.
    if (magnitude != 0) r %= magnitude;
    // The sign is applied after the remainder, so magnitude 6 gives 0 to 5, or -5 to 0 when
    // negative.
    return negative ? static_cast<int64_t>(0 - r) : static_cast<int64_t>(r);
}

// Lets a value reached through its own pointer use the array getter, as element 0 of an array of
// one.
double ArgReal(DynValue* value) { return Arg_GetReal(value, 0); }

// Arguments are compared as reals, but the winning argument itself is assigned, not the real made
// from it. The comparison is strict, so among equal values the first one wins.
void SelectExtreme(DynValue* result, int count, DynValue** values, bool wantSmaller) {
    if (count <= 0) {
        DynValue_SetReal(result, 0.0);
        return;
    }
    int best = 0;
    double bestReal = ArgReal(values[0]);
    for (int i = 1; i < count; ++i) {
        const double r = ArgReal(values[i]);
        if (wantSmaller ? (r < bestReal) : (r > bestReal)) {
            best = i;
            bestReal = r;
        }
    }
    DynValue_Assign(result, values[best]);
}

void SelectExtremeArgs(DynValue* result, int argc, DynValue* args, bool wantSmaller) {
    // A negative count is raised to 0 first, as it would turn into a huge size when cast to
    // size_t.
    std::vector<DynValue*> pointers(static_cast<size_t>(std::max(argc, 0)));
    for (int i = 0; i < argc; ++i) pointers[static_cast<size_t>(i)] = &args[i];
    SelectExtreme(result, argc, pointers.data(), wantSmaller);
}

// The squares are summed in double, then the sum and its root are each rounded to single. Dropping
// the inner rounding can change the last digit of the result.
double SingleLength(double a, double b, double c) { return Single(std::sqrt(Single(a * a + b * b + c * c))); }

}  // namespace KW_LOCAL
}  // namespace

// --- typed entries -------------------------------------------------------------------------

double Math_Abs(double x) { return std::fabs(x); }

// NaN fails both tests and gives -1 here, while the Sign helper behind F_Sign gives 0 for it.
double Math_Sign(double x) {
    if (x > 0) return 1.0;
    if (x == 0) return 0.0;
    return -1.0;
}

// Stays in double precision and only snaps values near 0, whereas F_Cos reads a float and rounds
// its result to single.
double Math_Cos(double x) {
    const double c = std::cos(x);
    return std::fabs(c) < MATH_SNAP_EPSILON ? 0.0 : c;
}

// Neither rounds to single nor snaps: 180 gives exactly MATH_PI_SINGLE.
double Math_DegToRad(double x) { return x * MATH_PI_SINGLE / 180.0; }

// Gives the angle from the first point to the second in degrees, from 0 up to 360, with y growing
// downwards: a target straight below is at 270 and one straight above at 90.
float Math_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = static_cast<float>(static_cast<double>(x2) - x1);
    const float dy = static_cast<float>(static_cast<double>(y2) - y1);
    // Vertical lines are answered without atan2, so they are exact, and two equal points give 0.
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    const float angle = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    const float d = static_cast<float>(static_cast<double>(angle) * 180.0 / MATH_PI_SINGLE);
    // atan2 counts the other way round, so its angle is mirrored. For dx = 1, dy = 1 it gives 45
    // and the result is 315; for dx = 1, dy = -1 it gives -45 and the result is 45.
    if (d > 0.0f) return static_cast<float>(360.0 - d);
    // Subtracting from 0 rather than negating makes a direction of 0 come out as +0, not -0.
    return 0.0f - d;
}

namespace {
namespace KW_LOCAL {
// A snapped zero is +0, whichever side of 0 the value came from.
float SnapNearInteger(float v) {
    // Truncation goes toward zero, so only values just past a whole number in magnitude snap to
    // it: 3.00005 becomes 3, while 2.99995 stays as it is.
    const float whole = std::trunc(v);
    if (std::fabs(v - whole) < 1e-4f) return whole == 0.0f ? 0.0f : whole;
    return v;
}
}  // namespace KW_LOCAL
}  // namespace

// The cosine is rounded to single before it is scaled. Length 100 at 90 degrees gives about
// -0.000004, which SnapNearInteger turns into 0.
float Math_LengthDirX(float length, float direction) {
    using namespace KW_LOCAL;
    const double r = DegreesToRadiansSingle(direction);
    const float v = static_cast<float>(Single(std::cos(r)) * length);
    return SnapNearInteger(v);
}

float Math_LengthDirY(float length, float direction) {
    using namespace KW_LOCAL;
    const double r = DegreesToRadiansSingle(direction);
    // The sine is negated because y grows downwards, matching Math_PointDirection: length 10 at
    // direction 90 gives -10.
    const float v = static_cast<float>(-(Single(std::sin(r)) * length));
    return SnapNearInteger(v);
}

void DynValue_Min(DynValue* result, int count, DynValue** values) { KW_LOCAL::SelectExtreme(result, count, values, true); }
void DynValue_Max(DynValue* result, int count, DynValue** values) { KW_LOCAL::SelectExtreme(result, count, values, false); }

int64_t Random_Int64Below(int64_t m) {
    const bool negative = m < 0;
    // Negating in unsigned arithmetic is defined even for the smallest int64_t, whose magnitude
    // 2^63 does not fit a signed number. For m = -10 the result runs from -9 to 0.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m);
    return KW_LOCAL::RandomBelowMagnitude(magnitude, negative);
}

// --- random --------------------------------------------------------------------------------

KW_MATH_HANDLER(F_Random) {
    MathArgs<1> a;
    // From here args may point into the padded copy held by a, so a has to live until the last
    // argument is read. The other handlers that use MathArgs depend on the same thing.
    args = a.Get(args, argc);
    const double x = Arg_GetReal(args, 0);
    // The draw is made for 1.0 and scaled afterwards, so a negative x needs no case of its own: a
    // draw of 0.25 with x = -8 gives -2.
    DynValue_SetReal(result, Random_Real(1.0) * x);
}

KW_MATH_HANDLER(F_RandomRange) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const double first = Arg_GetReal(args, 0);
    const double second = Arg_GetReal(args, 1);
    // The bounds may come in either order: for (10, 4) lo is 4 and hi is 10, and a draw of 0.5
    // gives 7.
    const double lo = std::min(first, second);
    const double hi = std::max(first, second);
    DynValue_SetReal(result, lo + Random_Real(1.0) * (hi - lo));
}

KW_MATH_HANDLER(F_IRandom) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const int64_t n = Arg_GetInt64(args, 0);
    int64_t r;
    if (n >= 0) {
        // The range includes n itself, hence the + 1. It is added in unsigned arithmetic, where
        // the largest int64_t does not overflow.
        r = KW_LOCAL::RandomBelowMagnitude(static_cast<uint64_t>(n) + 1, false);
    } else {
        // For n = -5 the magnitude is 5 + 1 = 6, so the results run from -5 to 0.
        r = KW_LOCAL::RandomBelowMagnitude((0 - static_cast<uint64_t>(n)) + 1, true);
    }
    // The result is stored as a double, so whole numbers beyond 2^53 may be rounded.
    DynValue_SetReal(result, static_cast<double>(r));
}

KW_MATH_HANDLER(F_IRandomRange) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const int64_t first = Arg_GetInt64(args, 0);
    const int64_t second = Arg_GetInt64(args, 1);
    const int64_t lo = std::min(first, second);
    const int64_t hi = std::max(first, second);
    // Both ends count: for (-3, 2) the span is 6 and the offset 0 to 5. Over the full int64_t
    // range the sum wraps to 0, which RandomBelowMagnitude takes as 2^64.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    const uint64_t offset = static_cast<uint64_t>(KW_LOCAL::RandomBelowMagnitude(span, false));
    // The offset is added in unsigned arithmetic because a large one may not fit a signed sum; the
    // wrapped total, cast back, is the right number between lo and hi.
    DynValue_SetReal(result, static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(lo) + offset)));
}

KW_MATH_HANDLER(F_RandomUseOldVersion) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    // Any number above 0 switches the old version on; 0 and negative numbers switch it off.
    Random_SetOldVersion(Arg_GetInt32(args, 0) > 0);
    DynValue_SetReal(result, 0.0);
}

KW_MATH_HANDLER(F_RandomSetSeed) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    // A negative seed is taken by its 32-bit pattern, so -1 seeds with 4294967295.
    Random_Seed(static_cast<uint32_t>(Arg_GetInt32(args, 0)));
    DynValue_SetReal(result, 0.0);
}

KW_MATH_HANDLER(F_RandomGetSeed) { DynValue_SetReal(result, static_cast<double>(Random_GetSeed())); }

KW_MATH_HANDLER(F_Randomize) {
    const uint64_t t = static_cast<uint64_t>(KW_LOCAL::MicrosecondClock() + KW_LOCAL::g_StartClock.rawStart);
    const uint32_t lo = static_cast<uint32_t>(t);
    const uint32_t hi = static_cast<uint32_t>(t >> 32);
    // Folds the 64-bit time into 32 bits, mixing its slow high part with its fast low part. For t
    // = 0x112345678, lo is 0x12345678 and hi is 1, and the three terms 0x12345679, 0x1234 and
    // 0x56780000 combine to 0x444C444D.
    const uint32_t seed = (hi + lo) ^ (static_cast<uint32_t>(t >> 16) & 0xFFFFu) ^ (lo << 16);
    Random_Seed(seed);
    // The seed is returned as a signed number, so half of all seeds show as negative. Handing such
    // a number to F_RandomSetSeed restores the same 32 bits.
    DynValue_SetReal(result, static_cast<double>(static_cast<int32_t>(seed)));
}

KW_MATH_HANDLER(F_Choose) {
    if (argc <= 0 || !args) {
        DynValue_SetReal(result, 0.0);
        return;
    }
    int i = static_cast<int>(std::floor(KW_LOCAL::Single(static_cast<double>(Random_Int(argc)))));
    // Together with the next test this keeps the index inside the arguments even if rounding to
    // single lifts the draw to argc.
    if (i >= argc) i = argc - 1;
    if (i < 0) i = 0;
    // The argument is assigned without going through a numeric getter, so the choices need not be
    // numbers.
    DynValue_Assign(result, &args[i]);
}

// --- rounding and powers -------------------------------------------------------------------

namespace {
namespace KW_LOCAL {
// Shared body of the one-argument handlers that work in double: it pads, reads a real, applies Fn
// and stores the result with no rounding of its own.
template <double (*Fn)(double)>
void UnaryReal(DynValue* result, int argc, DynValue* args) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, Fn(Arg_GetReal(args, 0)));
}

// Whole-number results are never -0 (round(-0.5) is 0, and prints as "0").
double PositiveZero(double x) { return x == 0.0 ? 0.0 : x; }
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
double RoundToInt32(double x) {
    const double r = std::nearbyint(x);
    // The test is negated so that NaN fails it too. Whatever does not fit a 32-bit integer gives
    // -2147483648, even when it is large and positive, such as 3000000000.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -2147483648.0;
    return PositiveZero(r);
}
// Truncation keeps the sign of the argument: -1.25 gives -0.25, not 0.75.
double Frac(double x) { return x - std::trunc(x); }
double Sign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }
double Sqr(double x) { return x * x; }
// A quotient of natural logarithms; std::log2 could differ from it in the last bits.
double Log2(double x) { return std::log(x) / std::log(2.0); }
double Floor(double x) { return PositiveZero(std::floor(x)); }
double Ceil(double x) { return PositiveZero(std::ceil(x)); }
double Exp(double x) { return std::exp(x); }
// No error is reported outside the domain, unlike F_Sqrt: 0 gives minus infinity and a negative
// number gives NaN.
double Ln(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
}  // namespace KW_LOCAL
}  // namespace

KW_MATH_HANDLER(F_Abs) { KW_LOCAL::UnaryReal<Math_Abs>(result, argc, args); }
KW_MATH_HANDLER(F_Round) { KW_LOCAL::UnaryReal<KW_LOCAL::RoundToInt32>(result, argc, args); }
KW_MATH_HANDLER(F_Floor) { KW_LOCAL::UnaryReal<KW_LOCAL::Floor>(result, argc, args); }
KW_MATH_HANDLER(F_Ceil) { KW_LOCAL::UnaryReal<KW_LOCAL::Ceil>(result, argc, args); }
KW_MATH_HANDLER(F_Sign) { KW_LOCAL::UnaryReal<KW_LOCAL::Sign>(result, argc, args); }
KW_MATH_HANDLER(F_Frac) { KW_LOCAL::UnaryReal<KW_LOCAL::Frac>(result, argc, args); }
KW_MATH_HANDLER(F_Sqr) { KW_LOCAL::UnaryReal<KW_LOCAL::Sqr>(result, argc, args); }
KW_MATH_HANDLER(F_Exp) { KW_LOCAL::UnaryReal<KW_LOCAL::Exp>(result, argc, args); }
KW_MATH_HANDLER(F_Ln) { KW_LOCAL::UnaryReal<KW_LOCAL::Ln>(result, argc, args); }
KW_MATH_HANDLER(F_Log2) { KW_LOCAL::UnaryReal<KW_LOCAL::Log2>(result, argc, args); }
KW_MATH_HANDLER(F_Log10) { KW_LOCAL::UnaryReal<KW_LOCAL::Log10>(result, argc, args); }

KW_MATH_HANDLER(F_Sqrt) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const double x = Arg_GetReal(args, 0);
    if (!(x >= 0)) {
        // The result is stored before the report, so the script goes on with 0.
        DynValue_SetReal(result, 0.0);
        Math_ReportError("Cannot apply sqrt to negative number.");
        return;
    }
    DynValue_SetReal(result, std::sqrt(x));
}

KW_MATH_HANDLER(F_Power) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const double x = Arg_GetReal(args, 0);
    const double n = Arg_GetReal(args, 1);
    // A negative base with a fractional exponent gives NaN from std::pow, without an error report.
    DynValue_SetReal(result, std::pow(x, n));
}

KW_MATH_HANDLER(F_LogN) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    // The base is the first argument: (2, 8) asks for the base-2 logarithm of 8, which is 3.
    const double base = Arg_GetReal(args, 0);
    const double x = Arg_GetReal(args, 1);
    DynValue_SetReal(result, std::log(x) / std::log(base));
}

// --- trigonometry --------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {
// The argument is read in single precision, the function runs in double, and Snap rounds its
// result to single and clears tiny values.
template <double (*Fn)(double)>
void RadianForm(DynValue* result, int argc, DynValue* args) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const double x = Arg_GetFloat(args, 0);
    DynValue_SetReal(result, Snap(Fn(x)));
}

// Like RadianForm, but the angle is first turned into radians rounded to single. The cosine of 90
// degrees is then about -0.00000004, which Snap makes 0.
template <double (*Fn)(double)>
void DegreeForm(DynValue* result, int argc, DynValue* args) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const double x = Arg_GetFloat(args, 0);
    DynValue_SetReal(result, Snap(Fn(DegreesToRadiansSingle(x))));
}

// These wrappers give the templates one plain double function each to name, since the std names
// are overloaded.
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double ATan(double x) { return std::atan(x); }
double ASin(double x) { return std::asin(x); }
double ACos(double x) { return std::acos(x); }
// The identity, used as Unit by the inverse forms that answer in radians.
double Radians(double x) { return x; }

// asin or acos of a single argument, in the unit `Unit` gives; out of [-1, 1] the result is 0
// and the error is reported.
template <double (*Fn)(double), double (*Unit)(double)>
void InverseForm(DynValue* result, int argc, DynValue* args, const char* message) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const double x = Arg_GetFloat(args, 0);
    // The range is tested on the single-precision value, so 1.00000001 reads as 1 and is accepted.
    // The negated form sends NaN to the error branch as well.
    if (!(x >= -1.0 && x <= 1.0)) {
        DynValue_SetReal(result, 0.0);
        Math_ReportError(message);
        return;
    }
    // The unit is converted before snapping, so in the degree forms the threshold applies to
    // degrees.
    DynValue_SetReal(result, Snap(Unit(Fn(x))));
}
}  // namespace KW_LOCAL
}  // namespace

KW_MATH_HANDLER(F_Sin) { KW_LOCAL::RadianForm<KW_LOCAL::Sin>(result, argc, args); }
KW_MATH_HANDLER(F_Cos) { KW_LOCAL::RadianForm<KW_LOCAL::Cos>(result, argc, args); }
KW_MATH_HANDLER(F_Tan) { KW_LOCAL::RadianForm<KW_LOCAL::Tan>(result, argc, args); }
KW_MATH_HANDLER(F_ArcTan) { KW_LOCAL::RadianForm<KW_LOCAL::ATan>(result, argc, args); }

KW_MATH_HANDLER(F_ArcSin) { KW_LOCAL::InverseForm<KW_LOCAL::ASin, KW_LOCAL::Radians>(result, argc, args, "Error in function arcsin()."); }
KW_MATH_HANDLER(F_ArcCos) { KW_LOCAL::InverseForm<KW_LOCAL::ACos, KW_LOCAL::Radians>(result, argc, args, "Error in function arccos()."); }

KW_MATH_HANDLER(F_ArcTan2) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    // The vertical part comes first, as in std::atan2; (0, 0) gives 0 without an error.
    const double y = Arg_GetFloat(args, 0);
    const double x = Arg_GetFloat(args, 1);
    DynValue_SetReal(result, KW_LOCAL::Snap(std::atan2(y, x)));
}

KW_MATH_HANDLER(F_DSin) { KW_LOCAL::DegreeForm<KW_LOCAL::Sin>(result, argc, args); }
KW_MATH_HANDLER(F_DCos) { KW_LOCAL::DegreeForm<KW_LOCAL::Cos>(result, argc, args); }
KW_MATH_HANDLER(F_DTan) { KW_LOCAL::DegreeForm<KW_LOCAL::Tan>(result, argc, args); }

KW_MATH_HANDLER(F_DArcSin) {
    using namespace KW_LOCAL;
    // Same check and message as F_ArcSin, with the answer in degrees: 1 gives 90.
    InverseForm<ASin, RadiansToDegreesSingle>(result, argc, args, "Error in function arcsin().");
}
KW_MATH_HANDLER(F_DArcCos) {
    using namespace KW_LOCAL;
    InverseForm<ACos, RadiansToDegreesSingle>(result, argc, args, "Error in function arccos().");
}

KW_MATH_HANDLER(F_DArcTan) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const double x = Arg_GetFloat(args, 0);
    // DegreeForm does not fit here, because it is the result that is in degrees and not the
    // argument.
    DynValue_SetReal(result, KW_LOCAL::Snap(KW_LOCAL::RadiansToDegreesSingle(std::atan(x))));
}

KW_MATH_HANDLER(F_DArcTan2) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const double y = Arg_GetFloat(args, 0);
    const double x = Arg_GetFloat(args, 1);
    DynValue_SetReal(result, KW_LOCAL::Snap(KW_LOCAL::RadiansToDegreesSingle(std::atan2(y, x))));
}

KW_MATH_HANDLER(F_DegToRad) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, Math_DegToRad(Arg_GetReal(args, 0)));
}

KW_MATH_HANDLER(F_RadToDeg) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    // Works in double with no snapping, unlike the degree forms of the inverse functions.
    DynValue_SetReal(result, Arg_GetReal(args, 0) * 180.0 / MATH_PI_SINGLE);
}

// --- aggregates ----------------------------------------------------------------------------

KW_MATH_HANDLER(F_Min) { KW_LOCAL::SelectExtremeArgs(result, args ? argc : 0, args, true); }
// Without an argument array the count is passed as 0, and SelectExtreme answers 0.
KW_MATH_HANDLER(F_Max) { KW_LOCAL::SelectExtremeArgs(result, args ? argc : 0, args, false); }

KW_MATH_HANDLER(F_Mean) {
    // No arguments give 0, which also keeps the division below from dividing by 0.
    if (argc <= 0 || !args) {
        DynValue_SetReal(result, 0.0);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    DynValue_SetReal(result, sum / argc);
}

KW_MATH_HANDLER(F_Median) {
    if (argc <= 0 || !args) {
        DynValue_SetReal(result, 0.0);
        return;
    }
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) values[static_cast<size_t>(i)] = Arg_GetReal(args, i);
    // Ascending, a NaN after every number.
    std::sort(values.begin(), values.end(), [](double l, double r) {
        // std::sort needs a consistent ordering, which a plain < does not give when a NaN is
        // present.
        if (std::isnan(l)) return false;
        if (std::isnan(r)) return true;
        return l < r;
    });
    // With an even count this is the upper of the two middle values, not their average: 1, 2, 3, 4
    // gives index 2, the value 3.
    DynValue_SetReal(result, values[static_cast<size_t>(argc / 2)]);
}

KW_MATH_HANDLER(F_Clamp) {
    MathArgs<3> a;
    args = a.Get(args, argc);
    const double v = Arg_GetReal(args, 0);
    const double lo = Arg_GetReal(args, 1);
    const double hi = Arg_GetReal(args, 2);
    // The lower bound is applied first, so the upper one wins if they are crossed: 5 between 10
    // and 3 becomes 10 and then 3.
    const double m = lo > v ? lo : v;
    DynValue_SetReal(result, m > hi ? hi : m);
}

KW_MATH_HANDLER(F_Lerp) {
    MathArgs<3> a;
    args = a.Get(args, argc);
    const double from = Arg_GetReal(args, 0);
    const double to = Arg_GetReal(args, 1);
    const double t = Arg_GetReal(args, 2);
    // t is not limited to 0..1: from 10 to 20 with t = 1.5 gives 25.
    DynValue_SetReal(result, from + t * (to - from));
}

// --- geometry ------------------------------------------------------------------------------

KW_MATH_HANDLER(F_PointDistance) {
    using namespace KW_LOCAL;
    MathArgs<4> a;
    args = a.Get(args, argc);
    const double x1 = Arg_GetFloat(args, 0);
    const double y1 = Arg_GetFloat(args, 1);
    const double x2 = Arg_GetFloat(args, 2);
    const double y2 = Arg_GetFloat(args, 3);
    // Each difference is rounded to single before squaring, and so are the sum and the root; the
    // 3D form follows the same steps through SingleLength.
    const double dx = Single(x2 - x1);
    const double dy = Single(y2 - y1);
    DynValue_SetReal(result, Single(std::sqrt(Single(dx * dx + dy * dy))));
}

KW_MATH_HANDLER(F_PointDistance3D) {
    using namespace KW_LOCAL;
    MathArgs<6> a;
    args = a.Get(args, argc);
    const double x1 = Arg_GetFloat(args, 0);
    const double y1 = Arg_GetFloat(args, 1);
    const double z1 = Arg_GetFloat(args, 2);
    const double x2 = Arg_GetFloat(args, 3);
    const double y2 = Arg_GetFloat(args, 4);
    const double z2 = Arg_GetFloat(args, 5);
    DynValue_SetReal(result, SingleLength(Single(x2 - x1), Single(y2 - y1), Single(z2 - z1)));
}

KW_MATH_HANDLER(F_PointDirection) {
    MathArgs<4> a;
    args = a.Get(args, argc);
    const float x1 = Arg_GetFloat(args, 0);
    const float y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2);
    const float y2 = Arg_GetFloat(args, 3);
    DynValue_SetReal(result, Math_PointDirection(x1, y1, x2, y2));
}

namespace {
namespace KW_LOCAL {
// Both length-and-direction handlers go through here and differ only in the typed entry they name.
template <float (*Fn)(float, float)>
void LengthDirForm(DynValue* result, int argc, DynValue* args) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const float length = Arg_GetFloat(args, 0);
    const float direction = Arg_GetFloat(args, 1);
    DynValue_SetReal(result, Fn(length, direction));
}
}  // namespace KW_LOCAL
}  // namespace

KW_MATH_HANDLER(F_LengthDirX) { KW_LOCAL::LengthDirForm<Math_LengthDirX>(result, argc, args); }
KW_MATH_HANDLER(F_LengthDirY) { KW_LOCAL::LengthDirForm<Math_LengthDirY>(result, argc, args); }

KW_MATH_HANDLER(F_DotProduct) {
    MathArgs<4> a;
    args = a.Get(args, argc);
    const double x1 = Arg_GetReal(args, 0);
    const double y1 = Arg_GetReal(args, 1);
    const double x2 = Arg_GetReal(args, 2);
    const double y2 = Arg_GetReal(args, 3);
    // Read and computed in double, while the normalised forms read their components in single
    // precision.
    DynValue_SetReal(result, x1 * x2 + y1 * y2);
}

KW_MATH_HANDLER(F_DotProduct3D) {
    MathArgs<6> a;
    args = a.Get(args, argc);
    const double x1 = Arg_GetReal(args, 0);
    const double y1 = Arg_GetReal(args, 1);
    const double z1 = Arg_GetReal(args, 2);
    const double x2 = Arg_GetReal(args, 3);
    const double y2 = Arg_GetReal(args, 4);
    const double z2 = Arg_GetReal(args, 5);
    DynValue_SetReal(result, x1 * x2 + y1 * y2 + z1 * z2);
}

KW_MATH_HANDLER(F_DotProductNormalised) {
    MathArgs<4> a;
    args = a.Get(args, argc);
    const double x1 = Arg_GetFloat(args, 0);
    const double y1 = Arg_GetFloat(args, 1);
    const double x2 = Arg_GetFloat(args, 2);
    const double y2 = Arg_GetFloat(args, 3);
    // The third component is 0, so the 2D form shares the 3D length. For (3, 4) with itself both
    // lengths are 5 and the result is 25 / 25 = 1.
    const double length1 = KW_LOCAL::SingleLength(x1, y1, 0.0);
    const double length2 = KW_LOCAL::SingleLength(x2, y2, 0.0);
    DynValue_SetReal(result, (x1 * x2 + y1 * y2) / (length1 * length2));
}

KW_MATH_HANDLER(F_DotProduct3DNormalised) {
    MathArgs<6> a;
    args = a.Get(args, argc);
    const double x1 = Arg_GetFloat(args, 0);
    const double y1 = Arg_GetFloat(args, 1);
    const double z1 = Arg_GetFloat(args, 2);
    const double x2 = Arg_GetFloat(args, 3);
    const double y2 = Arg_GetFloat(args, 4);
    const double z2 = Arg_GetFloat(args, 5);
    const double length1 = KW_LOCAL::SingleLength(x1, y1, z1);
    const double length2 = KW_LOCAL::SingleLength(x2, y2, z2);
    DynValue_SetReal(result, (x1 * x2 + y1 * y2 + z1 * z2) / (length1 * length2));
}

KW_MATH_HANDLER(F_AngleDifference) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const float first = Arg_GetFloat(args, 0);
    const float second = Arg_GetFloat(args, 1);
    // The result is first minus second, taken the short way round, from -180 up to but not
    // including 180. For 10 and 350, d is -340, f is 200 and the result is 20.
    const float d = static_cast<float>(static_cast<double>(first) - second);
    const float e = static_cast<float>(std::fmod(static_cast<double>(d), 360.0));
    // fmod keeps the sign of its argument, so e may be negative. Adding 540, which is 360 + 180,
    // makes it positive and shifts it by the half turn taken off at the end. Exact opposites give
    // 720, then 0, then -180.
    const float f = static_cast<float>(static_cast<double>(e) + 540.0);
    const float g = static_cast<float>(std::fmod(static_cast<double>(f), 360.0));
    DynValue_SetReal(result, static_cast<double>(g) - 180.0);
}

// --- epsilon -------------------------------------------------------------------------------

// Only 0 <= e < 1 is an epsilon; anything else leaves it as it is. NaN and the infinities are
// looked at as they are given: read as ordinary real arguments they would become 0 and make
// every later comparison exact.
KW_MATH_HANDLER(F_MathSetEpsilon) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const uint32_t kind = args[0].Kind();
    // The raw field is looked at before any getter runs; on this return neither the epsilon nor
    // the result is written.
    if ((kind == VALUE_REAL || kind == VALUE_BOOL) && !std::isfinite(args[0].real)) return;
    const double e = Arg_GetReal(args, 0);
    if (e >= 0.0 && e < 1.0) g_MathEpsilon = e;
}

KW_MATH_HANDLER(F_MathGetEpsilon) { DynValue_SetReal(result, g_MathEpsilon); }
