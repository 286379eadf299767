/*
 * Draws pseudo-random numbers from 16 state words and an index that all callers share. A static
 * object seeds them with 0 at start-up, and seeding again restarts the sequence. Real and integer
 * draws each use up one raw number.
 */
#include "core/Random.h"

#include <cmath>
#include <cstdlib>

#include "core/MemoryManager.h"

namespace {
namespace KW_LOCAL {

uint32_t g_State[16];
uint32_t g_Index = 0;
uint32_t g_Seed = 0;
uint32_t g_Mask = 0xDA442D24u;

struct RandomStartup {
    RandomStartup() { Random_Seed(0); }
} g_RandomStartup;

}  // namespace KW_LOCAL
}  // namespace

// Each word is 15 bits and feeds the next; seed 0 gives 38 first.
uint32_t Random_Seed(uint32_t seed) {
    using namespace KW_LOCAL;
    g_Seed = seed;
    uint32_t b = seed;
    for (uint32_t& word : g_State) {
        b = ((b * 214013u + 2531011u) >> 16) & 0x7fffu;
        word = b;
    }
    g_Index = 0;
    return seed;
}

uint32_t Random_GetSeed() { return KW_LOCAL::g_Seed; }

// Changes only the mask, so the state carries on.
void Random_SetOldVersion(bool old) { KW_LOCAL::g_Mask = old ? 0xDA442D20u : 0xDA442D24u; }

uint32_t Random_Next() {
    using namespace KW_LOCAL;
    uint32_t a = g_State[g_Index];
    uint32_t c = g_State[(g_Index + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = g_State[(g_Index + 9) & 15];
    c ^= c >> 11;
    uint32_t v = b ^ c;
    g_State[g_Index] = v;
    uint32_t d = v ^ ((v << 5) & g_Mask);
    // Steps the index back by one, 0 wrapping to 15.
    g_Index = (g_Index + 15) & 15;
    a = g_State[g_Index];
    g_State[g_Index] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return g_State[g_Index];
}

double Random_Real(double x) { return x * static_cast<double>(Random_Next()) / 4294967296.0; }

// The sign is ignored: -6 gives 0 to 5. A zero range still advances the generator.
uint32_t Random_Int(int64_t n) {
    uint64_t m = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
    uint32_t draw = Random_Next();
    if (m == 0) return 0;
    return static_cast<uint32_t>(draw % m);
}

// Null counts as empty text; unit 0x0141 becomes 0x41.
char* String_WideToNarrow(const uint16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    char* out = static_cast<char*>(MEM_ALLOC(n + 1));
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
    return out;
}

float Math_FModFloat(float a, float b) { return std::fmod(a, b); }
