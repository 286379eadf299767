/*
 * Turns one script argument, picked by its index p, into the C++ type a particle call needs. Every
 * reader starts from ParticleArg_Number; the integer ones then round and check the range before
 * casting, since an out-of-range cast is undefined. The index is not checked.
 */
#include "physics/ParticleArgs.h"

#include <cfloat>
#include <cmath>

#include "core/NumberOrZero.h"

namespace {
namespace KW_LOCAL {

constexpr double kTwo63 = 9223372036854775808.0;

}  // namespace KW_LOCAL
}  // namespace

double ParticleArg_Number(const DynValue* args, int p) { return DynValue_NumberOrZero(&args[p]); }

int32_t ParticleArg_Id(const DynValue* args, int p) {
    const double r = std::nearbyint(ParticleArg_Number(args, p));
    // The negated test also sends NaN to -1, because both comparisons fail for it.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -1;
    return static_cast<int32_t>(r);
}

int32_t ParticleArg_Whole(const DynValue* args, int p) {
    const double r = std::nearbyint(ParticleArg_Number(args, p));
    if (std::isnan(r)) return 0;
    if (r <= -2147483648.0) return INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

int64_t ParticleArg_Count(const DynValue* args, int p) {
    const double r = std::nearbyint(ParticleArg_Number(args, p));
    if (std::isnan(r)) return 0;
    if (r <= -KW_LOCAL::kTwo63) return INT64_MIN;
    // INT64_MAX has no exact double, so the limit is 2^63 itself, the first value that no longer
    // fits.
    if (r >= KW_LOCAL::kTwo63) return INT64_MAX;
    return static_cast<int64_t>(r);
}

uint32_t ParticleArg_Colour(const DynValue* args, int p) {
    // A count of -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<uint64_t>(ParticleArg_Count(args, p)));
}

bool ParticleArg_Flag(const DynValue* args, int p) { return ParticleArg_Number(args, p) >= 0.5; }

float ParticleArg_Float(const DynValue* args, int p) {
    const double d = ParticleArg_Number(args, p);
    if (std::fabs(d) > static_cast<double>(FLT_MAX)) return d > 0 ? INFINITY : -INFINITY;
    return static_cast<float>(d);
}
